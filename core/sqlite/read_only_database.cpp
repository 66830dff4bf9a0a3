#include "sqlite/read_only_database.h"

#include "files/open_regular.h"
#include "sqlite/reading_limits.h"
#include "sqlite/result_kind.h"
#include "sqlite/write_ahead_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace vibeloom::inline sqlite {
namespace {

namespace fs = std::filesystem;

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
constexpr size_t kHeaderBytes = 100;

enum class Journal { Rollback, Wal };

struct Inspection {
    std::optional<Refusal> refusal;
    bool missing = false;  // left to SQLite, which reports it in its own words
    Journal journal = Journal::Rollback;
    uint32_t pageSize = 0;
};

uint32_t pageSizeFromHeader(const unsigned char* header) {
    const uint32_t raw = (uint32_t{header[16]} << 8) | header[17];
    return raw == 1 ? 65536u : raw;
}

bool validPageSize(uint32_t size) {
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

Inspection inspect(const fs::path& path) {
    Inspection result;
    const files::OpenedFile opened = files::openRegular(path);
    switch (opened.found) {
        case files::OpenedFile::Found::Regular:
            break;
        case files::OpenedFile::Found::Folder:
            result.refusal = Refusal::Folder;
            return result;
        case files::OpenedFile::Found::NotRegular:
            result.refusal = Refusal::NotRegularFile;
            return result;
        case files::OpenedFile::Found::Unreadable:
            result.missing = true;  // missing or unreadable: SQLite says which
            return result;
    }
    unsigned char header[kHeaderBytes] = {};
    const bool sqliteHeader = files::readAt(opened.fd.get(), header, sizeof header, 0) &&
                              std::memcmp(header, "SQLite format 3", 16) == 0 &&
                              validPageSize(pageSizeFromHeader(header));
    if (!sqliteHeader || opened.size < pageSizeFromHeader(header)) {
        result.refusal = Refusal::NotSQLite;
        return result;
    }
    result.journal = (header[18] == 2 && header[19] == 2) ? Journal::Wal : Journal::Rollback;
    result.pageSize = pageSizeFromHeader(header);
    return result;
}

// A file beside the database that SQLite may open on its own: present as a
// name at all, and if so whether it is a regular file (links followed, a
// dangling one is not). Never opened here, so a FIFO cannot block.
struct Companion {
    fs::path path;
    bool present = false;
    bool link = false;
    bool regular = false;
    off_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

Companion companionOf(const fs::path& database, const char* suffix) {
    Companion companion;
    companion.path = database.string() + suffix;
    struct stat st = {};
    if (::lstat(companion.path.c_str(), &st) != 0)
        return companion;
    companion.present = true;
    companion.link = S_ISLNK(st.st_mode);
    if (::stat(companion.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return companion;
    companion.regular = true;
    companion.size = st.st_size;
    companion.device = st.st_dev;
    companion.inode = st.st_ino;
    return companion;
}

bool sameFile(const Companion& a, const Companion& b) {
    return a.regular && b.regular && a.device == b.device && a.inode == b.inode;
}

std::optional<fs::path> realPath(const fs::path& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    if (!real)
        return std::nullopt;
    return fs::path(real.get());
}

// Which file the file system means by `absolute`. A missing file is named
// inside its resolved folder so that SQLite reports it; when even the folder
// does not resolve, SQLite may have the path only if it holds no "..",
// which SQLite would apply to the text and so reach a different file.
std::optional<fs::path> resolvedPath(const fs::path& absolute) {
    if (auto real = realPath(absolute))
        return real;
    if (auto folder = realPath(absolute.parent_path()))
        return *folder / absolute.filename();
    if (std::find(absolute.begin(), absolute.end(), fs::path("..")) != absolute.end())
        return std::nullopt;
    return absolute;
}

std::string uri(const fs::path& path, const char* parameters) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out + "?" + parameters;
}

// SQLite's unix layer fchown()s every -wal, -shm and journal it opens to the
// database's owner when the process runs as root, to keep a root writer from
// locking the owner out. We never write, so its fchown becomes a no-op. The
// unix layer keeps one table of system calls for all its variants, so this
// holds process-wide; nothing in this program writes a database.
int keepOwner(int, uid_t, gid_t) {
    return 0;
}

bool ownersLeftAlone() {
    static const bool done = [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        return unix && unix->iVersion >= 3 && unix->xSetSystemCall &&
               unix->xSetSystemCall(unix, "fchown",
                                    reinterpret_cast<sqlite3_syscall_ptr>(&keepOwner)) == SQLITE_OK;
    }();
    return done || ::geteuid() != 0;
}

int openWith(const std::string& name, int extraFlags, const ReadingSettings& settings,
             Connection& out) {
    out = Connection();
    if (!ownersLeftAlone())
        return SQLITE_PERM;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &raw, kOpenFlags | extraFlags, nullptr);
    out = Connection(raw);
    if (rc == SQLITE_OK) {
        // A read-only connection never checkpoints; this says so once more.
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        rc = configureForReading(out, settings);
    }
    return rc;
}

// Which SQLite open keeps the folder untouched, once the companions are
// known to be regular files:
//  - a non-empty log: read it through the existing -shm opened read-only
//    (readonly_shm), which makes SQLite index the log in private memory;
//  - no log, an empty one or one without a whole frame, beside a WAL file:
//    immutable, since a plain open would create -wal and -shm; beside a
//    rollback file an empty -wal would likewise switch SQLite to WAL and
//    create -shm;
//  - otherwise the plain read-only open, which writes nothing.
OpenOutcome openResolved(const Inspection& inspection, OpenOutcome outcome,
                         const ReadingSettings& settings, Connection& out) {
    const fs::path& file = outcome.resolved;
    const Companion wal = companionOf(file, "-wal");
    const Companion shm = companionOf(file, "-shm");
    const Companion journal = companionOf(file, "-journal");
    for (const Companion* companion : {&wal, &shm, &journal}) {
        if (companion->present && !companion->regular) {
            outcome.refusal = Refusal::CompanionNotRegularFile;
            outcome.companion = companion->path;
            return outcome;
        }
        // SQLite opens companions without following links, and would fail
        // with nothing but "unable to open database file".
        if (companion->link) {
            outcome.refusal = Refusal::CompanionLink;
            outcome.companion = companion->path;
            return outcome;
        }
    }
    // A log beside the link is not the one SQLite reads: its newest changes would be lost.
    const Companion linkWal = companionOf(outcome.given, "-wal");
    if (linkWal.regular && linkWal.size > 0 && !sameFile(linkWal, wal)) {
        outcome.refusal = Refusal::LogBesideLink;
        outcome.companion = linkWal.path;
        return outcome;
    }
    if (wal.size > 0) {
        if (!shm.present) {
            outcome.refusal = Refusal::MissingWalIndex;
            return outcome;
        }
        const LogState log = inspectLog(wal.path, inspection.pageSize);
        if (log == LogState::Damaged) {
            outcome.refusal = Refusal::DamagedLog;
            outcome.companion = wal.path;
            return outcome;
        }
        if (log == LogState::Readable) {
            outcome.code = openWith(uri(file, "readonly_shm=1"), SQLITE_OPEN_URI, settings, out);
            return outcome;
        }
    }
    if (inspection.journal == Journal::Wal || wal.present) {
        outcome.code = openWith(uri(file, "immutable=1"), SQLITE_OPEN_URI, settings, out);
        return outcome;
    }
    outcome.code = openWith(file.string(), 0, settings, out);
    return outcome;
}

}  // namespace

std::optional<fs::path> absolutePath(const fs::path& path) {
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec || !absolute.is_absolute())
        return std::nullopt;
    return absolute;
}

std::string refusalMessage(const OpenOutcome& outcome, const std::string& what) {
    const std::string name = outcome.given.string();
    const std::string file = outcome.resolved.filename().string();
    switch (*outcome.refusal) {
        case Refusal::NotAbsolute:
            return name + " cannot be found: its folder cannot be resolved";
        case Refusal::Folder:
            return name + " is a folder, not a " + what;
        case Refusal::NotRegularFile:
            return name + " is not a regular file, so not a " + what;
        case Refusal::NotSQLite:
            return name + " is not a " + what;
        case Refusal::MissingWalIndex:
            return outcome.resolved.string() + "-shm is missing: copy " + file +
                   "-shm together with " + file + " and " + file + "-wal";
        case Refusal::CompanionNotRegularFile:
            return outcome.companion.string() + " is not a regular file, so the " + what +
                   " beside it cannot be read safely";
        case Refusal::CompanionLink:
            return outcome.companion.string() +
                   " is a symbolic link, which SQLite does not follow: copy " +
                   outcome.companion.filename().string() + " itself beside " + file;
        case Refusal::LogBesideLink: {
            const std::string link = outcome.given.filename().string();
            return name + " links to " + outcome.resolved.string() + ", but its log " + link +
                   "-wal lies beside the link, where its newest messages would be missed: put " +
                   link + "-wal and " + link + "-shm beside " + file + " as " + file + "-wal and " +
                   file + "-shm";
        }
        case Refusal::DamagedLog:
            return outcome.companion.string() + " is damaged: it is not a valid log of " + file +
                   ", so the newest changes cannot be read";
    }
    return name + " is not a " + what;
}

ErrorKind openFailureKind(const OpenOutcome& outcome, const Connection& db) {
    if (!outcome.refusal)
        return resultKind(db.get(), outcome.code);
    switch (*outcome.refusal) {
        case Refusal::NotAbsolute:
            return ErrorKind::notFound;
        case Refusal::Folder:
        case Refusal::NotRegularFile:
        case Refusal::NotSQLite:
            return ErrorKind::notADatabase;
        // A copy without its pieces, or with pieces SQLite would not read:
        // copying it again is the remedy, as for a damaged one.
        case Refusal::MissingWalIndex:
        case Refusal::CompanionNotRegularFile:
        case Refusal::CompanionLink:
        case Refusal::LogBesideLink:
        case Refusal::DamagedLog:
            return ErrorKind::damaged;
    }
    return ErrorKind::other;
}

OpenOutcome openReadOnlyDatabase(const fs::path& path, Connection& out,
                                 const ReadingSettings& settings) {
    out = Connection();
    OpenOutcome outcome;
    outcome.given = path;
    const std::optional<fs::path> absolute = absolutePath(path);
    if (!absolute) {
        outcome.code = SQLITE_CANTOPEN;
        outcome.refusal = Refusal::NotAbsolute;
        return outcome;
    }
    outcome.given = *absolute;
    const std::optional<fs::path> resolved = resolvedPath(*absolute);
    if (!resolved) {
        outcome.code = SQLITE_CANTOPEN;
        outcome.refusal = Refusal::NotAbsolute;
        return outcome;
    }
    outcome.resolved = *resolved;
    const Inspection inspection = inspect(outcome.resolved);
    if (inspection.refusal) {
        outcome.code = SQLITE_CANTOPEN;
        outcome.refusal = inspection.refusal;
        return outcome;
    }
    if (inspection.missing) {
        outcome.code = openWith(outcome.resolved.string(), 0, settings, out);
        return outcome;
    }
    outcome = openResolved(inspection, std::move(outcome), settings, out);
    if (outcome.refusal)
        outcome.code = SQLITE_CANTOPEN;
    return outcome;
}

}  // namespace vibeloom::inline sqlite
