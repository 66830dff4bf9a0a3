/*
 * Rounds numbers and words them for display. percent rests on nearest and so inherits its
 * saturation, and longAdjustment extends the text of shortAdjustment.
 */
#include "stats/stat_text_format.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vibeloom::inline stats::stat_text {

int64_t nearest(double value) {
    // Comes first because NaN fails both comparisons below and would reach llround.
    if (!std::isfinite(value))
        return 0;
    // 2^63 is exactly representable; anything at or beyond it would overflow llround.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::llround(value));
}

// For example, 0.125 becomes 12.5 and then 13.
int64_t percent(double fraction) {
    return nearest(fraction * 100.0);
}

std::string factor(double value) {
    // This first call only measures; the length it returns leaves out the terminator.
    const int length = std::snprintf(nullptr, 0, "%.1f", value);
    if (length <= 0)
        return {};
    // One extra character makes room for snprintf's terminator, and resize drops it again: "12.3"
    // needs 5, then shrinks to 4.
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.1f", value);
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string shortAdjustment(int64_t adjustment) {
    if (adjustment >= 0)
        return "+" + std::to_string(adjustment) + "% above expected";
    // Negating INT64_MIN overflows; go through unsigned arithmetic.
    const uint64_t magnitude = 0 - static_cast<uint64_t>(adjustment);
    // The word "below" carries the sign, so -12 gives "12% below expected".
    return std::to_string(magnitude) + "% below expected";
}

std::string longAdjustment(int64_t adjustment) {
    return shortAdjustment(adjustment) + " (message-volume adjusted)";
}

}  // namespace vibeloom::inline stats::stat_text
