/*
 * Both checks throw std::invalid_argument carrying the argument's name and the offending value,
 * and otherwise hand the number back, so a call can stand alone as a check or supply the value.
 */
#include "stats/query_limits.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace vibeloom::inline stats::query_limits {

int32_t sqlLimit(int64_t value, const char* what) {
    if (value < 0 || value > std::numeric_limits<int32_t>::max()) {
        throw std::invalid_argument(std::string(what) + " must be between 0 and 2147483647, got " +
                                    std::to_string(value));
    }
    // The range check above makes this narrowing lossless.
    return static_cast<int32_t>(value);
}

int64_t nonNegative(int64_t value, const char* what) {
    if (value < 0) {
        throw std::invalid_argument(std::string(what) + " must not be negative, got " +
                                    std::to_string(value));
    }
    return value;
}

}  // namespace vibeloom::inline stats::query_limits
