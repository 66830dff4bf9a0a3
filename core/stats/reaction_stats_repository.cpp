/*
 * Answers a chat's statistics in two layers: functions that read counts from the store into maps
 * keyed by display name, and messageShare, givenRatios and receivedRatios, which combine those
 * maps into rankings. Given reactions need just the reactor, so SQL groups them. Received ones
 * need the author of the target message, so a guid-to-sender map is read first and each reaction
 * is looked up in it. Argument checks come before the demo branch, and that before any connection
 * is opened.
 */
#include "stats/reaction_stats_repository.h"

#include "demo/demo_data.h"
#include "stats/demo_stats.h"
#include "stats/display_name_memo.h"
#include "stats/message_senders.h"
#include "stats/period_filter.h"
#include "stats/query_limits.h"
#include "stats/stats_sql.h"
#include "stats/target_guid.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"

namespace vibeloom::inline stats::ReactionStatsRepository {
namespace {

bool isDemo(int64_t chatId) {
    return chatId == demo::kDemoChatId;
}

Connection openStore(const MessagesSource& database) {
    return openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error", database);
}

// Runs a statement that yields one number. The alias and the date column must name the same row,
// the one being counted, so that the row filter and the period apply to it. No row, as after a
// failed step, counts as 0.
int64_t countForChat(int64_t chatId, const char* sql, const char* alias, const char* dateColumn,
                     ErrorCode prepareCode, const MessagesSource& database,
                     const StatsPeriod& period) {
    Connection connection = openStore(database);
    Statement statement = PeriodFilter::within(period).prepare(
        connection, MessageRowFilter(connection).statement(sql, alias), dateColumn, prepareCode,
        chatId);
    return statement.step() ? statement.columnInt64(0) : 0;
}

}  // namespace

int64_t totalMessages(int64_t chatId, const MessagesSource& database, const StatsPeriod& period) {
    if (isDemo(chatId))
        return demo_stats::totalMessages();
    return countForChat(chatId, stats_sql::kTotalMessages, "m", "m.date",
                        ErrorCode::totalMessagesPrepare, database, period);
}

// The period is tested on the reaction's own date, so a reaction given within it counts even when
// its target message is older.
int64_t totalReactions(int64_t chatId, const MessagesSource& database, const StatsPeriod& period) {
    if (isDemo(chatId))
        return demo_stats::totalReactions();
    return countForChat(chatId, stats_sql::kTotalReactions, "r", "r.date",
                        ErrorCode::totalReactionsPrepare, database, period);
}

CountsByName messagesPerPerson(int64_t chatId, const DisplayNames& names,
                               const MessagesSource& database, const StatsPeriod& period) {
    if (isDemo(chatId))
        return demo_stats::messagesPerPerson();
    Connection connection = openStore(database);
    Statement statement = PeriodFilter::within(period).prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::kMessagesPerPerson), "m.date",
        ErrorCode::messagesPerPersonPrepare, chatId);
    CountsByName counts;
    DisplayNameMemo memo(names);
    std::string scratch;
    while (statement.step()) {
        // A null sender becomes "Unknown" before the lookup, so such rows share one entry.
        const std::string_view person = statement.columnTextView(0, scratch).value_or("Unknown");
        // Adds rather than assigns because rows come per handle: a member who writes from a phone
        // number (3 messages) and an e-mail address (4) gets 7 if both resolve to one name.
        counts[memo.displayName(person)] += statement.columnInt64(1);
    }
    return counts;
}

std::vector<ShareRow> messageShare(int64_t chatId, const DisplayNames& names, int64_t maxRows,
                                   int64_t minMessages, const MessagesSource& database,
                                   const StatsPeriod& period) {
    // Both are checked here because messagesPerPerson takes neither and would read the store
    // before a bad value was noticed.
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    return buildMessageShare(messagesPerPerson(chatId, names, database, period), maxRows,
                             minMessages);
}

// Needs no sender map and no limit: the target is never looked at, and the rows arrive already
// counted in column 2.
CountsByKind reactionsGivenByKind(int64_t chatId, const DisplayNames& names,
                                  const MessagesSource& database, const StatsPeriod& period) {
    if (isDemo(chatId))
        return demo_stats::givenByKind();
    Connection connection = openStore(database);
    Statement statement = PeriodFilter::within(period).prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::kReactionsGiven, "r"),
        "r.date", ErrorCode::reactionsGivenPrepare, chatId);
    CountsByKind given;
    DisplayNameMemo memo(names);
    std::string scratch;
    while (statement.step()) {
        const std::optional<ReactionKind> kind =
            reaction_kind::fromRawValue(statement.columnInt64(0));
        // Codes without a kind are skipped, so no entry is made for them.
        if (!kind)
            continue;
        const std::string_view person = statement.columnTextView(1, scratch).value_or("Unknown");
        // As with messages, two handles of one person add up under the shared name.
        given[*kind][memo.displayName(person)] += statement.columnInt64(2);
    }
    return given;
}

