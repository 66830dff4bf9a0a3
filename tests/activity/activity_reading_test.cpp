/*
 * Checks the activity figures of a single chat against small written-out histories, a generated
 * one and the demo chat. The first four tests fill a History, ask it for the activity and compare
 * the result with figures worked out by hand. The generated history has no such answers, so its
 * figures must agree with each other, with a direct SQL count and with the reaction statistics.
 * The last two tests cover the chat that is served without a database and the error for a store
 * that cannot be opened.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <numeric>

#include "activity/activity_repository.h"
#include "activity_test_support.h"
#include "attributed_body_writer.h"
#include "demo/demo_data.h"
#include "errors/domain_error.h"
#include "stats/period_calendar.h"
#include "stats/reaction_stats_repository.h"
#include "store/message_row_filter.h"
#include "support/fake_address_book.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

using namespace activity_test;

// Keeps the order of the activity's list, so comparing the result checks the ranking of the emoji
// as well as their counts.
std::vector<std::pair<std::string, int64_t>> emojiOf(const ChatActivity& activity) {
    std::vector<std::pair<std::string, int64_t>> out;
    for (const auto& entry : activity.emoji) out.emplace_back(entry.emoji, entry.count);
    return out;
}

// Rows in seconds and in nanoseconds: raw order is not the order of instants.
TEST(ActivityReading, OrdersByInstantThenRowIdWhateverTheDateUnit) {
    History history;
    const int64_t t = utc(2023, 3, 7, 12);
    // In seconds these raw dates are near 7e8, in nanoseconds near 7e17, so raw order would be a,
    // c, b, d. By instant it is b, a, c, d, where c and d share an instant and only their ROWIDs
    // put c first.
    history.add({{"a", secondDate(t)},
                 {"b", nanosecondDate(t - 1000)},
                 {"c", secondDate(t + 100)},
                 {"d", nanosecondDate(t + 100)}});
    const ChatActivity activity = history.activity();
    // Each median here rests on one answer at most: b opens and answers no one, a follows after
    // 1000 seconds, c after another 100, and d at the same instant as c, which counts as an answer
    // after 0 seconds rather than as none.
    EXPECT_EQ(memberNamed(activity, "b")->medianReplySeconds, std::nullopt);
    EXPECT_EQ(memberNamed(activity, "a")->medianReplySeconds, 1000.0);
    EXPECT_EQ(memberNamed(activity, "c")->medianReplySeconds, 100.0);
    EXPECT_EQ(memberNamed(activity, "d")->medianReplySeconds, 0.0);
    EXPECT_EQ(memberNamed(activity, "b")->conversationsStarted, 1);
    EXPECT_EQ(memberNamed(activity, "a")->conversationsStarted, 0);
}

TEST(ActivityReading, CountsOrdinaryDatedMessagesOnlyAndNamesTheUserAndTheUnknown) {
    History history;
    const int64_t t = utc(2024, 6, 1);
    history.add({at("me", t), at("", t + 1), at("a", t + 2), at("a", t + 3)});
    // Built by hand because Row has no associated fields. Its text holds an emoji, so reading a
    // tapback's text by mistake would show up in the emoji list as well as in the message count.
    testing::FixtureMessage reaction;
    reaction.chatId = history.chatId();
    reaction.handleId = 1;
    reaction.date = nanosecondDate(t + 4);
    reaction.associatedGuid = "p:0/GUID-3";
    reaction.associatedType = 2003;
    reaction.text = "Laughed at \u201chi\u201d \U0001F602";
    history.db().addMessage(reaction);
    // Row needs an integer date, so the message is added with one and then set to NULL. Its emoji
    // would also give it away if it were read.
    const int64_t undated = history.add(at("a", t + 5, "\U0001F525"));
    history.db().exec("UPDATE message SET date = NULL WHERE ROWID = " + std::to_string(undated));

    const ChatActivity activity = history.activity();
    EXPECT_EQ(activity.messages, 4);
    ASSERT_EQ(activity.members.size(), 3u);
    // Six rows were stored and four count: two from a, one from the user and one without a handle.
    // The two members with one message each follow in name order.
    EXPECT_EQ(activity.members[0].name, "a");
    EXPECT_EQ(activity.members[0].messages, 2);
    EXPECT_EQ(activity.members[1].name, "Me");
    EXPECT_EQ(activity.members[2].name, "Unknown");
    EXPECT_TRUE(activity.emoji.empty());
}

TEST(ActivityReading, ReadsEmojiFromTheTextOrElseTheAttributedBody) {
    History history;
    const int64_t t = utc(2024, 6, 1);
    // Three cases in turn: no text and an empty text both fall back to the attributed body, while
    // a text that is present wins, so the last body's emoji must not appear.
    history.add(
        {{"a", nanosecondDate(t), std::nullopt,
          history::encodeAttributedBody("\U0001F44D\U0001F3FD ok")},
         {"a", nanosecondDate(t + 1), std::string(), history::encodeAttributedBody("\U0001F389")},
         {"a", nanosecondDate(t + 2), std::string("\U0001F525"),
          history::encodeAttributedBody("\U0001F602")}});
    // All three have a count of 1, so the order comes from the tie-break, by code point: 1F389,
    // 1F44D, 1F525. The skin tone stays part of its emoji instead of being counted alone.
    EXPECT_EQ(emojiOf(history.activity()),
              (std::vector<std::pair<std::string, int64_t>>{
                  {"\U0001F389", 1}, {"\U0001F44D\U0001F3FD", 1}, {"\U0001F525", 1}}));
}

// The year's first instant counts, its end does not, in both date units; the
// texts follow the same bounds.
TEST(ActivityReading, KeepsToThePeriodsBounds) {
    History history;
    const StatsPeriod year = PeriodCalendar("UTC").calendarYear(2024);
    // Rows outside the year carry a different emoji from those inside, so one that slips through
    // shows up in the texts too. The fourth row lies 1000 nanoseconds before the year's end; a
    // double of Unix seconds has steps of about 240 nanoseconds there, so the two instants stay
    // distinct.
    history.add({{"a", secondDate(utc(2023, 12, 31, 23, 59, 59)), "\U0001F602"},
                 {"a", nanosecondDate(utc(2024, 1, 1, 0, 0, 0)), "\U0001F525"},
                 {"b", secondDate(utc(2024, 1, 1, 0, 0, 0)), "\U0001F525"},
                 {"b", nanosecondDate(utc(2025, 1, 1, 0, 0, 0)) - 1000, "\U0001F525"},
                 {"a", secondDate(utc(2025, 1, 1, 0, 0, 0)), "\U0001F602"},
                 {"a", nanosecondDate(utc(2025, 1, 1, 0, 0, 0)), "\U0001F602"}});
    const ChatActivity activity = history.activity("UTC", year);
    EXPECT_EQ(activity.messages, 3);
    // Only January, with two messages, and December, with one, have any; the ten empty months
    // between them must still be listed.
    ASSERT_EQ(activity.months.size(), 12u);
    EXPECT_EQ(activity.months.front().isoText(), "2024-01");
    EXPECT_EQ(activity.months.back().total, 1);
    EXPECT_EQ(emojiOf(activity), (std::vector<std::pair<std::string, int64_t>>{{"\U0001F525", 3}}));
}

// Gets the expected count straight from SQL, without the activity code, though with the same row
// filter. The statement is finalized before the connection leaves scope, because SQLite does not
// fully close a database while a statement is open. If no row comes back the result is -1, which
// no message count can equal.
int64_t datedOrdinaryMessages(const std::filesystem::path& path, int64_t chatId) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    const Connection connection(db);
    const std::string sql =
        "SELECT COUNT(*) FROM message m JOIN chat_message_join j "
        "ON j.message_id = m.ROWID WHERE j.chat_id = ? "
        "AND m.associated_message_guid IS NULL AND m.date IS NOT NULL" +
        MessageRowFilter(connection).condition("m");
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    sqlite3_bind_int64(statement, 1, chatId);
    const int64_t count =
        sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Works on any container whose elements unpack into a key and a count, such as a month's counts by
// member.
template <typename Counts>
int64_t sum(const Counts& counts) {
    int64_t total = 0;
    for (const auto& [key, count] : counts) total += count;
    return total;
}

// Every chat of a generated history, in a zone with daylight saving: months,
// heatmap and members each add up to the messages, and members count as the
// message share does.
TEST(ActivityReading, MonthsHeatmapAndMembersAddUpToTheRows) {
    history::HistoryOptions options;
    options.messageCount = 4000;
    options.seed = 27;
    options.attributedBodyOnlyShare = 0.2;
    const testing::GeneratedHistory generated(options);
    for (int64_t chatId = 1; chatId <= 8; ++chatId) {
        SCOPED_TRACE(chatId);
        const ChatActivity activity = ActivityRepository::chatActivity(
            chatId, testing::sharedNames(), generated.source(), {}, "America/New_York");
        EXPECT_EQ(activity.messages, datedOrdinaryMessages(generated.path(), chatId));
        int64_t months = 0, byMember = 0, heatmap = 0, members = 0, started = 0;
        for (const auto& month : activity.months) {
            months += month.total;
            byMember += sum(month.byMember);
        }
        // The int64_t{0} start value sets the type std::accumulate adds in; a plain 0 would add in
        // int.
        for (const auto& day : activity.heatmap)
            heatmap += std::accumulate(day.begin(), day.end(), int64_t{0});
        std::map<std::string, int64_t> share;
        for (const auto& member : activity.members) {
            members += member.messages;
            started += member.conversationsStarted;
            share[member.name] = member.messages;
            // One member's messages on a day are part of the chat's on that day, so no member can
            // beat the chat's busiest day. Reading busiestDay here relies on the chat having one,
            // which holds because a listed member has written a message.
            EXPECT_LE(member.busiestDay.messages, activity.busiestDay->messages);
        }
        EXPECT_EQ(months, activity.messages);
        EXPECT_EQ(byMember, activity.messages);
        EXPECT_EQ(heatmap, activity.messages);
        EXPECT_EQ(members, activity.messages);
        // The first message of a chat has nothing before it and must start a conversation, so only
        // an empty chat may have none.
        EXPECT_GE(started, activity.messages > 0 ? 1 : 0);
        EXPECT_LE(activity.longestStreakDays, activity.activeDays);
        // Both sides are copied into maps keyed by name, so the comparison ignores the order in
        // which either lists its people.
        const CountsByName counted = ReactionStatsRepository::messagesPerPerson(
            chatId, testing::sharedNames(), generated.source());
        EXPECT_EQ(share, (std::map<std::string, int64_t>(counted.begin(), counted.end())));
    }
}

TEST(ActivityReading, DemoChatNeedsNoDatabaseAndKeepsTheDemoCounts) {
    // The path does not exist, so this passes only if the demo chat is answered before any store
    // is opened; an ordinary chat would throw, as in the next test.
    const ChatActivity demo = ActivityRepository::chatActivity(
        demo::kDemoChatId, testing::sharedNames(), MessagesSource::chatDb("/nonexistent/chat.db"));
    EXPECT_EQ(demo.messages, demo::demoTotalMessages());
    std::map<std::string, int64_t> expected, got;
    for (const auto& [name, count] : demo::demoMessageCounts()) expected[std::string(name)] = count;
    for (const auto& member : demo.members) got[member.name] = member.messages;
    EXPECT_EQ(got, expected);
    int64_t months = 0;
    for (const auto& month : demo.months) months += month.total;
    EXPECT_EQ(months, demo.messages);
    EXPECT_EQ(demo.emoji.size(), 10u);
}

TEST(ActivityReading, AStoreThatCannotBeOpenedFailsWithTheActivityCode) {
    testing::TempDir dir;
    try {
        ActivityRepository::chatActivity(1, testing::sharedNames(),
                                         MessagesSource::chatDb(dir.path() / "missing.db"));
        // Reached only when nothing was thrown; without it the test would pass with no check made.
        // An exception of another type is not caught here and fails the test through GoogleTest.
        ADD_FAILURE() << "no error";
    } catch (const DomainError& e) {
        EXPECT_EQ(e.numericCode(), 9300);
    }
}

}  // namespace
}  // namespace vibeloom
