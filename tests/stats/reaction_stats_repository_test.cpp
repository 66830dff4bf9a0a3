/*
 * Exercises the basic reaction statistics of a chat on a small temporary database: totals,
 * messages per member, reactions given and received, the ranked ratios and the message share.
 * Tests insert a message before the reactions to it, because a reaction names its target by the
 * guid of a stored row, and then query through db.source(). Given counts follow from the reaction
 * rows alone, while received counts depend on finding the sender of the target, which is why the
 * latter take limits and can come out lower.
 */
#include <gtest/gtest.h>

#include <limits>

#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace repo = ReactionStatsRepository;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;
using K = ReactionKind;

constexpr auto& kAllKinds = reaction_kind::displayOrder;

// Ann has two handles, and her contact card spells both differently from the database: +1 (555)
// 000-1 against +15550001, and other capitals in the mail address. Counting her as one member thus
// depends on normalised matching.
struct SmallChat : ::testing::Test {
    TempDir dir;
    ChatDbFixture db{dir.path()};
    SharedCacheScope contacts;
    int64_t chat = db.addChat("chat-small");
    int64_t otherChat = db.addChat("chat-other");
    int64_t annPhone = db.addHandle("+15550001");
    int64_t annMail = db.addHandle("ann@example.com");
    int64_t bob = db.addHandle("+15550002");

    SmallChat() {
        testing::skipDurableWrites(db);
        contacts.book().contacts = {person("Ann", "", {"+1 (555) 000-1"}, {"Ann@Example.com"}),
                                    person("Bob", "", {"+15550002"})};
    }

    // An inChat of 0 stands for the fixture's main chat, since a default argument cannot name the
    // member chat.
    int64_t say(int64_t handle, bool fromMe = false, int64_t inChat = 0) {
        FixtureMessage m;
        m.chatId = inChat ? inChat : chat;
        m.handleId = handle;
        m.fromMe = fromMe;
        return db.addMessage(m);
    }
    void react(int64_t handle, std::optional<std::string> associatedGuid, int type,
               bool fromMe = false) {
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = handle;
        m.fromMe = fromMe;
        m.text = std::nullopt;
        m.associatedGuid = std::move(associatedGuid);
        m.associatedType = type;
        db.addMessage(m);
    }
};

TEST_F(SmallChat, TotalsCountOnlyThisChatAndOnlyTapbackCodes) {
    const int64_t target = say(bob);
    say(annPhone);
    say(bob, false, otherChat);
    FixtureMessage nullText;
    nullText.chatId = chat;
    nullText.text = std::nullopt;
    db.addMessage(nullText);
    const std::string guid = db.guidOf(target);
    // 1999 and 2006 lie just outside the tapback range 2000 to 2005, and the 3000s are left out as
    // well. Of the eight rows two count: 2000 as loved and 2005 as questioned.
    for (int type : {2000, 2005, 1999, 2006, 2007, 3000, 3005, 0})
        react(annPhone, "p:0/" + guid, type);

    EXPECT_EQ(repo::totalMessages(chat, db.source()), 3) << "a NULL text is still a message";
    EXPECT_EQ(repo::totalReactions(chat, db.source()), 2);
    const CountsByKind given =
        repo::reactionsGivenByKind(chat, testing::sharedNames(), db.source());
    EXPECT_EQ(given.size(), 2u);
    EXPECT_EQ(given.at(K::loved).at("Ann"), 1);
    EXPECT_EQ(given.at(K::questioned).at("Ann"), 1);
    const CountsByKind received =
        repo::reactionsReceivedByKind(chat, testing::sharedNames(), 50'000, 50'000, db.source());
    EXPECT_EQ(received.size(), 2u);
    EXPECT_EQ(received.at(K::loved).at("Bob"), 1);
}

