#pragma once
// What the advanced statistics are computed from, besides message counts.
#include <cstdint>
#include <string>

#include "stats/count_maps.h"

namespace vibeloom::inline stats::PremiumStatsRepository {

// count laughs (😂) from fromName at messages of toName; a member laughing
// at their own message gives fromName == toName.
struct DirectedEdge {
    std::string fromName;
    std::string toName;
    int64_t count = 0;
};

// The chat's reactions whose target message was found, summed three ways.
struct ReactionAggregates {
    int64_t total = 0;
    CountsByName givenByPerson;
    CountsByName receivedByPerson;
    KindCountsByName givenByPersonAndKind;
};

}  // namespace vibeloom::inline stats::PremiumStatsRepository
