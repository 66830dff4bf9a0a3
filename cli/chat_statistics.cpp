#include "cli/chat_statistics.h"

#include "stats/chat_stats_load.h"

namespace vibeloom::cli {
namespace {

// The chat detail screen's arguments.
constexpr int64_t kShareMaxRows = 50;
constexpr int64_t kShareMinMessages = 5;
constexpr int64_t kRankingMaxRows = 10;
constexpr int64_t kRankingMinMessages = 30;
constexpr int32_t kReceivedLimit = 50'000;
constexpr int32_t kAdvancedLimit = 120'000;

}  // namespace

ChatStats computeStats(long long chatId, const MessagesSource& database,
                       const StatsPeriod& period) {
    const auto& kinds = reaction_kind::displayOrder;
    ChatStatsLoad load(chatId, database, {kReceivedLimit, kAdvancedLimit}, period);
    ChatStats stats;
    stats.totalMessages = load.totalMessages();
    stats.totalReactions = load.totalReactions();
    stats.messageShare = load.messageShare(kShareMaxRows, kShareMinMessages);
    stats.givenRatios = load.givenRatios(kinds, kRankingMaxRows, kRankingMinMessages);
    stats.receivedRatios = load.receivedRatios(kinds, kRankingMaxRows, kRankingMinMessages,
                                               kReceivedLimit, kReceivedLimit);
    stats.advancedStats = load.advancedStats(kAdvancedLimit, kAdvancedLimit);
    return stats;
}

}  // namespace vibeloom::cli
