#pragma once
// A whole load of one chat's statistics, with the chat detail screen's
// arguments: what `stats` prints and what a story pack is drawn from.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "contacts/display_names.h"
#include "stats/premium_stat.h"
#include "stats/reaction_stats_repository.h"
#include "stats/stats_period.h"
#include "stats/stats_rows.h"
#include "store/messages_source.h"

namespace vibeloom::cli {

struct ChatStats {
    int64_t totalMessages = 0;
    int64_t totalReactions = 0;
    std::vector<ShareRow> messageShare;
    RatiosByKind givenRatios;
    RatiosByKind receivedRatios;
    std::vector<PremiumStat> advancedStats;
};

// Every statistic over the period, the rankings for the kinds in display
// order. Throws the store's DomainError.
ChatStats computeStats(long long chatId, const DisplayNames& names, const MessagesSource& database,
                       const StatsPeriod& period = {});

}  // namespace vibeloom::cli