TEST_F(SmallChat, HandlesOfOneContactAreOneMemberAndMissingHandlesAreUnknown) {
    const int64_t nullHandle = db.addHandle(std::nullopt);
    for (int i = 0; i < 3; ++i) say(annPhone);
    for (int i = 0; i < 4; ++i) say(annMail);
    say(bob);
    say(0, true);
    say(nullHandle);
    say(987654);  // points at no handle row

    // Ann's 7 are 3 from the phone and 4 from the mail handle. The two Unknown are the message
    // from the handle without an address and the one whose handle has no row.
    const CountsByName counts = repo::messagesPerPerson(chat, testing::sharedNames(), db.source());
    EXPECT_EQ(counts, (CountsByName{{"Ann", 7}, {"Bob", 1}, {"Me", 1}, {"Unknown", 2}}));
}

TEST_F(SmallChat, ReactionsOnlyChatHasTotalsButNoMembers) {
    const int64_t elsewhere = say(bob, false, otherChat);
    react(annPhone, db.guidOf(elsewhere), 2003);
    react(bob, "p:0/" + db.guidOf(elsewhere), 2001);

    EXPECT_EQ(repo::totalMessages(chat, db.source()), 0);
    EXPECT_EQ(repo::totalReactions(chat, db.source()), 2);
    EXPECT_TRUE(repo::messagesPerPerson(chat, testing::sharedNames(), db.source()).empty());
    EXPECT_TRUE(repo::messageShare(chat, testing::sharedNames(), 50, 5, db.source()).empty());
    // A chat without members still yields an entry per kind: each ranking map has six keys with
    // empty rows. The braced list lives until the loop ends, so the references into it stay valid.
    for (const auto& rankings :
         {repo::givenRatios(chat, testing::sharedNames(), kAllKinds, 10, 30, db.source()),
          repo::receivedRatios(chat, testing::sharedNames(), kAllKinds, 10, 30, 50'000, 50'000,
                               db.source())}) {
        ASSERT_EQ(rankings.size(), 6u);
        for (const auto& [kind, rows] : rankings) EXPECT_TRUE(rows.empty());
    }
    EXPECT_TRUE(
        repo::reactionsReceivedByKind(chat, testing::sharedNames(), 10, 10, db.source()).empty())
        << "the target is in another chat";
}

TEST_F(SmallChat, ChatThatDoesNotExistGivesZerosAndEmptyLists) {
    // Bob's message keeps the database from being empty, so the zeros below come from the chat id.
    say(bob);
    const int64_t missing = 4242;
    EXPECT_EQ(repo::totalMessages(missing, db.source()), 0);
    EXPECT_EQ(repo::totalReactions(missing, db.source()), 0);
    EXPECT_TRUE(repo::messageShare(missing, testing::sharedNames(), 50, 5, db.source()).empty());
    EXPECT_TRUE(
        repo::messageSenderByGuid(missing, testing::sharedNames(), 10, db.source()).empty());
    const RatiosByKind given =
        repo::givenRatios(missing, testing::sharedNames(), kAllKinds, 10, 30, db.source());
    EXPECT_EQ(given.size(), 6u);
    for (const auto& [kind, rows] : given) EXPECT_TRUE(rows.empty());
}

