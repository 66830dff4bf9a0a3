/*
 * Narrows a SQL statement to a period by splicing date ranges into its text, then binds values in
 * the order the new placeholders demand. The text from statement(), the binds in bindChatId() and
 * the shift in position() must agree on the number of bounds. prepare() does the first two in one
 * go, and callers use position() for whatever they bind afterwards.
 */
#include "stats/period_filter.h"

#include <stdexcept>

namespace vibeloom::inline stats {
namespace {

constexpr std::string_view kChatCondition = "WHERE cmj.chat_id = ?\n";
constexpr int kBoundCount = 4;

}  // namespace

PeriodFilter PeriodFilter::within(const StatsPeriod& period) {
    return PeriodFilter(period.isAllTime(), messageDateBounds(period));
}

PeriodFilter PeriodFilter::untilEnd(const StatsPeriod& period) {
    return PeriodFilter(period.isAllTime(), messageDateBoundsUntilEnd(period));
}

std::string PeriodFilter::statement(std::string_view statement, std::string_view dateColumn) const {
    std::string text(statement);
    if (allTime_)
        return text;
    // The match is exact, newline included, and just the first occurrence is narrowed.
    const size_t at = text.find(kChatCondition);
    if (at == std::string::npos)
        throw std::invalid_argument("Statement has no chat condition to narrow");
    const std::string column(dateColumn);
    // Two plain ranges on the raw column rather than a converted value, so
    // SQLite can still seek the date index; only integers are dates, as in C++.
    const std::string condition = "  AND typeof(" + column + ") = 'integer' AND (" + column +
                                  " BETWEEN ? AND ? OR " + column + " BETWEEN ? AND ?)\n";
    text.insert(at + kChatCondition.size(), condition);
    return text;
}

void PeriodFilter::bindChatId(Statement& statement, int64_t chatId) const {
    statement.bindInt64(1, chatId);
    // Without the date condition, positions from 2 on belong to the statement's own parameters.
    if (allTime_)
        return;
    statement.bindInt64(2, bounds_.seconds.first);
    statement.bindInt64(3, bounds_.seconds.last);
    statement.bindInt64(4, bounds_.nanoseconds.first);
    statement.bindInt64(5, bounds_.nanoseconds.last);
}

Statement PeriodFilter::prepare(const Connection& connection, std::string_view sql,
                                std::string_view dateColumn, ErrorCode errorCode,
                                int64_t chatId) const {
    Statement prepared = Statement::prepare(connection, statement(sql, dateColumn), errorCode);
    bindChatId(prepared, chatId);
    return prepared;
}

// A limit at 2 stays at 2 for all time and moves to 6 with a period, since the bounds take 2 to 5.
int PeriodFilter::position(int unfilteredPosition) const {
    return allTime_ ? unfilteredPosition : unfilteredPosition + kBoundCount;
}

}  // namespace vibeloom::inline stats
