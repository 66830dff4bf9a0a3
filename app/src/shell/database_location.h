#pragma once
// Which history the app reads: the --messages-db flag, else the iPhone backup
// or the chat.db chosen in the app (a preference; the later choice wins),
// else ~/Library/Messages/chat.db.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <memory>

#include "store/messages_source.h"

namespace vibeloom::app {

class Preferences;

class DatabaseLocation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(QString path READ pathText NOTIFY pathChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY pathChanged)
    Q_PROPERTY(bool isBackup READ isBackup NOTIFY pathChanged)
    Q_PROPERTY(QString backupFolder READ backupFolderText NOTIFY pathChanged)

  public:
    DatabaseLocation(Preferences* preferences, const QString& flagPath, QObject* parent = nullptr);

    // What every core call gets as its `database` argument: the open backup,
    // or the chat.db's absolute path.
    MessagesSource source() const;
    // The chat.db's path (not in force while a backup is).
    std::filesystem::path path() const { return path_; }
    QString pathText() const;
    // Where the file chooser starts: the database's folder when it exists, else home.
    QUrl folderUrl() const;

    bool isBackup() const { return backup_ != nullptr; }
    const std::shared_ptr<const backup::Backup>& backup() const { return backup_; }
    // The folder of the backup in force, or of the one waiting for its key.
    QString backupFolderText() const;
    // The backup chosen in an earlier run, until BackupOpener has opened it
    // (an encrypted one needs its key; a damaged one stays pending until
    // another source is chosen); empty otherwise. Nothing is readable until
    // it opens.
    QString pendingBackupFolder() const { return pendingBackup_; }

    // The gate's file chooser: remembered as a preference and used from now
    // on, also over the flag (the user picked it after the flag's file failed).
    Q_INVOKABLE void choose(const QUrl& file);
    // An opened backup, remembered like a chosen chat.db.
    void useBackup(std::shared_ptr<const backup::Backup> backup);

    // Whether the history in force can be read (the access probe).
    bool canRead() const;
    // The store's refusal of a path that exists but cannot be read as a
    // Messages database ("… is a folder, not a Messages database"); empty
    // when it can be read or does not exist (the gate says enough then).
    QString problem() const;

  signals:
    void pathChanged();

  private:
    Preferences* preferences_;
    std::filesystem::path path_;
    std::shared_ptr<const backup::Backup> backup_;
    QString pendingBackup_;
};

std::filesystem::path toFilesystemPath(const QString& path);
QString fromFilesystemPath(const std::filesystem::path& path);

}  // namespace vibeloom::app
