#pragma once
// The statements of the reaction statistics, exactly as run. Kept in one
// place so benchmarks and query-plan checks run the very same texts.
#include <string>

namespace vibeloom::inline stats::stats_sql {

inline constexpr const char* kTotalMessages =
    "SELECT COUNT(*)\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL;";

inline constexpr const char* kTotalReactions =
    "SELECT COUNT(*)\n"
    "FROM message r\n"
    "JOIN chat_message_join cmj ON cmj.message_id = r.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND r.associated_message_guid IS NOT NULL\n"
    "  AND r.associated_message_type BETWEEN 2000 AND 2005;";

inline constexpr const char* kMessagesPerPerson =
    "SELECT\n"
    "  CASE\n"
    "    WHEN m.is_from_me = 1 THEN 'Me'\n"
    "    ELSE COALESCE(h.id, 'Unknown')\n"
    "  END AS person,\n"
    "  COUNT(*) AS c\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "GROUP BY person;";

inline constexpr const char* kReactionsGiven =
    "SELECT\n"
    "  r.associated_message_type AS t,\n"
    "  CASE\n"
    "    WHEN r.is_from_me = 1 THEN 'Me'\n"
    "    ELSE COALESCE(h.id, 'Unknown')\n"
    "  END AS person,\n"
    "  COUNT(*) AS c\n"
    "FROM message r\n"
    "JOIN chat_message_join cmj ON cmj.message_id = r.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = r.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND r.associated_message_guid IS NOT NULL\n"
    "  AND r.associated_message_type BETWEEN 2000 AND 2005\n"
    "GROUP BY t, person;";

// Binds the chat id and the message limit.
inline constexpr const char* kSenderByGuid =
    "SELECT\n"
    "  m.guid,\n"
    "  CASE\n"
    "    WHEN m.is_from_me = 1 THEN 'Me'\n"
    "    ELSE COALESCE(h.id, 'Unknown')\n"
    "  END AS sender\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "  AND m.guid IS NOT NULL\n"
    "ORDER BY m.date DESC\n"
    "LIMIT ?;";

// kSenderByGuid with each message's date, so one scan at a larger limit can
// tell whether its first rows are exactly what a smaller limit reads.
inline constexpr const char* kSenderByGuidWithDate =
    "SELECT\n"
    "  m.guid,\n"
    "  CASE\n"
    "    WHEN m.is_from_me = 1 THEN 'Me'\n"
    "    ELSE COALESCE(h.id, 'Unknown')\n"
    "  END AS sender,\n"
    "  m.date\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = m.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "  AND m.guid IS NOT NULL\n"
    "ORDER BY m.date DESC\n"
    "LIMIT ?;";

// Binds the chat id and the reaction limit.
inline constexpr const char* kReactionsReceived =
    "SELECT\n"
    "  r.associated_message_guid,\n"
    "  r.associated_message_type\n"
    "FROM message r\n"
    "JOIN chat_message_join cmj ON cmj.message_id = r.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND r.associated_message_guid IS NOT NULL\n"
    "  AND r.associated_message_type BETWEEN 2000 AND 2005\n"
    "ORDER BY r.date DESC\n"
    "LIMIT ?;";

// Binds the chat id, the laugh code 2003 and the reaction limit.
inline constexpr const char* kLaughEdges =
    "SELECT\n"
    "  r.associated_message_guid,\n"
    "  r.is_from_me,\n"
    "  COALESCE(h.id, 'Unknown') AS reactor_handle\n"
    "FROM message r\n"
    "JOIN chat_message_join cmj ON cmj.message_id = r.ROWID\n"
    "LEFT JOIN handle h ON h.ROWID = r.handle_id\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND r.associated_message_guid IS NOT NULL\n"
    "  AND r.associated_message_type = ?\n"
    "ORDER BY r.date DESC\n"
    "LIMIT ?;";

// The reaction-mix statement: its IN list holds the kind codes in display
// order. Binds the chat id and the reaction limit.
const std::string& reactionAggregates();

}  // namespace vibeloom::inline stats::stats_sql
