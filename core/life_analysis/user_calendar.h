#pragma once
// The user's calendar for the life analysis: calendar fields of instants in
// the user's time zone, with the week rules (first weekday, minimal days of
// the first week) of the user's locale. "The user's" means ICU's default
// time zone and locale at the moment the calendar is made.
#include <unicode/uversion.h>

#include <map>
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
    // The fields are worked out once per local day, in whatever order the
    // dates come.
    std::optional<Day> day(Instant date);

    // Whole months from `from` to `to` (negative when `to` is earlier).
    int wholeMonthsBetween(Instant from, Instant to);

  private:
    std::optional<Day> computeDay(double millis);

    std::unique_ptr<icu::Calendar> calendar_;
    struct KnownDay {
        double end;  // [start, end) in ICU milliseconds
        Day day;
    };
    // Every local day worked out, by its start: a few thousand for a long
    // history.
    std::map<double, KnownDay> days_;
    const std::pair<const double, KnownDay>* last_ = nullptr;
};

}  // namespace vibeloom::inline life_analysis
