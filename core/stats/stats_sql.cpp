/*
 * Assembles the reaction-mix statement on the first call and hands out a reference to that same
 * string afterwards.
 */
#include "stats/stats_sql.h"

#include "stats/reaction_kind.h"

namespace vibeloom::inline stats::stats_sql {

const std::string& reactionAggregates() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const std::string sql = [] {
        std::string text =
            "SELECT\n"
            "  r.associated_message_guid,\n"
            "  r.associated_message_type,\n"
            "  r.is_from_me,\n"
            "  COALESCE(h.id, 'Unknown') AS reactor_handle\n"
            "FROM message r\n"
            "JOIN chat_message_join cmj ON cmj.message_id = r.ROWID\n"
            "LEFT JOIN handle h ON h.ROWID = r.handle_id\n"
            "WHERE cmj.chat_id = ?\n"
            "  AND r.associated_message_guid IS NOT NULL\n"
            "  AND r.associated_message_type IN (";
        bool first = true;
        // The kind codes are written into the text rather than bound, so the only placeholders are
        // the chat id and the limit.
        for (ReactionKind kind : reaction_kind::displayOrder) {
            if (!first)
                text += ',';
            text += std::to_string(reaction_kind::rawValue(kind));
            first = false;
        }
        text += ")\nORDER BY r.date DESC\nLIMIT ?;";
        return text;
    }();
    return sql;
}

}  // namespace vibeloom::inline stats::stats_sql
