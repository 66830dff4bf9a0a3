#include "sqlite/read_only_database.h"

#include "files/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vibeloom::sqlite {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
constexpr size_t kHeaderBytes = 100;

enum class Journal { Rollback, Wal };

struct Inspection {
    std::optional<Refusal> refusal;
    bool missing = false;  // left to SQLite, which reports it in its own words
    Journal journal = Journal::Rollback;
};

uint32_t pageSizeFromHeader(const unsigned char* header) {
    const uint32_t raw = (uint32_t{header[16]} << 8) | header[17];
    return raw == 1 ? 65536u : raw;
}

bool validPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// O_NONBLOCK so that a FIFO cannot block the open; it is refused right after.
Inspection inspect(const std::filesystem::path& path) {
    Inspection result;
    files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            result.refusal = Refusal::Folder;
        } else {
            result.missing = true;  // missing or unreadable: SQLite says which
        }
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.missing = true;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.refusal = Refusal::Folder;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.refusal = Refusal::NotRegularFile;
        return result;
    }
    unsigned char header[kHeaderBytes] = {};
    const ssize_t got = ::pread(fd.get(), header, sizeof header, 0);
    const bool sqliteHeader = got == static_cast<ssize_t>(sizeof header) &&
                              std::memcmp(header, "SQLite format 3", 16) == 0 &&
                              validPageSize(pageSizeFromHeader(header));
    if (!sqliteHeader || st.st_size < static_cast<off_t>(pageSizeFromHeader(header))) {
        result.refusal = Refusal::NotSQLite;
        return result;
    }
    result.journal = (header[18] == 2 && header[19] == 2) ? Journal::Wal : Journal::Rollback;
    return result;
}

bool pathExists(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool nonEmptyFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

std::string uri(const std::filesystem::path& path, const char* parameters) {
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

int openWith(const std::string& name, int extraFlags, Connection& out) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.c_str(), &raw, kOpenFlags | extraFlags, nullptr);
    out = Connection(raw);
    return rc;
}

}  // namespace

std::optional<std::filesystem::path> absolutePath(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec || !absolute.is_absolute()) return std::nullopt;
    return absolute.lexically_normal();
}

std::string refusalMessage(Refusal refusal, const std::filesystem::path& path, const std::string& what) {
    const std::string name = path.string();
    switch (refusal) {
        case Refusal::NotAbsolute: return name + " cannot be found: its folder cannot be resolved";
        case Refusal::Folder: return name + " is a folder, not a " + what;
        case Refusal::NotRegularFile: return name + " is not a regular file, so not a " + what;
        case Refusal::NotSQLite: return name + " is not a " + what;
        case Refusal::MissingWalIndex: {
            const std::string file = path.filename().string();
            return name + "-shm is missing: copy " + file + "-shm together with " + file + " and " +
                   file + "-wal";
        }
    }
    return name + " is not a " + what;
}

// Which SQLite open keeps the folder untouched:
//  - a non-empty log: read it through the existing -shm opened read-only
//    (readonly_shm), which makes SQLite index the log in private memory;
//  - no log (or an empty one) beside a WAL file: immutable, since a plain
//    open would create -wal and -shm; beside a rollback file an empty -wal
//    would likewise switch SQLite to WAL and create -shm;
//  - otherwise the plain read-only open, which writes nothing.
OpenOutcome openReadOnlyDatabase(const std::filesystem::path& path, Connection& out) {
    out = Connection();
    const std::optional<std::filesystem::path> absolute = absolutePath(path);
    if (!absolute) return {SQLITE_CANTOPEN, Refusal::NotAbsolute};
    const Inspection inspection = inspect(*absolute);
    if (inspection.refusal) return {SQLITE_CANTOPEN, inspection.refusal};
    if (inspection.missing) return {openWith(absolute->string(), 0, out), std::nullopt};

    const std::filesystem::path wal = absolute->string() + "-wal";
    const std::filesystem::path shm = absolute->string() + "-shm";
    if (nonEmptyFile(wal)) {
        if (!pathExists(shm)) return {SQLITE_CANTOPEN, Refusal::MissingWalIndex};
        return {openWith(uri(*absolute, "readonly_shm=1"), SQLITE_OPEN_URI, out), std::nullopt};
    }
    if (inspection.journal == Journal::Wal || pathExists(wal)) {
        return {openWith(uri(*absolute, "immutable=1"), SQLITE_OPEN_URI, out), std::nullopt};
    }
    return {openWith(absolute->string(), 0, out), std::nullopt};
}

}  // namespace vibeloom::sqlite
