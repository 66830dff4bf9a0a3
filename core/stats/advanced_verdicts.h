#pragma once
// The six advanced verdicts from their gathered inputs, in PremiumStat::Kind
// order: what computeAdvancedStats returns once its scans are done, for a
// caller that gathered the inputs itself.
#include <vector>

#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"
#include "stats/premium_stat.h"
#include "text/name_insertion.h"

namespace vibeloom::inline stats::advanced_stat_rules {

std::vector<PremiumStat> verdicts(const std::vector<PremiumStatsRepository::DirectedEdge>& laughs,
                                  const PremiumStatsRepository::ReactionAggregates& aggregates,
                                  const CountsByName& messages, text::NameInsertion insert);

}  // namespace vibeloom::inline stats::advanced_stat_rules
