/*
 * Checks a database's write-ahead log before SQLite gets to use it, reading both files by calling
 * the registered VFS directly, without a connection. The database's header supplies the page size,
 * and the log's size and bytes go to sqlite::inspectLog for the verdict. Only a Damaged verdict,
 * or a log whose size cannot be had, becomes an exception. The VFS must be registered and hold the
 * files before the check runs.
 */
#include "backup/backup_log_check.h"

#include <cstring>
#include <memory>
#include <optional>

#include "backup/backup_error.h"
#include "sqlite/write_ahead_log.h"

namespace vibeloom::backup {
namespace {

// One file opened through a registered VFS, closed when it goes.
class VfsFile {
  public:
    // SQLite normally allocates szOsFile bytes for a VFS; here that is done by hand, aligned for
    // any type and rounded up. At 40 bytes with 16-byte elements, 40 / 16 + 1 gives 3 elements, or
    // 48 bytes. The trailing () zeroes them.
    VfsFile(sqlite3_vfs* vfs, std::string name, int kind)
        : name_(std::move(name)),
          storage_(
              new std::max_align_t[static_cast<size_t>(vfs->szOsFile) / sizeof(std::max_align_t) +
                                   1]()) {
        file_ = reinterpret_cast<sqlite3_file*>(storage_.get());
        int flags = 0;
        opened_ =
            vfs->xOpen(vfs, name_.c_str(), file_, SQLITE_OPEN_READONLY | kind, &flags) == SQLITE_OK;
    }
    ~VfsFile() {
        // By SQLite's rule, a set pMethods, not a successful xOpen, is what calls for xClose.
        if (file_->pMethods)
            file_->pMethods->xClose(file_);
    }
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;

    // Empty means the size could not be had, which refuseDamagedLog keeps apart from a size of 0.
    std::optional<uint64_t> size() const {
        sqlite3_int64 bytes = 0;
        if (!opened_ || file_->pMethods->xFileSize(file_, &bytes) != SQLITE_OK || bytes < 0)
            return std::nullopt;
        return static_cast<uint64_t>(bytes);
    }
    bool read(uint64_t offset, std::span<unsigned char> out) const {
        // xRead takes an int length. A short read is not SQLITE_OK, so it counts as failure
        // although the buffer was filled up with zeros.
        return opened_ && out.size() <= static_cast<size_t>(INT32_MAX) &&
               file_->pMethods->xRead(file_, out.data(), static_cast<int>(out.size()),
                                      static_cast<sqlite3_int64>(offset)) == SQLITE_OK;
    }

  private:
    std::string name_;  // SQLite's contract: the name outlives the open file
    std::unique_ptr<std::max_align_t[]> storage_;
    sqlite3_file* file_ = nullptr;
    bool opened_ = false;
};

std::optional<uint32_t> pageSizeOf(const VfsFile& database) {
    unsigned char header[100] = {};
    // Sixteen bytes are compared: the 15 visible characters and the terminating zero, which is
    // part of the header.
    if (!database.read(0, header) || std::memcmp(header, "SQLite format 3", 16) != 0)
        return std::nullopt;
    // The page size is stored big-endian in two bytes: 10 00 is 4096. 65536 does not fit, so the
    // format writes it as 1. The test below then admits powers of two from 512 up.
    const uint32_t raw = (uint32_t{header[16]} << 8) | header[17];
    const uint32_t size = raw == 1 ? 65536u : raw;
    if (size < 512 || (size & (size - 1)) != 0)
        return std::nullopt;
    return size;
}

}  // namespace

void refuseDamagedLog(const BackupVfs& vfs, const std::string& database,
                      const std::string& relativePath) {
    const std::string logName = database + "-wal";
    const BackupFile* log = vfs.find(logName);
    sqlite3_vfs* layer = sqlite3_vfs_find(vfs.vfsName().c_str());
    // The log has to be looked up by name first, because the VFS opens a missing log as an empty
    // file.
    if (!log || !layer || !vfs.find(database))
        return;
    const VfsFile main(layer, database, SQLITE_OPEN_MAIN_DB);
    const std::optional<uint32_t> pageSize = pageSizeOf(main);
    if (!pageSize)
        return;
    const VfsFile wal(layer, logName, SQLITE_OPEN_WAL);
    const std::optional<uint64_t> size = wal.size();
    // An empty log holds no changes and passes; an optional without a value does not equal 0, so a
    // failed size goes on to be judged Damaged.
    if (size == uint64_t{0})
        return;
    const sqlite::LogState state = size
                                       ? sqlite::inspectLog(
                                             *size,
                                             [&wal](uint64_t offset, std::span<unsigned char> out) {
                                                 return wal.read(offset, out);
                                             },
                                             *pageSize)
                                       : sqlite::LogState::Damaged;
    if (state == sqlite::LogState::Damaged) {
        // Keeps what follows the last slash. Without a slash, rfind gives npos, and npos + 1 wraps
        // to 0, which keeps the whole path.
        const std::string file = relativePath.substr(relativePath.rfind('/') + 1);
        throw BackupError(ErrorKind::damaged, "the backup is damaged: " + relativePath + "-wal (" +
                                                  log->path.string() + ") is not a valid log of " +
                                                  file + ", so its newest changes cannot be read");
    }
}

}  // namespace vibeloom::backup
