/*
 * Builds the SQL texts for the year's rows and for the chats written to earlier, and binds their
 * date values. Raw dates come in two units, seconds and nanoseconds. The rows text takes one
 * unit's range per run, so periodRanges supplies two ranges for bindRange, while the earlier-chats
 * text covers both units at once and gets its four values from bindBefore. Placeholders are
 * numbered by position, so a text and its binder must change together.
 */
#include "year/year_sql.h"

#include "store/attributed_body.h"
#include "store/message_date.h"

namespace vibeloom::inline year::year_sql {
namespace {

// Two plain ranges on the raw column, so SQLite can still seek the date index.
constexpr const char* kDateBounds = "\n  AND (m.date BETWEEN ? AND ? OR m.date BETWEEN ? AND ?)";

void bindBounds(Statement& statement, const MessageDateBounds& bounds) {
    statement.bindInt64(1, bounds.seconds.first);
    statement.bindInt64(2, bounds.seconds.last);
    statement.bindInt64(3, bounds.nanoseconds.first);
    statement.bindInt64(4, bounds.nanoseconds.last);
}

}  // namespace

std::string rows(const Connection& connection, const MessageRowFilter& rowFilter) {
    std::string sql = readingEffectiveText(
        connection,
        "SELECT\n"
        "  m.is_from_me = 1,\n"
        "  m.date,\n"
        "  cmj.chat_id,\n"
        "  m.associated_message_guid IS NOT NULL,\n"
        "  CASE WHEN m.is_from_me = 1 AND m.associated_message_guid IS NULL THEN m.text END,\n"
        "  m.ROWID\n");
    // A row with an associated guid passes only with a type from 2000 to 2005, so type 3000 is
    // dropped; a row without one passes whatever its type.
    sql +=
        "FROM message m\n"
        "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
        "WHERE (m.associated_message_guid IS NULL\n"
        "       OR m.associated_message_type BETWEEN 2000 AND 2005)";
    sql += rowFilter.condition("m");
    sql += "\n  AND " VIBELOOM_MESSAGE_DATE_CONDITION("m.date");
    sql +=
        "\n  AND m.date BETWEEN ? AND ?"
        "\nORDER BY m.date, m.ROWID;";
    return sql;
}

std::string chatsWrittenBefore(const MessageRowFilter& rowFilter) {
    std::string sql =
        "SELECT DISTINCT cmj.chat_id\n"
        "FROM message m\n"
        "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
        "WHERE m.is_from_me = 1\n"
        "  AND m.associated_message_guid IS NULL";
    sql += rowFilter.condition("m");
    sql += "\n  AND " VIBELOOM_MESSAGE_DATE_CONDITION("m.date");
    // The brackets inside these bounds matter: AND binds tighter than OR, so without them a date
    // in the nanosecond range alone would let a row past all the other conditions.
    sql += kDateBounds;
    sql += ";";
    return sql;
}

std::array<DateValueRange, 2> periodRanges(const StatsPeriod& period) {
    const MessageDateBounds bounds = messageDateBounds(period);
    return {bounds.seconds, bounds.nanoseconds};
}

void bindRange(Statement& statement, const DateValueRange& range) {
    statement.bindInt64(1, range.first);
    statement.bindInt64(2, range.last);
}

// The period's start becomes the end of an earlier span that begins at the messages epoch; for a
// year starting 2024-01-01 UTC that end is 725,760,000 seconds after 2001.
void bindBefore(Statement& statement, const StatsPeriod& period) {
    StatsPeriod before;
    before.kind = StatsPeriod::Kind::lastTwelveMonths;
    before.from = Instant(std::chrono::duration<double>(kMessagesEpochOffsetSeconds));
    before.to = period.from;
    bindBounds(statement, messageDateBounds(before));
}

}  // namespace vibeloom::inline year::year_sql
