/*
 * Checks a typed name step by step and makes the folder, answering with the first problem found or
 * the new folder's URL.
 */
#include "platform/folder_creation.h"

#include <QDir>
#include <QFileInfo>

namespace vibeloom::app {
namespace {

QVariantMap failure(const QString& message) {
    return {{QStringLiteral("error"), message}};
}

}  // namespace

QVariantMap FolderCreation::create(const QUrl& parent, const QString& name) {
    // Outer spaces are dropped, so " Trip " makes "Trip" and a name of spaces alone counts as
    // empty.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return failure(QStringLiteral("Type a name for the new folder."));
    // Keeps the name to a single step below the parent: "a/b" or ".." would lead elsewhere.
    if (trimmed.contains(QLatin1Char('/')) || trimmed == QLatin1String(".") ||
        trimmed == QLatin1String(".."))
        return failure(QStringLiteral("A folder name cannot be “.”, “..” or contain “/”."));
    // A plain path without a scheme is not a local file URL, so its text is used as the path.
    const QDir folder(parent.isLocalFile() ? parent.toLocalFile() : parent.toString());
    if (!folder.exists())
        return failure(QStringLiteral("The folder shown no longer exists."));
    const QString path = folder.filePath(trimmed);
    if (QFileInfo::exists(path))
        return failure(QStringLiteral("“%1” already exists here.").arg(trimmed));
    if (!folder.mkdir(trimmed))
        return failure(QStringLiteral("Couldn’t create “%1” here.").arg(trimmed));
    return {{QStringLiteral("folder"), QUrl::fromLocalFile(path)}};
}

}  // namespace vibeloom::app
