#pragma once
// The demo chat's statistics inputs, shaped like the store's answers so the
// rest of the computation runs unchanged. Names are used as they are.
#include <cstdint>
#include <vector>

#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"

namespace vibeloom::inline stats::demo_stats {

int64_t totalMessages();
int64_t totalReactions();
CountsByName messagesPerPerson();
// Each entry's count under [kind][reactor] / [kind][target].
CountsByKind givenByKind();
CountsByKind receivedByKind();
// The demo laugh links with count >= minCount, in stored order.
std::vector<PremiumStatsRepository::DirectedEdge> laughEdges(int64_t minCount);
PremiumStatsRepository::ReactionAggregates reactionAggregates();

}  // namespace vibeloom::inline stats::demo_stats
