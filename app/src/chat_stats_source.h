#pragma once
// The statistics the chat detail screen shows, with the screen's arguments
// bound: the one place the app meets the core's statistics API. Tests
// replace single functions to control timing and failures.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "stats/premium_stat.h"
#include "stats/stats_ranking.h"
#include "stats/stats_rows.h"

namespace vibeloom::app {

struct ChatSummary {
    int64_t totalMessages = 0;
    int64_t totalReactions = 0;
    std::vector<ShareRow> messageShare;
};

struct ChatStatsSource {
    using Database = std::filesystem::path;
    // The first wave: totals, then the share, one after another; throws.
    std::function<ChatSummary(int64_t chatId, const Database&)> summary;
    std::function<RatiosByKind(int64_t chatId, const Database&)> givenRatios;
    std::function<RatiosByKind(int64_t chatId, const Database&)> receivedRatios;
    std::function<std::vector<PremiumStat>(int64_t chatId, const Database&)> advancedStats;
};

ChatStatsSource coreChatStatsSource();

}  // namespace vibeloom::app
