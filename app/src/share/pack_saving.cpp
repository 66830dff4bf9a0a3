/*
 * Copies a pack's files one after another into the chosen folder and turns the first failure into
 * a sentence for the user. When the copy throws a filesystem error, failureText looks at what
 * stands at the destination and words the message to match. A null string is the sign of success,
 * so callers have to test isNull().
 */
#include "share/pack_saving.h"

#include <filesystem>
#include <system_error>

#include "files/atomic_file.h"
#include "shell/database_location.h"

namespace vibeloom::app {
namespace {

namespace fs = std::filesystem;

QString causeOf(const fs::filesystem_error& error) {
    // An error built without a code has no system message, which leaves what() as the cause to
    // show.
    if (error.code())
        return QString::fromStdString(error.code().message());
    return QString::fromUtf8(error.what());
}

// The user sees which file stopped the save, and whether something already
// there could not be replaced.
QString failureText(const fs::path& destination, const fs::filesystem_error& error) {
    const QString name =
        QStringLiteral("“") + fromFilesystemPath(destination.filename()) + QStringLiteral("”");
    std::error_code ignored;
    // symlink_status looks at the link itself, so a dangling symlink counts as something to
    // replace and not as not_found. The error_code overload keeps a failed lookup from throwing
    // while the first error is being handled.
    const fs::file_type existing = fs::symlink_status(destination, ignored).type();
    if (existing == fs::file_type::directory)
        return QStringLiteral("Couldn’t replace ") + name +
               QStringLiteral(": a folder of that name is in the way.");
    const QString verb = existing == fs::file_type::not_found ? QStringLiteral("Couldn’t save ")
                                                              : QStringLiteral("Couldn’t replace ");
    return verb + name + QStringLiteral(": ") + causeOf(error);
}

}  // namespace

QString savePackFiles(const QStringList& files, const QString& folder) {
    const fs::path directory = toFilesystemPath(folder);
    for (const QString& file : files) {
        const fs::path source = toFilesystemPath(file);
        const fs::path name = source.filename();
        // filesystem_error derives from std::exception, so its handler has to come first;
        // otherwise the text naming the file would not be built.
        try {
            files::copyFileReplacing(source, directory, name.string());
        } catch (const fs::filesystem_error& error) {
            return failureText(directory / name, error);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
    }
    return {};
}

}  // namespace vibeloom::app
