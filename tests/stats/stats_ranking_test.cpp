/*
 * Checks the ranking functions on small hand-made counts, without a database. buildMessageShare
 * turns messages per person into shares of the whole chat, and buildRatioRankings divides
 * reactions by messages for each requested kind. Both drop members below a minimum number of
 * messages, sort the rest and cut the list to a maximum length.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "stats/stats_ranking.h"

namespace vibeloom {
namespace {

// The auto parameter makes this a template, so it serves both share rows and ratio rows.
std::vector<std::string> namesOf(const auto& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(row.name);
    return names;
}

TEST(MessageShare, OrdersByShareThenMessagesAndDividesByTheWholeChat) {
    const CountsByName counts = {{"Ann", 40}, {"Bob", 40}, {"Cy", 15}, {"Di", 4}, {"Me", 1}};
    const std::vector<ShareRow> rows = buildMessageShare(counts, 50, 5);
    ASSERT_EQ(rows.size(), 3u) << "members below 5 messages are left out";
    // Ann and Bob tie in both share and messages, so the test compares them as a set and leaves
    // their order open.
    EXPECT_EQ(std::set<std::string>({rows[0].name, rows[1].name}),
              std::set<std::string>({"Ann", "Bob"}));
    EXPECT_EQ(rows[2].name, "Cy");
    EXPECT_DOUBLE_EQ(rows[0].share, 0.4) << "the total includes members left out";
    EXPECT_DOUBLE_EQ(rows[2].share, 0.15);
    EXPECT_EQ(rows[2].messages, 15);
    EXPECT_NE(rows[0].id, rows[1].id);
    EXPECT_EQ(rows[0].id.size(), 36u);

    EXPECT_EQ(namesOf(buildMessageShare(counts, 1, 5)).size(), 1u);
    EXPECT_TRUE(buildMessageShare(counts, 0, 5).empty());
    EXPECT_TRUE(buildMessageShare({}, 50, 5).empty());
    // The minimum of 0 lets Ann through, so the list can only be empty because of the zero total.
    EXPECT_TRUE(buildMessageShare({{"Ann", 0}}, 50, 0).empty()) << "no division by a zero total";
}

TEST(RatioRankings, TiesOnRatioGoToTheLargerMessageCount) {
    // Small has 30/30 and Big 90/90, both 1.0, so Big leads by messages. Mid follows with 6/60 =
    // 0.1.
    const CountsByName messages = {{"Small", 30}, {"Big", 90}, {"Mid", 60}, {"Few", 29}};
    const CountsByKind given = {
        {ReactionKind::laughed, {{"Small", 30}, {"Big", 90}, {"Mid", 6}, {"Few", 500}}},
    };
    const RatiosByKind rankings = buildRatioRankings(given, messages, reaction_kind::displayOrder,
                                                     10, 30, RatioDirection::given);
    ASSERT_EQ(rankings.size(), 6u) << "every requested kind is present";

    const auto& laughs = rankings.at(ReactionKind::laughed);
    EXPECT_EQ(namesOf(laughs), std::vector<std::string>({"Big", "Small", "Mid"}))
        << "Few wrote 29 messages and is never ranked, however many reactions";
    EXPECT_DOUBLE_EQ(laughs[2].ratio, 0.1);
    EXPECT_EQ(laughs[0].numerator, 90);
    EXPECT_EQ(laughs[0].denominator, 90);
    EXPECT_EQ(laughs[0].numeratorLabel, "\U0001F602 given");
    EXPECT_EQ(laughs[0].denominatorLabel, "msgs");

    // Nobody gave a like: all ratios are 0 and the order is by messages alone.
    const auto& likes = rankings.at(ReactionKind::liked);
    EXPECT_EQ(namesOf(likes), std::vector<std::string>({"Big", "Mid", "Small"}));
    EXPECT_EQ(likes[0].numeratorLabel, "\U0001F44D given");
    for (const auto& row : likes) EXPECT_EQ(row.ratio, 0.0);
}

TEST(RatioRankings, OnlyRequestedKindsAppearAndRowsAreCut) {
    const CountsByName messages = {{"A", 40}, {"B", 50}, {"C", 60}};
    const CountsByKind received = {{ReactionKind::loved, {{"A", 4}, {"B", 1}}}};
    const std::vector<ReactionKind> kinds = {ReactionKind::loved, ReactionKind::disliked};
    // Three members qualify but the limit is 2. For loved, A has 4/40 = 0.1 and B 1/50 = 0.02,
    // which leaves out C with 0.
    const RatiosByKind rankings =
        buildRatioRankings(received, messages, kinds, 2, 30, RatioDirection::received);
    EXPECT_EQ(rankings.size(), 2u);
    EXPECT_EQ(namesOf(rankings.at(ReactionKind::loved)), std::vector<std::string>({"A", "B"}));
    EXPECT_EQ(rankings.at(ReactionKind::loved)[0].numeratorLabel, "\u2764\uFE0F received");
    EXPECT_EQ(rankings.at(ReactionKind::disliked).size(), 2u);
    EXPECT_FALSE(rankings.contains(ReactionKind::laughed));

    // With no message counts each kind keeps its entry with an empty list, otherwise at would
    // throw.
    EXPECT_TRUE(buildRatioRankings(received, {}, kinds, 10, 30, RatioDirection::given)
                    .at(ReactionKind::loved)
                    .empty());
}

// The ratio may exceed 1, as 5 / 2 gives 2.5, while zero messages give 0 in place of a division.
TEST(RatioRow, RatioIsZeroBelowOneMessage) {
    EXPECT_EQ(makeRatioRow("A", 5, 0, "x").ratio, 0.0);
    EXPECT_DOUBLE_EQ(makeRatioRow("A", 5, 2, "x").ratio, 2.5);
}

}  // namespace
}  // namespace vibeloom
