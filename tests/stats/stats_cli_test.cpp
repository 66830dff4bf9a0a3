/*
 * Runs the command-line program with its stats command and judges it from outside, by exit code,
 * standard output and standard error. The demo chat, id -1, supplies fixed numbers to compare
 * with, while other tests first write a small database into the fixture's temporary directory and
 * pass its path with --db. JSON output is parsed back and checked for values, key order and value
 * types. Successful runs must return 0, a database that cannot be opened 1, and unusable arguments
 * 2.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using testing::TempDir;

using testing::CliRun;

// Each test gets a fresh object of this class, so a chat.db written by one test lives in its own
// directory and cannot change the counts of another.
class StatsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp also keeps the test body from running, so a missing program shows up
        // as skipped tests and not as failures.
        if (!testing::cliAvailable())
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
    }

    CliRun cli(const std::vector<std::string>& args) { return testing::runCli(args, dir.path()); }

    TempDir dir;
};

TEST_F(StatsCommand, DemoChatAsJsonHasTheDocumentedShape) {
    const CliRun run = cli({"stats", "-1", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // ordered_json keeps keys in the order they were printed. The plain json type sorts them by
    // name, and the label order check below would then prove nothing.
    const auto json = nlohmann::ordered_json::parse(run.out);
    EXPECT_EQ(json["totalMessages"], 847);
    EXPECT_EQ(json["totalReactions"], 734);
    ASSERT_EQ(json["messageShare"].size(), 12u);
    EXPECT_EQ(json["messageShare"][0]["messages"], 156);
    // The share is a fraction of all messages and not a percentage: 156 of 847 is about 0.184.
    EXPECT_DOUBLE_EQ(json["messageShare"][0]["share"].get<double>(), 156.0 / 847.0);
    EXPECT_TRUE(json["messageShare"][0]["name"].is_string());

    for (const char* side : {"givenRatios", "receivedRatios"}) {
        std::vector<std::string> labels;
        for (const auto& [label, rows] : json[side].items()) {
            labels.push_back(label);
            ASSERT_TRUE(rows.is_array());
            for (const auto& row : rows) {
                EXPECT_EQ(row.size(), 4u);
                EXPECT_TRUE(row["name"].is_string() && row["numerator"].is_number_integer() &&
                            row["denominator"].is_number_integer() && row["ratio"].is_number());
            }
        }
        // Compares a sequence, so both the set of labels and their order are fixed for each side.
        // A reordered or renamed label fails here.
        EXPECT_EQ(labels, (std::vector<std::string>{"Haha", "Like", "Love", "Emphasize", "Question",
                                                    "Dislike"}));
        EXPECT_EQ(json[side]["Haha"].size(), 9u);
    }
    EXPECT_EQ(json["receivedRatios"]["Haha"][0]["numerator"], 306);

    const auto& advanced = json["advancedStats"];
    ASSERT_EQ(advanced.size(), 6u);
    const char* kinds[] = {"biggestGlazer", "biggestMutualGlazer", "reactionKing",
                           "mostIgnored",   "reactionPersonality", "silentWatcher"};
    // Entries are matched by position, so the order of the kinds is part of the output that
    // readers may rely on. The ASSERT on the size above keeps the index within the array.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(advanced[i]["kind"], kinds[i]);
        EXPECT_TRUE(advanced[i]["title"].is_string() && advanced[i]["subtitle"].is_string());
        EXPECT_GT(advanced[i]["score"].get<double>(), 0.0);
    }
    EXPECT_EQ(advanced[2]["title"], "Reaction King/Queen");
}

TEST_F(StatsCommand, ReadableReportAndRealDatabase) {
    const CliRun demo = cli({"stats", "-1"});
    ASSERT_EQ(demo.exitCode, 0) << demo.err;
    EXPECT_NE(demo.out.find("Total messages: 847"), std::string::npos);
    EXPECT_NE(demo.out.find("Reaction King/Queen: "), std::string::npos);
    EXPECT_NE(demo.out.find("\U0001F602 given \u2022 156 msgs"), std::string::npos) << demo.out;

    int64_t chat = 0;
    {
        // The inner block ends the fixture's life before the program runs, so the test no longer
        // holds the database when the other process reads it.
        testing::ChatDbFixture db(dir.path());
        chat = db.addChat("chat");
        db.addMessages(chat, db.addHandle("+15550001"), false, 7);
    }
    const CliRun real =
        cli({"--db", (dir.path() / "chat.db").string(), "stats", "--json", std::to_string(chat)});
    ASSERT_EQ(real.exitCode, 0) << real.err;
    const auto json = nlohmann::json::parse(real.out);
    EXPECT_EQ(json["totalMessages"], 7);
    // No contact name is available for this handle, so the handle's own text is expected as the
    // name.
    EXPECT_EQ(json["messageShare"][0]["name"], "+15550001");
    // With seven plain messages and no reactions the entry is still present, and its subtitle
    // carries the explanation in place of a result.
    EXPECT_EQ(json["advancedStats"][0]["subtitle"],
              "Not enough \U0001F602 reactions in this chat yet.");
}

// Mid-year dates, so the local time zone cannot move a message across a year.
TEST_F(StatsCommand, APeriodCountsItsOwnRowsAndIsNamedInTheJson) {
    int64_t chat = 0;
    {
        testing::ChatDbFixture db(dir.path());
        chat = db.addChat("chat");
        const int64_t ann = db.addHandle("+15550001");
        for (int i = 0; i < 5; ++i) {  // 2016-07-01, in seconds
            testing::FixtureMessage old;
            old.chatId = chat;
            old.handleId = ann;
            old.date = 489024000 + i;
            db.addMessage(old);
        }
        for (int i = 0; i < 3; ++i) {  // 2025-07-01, in nanoseconds
            testing::FixtureMessage recent;
            recent.chatId = chat;
            recent.handleId = ann;
            // The multiplication puts the value far above 1'000'000'000, the last one read as
            // seconds, so this chat mixes both date units and a year filter has to handle each.
            recent.date = (772934400 + i) * 1'000'000'000LL;
            db.addMessage(recent);
        }
    }
    // Returns the parsed output for one choice of period. It uses EXPECT because ASSERT returns
    // without a value, which a lambda returning JSON cannot do. After a failed run the parse may
    // still throw and end the test.
    auto stats = [&](std::vector<std::string> period) {
        std::vector<std::string> args = {"--db", (dir.path() / "chat.db").string(), "stats",
                                         "--json", std::to_string(chat)};
        args.insert(args.end(), period.begin(), period.end());
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return nlohmann::ordered_json::parse(run.out);
    };
    const auto allTime = stats({});
    // Without a period option the key is absent, not null or empty, and the total covers both
    // groups: 5 + 3 = 8.
    EXPECT_FALSE(allTime.contains("period"));
    EXPECT_EQ(allTime.begin().key(), "totalMessages");
    EXPECT_EQ(allTime["totalMessages"], 8);

    struct Case {
        std::vector<std::string> option;
        const char* kind;
        const char* label;
        int messages;
    };
    const Case cases[] = {
        {{"--year", "2016"}, "year", "2016", 5},
        {{"--year", "2025"}, "year", "2025", 3},
        {{"--year", "2020"}, "year", "2020", 0},
        {{"--last-12-months"}, "last-12-months", "Last 12 months", 0},
    };
    for (const Case& c : cases) {
        const auto json = stats(c.option);
        ASSERT_TRUE(json.contains("period")) << c.label;
        // When a period is given it must be the first key, ahead of totalMessages.
        EXPECT_EQ(json.begin().key(), "period");
        EXPECT_EQ(json["period"]["kind"], c.kind);
        EXPECT_EQ(json["period"]["label"], c.label);
        EXPECT_EQ(json["totalMessages"], c.messages) << c.label;
        // The single sender needs five messages in the period itself. 2016 has 5 and gives one
        // row; 2025 has 3 and gives none, although the chat holds 8 in all.
        EXPECT_EQ(json["messageShare"].size(), c.messages >= 5 ? 1u : 0u)
            << c.label;  // the share needs 5
        for (const char* edge : {"from", "to"}) {
            const std::string instant = json["period"][edge];
            // Twenty characters is the length of a UTC instant in whole seconds, such as
            // 2016-01-01T14:00:00Z.
            EXPECT_EQ(instant.size(), 20u) << instant;
            EXPECT_TRUE(instant.ends_with("Z")) << instant;
        }
    }
    const auto year2016 = stats({"--year", "2016"});
    // The local zone is unknown here, so the start of 2016 is only held within 14 hours either
    // side of midnight UTC. Comparing strings works because instants of this fixed width sort in
    // time order.
    EXPECT_LE(year2016["period"]["from"].get<std::string>(), "2016-01-01T14:00:00Z");
    EXPECT_GE(year2016["period"]["from"].get<std::string>(), "2015-12-31T10:00:00Z");
}

TEST_F(StatsCommand, FailuresAndBadArguments) {
    const CliRun missing = cli({"--db", (dir.path() / "none.db").string(), "stats", "3"});
    EXPECT_EQ(missing.exitCode, 1);
    // rfind with position 0 can only match at the very start, so the error text must begin with
    // this prefix.
    EXPECT_EQ(missing.err.rfind("Error: ", 0), 0u) << missing.err;
    EXPECT_TRUE(missing.out.empty());

    // Every entry must be refused with exit code 2 and nothing on standard output. The
    // twenty-digit id exceeds the largest 64-bit integer, 9223372036854775807, and the two period
    // options are tried in both orders so that neither one silently wins.
    const std::vector<std::vector<std::string>> usage = {
        {"stats"},
        {"stats", "abc"},
        {"stats", "1", "2"},
        {"stats", "--bogus", "1"},
        {"stats", "--json"},
        {"stats", "99999999999999999999"},
        {"stats", "1", "--year", "2025", "--last-12-months"},
        {"stats", "1", "--last-12-months", "--year", "2025"},
        {"stats", "1", "--year"},
        {"stats", "1", "--year", "20x5"},
        {"stats", "1", "--year", "25"},
        {"stats", "1", "--year", "2025", "--year", "2024"},
        // The demo chat's numbers have no dates: never label them with a period.
        {"stats", "-1", "--year", "1970"},
        {"stats", "-1", "--json", "--last-12-months"},
    };
    for (const auto& args : usage) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.back();
        EXPECT_TRUE(run.out.empty()) << args.back();
    }
}

}  // namespace
}  // namespace vibeloom
