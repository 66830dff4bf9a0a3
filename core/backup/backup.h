#pragma once
// A local iPhone backup as a source of databases. Reading one takes two
// steps, so that a screen can ask for the password between them and keep the
// derived key (never the password) to open the backup again later:
//
//   LockedBackup locked = LockedBackup::read(findSingleBackup(dir));
//   SecretBytes key = locked.deriveKey(password);   // seconds: millions of rounds
//   std::shared_ptr<const Backup> backup = Backup::open(locked, &key);
//   backup->openDatabase(BackupDatabase::Messages, connection);
//
// An open Backup is immutable and may be shared between threads; each thread
// opens its own connections. Every connection must be closed before the last
// owner lets the Backup go.
#include <filesystem>
#include <memory>
#include <string>

#include "backup/backup_error.h"
#include "backup/backup_folder.h"
#include "backup/backup_vfs.h"
#include "backup/manifest_plist.h"
#include "backup/secret_bytes.h"
#include "sqlite/sqlite_handles.h"

namespace vibeloom::backup {

enum class BackupDatabase { Messages, AddressBook };

class LockedBackup {
  public:
    // Reads Info.plist and Manifest.plist of a backup folder, each once.
    // Throws BackupError: NotABackup; Damaged when either cannot be read (or
    // is a property list beyond any real backup's), or the keybag of an
    // encrypted backup cannot be read or asks for more rounds than any
    // backup; PermissionDenied naming what may not be read.
    static LockedBackup read(const std::filesystem::path& folder);

    const BackupSummary& summary() const { return summary_; }
    bool encrypted() const { return manifest_.encrypted; }
    // The key the password stands for; whether it is right shows in
    // Backup::open. `cancelled` is asked every few thousand rounds and stops
    // the derivation with DerivationCancelled.
    SecretBytes deriveKey(const SecretBytes& password, const Cancelled& cancelled = {}) const;

  private:
    friend class Backup;
    BackupSummary summary_;
    ManifestPlist manifest_;
};

class Backup {
  public:
    // `derivedKey` (from deriveKey, or kept from an earlier open) is needed
    // only when the backup is encrypted; it is not kept. Throws BackupError:
    // PasswordNeeded, WrongPassword, NoMessagesDatabase, Damaged (a class
    // key that does not unwrap while the others do, among others).
    static std::shared_ptr<const Backup> open(const LockedBackup& locked,
                                              const SecretBytes* derivedKey = nullptr);

    Backup(const Backup&) = delete;
    Backup& operator=(const Backup&) = delete;

    const BackupSummary& summary() const { return summary_; }
    bool has(BackupDatabase database) const;
    // Opens read-only through the backup's VFS; `out` receives any handle
    // SQLite returned. Returns SQLite's result code.
    int openDatabase(BackupDatabase database, Connection& out) const;
    // Names the database in messages: "sms.db in the iPhone backup <folder>".
    std::string describe(BackupDatabase database) const;

  private:
    Backup() = default;
    BackupSummary summary_;
    BackupVfs vfs_;
};

}  // namespace vibeloom::backup
