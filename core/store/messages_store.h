#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/sqlite_handles.h"

namespace vibeloom {

using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// Seconds between 1970-01-01 and the Messages reference date 2001-01-01 (UTC).
inline constexpr double kMessagesEpochOffsetSeconds = 978307200.0;

// ~/Library/Messages/chat.db under the current user's home directory.
std::filesystem::path messagesDatabasePath();

// The database that operations read: the caller's override when given (the
// CLI's --db, the app's chosen file), else messagesDatabasePath(). Always
// absolute, so SQLite never reads it as a "file:" URI.
std::filesystem::path resolveMessagesDatabasePath(const std::filesystem::path& override = {});

// sqlite3_open_v2 read-only and without mutex on an absolute path. A WAL-mode
// file copied without its -wal log is opened immutable so that nothing is
// created beside it. Returns the SQLite result code; out holds any handle.
int openReadOnlyDatabase(const std::filesystem::path& path, Connection& out);

// Opens read-only with a 1500 ms busy timeout, or throws DomainError(openErrorCode, ...).
// An empty path means messagesDatabasePath().
Connection openMessagesStore(int openErrorCode, const std::string& fallbackMessage,
                             const std::filesystem::path& database = {});

// True when, and only when, a read-only open of the database succeeds.
bool canReadMessagesStore(const std::filesystem::path& database = {});

// message.date to seconds since 2001-01-01: nanoseconds above 1e9, seconds otherwise.
double messageDateToReferenceSeconds(int64_t value);
Instant messageDateToInstant(int64_t value);
double messageDateToUnixSeconds(int64_t value);

}  // namespace vibeloom
