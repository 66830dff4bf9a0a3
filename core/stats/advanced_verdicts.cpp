/*
 * Turns the gathered inputs into the six advanced statistics. The message total and the member
 * count both come from one map and are derived once, so the rules that measure shares work from
 * the same numbers.
 */
#include "stats/advanced_verdicts.h"

#include <algorithm>

#include "stats/advanced_stat_rules.h"

namespace vibeloom::inline stats::advanced_stat_rules {

std::vector<PremiumStat> verdicts(const std::vector<PremiumStatsRepository::DirectedEdge>& laughs,
                                  const PremiumStatsRepository::ReactionAggregates& aggregates,
                                  const CountsByName& messages, text::NameInsertion insert) {
    int64_t sum = 0;
    for (const auto& entry : messages) sum += entry.second;
    // An empty map sums to 0 and is raised to 1 here, as is the member count below; the reaction
    // total is passed on as gathered, so 0 stays 0.
    const int64_t totalMessages = std::max<int64_t>(sum, 1);
    const int64_t members = std::max<int64_t>(static_cast<int64_t>(messages.size()), 1);
    const int64_t totalReactions = aggregates.total;
    return {
        glazerStat(laughs, messages, totalMessages, insert),
        mutualGlazerStat(laughs, messages, totalMessages, insert),
        reactionKingStat(messages, totalMessages, aggregates.receivedByPerson, totalReactions,
                         insert),
        mostIgnoredStat(messages, totalMessages, aggregates.receivedByPerson, totalReactions,
                        insert),
        reactionPersonalityStat(aggregates.givenByPersonAndKind, insert),
        silentWatcherStat(messages, totalMessages, members, aggregates.givenByPerson, insert),
    };
}

}  // namespace vibeloom::inline stats::advanced_stat_rules
