/*
 * Answers one chat's statistics from the first source that can give the result: rows already read
 * in one pass, then scans shared between operations, then a repository statement. Message counts
 * and given reactions feed the totals, shares and given ratios; received ratios and advanced
 * statistics also need the sender of each message. For those, the pass's newest senders are tried
 * first and a guid map is built when they don't settle the limit. Shared results stay inside the
 * load and go out by reference or pointer, so they must not be used after it is destroyed.
 */
#include "stats/chat_stats_load.h"

#include <algorithm>

#include "demo/demo_data.h"
#include "errors/domain_error.h"
#include "stats/advanced_verdicts.h"
#include "stats/premium_stats_repository.h"
#include "stats/query_limits.h"
#include "stats/reaction_stats_repository.h"

namespace vibeloom::inline stats {
namespace {

// A shared sender scan fails with these, and each operation turns them into
// its own codes: the stage tells open from statement failures.
constexpr StoreErrorCodes kSharedScanCodes{ErrorCode::sharedScanOpen, ErrorCode::sharedScanPrepare};

// The codes the repositories raise for their sender maps.
constexpr StoreErrorCodes kRankingSenderCodes{ErrorCode::reactionStatsOpen,
                                              ErrorCode::rankingSendersPrepare};
constexpr StoreErrorCodes kAdvancedSenderCodes{ErrorCode::advancedStatsOpen,
                                               ErrorCode::advancedSendersPrepare};

// Later code tells the two limits apart by their field, so a swapped pair is put right here: {500,
// 200} becomes {200, 500}. Equal limits stay equal.
SenderMapLimits ordered(SenderMapLimits limits) {
    return {std::min(limits.smaller, limits.larger), std::max(limits.smaller, limits.larger)};
}

template <typename Counts>
int64_t sum(const Counts& counts) {
    int64_t total = 0;
    for (const auto& [key, count] : counts) total += count;
    return total;
}

// The caller must hold ownScansMutex_. The returned reference stays good after the lock is
// released, because entries are not erased and each scan sits at a fixed heap address.
template <typename T>
SharedScan<T>& scanAt(std::map<int32_t, std::unique_ptr<SharedScan<T>>>& scans, int32_t limit) {
    auto& scan = scans[limit];
    if (!scan)
        scan = std::make_unique<SharedScan<T>>();
    return *scan;
}

// Any code other than the shared open code becomes codes.prepare; kind and message are carried
// over. A new error is built, so callers sharing one failure can each put their own codes on it.
DomainError withCodes(const DomainError& error, StoreErrorCodes codes) {
    return DomainError(error.code() == kSharedScanCodes.open ? codes.open : codes.prepare,
                       error.kind(), error.message());
}

}  // namespace

ChatStatsLoad::ChatStatsLoad(int64_t chatId, DisplayNames names, MessagesSource database,
                             SenderMapLimits senderLimits, StatsPeriod period)
    : chatId_(chatId),
      names_(std::move(names)),
      database_(std::move(database)),
      senderLimits_(ordered(senderLimits)),
      period_(period) {}

// The totals count the very rows their scans group, so they are the sums of
// the groups. A count reads fewer columns and tables than its scan and may
// still succeed where the scan failed, so after a failure it runs on its own:
// its value or its own error, as before.
int64_t ChatStatsLoad::totalMessages() {
    try {
        return sum(messagesPerPerson());
    } catch (const DomainError&) {
        return ReactionStatsRepository::totalMessages(chatId_, database_, period_);
    }
}

int64_t ChatStatsLoad::totalReactions() {
    try {
        // Adds up over kinds and then givers: {A: 2, B: 1} under one kind and {A: 4} under another
        // give 7.
        int64_t total = 0;
        for (const auto& [kind, givers] : reactionsGivenByKind()) total += sum(givers);
        return total;
    } catch (const DomainError&) {
        return ReactionStatsRepository::totalReactions(chatId_, database_, period_);
    }
}

// A failed read leaves every operation to its own statements, which fail or
// not as they would without the read.
const ChatRowPass* ChatStatsLoad::rows() {
    if (chatId_ == demo::kDemoChatId)
        return nullptr;
    const std::optional<ChatRowPass>& rows = rows_.get([&]() -> std::optional<ChatRowPass> {
        try {
            return ChatRowPass::read(chatId_, names_, database_, period_);
        } catch (const DomainError&) {
            // Caught inside the scan, the failure becomes an ordinary empty result, so callers get
            // nullptr rather than an exception and go on to their own statements.
            return std::nullopt;
        }
    });
    // Points into the result held by rows_, not at a copy.
    return rows ? &*rows : nullptr;
}

const CountsByName& ChatStatsLoad::messagesPerPerson() {
    if (const ChatRowPass* pass = rows())
        return pass->messagesPerPerson();
    return messageCounts_.get([&] {
        return ReactionStatsRepository::messagesPerPerson(chatId_, names_, database_, period_);
    });
}

const CountsByKind& ChatStatsLoad::reactionsGivenByKind() {
    if (const ChatRowPass* pass = rows())
        return pass->reactionsGivenByKind();
    return reactionsGiven_.get([&] {
        return ReactionStatsRepository::reactionsGivenByKind(chatId_, names_, database_, period_);
    });
}

const SendersByGuid& ChatStatsLoad::messageSenders(int64_t messageLimit, StoreErrorCodes codes) {
    // Checked ahead of the demo test and outside the try, so a bad limit throws
    // std::invalid_argument for the demo chat too and is not recoded.
    const int32_t limit = query_limits::sqlLimit(messageLimit, "messageLimit");
    if (chatId_ == demo::kDemoChatId)
        return noSenders_;
    try {
        return sendersAt(limit);
    } catch (const DomainError& error) {
        throw withCodes(error, codes);
    }
}

// Tries the pass, then the pair of maps read together, then a scan for this limit alone. Errors
// leave here with the shared codes, which messageSenders translates.
const SendersByGuid& ChatStatsLoad::sendersAt(int32_t limit) {
    if (const ChatRowPass* pass = rows()) {
        SharedScan<std::optional<SendersByGuid>>* scan = nullptr;
        {
            // The lock covers just the lookup in the map. Holding it during the scan would make
            // requests for other limits wait as well.
            threads::MutexLock lock(ownScansMutex_);
            scan = &scanAt(passSenders_, limit);
        }
        // An empty optional means the pass cannot answer this limit, and the search goes on below.
        if (const auto& senders = scan->get([&] { return pass->senders(limit); }))
            return *senders;
    }
    // With limits {200, 500}, 500 gets maps.larger, 200 gets maps.smaller if it is there and
    // otherwise a scan of its own, and 300 skips this block.
    if (limit == senderLimits_.larger || limit == senderLimits_.smaller) {
        const SenderMaps& maps = senderMaps_.get([&] {
            return readSenderMaps(chatId_, names_, senderLimits_, kSharedScanCodes, database_,
                                  period_);
        });
        if (limit == senderLimits_.larger)
            return maps.larger;
        if (maps.smaller)
            return *maps.smaller;
    }
    return scanOfItsOwn(limit).get([&] {
        return readMessageSenders(chatId_, names_, limit, kSharedScanCodes, database_, period_);
    });
}

void ChatStatsLoad::sendersAhead() {
    // When the pass's newest senders settle the larger limit, no guid map is built here.
    if (const ChatRowPass* pass = rows(); pass && passSendersAt(*pass, senderLimits_.larger))
        return;
    try {
        // The codes passed here don't matter, as the error is dropped.
        messageSenders(senderLimits_.larger, kSharedScanCodes);
    } catch (const DomainError&) {
    }
}

std::optional<ChatRowPass::SendersAt> ChatStatsLoad::passSendersAt(const ChatRowPass& pass,
                                                                   int32_t limit) {
    if (limit != senderLimits_.larger && limit != senderLimits_.smaller)
        return std::nullopt;
    // Taken at the larger limit whichever limit was asked for, so both limits share one list;
    // pass.answers then decides whether that list will do for this limit.
    const auto& senders =
        newestSenders_.get([&] { return pass.newestSenders(senderLimits_.larger); });
    if (!senders || !pass.answers(*senders, limit))
        return std::nullopt;
    return ChatRowPass::SendersAt{*senders, limit};
}

SharedScan<SendersByGuid>& ChatStatsLoad::scanOfItsOwn(int32_t limit) {
    threads::MutexLock lock(ownScansMutex_);
    return scanAt(ownScans_, limit);
}

std::vector<ShareRow> ChatStatsLoad::messageShare(int64_t maxRows, int64_t minMessages) {
    // Arguments are checked before the counts are fetched, so a bad one throws without touching
    // the database.
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    return buildMessageShare(messagesPerPerson(), maxRows, minMessages);
}

RatiosByKind ChatStatsLoad::givenRatios(std::span<const ReactionKind> kinds, int64_t maxRows,
                                        int64_t minMessages) {
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    // C++ leaves the evaluation order of arguments open, so two calls inside the argument list
    // could fail in either order.
    const CountsByKind& given = reactionsGivenByKind();  // first, for the first error
    return buildRatioRankings(given, messagesPerPerson(), kinds, maxRows, minMessages,
                              RatioDirection::given);
}

RatiosByKind ChatStatsLoad::receivedRatios(std::span<const ReactionKind> kinds, int64_t maxRows,
                                           int64_t minMessages, int64_t reactionLimit,
                                           int64_t messageLimit) {
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    const int32_t limit = query_limits::sqlLimit(reactionLimit, "reactionLimit");
    const ChatRowPass* pass = rows();
    std::optional<CountsByKind> received;
    if (pass) {
        // Without a pass this limit check is skipped, but messageSenders below makes the same one.
        if (const auto at =
                passSendersAt(*pass, query_limits::sqlLimit(messageLimit, "messageLimit")))
            received = pass->reactionsReceivedByKind(*at, limit);
    }
    if (received) {
        return buildRatioRankings(*received, messagesPerPerson(), kinds, maxRows, minMessages,
                                  RatioDirection::received);
    }
    const SendersByGuid& senders = messageSenders(messageLimit, kRankingSenderCodes);
    // The pass gets a second try with the full guid map; if it still gives nothing, the repository
    // statement runs with the same map.
    if (pass)
        received = pass->reactionsReceivedByKind(senders, limit);
    if (!received) {
        received = ReactionStatsRepository::reactionsReceivedByKind(chatId_, senders, reactionLimit,
                                                                    database_, period_);
    }
    return buildRatioRankings(*received, messagesPerPerson(), kinds, maxRows, minMessages,
                              RatioDirection::received);
}

std::vector<PremiumStat> ChatStatsLoad::advancedStats(int64_t reactionLimit, int64_t messageLimit,
                                                      text::NameInsertion insert) {
    const int32_t limit = query_limits::sqlLimit(reactionLimit, "reactionLimit");
    const ChatRowPass* pass = rows();
    // Kept apart because the pass may answer one and not the other; whatever is already filled is
    // not computed again below.
    std::optional<std::vector<PremiumStatsRepository::DirectedEdge>> laughs;
    std::optional<PremiumStatsRepository::ReactionAggregates> aggregates;
    if (pass) {
        if (const auto at =
                passSendersAt(*pass, query_limits::sqlLimit(messageLimit, "messageLimit"))) {
            laughs = pass->laughEdges(*at, limit);
            aggregates = pass->reactionAggregates(*at, limit);
        }
    }
    // Both must be present to do without the guid map.
    if (laughs && aggregates)
        return advanced_stat_rules::verdicts(*laughs, *aggregates, messagesPerPerson(), insert);
    const SendersByGuid& senders = messageSenders(messageLimit, kAdvancedSenderCodes);
    if (pass && !laughs)
        laughs = pass->laughEdges(senders, limit);
    if (!laughs) {
        laughs = PremiumStatsRepository::laughEdges(chatId_, names_, senders, 1, reactionLimit,
                                                    database_, period_);
    }
    // Aggregates come after the laugh edges, and message counts last, which settles whose error
    // surfaces when several reads would fail.
    if (pass && !aggregates)
        aggregates = pass->reactionAggregates(senders, limit);
    if (!aggregates) {
        aggregates = PremiumStatsRepository::reactionAggregates(chatId_, names_, senders,
                                                                reactionLimit, database_, period_);
    }
    return advanced_stat_rules::verdicts(*laughs, *aggregates, messagesPerPerson(), insert);
}

}  // namespace vibeloom::inline stats
