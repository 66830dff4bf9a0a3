#pragma once
// The stretch of time a chat's statistics cover: its whole history, one
// calendar year of the user's, or the twelve months up to a moment. A row
// counts when its own date falls in [from, to).
#include <string>

#include "store/messages_store.h"

namespace vibeloom::inline stats {

struct StatsPeriod {
    enum class Kind { allTime, year, lastTwelveMonths };

    Kind kind = Kind::allTime;
    int year = 0;    // Kind::year only
    Instant from{};  // inclusive; meaningless for all time
    Instant to{};    // exclusive; meaningless for all time

    bool isAllTime() const { return kind == Kind::allTime; }
    bool contains(Instant date) const { return isAllTime() || (date >= from && date < to); }

    // "2026", "Last 12 months"; empty for all time.
    std::string label() const;
    // "-2026", "-last-12-months"; empty for all time.
    std::string fileStemSuffix() const;

    bool operator==(const StatsPeriod&) const = default;
};

}  // namespace vibeloom::inline stats
