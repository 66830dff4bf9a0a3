#pragma once
// The statistics the chat detail screen shows: the one place the app meets
// the core's statistics API. Tests implement it to control timing and
// failures.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "activity/chat_activity.h"
#include "detail/load_names.h"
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

// One load of one chat for one period, with the screen's arguments bound.
// Its calls run on pool threads, concurrently, and throw on failure; the
// load goes away with the last task that holds it.
class DetailLoad {
  public:
    virtual ~DetailLoad() = default;

    // The first wave: totals, then the share.
    virtual ChatSummary summary() = 0;
    // The second wave.
    virtual RatiosByKind givenRatios() = 0;
    virtual RatiosByKind receivedRatios() = 0;
    virtual std::vector<PremiumStat> advancedStats() = 0;
    // Shared work, to start on pool threads of their own as the load starts:
    // the calls above then wait for work already running rather than run it
    // one after another. Failures stay in the load, for the calls that need
    // them.
    virtual std::vector<std::function<void()>> scansAhead() { return {}; }
    // The years, newest first, in which the chat has messages (any period):
    // the period picker's choices. None offers none.
    virtual std::optional<std::vector<int>> messageYears() { return std::nullopt; }
    // The chat's rhythm in the period, on a connection of its own; none shows none.
    virtual std::optional<ChatActivity> activity() { return std::nullopt; }
};

class ChatStatsSource {
  public:
    virtual ~ChatStatsSource() = default;
    // Every call of the load names members with `names`.
    virtual std::shared_ptr<DetailLoad> openLoad(int64_t chatId, std::shared_ptr<LoadNames> names,
                                                 const MessagesSource& database,
                                                 const StatsPeriod& period) const = 0;
};

// The core's statistics: one load's calls share their scans.
std::shared_ptr<const ChatStatsSource> coreChatStatsSource();

}  // namespace vibeloom::app
