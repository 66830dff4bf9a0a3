#pragma once
// A period as bounds on raw message.date values. A date is read as seconds
// up to 1e9 and as nanoseconds above it, so one period is two ranges of raw
// values, one per unit; comparing raw values keeps the index on date usable.
// The bounds are exact: a value lies in a range when, and only when,
// messageDateToInstant of it is a date and falls in the period.
#include <cstdint>

#include "stats/stats_period.h"

namespace vibeloom::inline stats {

struct DateValueRange {
    int64_t first = 1;  // inclusive; first > last is an empty range
    int64_t last = 0;   // inclusive
};

struct MessageDateBounds {
    DateValueRange seconds;
    DateValueRange nanoseconds;
};

// The values dated in [from, to). For all time, every date.
MessageDateBounds messageDateBounds(const StatsPeriod& period);
// The values dated before the period's end, however early.
MessageDateBounds messageDateBoundsUntilEnd(const StatsPeriod& period);

}  // namespace vibeloom::inline stats
