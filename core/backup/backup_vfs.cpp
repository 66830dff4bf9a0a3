/*
 * Lets SQLite read a backup's database files, encrypted or not, through a VFS of its own. addFile
 * checks a file on disk against its recorded size and enters it under a name; open then starts a
 * connection on that name, and xOpen picks the OpenFile kind that answers SQLite's reads. Files on
 * disk are only ever opened for reading, while temporary data and the WAL index stay in heap
 * memory. The C callbacks catch C++ exceptions and turn them into result codes. Files are to be
 * added before connections use them, and the BackupVfs must outlive every connection.
 */
#include "backup/backup_vfs.h"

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
#include "files/open_regular.h"
#include "sqlite/reading_limits.h"

namespace vibeloom::backup {
namespace {

// NOMUTEX drops SQLite's lock on the connection, so one connection must not be used by two threads
// at the same time.
constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
// Kinds of file that xOpen may create in memory. The main rollback journal is not among them, so
// opening one that is not in the backup fails.
constexpr int kTemporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;
constexpr const char* kWalSuffix = "-wal";

// A FIFO or a device put in place of a backup file is refused as EINVAL:
// not a permission problem, and the open never blocks on it.
files::OpenedFile openForReading(const std::filesystem::path& path) {
    files::OpenedFile opened = files::openRegular(path);
    if (!opened.regular() && opened.error == 0)
        opened.error = EINVAL;
    return opened;
}

// The PKCS#7 pad length of the file's last block, checked; 0 when invalid.
std::size_t padLength(int fd, uint64_t cipherSize, const SecretBytes& key) {
    // CBC ciphertext is whole blocks, so any other size cannot carry valid padding. This also
    // keeps the subtraction below from going under zero.
    if (cipherSize == 0 || cipherSize % kAesBlock != 0)
        return 0;
    unsigned char blocks[2 * kAesBlock] = {};
    unsigned char iv[kAesBlock] = {};
    // Decrypting the last block needs the block before it as IV, so the final 32 bytes are read. A
    // file of one block has none before it: its 16 bytes go into the second half, and the zeros
    // left in the first half serve as the IV.
    const bool single = cipherSize == kAesBlock;
    if (!files::readAt(fd, single ? blocks + kAesBlock : blocks, single ? kAesBlock : 2 * kAesBlock,
                       cipherSize - (single ? kAesBlock : 2 * kAesBlock))) {
        return 0;
    }
    std::memcpy(iv, blocks, kAesBlock);
    unsigned char last[kAesBlock];
    CbcDecryptor(key).decrypt(iv, blocks + kAesBlock, kAesBlock, last);
    const std::size_t pad = last[kAesBlock - 1];
    // The last byte gives the length, and that many final bytes must all repeat it: a pad of 3
    // ends in 03 03 03. The range check comes first, because a larger value would make the all_of
    // range start before `last`.
    const bool valid = pad >= 1 && pad <= kAesBlock &&
                       std::all_of(last + kAesBlock - pad, last + kAesBlock,
                                   [pad](unsigned char b) { return b == pad; });
    // A plain memset on a buffer that is not read again may be optimised away; OPENSSL_cleanse is
    // not.
    OPENSSL_cleanse(last, sizeof last);
    return valid ? pad : 0;
}

// ---- open files ---------------------------------------------------------

class OpenFile {
  public:
    explicit OpenFile(std::string where = {}) : where_(std::move(where)) {}
    virtual ~OpenFile() = default;
    virtual int read(void* out, int amount, sqlite3_int64 offset) = 0;
    // Files from the backup keep these refusals; only MemoryFile overrides them.
    virtual int write(const void*, int, sqlite3_int64) { return SQLITE_READONLY; }
    virtual int truncate(sqlite3_int64) { return SQLITE_READONLY; }
    // The size SQLite sees, which for an encrypted file is smaller than the one on disk.
    virtual sqlite3_int64 size() const = 0;

    // The connection's private WAL index: regions of zeroed heap memory.
    int shmMap(int region, int regionSize, void volatile** out) {
        if (region < 0 || regionSize <= 0)
            return SQLITE_IOERR_SHMMAP;
        const auto index = static_cast<std::size_t>(region);
        // SQLite maps regions by number, and the table grows to fit. It holds pointers to
        // separately allocated regions, so growing it leaves addresses already given to SQLite
        // valid.
        if (shm_.size() <= index)
            shm_.resize(index + 1);
        // A region is allocated once and handed out again on later calls; SQLite expects its
        // earlier contents there. make_unique zeroes the new array, as SQLite requires of a fresh
        // region.
        if (!shm_[index])
            shm_[index] = std::make_unique<unsigned char[]>(static_cast<std::size_t>(regionSize));
        *out = shm_[index].get();
        return SQLITE_OK;
    }
    void shmUnmap() noexcept { shm_.clear(); }

