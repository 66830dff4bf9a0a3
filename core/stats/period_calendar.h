#pragma once
// Periods in the user's calendar: where a year begins and ends, and what
// twelve months back from a moment is, in one time zone (by default ICU's
// default zone, which follows the user's). One calendar is for one thread
// at a time: its answers reuse one ICU calendar.
#include <unicode/uversion.h>

#include <memory>
#include <string>

#include "stats/stats_period.h"
#include "store/messages_store.h"

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

namespace vibeloom::inline stats {

class PeriodCalendar {
  public:
    // timeZoneId: an Olson id such as "Europe/Berlin"; empty means ICU's
    // default zone. Throws std::runtime_error when ICU has no calendar for it.
    explicit PeriodCalendar(const std::string& timeZoneId = {});
    ~PeriodCalendar();
    PeriodCalendar(const PeriodCalendar&) = delete;
    PeriodCalendar& operator=(const PeriodCalendar&) = delete;

    // From local midnight on 1 January of `year` to that of the next year.
    StatsPeriod calendarYear(int year) const;
    // From the same local wall time twelve months before `now`, up to `now`.
    StatsPeriod lastTwelveMonths(Instant now) const;
    // The local calendar year of an instant.
    int yearOf(Instant date) const;

  private:
    Instant yearStart(int year) const;

    std::unique_ptr<icu::Calendar> calendar_;
};

}  // namespace vibeloom::inline stats
