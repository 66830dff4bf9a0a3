#pragma once
// The user's calendar for the life analysis: calendar fields of instants in
// the user's time zone, with the week rules (first weekday, minimal days of
// the first week) of the user's locale. "The user's" means ICU's default
// time zone and locale at the moment the calendar is made.
#include <unicode/uversion.h>

#include <memory>
#include <optional>

#include "store/messages_store.h"

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
class TimeZone;
U_NAMESPACE_END

namespace vibeloom::inline life_analysis {

class UserCalendar {
  public:
    struct Day {
        int year = 0;          // the calendar year (not the week-based year)
        int month = 0;         // 1 for the first month
        int weekOfYear = 0;    // under the locale's week rules
        Instant monthStart;    // first day of the month, midnight
        Instant quarterStart;  // first day of the quarter's first month, midnight
    };

    // From ICU's default time zone and locale; throws std::runtime_error when
    // ICU has no calendar for them.
    UserCalendar();
    UserCalendar(const icu::TimeZone& zone, const icu::Locale& locale);
    ~UserCalendar();
    UserCalendar(const UserCalendar&) = delete;
    UserCalendar& operator=(const UserCalendar&) = delete;

    // The fields of date's local day, or nothing when ICU cannot place it.
    // Sorted dates are cheap: the fields are worked out once per local day.
    std::optional<Day> day(Instant date);

    // Whole months from `from` to `to` (negative when `to` is earlier).
    int wholeMonthsBetween(Instant from, Instant to);

  private:
    std::optional<Day> computeDay(double millis);

    std::unique_ptr<icu::Calendar> calendar_;
    // The local day last worked out: [dayStart_, dayEnd_) in ICU milliseconds.
    double dayStart_ = 0;
    double dayEnd_ = 0;
    Day cachedDay_;
};

}  // namespace vibeloom::inline life_analysis
