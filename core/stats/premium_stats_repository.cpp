/*
 * Turns a chat's reactions into verdicts by first mapping message guids to their senders, then
 * resolving each reaction's target guid through that map. computeAdvancedStats reads the map once
 * and hands it to laughEdges and reactionAggregates, adds the message counts per person and passes
 * the lot to the verdict rules. The steps run one after another on separate connections, so
 * messages arriving in between may show up in the later ones only. The demo chat needs no branch
 * in computeAdvancedStats because each step answers for it.
 */
#include "stats/premium_stats_repository.h"

#include <algorithm>

#include "demo/demo_data.h"
#include "stats/advanced_verdicts.h"
#include "stats/demo_stats.h"
#include "stats/display_name_memo.h"
#include "stats/message_senders.h"
#include "stats/period_filter.h"
#include "stats/query_limits.h"
#include "stats/reaction_stats_repository.h"
#include "stats/stats_sql.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats::PremiumStatsRepository {
namespace {

bool isDemo(int64_t chatId) {
    return chatId == demo::kDemoChatId;
}

// "Me" for the user's own reaction, else the reactor's handle's display name.
const std::string& reactorName(const Statement& statement, int fromMeColumn, int handleColumn,
                               DisplayNameMemo& memo, std::string& scratch) {
    // The sender flag wins over the handle. A null handle becomes "Unknown" before the name
    // lookup, so such reactors are tallied together.
    if (statement.columnInt64(fromMeColumn) == 1)
        return memo.displayName("Me");
    return memo.displayName(statement.columnTextView(handleColumn, scratch).value_or("Unknown"));
}

}  // namespace

// Flattens the nested map and drops weak links: with minCount 2, a giver with counts 3 and 1
// yields one edge. A link from a person to themselves is kept like any other, and the order
// follows the hash maps.
std::vector<DirectedEdge> edgeList(const std::unordered_map<std::string, CountsByName>& links,
                                   int64_t minCount) {
    std::vector<DirectedEdge> edges;
    for (const auto& [from, targets] : links) {
        for (const auto& [to, count] : targets) {
            if (count >= minCount)
                edges.push_back({from, to, count});
        }
    }
    return edges;
}

SendersByGuid messageSenderByGuid(int64_t chatId, const DisplayNames& names, int64_t messageLimit,
                                  const MessagesSource& database, const StatsPeriod& period) {
    // Checked ahead of the demo branch, so a bad limit throws for the demo chat too.
    const int32_t limit = query_limits::sqlLimit(messageLimit, "messageLimit");
    // An empty map is enough here: the demo branches below return before they look at senders.
    if (isDemo(chatId))
        return {};
    return readMessageSenders(chatId, names, limit,
                              {ErrorCode::advancedStatsOpen, ErrorCode::advancedSendersPrepare},
                              database, period);
}

std::vector<DirectedEdge> laughEdges(int64_t chatId, const DisplayNames& names,
                                     const SendersByGuid& senders, int64_t minCount,
                                     int64_t reactionLimit, const MessagesSource& database,
                                     const StatsPeriod& period) {
    const int32_t limit = query_limits::sqlLimit(reactionLimit, "reactionLimit");
    if (isDemo(chatId))
        return demo_stats::laughEdges(minCount);

    // Declared before the statement so that it is destroyed after it; a statement must not outlive
    // its connection.
    Connection connection =
        openMessagesStore(ErrorCode::advancedStatsOpen, "Unknown SQLite error", database);
    const PeriodFilter filter = PeriodFilter::within(period);
    // The row filter rewrites the text first, and its result must still hold the chat condition,
    // or the period filter throws.
    Statement statement = filter.prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::kLaughEdges, "r"), "r.date",
        ErrorCode::laughEdgesPrepare, chatId);
    // Kind and limit sit at 2 and 3 for all time, at 6 and 7 with a period.
    statement.bindInt(filter.position(2), reaction_kind::rawValue(ReactionKind::laughed));
    statement.bindInt(filter.position(3), limit);
    std::unordered_map<std::string, CountsByName> links;
    DisplayNameMemo memo(names);
    std::string guidScratch, handleScratch;
    while (statement.step()) {
        const std::optional<std::string_view> guid = statement.columnTextView(0, guidScratch);
        if (!guid)
            continue;
        // The handle has its own scratch string because the guid view, which may rest on
        // guidScratch, is still needed on the next line.
        const std::string& reactor = reactorName(statement, 1, 2, memo, handleScratch);
        // A laugh at a message outside the sender map is dropped after the query's limit has
        // counted it, so fewer than reactionLimit laughs may end up in the links.
        if (const std::string* target = target_guid::findSender(senders, *guid))
            links[reactor][*target] += 1;
    }
    return edgeList(links, minCount);
}

