/*
 * Checks that the statistics operations report store failures with the right error and release the
 * database. One table of operations runs against a missing file and against databases with a
 * damaged schema; expectCodes compares each DomainError code with a map keyed by operation name,
 * then counts the descriptors still open on the file. A second table feeds limits that do not fit,
 * which must raise std::invalid_argument before the store is opened. The last test damages a table
 * page, so that the failure appears only while rows are being read.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <limits>
#include <stdexcept>

#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "stats_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace reactions = ReactionStatsRepository;
namespace advanced = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::domainErrorCode;
using testing::openDescriptorsTo;
using testing::TempDir;

constexpr auto& kKinds = reaction_kind::displayOrder;

// The name is the key into the maps of expected codes, so it must be unique; the "advanced "
// prefix separates the two messageSenderByGuid functions. The result of the call is dropped, since
// only an exception matters here.
struct Operation {
    const char* name;
    std::function<void(const MessagesSource&)> run;
};

// Every public operation, with the detail screen's arguments, on chat 1.
std::vector<Operation> operations() {
    // Empty, and copied into the closures that need it, because they outlive this call.
    const SendersByGuid senders;
    return {
        {"totalMessages", [](auto& db) { reactions::totalMessages(1, db); }},
        {"totalReactions", [](auto& db) { reactions::totalReactions(1, db); }},
        {"messagesPerPerson",
         [](auto& db) { reactions::messagesPerPerson(1, testing::sharedNames(), db); }},
        {"messageShare",
         [](auto& db) { reactions::messageShare(1, testing::sharedNames(), 50, 5, db); }},
        {"reactionsGivenByKind",
         [](auto& db) { reactions::reactionsGivenByKind(1, testing::sharedNames(), db); }},
        {"givenRatios",
         [](auto& db) { reactions::givenRatios(1, testing::sharedNames(), kKinds, 10, 30, db); }},
        {"messageSenderByGuid",
         [](auto& db) { reactions::messageSenderByGuid(1, testing::sharedNames(), 50'000, db); }},
        {"reactionsReceivedByKind",
         [](auto& db) {
             reactions::reactionsReceivedByKind(1, testing::sharedNames(), 50'000, 50'000, db);
         }},
        {"receivedRatios",
         [](auto& db) {
             reactions::receivedRatios(1, testing::sharedNames(), kKinds, 10, 30, 50'000, 50'000,
                                       db);
         }},
        {"advanced messageSenderByGuid",
         [](auto& db) { advanced::messageSenderByGuid(1, testing::sharedNames(), 120'000, db); }},
        {"laughEdges",
         [senders](auto& db) {
             advanced::laughEdges(1, testing::sharedNames(), senders, 1, 120'000, db);
         }},
        {"reactionAggregates",
         [senders](auto& db) {
             advanced::reactionAggregates(1, testing::sharedNames(), senders, 120'000, db);
         }},
        {"computeAdvancedStats",
         [](auto& db) {
             advanced::computeAdvancedStats(1, testing::sharedNames(), 120'000, 120'000, db);
         }},
    };
}

// expected: operation -> DomainError code, 0 for an operation that succeeds.
void expectCodes(const std::filesystem::path& db, const std::map<std::string, int>& expected) {
    for (const auto& op : operations()) {
        // at throws std::out_of_range for a name the map lacks, so a new operation needs an entry
        // in each map passed here.
        const int code = expected.at(op.name);
        if (code == 0) {
            EXPECT_NO_THROW(op.run(MessagesSource::chatDb(db))) << op.name;
        } else {
            std::string message;
            EXPECT_EQ(domainErrorCode([&] { op.run(MessagesSource::chatDb(db)); }, &message), code)
                << op.name;
            EXPECT_FALSE(message.empty()) << op.name;
        }
        // Counted after each run, whether it succeeded or threw, so a leak is reported under the
        // operation that caused it.
        EXPECT_EQ(openDescriptorsTo(db), 0) << op.name << " left the database open";
    }
}

TEST(StatsStoreFailures, MissingStoreRaisesEachRepositorysOpenCode) {
    TempDir dir;
    const auto missing = dir.path() / "no-such" / "chat.db";
    std::map<std::string, int> codes;
    // 900 is the open code of the reaction repository, 9200 that of the premium one. The prefix
    // marks only one of the premium operations, so the loop after this one overwrites the other
    // three.
    for (const auto& op : operations())
        codes[op.name] = std::string(op.name).starts_with("advanced ") ? 9200 : 900;
    for (const char* name : {"laughEdges", "reactionAggregates", "computeAdvancedStats"})
        codes[name] = 9200;
    expectCodes(missing, codes);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(StatsStoreFailures, FailedPrepareRaisesTheStatementsCodeWithTheConnectionClosed) {
    // The fixture lives in an inner block so that it is destroyed before expectCodes opens the
    // file and counts the descriptors to it.
    TempDir dir;
    {
        // No message table at all: the first statement of every operation fails.
        ChatDbFixture db(dir.path(), "no-message.db");
        db.exec("DROP TABLE message;");
    }
    // An operation made of several statements reports the first one that fails. messageShare has
    // the same 130 as messagesPerPerson, the received figures report 301 because they look up
    // senders first, and computeAdvancedStats reports the 9203 of its own sender lookup.
    expectCodes(dir.path() / "no-message.db", {{"totalMessages", 121},
                                               {"totalReactions", 120},
                                               {"messagesPerPerson", 130},
                                               {"messageShare", 130},
                                               {"reactionsGivenByKind", 401},
                                               {"givenRatios", 401},
                                               {"messageSenderByGuid", 301},
                                               {"reactionsReceivedByKind", 301},
                                               {"receivedRatios", 301},
                                               {"advanced messageSenderByGuid", 9203},
                                               {"laughEdges", 9202},
                                               {"reactionAggregates", 9210},
                                               {"computeAdvancedStats", 9203}});

    {
        // Message counts and senders still prepare; every reaction statement fails.
        ChatDbFixture db(dir.path(), "no-type.db");
        db.exec("ALTER TABLE message DROP COLUMN associated_message_type;");
    }
    // With senders readable, the received figures get past 301 and fail with 302 on their reaction
    // statement. computeAdvancedStats likewise gets past 9203 and reports 9202, not 9210, so the
    // laugh edges are read before the aggregates.
    expectCodes(dir.path() / "no-type.db", {{"totalMessages", 0},
                                            {"totalReactions", 120},
                                            {"messagesPerPerson", 0},
                                            {"messageShare", 0},
                                            {"reactionsGivenByKind", 401},
                                            {"givenRatios", 401},
                                            {"messageSenderByGuid", 0},
                                            {"reactionsReceivedByKind", 302},
                                            {"receivedRatios", 302},
                                            {"advanced messageSenderByGuid", 0},
                                            {"laughEdges", 9202},
                                            {"reactionAggregates", 9210},
                                            {"computeAdvancedStats", 9202}});
}

TEST(StatsStoreFailures, LimitsOutsideThirtyTwoBitsAreRejectedBeforeAnythingOpens) {
    TempDir dir;
    // Opening it would raise DomainError instead.
    const auto missing = MessagesSource::chatDb(dir.path() / "chat.db");
    const SendersByGuid senders;
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Each case varies one limit and keeps any other at a small valid value, so a refusal can only
    // come from the limit it names.
    const struct {
        const char* name;
        std::function<void(int64_t)> run;
    } cases[] = {
        {"sender messageLimit",
         [&](int64_t v) { reactions::messageSenderByGuid(1, testing::sharedNames(), v, missing); }},
        {"received reactionLimit",
         [&](int64_t v) {
             reactions::reactionsReceivedByKind(1, testing::sharedNames(), v, 10, missing);
         }},
        {"received messageLimit",
         [&](int64_t v) {
             reactions::reactionsReceivedByKind(1, testing::sharedNames(), 10, v, missing);
         }},
        {"ratios reactionLimit",
         [&](int64_t v) {
             reactions::receivedRatios(1, testing::sharedNames(), kKinds, 10, 30, v, 10, missing);
         }},
        {"ratios messageLimit",
         [&](int64_t v) {
             reactions::receivedRatios(1, testing::sharedNames(), kKinds, 10, 30, 10, v, missing);
         }},
        {"advanced senders",
         [&](int64_t v) { advanced::messageSenderByGuid(1, testing::sharedNames(), v, missing); }},
        {"laughEdges",
         [&](int64_t v) {
             advanced::laughEdges(1, testing::sharedNames(), senders, 1, v, missing);
         }},
        {"reactionAggregates",
         [&](int64_t v) {
             advanced::reactionAggregates(1, testing::sharedNames(), senders, v, missing);
         }},
        {"advanced reactionLimit",
         [&](int64_t v) {
             advanced::computeAdvancedStats(1, testing::sharedNames(), v, 10, missing);
         }},
        {"advanced messageLimit",
         [&](int64_t v) {
             advanced::computeAdvancedStats(1, testing::sharedNames(), 10, v, missing);
         }},
    };
    for (const auto& c : cases) {
        // Cut down to 32 bits, 2^40 and the int64_t minimum would both become 0 and could pass for
        // a valid limit, so the check has to come before any narrowing.
        for (int64_t bad : {kMax + 1, int64_t{1} << 40, std::numeric_limits<int64_t>::max(),
                            int64_t{-1}, std::numeric_limits<int64_t>::min()}) {
            EXPECT_THROW(c.run(bad), std::invalid_argument) << c.name << " " << bad;
        }
        // The largest limit that fits passes the check and reaches the store.
        const int code = domainErrorCode([&] { c.run(kMax); });
        // Which of the two codes appears depends on the repository; either one proves that the
        // limit was accepted and the open was tried.
        EXPECT_TRUE(code == 900 || code == 9200) << c.name << " " << code;
    }
    // The demo chat checks its limits too, although it never reads the store.
    EXPECT_THROW(
        reactions::receivedRatios(-1, testing::sharedNames(), kKinds, 10, 30, kMax + 1, 10),
        std::invalid_argument);
    EXPECT_THROW(advanced::computeAdvancedStats(-1, testing::sharedNames(), 10, -5),
                 std::invalid_argument);
    // The store is missing here and in the next check too, so std::invalid_argument instead of
    // DomainError shows that negative arguments are refused before the open.
    EXPECT_THROW(reactions::messageShare(1, testing::sharedNames(), -1, 5, missing),
                 std::invalid_argument);
    EXPECT_THROW(reactions::givenRatios(1, testing::sharedNames(), kKinds, 10, -30, missing),
                 std::invalid_argument);
}

// Overwrites the first page of the message table's b-tree, leaving the schema readable.
void corruptMessageTable(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    // ASSERT_EQ in a helper returns from the helper only, so after a failure here the calling test
    // carries on with an undamaged file.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'message'", -1, &stmt,
                       nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int64_t rootPage = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    const int64_t pageSize = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    // Closed before the file is written directly, so that this connection holds no lock or cached
    // pages.
    sqlite3_close(db);

    // in together with out keeps the existing content; out alone would truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are numbered from 1: root page 5 with 4096-byte pages would start at byte 4 * 4096 =
    // 16384. The schema table has its root on page 1, which stays intact.
    file.seekp((rootPage - 1) * pageSize);
    // 0xFF is no valid b-tree page type, so SQLite reports corruption when it reads the page.
    const std::string garbage(static_cast<size_t>(pageSize), '\xFF');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

// Damage found part-way is the statement's own error with its own code, not
// a silently shorter answer; the connection is closed all the same.
TEST(StatsStoreFailures, StepThatFailsRaisesTheStatementsCode) {
    TempDir dir;
    int64_t chat = 0;
    {
        ChatDbFixture db(dir.path());
        testing::skipDurableWrites(db);
        chat = db.addChat("chat");
        const int64_t ann = db.addHandle("+15550001");
        // 200 texts of 300 bytes make 60000 bytes, so with 4096-byte pages the rows need at least
        // 15 pages and are reached through the root page that is destroyed next.
        db.addMessages(chat, ann, false, 200, std::string(300, 'x'));
    }
    corruptMessageTable(dir.path() / "chat.db");
    const auto db = dir.path() / "chat.db";

    // Preparing needs just the schema and still works, so the error comes from stepping; it
    // carries the same 121 as a failed prepare.
    EXPECT_EQ(domainErrorCode([&] { reactions::totalMessages(chat, MessagesSource::chatDb(db)); }),
              121);
    EXPECT_EQ(domainErrorCode([&] {
                  reactions::messagesPerPerson(chat, testing::sharedNames(),
                                               MessagesSource::chatDb(db));
              }),
              130);
    EXPECT_EQ(domainErrorCode([&] {
                  reactions::messageSenderByGuid(chat, testing::sharedNames(), 100,
                                                 MessagesSource::chatDb(db));
              }),
              301);
    // The exact code is left open here. If nothing were thrown, the returned -1 would satisfy this
    // check, but domainErrorCode would already have failed the test.
    EXPECT_NE(domainErrorCode([&] {
                  advanced::computeAdvancedStats(chat, testing::sharedNames(), 100, 100,
                                                 MessagesSource::chatDb(db));
              }),
              0);
    EXPECT_EQ(openDescriptorsTo(db), 0);
}

}  // namespace
}  // namespace vibeloom
