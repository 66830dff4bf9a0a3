#pragma once
// One load of one chat's detail statistics: the screen's operations with the
// values and errors of the repository functions of the same names, from one
// read of the chat's rows (ChatRowPass); a window that read cannot fix runs
// its own statement. Should that read fail, each distinct scan the operations
// share runs once instead, and fails as the operations would on their own. Message counts are read
// once for all and the reactions given once for the total and the ranking, so neither total needs a
// count of its own; the sender map is read once at the larger limit and the smaller limit is
// answered from it where that is the very same map. Operations may run on several threads at once;
// one that needs a scan another is running waits for it. A failed shared scan fails every operation
// that needs it, each with its own error code. A load keeps its results until it is destroyed and
// never shares them with another load: make a new one for every load.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "stats/chat_row_pass.h"
#include "stats/count_maps.h"
#include "stats/message_senders.h"
#include "stats/premium_stat.h"
#include "stats/reaction_kind.h"
#include "stats/sender_maps.h"
#include "stats/shared_scan.h"
#include "stats/stats_period.h"
#include "stats/stats_ranking.h"
#include "stats/stats_rows.h"
#include "store/messages_source.h"
#include "text/name_insertion.h"
#include "threads/mutex.h"

namespace vibeloom::inline stats {

class ChatStatsLoad {
  public:
    // senderLimits: the two message limits this load's sender maps are asked
    // for (any other limit gets a scan of its own, once). `database` empty
    // means the default Messages path. Every operation covers `period` and
    // names members through `names`.
    ChatStatsLoad(int64_t chatId, DisplayNames names, MessagesSource database,
                  SenderMapLimits senderLimits, StatsPeriod period = {});
    ChatStatsLoad(const ChatStatsLoad&) = delete;
    ChatStatsLoad& operator=(const ChatStatsLoad&) = delete;

    int64_t chatId() const { return chatId_; }
    const MessagesSource& database() const { return database_; }
    const StatsPeriod& period() const { return period_; }
    const DisplayNames& names() const { return names_; }

    // As ReactionStatsRepository's functions of the same names.
    int64_t totalMessages();
    int64_t totalReactions();
    const CountsByName& messagesPerPerson();
    const CountsByKind& reactionsGivenByKind();
    // As readMessageSenders at messageLimit, failing with `codes`; a limit
    // outside 0...INT32_MAX throws std::invalid_argument. The demo chat has none.
    const SendersByGuid& messageSenders(int64_t messageLimit, StoreErrorCodes codes);
    // Reads what the received rankings and the advanced statistics need of
    // the senders at the larger limit, so that another thread can do it
    // first; failures are left to those operations.
    void sendersAhead();

    // As ReactionStatsRepository's functions of the same names.
    std::vector<ShareRow> messageShare(int64_t maxRows, int64_t minMessages);
    RatiosByKind givenRatios(std::span<const ReactionKind> kinds, int64_t maxRows,
                             int64_t minMessages);
    RatiosByKind receivedRatios(std::span<const ReactionKind> kinds, int64_t maxRows,
                                int64_t minMessages, int64_t reactionLimit, int64_t messageLimit);
    // As PremiumStatsRepository::computeAdvancedStats.
    std::vector<PremiumStat> advancedStats(int64_t reactionLimit, int64_t messageLimit,
                                           text::NameInsertion insert = text::plainName);

  private:
    // nullptr for the demo chat and when the read failed.
    const ChatRowPass* rows();
    const SendersByGuid& sendersAt(int32_t limit);
    // The pass's own senders at one of senderLimits_, where it fixes them.
    std::optional<ChatRowPass::SendersAt> passSendersAt(const ChatRowPass& pass, int32_t limit);
    SharedScan<SendersByGuid>& scanOfItsOwn(int32_t limit);

    const int64_t chatId_;
    const DisplayNames names_;
    const MessagesSource database_;
    const SenderMapLimits senderLimits_;
    const StatsPeriod period_;
    const SendersByGuid noSenders_;
    SharedScan<std::optional<ChatRowPass>> rows_;
    SharedScan<std::optional<ChatRowPass::NewestSenders>> newestSenders_;
    SharedScan<CountsByName> messageCounts_;
    SharedScan<CountsByKind> reactionsGiven_;
    SharedScan<SenderMaps> senderMaps_;
    threads::Mutex ownScansMutex_;
    std::map<int32_t, std::unique_ptr<SharedScan<SendersByGuid>>> ownScans_
        GUARDED_BY(ownScansMutex_);
    std::map<int32_t, std::unique_ptr<SharedScan<std::optional<SendersByGuid>>>> passSenders_
        GUARDED_BY(ownScansMutex_);
};

}  // namespace vibeloom::inline stats
