#pragma once
// The year's statements, exactly as run, so benchmarks and query-plan checks
// run the very same texts.
#include <array>
#include <string>

#include "sqlite/sqlite_handles.h"
#include "stats/message_date_bounds.h"
#include "stats/stats_period.h"
#include "store/message_row_filter.h"

namespace vibeloom::inline year::year_sql {

// Every chat with its identifier, name and style (43 group, 45 one-to-one);
// kChatsWithoutStyle for a history whose chat table has no style.
inline constexpr const char* kChats =
    "SELECT c.ROWID, c.chat_identifier, c.display_name, c.style\n"
    "FROM chat c;";
inline constexpr const char* kChatsWithoutStyle =
    "SELECT c.ROWID, c.chat_identifier, c.display_name, NULL\n"
    "FROM chat c;";
inline constexpr const char* kChatStyleColumn =
    "SELECT 1 FROM pragma_table_info('chat') WHERE name = 'style';";

// Every chat's other members, in the chat list's order, so a group's title
// reads as it does there.
inline constexpr const char* kChatHandles =
    "SELECT chj.chat_id, h.id\n"
    "FROM chat_handle_join chj\n"
    "JOIN handle h ON h.ROWID = chj.handle_id\n"
    "ORDER BY chj.chat_id, chj.handle_id;";

// Messages and tapbacks of the six kinds in every chat whose raw date lies
// in one range of one unit (bound at 1 and 2), in the order of their raw
// dates, then ROWID, so the date index serves the order and nothing is
// sorted: from_me, date, chat id, whether the row is a tapback, the text of
// messages you sent, ROWID. Within one unit raw order is instant order; the
// two units' statements are merged by instant.
std::string rows(const Connection& connection, const MessageRowFilter& rowFilter);

// The chats you wrote to before the period's start. Binds four date bounds.
std::string chatsWrittenBefore(const MessageRowFilter& rowFilter);

// The period's raw date ranges, seconds first (every date for all time).
std::array<DateValueRange, 2> periodRanges(const StatsPeriod& period);
// Binds one range at 1 and 2.
void bindRange(Statement& statement, const DateValueRange& range);
// Binds the bounds of every date before the period's start at 1...4.
void bindBefore(Statement& statement, const StatsPeriod& period);

}  // namespace vibeloom::inline year::year_sql
