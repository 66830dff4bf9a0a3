/*
 * Checks that the shared ways of reading a chat's statistics give the same answers as the separate
 * operations. The functions of the two repositories serve as the reference; ChatStatsLoad shares
 * scans between several consumers, and ChatRowPass answers from one read of the rows. The tests
 * build small databases, run both sides and compare the results, largely as text without row ids.
 * Much of the effort goes into limits on how many of the newest rows are read, where equal dates
 * at the cut leave open which row belongs inside. The later tests cover error codes, how long a
 * load keeps its data, and contact names.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <future>
#include <thread>

#include "contacts/contact_name_cache.h"
#include "demo/demo_data.h"
#include "stats/chat_row_pass.h"
#include "stats/chat_stats_load.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats/sender_maps.h"
#include "stats_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

namespace reactions = ReactionStatsRepository;
namespace advanced = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::domainErrorCode;
using testing::FixtureMessage;
using testing::TempDir;

// The codes travel with the request and not with the scan, because the rankings and the advanced
// statistics share a scan of the senders but report its failure under different codes.
constexpr StoreErrorCodes kRankingCodes{ErrorCode::reactionStatsOpen,
                                        ErrorCode::rankingSendersPrepare};
constexpr StoreErrorCodes kAdvancedCodes{ErrorCode::advancedStatsOpen,
                                         ErrorCode::advancedSendersPrepare};

constexpr auto& kKinds = reaction_kind::displayOrder;

// The arguments one load is asked with; the screen's are {50, 5, 10, 30, 50000, 120000}.
struct Arguments {
    // The default minimums are low so that chats of a few dozen rows can still fill the lists. The
    // two limits have no default, so a test names them itself.
    int64_t shareRows = 50, shareMin = 1, rankRows = 10, rankMin = 2;
    int32_t smallerLimit, largerLimit;
};

std::string number(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // Two scores therefore print alike only if they are equal, and the text comparison is as
    // strict as comparing the numbers. 64 characters are ample for that form.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// Everything a row shows, ids left out (they are fresh per value).
std::string describe(const std::vector<ShareRow>& rows) {
    std::string out;
    for (const auto& r : rows)
        out += r.name + "|" + std::to_string(r.messages) + "|" + number(r.share) + "\n";
    return out;
}

std::string describe(const RatiosByKind& ratios) {
    std::string out;
    // Goes through the kinds in display order and not in the order of the container, and prints a
    // heading for a kind without an entry too. A missing kind and an empty list therefore read the
    // same.
    for (ReactionKind kind : kKinds) {
        out += "kind " + std::to_string(reaction_kind::rawValue(kind)) + "\n";
        const auto it = ratios.find(kind);
        if (it == ratios.end())
            continue;
        for (const auto& r : it->second) {
            out += r.name + "|" + std::to_string(r.numerator) + "|" +
                   std::to_string(r.denominator) + "|" + number(r.ratio) + "|" + r.numeratorLabel +
                   "|" + r.denominatorLabel + "\n";
        }
    }
    return out;
}

std::string describe(const std::vector<PremiumStat>& stats) {
    std::string out;
    for (const auto& s : stats) {
        out += std::string(PremiumStat::nameOf(s.kind)) + "|" + s.title + "|" + s.subtitle + "|" +
               number(s.score) + "\n";
    }
    return out;
}

// One text per consumer, so a mismatch names the consumer and shows the rows that differ.
struct Results {
    std::string totals, share, given, received, advanced;
};

std::string describeTotals(int64_t messages, int64_t reactions) {
    return std::to_string(messages) + " messages, " + std::to_string(reactions) + " reactions";
}

// The reference side: each value comes from a separate call that is handed the database. The
// received ratios use the smaller limit for both of their limits and the advanced statistics the
// larger, just as wholeLoad asks for them; the two functions have to be changed together.
Results oneByOne(int64_t chat, const MessagesSource& db, const Arguments& a) {
    return {
        describeTotals(reactions::totalMessages(chat, db), reactions::totalReactions(chat, db)),
        describe(
            reactions::messageShare(chat, testing::sharedNames(), a.shareRows, a.shareMin, db)),
        describe(reactions::givenRatios(chat, testing::sharedNames(), kKinds, a.rankRows, a.rankMin,
                                        db)),
        describe(reactions::receivedRatios(chat, testing::sharedNames(), kKinds, a.rankRows,
                                           a.rankMin, a.smallerLimit, a.smallerLimit, db)),
        describe(advanced::computeAdvancedStats(chat, testing::sharedNames(), a.largerLimit,
                                                a.largerLimit, db)),
    };
}

// The totals and the share first, then the three second-wave consumers at
// once, as the screen runs them.
Results wholeLoad(int64_t chat, const MessagesSource& db, const Arguments& a) {
    ChatStatsLoad load(chat, testing::sharedNames(), db, {a.smallerLimit, a.largerLimit});
    Results results;
    const int64_t messages = load.totalMessages();
    results.totals = describeTotals(messages, load.totalReactions());
    results.share = describe(load.messageShare(a.shareRows, a.shareMin));
    // The three tasks use the load by reference at the same time, so its shared scans have to cope
    // with concurrent callers. The futures are declared after the load and are destroyed before
    // it, and a future from std::async waits for its task; the load thus outlives the tasks even
    // if one get() throws.
    auto given = std::async(std::launch::async, [&] {
        return describe(load.givenRatios(kKinds, a.rankRows, a.rankMin));
    });
    auto received = std::async(std::launch::async, [&] {
        return describe(
            load.receivedRatios(kKinds, a.rankRows, a.rankMin, a.smallerLimit, a.smallerLimit));
    });
    auto advanced = std::async(std::launch::async, [&] {
        return describe(load.advancedStats(a.largerLimit, a.largerLimit));
    });
    results.given = given.get();
    results.received = received.get();
    results.advanced = advanced.get();
    return results;
}

void expectSameResults(int64_t chat, const MessagesSource& db, const Arguments& a,
                       const std::string& label) {
    const Results expected = oneByOne(chat, db, a);
    const Results actual = wholeLoad(chat, db, a);
    EXPECT_EQ(actual.totals, expected.totals) << label;
    EXPECT_EQ(actual.share, expected.share) << label;
    EXPECT_EQ(actual.given, expected.given) << label;
    EXPECT_EQ(actual.received, expected.received) << label;
    EXPECT_EQ(actual.advanced, expected.advanced) << label;
    // Two empty texts would be equal without proving anything, so the reference has to contain at
    // least one advanced statistic.
    EXPECT_FALSE(expected.advanced.empty()) << label;
}

// A chat of `messages` ordinary messages, a second apart, from four senders,
// and `reactions` reactions after them, aimed back over the messages. Two
// messages share the candidate "SHARED" (one newest-but-two, one oldest), so
// the newest-wins rule decides its sender. tieRanks: ranks (0 = newest) whose
// message gets the date of the message one rank newer.
struct LimitCase {
    const char* name;
    int messages;
    int reactions;
    std::vector<int> tieRanks;
};

// Small enough that chats of 12 to 60 messages fall below, on, between and above both limits.
constexpr int32_t kSmaller = 20, kLarger = 48;

// Fills a chat according to the case and returns its id. Needs at least three messages, so that
// the newest-but-two exists and the reactions have targets.
int64_t buildChat(ChatDbFixture& db, const LimitCase& c) {
    testing::skipDurableWrites(db);
    const int64_t chat = db.addChat("chat-limits");
    // The last entry, 0, marks a message of one's own: every fourth message and reaction is sent
    // from me, without a handle.
    const int64_t handles[] = {db.addHandle("+15550001"), db.addHandle("+15550002"),
                               db.addHandle("+15550003"), 0};
    constexpr int64_t kBase = 700'000'000'000'000'000, kSecond = 1'000'000'000;
    std::vector<std::string> guids;
    for (int i = 0; i < c.messages; ++i) {
        // Messages are added oldest first, so the index runs against the rank: of 30 messages,
        // number 9 has rank 20.
        const int rank = c.messages - 1 - i;
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = handles[i % 4];
        m.fromMe = m.handleId == 0;
        m.date = kBase + i * kSecond;
        // One second more moves a message onto the date of its newer neighbour. With rank 20 tied
        // to rank 19, a limit of 20 cuts between two equal dates and the date no longer says which
        // one is inside. With rank 19 tied to 18, both are inside and the cut is clear.
        for (int tied : c.tieRanks) {
            if (rank == tied)
                m.date += kSecond;
        }
        // In a chat of 12 these are messages 9 and 0, which come from different handles, so
        // picking the older one would credit the wrong person.
        if (rank == 2 || i == 0)
            m.guid = "MSG-" + std::to_string(i) + "/SHARED";
        else
            m.guid = "MSG-" + std::to_string(i);
        guids.push_back(*m.guid);
        db.addMessage(m);
    }
    for (int j = 0; j < c.reactions; ++j) {
        FixtureMessage r;
        r.chatId = chat;
        r.handleId = handles[(j + 1) % 4];
        r.fromMe = r.handleId == 0;
        // Reactions go on from the second after the last message, so they do not tie with a
        // message or with one another.
        r.date = kBase + (c.messages + j) * kSecond;
        // Every fifth reaction aims at the shared candidate; the others step through the messages
        // seven at a time, which spreads them over old and new ones, inside and outside the
        // limits.
        r.associatedGuid = j % 5 == 0 ? "p:0/SHARED" : "p:0/" + guids[(j * 7) % c.messages];
        // Every third reaction is a 2003, the type the laugh edges need in quantity; the rest
        // spread over 2001, 2002, 2004 and 2005. Type 2000 does not occur here.
        r.associatedType = 2000 + (j % 3 == 0 ? 3 : j % 6);
        db.addMessage(r);
    }
    return chat;
}

// Other tests pick cases by index (2, 3, 4, 7 and 8), so new cases belong at the end and the order
// has to stay.
const LimitCase kLimitCases[] = {
    {"fewer than the smaller limit", 12, 9, {}},
    {"exactly the smaller limit", kSmaller, kSmaller, {}},
    {"one past the smaller limit", kSmaller + 1, kSmaller + 1, {}},
    {"date tie across the smaller limit", 30, 25, {kSmaller}},
    {"date tie just inside the smaller limit", 30, 25, {kSmaller - 1}},
    {"between the limits", 35, kLarger, {}},
    {"exactly the larger limit", kLarger, kLarger + 1, {}},
    {"past the larger limit", 60, 60, {}},
    {"date ties across both limits", 60, 70, {kSmaller, kLarger}},
};

TEST(ChatStatsLoad, WholeLoadEqualsTheOperationsOneByOneAtTheLimits) {
    for (const LimitCase& c : kLimitCases) {
        TempDir dir;
        ChatDbFixture db(dir.path());
        const int64_t chat = buildChat(db, c);
        // Sets the limits alone and keeps the low default minimums.
        expectSameResults(chat, db.source(), {.smallerLimit = kSmaller, .largerLimit = kLarger},
                          c.name);
        // The screen's limits, where everything fits under both.
        expectSameResults(chat, db.source(), {50, 5, 10, 30, 50'000, 120'000}, c.name);
    }
}

// The smaller map comes from the larger scan unless a date tie straddles the
// smaller limit; either way it is the map a scan of its own gives.
TEST(ChatStatsLoad, SmallerSenderMapIsTakenFromTheLargerScanOnlyWhenExact) {
    // The flag says whether the smaller map can be cut from the larger scan. A tie across limit 20
    // rules it out (cases 3 and 8); a tie between ranks 18 and 19 does not (case 4).
    const std::pair<LimitCase, bool> cases[] = {
        {kLimitCases[2], true}, {kLimitCases[3], false}, {kLimitCases[4], true},
        {kLimitCases[7], true}, {kLimitCases[8], false},
    };
    for (const auto& [c, derived] : cases) {
        TempDir dir;
        ChatDbFixture db(dir.path());
        const int64_t chat = buildChat(db, c);
        const SenderMaps maps = readSenderMaps(chat, testing::sharedNames(), {kSmaller, kLarger},
                                               kRankingCodes, db.source());
        EXPECT_EQ(maps.larger, reactions::messageSenderByGuid(chat, testing::sharedNames(), kLarger,
                                                              db.source()))
            << c.name;
        // An empty optional is the correct answer for a tie: handing out a guess at the cut could
        // differ from what the statement reads.
        EXPECT_EQ(maps.smaller.has_value(), derived) << c.name;
        if (maps.smaller) {
            EXPECT_EQ(*maps.smaller, reactions::messageSenderByGuid(chat, testing::sharedNames(),
                                                                    kSmaller, db.source()))
                << c.name;
        }
        // Here the tie must no longer show: where the smaller map could not be derived, the load
        // still has to deliver the one a separate scan gives.
        ChatStatsLoad load(chat, testing::sharedNames(), db.source(), {kSmaller, kLarger});
        EXPECT_EQ(
            load.messageSenders(kSmaller, kRankingCodes),
            reactions::messageSenderByGuid(chat, testing::sharedNames(), kSmaller, db.source()))
            << c.name;
        // 33 lies between the two limits and matches neither, so the load has to serve it without
        // mistaking one of its own maps for it.
        EXPECT_EQ(load.messageSenders(33, kRankingCodes),
                  reactions::messageSenderByGuid(chat, testing::sharedNames(), 33, db.source()))
            << c.name << ": a limit the load was not made for";
    }
}

TEST(ChatStatsLoad, WholeLoadEqualsTheOperationsOneByOneOnRealisticHistories) {
    // The demo chat is asked with a default-constructed source, not with a database built here.
    expectSameResults(demo::kDemoChatId, {}, {50, 5, 10, 30, 50'000, 120'000}, "demo chat");

    history::HistoryOptions options;
    options.messageCount = 6000;
    const testing::GeneratedHistory generated(options);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(generated.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // Picks the three chats with the most joined messages, since large chats have the most to
    // compare.
    sqlite3_prepare_v2(raw,
                       "SELECT chat_id FROM chat_message_join GROUP BY chat_id "
                       "ORDER BY COUNT(*) DESC LIMIT 3",
                       -1, &statement, nullptr);
    std::vector<int64_t> chats;
    while (sqlite3_step(statement) == SQLITE_ROW)
        chats.push_back(sqlite3_column_int64(statement, 0));
    // The statement has to be finalized first; sqlite3_close refuses to close a connection that
    // still has one open.
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    // Also catches a failed prepare: it leaves a null statement, the step loop ends at once and
    // the list stays empty. Without this check the loop below would pass without comparing
    // anything.
    ASSERT_FALSE(chats.empty());
    for (int64_t chat : chats) {
        const std::string label = "generated chat " + std::to_string(chat);
        expectSameResults(chat, generated.source(), {50, 5, 10, 30, 50'000, 120'000}, label);
        // Much lower limits than the screen's, so that in a chat with more rows than that the cuts
        // take effect.
        expectSameResults(chat, generated.source(), {.smallerLimit = 150, .largerLimit = 400},
                          label);
    }
}

// The one read against the statements it stands in for, window by window:
// each window it answers is exactly what its statement reads, and it answers
// every window but those whose limit a date tie straddles.
void expectPassEqualsStatements(int64_t chat, const MessagesSource& db,
                                const std::vector<int32_t>& tiedLimits, const std::string& label,
                                const StatsPeriod& period = {}) {
    // Everything asked of pass below comes from this one object, while each repository call on the
    // other side is given the database again.
    const ChatRowPass pass = ChatRowPass::read(chat, testing::sharedNames(), db, period);
    EXPECT_EQ(pass.messagesPerPerson(),
              reactions::messagesPerPerson(chat, testing::sharedNames(), db, period))
        << label;
    EXPECT_EQ(pass.reactionsGivenByKind(),
              reactions::reactionsGivenByKind(chat, testing::sharedNames(), db, period))
        << label;
    // Turns the edges into sorted text, because the two sides may list the same edges in a
    // different order.
    const auto edges = [](std::vector<advanced::DirectedEdge> list) {
        std::vector<std::string> described;
        for (const auto& e : list)
            described.push_back(e.fromName + ">" + e.toName + " " + std::to_string(e.count));
        std::sort(described.begin(), described.end());
        return described;
    };
    // Covers no rows, a single row, both test limits, a value between them and one beyond all the
    // rows of the small chats.
    for (const int32_t limit : {0, 1, kSmaller, 33, kLarger, 50'000}) {
        const std::string at = label + " at " + std::to_string(limit);
        const bool tied =
            std::find(tiedLimits.begin(), tiedLimits.end(), limit) != tiedLimits.end();
        // The senders come from the statement even where the pass cannot supply them. The windows
        // below can therefore be compared at a tied limit as well, both sides working with the
        // same map.
        const SendersByGuid senders =
            reactions::messageSenderByGuid(chat, testing::sharedNames(), limit, db, period);
        const auto fromPass = pass.senders(limit);
        // Checked in both directions: the pass must decline at a tied limit and must not decline
        // elsewhere.
        EXPECT_EQ(fromPass.has_value(), !tied) << at;
        if (fromPass) {
            EXPECT_EQ(*fromPass, senders) << at;
        }
        const auto received = pass.reactionsReceivedByKind(senders, limit);
        // An assertion, because the value is dereferenced next. It leaves this helper only; the
        // calling test goes on with its next case.
        ASSERT_TRUE(received) << at;
        EXPECT_EQ(*received, reactions::reactionsReceivedByKind(chat, senders, limit, db, period))
            << at;
        const auto laughs = pass.laughEdges(senders, limit);
        ASSERT_TRUE(laughs) << at;
        EXPECT_EQ(edges(*laughs), edges(advanced::laughEdges(chat, testing::sharedNames(), senders,
                                                             1, limit, db, period)))
            << at;
        const auto aggregates = pass.reactionAggregates(senders, limit);
        const auto expected =
            advanced::reactionAggregates(chat, testing::sharedNames(), senders, limit, db, period);
        ASSERT_TRUE(aggregates) << at;
        EXPECT_EQ(aggregates->total, expected.total) << at;
        EXPECT_EQ(aggregates->givenByPerson, expected.givenByPerson) << at;
        EXPECT_EQ(aggregates->receivedByPerson, expected.receivedByPerson) << at;
        EXPECT_EQ(aggregates->givenByPersonAndKind, expected.givenByPersonAndKind) << at;

        // The index of the newest senders, built at this limit or a larger
        // one, stands in for the map wherever it answers.
        for (const int32_t indexed : {kLarger, 50'000}) {
            // No index is allowed only if a tie straddles the limit it would be built at. With
            // ties at 20 and 48 there is none at 48, but there is one at 50,000.
            const auto index = pass.newestSenders(indexed);
            if (!index) {
                EXPECT_NE(std::find(tiedLimits.begin(), tiedLimits.end(), indexed),
                          tiedLimits.end())
                    << at << " indexed at " << indexed;
                continue;
            }
            // The index may decline for two reasons: the limit asked for is itself tied, or it is
            // larger than the one the index was built at, as with 50,000 asked of an index for 48.
            if (!pass.answers(*index, limit)) {
                EXPECT_TRUE(tied || limit > indexed) << at << " indexed at " << indexed;
                continue;
            }
            EXPECT_FALSE(tied) << at;
            // Ties the index to the limit in use, since one index built at 50,000 answers for
            // several smaller limits. The results have to match those obtained with the map.
            const ChatRowPass::SendersAt atLimit{*index, limit};
            const std::string by = at + " indexed at " + std::to_string(indexed);
            EXPECT_EQ(pass.reactionsReceivedByKind(atLimit, limit), received) << by;
            EXPECT_EQ(edges(*pass.laughEdges(atLimit, limit)), edges(*laughs)) << by;
            const auto fromIndex = pass.reactionAggregates(atLimit, limit);
            EXPECT_EQ(fromIndex->total, expected.total) << by;
            EXPECT_EQ(fromIndex->givenByPerson, expected.givenByPerson) << by;
            EXPECT_EQ(fromIndex->receivedByPerson, expected.receivedByPerson) << by;
            EXPECT_EQ(fromIndex->givenByPersonAndKind, expected.givenByPersonAndKind) << by;
        }
    }
}

TEST(ChatRowPass, ReadsWhatEachStatementReads) {
    for (const LimitCase& c : kLimitCases) {
        TempDir dir;
        ChatDbFixture db(dir.path());
        const int64_t chat = buildChat(db, c);
        expectPassEqualsStatements(chat, db.source(), c.tieRanks, c.name);
        // A period that leaves the oldest messages out of the counts but not
        // out of the senders.
        StatsPeriod period;
        period.kind = StatsPeriod::Kind::lastTwelveMonths;
        // The rows are a second apart, so starting at second 5 leaves out messages 0 to 4, while
        // second 200 lies beyond the longest case, whose 130 rows end at second 129. The large
        // number repeats kBase, which is local to buildChat; the two have to change together.
        period.from = *messageDateToInstant(700'000'000'000'000'000 + 5'000'000'000);
        period.to = *messageDateToInstant(700'000'000'000'000'000 + 200'000'000'000);
        expectPassEqualsStatements(chat, db.source(), c.tieRanks, std::string(c.name) + ", period",
                                   period);
    }
}

// The totals come from the scans the rankings group, so every row the counts
// take (and only those) must land in some group: other associated types, a
// fractional type inside the range, rows without a handle, chats without
// messages or without anything.
TEST(ChatStatsLoad, TotalsAreThoseOfTheCountStatements) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    testing::skipDurableWrites(db);
    const int64_t mixed = db.addChat("mixed");
    const int64_t onlyReactions = db.addChat("only reactions");
    const int64_t empty = db.addChat("empty");
    const int64_t ann = db.addHandle("+15550001");
    const int64_t bob = db.addHandle("bob@example.com");
    const std::vector<int64_t> said = db.addMessages(mixed, ann, false, 7);
    db.addMessages(mixed, bob, false, 3);
    db.addMessages(mixed, 0, true, 2);
    db.addMessages(mixed, 0, false, 1);     // no handle: "Unknown"
    db.addMessages(mixed, 4242, false, 1);  // a handle row that is gone
    // Both chats aim at this one message, which belongs to the first. In the chat with reactions
    // only, the target is therefore never among its own messages.
    const std::string target = "p:0/" + db.guidOf(said.front());
    // The first eight entries are whole reaction types. 1000, 1999, 2006, 3000 and 3003 lie
    // outside the range on both sides and must count neither as messages nor as reactions. The
    // final 0 is a marker for the update below.
    const int types[] = {2000, 2001, 2002, 2003, 2003, 2004, 2005,
                         2005, 1000, 1999, 2006, 3000, 3003, 0};
    for (int64_t chat : {mixed, onlyReactions}) {
        for (int type : types) {
            FixtureMessage r;
            r.chatId = chat;
            r.handleId = type % 2 ? ann : bob;
            r.associatedGuid = target;
            r.associatedType = type;
            db.addMessage(r);
        }
    }
    // SQLite can store a fraction here, and 2002.5 lies inside the range without being any single
    // kind. A total summed from known kinds would lose this row.
    db.exec(
        "UPDATE message SET associated_message_type = 2002.5 WHERE associated_message_type = 0;");
    // Handle ids no handle row has, of other types.
    db.exec("UPDATE message SET handle_id = 'gone' WHERE handle_id = 4242;");
    // Hits the one message that has no handle and is not from me; text and fractions cannot match
    // the id of a handle row.
    db.exec("UPDATE message SET handle_id = 2.5 WHERE handle_id = 0 AND is_from_me = 0;");

    // Besides the three chats built above, this asks for 999 and the demo chat's id, neither of
    // which was added here. Both sides have to agree on those too.
    for (int64_t chat : {mixed, onlyReactions, empty, int64_t{999}, int64_t{demo::kDemoChatId}}) {
        ChatStatsLoad load(chat, testing::sharedNames(), db.source(), {50'000, 120'000});
        EXPECT_EQ(load.totalMessages(), reactions::totalMessages(chat, db.source())) << chat;
        EXPECT_EQ(load.totalReactions(), reactions::totalReactions(chat, db.source())) << chat;
    }
    ChatStatsLoad load(mixed, testing::sharedNames(), db.source(), {50'000, 120'000});
    // The messages are 7 + 3 + 2 + 1 + 1 = 14, and the reactions are the eight whole types plus
    // the 2002.5 row, 9 in all. The fixed numbers guard against both sides being wrong in the same
    // way.
    EXPECT_EQ(describeTotals(load.totalMessages(), load.totalReactions()), describeTotals(14, 9));
    // Fractional and foreign types, missing handles: the one read keeps to the statements.
    for (int64_t chat : {mixed, onlyReactions, empty})
        expectPassEqualsStatements(chat, db.source(), {}, "chat " + std::to_string(chat));
}

// Each consumer of a failed shared scan reports what it reports on its own.
TEST(ChatStatsLoad, FailedSharedScanGivesEachConsumerItsOwnError) {
    TempDir dir;
    // The directory does not exist, so opening fails before any statement is prepared. The files
    // below do open and fail later, each for a different consumer.
    const auto missing = dir.path() / "no-such" / "chat.db";
    {
        // Each fixture lives in its own block and is gone before the loads open the file it leaves
        // behind.
        ChatDbFixture db(dir.path(), "no-message.db");
        db.exec("DROP TABLE message;");
    }
    {
        ChatDbFixture db(dir.path(), "no-guid.db");  // only the sender maps fail
        db.addMessages(db.addChat("chat"), db.addHandle("+15550001"), false, 3);
        db.exec("ALTER TABLE message RENAME COLUMN guid TO guid_gone;");
    }
    {
        ChatDbFixture db(dir.path(), "no-type.db");
        db.exec("ALTER TABLE message DROP COLUMN associated_message_type;");
    }
    {
        // The scans fail, the counts (which never read a handle) do not.
        ChatDbFixture db(dir.path(), "no-handle.db");
        db.addMessages(db.addChat("chat"), db.addHandle("+15550001"), false, 3);
        db.exec("DROP TABLE handle;");
    }
    const Arguments screen{50, 5, 10, 30, 50'000, 120'000};
    for (const auto& db : {missing, dir.path() / "no-message.db", dir.path() / "no-guid.db",
                           dir.path() / "no-type.db", dir.path() / "no-handle.db"}) {
        // Turns the outcome into text with code and message, and a success into "none", so a
        // consumer that works has to work on both sides. Another type of exception is not caught
        // and fails the test.
        const auto errorOf = [](const std::function<void()>& run) {
            try {
                run();
            } catch (const DomainError& e) {
                return std::to_string(e.numericCode()) + " " + e.message();
            }
            return std::string("none");
        };
        // The outcomes of the separate operations, used by index below: 0 share, 1 given, 2
        // received, 3 advanced, 4 messages, 5 reactions.
        const std::string expected[] = {
            errorOf([&] {
                reactions::messageShare(1, testing::sharedNames(), 50, 5,
                                        MessagesSource::chatDb(db));
            }),
            errorOf([&] {
                reactions::givenRatios(1, testing::sharedNames(), kKinds, 10, 30,
                                       MessagesSource::chatDb(db));
            }),
            errorOf([&] {
                reactions::receivedRatios(1, testing::sharedNames(), kKinds, 10, 30, 50'000, 50'000,
                                          MessagesSource::chatDb(db));
            }),
            errorOf([&] {
                advanced::computeAdvancedStats(1, testing::sharedNames(), 120'000, 120'000,
                                               MessagesSource::chatDb(db));
            }),
            errorOf([&] { reactions::totalMessages(1, MessagesSource::chatDb(db)); }),
            errorOf([&] { reactions::totalReactions(1, MessagesSource::chatDb(db)); }),
        };
        ChatStatsLoad load(1, testing::sharedNames(), MessagesSource::chatDb(db),
                           {screen.smallerLimit, screen.largerLimit});
        // The second wave concurrently, the share afterwards: whoever runs a
        // scan, everyone gets their own code.
        auto given = std::async(std::launch::async,
                                [&] { return errorOf([&] { load.givenRatios(kKinds, 10, 30); }); });
        auto received = std::async(std::launch::async, [&] {
            return errorOf([&] { load.receivedRatios(kKinds, 10, 30, 50'000, 50'000); });
        });
        auto advanced = std::async(std::launch::async, [&] {
            return errorOf([&] { load.advancedStats(120'000, 120'000); });
        });
        EXPECT_EQ(given.get(), expected[1]) << db;
        EXPECT_EQ(received.get(), expected[2]) << db;
        EXPECT_EQ(advanced.get(), expected[3]) << db;
        EXPECT_EQ(errorOf([&] { load.messageShare(50, 5); }), expected[0]) << db;
        EXPECT_EQ(errorOf([&] { load.totalMessages(); }), expected[4]) << db;
        EXPECT_EQ(errorOf([&] { load.totalReactions(); }), expected[5]) << db;
        // Asked again, the kept failure answers in each consumer's code again.
        EXPECT_EQ(errorOf([&] { load.advancedStats(120'000, 120'000); }), expected[3]) << db;
        EXPECT_EQ(errorOf([&] { load.receivedRatios(kKinds, 10, 30, 50'000, 50'000); }),
                  expected[2])
            << db;
        // The load still exists at this point, so this checks that a failed scan leaves no open
        // file behind while its error is kept.
        EXPECT_EQ(testing::openDescriptorsTo(db), 0) << db;
    }
    // The codes themselves, so a change on both sides cannot pass unseen.
    ChatStatsLoad noGuid(1, testing::sharedNames(),
                         MessagesSource::chatDb(dir.path() / "no-guid.db"), {50'000, 120'000});
    // One missing column, two codes: the scan of the senders is shared, but each consumer reports
    // its failure as its own.
    EXPECT_EQ(domainErrorCode([&] { noGuid.receivedRatios(kKinds, 10, 30, 50'000, 50'000); }), 301);
    EXPECT_EQ(domainErrorCode([&] { noGuid.advancedStats(120'000, 120'000); }), 9203);
    ChatStatsLoad gone(1, testing::sharedNames(), MessagesSource::chatDb(missing),
                       {50'000, 120'000});
    EXPECT_EQ(domainErrorCode([&] { gone.receivedRatios(kKinds, 10, 30, 50'000, 50'000); }), 900);
    EXPECT_EQ(domainErrorCode([&] { gone.advancedStats(120'000, 120'000); }), 9200);
    EXPECT_EQ(domainErrorCode([&] { gone.messageShare(50, 5); }), 900);
    EXPECT_EQ(domainErrorCode([&] { gone.totalMessages(); }), 900);
    EXPECT_EQ(domainErrorCode([&] { gone.totalReactions(); }), 900);
    ChatStatsLoad noMessage(1, testing::sharedNames(),
                            MessagesSource::chatDb(dir.path() / "no-message.db"),
                            {50'000, 120'000});
    // Without the message table nothing can be read, and the four consumers report four different
    // codes.
    EXPECT_EQ(domainErrorCode([&] { noMessage.givenRatios(kKinds, 10, 30); }), 401);
    EXPECT_EQ(domainErrorCode([&] { noMessage.totalReactions(); }), 120);
    EXPECT_EQ(domainErrorCode([&] { noMessage.messageShare(50, 5); }), 130);
    EXPECT_EQ(domainErrorCode([&] { noMessage.totalMessages(); }), 121);
    ChatStatsLoad noHandle(1, testing::sharedNames(),
                           MessagesSource::chatDb(dir.path() / "no-handle.db"), {50'000, 120'000});
    EXPECT_EQ(domainErrorCode([&] { noHandle.messageShare(50, 5); }), 130);
    // The shared scan fails without the handle table, yet the totals must still come out, 3
    // messages and no reactions, because counting does not need a handle. A load may therefore not
    // pass the scan's failure on to the totals.
    EXPECT_EQ(noHandle.totalMessages(), 3);
    EXPECT_EQ(noHandle.totalReactions(), 0);
    // A limit beyond 32 bits and a negative minimum are errors of the caller. They have to surface
    // as invalid_argument even on a load whose database cannot be opened, and not as one of the
    // codes above.
    EXPECT_THROW(gone.advancedStats(120'000, int64_t{1} << 40), std::invalid_argument);
    EXPECT_THROW(gone.receivedRatios(kKinds, 10, -1, 50'000, 50'000), std::invalid_argument);
}

// A load keeps what it read; the next load reads afresh.
TEST(ChatStatsLoad, TwoLoadsNeverShareAResult) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    testing::skipDurableWrites(db);
    const int64_t chat = db.addChat("chat");
    const int64_t ann = db.addHandle("+15550001");
    const std::vector<int64_t> said = db.addMessages(chat, ann, false, 40);
    const Arguments screen{50, 5, 10, 30, 50'000, 120'000};

    ChatStatsLoad first(chat, testing::sharedNames(), db.source(),
                        {screen.smallerLimit, screen.largerLimit});
    // These two calls make the first load read its data; what is added after them must not reach
    // it.
    const std::string shareBefore = describe(first.messageShare(50, 5));
    const size_t sendersBefore = first.messageSenders(50'000, kRankingCodes).size();

    // A second sender with as many messages as the first, so a fresh share is bound to look
    // different.
    db.addMessages(chat, db.addHandle("+15550002"), false, 40);
    FixtureMessage laugh;
    laugh.chatId = chat;
    laugh.fromMe = true;
    laugh.associatedGuid = "p:0/" + db.guidOf(said.front());
    laugh.associatedType = 2003;
    db.addMessage(laugh);

    EXPECT_EQ(describe(first.messageShare(50, 5)), shareBefore);
    // The larger map is asked for the first time here, after the new messages were added, and with
    // the other consumer's codes. It still has the old size, so it has to come from what the load
    // read earlier.
    EXPECT_EQ(first.messageSenders(120'000, kAdvancedCodes).size(), sendersBefore);

    ChatStatsLoad second(chat, testing::sharedNames(), db.source(),
                         {screen.smallerLimit, screen.largerLimit});
    EXPECT_NE(describe(second.messageShare(50, 5)), shareBefore);
    // The 40 new messages add 40 entries; the laugh adds none, since a reaction is not a message
    // that can be reacted to in this map.
    EXPECT_EQ(second.messageSenders(50'000, kRankingCodes).size(), sendersBefore + 40);
    const Results expected = oneByOne(chat, db.source(), screen);
    EXPECT_EQ(describe(second.receivedRatios(kKinds, 10, 30, 50'000, 50'000)), expected.received);
    EXPECT_EQ(describe(second.advancedStats(120'000, 120'000)), expected.advanced);
}

// The contact names change once a load is open (a new address book): every
// result of the load still shows the names it was opened with, as one
// consistent set, and only the next load shows the new ones.
TEST(ChatStatsLoad, EveryResultShowsTheNamesTheLoadWasOpenedWith) {
    // The contact name cache is shared by the whole process, so the test works inside a scope with
    // an address book of its own.
    testing::SharedCacheScope scope;
    scope.book().contacts = {testing::person("Ann", "Old", {"+15550001"}),
                             testing::person("Bob", "Old", {"+15550002"})};
    TempDir dir;
    ChatDbFixture db(dir.path());
    // Sixty messages and sixty reactions, past both limits. Two of the three handles have a
    // contact; the third stays without a name.
    const int64_t chat = buildChat(db, kLimitCases[7]);
    const Arguments a{50, 1, 10, 2, kSmaller, kLarger};
    const Results before = oneByOne(chat, db.source(), a);
    // Makes sure the contact names really appear in the results. If they showed bare numbers, the
    // comparisons below would hold whatever happened to the names.
    ASSERT_NE(before.share.find("Ann Old"), std::string::npos);

    // The snapshot is taken here, and nothing is asked of the load until the names have changed.
    // Its results are thus produced after the change and still have to use the snapshot.
    ChatStatsLoad load(chat, ContactNameCache::shared().snapshot(), db.source(),
                       {kSmaller, kLarger});
    scope.book().contacts = {testing::person("Ann", "New", {"+15550001"}),
                             testing::person("Bob", "New", {"+15550002"})};
    // The cache has to be emptied before it is warmed, or it could keep the old names and the test
    // would not exercise a change at all.
    ContactNameCache::shared().invalidate();
    ContactNameCache::shared().warmIfNeeded();

    EXPECT_EQ(describe(load.messageShare(a.shareRows, a.shareMin)), before.share);
    EXPECT_EQ(describe(load.givenRatios(kKinds, a.rankRows, a.rankMin)), before.given);
    EXPECT_EQ(describe(load.receivedRatios(kKinds, a.rankRows, a.rankMin, a.smallerLimit,
                                           a.smallerLimit)),
              before.received);
    EXPECT_EQ(describe(load.advancedStats(a.largerLimit, a.largerLimit)), before.advanced);

    ChatStatsLoad next(chat, ContactNameCache::shared().snapshot(), db.source(),
                       {kSmaller, kLarger});
    const std::string newShare = describe(next.messageShare(a.shareRows, a.shareMin));
    EXPECT_NE(newShare.find("Ann New"), std::string::npos);
    // Looks for the old surname of either contact, so a mixture of old and new names fails as
    // well.
    EXPECT_EQ(newShare.find("Old"), std::string::npos);
}

}  // namespace
}  // namespace vibeloom
