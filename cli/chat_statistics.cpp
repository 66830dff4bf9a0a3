#include "cli/chat_statistics.h"

#include "stats/premium_stats_repository.h"

namespace vibeloom::cli {
namespace {

// The chat detail screen's arguments.
constexpr int64_t kShareMaxRows = 50;
constexpr int64_t kShareMinMessages = 5;
constexpr int64_t kRankingMaxRows = 10;
constexpr int64_t kRankingMinMessages = 30;
constexpr int64_t kReceivedLimit = 50'000;
constexpr int64_t kAdvancedLimit = 120'000;

}  // namespace

ChatStats computeStats(long long chatId, const std::filesystem::path& database) {
    namespace reactions = ReactionStatsRepository;
    const auto& kinds = reaction_kind::displayOrder;
    ChatStats stats;
    stats.totalMessages = reactions::totalMessages(chatId, database);
    stats.totalReactions = reactions::totalReactions(chatId, database);
    stats.messageShare =
        reactions::messageShare(chatId, kShareMaxRows, kShareMinMessages, database);
    stats.givenRatios =
        reactions::givenRatios(chatId, kinds, kRankingMaxRows, kRankingMinMessages, database);
    stats.receivedRatios =
        reactions::receivedRatios(chatId, kinds, kRankingMaxRows, kRankingMinMessages,
                                  kReceivedLimit, kReceivedLimit, database);
    stats.advancedStats = PremiumStatsRepository::computeAdvancedStats(chatId, kAdvancedLimit,
                                                                       kAdvancedLimit, database);
    return stats;
}

}  // namespace vibeloom::cli
