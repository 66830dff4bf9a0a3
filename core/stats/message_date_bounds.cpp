#include "stats/message_date_bounds.h"

#include <optional>

namespace vibeloom::inline stats {
namespace {

struct ValueDomain {
    int64_t lowest;
    int64_t highest;
};

// Only values that date a message: a period never takes in an undated row.
constexpr ValueDomain kSecondsValues{kFirstMessageDateValue, kLastSecondsDateValue};
constexpr ValueDomain kNanosecondsValues{kLastSecondsDateValue + 1, kLastMessageDateValue};

Instant dateOf(int64_t value) {
    return *messageDateToInstant(value);
}

// The smallest value of the domain dated at or after `instant`. The dating
// is monotonic within one unit (conversion and division round to nearest),
// so a binary search over the raw values finds it exactly, rounding included.
std::optional<int64_t> firstValueAtOrAfter(const ValueDomain& domain, Instant instant) {
    if (dateOf(domain.highest) < instant)
        return std::nullopt;
    int64_t low = domain.lowest;
    int64_t high = domain.highest;
    while (low < high) {
        const int64_t middle =
            low +
            static_cast<int64_t>((static_cast<uint64_t>(high) - static_cast<uint64_t>(low)) / 2);
        if (dateOf(middle) >= instant)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

DateValueRange rangeWithin(const ValueDomain& domain, std::optional<Instant> from, Instant to) {
    // No start means the range begins at the domain's lowest value; a start beyond the domain
    // leaves first empty, and so the range.
    const std::optional<int64_t> first = from ? firstValueAtOrAfter(domain, *from) : domain.lowest;
    if (!first)
        return {};
    const std::optional<int64_t> end = firstValueAtOrAfter(domain, to);
    // The period excludes its end, so the last value is the one before the first value dated at or
    // after `to`. If that is already 1,000,000,001 in nanoseconds, last becomes 1,000,000,000,
    // below first, and the range is empty.
    const int64_t last = end ? *end - 1 : domain.highest;
    if (last < *first)
        return {};
    return {*first, last};
}

MessageDateBounds boundsOf(std::optional<Instant> from, Instant to) {
    return {rangeWithin(kSecondsValues, from, to), rangeWithin(kNanosecondsValues, from, to)};
}

constexpr MessageDateBounds kEveryDate{{kSecondsValues.lowest, kSecondsValues.highest},
                                       {kNanosecondsValues.lowest, kNanosecondsValues.highest}};

}  // namespace

MessageDateBounds messageDateBounds(const StatsPeriod& period) {
    if (period.isAllTime())
        return kEveryDate;
    return boundsOf(period.from, period.to);
}

MessageDateBounds messageDateBoundsUntilEnd(const StatsPeriod& period) {
    if (period.isAllTime())
        return kEveryDate;
    return boundsOf(std::nullopt, period.to);
}

}  // namespace vibeloom::inline stats
