#pragma once
// A read-only SQLite VFS over the files of one backup. Databases are opened
// by their name in the backup; "<name>-wal" reaches the backup's own log file
// for that database (an empty log when the backup has none). Encrypted files
// are decrypted page by page as SQLite reads them: nothing decrypted is
// written anywhere, and memory stays at a page or so per open file.
//
// The WAL index lives in private heap memory of each connection, rebuilt by
// SQLite from the -wal on first read, so the backup's -shm is never needed.
// Temporary files SQLite may ask for (sorts, temporary tables) are heap
// buffers too. Nothing is written, renamed or deleted on disk.
//
// The object registers the VFS under a name of its own for its lifetime; its
// files must all be closed (every Connection from open()) before it goes.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "backup/secret_bytes.h"
#include "sqlite/sqlite_handles.h"

namespace vibeloom::backup {

struct BackupFile {
    std::filesystem::path path;      // on disk
    std::optional<SecretBytes> key;  // AES-256 key when the file is encrypted
    uint64_t plainSize = 0;
};

class BackupVfs {
  public:
    BackupVfs();
    ~BackupVfs();
    BackupVfs(const BackupVfs&) = delete;
    BackupVfs& operator=(const BackupVfs&) = delete;

    // Maps a name to a file after checking the file against its size (and,
    // when encrypted, its padding): throws BackupError(Damaged) naming
    // `what` when they disagree. Only before the VFS is shared between threads.
    void addFile(const std::string& name, BackupFile file, const std::string& what);
    bool hasFile(const std::string& name) const { return files_.count(name) != 0; }

    // Opens the named database read-only through this VFS, held to
    // sqlite::configureForReading; `out` receives any handle SQLite
    // returned. Returns SQLite's result code.
    int open(const std::string& name, Connection& out) const;

    const std::string& vfsName() const { return vfsName_; }

    // For the VFS callbacks.
    const BackupFile* find(const std::string& name) const;
    sqlite3_vfs* fallback() const { return fallback_; }

  private:
    std::string vfsName_;
    sqlite3_vfs vfs_{};
    sqlite3_vfs* fallback_ = nullptr;
    std::map<std::string, BackupFile> files_;
};

// The plain size of an encrypted file whose size no record states, from its
// PKCS#7 padding; empty when the file is not a whole number of blocks or the
// padding is not valid (a wrong key or a damaged file).
std::optional<uint64_t> paddedPlainSize(const std::filesystem::path& path, const SecretBytes& key);

}  // namespace vibeloom::backup
