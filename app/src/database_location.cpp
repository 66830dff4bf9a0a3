/*
 * Holds the path of the messages database and converts between Qt strings and filesystem paths.
 * The constructor and choose both pass their text through resolveMessagesDatabasePath to set
 * path_; choose also stores the text as a preference and announces the change.
 */
#include "database_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "errors/domain_error.h"
#include "preferences.h"
#include "store/messages_store.h"

namespace vibeloom::app {

std::filesystem::path toFilesystemPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromFilesystemPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

DatabaseLocation::DatabaseLocation(Preferences* preferences, const QString& flagPath, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    const QString chosen = flagPath.isEmpty() ? preferences_->messagesDatabasePath() : flagPath;
    path_ = resolveMessagesDatabasePath(toFilesystemPath(chosen));
}

QString DatabaseLocation::pathText() const { return fromFilesystemPath(path_); }

QUrl DatabaseLocation::folderUrl() const {
    const QFileInfo folder(QFileInfo(pathText()).absolutePath());
    return QUrl::fromLocalFile(folder.isDir() ? folder.absoluteFilePath() : QDir::homePath());
}

QString DatabaseLocation::problem() const {
    std::error_code ec;
    // The error_code form does not throw, so a path that cannot even be examined counts as absent
    // and gives an empty text.
    if (!std::filesystem::exists(path_, ec)) return {};
    try {
        // Opened just to see whether the store refuses it. Only a DomainError becomes text;
        // another exception would reach the caller.
        openMessagesStore(0, "unable to open database file", path_);
        return {};
    } catch (const DomainError& error) {
        return QString::fromStdString(error.what());
    }
}

void DatabaseLocation::choose(const QUrl& file) {
    const QString local = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (local.isEmpty()) return;
    // The preference keeps the text as chosen, while path_ gets the resolved form.
    preferences_->setMessagesDatabasePath(local);
    path_ = resolveMessagesDatabasePath(toFilesystemPath(local));
    emit pathChanged();
}

}  // namespace vibeloom::app
