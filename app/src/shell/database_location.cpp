/*
 * Holds the one history the app reads, a chat.db or an opened backup, and tells whether it can be
 * read and what stands in the way. A switch goes through choose() or useBackup(), which store the
 * preference, replace the source and emit sourceChanged() last, so listeners find the new state
 * complete. A backup folder remembered from an earlier run only waits in pendingBackup_, and
 * canRead() stays false until one of those two calls clears it.
 */
#include "shell/database_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "errors/domain_error.h"
#include "platform/preferences.h"
#include "store/messages_store.h"

namespace vibeloom::app {

// Goes through Qt's file name encoding, so a name with non-ASCII characters becomes the same bytes
// QFile would use; fromFilesystemPath() is the way back.
std::filesystem::path toFilesystemPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromFilesystemPath(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

DatabaseLocation::DatabaseLocation(Preferences* preferences, const QString& flagPath,
                                   QObject* parent)
    : QObject(parent), preferences_(preferences) {
    // With the flag set, neither preference is consulted, so no backup is left pending.
    const QString backupFolder =
        flagPath.isEmpty() ? preferences_->messagesBackupFolder() : QString();
    const QString chosen = flagPath.isEmpty() ? preferences_->messagesDatabasePath() : flagPath;
    path_ = resolveMessagesDatabasePath(toFilesystemPath(chosen));
    source_ = MessagesSource::chatDb(path_);
    // Opened by BackupOpener on a pool thread once the window is up: a
    // damaged or hostile backup must neither hold up nor end the start.
    pendingBackup_ = backupFolder;
}

QString DatabaseLocation::rememberedChatDbPathText() const {
    return fromFilesystemPath(path_);
}

QString DatabaseLocation::backupFolderText() const {
    return backup_ ? fromFilesystemPath(backup_->summary().folder) : pendingBackup_;
}

QUrl DatabaseLocation::folderUrl() const {
    const QFileInfo folder(QFileInfo(rememberedChatDbPathText()).absolutePath());
    return QUrl::fromLocalFile(folder.isDir() ? folder.absoluteFilePath() : QDir::homePath());
}

bool DatabaseLocation::canRead() const {
    const bool readable = pendingBackup_.isEmpty() && canReadMessagesStore(source());
    // Only a chat.db counts here: problem() uses the mark to tell a file that has vanished from
    // one that was never there.
    if (readable && !backup_)
        wasReadable_ = true;
    return readable;
}

QString DatabaseLocation::problem() const {
    if (backup_ || !pendingBackup_.isEmpty())
        return {};
    // With an error code passed in, exists() answers false on a failed lookup instead of throwing.
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) {
        if (!wasReadable_)
            return {};
        return rememberedChatDbPathText() +
               QStringLiteral(
                   " is gone: it was moved or deleted while Vibeloom was open. Put it "
                   "back and click Retry, or choose another chat.db.");
    }
    try {
        // A lock is no reason to show the gate, and waiting it out here would
        // hold up the window on every check.
        openMessagesStore(ErrorCode::unreported, "unable to open database file",
                          MessagesSource::chatDb(path_),
                          sqlite::ReadingSettings{.busyTimeout = std::chrono::milliseconds(0)});
        return {};
    } catch (const DomainError& error) {
        if (error.kind() == ErrorKind::lockedOrBusy)
            return {};
        return QString::fromStdString(error.what());
    }
}

void DatabaseLocation::choose(const QUrl& file) {
    const QString local = file.isLocalFile() ? file.toLocalFile() : file.toString();
    if (local.isEmpty())
        return;
    preferences_->setMessagesDatabasePath(local);
    // Without this, the next start would find the old backup folder and wait for it instead of
    // reading the chosen chat.db.
    preferences_->setMessagesBackupFolder(QString());
    path_ = resolveMessagesDatabasePath(toFilesystemPath(local));
    // The new file hasn't been read yet, so its absence is no loss to report.
    wasReadable_ = false;
    backup_.reset();
    source_ = MessagesSource::chatDb(path_);
    pendingBackup_.clear();
    emit sourceChanged();
}

void DatabaseLocation::useBackup(std::shared_ptr<const backup::Backup> backup) {
    if (!backup)
        return;
    // The folder is read before the move empties the parameter. path_ stays as it is, so the last
    // chat.db is still known while the backup is in force.
    preferences_->setMessagesBackupFolder(fromFilesystemPath(backup->summary().folder));
    backup_ = std::move(backup);
    source_ = MessagesSource::iPhoneBackup(backup_);
    pendingBackup_.clear();
    emit sourceChanged();
}

}  // namespace vibeloom::app