ReactionAggregates reactionAggregates(int64_t chatId, const DisplayNames& names,
                                      const SendersByGuid& senders, int64_t reactionLimit,
                                      const MessagesSource& database, const StatsPeriod& period) {
    const int32_t limit = query_limits::sqlLimit(reactionLimit, "reactionLimit");
    if (isDemo(chatId))
        return demo_stats::reactionAggregates();

    Connection connection =
        openMessagesStore(ErrorCode::advancedStatsOpen, "Unknown SQLite error", database);
    const PeriodFilter filter = PeriodFilter::within(period);
    Statement statement = filter.prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::reactionAggregates(), "r"),
        "r.date", ErrorCode::reactionAggregatesPrepare, chatId);
    statement.bindInt(filter.position(2), limit);
    ReactionAggregates aggregates;
    DisplayNameMemo memo(names);
    std::string guidScratch, handleScratch;
    while (statement.step()) {
        const std::optional<std::string_view> guid = statement.columnTextView(0, guidScratch);
        const std::optional<ReactionKind> kind =
            reaction_kind::fromRawValue(statement.columnInt64(1));
        // A null guid or a code that maps to no kind cannot be attributed, so the row is left out
        // of the total as well.
        if (!guid || !kind)
            continue;
        const std::string* target = target_guid::findSender(senders, *guid);
        if (!target)
            continue;
        const std::string& reactor = reactorName(statement, 2, 3, memo, handleScratch);
        // Tallies change only once the target is known, and then together. The sums over givers
        // and over receivers therefore both match the total: two laughs from one member at another
        // add 2 to each.
        aggregates.total += 1;
        aggregates.givenByPerson[reactor] += 1;
        aggregates.receivedByPerson[*target] += 1;
        aggregates.givenByPersonAndKind[reactor][*kind] += 1;
    }
    return aggregates;
}

std::vector<PremiumStat> computeAdvancedStats(int64_t chatId, const DisplayNames& names,
                                              int64_t reactionLimit, int64_t messageLimit,
                                              const MessagesSource& database,
                                              text::NameInsertion insert,
                                              const StatsPeriod& period) {
    // Results are ignored; the calls are made for their exceptions. Without them a bad
    // reactionLimit would surface only after the sender map had been read.
    query_limits::sqlLimit(reactionLimit, "reactionLimit");
    query_limits::sqlLimit(messageLimit, "messageLimit");
    const SendersByGuid senders =
        messageSenderByGuid(chatId, names, messageLimit, database, period);
    // A minimum of 1 keeps each link found in the store, since a stored count starts at 1.
    const std::vector<DirectedEdge> laughs =
        laughEdges(chatId, names, senders, 1, reactionLimit, database, period);
    const ReactionAggregates aggregates =
        reactionAggregates(chatId, names, senders, reactionLimit, database, period);
    // This count takes no limit: it covers the whole period, while the reactions above are capped
    // at the newest ones.
    const CountsByName messages =
        ReactionStatsRepository::messagesPerPerson(chatId, names, database, period);
    return advanced_stat_rules::verdicts(laughs, aggregates, messages, insert);
}

}  // namespace vibeloom::inline stats::PremiumStatsRepository
