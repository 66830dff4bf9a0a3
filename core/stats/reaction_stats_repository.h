#pragma once
// A chat's totals, message share and per-kind reaction rankings. Every
// function is synchronous, opens its own read-only connection(s) and closes
// them before returning, so several may run at once on different threads.
//
// Chat id -1 is the demo chat: answered from the demo tables, no database.
// Store failures throw DomainError: 900 when the store cannot be opened,
// else the failing statement's prepare code (listed per function). A step
// that fails part-way ends reading; the rows read so far are the result.
// Limits outside 0...INT32_MAX and negative maxRows / minMessages throw
// std::invalid_argument before anything is opened.
// `database` empty means the default Messages path. A period other than all
// time counts only the rows dated within it (see each function). Members are
// named through `names`, the load's display names.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/display_names.h"
#include "stats/count_maps.h"
#include "stats/reaction_kind.h"
#include "stats/stats_period.h"
#include "stats/stats_ranking.h"
#include "stats/stats_rows.h"
#include "store/messages_source.h"

namespace vibeloom::inline stats::ReactionStatsRepository {

// Ordinary messages of the chat (prepare code 121).
int64_t totalMessages(int64_t chatId, const MessagesSource& database = {},
                      const StatsPeriod& period = {});

// Reactions of codes 2000...2005 (prepare code 120).
int64_t totalReactions(int64_t chatId, const MessagesSource& database = {},
                       const StatsPeriod& period = {});

// Display name -> ordinary messages; handles that resolve to one name are
// summed (prepare code 130).
CountsByName messagesPerPerson(int64_t chatId, const DisplayNames& names,
                               const MessagesSource& database = {}, const StatsPeriod& period = {});

// The screen passes maxRows 50, minMessages 5.
std::vector<ShareRow> messageShare(int64_t chatId, const DisplayNames& names, int64_t maxRows,
                                   int64_t minMessages, const MessagesSource& database = {},
                                   const StatsPeriod& period = {});

// Kind -> giver -> reactions, whatever they point at (prepare code 401).
CountsByKind reactionsGivenByKind(int64_t chatId, const DisplayNames& names,
                                  const MessagesSource& database = {},
                                  const StatsPeriod& period = {});

// The screen passes displayOrder, 10, 30.
RatiosByKind givenRatios(int64_t chatId, const DisplayNames& names,
                         std::span<const ReactionKind> kinds, int64_t maxRows, int64_t minMessages,
                         const MessagesSource& database = {}, const StatsPeriod& period = {});

// The strings that may equal a reaction target's message guid, in the order
// they are tried, each once.
std::vector<std::string> targetGuidCandidates(std::string_view associatedGuid);

// Candidate guid -> sender over the messageLimit newest ordinary messages,
// with a period those dated before its end, however early, so a reaction
// finds a target written long before it (prepare code 301).
SendersByGuid messageSenderByGuid(int64_t chatId, const DisplayNames& names, int64_t messageLimit,
                                  const MessagesSource& database = {},
                                  const StatsPeriod& period = {});

// Kind -> receiver -> reactions, over the reactionLimit newest reactions (in
// the period) whose target is among the messageLimit newest messages (before
// the period's end) (prepare codes 301, 302).
CountsByKind reactionsReceivedByKind(int64_t chatId, const DisplayNames& names,
                                     int64_t reactionLimit, int64_t messageLimit,
                                     const MessagesSource& database = {},
                                     const StatsPeriod& period = {});

// The same over a sender map the caller read already (prepare code 302).
CountsByKind reactionsReceivedByKind(int64_t chatId, const SendersByGuid& senders,
                                     int64_t reactionLimit, const MessagesSource& database = {},
                                     const StatsPeriod& period = {});

// The screen passes displayOrder, 10, 30, 50000, 50000.
RatiosByKind receivedRatios(int64_t chatId, const DisplayNames& names,
                            std::span<const ReactionKind> kinds, int64_t maxRows,
                            int64_t minMessages, int64_t reactionLimit, int64_t messageLimit,
                            const MessagesSource& database = {}, const StatsPeriod& period = {});

}  // namespace vibeloom::inline stats::ReactionStatsRepository
