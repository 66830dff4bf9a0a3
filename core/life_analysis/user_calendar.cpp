/*
 * Turns instants into the user's calendar fields and period starts through a single ICU calendar,
 * caching the result for each local day. A lookup tries the day hit last, then the map of known
 * days, and only then ICU. Lookups change both the cache and the calendar's current time, so one
 * instance must not be used from several threads at once.
 */
#include "life_analysis/user_calendar.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <iterator>
#include <stdexcept>

namespace vibeloom::inline life_analysis {
namespace {

double toMillis(Instant date) {
    return date.time_since_epoch().count() * 1000.0;
}

Instant fromMillis(double millis) {
    return Instant(std::chrono::duration<double>(millis / 1000.0));
}

void setMidnight(icu::Calendar& calendar) {
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

// The instant of the first day of `month` (0-based) in the year the calendar
// is set to, at midnight.
double monthStart(icu::Calendar& calendar, double millis, int32_t month, UErrorCode& status) {
    // Resets whatever day an earlier step left. The day must be 1 before the fields are resolved:
    // coming from 31 May, April with day 31 would roll over to 1 May.
    calendar.setTime(millis, status);
    calendar.set(UCAL_DATE, 1);
    calendar.set(UCAL_MONTH, month);
    setMidnight(calendar);
    return calendar.getTime(status);
}

}  // namespace

UserCalendar::UserCalendar() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    UErrorCode status = U_ZERO_ERROR;
    // This overload adopts the zone, hence the release.
    calendar_.reset(
        icu::Calendar::createInstance(zone.release(), icu::Locale::getDefault(), status));
    if (U_FAILURE(status) || !calendar_)
        throw std::runtime_error("ICU calendar unavailable");
}

UserCalendar::UserCalendar(const icu::TimeZone& zone, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_.reset(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status) || !calendar_)
        throw std::runtime_error("ICU calendar unavailable");
}

// Defined here because the header only forward-declares icu::Calendar, and unique_ptr needs the
// complete type to delete it.
UserCalendar::~UserCalendar() = default;

std::optional<UserCalendar::Day> UserCalendar::day(Instant date) {
    const double millis = toMillis(date);
    if (last_ && millis >= last_->first && millis < last_->second.end)
        return last_->second.day;
    // The entry before the first later start is the only one that can contain millis; its end
    // still has to be checked, since days may be missing in between. NaN fails every comparison
    // and ends up in computeDay, which rejects it.
    auto after = days_.upper_bound(millis);
    if (after != days_.begin()) {
        const auto& known = *std::prev(after);
        if (millis < known.second.end) {
            // Stays valid as days are added, since map nodes do not move.
            last_ = &known;
            return known.second.day;
        }
    }
    return computeDay(millis);
}

std::optional<UserCalendar::Day> UserCalendar::computeDay(double millis) {
    if (!std::isfinite(millis))
        return std::nullopt;
    icu::Calendar& calendar = *calendar_;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(millis, status);
    Day day;
    day.year = calendar.get(UCAL_YEAR, status);
    const int32_t month = calendar.get(UCAL_MONTH, status);
    day.month = month + 1;
    day.weekOfYear = calendar.get(UCAL_WEEK_OF_YEAR, status);
    setMidnight(calendar);
    const double start = calendar.getTime(status);
    // Adding a calendar day instead of 24 hours keeps the end right on days of 23 or 25 hours.
    calendar.add(UCAL_DATE, 1, status);
    const double end = calendar.getTime(status);
    const double monthMillis = monthStart(calendar, millis, month, status);
    // Integer division finds the quarter's first month: August is 7, and 7 / 3 * 3 = 6, July.
    const double quarterMillis = monthStart(calendar, millis, (month / 3) * 3, status);
    if (U_FAILURE(status))
        return std::nullopt;
    day.monthStart = fromMillis(monthMillis);
    day.quarterStart = fromMillis(quarterMillis);
    // Every instant of the same local day has the same fields; a day that ICU
    // cannot bound cleanly (odd time-zone transitions) is simply not cached.
    if (start <= millis && millis < end)
        last_ = &*days_.insert_or_assign(start, KnownDay{end, day}).first;
    return day;
}

int UserCalendar::wholeMonthsBetween(Instant from, Instant to) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(toMillis(from), status);
    // Counts completed months only: 15 January to 14 March is 1. It also moves the calendar, which
    // is harmless because other uses set the time first.
    const int32_t months = calendar_->fieldDifference(toMillis(to), UCAL_MONTH, status);
    return U_FAILURE(status) ? 0 : months;
}

}  // namespace vibeloom::inline life_analysis
