#include "store/messages_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "store/domain_error.h"

namespace vibeloom {
namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
constexpr int kBusyTimeoutMs = 1500;

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::path("/");
}

// A WAL-mode file copied without its -wal log: a plain read-only open would
// create -wal and -shm beside it (or fail in a folder it may not write to).
// With no log there is nothing beyond the main file to read, so it is opened
// immutable, which reads the file alone and creates nothing.
bool isWalFileWithoutLog(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    char header[20] = {};
    if (!file.read(header, sizeof header)) return false;
    const bool sqlite = std::memcmp(header, "SQLite format 3", 16) == 0;
    const bool wal = header[18] == 2 && header[19] == 2;
    std::error_code ec;
    return sqlite && wal && !std::filesystem::exists(path.string() + "-wal", ec);
}

std::string immutableUri(const std::filesystem::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri.push_back(static_cast<char>(c));
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

int openReadOnlyDatabase(const std::filesystem::path& path, Connection& out) {
    sqlite3* raw = nullptr;
    int rc;
    if (isWalFileWithoutLog(path)) {
        rc = sqlite3_open_v2(immutableUri(path).c_str(), &raw, kOpenFlags | SQLITE_OPEN_URI, nullptr);
    } else {
        rc = sqlite3_open_v2(path.c_str(), &raw, kOpenFlags, nullptr);
    }
    out = Connection(raw);
    return rc;
}

std::filesystem::path messagesDatabasePath() {
    return homeDirectory() / "Library" / "Messages" / "chat.db";
}

std::filesystem::path resolveMessagesDatabasePath(const std::filesystem::path& override) {
    const std::filesystem::path chosen = override.empty() ? messagesDatabasePath() : override;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(chosen, ec);
    return ec ? chosen : absolute.lexically_normal();
}

Connection openMessagesStore(int openErrorCode, const std::string& fallbackMessage,
                             const std::filesystem::path& database) {
    Connection connection;
    if (openReadOnlyDatabase(resolveMessagesDatabasePath(database), connection) != SQLITE_OK) {
        std::string message = connection.errorMessage();
        if (message.empty()) message = fallbackMessage;
        connection.close();
        throw DomainError(openErrorCode, message);
    }
    sqlite3_busy_timeout(connection.get(), kBusyTimeoutMs);
    return connection;
}

bool canReadMessagesStore(const std::filesystem::path& database) {
    Connection connection;
    return openReadOnlyDatabase(resolveMessagesDatabasePath(database), connection) == SQLITE_OK;
}

double messageDateToReferenceSeconds(int64_t value) {
    return value > 1'000'000'000 ? static_cast<double>(value) / 1e9 : static_cast<double>(value);
}

double messageDateToUnixSeconds(int64_t value) {
    return messageDateToReferenceSeconds(value) + kMessagesEpochOffsetSeconds;
}

Instant messageDateToInstant(int64_t value) {
    return Instant(std::chrono::duration<double>(messageDateToUnixSeconds(value)));
}

}  // namespace vibeloom
