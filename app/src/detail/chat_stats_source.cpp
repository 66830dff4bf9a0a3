/*
 * Runs the detail screen's statistics calls against one core ChatStatsLoad per opened load,
 * filling in the screen's row limits and minimums. The summary, the ratios, the advanced stats and
 * the scans ahead all reach that object through one shared LazyStatsLoad, and whichever of them
 * comes first builds it. The message years and the activity go round it and read from the database
 * source themselves. Calls may arrive at once from several pool threads, so the object is built
 * under a once flag.
 */
#include "detail/chat_stats_source.h"

#include <mutex>
#include <optional>

#include "activity/activity_repository.h"
#include "stats/chat_detail_arguments.h"
#include "stats/chat_stats_load.h"
#include "stats/chat_years.h"
#include "stats/reaction_kind.h"
#include "text/name_insertion.h"

namespace vibeloom::app {
namespace {

using namespace chat_detail;

// One load's ChatStatsLoad, made by the first call that needs it: only then
// are the load's names taken.
class LazyStatsLoad {
  public:
    LazyStatsLoad(int64_t chatId, std::shared_ptr<LoadNames> names, MessagesSource database,
                  StatsPeriod period)
        : chatId_(chatId),
          names_(std::move(names)),
          database_(std::move(database)),
          period_(period) {}

    ChatStatsLoad& get() {
        // Threads that arrive while the first one is building wait here, then find the load made.
        // If taking the names or the construction throws, the flag stays unset, so the next call
        // tries again rather than reading an empty optional.
        std::call_once(made_, [this] {
            load_.emplace(chatId_, names_->get(), database_, kSenderMapLimits, period_);
        });
        return *load_;
    }

  private:
    const int64_t chatId_;
    const std::shared_ptr<LoadNames> names_;
    const MessagesSource database_;
    const StatsPeriod period_;
    std::once_flag made_;
    std::optional<ChatStatsLoad> load_;
};

// The screen's calls on one ChatStatsLoad: each distinct scan runs once for all of them.
class CoreDetailLoad final : public DetailLoad {
  public:
    // names is copied into names_ and only then moved into the lazy load. Members are initialised
    // in declaration order, so load_ has to stay declared after names_, or names_ would receive an
    // emptied pointer.
    CoreDetailLoad(int64_t chatId, std::shared_ptr<LoadNames> names, const MessagesSource& database,
                   const StatsPeriod& period)
        : chatId_(chatId),
          names_(names),
          database_(database),
          period_(period),
          load_(std::make_shared<LazyStatsLoad>(chatId, std::move(names), database, period)) {}

    ChatSummary summary() override {
        ChatStatsLoad& load = load_->get();
        ChatSummary summary;
        summary.totalMessages = load.totalMessages();
        summary.totalReactions = load.totalReactions();
        summary.messageShare = load.messageShare(kShareMaxRows, kShareMinMessages);
        return summary;
    }
    RatiosByKind givenRatios() override {
        return load_->get().givenRatios(reaction_kind::displayOrder, kRankingMaxRows,
                                        kRankingMinMessages);
    }
    RatiosByKind receivedRatios() override {
        return load_->get().receivedRatios(reaction_kind::displayOrder, kRankingMaxRows,
                                           kRankingMinMessages, kReceivedReactionLimit,
                                           kReceivedMessageLimit);
    }
    std::vector<PremiumStat> advancedStats() override {
        return load_->get().advancedStats(kAdvancedReactionLimit, kAdvancedMessageLimit,
                                          text::isolatedName);
    }
    // The first wave's two scans and the second wave's sender maps: none
    // needs another's result.
    std::vector<std::function<void()>> scansAhead() override {
        return {
            ahead([](ChatStatsLoad& l) { l.messagesPerPerson(); }),
            ahead([](ChatStatsLoad& l) { l.reactionsGivenByKind(); }),
            ahead([](ChatStatsLoad& l) { l.sendersAhead(); }),
        };
    }
    std::optional<std::vector<int>> messageYears() override {
        return chatMessageYears(chatId_, PeriodCalendar(), database_);
    }
    std::optional<ChatActivity> activity() override {
        // May be the first call to take the names; LoadNames hands the same set to the statistics
        // calls.
        return ActivityRepository::chatActivity(chatId_, names_->get(), database_, period_);
    }

  private:
    template <typename Scan>
    std::function<void()> ahead(Scan scan) const {
        // Captures the shared pointer by value and not this, so a task still queued keeps the lazy
        // load alive after the CoreDetailLoad is gone.
        return [load = load_, scan] {
            try {
                // get() is inside the try as well: this task may be the one that builds the load,
                // and a failure there must not leave the task.
                scan(load->get());
            } catch (...) {
                // Kept by the load: the call that needs the scan reports it.
            }
        };
    }

    const int64_t chatId_;
    const std::shared_ptr<LoadNames> names_;
    const MessagesSource database_;
    const StatsPeriod period_;
    // Shared with the scans ahead, which may outlive this object's other users.
    const std::shared_ptr<LazyStatsLoad> load_;
};

class CoreChatStatsSource final : public ChatStatsSource {
  public:
    std::shared_ptr<DetailLoad> openLoad(int64_t chatId, std::shared_ptr<LoadNames> names,
                                         const MessagesSource& database,
                                         const StatsPeriod& period) const override {
        return std::make_shared<CoreDetailLoad>(chatId, std::move(names), database, period);
    }
};

}  // namespace

std::shared_ptr<const ChatStatsSource> coreChatStatsSource() {
    return std::make_shared<CoreChatStatsSource>();
}

}  // namespace vibeloom::app