    // The errno of the last failed read, 0 when the file ended early.
    int lastErrno() const noexcept { return lastErrno_; }
    // The file on disk, for the log; empty for files in memory.
    const std::string& where() const noexcept { return where_; }

  protected:
    // SQLite wants the rest of a short read zeroed and reported.
    static int finishRead(void* out, int amount, std::size_t copied) {
        if (copied >= static_cast<std::size_t>(amount))
            return SQLITE_OK;
        std::memset(static_cast<unsigned char*>(out) + copied, 0,
                    static_cast<std::size_t>(amount) - copied);
        return SQLITE_IOERR_SHORT_READ;
    }
    // The bytes of [offset, offset + amount) that lie within `size`.
    static std::size_t within(uint64_t size, uint64_t offset, int amount) {
        // Callers reject negative offsets and amounts first, since a negative amount would turn
        // into a huge unsigned one. With a size of 100, reading 16 bytes at 90 gives 10, and at
        // 100 gives 0.
        return offset >= size ? 0
                              : static_cast<std::size_t>(std::min<uint64_t>(amount, size - offset));
    }
    bool readAt(int fd, unsigned char* out, std::size_t size, uint64_t offset) {
        // Cleared first, so that an early end of file, which sets no errno, is not logged with the
        // reason of some older failure.
        errno = 0;
        if (files::readAt(fd, out, size, offset))
            return true;
        lastErrno_ = errno;
        return false;
    }

  private:
    std::vector<std::unique_ptr<unsigned char[]>> shm_;
    std::string where_;
    int lastErrno_ = 0;
};

// An unencrypted file: reads go straight to the descriptor, limited to the size recorded when it
// was added.
class PlainFile final : public OpenFile {
  public:
    PlainFile(std::string where, files::UniqueFd fd, uint64_t size)
        : OpenFile(std::move(where)), fd_(std::move(fd)), size_(size) {}
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const uint64_t start = static_cast<uint64_t>(offset);
        const std::size_t wanted = within(size_, start, amount);
        // A read wholly past the end touches no disk and returns zeros as a short read. If the
        // disk yields fewer bytes than the recorded size promises, that is an I/O error, not a
        // short read.
        if (wanted && !readAt(fd_.get(), static_cast<unsigned char*>(out), wanted, start))
            return SQLITE_IOERR_READ;
        return finishRead(out, amount, wanted);
    }
    sqlite3_int64 size() const override { return static_cast<sqlite3_int64>(size_); }

