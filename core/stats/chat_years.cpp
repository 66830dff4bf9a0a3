/*
 * Collects the distinct years of a chat's dated messages by reading every matching date and
 * mapping it to a calendar year. The last year found is kept as a period, so the calendar is asked
 * again only when a date falls outside it.
 */
#include "stats/chat_years.h"

#include <algorithm>
#include <functional>
#include <set>

#include "demo/demo_data.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats {
namespace {

constexpr const char* kMessageDates =
    "SELECT m.date\n"
    "FROM message m\n"
    "JOIN chat_message_join cmj ON cmj.message_id = m.ROWID\n"
    "WHERE cmj.chat_id = ?\n"
    "  AND m.associated_message_guid IS NULL\n"
    "  AND " VIBELOOM_MESSAGE_DATE_CONDITION("m.date") ";";

// Rows arrive roughly in date order, so the year of the previous row answers
// most rows without asking the calendar.
class YearLookup {
  public:
    explicit YearLookup(const PeriodCalendar& calendar) : calendar_(calendar) {}

    int yearOf(Instant date) {
        // A default period is no looked-up year, so known_ keeps the first row from being answered
        // out of it.
        if (!known_ || !year_.contains(date)) {
            year_ = calendar_.calendarYear(calendar_.yearOf(date));
            known_ = true;
        }
        return year_.year;
    }

  private:
    // Held by reference: the calendar must outlive the lookup.
    const PeriodCalendar& calendar_;
    StatsPeriod year_;
    bool known_ = false;
};

}  // namespace

std::vector<int> chatMessageYears(int64_t chatId, const PeriodCalendar& calendar,
                                  const MessagesSource& database) {
    if (chatId == demo::kDemoChatId)
        return {};
    Connection connection =
        openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error", database);
    Statement statement =
        Statement::prepare(connection, MessageRowFilter(connection).statement(kMessageDates),
                           ErrorCode::messageYearsPrepare);
    statement.bindInt64(1, chatId);
    YearLookup lookup(calendar);
    // Drops repeats and sorts downwards: 2022, 2024, 2022 comes out as 2024, 2022.
    std::set<int, std::greater<>> years;
    while (statement.step()) {
        // Rows whose date column yields no date add no year.
        if (const std::optional<Instant> date = columnMessageDate(statement, 0))
            years.insert(lookup.yearOf(*date));
    }
    return {years.begin(), years.end()};
}

}  // namespace vibeloom::inline stats
