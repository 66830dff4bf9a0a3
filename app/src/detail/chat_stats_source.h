#pragma once
// The statistics the chat detail screen shows, with the screen's arguments
// bound: the one place the app meets the core's statistics API. Tests
// replace single functions to control timing and failures.
#include <cstdint>
#include <functional>
#include <vector>

#include "activity/chat_activity.h"
#include "stats/premium_stat.h"
#include "stats/stats_period.h"
#include "stats/stats_ranking.h"
#include "stats/stats_rows.h"
#include "store/messages_source.h"

namespace vibeloom::app {

struct ChatSummary {
    int64_t totalMessages = 0;
    int64_t totalReactions = 0;
    std::vector<ShareRow> messageShare;
};

struct ChatStatsSource {
    using Database = MessagesSource;
    // The first wave: totals, then the share, one after another; throws.
    std::function<ChatSummary(int64_t chatId, const Database&)> summary;
    std::function<RatiosByKind(int64_t chatId, const Database&)> givenRatios;
    std::function<RatiosByKind(int64_t chatId, const Database&)> receivedRatios;
    std::function<std::vector<PremiumStat>(int64_t chatId, const Database&)> advancedStats;
    // A copy whose calls share one load's scans and cover the period, for
    // that load only; unset means the calls above as they are (all time). It
    // does not see calls replaced above, so a source that replaces one unsets
    // this.
    std::function<ChatStatsSource(int64_t chatId, const Database&, const StatsPeriod&)> forOneLoad;
    // One load's shared scans, to start on pool threads of their own as the
    // load starts: the calls above then wait for scans already running
    // rather than run them one after another. Results and failures stay in
    // the load, for the calls that need them. Empty outside a load.
    std::vector<std::function<void()>> scansAhead;
    // The years, newest first, in which the chat has messages: the period
    // picker's choices. Unset offers none.
    std::function<std::vector<int>(int64_t chatId, const Database&)> messageYears;
    // The chat's rhythm in the period, on a connection of its own; unset shows none.
    std::function<ChatActivity(int64_t chatId, const Database&, const StatsPeriod&)> activity;
};

ChatStatsSource coreChatStatsSource();

// source.forOneLoad(chatId, database, period), or source itself when that is unset.
ChatStatsSource sourceForOneLoad(const ChatStatsSource& source, int64_t chatId,
                                 const ChatStatsSource::Database& database,
                                 const StatsPeriod& period = {});

}  // namespace vibeloom::app
