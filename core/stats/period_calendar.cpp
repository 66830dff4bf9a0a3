/*
 * Computes period edges with one ICU calendar that the methods set and then read. They are const
 * yet change that calendar through the pointer, so calls on one object must not overlap. Each
 * method loads its own date first and therefore does not depend on what an earlier call left
 * behind.
 */
#include "stats/period_calendar.h"
#include "text/time_zone.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <stdexcept>

namespace vibeloom::inline stats {
namespace {

using text::zoneNamed;

// ICU counts milliseconds as a double, while an Instant counts seconds.
double toMillis(Instant date) {
    return date.time_since_epoch().count() * 1000.0;
}

Instant fromMillis(double millis) {
    return Instant(std::chrono::duration<double>(millis / 1000.0));
}

void throwOnFailure(UErrorCode status) {
    if (U_FAILURE(status))
        throw std::runtime_error("ICU calendar failed");
}

}  // namespace

// The calendar adopts the zone, hence release(): ICU deletes it from then on.
PeriodCalendar::PeriodCalendar(const std::string& timeZoneId) {
    UErrorCode status = U_ZERO_ERROR;
    // Gregorian whatever the locale: years on screen and in file names are
    // Gregorian years.
    calendar_ = std::make_unique<icu::GregorianCalendar>(zoneNamed(timeZoneId).release(), status);
    throwOnFailure(status);
}

// Defined here because the header only forward-declares icu::Calendar, and unique_ptr needs the
// complete type to delete it.
PeriodCalendar::~PeriodCalendar() = default;

Instant PeriodCalendar::yearStart(int year) const {
    UErrorCode status = U_ZERO_ERROR;
    // set() leaves the milliseconds field alone, so without clear() a fraction of a second from an
    // earlier setTime would end up in the year's start.
    calendar_->clear();
    calendar_->set(year, UCAL_JANUARY, 1, 0, 0, 0);
    const double millis = calendar_->getTime(status);
    throwOnFailure(status);
    return fromMillis(millis);
}

StatsPeriod PeriodCalendar::calendarYear(int year) const {
    StatsPeriod period;
    period.kind = StatsPeriod::Kind::year;
    period.year = year;
    period.from = yearStart(year);
    // The end is the next year's start, so neighbouring years meet exactly and leap years or clock
    // changes need no special care.
    period.to = yearStart(year + 1);
    return period;
}

StatsPeriod PeriodCalendar::lastTwelveMonths(Instant now) const {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(toMillis(now), status);
    // ICU pins the day to the target month's length: twelve months before 29 February 2024 is 28
    // February 2023. After a failure the ICU calls do nothing, so checking status once at the end
    // is enough.
    calendar_->add(UCAL_MONTH, -12, status);
    const double start = calendar_->getTime(status);
    throwOnFailure(status);
    StatsPeriod period;
    period.kind = StatsPeriod::Kind::lastTwelveMonths;
    period.from = fromMillis(start);
    period.to = now;
    return period;
}

int PeriodCalendar::yearOf(Instant date) const {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->setTime(toMillis(date), status);
    // The result is one continuous count across the eras: 1 BC becomes 0 and 2 BC becomes -1.
    const int year = calendar_->get(UCAL_YEAR, status);
    throwOnFailure(status);
    // ICU counts years before 1 AD from 1 upwards in the BC era.
    return calendar_->get(UCAL_ERA, status) == icu::GregorianCalendar::BC ? 1 - year : year;
}

}  // namespace vibeloom::inline stats
