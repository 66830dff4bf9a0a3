/*
 * Turns name-to-count maps into ranked rows. Both builders drop people under minMessages, compute
 * a row for the rest, sort in descending order with the message count as tie-break, and cut to
 * maxRows last, so the cut keeps the top of the ranking.
 */
#include "stats/stats_ranking.h"

#include <algorithm>
#include <string>

namespace vibeloom::inline stats {
namespace {

template <typename Row>
void keepFirst(std::vector<Row>& rows, int64_t maxRows) {
    // Compared as signed 64-bit values, so a negative maxRows is not mistaken for a huge size; it
    // empties the list.
    if (maxRows < static_cast<int64_t>(rows.size()))
        rows.resize(static_cast<size_t>(std::max<int64_t>(maxRows, 0)));
}

std::string numeratorLabel(ReactionKind kind, RatioDirection direction) {
    return std::string(reaction_kind::emoji(kind)) +
           (direction == RatioDirection::given ? " given" : " received");
}

// Walks the message counts, not the reactions: someone without reactions still gets a row with
// numerator 0, and someone missing from messages gets none. A null reactions pointer means zero
// for everybody.
std::vector<RatioRow> rankOneKind(const CountsByName* reactions, const CountsByName& messages,
                                  int64_t maxRows, int64_t minMessages, const std::string& label) {
    std::vector<RatioRow> rows;
    for (const auto& [name, count] : messages) {
        if (count < minMessages)
            continue;
        int64_t numerator = 0;
        if (reactions) {
            if (const auto found = reactions->find(name); found != reactions->end())
                numerator = found->second;
        }
        rows.push_back(makeRatioRow(name, numerator, count, label));
    }
    // On equal ratios the person with more messages comes first. Those still tied keep the map's
    // iteration order.
    std::stable_sort(rows.begin(), rows.end(), [](const RatioRow& a, const RatioRow& b) {
        if (a.ratio != b.ratio)
            return a.ratio > b.ratio;
        return a.denominator > b.denominator;
    });
    keepFirst(rows, maxRows);
    return rows;
}

}  // namespace

std::vector<ShareRow> buildMessageShare(const CountsByName& messages, int64_t maxRows,
                                        int64_t minMessages) {
    // Summed before the minMessages filter, so shares refer to the whole chat: counts of 90, 7 and
    // 3 with minMessages 5 give rows of 0.90 and 0.07.
    int64_t total = 0;
    for (const auto& entry : messages) total += entry.second;
    std::vector<ShareRow> rows;
    // Guards the division below when there are no messages.
    if (total <= 0)
        return rows;
    for (const auto& [name, count] : messages) {
        if (count < minMessages)
            continue;
        rows.push_back(
            makeShareRow(name, count, static_cast<double>(count) / static_cast<double>(total)));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ShareRow& a, const ShareRow& b) {
        if (a.share != b.share)
            return a.share > b.share;
        return a.messages > b.messages;
    });
    keepFirst(rows, maxRows);
    return rows;
}

RatiosByKind buildRatioRankings(const CountsByKind& reactions, const CountsByName& messages,
                                std::span<const ReactionKind> kinds, int64_t maxRows,
                                int64_t minMessages, RatioDirection direction) {
    RatiosByKind rankings;
    for (ReactionKind kind : kinds) {
        const auto found = reactions.find(kind);
        // Points into the caller's map without copying; null marks a kind with no reactions.
        const CountsByName* ofKind = found == reactions.end() ? nullptr : &found->second;
        // A requested kind gets an entry even without reactions, and a kind listed twice just has
        // the same ranking written again.
        rankings[kind] =
            rankOneKind(ofKind, messages, maxRows, minMessages, numeratorLabel(kind, direction));
    }
    return rankings;
}

}  // namespace vibeloom::inline stats
