#pragma once
// Message share and per-kind ratio rankings from counts already gathered;
// pure, so the tie rules are testable without a database.
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stats/count_maps.h"
#include "stats/stats_rows.h"

namespace vibeloom::inline stats {

using RatiosByKind = std::unordered_map<ReactionKind, std::vector<RatioRow>>;

enum class RatioDirection { given, received };

// Members with at least minMessages messages, each share taken of the total
// over all members; larger share first, then more messages; at most maxRows.
std::vector<ShareRow> buildMessageShare(const CountsByName& messages, int64_t maxRows,
                                        int64_t minMessages);

// For every kind of `kinds` (always present, possibly empty): one row per
// member with at least minMessages messages, reactions of the kind per
// message; larger ratio first, then more messages; at most maxRows.
RatiosByKind buildRatioRankings(const CountsByKind& reactions, const CountsByName& messages,
                                std::span<const ReactionKind> kinds, int64_t maxRows,
                                int64_t minMessages, RatioDirection direction);

}  // namespace vibeloom::inline stats
