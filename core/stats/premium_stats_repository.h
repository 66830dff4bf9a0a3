#pragma once
// The six advanced verdicts of a chat and the reaction queries behind them.
// Functions are synchronous; each opens and closes its own read-only
// connection. Chat id -1 is the demo chat: answered from the demo tables,
// no database. Store failures throw DomainError: 9200 when the store cannot
// be opened (messagesPerPerson keeps its own 900), else the failing
// statement's prepare code. Limits outside 0...INT32_MAX throw
// std::invalid_argument before anything is opened. A period other than all
// time counts the reactions given within it; their targets may be older.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "contacts/display_names.h"
#include "stats/advanced_stat_inputs.h"
#include "stats/count_maps.h"
#include "stats/premium_stat.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"
#include "text/name_insertion.h"

namespace vibeloom::inline stats::PremiumStatsRepository {

// Six verdicts in PremiumStat::Kind order, or the first error of its steps
// (nothing partial). The screen passes 120000 and 120000, and isolated names.
std::vector<PremiumStat> computeAdvancedStats(int64_t chatId, const DisplayNames& names,
                                              int64_t reactionLimit, int64_t messageLimit,
                                              const MessagesSource& database = {},
                                              text::NameInsertion insert = text::plainName,
                                              const StatsPeriod& period = {});

// Candidate guid -> sender over the messageLimit newest ordinary messages,
// with a period those dated before its end (prepare code 9203).
SendersByGuid messageSenderByGuid(int64_t chatId, const DisplayNames& names, int64_t messageLimit,
                                  const MessagesSource& database = {},
                                  const StatsPeriod& period = {});

// Laugh links with count >= minCount from the reactionLimit newest laughs
// whose target is in senders; order not fixed (prepare code 9202).
std::vector<DirectedEdge> laughEdges(int64_t chatId, const DisplayNames& names,
                                     const SendersByGuid& senders, int64_t minCount,
                                     int64_t reactionLimit, const MessagesSource& database = {},
                                     const StatsPeriod& period = {});

// The links laugher -> target -> count with count >= minCount as edges.
std::vector<DirectedEdge> edgeList(const std::unordered_map<std::string, CountsByName>& links,
                                   int64_t minCount);

// The reactionLimit newest reactions whose target is in senders, summed
// (prepare code 9210). A reaction whose target is not found counts nowhere.
ReactionAggregates reactionAggregates(int64_t chatId, const DisplayNames& names,
                                      const SendersByGuid& senders, int64_t reactionLimit,
                                      const MessagesSource& database = {},
                                      const StatsPeriod& period = {});

}  // namespace vibeloom::inline stats::PremiumStatsRepository
