#pragma once
// The year's statements, exactly as run, so benchmarks and query-plan checks
// run the very same texts.
#include <string>

#include "sqlite/sqlite_handles.h"
#include "stats/stats_period.h"
#include "store/message_row_filter.h"

namespace vibeloom::inline year::year_sql {

// Every chat with its identifier and name.
inline constexpr const char* kChats =
    "SELECT c.ROWID, c.chat_identifier, c.display_name\n"
    "FROM chat c;";

// Every chat's other members.
inline constexpr const char* kChatHandles =
    "SELECT chj.chat_id, h.id\n"
    "FROM chat_handle_join chj\n"
    "JOIN handle h ON h.ROWID = chj.handle_id;";

// The period's messages and tapbacks of the six kinds in every chat, in the
// order of their instants, then ROWID: from_me, date, chat id,
// whether the row is a tapback, and the text of messages you sent. Binds the
// period's four date bounds, none for all time.
std::string rows(const Connection& connection, const MessageRowFilter& rowFilter,
                 const StatsPeriod& period);

// The chats you wrote to before the period's start. Binds four date bounds.
std::string chatsWrittenBefore(const MessageRowFilter& rowFilter);

// Binds the period's date bounds at 1...4; nothing for all time.
void bindPeriod(Statement& statement, const StatsPeriod& period);
// Binds the bounds of every date before the period's start at 1...4.
void bindBefore(Statement& statement, const StatsPeriod& period);

}  // namespace vibeloom::inline year::year_sql
