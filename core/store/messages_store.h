#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "errors/error_code.h"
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

// Opens read-only with a 1500 ms busy timeout, or throws DomainError(openErrorCode, ...).
// An empty path means messagesDatabasePath(). Nothing beside the file is ever
// created or changed (see sqlite/read_only_database.h); a file that is not an
// SQLite database, or whose message tables are not plain tables (views,
// virtual tables, generated or hidden columns), is refused with a message
// that names it. The connection is held to sqlite/reading_limits.h.
// A backup's sms.db opens through the backup's own read-only layer, with
// the same timeout, limits and checks.
Connection openMessagesStore(ErrorCode openErrorCode, const std::string& fallbackMessage,
                             const MessagesSource& database = {});

// True when, and only when, a read-only open of the database succeeds.
bool canReadMessagesStore(const MessagesSource& database = {});

}  // namespace vibeloom::inline store
