#include "detail/chat_stats_source.h"

#include <memory>

#include "activity/activity_repository.h"
#include "stats/chat_detail_arguments.h"
#include "stats/chat_stats_load.h"
#include "stats/chat_years.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_kind.h"
#include "stats/reaction_stats_repository.h"

namespace vibeloom::app {
namespace {

namespace Reactions = ReactionStatsRepository;

using namespace chat_detail;

// The screen's calls on one load: each distinct scan runs once for all of them.
ChatStatsSource loadSource(const std::shared_ptr<ChatStatsLoad>& load) {
    ChatStatsSource source;
    source.summary = [load](int64_t, const ChatStatsSource::Database&) {
        ChatSummary summary;
        summary.totalMessages = load->totalMessages();
        summary.totalReactions = load->totalReactions();
        summary.messageShare = load->messageShare(kShareMaxRows, kShareMinMessages);
        return summary;
    };
    source.givenRatios = [load](int64_t, const ChatStatsSource::Database&) {
        return load->givenRatios(reaction_kind::displayOrder, kRankingMaxRows, kRankingMinMessages);
    };
    source.receivedRatios = [load](int64_t, const ChatStatsSource::Database&) {
        return load->receivedRatios(reaction_kind::displayOrder, kRankingMaxRows,
                                    kRankingMinMessages, kReceivedReactionLimit,
                                    kReceivedMessageLimit);
    };
    source.advancedStats = [load](int64_t, const ChatStatsSource::Database&) {
        return load->advancedStats(kAdvancedReactionLimit, kAdvancedMessageLimit,
                                   text::isolatedName);
    };
    // The first wave's two scans and the second wave's sender maps: none
    // needs another's result.
    auto ahead = [load](auto scan) {
        return [load, scan] {
            try {
                scan(*load);
            } catch (...) {
                // Kept by the load: the call that needs the scan reports it.
            }
        };
    };
    source.scansAhead = {
        ahead([](ChatStatsLoad& l) { l.messagesPerPerson(); }),
        ahead([](ChatStatsLoad& l) { l.reactionsGivenByKind(); }),
        ahead([](ChatStatsLoad& l) {
            l.messageSenders(kSenderMapLimits.larger,
                             {ErrorCode::unreported, ErrorCode::unreported});
        }),
    };
    return source;
}

}  // namespace

ChatStatsSource coreChatStatsSource() {
    ChatStatsSource source;
    source.summary = [](int64_t chatId, const ChatStatsSource::Database& database) {
        ChatSummary summary;
        summary.totalMessages = Reactions::totalMessages(chatId, database);
        summary.totalReactions = Reactions::totalReactions(chatId, database);
        summary.messageShare =
            Reactions::messageShare(chatId, kShareMaxRows, kShareMinMessages, database);
        return summary;
    };
    source.givenRatios = [](int64_t chatId, const ChatStatsSource::Database& database) {
        return Reactions::givenRatios(chatId, reaction_kind::displayOrder, kRankingMaxRows,
                                      kRankingMinMessages, database);
    };
    source.receivedRatios = [](int64_t chatId, const ChatStatsSource::Database& database) {
        return Reactions::receivedRatios(chatId, reaction_kind::displayOrder, kRankingMaxRows,
                                         kRankingMinMessages, kReceivedReactionLimit,
                                         kReceivedMessageLimit, database);
    };
    source.advancedStats = [](int64_t chatId, const ChatStatsSource::Database& database) {
        return PremiumStatsRepository::computeAdvancedStats(
            chatId, kAdvancedReactionLimit, kAdvancedMessageLimit, database, text::isolatedName);
    };
    source.forOneLoad = [](int64_t chatId, const ChatStatsSource::Database& database,
                           const StatsPeriod& period) {
        return loadSource(
            std::make_shared<ChatStatsLoad>(chatId, database, kSenderMapLimits, period));
    };
    source.messageYears = [](int64_t chatId, const ChatStatsSource::Database& database) {
        return chatMessageYears(chatId, PeriodCalendar(), database);
    };
    source.activity = [](int64_t chatId, const ChatStatsSource::Database& database,
                         const StatsPeriod& period) {
        return ActivityRepository::chatActivity(chatId, database, period);
    };
    return source;
}

ChatStatsSource sourceForOneLoad(const ChatStatsSource& source, int64_t chatId,
                                 const ChatStatsSource::Database& database,
                                 const StatsPeriod& period) {
    return source.forOneLoad ? source.forOneLoad(chatId, database, period) : source;
}

}  // namespace vibeloom::app
