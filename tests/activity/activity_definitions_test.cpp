/*
 * Holds a table of small chats, each with a time zone and a check of its own, and runs them
 * through one test. For each case a fresh history is filled with the rows, the activity is
 * computed in the case's zone, and the message total is compared with the row count before the
 * case's check looks at the rest. Several cases write their times as second offsets from one fixed
 * instant, so that a limit and the second beside it can both be hit.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "activity_test_support.h"

namespace vibeloom {
namespace {

using namespace activity_test;

struct DefinitionCase {
    const char* name;
    const char* zone;
    std::vector<Row> rows;
    std::function<void(const ChatActivity&)> check;
};

const MemberActivity& member(const ChatActivity& activity, const std::string& name) {
    const MemberActivity* found = memberNamed(activity, name);
    // Throwing gives a failure that names the member where a null dereference would crash. The
    // exception also leaves the test's loop, so the cases after this one do not run.
    if (!found)
        throw std::runtime_error("no member " + name);
    return *found;
}

int64_t hourColumn(const ChatActivity& activity, int hour) {
    int64_t sum = 0;
    for (const auto& day : activity.heatmap) sum += day[hour];
    return sum;
}

std::vector<std::string> monthTexts(const ChatActivity& activity) {
    std::vector<std::string> out;
    for (const auto& month : activity.months) out.push_back(month.isoText());
    return out;
}

const int64_t t0 = utc(2024, 5, 1, 8);

std::vector<DefinitionCase> definitionCases() {
    return {
        {"exactly six hours of quiet starts a conversation, a second less does not",
         "UTC",
         {at("a", t0), at("b", t0 + 21'600), at("a", t0 + 21'600 + 21'599)},
         [](const ChatActivity& x) {
             // The gaps are 21,600 and 21,599 seconds. The chat's first message and the one after
             // exactly six hours each start a conversation; the third message does not.
             EXPECT_EQ(member(x, "a").conversationsStarted, 1);
             EXPECT_EQ(member(x, "b").conversationsStarted, 1);
             EXPECT_EQ(member(x, "a").medianReplySeconds, 21'599.0);
             // One message can count twice: b's starts a conversation and also answers a.
             EXPECT_EQ(member(x, "b").medianReplySeconds, 21'600.0);
         }},
        {"an answer comes at most twelve hours after another member, never after oneself",
         "UTC",
         {at("a", t0), at("b", t0 + 43'200), at("b", t0 + 43'210), at("a", t0 + 43'210 + 43'201)},
         [](const ChatActivity& x) {
             // If b's second message, 10 seconds after b's first, counted as an answer, the median
             // would be (10 + 43,200) / 2 = 21,605.
             EXPECT_EQ(member(x, "b").medianReplySeconds, 43'200.0);
             // a's last message comes 43,201 seconds after b's, one second too late for an answer,
             // but the long quiet before it makes it a's second start.
             EXPECT_EQ(member(x, "a").medianReplySeconds, std::nullopt);
             EXPECT_EQ(member(x, "a").conversationsStarted, 2);
             EXPECT_EQ(member(x, "b").conversationsStarted, 1);
         }},
        {"an even count of answers has the mean of the middle two as its median",
         "UTC",
         {at("a", t0), at("b", t0 + 10), at("a", t0 + 30), at("b", t0 + 70), at("a", t0 + 170),
          at("b", t0 + 190)},
         [](const ChatActivity& x) {
             EXPECT_EQ(member(x, "a").medianReplySeconds, 60.0);  // 20, 100
             EXPECT_EQ(member(x, "b").medianReplySeconds, 20.0);  // 10, 40, 20
         }},
        {"a streak runs across a year end and a month end; empty months are listed",
         "UTC",
         {at("a", utc(2023, 12, 30)), at("a", utc(2023, 12, 31)), at("b", utc(2024, 1, 1)),
          at("a", utc(2024, 1, 2)), at("b", utc(2024, 1, 31)), at("b", utc(2024, 2, 1)),
          at("b", utc(2024, 2, 3)), at("a", utc(2024, 4, 9))},
         [](const ChatActivity& x) {
             // 30 December to 2 January is the run of four; 31 January and 1 February make a run
             // of two.
             EXPECT_EQ(x.longestStreakDays, 4);
             EXPECT_EQ(x.activeDays, 8);
             // Members' streaks use their own days: a has 30 and 31 December, b has 31 January and
             // 1 February.
             EXPECT_EQ(member(x, "a").longestStreakDays, 2);
             EXPECT_EQ(member(x, "b").longestStreakDays, 2);
             EXPECT_EQ(monthTexts(x), (std::vector<std::string>{"2023-12", "2024-01", "2024-02",
                                                                "2024-03", "2024-04"}));
             EXPECT_EQ(x.months[1].total, 3);
             EXPECT_EQ(x.months[1].byMember,
                       (std::vector<std::pair<std::string, int64_t>>{{"a", 1}, {"b", 2}}));
             // Index 3 is March, which has no rows and so no member entries either.
             EXPECT_EQ(x.months[3].total, 0);
             EXPECT_TRUE(x.months[3].byMember.empty());
         }},
        // Local 00:30 on four days around the spring change and 23:30 / 00:30
        // around the autumn one: a single offset for all would move some of
        // them into the neighbouring hour and day.
        {"local days and hours follow the zone across daylight-saving changes",
         "Europe/Berlin",
         {at("a", utc(2024, 3, 29, 23, 30)), at("a", utc(2024, 3, 30, 23, 30)),
          at("a", utc(2024, 3, 31, 22, 30)), at("a", utc(2024, 4, 1, 22, 30)),
          at("a", utc(2024, 10, 26, 21, 30)), at("a", utc(2024, 10, 27, 22, 30)),
          at("a", utc(2024, 10, 27, 23, 30))},
         [](const ChatActivity& x) {
             // 30 March 23:30 UTC is 00:30 in Berlin at UTC+1, while 31 March 22:30 UTC is 00:30
             // at UTC+2, because the clocks change between the two.
             EXPECT_EQ(hourColumn(x, 0), 5);
             EXPECT_EQ(hourColumn(x, 23), 2);
             EXPECT_EQ(x.heatmap[0][0], 2);   // Mondays 1 April and 28 October
             EXPECT_EQ(x.heatmap[5][0], 1);   // Saturday 30 March
             EXPECT_EQ(x.heatmap[6][23], 1);  // Sunday 27 October
             EXPECT_EQ(x.longestStreakDays, 4);
             EXPECT_EQ(x.activeDays, 7);
             EXPECT_EQ(x.months.front().isoText(), "2024-03");
             EXPECT_EQ(x.months.front().total, 2);
             EXPECT_EQ(x.months.back().isoText(), "2024-10");
             EXPECT_EQ(x.months.back().total, 3);
             // The seven active days have one message each, so the tie goes to the first of them.
             EXPECT_EQ(x.busiestDay, (BusiestDay{{2024, 3, 30}, 1}));
         }},
        {"the busiest day is the earliest of equal days, per member and for the chat",
         "UTC",
         {at("a", utc(2024, 5, 1, 9)), at("a", utc(2024, 5, 1, 10)), at("a", utc(2024, 5, 2, 9)),
          at("b", utc(2024, 5, 2, 10)), at("a", utc(2024, 5, 2, 11)), at("c", utc(2024, 5, 3, 9)),
          at("c", utc(2024, 5, 3, 10)), at("c", utc(2024, 5, 3, 11))},
         [](const ChatActivity& x) {
             // 2 May and 3 May both have three messages and the earlier one wins, although it
             // takes two members to reach its three.
             EXPECT_EQ(x.busiestDay, (BusiestDay{{2024, 5, 2}, 3}));
             EXPECT_EQ(member(x, "a").busiestDay, (BusiestDay{{2024, 5, 1}, 2}));
             EXPECT_EQ(member(x, "b").busiestDay, (BusiestDay{{2024, 5, 2}, 1}));
             EXPECT_EQ(member(x, "c").busiestDay, (BusiestDay{{2024, 5, 3}, 3}));
         }},
        {"members go by messages, then by name in code-point order",
         "UTC",
         {at("b@x", t0), at("B@x", t0 + 1), at("\u00C4@x", t0 + 2), at("z@x", t0 + 3),
          at("b@x", t0 + 4), at("B@x", t0 + 5), at("\u00C4@x", t0 + 6), at("z@x", t0 + 7),
          at("z@x", t0 + 8), at("", t0 + 9), at("me", t0 + 10)},
         [](const ChatActivity& x) {
             std::vector<std::string> names;
             for (const auto& m : x.members) names.push_back(m.name);
             // z@x has three messages, the next three names have two each and the last two have
             // one. Among equals B (0x42) precedes b (0x62), and U+00C4 follows both.
             EXPECT_EQ(names, (std::vector<std::string>{"z@x", "B@x", "b@x", "\u00C4@x", "Me",
                                                        "Unknown"}));
         }},
    };
}

TEST(ActivityDefinitions, EachDefinitionHoldsAtItsEdges) {
    for (const DefinitionCase& c : definitionCases()) {
        SCOPED_TRACE(c.name);
        History history;
        history.add(c.rows);
        const ChatActivity activity = history.activity(c.zone);
        EXPECT_EQ(activity.messages, static_cast<int64_t>(c.rows.size()));
        c.check(activity);
    }
}

}  // namespace
}  // namespace vibeloom
