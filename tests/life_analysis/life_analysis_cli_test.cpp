#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "life_analysis/life_analysis.h"
#include "life_analysis_test_support.h"
#include "support/chat_db_fixture.h"
#include "support/cli_process.h"
#include "support/fake_address_book.h"
#include "support/loopback_http_server.h"

namespace vibeloom {
namespace {

using life_analysis_test::fixtureMessage;
using life_analysis_test::nanosecondDate;
using life_analysis_test::unixSeconds;
using test_support::LoopbackHttpServer;
using test_support::ScriptedReply;
using testing::ChatDbFixture;
using testing::TempDir;

const std::string kToken(64, 'a');

using testing::CliRun;

class LifeAnalysisCommand : public ::testing::Test {
  protected:
    // GTEST_SKIP leaves SetUp at once and the test body does not run. The incoming message gives
    // the chat another writer; sendMessages adds only the user's own.
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
        db.exec("PRAGMA synchronous = OFF");
        const int64_t nina = db.addHandle("+15550100001");
        chat = db.addChat("chat1");
        db.addParticipant(chat, nina);
        db.addMessage(fixtureMessage(chat, "hey, lunch today?", false, nina,
                                     nanosecondDate(unixSeconds(2021, 3, 1))));
    }

    // Message i falls on day 2 + i of March 2021, after the incoming one. Each text ends in an
    // exclamation mark, which the enthusiasm check of 1.0 relies on.
    void sendMessages(int count) {
        for (int i = 0; i < count; ++i) {
            db.addMessage(fixtureMessage(chat, "message number " + std::to_string(i) + "!", true, 0,
                                         nanosecondDate(unixSeconds(2021, 3, 2 + i))));
        }
    }

    CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", db.path().string()});
        return testing::runCli(args, dir.path(), true);
    }

    void configureGateway(const std::string& endpoint) {
        std::filesystem::create_directories(dir.path() / "config" / "vibeloom");
        // The directory must exist first, since ofstream does not create it. The temporary stream
        // closes at the end of the statement, so the file is complete before the command starts.
        std::ofstream(dir.path() / "config" / "vibeloom" / "vibeloom.conf")
            << "[gateway]\nendpoint = " << endpoint << "\ntoken = " << kToken << "\n";
    }

    TempDir dir;
    ChatDbFixture db{dir.path()};
    int64_t chat = 0;
};

TEST_F(LifeAnalysisCommand, RejectsUnknownArguments) {
    for (const char* arg : {"--jsn", "extra", "-1"}) {
        const CliRun run = cli({"life-analysis", arg});
        EXPECT_EQ(run.exitCode, 2) << arg;
        EXPECT_NE(run.err.find("Unknown argument for life-analysis: " + std::string(arg)),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(LifeAnalysisCommand, PromptOnlyPrintsExactlyWhatWouldBeSentAndSendsNothing) {
    sendMessages(5);
    LoopbackHttpServer server;
    configureGateway(server.url());
    const CliRun run = cli({"life-analysis", "--prompt-only"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto inputs =
        PersonalityStatsRepository::gatherLifeAnalysisInputs(testing::sharedNames(), db.source());
    ASSERT_TRUE(inputs.has_value());
    EXPECT_EQ(run.out, PersonalityStatsRepository::lifeAnalysisPrompt(*inputs));
    EXPECT_EQ(server.connectionCount(), 0);

    const CliRun json = cli({"life-analysis", "--prompt-only", "--json"});
    EXPECT_EQ(nlohmann::json::parse(json.out)["prompt"], run.out);
}

TEST_F(LifeAnalysisCommand, SaysSoWhenThereAreTooFewMessages) {
    // Four sent messages are one short of the five that yield a prompt in the test above; the
    // incoming one does not make up the number. Too little data still ends with exit code 0.
    sendMessages(4);
    const CliRun prompt = cli({"life-analysis", "--prompt-only"});
    EXPECT_EQ(prompt.exitCode, 0);
    EXPECT_EQ(prompt.out, "");
    const CliRun text = cli({"life-analysis"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.out, "Not enough messages found to build an analysis.\n");
    EXPECT_EQ(cli({"life-analysis", "--json"}).out, "null\n");
}

TEST_F(LifeAnalysisCommand, SendsOneRequestAndPrintsTheAnalysisAsJson) {
    sendMessages(6);
    LoopbackHttpServer server;
    // The extra braces make content an array holding one object, with all five sections tagged
    // inside a single text.
    const nlohmann::json answer = {{"content",
                                    {{{"type", "text"},
                                      {"text",
                                       "[ARCHETYPE] The Lunch Planner [PERSONALITY] p [TIMELINE] t "
                                       "[FORESIGHT] f [PATTERNS] x"}}}}};
    server.enqueue(ScriptedReply::json(answer.dump()));
    configureGateway(server.url());
    // This run must not reach the server: the single request counted below covers both runs.
    const CliRun prompt = cli({"life-analysis", "--prompt-only"});
    const CliRun run = cli({"life-analysis", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    const auto json = nlohmann::json::parse(run.out);
    EXPECT_EQ(json["archetype"], "The Lunch Planner");
    EXPECT_EQ(json["personality"], "p");
    EXPECT_EQ(json["timeline"], "t");
    EXPECT_EQ(json["foresight"], "f");
    EXPECT_EQ(json["patterns"], "x");
    // Six messages were sent and one received, so only the user's own count.
    EXPECT_EQ(json["messageCount"], 6);
    EXPECT_TRUE(json["dateRange"].is_string());
    for (const char* trait :
         {"warmth", "expressiveness", "verbosity", "curiosity", "enthusiasm", "lexicalRichness"}) {
        EXPECT_TRUE(json[trait].is_number()) << trait;
    }
    EXPECT_EQ(json["enthusiasm"], 1.0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("X-Endpoint"), "life-analysis");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["model"], "claude-sonnet-4-6");
    EXPECT_EQ(body["max_tokens"], 9000);
    EXPECT_EQ(body["messages"][0]["content"], prompt.out);
}

TEST_F(LifeAnalysisCommand, ReportsAGatewayFailureAsAnError) {
    sendMessages(5);
    LoopbackHttpServer server;
    server.enqueue(ScriptedReply::withStatus(500, "overloaded"));
    configureGateway(server.url());
    const CliRun run = cli({"life-analysis"});
    // A failed request ends with 1, whereas a wrong argument ends with 2.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: Proxy error 500: overloaded\n");
}

}  // namespace
}  // namespace vibeloom
