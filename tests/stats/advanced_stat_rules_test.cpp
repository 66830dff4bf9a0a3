/*
 * Fixes the rules and the wording of the premium chat statistics with small worked examples. Each
 * rule takes message counts by name together with reaction links or reaction counts, drops
 * candidates that are too small, and returns the best one as a PremiumStat with a title, a
 * subtitle and a score. When nobody qualifies, the subtitle says so and the score is 0.
 * Percentages and factors in the subtitles are rounded by the stat_text helpers, which are tested
 * first, while the scores keep the unrounded values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stats/advanced_stat_rules.h"
#include "stats/stat_text_format.h"

namespace vibeloom {
namespace {

using namespace advanced_stat_rules;
using Kind = PremiumStat::Kind;
using Edges = std::vector<DirectedEdge>;

// Checks a result without a winner: kind and title are still filled in, and the score is exactly
// 0. Failures are reported from inside this helper, so the callers set SCOPED_TRACE to name the
// case.
void expectNotEnough(const PremiumStat& stat, Kind kind, const std::string& subtitle) {
    EXPECT_EQ(stat.kind, kind);
    EXPECT_EQ(stat.title, PremiumStat::titleOf(kind));
    EXPECT_EQ(stat.subtitle, subtitle);
    EXPECT_EQ(stat.score, 0.0);
}

// Converting a NaN, an infinity or a double beyond the int64_t range is undefined in C++, so these
// values need their own answers. NaN and infinity become 0, and huge finite values stop at the
// nearest int64_t limit.
TEST(StatText, NearestRoundsHalvesAwayFromZeroAndSurvivesDegenerateValues) {
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.5, 1},
        {-0.5, -1},
        {1.4999, 1},
        {212.5, 213},
        {0.0, 0},
        {-0.0, 0},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e300, std::numeric_limits<int64_t>::max()},
        {-1e300, std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(stat_text::nearest(c.value), c.expected) << c.value;
    // 0.125 is exactly 12.5 percent, a half that goes up to 13.
    EXPECT_EQ(stat_text::percent(0.125), 13);
}

TEST(StatText, FactorsAndAdjustments) {
    EXPECT_EQ(stat_text::factor(3.0), "3.0");
    EXPECT_EQ(stat_text::factor(1.714), "1.7");
    EXPECT_EQ(stat_text::factor(5000.0), "5000.0");
    // Large factors are written out in full, never with an exponent.
    EXPECT_EQ(stat_text::factor(1e20), "100000000000000000000.0");
    // Zero counts as "above" and gets a plus sign. Negative values lose their sign because "below"
    // already says it.
    EXPECT_EQ(stat_text::longAdjustment(0), "+0% above expected (message-volume adjusted)");
    EXPECT_EQ(stat_text::longAdjustment(1400), "+1400% above expected (message-volume adjusted)");
    EXPECT_EQ(stat_text::longAdjustment(-33), "33% below expected (message-volume adjusted)");
    EXPECT_EQ(stat_text::shortAdjustment(-12), "12% below expected");
    // The size of the smallest int64_t is one more than the largest, so simply negating it would
    // overflow.
    EXPECT_EQ(stat_text::shortAdjustment(std::numeric_limits<int64_t>::min()),
              "9223372036854775808% below expected");
}

// The lift is the share of the sender's laughs that go to one member, divided by that member's
// share of all messages, minus 1. In the first case 6 of 8 is 0.75 and 50 of 1000 is 0.05, so the
// lift is 14, shown as +1400%.
TEST(GlazerStat, WorkedExamples) {
    // In the second case A to C has the higher lift, 20.875, and would outscore A to B. It gets
    // only 7 of A's 32 laughs, about 22%, and is dropped because a link needs at least 30%.
    const struct {
        const char* name;
        Edges edges;
        // Messages written by name. A name that is absent counts as having written none, and its
        // expected share is then raised to 0.0005: a share of 1 gives 1 / 0.0005 - 1 = 1999 for
        // Ghost.
        CountsByName counts;
        int64_t total;
        std::string subtitle;
        // ln(1 + laughs) times the lift, where a negative lift counts as 0. With 25 laughs and a
        // lift of 2.125 this is ln(26) * 2.125, although the subtitle shows the rounded 213%.
        double score;
    } cases[] = {
        {"share 0.75 against an expected 0.05",
         {{"A", "B", 6}, {"A", "C", 2}},
         {{"B", 50}},
         1000,
         "A \U0001F602\u2192 B (6 times, 75% of their \U0001F602 reactions, "
         "+1400% above expected (message-volume adjusted))",
         std::log(7.0) * 14},
        {"a lift of 212.5% rounds away from zero",
         {{"A", "C", 7}, {"A", "B", 25}},
         {{"B", 250}, {"C", 10}},
         1000,
         "A \U0001F602\u2192 B (25 times, 78% of their \U0001F602 reactions, "
         "+213% above expected (message-volume adjusted))",
         std::log(26.0) * 2.125},
        {"the first qualifying edge wins even with score 0",
         {{"A", "B", 3}, {"A", "C", 2}},
         {{"B", 900}},
         1000,
         "A \U0001F602\u2192 B (3 times, 60% of their \U0001F602 reactions, "
         "33% below expected (message-volume adjusted))",
         0.0},
        {"equal scores keep the first",
         {{"A", "B", 3}, {"A", "C", 3}},
         {{"B", 500}, {"C", 500}},
         1000,
         "A \U0001F602\u2192 B (3 times, 50% of their \U0001F602 reactions, "
         "+0% above expected (message-volume adjusted))",
         0.0},
        {"a member who never wrote is expected at the floor",
         {{"A", "Ghost", 3}},
         {{"A", 10}},
         10,
         "A \U0001F602\u2192 Ghost (3 times, 100% of their \U0001F602 reactions, "
         "+199900% above expected (message-volume adjusted))",
         std::log(4.0) * 1999},
    };
    // A link with score 0 can still win, so the search can't start from 0 and ask for something
    // greater. Between equal scores the earlier link stays, which makes the order of the edges
    // matter.
    for (const auto& c : cases) {
        const PremiumStat stat = glazerStat(c.edges, c.counts, c.total);
        EXPECT_EQ(stat.subtitle, c.subtitle) << c.name;
        EXPECT_NEAR(stat.score, c.score, 1e-9) << c.name;
        EXPECT_EQ(stat.title, "Biggest Glazer");
    }
}

// A link needs 3 laughs and 30% of the sender's total. C to D has only 2 laughs, and each link
// from L has 3 of 12, or 25%. The fallback text then names the largest link without any filter,
// taking the first of equals.
TEST(GlazerStat, NotEnoughDataNamesTheLargestLink) {
    const struct {
        const char* name;
        Edges edges;
        std::string subtitle;
    } cases[] = {
        {"no laughs", {}, "Not enough \U0001F602 reactions in this chat yet."},
        {"all links of 2 or less, first of the largest named",
         {{"A", "B", 1}, {"C", "D", 2}, {"E", "F", 2}},
         "Not enough data yet. Top \U0001F602 link: C \u2192 D (2)."},
        {"laughs spread below 30% each, first of the largest named",
         {{"L", "A", 3}, {"L", "B", 3}, {"L", "C", 3}, {"L", "D", 3}},
         "Not enough data yet. Top \U0001F602 link: L \u2192 A (3)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNotEnough(glazerStat(c.edges, {{"A", 100}}, 1000), Kind::biggestGlazer, c.subtitle);
    }
}

// The lift of a pair is the mean of its two one-way lifts. Ann to Bob gives 1 / 0.4 - 1 = 1.5 and
// Bob to Ann gives 1 / 0.1 - 1 = 9, so the pair has 5.25, shown as +525%. The score multiplies
// this by ln(1 + both counts), here ln(7).
TEST(MutualGlazerStat, WorkedExamples) {
    // Spelled as E plus a combining accent, the name would sort before "Fred" by its raw code
    // points. In NFC it begins with U+00C9, which comes after F. Normalising serves the ordering
    // only: the subtitle keeps the spelling it was given.
    const std::string decomposedEmile = "E\u0301mile";
    const struct {
        const char* name;
        Edges edges;
        CountsByName counts;
        // The counts follow the order of the names: Ann's 2 laughs at Bob come before Bob's 4 at
        // Ann, although Bob's edge is first in the list.
        std::string subtitle;
        double score;
    } cases[] = {
        {"the pair is read from the name that sorts first",
         {{"Bob", "Ann", 4}, {"Ann", "Bob", 2}},
         {{"Ann", 100}, {"Bob", 400}},
         "Ann \u2194 Bob (\U0001F602 2/4, 100%/100% of their \U0001F602 reactions, "
         "+525% above expected (message-volume adjusted))",
         std::log(7.0) * 5.25},
        {"code-point order of NFC names: \u00C9 sorts after F",
         {{decomposedEmile, "Fred", 3}, {"Fred", decomposedEmile, 2}},
         {{decomposedEmile, 100}, {"Fred", 100}},
         "Fred \u2194 " + decomposedEmile +
             " (\U0001F602 2/3, 100%/100% of their \U0001F602 reactions, "
             "+900% above expected (message-volume adjusted))",
         std::log(6.0) * 9},
        {"laughing at oneself twice pairs a member with themself",
         {{"A", "A", 2}},
         {{"A", 100}},
         "A \u2194 A (\U0001F602 2/2, 100%/100% of their \U0001F602 reactions, "
         "+900% above expected (message-volume adjusted))",
         std::log(5.0) * 9},
        {"the stronger of two pairs wins",
         {{"A", "B", 2}, {"B", "A", 2}, {"C", "D", 5}, {"D", "C", 5}},
         {{"A", 500}, {"B", 400}, {"C", 50}, {"D", 50}},
         "C \u2194 D (\U0001F602 5/5, 100%/100% of their \U0001F602 reactions, "
         "+1900% above expected (message-volume adjusted))",
         std::log(11.0) * 19},
    };
    // In the self-pair case one edge serves as both directions, so its 2 laughs are counted twice
    // and the score uses ln(5). In the last case A and B reach only ln(5) * 1.25, far below the
    // winners.
    for (const auto& c : cases) {
        const PremiumStat stat = mutualGlazerStat(c.edges, c.counts, 1000);
        EXPECT_EQ(stat.subtitle, c.subtitle) << c.name;
        EXPECT_NEAR(stat.score, c.score, 1e-9) << c.name;
        EXPECT_EQ(stat.title, "Biggest Mutual Glazers");
    }
}

// Both directions need at least 2 laughs, and 30 in one direction can't make up for none in the
// other. A single laugh at oneself is 1 each way and fails too.
TEST(MutualGlazerStat, NotEnoughTwoWayLaughs) {
    const struct {
        const char* name;
        Edges edges;
        std::string subtitle;
    } cases[] = {
        {"no laughs", {}, "Not enough \U0001F602 reactions in this chat yet."},
        {"the reverse direction needs 2",
         {{"A", "B", 3}, {"B", "A", 1}},
         "Not enough two-way \U0001F602 yet."},
        {"one-way only", {{"A", "B", 30}}, "Not enough two-way \U0001F602 yet."},
        {"one laugh at oneself", {{"A", "A", 1}}, "Not enough two-way \U0001F602 yet."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectNotEnough(mutualGlazerStat(c.edges, {{"A", 10}, {"B", 10}}, 20),
                        Kind::biggestMutualGlazer, c.subtitle);
    }
}

// The score is a member's reactions per message divided by the chat's average. Ann has 30 / 50 =
// 0.6 against 200 / 1000 = 0.2, which gives 3.0. In the second case the average of 0.00001 is
// raised to 0.0001, so 0.5 gives 5000 and not 50000.
TEST(ReactionKingStat, WorkedExamplesAndFilters) {
    const struct {
        const char* name;
        CountsByName counts;
        int64_t total;
        CountsByName received;
        int64_t reactions;
        std::string subtitle;
        double score;
    } cases[] = {
        {"three times the chat average",
         {{"Ann", 50}, {"Bob", 950}},
         1000,
         {{"Ann", 30}, {"Bob", 170}},
         200,
         "Ann (3.0\u00D7 reactions received per msg vs avg, 30 reacts / 50 msgs)",
         3.0},
        {"the average is floored at 0.0001",
         {{"Ann", 10}},
         100000,
         {{"Ann", 5}},
         1,
         "Ann (5000.0\u00D7 reactions received per msg vs avg, 5 reacts / 10 msgs)",
         5000.0},
        {"9 messages or 4 reactions never win",
         {{"Nine", 9}, {"Four", 100}},
         109,
         {{"Nine", 50}, {"Four", 4}},
         54,
         "Not enough consistent reactions yet.",
         0.0},
        {"no attributed reactions", {{"Ann", 50}}, 50, {}, 0, "Not enough data yet.", 0.0},
    };
    // A winner needs 10 messages and 5 reactions. Nine has by far the better rate, but one message
    // too few. No reactions in total is a case of its own with a different text.
    for (const auto& c : cases) {
        const PremiumStat stat = reactionKingStat(c.counts, c.total, c.received, c.reactions);
        EXPECT_EQ(stat.subtitle, c.subtitle) << c.name;
        EXPECT_DOUBLE_EQ(stat.score, c.score) << c.name;
        EXPECT_EQ(stat.title, "Reaction King/Queen");
    }
}

// The score is ln(1 + messages) times the message share minus the reaction share. A wrote 500 of
// 1000 and got 10 of 100, so it is ln(501) * 0.4. The subtitle compares the shares as a ratio
// instead: 0.1 / 0.5 - 1 is 80% below.
TEST(MostIgnoredStat, WorkedExamplesAndFilters) {
    const struct {
        const char* name;
        CountsByName counts;
        int64_t total;
        CountsByName received;
        int64_t reactions;
        std::string subtitle;
        double score;
    } cases[] = {
        {"half the messages, a tenth of the reactions",
         {{"A", 500}, {"B", 300}, {"C", 200}},
         1000,
         {{"A", 10}, {"B", 60}, {"C", 30}},
         100,
         "A (50% of msgs, 10% of reactions, 80% below expected)",
         std::log(501.0) * 0.4},
        {"the only candidate is taken with score 0, above expected",
         {{"A", 30}, {"B", 5}},
         35,
         {{"A", 10}},
         10,
         "A (86% of msgs, 100% of reactions, +17% above expected)",
         0.0},
        {"19 messages or under 10% never win",
         {{"Few", 19}, {"Small", 90}},
         1000,
         {},
         5,
         "Not enough message volume to call it.",
         0.0},
        {"no attributed reactions",
         {{"A", 500}},
         500,
         {},
         0,
         "Not enough reactions in this chat yet.",
         0.0},
    };
    // In the second case B has 14% of the messages and no reactions and would beat A's 0, but 5
    // messages are too few. A got more than its share, so its negative gap is held at 0 and it
    // still wins as the only candidate.
    for (const auto& c : cases) {
        const PremiumStat stat = mostIgnoredStat(c.counts, c.total, c.received, c.reactions);
        EXPECT_EQ(stat.subtitle, c.subtitle) << c.name;
        EXPECT_NEAR(stat.score, c.score, 1e-12) << c.name;
        EXPECT_EQ(stat.title, "Most Ignored");
    }
}

TEST(ReactionPersonalityStat, WorkedExamplesAndFilters) {
    using K = ReactionKind;
    // B gave 10 of 12 reactions as likes, against an average of 5 / 12, so the ratio is 2.0. A is
    // all laughs, but laughs average 7 / 12 and the ratio is only about 1.7. The rarer habit beats
    // the purer one.
    const KindCountsByName twoReactors = {{"A", {{K::laughed, 12}}},
                                          {"B", {{K::liked, 10}, {K::laughed, 2}}}};
    const PremiumStat stat = reactionPersonalityStat(twoReactors);
    EXPECT_EQ(stat.subtitle,
              "B (known for \U0001F44D \u2014 83% of their reactions, avg 42% \u2192 2.0\u00D7)");
    EXPECT_NEAR(stat.score, (10.0 / 12) / (5.0 / 12), 1e-12);
    EXPECT_EQ(stat.title, "Reaction Personality");

    // Both kinds have the same share and the same ratio. The rule leaves open which of them is
    // named, so either subtitle passes.
    const PremiumStat split = reactionPersonalityStat({{"C", {{K::laughed, 6}, {K::liked, 6}}}});
    EXPECT_TRUE(
        split.subtitle ==
            "C (known for \U0001F602 \u2014 50% of their reactions, avg 50% \u2192 1.0\u00D7)" ||
        split.subtitle ==
            "C (known for \U0001F44D \u2014 50% of their reactions, avg 50% \u2192 1.0\u00D7)")
        << split.subtitle;

    // A member needs 12 reactions, and the favourite kind needs 45% of them. In the last case the
    // total is enough, but 5 of 12 is about 42%.
    const struct {
        const char* name;
        KindCountsByName given;
        std::string subtitle;
    } notEnough[] = {
        {"11 reactions", {{"A", {{K::laughed, 11}}}}, "Not enough reactions yet."},
        {"nobody", {}, "Not enough reactions yet."},
        {"no kind reaches 45%",
         {{"A", {{K::laughed, 5}, {K::liked, 4}, {K::loved, 3}}}},
         "No strong reaction personality yet."},
    };
    for (const auto& c : notEnough) {
        SCOPED_TRACE(c.name);
        expectNotEnough(reactionPersonalityStat(c.given), Kind::reactionPersonality, c.subtitle);
    }
}

// The cap is half the average number of messages per member, rounded, and at least 8. A total of
// 1000 over 4 members gives 125, while 30 over 5 gives 3 and is raised to 8. The cap is inclusive,
// as the pairs 8 and 9, and 125 and 126, show.
TEST(SilentWatcherStat, CapFollowsTheAverageWithAFloorOfEight) {
    const struct {
        const char* name;
        CountsByName counts;
        int64_t total;
        int64_t members;
        CountsByName given;
        std::string subtitle;
        // Reactions given per message written: 12 / 8 is 1.5.
        double score;
    } cases[] = {
        {"T 30, N 5: the cap is raised to 8",
         {{"W", 8}, {"X", 22}},
         30,
         5,
         {{"W", 12}},
         "W (8 msgs, 12 reactions)",
         1.5},
        {"T 30, N 5: 9 messages is over the cap",
         {{"W", 9}, {"X", 21}},
         30,
         5,
         {{"W", 100}},
         "No true silent watchers yet.",
         0.0},
        {"T 1000, N 4: the cap is 125",
         {{"W", 125}, {"X", 875}},
         1000,
         4,
         {{"W", 250}},
         "W (125 msgs, 250 reactions)",
         2.0},
        {"T 1000, N 4: 126 messages is over the cap",
         {{"W", 126}, {"X", 874}},
         1000,
         4,
         {{"W", 250}},
         "No true silent watchers yet.",
         0.0},
        {"8.5 rounds up to a cap of 9",
         {{"W", 9}, {"X", 25}},
         34,
         2,
         {{"W", 18}},
         "W (9 msgs, 18 reactions)",
         2.0},
        {"the highest rate wins",
         {{"W", 4}, {"V", 2}, {"X", 100}},
         106,
         3,
         {{"W", 40}, {"V", 30}, {"X", 500}},
         "V (2 msgs, 30 reactions)",
         15.0},
        {"11 reactions are not enough",
         {{"W", 1}},
         1,
         1,
         {{"W", 11}},
         "No true silent watchers yet.",
         0.0},
        {"reacting without writing is not watching",
         {{"X", 100}},
         100,
         1,
         {{"Lurker", 500}},
         "No true silent watchers yet.",
         0.0},
    };
    // The cap applies before the rates are compared, so 100 reactions don't help a member with 9
    // messages when the cap is 8. At least 12 reactions are needed. A name absent from the message
    // counts is passed over, which also avoids a division by zero messages.
    for (const auto& c : cases) {
        const PremiumStat stat = silentWatcherStat(c.counts, c.total, c.members, c.given);
        EXPECT_EQ(stat.subtitle, c.subtitle) << c.name;
        EXPECT_DOUBLE_EQ(stat.score, c.score) << c.name;
        EXPECT_EQ(stat.title, "Silent Watcher");
    }
}

// Totals of 0 don't match the non-empty inputs, but the rules must still return a finite score.
// Three of the checks ask for no more than that and leave the value open.
TEST(AdvancedStatRules, DegenerateTotalsNeverDivideByZero) {
    const Edges laughs = {{"A", "B", 3}};
    EXPECT_TRUE(std::isfinite(glazerStat(laughs, {}, 0).score));
    EXPECT_TRUE(std::isfinite(mutualGlazerStat({{"A", "A", 2}}, {}, 0).score));
    EXPECT_TRUE(std::isfinite(reactionKingStat({{"A", 10}}, 0, {{"A", 5}}, 1).score));
    // With no members there is no average to halve, and the floor of 8 still lets a member with
    // one message through.
    EXPECT_EQ(silentWatcherStat({{"A", 1}}, 0, 0, {{"A", 12}}).subtitle,
              "A (1 msgs, 12 reactions)");
}

}  // namespace
}  // namespace vibeloom
