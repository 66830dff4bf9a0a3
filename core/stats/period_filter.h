#pragma once
// A statistics statement narrowed to a period. The date condition goes right
// after the statement's chat condition, so it binds the chat id first, then
// four date bounds, then whatever the statement binds after the chat id.
// For all time the statement and its parameters stay exactly as they are.
#include <cstdint>
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"
#include "stats/message_date_bounds.h"
#include "stats/stats_period.h"

namespace vibeloom::inline stats {

class PeriodFilter {
  public:
    // Rows dated within the period.
    static PeriodFilter within(const StatsPeriod& period);
    // Rows dated before the period's end, however early (reaction targets).
    static PeriodFilter untilEnd(const StatsPeriod& period);

    bool isAllTime() const { return allTime_; }

    // `statement` must hold "WHERE cmj.chat_id = ?\n"; `dateColumn` is the
    // date of the row that counts, e.g. "m.date". Throws std::invalid_argument
    // for a statement without that condition.
    std::string statement(std::string_view statement, std::string_view dateColumn) const;

    // Binds the chat id at 1 and the bounds after it.
    void bindChatId(Statement& statement, int64_t chatId) const;
    // The narrowed statement prepared (failing with errorCode), its chat id
    // and bounds bound.
    Statement prepare(const Connection& connection, std::string_view statement,
                      std::string_view dateColumn, ErrorCode errorCode, int64_t chatId) const;
    // Where a parameter the unfiltered statement binds at `position` (2 or
    // later) goes in the filtered one.
    int position(int unfilteredPosition) const;

    // The period's condition on `dateColumn` alone, with its four bounds as
    // the numbered parameters firstParameter... (for a statement that binds
    // by number); bindBounds binds them there. Not for all time.
    std::string condition(std::string_view dateColumn, int firstParameter) const;
    void bindBounds(Statement& statement, int firstParameter) const;

  private:
    PeriodFilter(bool allTime, MessageDateBounds bounds) : allTime_(allTime), bounds_(bounds) {}

    bool allTime_;
    MessageDateBounds bounds_;
};

}  // namespace vibeloom::inline stats
