#pragma once
// What every connection that reads someone else's database is held to, so
// that a hostile or absurd file costs bounded time and memory and leaves no
// trace on disk. Whoever opens a reading connection, by whatever means (a
// plain file, a VFS over a backup), passes it through configureForReading
// before running any statement.
#include <chrono>
#include <string>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline sqlite {

// Longest text or blob a statement may read or build. A real message, name
// or attributedBody is a few kilobytes, a pasted book one megabyte; no
// statement of ours concatenates or aggregates text.
inline constexpr int kMaxValueBytes = 8 * 1024 * 1024;

// How long a reading connection may be used. Connections live for one
// operation; the longest-lived of them, the life analysis's conversation
// snippets on a 1,000,000-message history, lasts about ten seconds, so only
// a pathological file (say, join tables whose duplicate rows multiply a
// join without bound) gets near this.
inline constexpr std::chrono::seconds kReadingDeadline{300};

// How long a statement waits for a writer that holds the database locked.
// Running out is an error ("database is locked") that ends the operation, so
// a lock that stays costs one wait, never one per statement.
inline constexpr std::chrono::milliseconds kBusyTimeout{1500};

struct ReadingSettings {
    std::chrono::milliseconds busyTimeout = kBusyTimeout;
    std::chrono::milliseconds deadline = kReadingDeadline;
};

// Keeps temporary tables and sort spills in memory (nothing written to
// /var/tmp), lowers the length limit to kMaxValueBytes, sets the busy
// timeout and makes any step taken once the deadline has passed since this
// call fail with SQLITE_INTERRUPT. Returns SQLITE_OK, or SQLite's code when
// the connection refused a setting.
int configureForReading(Connection& connection, const ReadingSettings& settings = {});

// The text for a failed step or prepare: clear words when one of the limits
// above ended it or a rollback journal would have to be undone, else
// SQLite's own message.
std::string readingErrorMessage(sqlite3* db, int resultCode);

}  // namespace vibeloom::inline sqlite
