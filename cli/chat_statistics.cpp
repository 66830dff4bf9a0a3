/*
 * Fills one ChatStats from a single ChatStatsLoad, so the totals, shares, rankings and advanced
 * statistics are all asked of the same chat, names and period.
 */
#include "cli/chat_statistics.h"

#include "stats/chat_detail_arguments.h"
#include "stats/chat_stats_load.h"

namespace vibeloom::cli {
using namespace chat_detail;

ChatStats computeStats(long long chatId, const DisplayNames& names, const MessagesSource& database,
                       const StatsPeriod& period) {
    // The given and received rankings get this same list, so they cover the same kinds. Their row
    // caps and minimum message counts are shared too; only the received ones take extra limits.
    const auto& kinds = reaction_kind::displayOrder;
    ChatStatsLoad load(chatId, names, database, kSenderMapLimits, period);
    ChatStats stats;
    stats.totalMessages = load.totalMessages();
    stats.totalReactions = load.totalReactions();
    stats.messageShare = load.messageShare(kShareMaxRows, kShareMinMessages);
    stats.givenRatios = load.givenRatios(kinds, kRankingMaxRows, kRankingMinMessages);
    stats.receivedRatios = load.receivedRatios(kinds, kRankingMaxRows, kRankingMinMessages,
                                               kReceivedReactionLimit, kReceivedMessageLimit);
    stats.advancedStats = load.advancedStats(kAdvancedReactionLimit, kAdvancedMessageLimit);
    return stats;
}

}  // namespace vibeloom::cli
