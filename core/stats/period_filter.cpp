#include "stats/period_filter.h"

#include <stdexcept>
#include <string>

namespace vibeloom::inline stats {
namespace {

constexpr std::string_view kChatCondition = "WHERE cmj.chat_id = ?\n";
constexpr int kBoundCount = 4;

// Two plain ranges on the raw column rather than a converted value, so
// SQLite can still seek the date index; only integers are dates, as in C++.
// `parameter(i)` names bound i.
template <typename Parameter>
std::string rangeCondition(std::string_view dateColumn, Parameter&& parameter) {
    const std::string column(dateColumn);
    return "typeof(" + column + ") = 'integer' AND (" + column + " BETWEEN " + parameter(0) +
           " AND " + parameter(1) + " OR " + column + " BETWEEN " + parameter(2) + " AND " +
           parameter(3) + ")";
}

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
    const size_t at = text.find(kChatCondition);
    if (at == std::string::npos)
        throw std::invalid_argument("Statement has no chat condition to narrow");
    const std::string condition =
        "  AND " + rangeCondition(dateColumn, [](int) { return std::string("?"); }) + "\n";
    text.insert(at + kChatCondition.size(), condition);
    return text;
}

std::string PeriodFilter::condition(std::string_view dateColumn, int firstParameter) const {
    return rangeCondition(dateColumn,
                          [&](int i) { return "?" + std::to_string(firstParameter + i); });
}

void PeriodFilter::bindBounds(Statement& statement, int firstParameter) const {
    statement.bindInt64(firstParameter, bounds_.seconds.first);
    statement.bindInt64(firstParameter + 1, bounds_.seconds.last);
    statement.bindInt64(firstParameter + 2, bounds_.nanoseconds.first);
    statement.bindInt64(firstParameter + 3, bounds_.nanoseconds.last);
}

void PeriodFilter::bindChatId(Statement& statement, int64_t chatId) const {
    statement.bindInt64(1, chatId);
    if (!allTime_)
        bindBounds(statement, 2);
}

Statement PeriodFilter::prepare(const Connection& connection, std::string_view sql,
                                std::string_view dateColumn, ErrorCode errorCode,
                                int64_t chatId) const {
    Statement prepared = Statement::prepare(connection, statement(sql, dateColumn), errorCode);
    bindChatId(prepared, chatId);
    return prepared;
}

int PeriodFilter::position(int unfilteredPosition) const {
    return allTime_ ? unfilteredPosition : unfilteredPosition + kBoundCount;
}

}  // namespace vibeloom::inline stats