  private:
    files::UniqueFd fd_;
    uint64_t size_;
};

// Decrypts exactly the blocks a read covers, plus the one before as the IV.
class EncryptedFile final : public OpenFile {
  public:
    // The decryptor is set up once per open file and takes only a new IV for each read. Its
    // context and the buffers below belong to this file object, so connections do not share them.
    EncryptedFile(std::string where, files::UniqueFd fd, const SecretBytes& key, uint64_t plainSize)
        : OpenFile(std::move(where)), fd_(std::move(fd)), decryptor_(key), size_(plainSize) {}
    ~EncryptedFile() override {
        if (!plain_.empty())
            OPENSSL_cleanse(plain_.data(), plain_.size());
    }
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const uint64_t start = static_cast<uint64_t>(offset);
        const std::size_t wanted = within(size_, start, amount);
        if (wanted == 0)
            return finishRead(out, amount, 0);
        // Widens the read to whole blocks. For 16 bytes at offset 100, the blocks are 100 / 16 = 6
        // to 115 / 16 = 7, so 32 bytes are decrypted; with the block for the IV, 48 are read from
        // offset 80.
        const uint64_t firstBlock = start / kAesBlock;
        const uint64_t lastBlock = (start + wanted - 1) / kAesBlock;
        const std::size_t cipherBytes =
            static_cast<std::size_t>(lastBlock - firstBlock + 1) * kAesBlock;
        const std::size_t withIv = cipherBytes + kAesBlock;
        // The buffers never shrink, so a smaller read after a larger one needs no allocation.
        if (cipher_.size() < withIv)
            cipher_.resize(withIv);
        if (plain_.size() < cipherBytes)
            plain_.resize(cipherBytes);
        unsigned char iv[kAesBlock] = {};
        // Block 0 has no predecessor and uses the zero IV. The ciphertext still lands one block
        // into the buffer, so that the decrypt call below is the same for both cases.
        if (firstBlock == 0) {
            if (!readAt(fd_.get(), cipher_.data() + kAesBlock, cipherBytes, 0))
                return SQLITE_IOERR_READ;
        } else {
            if (!readAt(fd_.get(), cipher_.data(), withIv, (firstBlock - 1) * kAesBlock))
                return SQLITE_IOERR_READ;
            std::memcpy(iv, cipher_.data(), kAesBlock);
        }
        decryptor_.decrypt(iv, cipher_.data() + kAesBlock, cipherBytes, plain_.data());
        // Drops the bytes before the requested offset: in the example above, 100 - 6 * 16 = 4.
        // `wanted` already stops at the plain size, so the padding is never handed out.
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
class EmptyFile final : public OpenFile {
  public:
    // Every read is past the end, so SQLite gets zeros and a short-read code.
    int read(void* out, int amount, sqlite3_int64) override { return finishRead(out, amount, 0); }
    sqlite3_int64 size() const override { return 0; }
};

// Temporary files live in memory, never on disk.
class MemoryFile final : public OpenFile {
  public:
    int read(void* out, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_READ;
        const auto start = static_cast<uint64_t>(offset);
        const std::size_t copied = within(bytes_.size(), start, amount);
        if (copied)
            std::memcpy(out, bytes_.data() + start, copied);
        return finishRead(out, amount, copied);
    }
    int write(const void* data, int amount, sqlite3_int64 offset) override {
        if (offset < 0 || amount < 0)
            return SQLITE_IOERR_WRITE;
        const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(amount);
        // Writing beyond the end extends the file, and resize fills the gap with zeros, as a
        // sparse file would read.
        if (bytes_.size() < end)
            bytes_.resize(end);
        std::memcpy(bytes_.data() + offset, data, static_cast<std::size_t>(amount));
        return SQLITE_OK;
    }
    int truncate(sqlite3_int64 size) override {
        if (size < 0)
            return SQLITE_IOERR_TRUNCATE;
        // Only shrinks; a size at or beyond the current end leaves the contents alone.
        if (static_cast<uint64_t>(size) < bytes_.size())
            bytes_.resize(static_cast<std::size_t>(size));
        return SQLITE_OK;
    }
    sqlite3_int64 size() const override { return static_cast<sqlite3_int64>(bytes_.size()); }

