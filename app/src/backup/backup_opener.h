#pragma once
// Opening an iPhone backup from the app: the folder the user chose (or the
// backup remembered from an earlier run), a pick among several backups, the
// password of an encrypted one (its keys derived on a pool thread: millions
// of rounds take seconds), and the derived key kept in the desktop keyring
// when the user asks. Drives the backup sheet; an opened backup becomes the
// database in force. Nothing of a backup is read on the UI thread: a folder
// of thousands of backups, or a hostile one, must not freeze the window.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "backup/backup.h"
#include "backup/backup_keyring.h"
#include "backup/backup_list_model.h"

namespace vibeloom::app {

template <typename T>
struct Outcome;

class DatabaseLocation;
class Preferences;
class TaskPools;

class BackupOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppContext")
    Q_PROPERTY(Phase phase READ phase NOTIFY changed)
    // Several backups in the chosen folder.
    Q_PROPERTY(vibeloom::app::BackupListModel* backups READ backups CONSTANT)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    // Why it failed (Failed), or what the user should know (Notice).
    Q_PROPERTY(QString message READ message NOTIFY changed)
    // The last password tried was wrong.
    Q_PROPERTY(bool passwordRejected READ passwordRejected NOTIFY changed)
    // The keyring holds the key of the backup in force.
    Q_PROPERTY(bool keyRemembered READ keyRemembered NOTIFY keyringChanged)
    // Why the keyring could not forget that key.
    Q_PROPERTY(QString keyringProblem READ keyringProblem NOTIFY keyringChanged)

  public:
    enum Phase { Closed, Choosing, Opening, Password, Unlocking, Failed, Notice };
    Q_ENUM(Phase)
    // An opened backup and its key, made on a pool thread.
    struct Opened;

    BackupOpener(Preferences* preferences, DatabaseLocation* database, TaskPools& pools,
                 QObject* parent = nullptr);
    ~BackupOpener() override;

    // Tests put an in-memory keyring here; the desktop's by default.
    void setKeyring(std::unique_ptr<BackupKeyring> keyring);

    Phase phase() const { return phase_; }
    BackupListModel* backups() { return &found_; }
    QString deviceName() const { return deviceName_; }
    QString message() const { return message_; }
    bool passwordRejected() const { return passwordRejected_; }
    bool keyRemembered() const;
    QString keyringProblem() const { return keyringProblem_; }

    // The folder from the folder chooser: a backup, or a folder of backups.
    // Returns at once (Opening); the folder is searched on a pool thread.
    Q_INVOKABLE void chooseFolder(const QUrl& folder);
    // One of `backups`.
    Q_INVOKABLE void select(int index);
    // Derives the key and opens the backup; `remember` keeps the derived key.
    Q_INVOKABLE void unlock(const QString& password, bool remember);
    // Closes the sheet and stops a derivation still running, which frees
    // its pool thread within a few thousand rounds.
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void forgetRememberedKey();

    // Opens the backup remembered from the last run, which DatabaseLocation
    // leaves pending at start: in the background, an encrypted one from the
    // keyring's key, else by asking for the password. When it fails, the
    // sheet says why and the gate stays, so another source can be chosen.
    void resumeRemembered();

  signals:
    void changed();
    void keyringChanged();

  private:
    void open(const std::filesystem::path& folder);
    void openLocked(uint64_t generation, std::shared_ptr<backup::SecretBytes> key, bool remember,
                    bool fromKeyring);
    // Opened, or asks for the password again when it (or a kept key) does not fit.
    void finishOpening(const Outcome<Opened>& outcome, bool remember, bool fromKeyring);
    void remember(const QString& folder, const backup::SecretBytes& key);
    void fail(const QString& message);
    void setPhase(Phase phase);
    void stopDerivation();

    Preferences* preferences_;
    DatabaseLocation* database_;
    TaskPools& pools_;
    std::unique_ptr<BackupKeyring> keyring_;
    Phase phase_ = Closed;
    BackupListModel found_;
    std::shared_ptr<const backup::LockedBackup> locked_;
    QString deviceName_;
    QString message_;
    bool passwordRejected_ = false;
    QString keyringProblem_;
    // Only the newest step may move the sheet on.
    uint64_t generation_ = 0;
    // Set to stop the derivation of the last unlock.
    std::shared_ptr<std::atomic<bool>> stopDerivation_;
};

// "iPhone of Ann" or, without a name, the folder's name.
QString backupDisplayName(const backup::BackupSummary& summary);
// The last backup date in the user's locale and time zone; empty when unknown.
QString lastBackupText(const backup::BackupSummary& summary);

}  // namespace vibeloom::app