RatiosByKind givenRatios(int64_t chatId, const DisplayNames& names,
                         std::span<const ReactionKind> kinds, int64_t maxRows, int64_t minMessages,
                         const MessagesSource& database, const StatsPeriod& period) {
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    // Both maps must be built with the same names and period: the ranking joins them by display
    // name, and a ratio makes sense only over one span of time.
    const CountsByKind given = reactionsGivenByKind(chatId, names, database, period);
    const CountsByName messages = messagesPerPerson(chatId, names, database, period);
    return buildRatioRankings(given, messages, kinds, maxRows, minMessages, RatioDirection::given);
}

std::vector<std::string> targetGuidCandidates(std::string_view associatedGuid) {
    return target_guid::candidates(associatedGuid);
}

// Reads through the same helper as its namesake in PremiumStatsRepository, but reports failures
// under this repository's codes. The empty demo map matches no reaction, so demo totals have to
// come from the demo tables.
SendersByGuid messageSenderByGuid(int64_t chatId, const DisplayNames& names, int64_t messageLimit,
                                  const MessagesSource& database, const StatsPeriod& period) {
    const int32_t limit = query_limits::sqlLimit(messageLimit, "messageLimit");
    if (isDemo(chatId))
        return {};
    return readMessageSenders(chatId, names, limit,
                              {ErrorCode::reactionStatsOpen, ErrorCode::rankingSendersPrepare},
                              database, period);
}

CountsByKind reactionsReceivedByKind(int64_t chatId, const DisplayNames& names,
                                     int64_t reactionLimit, int64_t messageLimit,
                                     const MessagesSource& database, const StatsPeriod& period) {
    // Both limits are checked before the first read; otherwise a bad reactionLimit would be found
    // only after the sender map was built.
    query_limits::sqlLimit(reactionLimit, "reactionLimit");
    query_limits::sqlLimit(messageLimit, "messageLimit");
    if (isDemo(chatId))
        return demo_stats::receivedByKind();
    // The sender map is an argument, so it is read completely before the other overload opens its
    // connection.
    return reactionsReceivedByKind(
        chatId, messageSenderByGuid(chatId, names, messageLimit, database, period), reactionLimit,
        database, period);
}

// The map must come from the same chat and reach back before the period's start; a target missing
// from it makes the reaction vanish from the result without an error.
CountsByKind reactionsReceivedByKind(int64_t chatId, const SendersByGuid& senders,
                                     int64_t reactionLimit, const MessagesSource& database,
                                     const StatsPeriod& period) {
    const int32_t reactions = query_limits::sqlLimit(reactionLimit, "reactionLimit");
    if (isDemo(chatId))
        return demo_stats::receivedByKind();
    Connection connection = openStore(database);
    const PeriodFilter filter = PeriodFilter::within(period);
    Statement statement = filter.prepare(
        connection, MessageRowFilter(connection).statement(stats_sql::kReactionsReceived, "r"),
        "r.date", ErrorCode::reactionsReceivedPrepare, chatId);
    // The limit goes to 2 for all time and to 6 with a period.
    statement.bindInt(filter.position(2), reactions);
    CountsByKind received;
    std::string scratch;
    while (statement.step()) {
        const std::optional<std::string_view> guid = statement.columnTextView(0, scratch);
        const std::optional<ReactionKind> kind =
            reaction_kind::fromRawValue(statement.columnInt64(1));
        if (!guid || !kind)
            continue;
        // Counts for the author of the target message, not for the reactor. Rows dropped here have
        // already used up part of the limit.
        if (const std::string* target = target_guid::findSender(senders, *guid))
            received[*kind][*target] += 1;
    }
    return received;
}

RatiosByKind receivedRatios(int64_t chatId, const DisplayNames& names,
                            std::span<const ReactionKind> kinds, int64_t maxRows,
                            int64_t minMessages, int64_t reactionLimit, int64_t messageLimit,
                            const MessagesSource& database, const StatsPeriod& period) {
    // These two are checked here, the other two limits by reactionsReceivedByKind before it opens
    // anything, so bad arguments never cost a read.
    query_limits::nonNegative(maxRows, "maxRows");
    query_limits::nonNegative(minMessages, "minMessages");
    const CountsByKind received =
        reactionsReceivedByKind(chatId, names, reactionLimit, messageLimit, database, period);
    // Message counts are not limited while reactions are: with a reactionLimit of 50000 and 60000
    // reactions, 10000 stay out of the numerator but the messages still count in full.
    const CountsByName messages = messagesPerPerson(chatId, names, database, period);
    return buildRatioRankings(received, messages, kinds, maxRows, minMessages,
                              RatioDirection::received);
}

}  // namespace vibeloom::inline stats::ReactionStatsRepository
