#include "store/message_date.h"

namespace vibeloom::inline store {

std::string messageDateCondition(std::string_view column) {
    const std::string c(column);
    return "typeof(" + c + ") = 'integer' AND " + c + " BETWEEN " +
           std::to_string(kFirstMessageDateValue) + " AND " + std::to_string(kLastMessageDateValue);
}

std::optional<Instant> messageDateToInstant(int64_t value) {
    if (value < kFirstMessageDateValue || value > kLastMessageDateValue)
        return std::nullopt;
    const double referenceSeconds = value > kLastSecondsDateValue ? static_cast<double>(value) / 1e9
                                                                  : static_cast<double>(value);
    // The same operations, in the same order, as the statements' ordering
    // expression, so C++ and SQL agree on every instant to the last bit.
    return Instant(std::chrono::duration<double>(referenceSeconds + kMessagesEpochOffsetSeconds));
}

std::optional<Instant> columnMessageDate(const Statement& statement, int column) {
    if (sqlite3_column_type(statement.get(), column) != SQLITE_INTEGER)
        return std::nullopt;
    return messageDateToInstant(statement.columnInt64(column));
}

}  // namespace vibeloom::inline store
