/*
 * Checks the six advanced verdicts of a chat against a temporary chat database filled with
 * messages and reactions by Ann, Bob and the user. The fixture's say() returns row ids, react()
 * points new rows at them, and compute() runs the whole calculation, so messages must exist before
 * the reactions to them. Some tests call the gathering steps directly: the sender map comes first,
 * since laugh links and reaction aggregates both look up their targets in it. The last test feeds
 * those gathered inputs to the rules and expects the same verdicts.
 */
#include <gtest/gtest.h>

#include <map>

#include "stats/advanced_stat_rules.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace advanced = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;
using Kind = PremiumStat::Kind;

// Listed in the order of the verdicts, because the tests compare it as a whole with subtitlesOf();
// the first two entries are equal since the one-way and the mutual laugh verdict share a text.
const std::vector<std::string> kNotEnoughSubtitles = {
    "Not enough \U0001F602 reactions in this chat yet.",
    "Not enough \U0001F602 reactions in this chat yet.",
    "Not enough data yet.",
    "Not enough reactions in this chat yet.",
    "Not enough reactions yet.",
    "No true silent watchers yet.",
};

// A failed ASSERT_EQ returns from this helper alone, which keeps the loop from indexing past six
// entries; the calling test carries on.
void expectSixInOrder(const std::vector<PremiumStat>& stats) {
    ASSERT_EQ(stats.size(), 6u);
    for (size_t i = 0; i < stats.size(); ++i) {
        EXPECT_EQ(stats[i].kind, PremiumStat::allKinds[i]);
        EXPECT_EQ(stats[i].title, PremiumStat::titleOf(stats[i].kind));
        EXPECT_EQ(stats[i].id.size(), 36u);
    }
}

// Members are built in declaration order: db needs dir's path, and the chat and handle ids come
// from inserts into db. Destruction runs backwards, so db is gone before dir is.
struct AdvancedChat : ::testing::Test {
    TempDir dir;
    ChatDbFixture db{dir.path()};
    SharedCacheScope contacts;
    int64_t chat = db.addChat("chat-advanced");
    int64_t ann = db.addHandle("+15550001");
    int64_t bob = db.addHandle("+15550002");

    AdvancedChat() {
        testing::skipDurableWrites(db);
        contacts.book().contacts = {person("Ann", "", {"+15550001"}),
                                    person("Bob", "", {"+15550002"})};
    }

    std::vector<int64_t> say(int64_t handle, int count, bool fromMe = false) {
        return db.addMessages(chat, handle, fromMe, count);
    }
    // Each repeat is a separate row with the same sender, target and code, and the tests expect
    // each to count: times = 6 with code 2003 makes six laughs, not one.
    void react(int64_t handle, int64_t targetRow, int type, int times = 1, bool fromMe = false) {
        for (int i = 0; i < times; ++i) {
            FixtureMessage m;
            m.chatId = chat;
            m.handleId = handle;
            m.fromMe = fromMe;
            m.associatedGuid = "p:0/" + db.guidOf(targetRow);
            m.associatedType = type;
            db.addMessage(m);
        }
    }
    std::vector<PremiumStat> compute(int64_t limit = 120'000) {
        return advanced::computeAdvancedStats(chat, testing::sharedNames(), limit, limit,
                                              db.source());
    }
};

std::vector<std::string> subtitlesOf(const std::vector<PremiumStat>& stats) {
    std::vector<std::string> out;
    for (const auto& stat : stats) out.push_back(stat.subtitle);
    return out;
}

TEST_F(AdvancedChat, MessagesWithoutReactionsGiveSixNotEnoughVerdicts) {
    say(ann, 40);
    say(bob, 40);
    const auto stats = compute();
    expectSixInOrder(stats);
    EXPECT_EQ(subtitlesOf(stats), kNotEnoughSubtitles);
    for (const auto& stat : stats) EXPECT_EQ(stat.score, 0.0);

    const auto missingChat =
        advanced::computeAdvancedStats(9999, testing::sharedNames(), 120'000, 120'000, db.source());
    expectSixInOrder(missingChat);
    EXPECT_EQ(subtitlesOf(missingChat), kNotEnoughSubtitles);
}

