#pragma once
// message.date counts from 2001-01-01 00:00 UTC: seconds up to 1e9,
// nanoseconds above.
//
// Dates of a real history lie in 2001-01-01 ... 2100-12-31 23:59:59 UTC:
// Messages writes no instant before its reference date, and a century leaves
// room for wrong clocks ahead. Since seconds reach only 2032, that is the one
// raw range 0 ... kLastMessageDateValue. Any other value (negative, later, or
// no integer at all: REAL, text) dates no message: SQL and C++ alike treat
// the row as undated, so it counts in nothing dated (activity, years,
// periods, the life analysis), as a row without a date.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline store {

using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// Seconds between 1970-01-01 and the Messages reference date 2001-01-01 (UTC).
inline constexpr double kMessagesEpochOffsetSeconds = 978307200.0;

inline constexpr int64_t kLastSecondsDateValue = 1'000'000'000;
inline constexpr int64_t kFirstMessageDateValue = 0;
// 2100-12-31 23:59:59 UTC in nanoseconds (a double holds it exactly).
inline constexpr int64_t kLastMessageDateValue = 3'155'673'599'000'000'000;

// The SQL condition that `column` holds a message date, as a string literal
// so statements stay compile-time texts; the same text as
// messageDateCondition(column).
#define VIBELOOM_MESSAGE_DATE_CONDITION(column) \
    "typeof(" column ") = 'integer' AND " column " BETWEEN 0 AND 3155673599000000000"

std::string messageDateCondition(std::string_view column);

// The instant of a raw value; none outside the range.
std::optional<Instant> messageDateToInstant(int64_t value);

// A column read as a message date: none unless it holds an integer in the
// range (NULL, REAL, text and blob values included), as the SQL condition.
std::optional<Instant> columnMessageDate(const Statement& statement, int column);

}  // namespace vibeloom::inline store
