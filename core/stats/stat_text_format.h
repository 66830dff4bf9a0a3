#pragma once
// Number texts of the advanced verdicts.
#include <cstdint>
#include <string>

namespace vibeloom::inline stats::stat_text {

// The integer nearest to value, halves away from zero (2.5 -> 3, -2.5 -> -3).
// Non-finite values give 0 and values beyond the 64-bit range saturate, so a
// degenerate input never reaches undefined behaviour.
int64_t nearest(double value);

// nearest(fraction * 100).
int64_t percent(double fraction);

// "%.1f": one decimal.
std::string factor(double value);

// "+12% above expected" or "12% below expected"; zero counts as above.
std::string shortAdjustment(int64_t adjustment);
// The short form followed by " (message-volume adjusted)".
std::string longAdjustment(int64_t adjustment);

}  // namespace vibeloom::inline stats::stat_text
