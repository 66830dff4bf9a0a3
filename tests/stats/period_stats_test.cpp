/*
 * Checks that statistics limited to a period count exactly the rows dated within it, and that all
 * time adds no limit. A generated history is tallied by a separate SQL query, and the tallies are
 * compared with the repository functions and with ChatStatsLoad, so both routes must agree with
 * the same rows. A small hand-built chat then pins the edges of a year, where a reaction and the
 * message it answers fall in different periods. The last test looks only at the SQL text and
 * parameter numbers that PeriodFilter produces.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "stats/chat_stats_load.h"
#include "stats/period_calendar.h"
#include "stats/period_filter.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats/stats_sql.h"
#include "stats_test_support.h"
#include "store/message_row_filter.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

namespace reactions = ReactionStatsRepository;
namespace advanced = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::TempDir;
using K = ReactionKind;

// Works for a map from any key to a count, and an empty map gives 0. The per-person counts are
// reduced this way to one number that can be held against a chat's total.
template <typename Counts>
int64_t sum(const Counts& counts) {
    int64_t total = 0;
    for (const auto& [key, count] : counts) total += count;
    return total;
}

// Adds up the people within each kind and then the kinds, so the result is comparable with a total
// of reactions.
int64_t sumOfKinds(const CountsByKind& counts) {
    int64_t total = 0;
    for (const auto& [kind, people] : counts) total += sum(people);
    return total;
}

// One chat's rows as the test reads them itself.
struct ChatRow {
    // The raw column value, in seconds or nanoseconds depending on the row's age;
    // messageDateToInstant turns it into an instant before it is compared with a period.
    int64_t date;
    bool isReaction;
};

// Reads the whole database once and groups its rows by chat, leaving the period out of the SQL so
// that the tests can sort rows into periods themselves. A chat without a counted row gets no
// entry, and at() would throw for it.
std::map<int64_t, std::vector<ChatRow>> rowsByChat(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Rows that are no part of the history (system, unsent, deleted) count nowhere.
    const Connection connection(db);
    // The always true WHERE 1 gives the filter's condition something to extend. The third column
    // is 1 for a row that refers to no other message, and the fourth is 1 for a reaction type from
    // 2000 to 2005.
    const std::string sql =
        "SELECT cmj.chat_id, m.date, m.associated_message_guid IS NULL, "
        "m.associated_message_type BETWEEN 2000 AND 2005 "
        "FROM message m JOIN chat_message_join cmj ON cmj.message_id = m.ROWID WHERE 1" +
        MessageRowFilter(connection).condition("m");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::map<int64_t, std::vector<ChatRow>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const bool ordinary = sqlite3_column_int(statement, 2) == 1;
        // A row that refers to another message but has a type outside the range, such as 3000, is
        // neither ordinary nor a tapback and is dropped.
        const bool tapback = !ordinary && sqlite3_column_int(statement, 3) == 1;
        if (ordinary || tapback)
            rows[sqlite3_column_int64(statement, 0)].push_back(
                {sqlite3_column_int64(statement, 1), tapback});
    }
    // The statement is finalized while the connection object is still in scope, since
    // sqlite3_close refuses a handle with open statements.
    sqlite3_finalize(statement);
    return rows;
}

// Returns pairs of chat id and row count, largest first. Chats of equal size come in no fixed
// order, because std::sort is not stable.
std::vector<std::pair<int64_t, size_t>> largestChats(
    const std::map<int64_t, std::vector<ChatRow>>& rows, size_t count) {
    std::vector<std::pair<int64_t, size_t>> sizes;
    for (const auto& [chat, list] : rows) sizes.push_back({chat, list.size()});
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) { return a.second > b.second; });
    // Taking the smaller number keeps resize from padding the list with made-up {0, 0} chats when
    // there are fewer than count.
    sizes.resize(std::min(count, sizes.size()));
    return sizes;
}

// Years in a zone other than UTC, dates in seconds before 2017 and in
// nanoseconds after: every year's counts are the rows this test itself finds
// in it, and the years add up to all time.
TEST(PeriodStatistics, CountWhatTheTestsOwnQueryFindsInEachPeriod) {
    history::HistoryOptions options;
    options.seed = 1818;
    options.messageCount = 9000;
    options.chatCount = 10;
    options.firstDate = 1420070400;           // 2015-01-01
    options.lastDate = 1769904000;            // 2026-02-01
    options.secondsDatesBefore = 1483228800;  // 2017-01-01
    testing::GeneratedHistory history(options);
    // Tokyo is nine hours ahead of UTC, so a row dated 2015-12-31 16:00 UTC belongs to 2016 here.
    // Years cut at UTC midnight would give different counts.
    const PeriodCalendar calendar("Asia/Tokyo");
    const auto rows = rowsByChat(history.path());

    std::vector<StatsPeriod> years;
    // The range reaches past the first and last dates of the history on both sides. If a row fell
    // outside these years, their sum would come short of the all-time total checked below.
    for (int year = 2014; year <= 2027; ++year) years.push_back(calendar.calendarYear(year));
    // The instant is 20 days after 2026-01-01 UTC, that is 2026-01-21, so this period crosses a
    // year boundary.
    const StatsPeriod lastTwelve =
        calendar.lastTwelveMonths(Instant(std::chrono::duration<double>(1767225600 + 86400 * 20)));

    for (const auto& [chat, size] : largestChats(rows, 3)) {
        SCOPED_TRACE("chat " + std::to_string(chat));
        int64_t messagesOverYears = 0, reactionsOverYears = 0;
        std::vector<StatsPeriod> periods = years;
        periods.push_back(lastTwelve);
        for (const StatsPeriod& period : periods) {
            SCOPED_TRACE(period.label());
            int64_t messages = 0, reactionRows = 0;
            for (const ChatRow& row : rows.at(chat)) {
                // value() throws for a date that has no instant, so such a row would fail the test
                // rather than go uncounted.
                if (!period.contains(messageDateToInstant(row.date).value()))
                    continue;
                (row.isReaction ? reactionRows : messages) += 1;
            }
            EXPECT_EQ(reactions::totalMessages(chat, history.source(), period), messages);
            EXPECT_EQ(reactions::totalReactions(chat, history.source(), period), reactionRows);
            EXPECT_EQ(sum(reactions::messagesPerPerson(chat, testing::sharedNames(),
                                                       history.source(), period)),
                      messages);
            EXPECT_EQ(sumOfKinds(reactions::reactionsGivenByKind(chat, testing::sharedNames(),
                                                                 history.source(), period)),
                      reactionRows);
            ChatStatsLoad load(chat, testing::sharedNames(), history.source(), {50'000, 120'000},
                               period);
            EXPECT_EQ(load.totalMessages(), messages);
            EXPECT_EQ(load.totalReactions(), reactionRows);
            // The last twelve months overlap the calendar years, so adding them would count rows
            // twice.
            if (period.kind == StatsPeriod::Kind::year) {
                messagesOverYears += messages;
                reactionsOverYears += reactionRows;
            }
        }
        // Without this, the comparison below could pass as 0 equal to 0.
        EXPECT_GT(messagesOverYears, 0);
        // Leaving out the period argument asks for all time.
        EXPECT_EQ(messagesOverYears, reactions::totalMessages(chat, history.source()));
        EXPECT_EQ(reactionsOverYears, reactions::totalReactions(chat, history.source()));
    }
}

// Whole seconds come out exact even through a double: 1e9 is a multiple of 512, while doubles of
// this size lie at most 256 apart. The tests at the first and last second of a year depend on
// that.
int64_t nanosecondsDate(double unixSeconds) {
    return static_cast<int64_t>((unixSeconds - kMessagesEpochOffsetSeconds) * 1e9);
}

// A reaction counts in the period it was given, whoever wrote the message
// it answers and however long before; a target written after the period's
// end is not in that period's sender map.
struct YearBoundaryChat : ::testing::Test {
    // The order of the fields matters: db is created inside dir, and the chat and handles are rows
    // added to db. Destruction runs the other way, so db goes before its directory.
    TempDir dir;
    ChatDbFixture db{dir.path()};
    int64_t chat = db.addChat("chat-years");
    int64_t ann = db.addHandle("ann@example.com");
    int64_t bo = db.addHandle("bo@example.com");
    PeriodCalendar calendar{"UTC"};
    StatsPeriod year2025 = calendar.calendarYear(2025);
    StatsPeriod year2026 = calendar.calendarYear(2026);

    YearBoundaryChat() { testing::skipDurableWrites(db); }

    // Returns the id of the new message, which react takes as its target.
    int64_t say(int64_t handle, double unixSeconds) {
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = handle;
        m.date = nanosecondsDate(unixSeconds);
        return db.addMessage(m);
    }
    void react(int64_t handle, int64_t target, K kind, double unixSeconds) {
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = handle;
        m.text = std::nullopt;
        // The reference carries a prefix before the target's guid, while the sender map is keyed
        // by the bare guid, so the two match only once the prefix is set aside.
        m.associatedGuid = "p:0/" + db.guidOf(target);
        m.associatedType = reaction_kind::rawValue(kind);
        m.date = nanosecondsDate(unixSeconds);
        db.addMessage(m);
    }
};

TEST_F(YearBoundaryChat, AReactionOf2026ToA2025MessageCountsIn2026) {
    const int64_t annIn2025 = say(ann, 1764547200);  // 2025-12-01
    say(bo, 1767312000);                             // 2026-01-02
    say(ann, 1772323200);                            // 2026-03-01
    react(bo, annIn2025, K::loved, 1767225600);      // 2026-01-01 00:00:00, the first instant
    react(bo, annIn2025, K::laughed, 1798761599);    // 2026-12-31 23:59:59
    const int64_t annIn2027 = say(ann, 1798761600);  // 2027-01-01, after 2026
    react(bo, annIn2027, K::liked, 1798761700);

    // Both reactions to the message of 2025 were given in 2026, so 2025 keeps one message and no
    // reaction. In 2026 the two messages are bo's of January and ann's of March.
    EXPECT_EQ(reactions::totalReactions(chat, db.source(), year2025), 0);
    EXPECT_EQ(reactions::totalMessages(chat, db.source(), year2025), 1);
    EXPECT_EQ(reactions::totalReactions(chat, db.source(), year2026), 2);
    EXPECT_EQ(reactions::totalMessages(chat, db.source(), year2026), 2);

    const CountsByKind received = reactions::reactionsReceivedByKind(
        chat, testing::sharedNames(), 50'000, 50'000, db.source(), year2026);
    EXPECT_EQ(received.at(K::loved).at("ann@example.com"), 1);
    EXPECT_EQ(received.at(K::laughed).at("ann@example.com"), 1);
    EXPECT_FALSE(received.contains(K::liked));
    EXPECT_EQ(reactions::reactionsGivenByKind(chat, testing::sharedNames(), db.source(), year2026)
                  .at(K::loved)
                  .at("bo@example.com"),
              1);

    // The reaction limit takes the newest reactions within the period.
    const CountsByKind newest = reactions::reactionsReceivedByKind(chat, testing::sharedNames(), 1,
                                                                   50'000, db.source(), year2026);
    // The like of 2027 is newer than both reactions of 2026. If the limit of 1 were applied before
    // the period, the like would take the only place and the laugh would be missing.
    EXPECT_EQ(sumOfKinds(newest), 1);
    EXPECT_TRUE(newest.contains(K::laughed));

    const SendersByGuid senders =
        advanced::messageSenderByGuid(chat, testing::sharedNames(), 50'000, db.source(), year2026);
    // The map has no lower bound in time, because reactions of 2026 need the sender of a 2025
    // message to be credited to ann.
    EXPECT_TRUE(senders.contains(db.guidOf(annIn2025)));
    EXPECT_FALSE(senders.contains(db.guidOf(annIn2027)));
    const advanced::ReactionAggregates aggregates = advanced::reactionAggregates(
        chat, testing::sharedNames(), senders, 50'000, db.source(), year2026);
    EXPECT_EQ(aggregates.total, 2);
    EXPECT_EQ(aggregates.receivedByPerson.at("ann@example.com"), 2);
    const auto laughs = advanced::laughEdges(chat, testing::sharedNames(), senders, 1, 50'000,
                                             db.source(), year2026);
    // The love is no laugh, so one edge with a count of 1 remains.
    ASSERT_EQ(laughs.size(), 1u);
    EXPECT_EQ(laughs[0].count, 1);

    ChatStatsLoad load(chat, testing::sharedNames(), db.source(), {50'000, 120'000}, year2026);
    const RatiosByKind ratios =
        load.receivedRatios(reaction_kind::displayOrder, 10, 0, 50'000, 50'000);
    ASSERT_FALSE(ratios.at(K::loved).empty());
    EXPECT_EQ(ratios.at(K::loved)[0].name, "ann@example.com");
    // The one love of 2026 stands over ann's one message of 2026, written in March. Her messages
    // of 2025 and 2027 are not in the denominator, although the love answers the one of 2025.
    EXPECT_EQ(ratios.at(K::loved)[0].numerator, 1);
    EXPECT_EQ(ratios.at(K::loved)[0].denominator, 1);
}

// The chat has a message, but none in 2019. Shares must come back as an empty list, since with a
// total of 0 there is nothing to divide by.
TEST_F(YearBoundaryChat, AnEmptyPeriodHasNoRowsAnywhere) {
    say(ann, 1764547200);
    const StatsPeriod empty = calendar.calendarYear(2019);
    EXPECT_EQ(reactions::totalMessages(chat, db.source(), empty), 0);
    EXPECT_TRUE(
        reactions::messageShare(chat, testing::sharedNames(), 50, 5, db.source(), empty).empty());
    ChatStatsLoad load(chat, testing::sharedNames(), db.source(), {50'000, 120'000}, empty);
    EXPECT_TRUE(load.messageShare(50, 5).empty());
    EXPECT_EQ(load.totalMessages(), 0);
}

// All time runs the very statements it always ran.
TEST(PeriodFilter, AllTimeLeavesEveryStatementAsItIs) {
    const std::string statements[] = {
        stats_sql::kTotalMessages,        stats_sql::kTotalReactions,
        stats_sql::kMessagesPerPerson,    stats_sql::kReactionsGiven,
        stats_sql::kSenderByGuid,         stats_sql::kReactionsReceived,
        stats_sql::kLaughEdges,           stats_sql::reactionAggregates(),
        stats_sql::kSenderByGuidWithDate,
    };
    // A default-constructed period means all time.
    const StatsPeriod allTime;
    const StatsPeriod year = PeriodCalendar("UTC").calendarYear(2026);
    for (const std::string& sql : statements) {
        // Both forms must return the text unchanged, character for character, when there is no
        // period to apply.
        EXPECT_EQ(PeriodFilter::within(allTime).statement(sql, "m.date"), sql);
        EXPECT_EQ(PeriodFilter::untilEnd(allTime).statement(sql, "m.date"), sql);
        EXPECT_NE(PeriodFilter::within(year).statement(sql, "m.date"), sql);
    }
    // The filter for a year moves the parameter numbered 2 to 6, while all time leaves it in
    // place. Code that binds such a parameter has to ask position() for its number instead of
    // fixing it.
    EXPECT_EQ(PeriodFilter::within(allTime).position(2), 2);
    EXPECT_EQ(PeriodFilter::within(year).position(2), 6);
}

}  // namespace
}  // namespace vibeloom
