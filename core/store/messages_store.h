#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "errors/error_code.h"
#include "sqlite/reading_limits.h"
#include "sqlite/sqlite_handles.h"
#include "store/message_date.h"
#include "store/messages_source.h"

namespace vibeloom::inline store {

// ~/Library/Messages/chat.db under the current user's home directory.
std::filesystem::path messagesDatabasePath();

// The database that operations read: the caller's override when given (the
// CLI's --db, the app's chosen file), else messagesDatabasePath(), made
// absolute where possible (openMessagesStore refuses a path that is not).
std::filesystem::path resolveMessagesDatabasePath(const std::filesystem::path& override = {});

// Opens read-only with the settings' busy timeout (1500 ms unless a test
// asks for less), or throws DomainError(openErrorCode, ...) whose kind says
// whether the file is missing, not a database, damaged, locked or unreadable.
// An empty path means messagesDatabasePath(). Nothing beside the file is ever
// created or changed (see sqlite/read_only_database.h); a file that is not an
// SQLite database, or whose message tables are not plain tables (views,
// virtual tables, generated or hidden columns), is refused with a message
// that names it; a database still locked after the busy timeout while those
// tables are checked is DomainError(openErrorCode, "database is locked").
// The connection is held to sqlite/reading_limits.h. Any other origin (a
// backup's sms.db, through the backup's own read-only layer) opens its own
// way and gets the same table checks.
Connection openMessagesStore(ErrorCode openErrorCode, const std::string& fallbackMessage,
                             const MessagesSource& database = {},
                             const sqlite::ReadingSettings& settings = {});

// True when, and only when, a read-only open of the database succeeds.
bool canReadMessagesStore(const MessagesSource& database = {});

}  // namespace vibeloom::inline store
