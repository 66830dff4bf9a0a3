/*
 * Pins the figures the repositories return for the demo chat, which are fixed and need no
 * database. Each test passes the demo chat id together with a source whose path does not exist, so
 * the answers can only come from the demo tables. The tests go from totals and shares to rankings
 * per reaction kind and then to the six worded verdicts. They rest on the same roster and message
 * counts, so one change to the demo data can break several expectations.
 */
#include <gtest/gtest.h>

#include "demo/demo_data.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace reactions = ReactionStatsRepository;
using K = ReactionKind;

constexpr int64_t kDemo = demo::kDemoChatId;
constexpr auto& kKinds = reaction_kind::displayOrder;

// M1 ... M12 of the demo roster.
std::string member(int number) {
    // Numbers start at 1 and the roster at 0, so member(1) reads index 0. Passing 0 wraps to the
    // largest size_t, for which at() throws, as it does for a number past the end.
    return std::string(demo::demoRoster().at(static_cast<size_t>(number - 1)));
}

// A path that does not exist: any attempt to open it would raise.
struct DemoChat : ::testing::Test {
    // The fields are initialized in declaration order and build on one another: absent needs dir,
    // and nowhere needs absent.
    testing::TempDir dir;
    const std::filesystem::path absent = dir.path() / "absent";
    const MessagesSource nowhere = MessagesSource::chatDb(absent / "chat.db");
};

TEST_F(DemoChat, TotalsAndShareComeFromTheDemoTables) {
    EXPECT_EQ(reactions::totalMessages(kDemo, nowhere), 847);
    EXPECT_EQ(reactions::totalReactions(kDemo, nowhere), 734);
    const std::vector<ShareRow> share =
        reactions::messageShare(kDemo, testing::sharedNames(), 50, 5, nowhere);
    ASSERT_EQ(share.size(), 12u);
    EXPECT_EQ(share[0].name, member(1));
    EXPECT_EQ(share[0].messages, 156);
    EXPECT_DOUBLE_EQ(share[0].share, 156.0 / 847.0);
    EXPECT_EQ(share[1].name, member(2));
    // M4 stands before M3 because shares are ordered by message count, 112 against 89.
    EXPECT_EQ(share[2].name, member(4));
    EXPECT_EQ(share[11].name, member(12));
    EXPECT_FALSE(std::filesystem::exists(absent));
}

TEST_F(DemoChat, RankingsRunOnTheDemoCounts) {
    const RatiosByKind given =
        reactions::givenRatios(kDemo, testing::sharedNames(), kKinds, 10, 30, nowhere);
    const RatiosByKind received = reactions::receivedRatios(kDemo, testing::sharedNames(), kKinds,
                                                            10, 30, 50'000, 50'000, nowhere);
    struct Top {
        int member;
        int64_t numerator;
        int64_t denominator;
    };
    // Rankings go by numerator over denominator, not by the bare count: for liked given, M3's 15 /
    // 89 = 0.169 beats M1's 20 / 156 = 0.128. Among ratios of 0, the larger message count comes
    // first.
    const struct {
        K kind;
        const RatiosByKind& rankings;
        std::vector<Top> top;
    } cases[] = {
        {K::laughed, given, {{1, 304, 156}, {2, 87, 134}, {3, 37, 89}, {5, 28, 98}}},
        {K::laughed, received, {{2, 306, 134}, {1, 173, 156}, {3, 23, 89}, {4, 24, 112}}},
        {K::liked, given, {{3, 15, 89}, {1, 20, 156}, {2, 10, 134}, {4, 8, 112}}},
        {K::liked, received, {{4, 20, 112}, {3, 10, 89}, {2, 15, 134}, {9, 2, 38}}},
        {K::loved, given, {{2, 35, 134}, {1, 40, 156}, {3, 12, 89}, {4, 15, 112}}},
        {K::emphasized, received, {{5, 12, 98}, {6, 6, 76}, {1, 11, 156}, {2, 0, 134}}},
        // M12 asked both questions but wrote 6 messages: everyone ranked is at 0.
        {K::questioned, given, {{1, 0, 156}, {2, 0, 134}, {4, 0, 112}, {5, 0, 98}}},
        {K::disliked, received, {{1, 2, 156}, {5, 1, 98}, {2, 0, 134}, {4, 0, 112}}},
    };
    for (const auto& c : cases) {
        const auto& rows = c.rankings.at(c.kind);
        // M10, with 29 messages, misses the minimum of 30 by one. Stopping here on a wrong size
        // also keeps the row indexing below within bounds.
        ASSERT_EQ(rows.size(), 9u) << "M10 to M12 wrote fewer than 30 messages";
        for (size_t i = 0; i < c.top.size(); ++i) {
            SCOPED_TRACE(std::string(reaction_kind::label(c.kind)) + " row " + std::to_string(i));
            EXPECT_EQ(rows[i].name, member(c.top[i].member));
            EXPECT_EQ(rows[i].numerator, c.top[i].numerator);
            EXPECT_EQ(rows[i].denominator, c.top[i].denominator);
        }
    }
    EXPECT_EQ(received.at(K::laughed)[0].numeratorLabel, "\U0001F602 received");
    EXPECT_EQ(given.size(), 6u);
}

TEST_F(DemoChat, SixVerdicts) {
    const std::vector<PremiumStat> stats = PremiumStatsRepository::computeAdvancedStats(
        kDemo, testing::sharedNames(), 120'000, 120'000, nowhere);
    ASSERT_EQ(stats.size(), 6u);
    const std::string expected[] = {
        member(1) + " \U0001F602\u2192 " + member(2) +
            " (300 times, 99% of their \U0001F602 reactions, +524% above expected (message-volume "
            "adjusted))",
        member(1) + " \u2194 " + member(2) +
            " (\U0001F602 300/80, 99%/92% of their \U0001F602 reactions, +462% above expected "
            "(message-volume adjusted))",
        member(2) + " (3.1\u00D7 reactions received per msg vs avg, 361 reacts / 134 msgs)",
        member(5) + " (12% of msgs, 4% of reactions, 68% below expected)",
        member(6) +
            " (known for \U0001F602 \u2014 87% of their reactions, avg 70% \u2192 1.2\u00D7)",
        member(10) + " (29 msgs, 14 reactions)",
    };
    // The texts round what is checked here in full: M2 scores (361 / 134) / (734 / 847) = 3.1088,
    // shown as 3.1, and M10 scores 14 / 29 = 0.4828.
    const double scores[] = {29.892278930868983, 27.427082085852238, 3.108778315506934,
                             0.3626364653049445, 1.243928607616438,  0.4827586206896552};
    for (size_t i = 0; i < stats.size(); ++i) {
        EXPECT_EQ(stats[i].kind, PremiumStat::allKinds[i]);
        EXPECT_EQ(stats[i].subtitle, expected[i]);
        EXPECT_NEAR(stats[i].score, scores[i], 1e-9);
    }
}

}  // namespace
}  // namespace vibeloom