TEST_F(SmallChat, ReceivedReactionsFindTheirTargetThroughEveryPrefix) {
    const int64_t bobMessage = say(bob);
    const int64_t myMessage = say(0, true);
    const std::string g = db.guidOf(bobMessage);
    // Blanks around the pointer are dropped, then an optional p:N/ or bp: prefix, and the rest
    // must equal a guid in full: g with an X appended matches nothing. Five of the 13 cases reach
    // Bob's message.
    const struct {
        std::optional<std::string> associatedGuid;
        bool attributed;
    } cases[] = {
        {"p:0/" + g, true},
        {"bp:" + g, true},
        {g, true},
        {"  p:3/" + g + " \n", true},
        {"\t" + g, true},
        {"", false},
        {"   ", false},
        {"p:", false},
        {"bp:", false},
        {"p:1/", false},
        {"p:0/" + g + "X", false},
        {"p:0/NO-SUCH-GUID", false},
        {std::string(50'000, 'p'), false},
    };
    int expected = 0;
    for (const auto& c : cases) {
        react(annPhone, c.associatedGuid, 2004);
        expected += c.attributed ? 1 : 0;
    }
    // This reaction from Bob and the next one from the user give the 2 received by Me; neither
    // touches the count of reactions given by Ann below.
    react(bob, db.guidOf(myMessage), 2004, /*fromMe=*/false);
    react(0, db.guidOf(myMessage), 2004, /*fromMe=*/true);  // the user on their own message

    const CountsByKind received =
        repo::reactionsReceivedByKind(chat, testing::sharedNames(), 50'000, 50'000, db.source());
    EXPECT_EQ(received.at(K::emphasized).at("Bob"), expected);
    EXPECT_EQ(received.at(K::emphasized).at("Me"), 2);
    EXPECT_EQ(repo::reactionsGivenByKind(chat, testing::sharedNames(), db.source())
                  .at(K::emphasized)
                  .at("Ann"),
              static_cast<int64_t>(std::size(cases)))
        << "given counts every reaction, whatever it points at";
}

TEST_F(SmallChat, SenderMapCoversOnlyTheNewestMessagesAndTheNewestWinsACandidate) {
    FixtureMessage older;
    older.chatId = chat;
    older.handleId = bob;
    older.guid = "p:0/SHARED";
    older.date = 700'000'000'000'000'000;
    db.addMessage(older);
    FixtureMessage newer = older;
    newer.handleId = annPhone;
    newer.guid = "SHARED";
    newer.date = older.date + 1'000'000'000;
    db.addMessage(newer);
    FixtureMessage oldest = older;  // inserted last, dated first: order is by date, not row
    oldest.guid = "OLDEST";
    oldest.date = older.date - 1'000'000'000;
    db.addMessage(oldest);

    const SendersByGuid all =
        repo::messageSenderByGuid(chat, testing::sharedNames(), 10, db.source());
    // The older guid p:0/SHARED is filed under itself and its stripped forms 0/SHARED and SHARED.
    // The last of these collides with the newer message's own guid, and the newer sender, Ann,
    // holds it.
    EXPECT_EQ(all.at("SHARED"), "Ann");
    EXPECT_EQ(all.at("p:0/SHARED"), "Bob");
    EXPECT_EQ(all.at("0/SHARED"), "Bob");
    EXPECT_EQ(all.at("OLDEST"), "Bob");

    // By date the newest two are newer and older. Ordering by row would have kept OLDEST, which
    // was inserted last.
    const SendersByGuid newestTwo =
        repo::messageSenderByGuid(chat, testing::sharedNames(), 2, db.source());
    EXPECT_FALSE(newestTwo.contains("OLDEST"));
    // A limit of 0 means no messages, not no limit.
    EXPECT_TRUE(repo::messageSenderByGuid(chat, testing::sharedNames(), 0, db.source()).empty());

    react(bob, "OLDEST", 2000);
    // The last two numbers are the reaction limit and the message limit. Two messages stop short
    // of OLDEST and three reach it, so the same reaction goes from unattributed to one loved for
    // Bob.
    EXPECT_TRUE(
        repo::reactionsReceivedByKind(chat, testing::sharedNames(), 10, 2, db.source()).empty())
        << "a reaction on a message older than the limit is received by nobody";
    EXPECT_EQ(repo::reactionsReceivedByKind(chat, testing::sharedNames(), 10, 3, db.source())
                  .at(K::loved)
                  .at("Bob"),
              1);
    EXPECT_EQ(repo::reactionsGivenByKind(chat, testing::sharedNames(), db.source())
                  .at(K::loved)
                  .at("Bob"),
              1);
}

TEST_F(SmallChat, ReactionLimitKeepsTheNewestReactions) {
    const std::string g = db.guidOf(say(bob));
    for (int i = 0; i < 3; ++i) react(annPhone, g, 2000);
    for (int i = 0; i < 2; ++i) react(annPhone, g, 2001);  // newest
    // Of five reactions the newest three are read: both likes and one of the loves.
    const CountsByKind received =
        repo::reactionsReceivedByKind(chat, testing::sharedNames(), 3, 10, db.source());
    EXPECT_EQ(received.at(K::liked).at("Bob"), 2);
    EXPECT_EQ(received.at(K::loved).at("Bob"), 1);
}

TEST_F(SmallChat, RankingsUseTheScreensThresholds) {
    // The counts sit around the minimum of 30: Bob ends at 41, the user has exactly 30 and is
    // ranked, Ann has 29 and is left out however many laughs she gave.
    for (int i = 0; i < 40; ++i) say(bob);
    for (int i = 0; i < 29; ++i) say(annPhone);
    for (int i = 0; i < 30; ++i) say(0, true);
    const std::string g = db.guidOf(say(bob));  // Bob: 41 messages
    for (int i = 0; i < 500; ++i) react(annPhone, g, 2003);
    for (int i = 0; i < 3; ++i) react(0, g, 2003, true);

    const RatiosByKind given =
        repo::givenRatios(chat, testing::sharedNames(), kAllKinds, 10, 30, db.source());
    const auto& laughs = given.at(K::laughed);
    ASSERT_EQ(laughs.size(), 2u) << "Ann wrote 29 messages and gave 500 laughs: not ranked";
    EXPECT_EQ(laughs[0].name, "Me");
    EXPECT_EQ(laughs[0].numerator, 3);
    EXPECT_EQ(laughs[0].denominator, 30);
    EXPECT_DOUBLE_EQ(laughs[0].ratio, 0.1);
    // A member with enough messages stays in the ranking even at 0 of 41.
    EXPECT_EQ(laughs[1].name, "Bob");
    EXPECT_EQ(laughs[1].ratio, 0.0);

    const RatiosByKind received = repo::receivedRatios(chat, testing::sharedNames(), kAllKinds, 10,
                                                       30, 50'000, 50'000, db.source());
    EXPECT_EQ(received.at(K::laughed)[0].name, "Bob");
    // Ann's 500 laughs count here although she is not ranked herself: 500 + 3 from the user.
    EXPECT_EQ(received.at(K::laughed)[0].numerator, 503);
    EXPECT_EQ(received.at(K::laughed)[0].numeratorLabel, "\U0001F602 received");
    EXPECT_EQ(received.at(K::liked)[0].name, "Bob") << "all 0: the larger message count first";

    const std::vector<ShareRow> share =
        repo::messageShare(chat, testing::sharedNames(), 50, 30, db.source());
    ASSERT_EQ(share.size(), 2u);
    EXPECT_EQ(share[0].name, "Bob");
    // The divisor holds Ann's 29 messages too: 41 + 29 + 30 = 100. The minimum hides her row but
    // does not shrink the total.
    EXPECT_DOUBLE_EQ(share[0].share, 41.0 / 100.0);
}

TEST_F(SmallChat, LargestLimitsReadTheWholeChatWithoutReservingForTheLimit) {
    const std::string g = db.guidOf(say(bob));
    react(annPhone, g, 2000);
    // That is 2'147'483'647 entries: storage reserved for the limit instead of the rows found
    // would ask for gigabytes here.
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(repo::messageSenderByGuid(chat, testing::sharedNames(), kMax, db.source()).size(),
              1u);
    EXPECT_EQ(repo::reactionsReceivedByKind(chat, testing::sharedNames(), kMax, kMax, db.source())
                  .at(K::loved)
                  .at("Bob"),
              1);
    EXPECT_EQ(PremiumStatsRepository::computeAdvancedStats(chat, testing::sharedNames(), kMax, kMax,
                                                           db.source())
                  .size(),
              6u);
}

}  // namespace
}  // namespace vibeloom
