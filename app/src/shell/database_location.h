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
    Q_PROPERTY(QString rememberedChatDbPath READ rememberedChatDbPathText NOTIFY sourceChanged)
    Q_PROPERTY(QUrl folderUrl READ folderUrl NOTIFY sourceChanged)
    Q_PROPERTY(bool isBackup READ isBackup NOTIFY sourceChanged)
    Q_PROPERTY(QString backupFolder READ backupFolderText NOTIFY sourceChanged)

  public:
    DatabaseLocation(Preferences* preferences, const QString& flagPath, QObject* parent = nullptr);

    // The source in force, what every core call gets as its `database`
    // argument: the open backup, or the chat.db at its absolute path. The
    // same source until another is chosen.
    MessagesSource source() const { return source_; }
    // The chat.db chosen last (or given by the flag, or the default); not the
    // source in force while a backup is.
    std::filesystem::path rememberedChatDbPath() const { return path_; }
    QString rememberedChatDbPathText() const;
    // Where the file chooser starts: the chat.db's folder when it exists, else home.
    QUrl folderUrl() const;

    bool isBackup() const { return backup_ != nullptr; }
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
    // Messages database ("… is a folder, not a Messages database"), or that
    // the file read earlier in this run is gone; empty when it can be read
    // or has never existed (the gate says enough then).
    QString problem() const;

  signals:
    // Another chat.db or backup is in force.
    void sourceChanged();

  private:
    Preferences* preferences_;
    std::filesystem::path path_;
    std::shared_ptr<const backup::Backup> backup_;
    MessagesSource source_;
    QString pendingBackup_;
    // The chat.db in force was read in this run, so its absence is news.
    mutable bool wasReadable_ = false;
};

std::filesystem::path toFilesystemPath(const QString& path);
QString fromFilesystemPath(const std::filesystem::path& path);

}  // namespace vibeloom::app
