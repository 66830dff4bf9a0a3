#pragma once
// The two statements of a chat's activity, exactly as run, so benchmarks and
// query-plan checks run the very same texts. Both bind the chat id (and a
// period's date bounds after it).
#include "store/message_date.h"

namespace vibeloom::inline activity::activity_sql {

// Who wrote each dated ordinary message and when, in the order of the
// instants the store's date rule gives (seconds up to 1e9, nanoseconds
// above), then ROWID.
inline constexpr const char* kRows =
    "SELECT\n"
    "  CASE\n"
    "    WHEN m.is_from_me = 1 THEN 'Me'\n"
    "    ELSE COALESCE(h.id, 'Unknown')\n"
    "  END AS person,\n"
    "  m.date\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "  AND " VIBELOOM_MESSAGE_DATE_CONDITION("m.date") "\n"
    "ORDER BY CASE WHEN m.date > 1000000000 THEN m.date / 1e9 ELSE m.date END + 978307200.0,\n"
    "  m.ROWID;";

// The same messages' texts; m.text is read as the effective text where the
// history keeps attributedBody.
inline constexpr const char* kTexts =
    "SELECT m.text\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "  AND " VIBELOOM_MESSAGE_DATE_CONDITION("m.date") ";";

}  // namespace vibeloom::inline activity::activity_sql