// Bob's message is the sixth newest behind Ann's five, so a limit of 5 leaves it out of the sender
// map. The 12 reactions on it then have no known target, and all six verdicts fall back to their
// texts for missing data.
TEST_F(AdvancedChat, ReactionsOnMessagesBeyondTheLimitAreAttributedToNobody) {
    const auto old = say(bob, 1);
    say(ann, 5);
    react(ann, old[0], 2003, 6);
    react(ann, old[0], 2000, 6);
    const auto stats = compute(5);
    expectSixInOrder(stats);
    EXPECT_EQ(subtitlesOf(stats), kNotEnoughSubtitles);
    EXPECT_EQ(
        ReactionStatsRepository::reactionsGivenByKind(chat, testing::sharedNames(), db.source())
            .at(ReactionKind::laughed)
            .at("Ann"),
        6)
        << "the rankings still count the reactions as given";
}

TEST_F(AdvancedChat, LaughLinksNameBothSidesAndIncludeLaughingAtOneself) {
    const auto annSaid = say(ann, 10);
    const auto bobSaid = say(bob, 10);
    const auto mine = say(0, 2, true);
    react(ann, bobSaid[0], 2003, 6);
    react(bob, annSaid[0], 2003, 1);
    react(0, mine[0], 2003, 2, true);
    react(ann, bobSaid[1], 2000, 3);  // not a laugh

    const SendersByGuid senders =
        advanced::messageSenderByGuid(chat, testing::sharedNames(), 120'000, db.source());
    // Keying by the pair makes the comparison independent of edge order. The plain assignment
    // keeps the last edge of a pair, so each pair must arrive as one edge with its full count to
    // match.
    std::map<std::pair<std::string, std::string>, int64_t> links;
    for (const auto& edge :
         advanced::laughEdges(chat, testing::sharedNames(), senders, 1, 120'000, db.source())) {
        links[{edge.fromName, edge.toName}] = edge.count;
    }
    EXPECT_EQ(links, (std::map<std::pair<std::string, std::string>, int64_t>{
                         {{"Ann", "Bob"}, 6}, {{"Bob", "Ann"}, 1}, {{"Me", "Me"}, 2}}));
    EXPECT_EQ(
        advanced::laughEdges(chat, testing::sharedNames(), senders, 2, 120'000, db.source()).size(),
        2u)
        << "minCount 2";

    const auto stats = compute();
    EXPECT_EQ(stats[0].subtitle,
              "Ann \U0001F602\u2192 Bob (6 times, 100% of their \U0001F602 reactions, "
              "+120% above expected (message-volume adjusted))")
        << "Bob wrote 10 of 22 messages: 100% / (10/22) - 1 = 120%";
    // The user wrote 2 of 22 messages, so 100% / (2/22) - 1 = 1000%. A link to oneself is its own
    // reverse, hence 2 in both directions.
    EXPECT_EQ(stats[1].subtitle,
              "Me \u2194 Me (\U0001F602 2/2, 100%/100% of their \U0001F602 reactions, "
              "+1000% above expected (message-volume adjusted))");
}

TEST_F(AdvancedChat, AggregatesCountOnlyReactionsWhoseTargetWasFound) {
    const auto bobSaid = say(bob, 3);
    react(ann, bobSaid[0], 2001, 4);
    react(ann, bobSaid[1], 2005, 1);
    FixtureMessage dangling;
    dangling.chatId = chat;
    dangling.handleId = ann;
    dangling.associatedGuid = "p:0/NOWHERE";
    dangling.associatedType = 2001;
    db.addMessage(dangling);
    // The same object is inserted a second time with a pointer that resolves, so it is the code
    // alone that keeps this row out of the counts.
    dangling.associatedGuid = "p:0/" + db.guidOf(bobSaid[2]);
    dangling.associatedType = 2006;  // not a tapback code
    db.addMessage(dangling);

    const SendersByGuid senders =
        advanced::messageSenderByGuid(chat, testing::sharedNames(), 120'000, db.source());
    const advanced::ReactionAggregates aggregates =
        advanced::reactionAggregates(chat, testing::sharedNames(), senders, 120'000, db.source());
    EXPECT_EQ(aggregates.total, 5);
    EXPECT_EQ(aggregates.givenByPerson, (CountsByName{{"Ann", 5}}));
    EXPECT_EQ(aggregates.receivedByPerson, (CountsByName{{"Bob", 5}}));
    EXPECT_EQ(aggregates.givenByPersonAndKind.at("Ann").at(ReactionKind::liked), 4);
    EXPECT_EQ(aggregates.givenByPersonAndKind.at("Ann").at(ReactionKind::questioned), 1);
    EXPECT_EQ(aggregates.givenByPersonAndKind.at("Ann").size(), 2u);

    EXPECT_EQ(
        advanced::reactionAggregates(chat, testing::sharedNames(), {}, 120'000, db.source()).total,
        0)
        << "without a sender map nothing is attributed";
    EXPECT_EQ(
        advanced::reactionAggregates(chat, testing::sharedNames(), senders, 1, db.source()).total,
        0)
        << "the newest tapback points nowhere; the 2006 row is not read at all";
    // The limit counts tapbacks read, whether or not their target is known: two reads take the
    // dangling 2001 and Ann's 2005, and one of them is attributed.
    EXPECT_EQ(
        advanced::reactionAggregates(chat, testing::sharedNames(), senders, 2, db.source()).total,
        1);
}

TEST_F(AdvancedChat, VerdictsAreTheRulesAppliedToTheGatheredInputs) {
    const auto annSaid = say(ann, 30);
    const auto bobSaid = say(bob, 60);
    say(0, 8, true);
    // Received reactions come to 9 + 14 = 23 for Bob and 4 + 12 = 16 for Ann, 39 in all; given are
    // 9 by Ann, 16 by Bob and 14 by the user.
    react(ann, bobSaid[0], 2003, 9);
    react(bob, annSaid[0], 2003, 4);
    react(0, bobSaid[2], 2000, 14, true);
    react(bob, annSaid[3], 2001, 12);

    const SendersByGuid senders =
        advanced::messageSenderByGuid(chat, testing::sharedNames(), 120'000, db.source());
    const auto laughs =
        advanced::laughEdges(chat, testing::sharedNames(), senders, 1, 120'000, db.source());
    const auto aggregates =
        advanced::reactionAggregates(chat, testing::sharedNames(), senders, 120'000, db.source());
    const CountsByName counts =
        ReactionStatsRepository::messagesPerPerson(chat, testing::sharedNames(), db.source());
    // 30 + 60 + 8 messages; the reactions are not part of it.
    const int64_t total = 98;
    using namespace advanced_stat_rules;
    const std::vector<PremiumStat> expected = {
        glazerStat(laughs, counts, total),
        mutualGlazerStat(laughs, counts, total),
        reactionKingStat(counts, total, aggregates.receivedByPerson, aggregates.total),
        mostIgnoredStat(counts, total, aggregates.receivedByPerson, aggregates.total),
        reactionPersonalityStat(aggregates.givenByPersonAndKind),
        silentWatcherStat(counts, total, 3, aggregates.givenByPerson),
    };
    const auto stats = compute();
    EXPECT_EQ(subtitlesOf(stats), subtitlesOf(expected));
    for (size_t i = 0; i < stats.size(); ++i)
        EXPECT_DOUBLE_EQ(stats[i].score, expected[i].score) << i;
    // A literal text pins the outcome too, since the comparison above would still hold if both
    // sides changed together.
    EXPECT_EQ(stats[5].subtitle, "Me (8 msgs, 14 reactions)");
}

}  // namespace
}  // namespace vibeloom
