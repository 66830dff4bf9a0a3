#include "detail/chat_stats_source.h"

#include "activity/activity_repository.h"
#include "stats/chat_detail_arguments.h"
#include "stats/chat_stats_load.h"
#include "stats/chat_years.h"
#include "stats/reaction_kind.h"
#include "text/name_insertion.h"

namespace vibeloom::app {
namespace {

using namespace chat_detail;

// The screen's calls on one ChatStatsLoad: each distinct scan runs once for all of them.
class CoreDetailLoad final : public DetailLoad {
  public:
    CoreDetailLoad(int64_t chatId, const DisplayNames& names, const MessagesSource& database,
                   const StatsPeriod& period)
        : chatId_(chatId),
          database_(database),
          period_(period),
          load_(
              std::make_shared<ChatStatsLoad>(chatId, names, database, kSenderMapLimits, period)) {}

    ChatSummary summary() override {
        ChatSummary summary;
        summary.totalMessages = load_->totalMessages();
        summary.totalReactions = load_->totalReactions();
        summary.messageShare = load_->messageShare(kShareMaxRows, kShareMinMessages);
        return summary;
    }
    RatiosByKind givenRatios() override {
        return load_->givenRatios(reaction_kind::displayOrder, kRankingMaxRows,
                                  kRankingMinMessages);
    }
    RatiosByKind receivedRatios() override {
        return load_->receivedRatios(reaction_kind::displayOrder, kRankingMaxRows,
                                     kRankingMinMessages, kReceivedReactionLimit,
                                     kReceivedMessageLimit);
    }
    std::vector<PremiumStat> advancedStats() override {
        return load_->advancedStats(kAdvancedReactionLimit, kAdvancedMessageLimit,
                                    text::isolatedName);
    }
    // The first wave's two scans and the second wave's sender maps: none
    // needs another's result.
    std::vector<std::function<void()>> scansAhead() override {
        return {
            ahead([](ChatStatsLoad& l) { l.messagesPerPerson(); }),
            ahead([](ChatStatsLoad& l) { l.reactionsGivenByKind(); }),
            ahead([](ChatStatsLoad& l) {
                l.messageSenders(kSenderMapLimits.larger,
                                 {ErrorCode::unreported, ErrorCode::unreported});
            }),
        };
    }
    std::optional<std::vector<int>> messageYears() override {
        return chatMessageYears(chatId_, PeriodCalendar(), database_);
    }
    std::optional<ChatActivity> activity() override {
        return ActivityRepository::chatActivity(chatId_, load_->names(), database_, period_);
    }

  private:
    template <typename Scan>
    std::function<void()> ahead(Scan scan) const {
        return [load = load_, scan] {
            try {
                scan(*load);
            } catch (...) {
                // Kept by the load: the call that needs the scan reports it.
            }
        };
    }

    const int64_t chatId_;
    const MessagesSource database_;
    const StatsPeriod period_;
    // Shared with the scans ahead, which may outlive this object's other users.
    const std::shared_ptr<ChatStatsLoad> load_;
};

class CoreChatStatsSource final : public ChatStatsSource {
  public:
    std::shared_ptr<DetailLoad> openLoad(int64_t chatId, const DisplayNames& names,
                                         const MessagesSource& database,
                                         const StatsPeriod& period) const override {
        return std::make_shared<CoreDetailLoad>(chatId, names, database, period);
    }
};

}  // namespace

std::shared_ptr<const ChatStatsSource> coreChatStatsSource() {
    return std::make_shared<CoreChatStatsSource>();
}

}  // namespace vibeloom::app
