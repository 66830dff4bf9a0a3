#pragma once
// Everything a story pack is drawn from: a snapshot of the detail screen's
// results (or of a whole CLI load). A kind is absent from the ranking maps
// until its ranking has been computed; a computed kind may map to no rows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "stats/premium_stat.h"
#include "stats/reaction_kind.h"
#include "stats/stats_period.h"
#include "stats/stats_rows.h"

namespace vibeloom::inline storypack {

struct SharePackPayload {
    std::string chatTitle;     // names the files
    std::string displayTitle;  // drawn on the pages when set: each name isolated
    int64_t totalMessages = 0;
    int64_t totalReactions = 0;
    std::vector<ShareRow> messageShare;
    std::map<ReactionKind, std::vector<RatioRow>> givenRatiosByKind;
    std::map<ReactionKind, std::vector<RatioRow>> receivedRatiosByKind;
    std::vector<PremiumStat> premiumStats;
    bool advancedStatsLoaded = false;
    StatsPeriod period;  // what the statistics cover; all time by default
};

}  // namespace vibeloom::inline storypack
