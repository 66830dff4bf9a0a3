/*
 * Converts Unix seconds to a local day, weekday and hour by adding a cached zone offset and
 * dividing by fixed day and hour lengths. at() calls learnOffset() when the instant lies outside
 * the cached interval, which then starts at that instant and ends at the zone's next change.
 */
#include "activity/local_clock.h"
#include "text/time_zone.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vibeloom::inline activity {
namespace {

using text::zoneNamed;

constexpr double kSecondsPerDay = 86'400;
constexpr double kSecondsPerHour = 3'600;
// 1970-01-01 was a Thursday: day 0 is weekday 3 counted from Monday.
constexpr int64_t kEpochWeekday = 3;

}  // namespace

// transitions_ borrows from zone_ and is null when the zone is not a BasicTimeZone.
LocalClock::LocalClock(const std::string& timeZoneId)
    : zone_(zoneNamed(timeZoneId)),
      transitions_(dynamic_cast<const icu::BasicTimeZone*>(zone_.get())) {}

LocalClock::~LocalClock() = default;

void LocalClock::learnOffset(double unixSeconds) {
    const double millis = unixSeconds * 1000.0;
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone_->getOffset(millis, false, raw, dst, status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot place an instant in the time zone");
    offsetSeconds_ = (raw + dst) / 1000.0;
    offsetFrom_ = unixSeconds;
    offsetUntil_ = unixSeconds;  // without a list of changes, ask every time
    icu::TimeZoneTransition next;
    if (!transitions_)
        return;
    // The false excludes a change at this very instant, whose offset was already read above. With
    // no later change the offset holds forever.
    offsetUntil_ = transitions_->getNextTransition(millis, false, next)
                       ? next.getTime() / 1000.0
                       : std::numeric_limits<double>::infinity();
}

LocalTime LocalClock::at(double unixSeconds) {
    // The interval starts out empty, so the first call learns an offset. The negated test sends
    // NaN there too.
    if (!(unixSeconds >= offsetFrom_ && unixSeconds < offsetUntil_))
        learnOffset(unixSeconds);
    const double local = unixSeconds + offsetSeconds_;
    const double day = std::floor(local / kSecondsPerDay);
    LocalTime time;
    time.day = static_cast<int64_t>(day);
    time.hour = static_cast<int>((local - day * kSecondsPerDay) / kSecondsPerHour);
    if (time.hour > 23)  // rounding just below midnight
        time.hour = 23;
    // C++ remainders can be negative, hence the second modulo: day -4 gives -1, then 6, a Sunday.
    time.weekday = static_cast<int>(((time.day + kEpochWeekday) % 7 + 7) % 7);
    return time;
}

}  // namespace vibeloom::inline activity
