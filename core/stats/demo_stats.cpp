/*
 * Reshapes the demo tables into the same maps and edge lists the store queries return. Member
 * names become owned strings here, because the demo rows hold views while the shared map types are
 * keyed by std::string.
 */
#include "stats/demo_stats.h"

#include <string>

#include "demo/demo_data.h"
#include "stats/demo_reactions.h"

namespace vibeloom::inline stats::demo_stats {

int64_t totalMessages() {
    return demo::demoTotalMessages();
}

int64_t totalReactions() {
    return stats::demoTotalReactions();
}

CountsByName messagesPerPerson() {
    CountsByName counts;
    // Adding rather than assigning means a name listed twice would get the sum of its counts.
    for (const auto& [name, count] : demo::demoMessageCounts()) counts[std::string(name)] += count;
    return counts;
}

CountsByKind givenByKind() {
    CountsByKind result;
    // M1's laughed rows, 300 + 2 + 1 + 1, become one entry of 304 under [laughed][M1].
    for (const auto& r : stats::demoReactions()) result[r.kind][std::string(r.reactor)] += r.count;
    return result;
}

CountsByKind receivedByKind() {
    CountsByKind result;
    for (const auto& r : stats::demoReactions()) result[r.kind][std::string(r.target)] += r.count;
    return result;
}

std::vector<PremiumStatsRepository::DirectedEdge> laughEdges(int64_t minCount) {
    std::vector<PremiumStatsRepository::DirectedEdge> edges;
    for (const auto& link : stats::demoLaughLinks()) {
        // The threshold is inclusive: minCount 20 keeps five links, with counts 300, 20, 22, 80
        // and 25.
        if (link.count >= minCount)
            edges.push_back({std::string(link.from), std::string(link.to), link.count});
    }
    return edges;
}

PremiumStatsRepository::ReactionAggregates reactionAggregates() {
    PremiumStatsRepository::ReactionAggregates aggregates;
    for (const auto& r : stats::demoReactions()) {
        const std::string reactor(r.reactor);
        // The row's whole count goes into all four tallies, so the given and the received counts
        // each sum to total.
        aggregates.total += r.count;
        aggregates.givenByPerson[reactor] += r.count;
        aggregates.receivedByPerson[std::string(r.target)] += r.count;
        aggregates.givenByPersonAndKind[reactor][r.kind] += r.count;
    }
    return aggregates;
}

}  // namespace vibeloom::inline stats::demo_stats