  private:
    std::vector<unsigned char> bytes_;
};

// ---- the C callbacks ------------------------------------------------------

// What SQLite allocates for each open file (szOsFile): its own header first.
struct SqliteFile {
    // Must stay the first member: SQLite passes a pointer to it, and slotOf casts that back to the
    // whole struct.
    sqlite3_file base;
    OpenFile* file;
};

SqliteFile& slotOf(sqlite3_file* file) {
    return *reinterpret_cast<SqliteFile*>(file);
}
// Valid only between a successful xOpen and xClose, when the slot holds a file.
OpenFile& of(sqlite3_file* file) {
    return *slotOf(file).file;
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
        // Running out of memory has its own codes: NOMEM while opening, IOERR_NOMEM in the I/O
        // callbacks. That way it is not mistaken for an unreadable file.
        return failure == SQLITE_CANTOPEN ? SQLITE_NOMEM : SQLITE_IOERR_NOMEM;
    } catch (...) {
        return failure;
    }
}

// As SQLite's own unix layer does: the failure goes to sqlite3_log with the
// call and the file, and errno is left set for xGetLastError, which SQLite
// asks right after on the same thread (sqlite3_system_errno).
int failed(int rc, const char* call, const char* file, int error) noexcept {
    sqlite3_log(rc, "backup reader: %s(%s) - %s", call, file, error ? std::strerror(error) : "");
    // Set after the logging, because the log callback and strerror may change errno themselves.
    errno = error;
    return rc;
}

int xClose(sqlite3_file* file) noexcept {
    // The slot owns the OpenFile that xOpen released into it; deleting it closes the descriptor
    // and frees the private WAL index.
    return guarded(SQLITE_IOERR_CLOSE, [&] {
        delete slotOf(file).file;
        slotOf(file).file = nullptr;
        return SQLITE_OK;
    });
}
int xRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) noexcept {
    const int rc = guarded(SQLITE_IOERR_READ, [&] { return of(file).read(out, amount, offset); });
    // Only a real read error is logged. A short read is a normal answer, for example when SQLite
    // looks at an empty log, and passes through unchanged.
    return rc == SQLITE_IOERR_READ
               ? failed(rc, "read", of(file).where().c_str(), of(file).lastErrno())
               : rc;
}
int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) noexcept {
    return guarded(SQLITE_IOERR_WRITE, [&] { return of(file).write(data, amount, offset); });
}
int xTruncate(sqlite3_file* file, sqlite3_int64 size) noexcept {
    return guarded(SQLITE_IOERR_TRUNCATE, [&] { return of(file).truncate(size); });
}
// There is nothing to make durable: writable files exist only in memory.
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
// NOTFOUND tells SQLite that this layer does not handle the request, so it goes on with its
// default behaviour.
int xFileControl(sqlite3_file*, int, void*) noexcept {
    return SQLITE_NOTFOUND;
}
int xSectorSize(sqlite3_file*) noexcept {
    return 4096;
}
// Zero claims no special guarantees, such as atomic writes, that SQLite might otherwise rely on.
int xDeviceCharacteristics(sqlite3_file*) noexcept {
    return 0;
}
// The unnamed argument says whether SQLite wants a missing region created. It can be ignored
// because shmMap always creates one, in private memory.
int xShmMap(sqlite3_file* file, int region, int regionSize, int, void volatile** out) noexcept {
    return guarded(SQLITE_IOERR_SHMMAP, [&] { return of(file).shmMap(region, regionSize, out); });
}
// Each open file has its own index, so no other connection can compete for these locks.
int xShmLock(sqlite3_file*, int, int, int) noexcept {
    return SQLITE_OK;
}
// SQLite asks for a full memory barrier here; the sequentially consistent fence supplies it.
void xShmBarrier(sqlite3_file*) noexcept {
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
int xShmUnmap(sqlite3_file* file, int) noexcept {
    return guarded(SQLITE_IOERR, [&] {
        of(file).shmUnmap();
        return SQLITE_OK;
    });
}

// Shared by all open files, as what differs between them sits behind the OpenFile pointer. The
// four shared-memory methods are what allow a database in WAL mode to be opened in normal locking
// mode.
const sqlite3_io_methods kIoMethods = {
    .iVersion = 2,
    .xClose = xClose,
    .xRead = xRead,
    .xWrite = xWrite,
    .xTruncate = xTruncate,
    .xSync = xSync,
    .xFileSize = xFileSize,
    .xLock = xLock,
    .xUnlock = xUnlock,
    .xCheckReservedLock = xCheckReservedLock,
    .xFileControl = xFileControl,
    .xSectorSize = xSectorSize,
    .xDeviceCharacteristics = xDeviceCharacteristics,
    // Version 2: the WAL index, kept in the connection's own heap.
    .xShmMap = xShmMap,
    .xShmLock = xShmLock,
    .xShmBarrier = xShmBarrier,
    .xShmUnmap = xShmUnmap,
    // Version 3 (memory-mapped reads) is not offered.
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int xOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags,
          int* outFlags) noexcept {
    SqliteFile& slot = slotOf(file);
    // Cleared before anything can fail: after a failed open, SQLite calls xClose if pMethods is
    // set, and there would be no file behind it.
    slot.base.pMethods = nullptr;
    slot.file = nullptr;
    int error = 0;
    std::string where;  // for the log: the file on disk, else SQLite's name
    const int rc = guarded(SQLITE_CANTOPEN, [&] {
        where = name ? name : "";
        std::unique_ptr<OpenFile> opened;
        // Reported back through outFlags, so that SQLite knows the file is read-only whatever it
        // asked for. Only the in-memory files below return the requested flags.
        int openedFlags = SQLITE_OPEN_READONLY;
        const std::string wanted = name ? name : "";
        // The order of the cases matters. A name in the backup always wins; then comes the missing
        // log of a known database; then temporary files. Any other name fails, so SQLite cannot
        // reach files outside the backup through this layer.
        if (const BackupFile* entry = name ? owner(vfs).find(wanted) : nullptr) {
            where = entry->path.string();
            // Opened again for each connection, so each has its own descriptor. The size is still
            // the one addFile checked, not the one found now.
            files::OpenedFile found = openForReading(entry->path);
            error = found.error;
            if (!found.regular())
                return SQLITE_CANTOPEN;
            if (entry->key)
                opened = std::make_unique<EncryptedFile>(where, std::move(found.fd), *entry->key,
                                                         entry->plainSize);
            else
                opened = std::make_unique<PlainFile>(where, std::move(found.fd), entry->plainSize);
        } else if (name && (flags & SQLITE_OPEN_WAL) && endsWith(wanted, kWalSuffix) &&
                   owner(vfs).find(wanted.substr(0, wanted.size() - 4))) {
            // A WAL-mode database needs its log opened even when the backup has none. Cutting the
            // 4 characters of "-wal" must leave a known database name; a log for any other name is
            // refused.
            opened = std::make_unique<EmptyFile>();
        } else if (!name || (flags & kTemporaryKinds)) {
            opened = std::make_unique<MemoryFile>();
            openedFlags = flags;
        }
        if (!opened) {
            error = ENOENT;  // not a file of this backup
            return SQLITE_CANTOPEN;
        }
        // Ownership passes to the slot only once everything that can throw is done, and pMethods
        // is set with it, so that xClose will run.
        slot.file = opened.release();
        slot.base.pMethods = &kIoMethods;
        if (outFlags)
            *outFlags = openedFlags;
        return SQLITE_OK;
    });
    // Out of memory comes back as SQLITE_NOMEM and is not logged here; it says nothing about the
    // file.
    return rc == SQLITE_CANTOPEN ? failed(rc, "open", where.c_str(), error) : rc;
}

// Nothing in a backup may be deleted, so SQLite is told that the attempt failed.
int xDelete(sqlite3_vfs*, const char*, int) noexcept {
    return SQLITE_IOERR_DELETE;
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) noexcept {
    *result = 0;
    return guarded(SQLITE_IOERR_ACCESS, [&] {
        // Asking for write access leaves the answer at 0. A journal that was not added is reported
        // as absent, so SQLite finds nothing to roll back.
        if (flags == SQLITE_ACCESS_EXISTS || flags == SQLITE_ACCESS_READ)
            *result = owner(vfs).find(name) != nullptr ? 1 : 0;
        return SQLITE_OK;
    });
}

// Names are keys into the file table, not paths on disk. They go back unchanged, since a current
// directory put in front would make find() miss them.
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) noexcept {
    const int written = std::snprintf(out, static_cast<std::size_t>(size), "%s", name);
    // snprintf returns the length it needed without the terminator, so a result equal to `size`
    // already means a cut name.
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
// errno as the failing callback left it (see failed()).
int xGetLastError(sqlite3_vfs*, int size, char* out) noexcept {
    // Read first, because snprintf or strerror below could change errno.
    const int error = errno;
    if (size > 0 && out)
        std::snprintf(out, static_cast<std::size_t>(size), "%s", error ? std::strerror(error) : "");
    return error;
}
int xCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) noexcept {
    sqlite3_vfs* base = owner(vfs).fallback();
    // The 64-bit clock exists only from version 2 of the VFS structure; on an older layer the
    // field must not even be read.
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, now);
    double days = 0;
    const int rc = base->xCurrentTime(base, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

// Registers this object as a VFS under a name of its own, without making it the default.
BackupVfs::BackupVfs() {
    char name[48];
    // Unique while registered: no other live object has this address.
    std::snprintf(name, sizeof name, "vibeloom-backup-%p", static_cast<const void*>(this));
    vfsName_ = name;
    // Initialising comes first, because that is when SQLite registers its built-in layers; the
    // default one is kept for randomness, sleep and time.
    if (sqlite3_initialize() != SQLITE_OK || !(fallback_ = sqlite3_vfs_find(nullptr))) {
        throw std::runtime_error("SQLite has no default file system layer");
    }
    // SQLite keeps pointers to vfs_, to the characters of vfsName_ and to this object, so none of
    // them may move or change while registered.
    vfs_ = sqlite3_vfs{
        .iVersion = 2,
        .szOsFile = sizeof(SqliteFile),
        .mxPathname = 1024,
        .pNext = nullptr,
        .zName = vfsName_.c_str(),
        .pAppData = this,
        .xOpen = xOpen,
        .xDelete = xDelete,
        .xAccess = xAccess,
        .xFullPathname = xFullPathname,
        // Loading extensions is refused.
        .xDlOpen = xDlOpen,
        .xDlError = xDlError,
        .xDlSym = xDlSym,
        .xDlClose = xDlClose,
        // Randomness, sleep and time come from SQLite's default layer.
        .xRandomness = xRandomness,
        .xSleep = xSleep,
        .xCurrentTime = xCurrentTime,
        .xGetLastError = xGetLastError,
        // Version 2.
        .xCurrentTimeInt64 = xCurrentTimeInt64,
        // Version 3 (replacing system calls) is not offered.
        .xSetSystemCall = nullptr,
        .xGetSystemCall = nullptr,
        .xNextSystemCall = nullptr,
    };
    // The 0 leaves the process's default layer as it was; only an open that names this VFS goes
    // through it.
    if (sqlite3_vfs_register(&vfs_, 0) != SQLITE_OK)
        throw std::runtime_error("cannot register the backup reader");
}

BackupVfs::~BackupVfs() {
    // Removes the name from SQLite's list but does not close connections, which would go on using
    // this object's memory.
    sqlite3_vfs_unregister(&vfs_);
}

// Null when the name is unknown. Otherwise the pointer leads into the table itself, so it is good
// only while the entry stays.
const BackupFile* BackupVfs::find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

// Checks the file now, so that a lost or cut one is reported by name here and not later as an
// SQLite error. `what` only serves the messages. The descriptor opened for the check is closed on
// return; xOpen opens the path again.
void BackupVfs::addFile(const std::string& name, BackupFile file, const std::string& what) {
    const files::OpenedFile opened = openForReading(file.path);
    // Tested before the general failure, because a denied permission can be mended by the user and
    // is not damage.
    if (opened.error == EACCES || opened.error == EPERM) {
        throw BackupError(ErrorKind::permissionDenied,
                          "permission denied: " + what + " (" + file.path.string() + ")");
    }
    if (!opened.regular()) {
        throw BackupError(ErrorKind::damaged, "the backup is incomplete: " + what + " (" +
                                                  file.path.string() + ") cannot be read");
    }
    const uint64_t size = opened.size;
    bool consistent = false;
    if (file.key) {
        // PKCS#7 always pads, so the stored size is the plain size rounded up
        // to the next whole block, and the padding says by how much.
        const uint64_t expected = (file.plainSize / kAesBlock + 1) * kAesBlock;
        // A plain size of 100 expects (100 / 16 + 1) * 16 = 112 bytes with a pad of 12; 4096
        // expects 4112 with a full block of 16. The size is compared first, so the padding is only
        // decrypted when it matches. An empty file stored without any padding block is accepted
        // too.
        consistent = (size == expected &&
                      padLength(opened.fd.get(), size, *file.key) == expected - file.plainSize) ||
                     (size == 0 && file.plainSize == 0);
    } else {
        consistent = size == file.plainSize;
    }
    if (!consistent) {
        throw BackupError(ErrorKind::damaged,
                          "the backup is damaged: " + what + " (" + file.path.string() + ") is " +
                              std::to_string(size) + " bytes, which does not match its recorded " +
                              "size of " + std::to_string(file.plainSize) + " bytes");
    }
    // Reached only by files that passed; adding a name again replaces its earlier entry.
    files_.insert_or_assign(name, std::move(file));
}

int BackupVfs::open(const std::string& name, Connection& out) const {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, kOpenFlags, vfsName_.c_str());
    // Ownership is taken before the result is looked at, since sqlite3_open_v2 usually returns a
    // handle even on failure, and that handle must be closed and can supply the error text.
    out = Connection(raw);
    if (rc != SQLITE_OK)
        return rc;
    // Closing the last connection would otherwise try to checkpoint the log into the database, a
    // write these files refuse.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return sqlite::configureForReading(out);
}

// Works out the plain size from the file alone, by taking the pad off the stored size: 112 bytes
// ending in a pad of 12 give 100. An unreadable file, an empty one, or padding that does not check
// out under this key gives no value.
std::optional<uint64_t> paddedPlainSize(const std::filesystem::path& path, const SecretBytes& key) {
    const files::OpenedFile opened = openForReading(path);
    if (!opened.regular())
        return std::nullopt;
    const std::size_t pad = padLength(opened.fd.get(), opened.size, key);
    if (pad == 0)
        return std::nullopt;
    return opened.size - pad;
}

}  // namespace vibeloom::backup
