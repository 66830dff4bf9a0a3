#pragma once
// Caller errors caught before any statement runs.
#include <cstdint>

namespace vibeloom::inline stats::query_limits {

// A LIMIT value: 0...INT32_MAX, else std::invalid_argument naming `what`.
// A negative LIMIT would mean "no limit" to SQLite, so it is refused too.
int32_t sqlLimit(int64_t value, const char* what);

// maxRows and minMessages: non-negative, else std::invalid_argument.
int64_t nonNegative(int64_t value, const char* what);

}  // namespace vibeloom::inline stats::query_limits
