#pragma once
// Where the derived key of an encrypted backup is kept between runs, so its
// password is asked for once: the desktop keyring. Only the derived key is
// ever kept, never the password. Answers arrive on the UI thread.
#include <QString>
#include <functional>
#include <memory>

#include "backup/secret_bytes.h"

namespace vibeloom::app {

class BackupKeyring {
  public:
    // An empty error means it worked.
    using Done = std::function<void(const QString& error)>;
    // A null key with an empty error: nothing is kept for that backup.
    using Loaded =
        std::function<void(std::shared_ptr<backup::SecretBytes> key, const QString& error)>;

    virtual ~BackupKeyring() = default;
    // Entries are named by the backup's folder.
    virtual void store(const QString& backupFolder, const backup::SecretBytes& key, Done done) = 0;
    virtual void load(const QString& backupFolder, Loaded loaded) = 0;
    // Forgetting what was never kept is no error.
    virtual void forget(const QString& backupFolder, Done done) = 0;
};

// The desktop's Secret Service or KWallet through QtKeychain; without a
// running keyring service each call answers with an error that says so.
std::unique_ptr<BackupKeyring> desktopBackupKeyring();

}  // namespace vibeloom::app
