#include "backup/backup_vfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <openssl/crypto.h>

#include "backup/backup_crypto.h"
#include "backup/backup_error.h"
#include "files/unique_fd.h"
#include "sqlite/reading_limits.h"

namespace vibeloom::backup {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
constexpr int kTemporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
constexpr const char* kWalSuffix = "-wal";

files::UniqueFd openForReading(const std::filesystem::path& path) {
    // O_NONBLOCK: a FIFO put in place of a backup file must not hang the open.
    files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.get() >= 0 && (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))) {
        errno = EINVAL;  // not a permission problem
        return files::UniqueFd();
    }
    return fd;
}

std::optional<uint64_t> fileSize(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool readFully(int fd, unsigned char* out, std::size_t size, uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// The PKCS#7 pad length of the file's last block, checked; 0 when invalid.
std::size_t padLength(int fd, uint64_t cipherSize, const SecretBytes& key) {
    if (cipherSize == 0 || cipherSize % kAesBlock != 0)
        return 0;
    unsigned char blocks[2 * kAesBlock] = {};
    unsigned char iv[kAesBlock] = {};
    const bool single = cipherSize == kAesBlock;
    if (!readFully(fd, single ? blocks + kAesBlock : blocks, single ? kAesBlock : 2 * kAesBlock,
                   cipherSize - (single ? kAesBlock : 2 * kAesBlock))) {
        return 0;
    }
    std::memcpy(iv, blocks, kAesBlock);
    unsigned char last[kAesBlock];
    CbcDecryptor(key).decrypt(iv, blocks + kAesBlock, kAesBlock, last);
    const std::size_t pad = last[kAesBlock - 1];
    const bool valid = pad >= 1 && pad <= kAesBlock &&
                       std::all_of(last + kAesBlock - pad, last + kAesBlock,
                                   [pad](unsigned char b) { return b == pad; });
    OPENSSL_cleanse(last, sizeof last);
    return valid ? pad : 0;
}

// ---- open files ---------------------------------------------------------

class OpenFile {
  public:
    virtual ~OpenFile() = default;
    virtual int read(void* out, int amount, sqlite3_int64 offset) = 0;
    virtual int write(const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
    virtual int truncate(sqlite3_int64) { return SQLITE_READONLY; }
    virtual sqlite3_int64 size() const = 0;

    // The connection's private WAL index: regions of zeroed heap memory.
    int shmMap(int region, int regionSize, void volatile** out) {
        if (region < 0 || regionSize <= 0)
            return SQLITE_IOERR_SHMMAP;
        const auto index = static_cast<std::size_t>(region);
        if (shm_.size() <= index)
            shm_.resize(index + 1);
        if (!shm_[index])
            shm_[index] = std::make_unique<unsigned char[]>(static_cast<std::size_t>(regionSize));
        *out = shm_[index].get();
        return SQLITE_OK;
    }
    void shmUnmap() { shm_.clear(); }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> shm_;
};

// SQLite wants the rest of a short read zeroed and reported.
int finishRead(void* out, int amount, std::size_t copied) {
    if (copied >= static_cast<std::size_t>(amount))
        return SQLITE_OK;
    std::memset(static_cast<unsigned char*>(out) + copied, 0,
                static_cast<std::size_t>(amount) - copied);
    return SQLITE_IOERR_SHORT_READ;
}

class PlainFile : public OpenFile {
  public:
    PlainFile(files::UniqueFd fd, uint64_t size) : fd_(std::move(fd)), size_(size) {}
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const uint64_t start = static_cast<uint64_t>(offset);
        const std::size_t wanted =
            start >= size_ ? 0
                           : static_cast<std::size_t>(std::min<uint64_t>(amount, size_ - start));
        if (wanted && !readFully(fd_.get(), static_cast<unsigned char*>(out), wanted, start))
            return SQLITE_IOERR_READ;
        return finishRead(out, amount, wanted);
    }
    sqlite3_int64 size() const override { return static_cast<sqlite3_int64>(size_); }

  private:
    files::UniqueFd fd_;
    uint64_t size_;
};

// Decrypts exactly the blocks a read covers, plus the one before as the IV.
class EncryptedFile : public OpenFile {
  public:
    EncryptedFile(files::UniqueFd fd, const SecretBytes& key, uint64_t plainSize)
        : fd_(std::move(fd)), decryptor_(key), size_(plainSize) {}
    ~EncryptedFile() override {
        if (!plain_.empty())
            OPENSSL_cleanse(plain_.data(), plain_.size());
    }
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const uint64_t start = static_cast<uint64_t>(offset);
        const std::size_t wanted =
            start >= size_ ? 0
                           : static_cast<std::size_t>(std::min<uint64_t>(amount, size_ - start));
        if (wanted == 0)
            return finishRead(out, amount, 0);
        const uint64_t firstBlock = start / kAesBlock;
        const uint64_t lastBlock = (start + wanted - 1) / kAesBlock;
        const std::size_t cipherBytes =
            static_cast<std::size_t>(lastBlock - firstBlock + 1) * kAesBlock;
        const std::size_t withIv = cipherBytes + kAesBlock;
        if (cipher_.size() < withIv)
            cipher_.resize(withIv);
        if (plain_.size() < cipherBytes)
            plain_.resize(cipherBytes);
        unsigned char iv[kAesBlock] = {};
        if (firstBlock == 0) {
            if (!readFully(fd_.get(), cipher_.data() + kAesBlock, cipherBytes, 0))
                return SQLITE_IOERR_READ;
        } else {
            if (!readFully(fd_.get(), cipher_.data(), withIv, (firstBlock - 1) * kAesBlock))
                return SQLITE_IOERR_READ;
            std::memcpy(iv, cipher_.data(), kAesBlock);
        }
        decryptor_.decrypt(iv, cipher_.data() + kAesBlock, cipherBytes, plain_.data());
        std::memcpy(out, plain_.data() + (start - firstBlock * kAesBlock), wanted);
        return finishRead(out, amount, wanted);
    }
    sqlite3_int64 size() const override { return static_cast<sqlite3_int64>(size_); }

  private:
    files::UniqueFd fd_;
    CbcDecryptor decryptor_;
    uint64_t size_;
    std::vector<unsigned char> cipher_;  // grows to the largest read: a page and a block
    std::vector<unsigned char> plain_;
};

// A database's missing log: present, empty, read-only.
class EmptyFile : public OpenFile {
  public:
    int read(void* out, int amount, sqlite3_int64) override { return finishRead(out, amount, 0); }
    sqlite3_int64 size() const override { return 0; }
};

// Temporary files live in memory, never on disk.
class MemoryFile : public OpenFile {
  public:
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const auto start = static_cast<uint64_t>(offset);
        const std::size_t copied =
            start >= bytes_.size()
                ? 0
                : static_cast<std::size_t>(std::min<uint64_t>(amount, bytes_.size() - start));
        if (copied)
            std::memcpy(out, bytes_.data() + start, copied);
        return finishRead(out, amount, copied);
    }
    int write(const void* data, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_WRITE;
        const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(amount);
        if (bytes_.size() < end)
            bytes_.resize(end);
        std::memcpy(bytes_.data() + offset, data, static_cast<std::size_t>(amount));
        return SQLITE_OK;
    }
    int truncate(sqlite3_int64 size) override {
        if (size < 0)
            return SQLITE_IOERR_TRUNCATE;
        if (static_cast<uint64_t>(size) < bytes_.size())
            bytes_.resize(static_cast<std::size_t>(size));
        return SQLITE_OK;
    }
    sqlite3_int64 size() const override { return static_cast<sqlite3_int64>(bytes_.size()); }

  private:
    std::vector<unsigned char> bytes_;
};

// ---- the C callbacks ------------------------------------------------------

struct SqliteFile {
    sqlite3_file base;
    OpenFile* file;
};

OpenFile& of(sqlite3_file* file) {
    return *reinterpret_cast<SqliteFile*>(file)->file;
}
const BackupVfs& owner(sqlite3_vfs* vfs) {
    return *static_cast<const BackupVfs*>(vfs->pAppData);
}

// SQLite's frames are C: an exception unwinding through them skips its
// cleanup and is undefined behaviour. Every callback answers through this.
template <typename Body>
int guarded(int failure, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return failure == SQLITE_CANTOPEN ? SQLITE_NOMEM : SQLITE_IOERR_NOMEM;
    } catch (...) {
        return failure;
    }
}

int xClose(sqlite3_file* file) noexcept {
    delete reinterpret_cast<SqliteFile*>(file)->file;
    reinterpret_cast<SqliteFile*>(file)->file = nullptr;
    return SQLITE_OK;
}
int xRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) noexcept {
    return guarded(SQLITE_IOERR_READ, [&] { return of(file).read(out, amount, offset); });
}
int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) noexcept {
    return guarded(SQLITE_IOERR_WRITE, [&] { return of(file).write(data, amount, offset); });
}
int xTruncate(sqlite3_file* file, sqlite3_int64 size) noexcept {
    return guarded(SQLITE_IOERR_TRUNCATE, [&] { return of(file).truncate(size); });
}
int xSync(sqlite3_file*, int) noexcept {
    return SQLITE_OK;
}
int xFileSize(sqlite3_file* file, sqlite3_int64* size) noexcept {
    return guarded(SQLITE_IOERR_FSTAT, [&] {
        *size = of(file).size();
        return SQLITE_OK;
    });
}
// One connection per open file and nobody else writing: locks always succeed.
int xLock(sqlite3_file*, int) noexcept {
    return SQLITE_OK;
}
int xUnlock(sqlite3_file*, int) noexcept {
    return SQLITE_OK;
}
int xCheckReservedLock(sqlite3_file*, int* reserved) noexcept {
    *reserved = 0;
    return SQLITE_OK;
}
int xFileControl(sqlite3_file*, int, void*) noexcept {
    return SQLITE_NOTFOUND;
}
int xSectorSize(sqlite3_file*) noexcept {
    return 4096;
}
int xDeviceCharacteristics(sqlite3_file*) noexcept {
    return 0;
}
int xShmMap(sqlite3_file* file, int region, int regionSize, int, void volatile** out) noexcept {
    return guarded(SQLITE_IOERR_SHMMAP, [&] { return of(file).shmMap(region, regionSize, out); });
}
int xShmLock(sqlite3_file*, int, int, int) noexcept {
    return SQLITE_OK;
}
void xShmBarrier(sqlite3_file*) noexcept {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
int xShmUnmap(sqlite3_file* file, int) noexcept {
    of(file).shmUnmap();
    return SQLITE_OK;
}

const sqlite3_io_methods kIoMethods = {
    2,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    nullptr,
    nullptr,
};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::unique_ptr<OpenFile> openBackupFile(const BackupFile& entry) {
    files::UniqueFd fd = openForReading(entry.path);
    if (fd.get() < 0)
        return nullptr;
    if (entry.key)
        return std::make_unique<EncryptedFile>(std::move(fd), *entry.key, entry.plainSize);
    return std::make_unique<PlainFile>(std::move(fd), entry.plainSize);
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
          int* outFlags) noexcept {
    auto* slot = reinterpret_cast<SqliteFile*>(file);
    slot->base.pMethods = nullptr;
    slot->file = nullptr;
    return guarded(SQLITE_CANTOPEN, [&] {
        std::unique_ptr<OpenFile> opened;
        int openedFlags = SQLITE_OPEN_READONLY;
        const std::string wanted = name ? name : "";
        if (const BackupFile* entry = name ? owner(vfs).find(wanted) : nullptr) {
            opened = openBackupFile(*entry);
        } else if (name && (flags & SQLITE_OPEN_WAL) && endsWith(wanted, kWalSuffix) &&
                   owner(vfs).find(wanted.substr(0, wanted.size() - 4))) {
            opened = std::make_unique<EmptyFile>();
        } else if (!name || (flags & kTemporaryKinds)) {
            opened = std::make_unique<MemoryFile>();
            openedFlags = flags;
        }
        if (!opened)
            return SQLITE_CANTOPEN;
        slot->file = opened.release();
        slot->base.pMethods = &kIoMethods;
        if (outFlags)
            *outFlags = openedFlags;
        return SQLITE_OK;
    });
}

int xDelete(sqlite3_vfs*, const char*, int) noexcept {
    return SQLITE_IOERR_DELETE;
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) noexcept {
    *result = 0;
    return guarded(SQLITE_IOERR_ACCESS, [&] {
        if (flags == SQLITE_ACCESS_EXISTS || flags == SQLITE_ACCESS_READ)
            *result = owner(vfs).find(name) != nullptr ? 1 : 0;
        return SQLITE_OK;
    });
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) noexcept {
    const int written = std::snprintf(out, static_cast<std::size_t>(size), "%s", name);
    return written >= 0 && written < size ? SQLITE_OK : SQLITE_CANTOPEN;
}

void* xDlOpen(sqlite3_vfs*, const char*) noexcept {
    return nullptr;
}
void xDlError(sqlite3_vfs*, int size, char* out) noexcept {
    if (size > 0)
        std::snprintf(out, static_cast<std::size_t>(size), "no extensions");
}
void (*xDlSym(sqlite3_vfs*, void*, const char*) noexcept)(void) {
    return nullptr;
}
void xDlClose(sqlite3_vfs*, void*) noexcept {}
int xRandomness(sqlite3_vfs* vfs, int size, char* out) noexcept {
    sqlite3_vfs* base = owner(vfs).fallback();
    return base->xRandomness(base, size, out);
}
int xSleep(sqlite3_vfs* vfs, int microseconds) noexcept {
    sqlite3_vfs* base = owner(vfs).fallback();
    return base->xSleep(base, microseconds);
}
int xCurrentTime(sqlite3_vfs* vfs, double* now) noexcept {
    sqlite3_vfs* base = owner(vfs).fallback();
    return base->xCurrentTime(base, now);
}
int xGetLastError(sqlite3_vfs*, int, char*) noexcept {
    return 0;
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) noexcept {
    sqlite3_vfs* base = owner(vfs).fallback();
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

BackupVfs::BackupVfs() {
    char name[48];
    // Unique while registered: no other live object has this address.
    std::snprintf(name, sizeof name, "vibeloom-backup-%p", static_cast<const void*>(this));
    vfsName_ = name;
    if (sqlite3_initialize() != SQLITE_OK || !(fallback_ = sqlite3_vfs_find(nullptr))) {
        throw std::runtime_error("SQLite has no default file system layer");
    }
    vfs_.iVersion = 2;
    vfs_.szOsFile = sizeof(SqliteFile);
    vfs_.mxPathname = 1024;
    vfs_.zName = vfsName_.c_str();
    vfs_.pAppData = this;
    vfs_.xOpen = xOpen;
    vfs_.xDelete = xDelete;
    vfs_.xAccess = xAccess;
    vfs_.xFullPathname = xFullPathname;
    vfs_.xDlOpen = xDlOpen;
    vfs_.xDlError = xDlError;
    vfs_.xDlSym = xDlSym;
    vfs_.xDlClose = xDlClose;
    vfs_.xRandomness = xRandomness;
    vfs_.xSleep = xSleep;
    vfs_.xCurrentTime = xCurrentTime;
    vfs_.xGetLastError = xGetLastError;
    vfs_.xCurrentTimeInt64 = xCurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK)
        throw std::runtime_error("cannot register the backup reader");
}

BackupVfs::~BackupVfs() {
    sqlite3_vfs_unregister(&vfs_);
}

const BackupFile* BackupVfs::find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

void BackupVfs::addFile(const std::string& name, BackupFile file, const std::string& what) {
    const files::UniqueFd fd = openForReading(file.path);
    if (fd.get() < 0 && (errno == EACCES || errno == EPERM)) {
        throw BackupError(BackupError::Kind::PermissionDenied,
                          "permission denied: " + what + " (" + file.path.string() + ")");
    }
    if (fd.get() < 0) {
        throw BackupError(BackupError::Kind::Damaged, "the backup is incomplete: " + what + " (" +
                                                          file.path.string() + ") cannot be read");
    }
    const std::optional<uint64_t> size = fileSize(fd.get());
    bool consistent = false;
    if (size && file.key) {
        // PKCS#7 always pads, so the stored size is the plain size rounded up
        // to the next whole block, and the padding says by how much.
        const uint64_t expected = (file.plainSize / kAesBlock + 1) * kAesBlock;
        consistent = (*size == expected &&
                      padLength(fd.get(), *size, *file.key) == expected - file.plainSize) ||
                     (*size == 0 && file.plainSize == 0);
    } else if (size) {
        consistent = *size == file.plainSize;
    }
    if (!consistent) {
        throw BackupError(
            BackupError::Kind::Damaged,
            "the backup is damaged: " + what + " (" + file.path.string() + ") is " +
                (size ? std::to_string(*size) + " bytes" : std::string("unreadable")) +
                ", which does not match its recorded size of " + std::to_string(file.plainSize) +
                " bytes");
    }
    files_.insert_or_assign(name, std::move(file));
}

int BackupVfs::open(const std::string& name, Connection& out) const {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, kOpenFlags, vfsName_.c_str());
    out = Connection(raw);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return sqlite::configureForReading(out);
}

std::optional<uint64_t> paddedPlainSize(const std::filesystem::path& path, const SecretBytes& key) {
    const files::UniqueFd fd = openForReading(path);
    if (fd.get() < 0)
        return std::nullopt;
    const std::optional<uint64_t> size = fileSize(fd.get());
    if (!size)
        return std::nullopt;
    const std::size_t pad = padLength(fd.get(), *size, key);
    if (pad == 0)
        return std::nullopt;
    return *size - pad;
}

}  // namespace vibeloom::backup
