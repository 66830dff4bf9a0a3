/*
 * Runs the command-line program as a child process against a small chat.db and checks its output
 * and exit codes. The fixture writes three messages, sets TZ to New York before the child starts,
 * and passes the database path ahead of the test's own arguments. Two of the messages sit just
 * before a local month end, so results computed in UTC would show other months, days and hours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "activity_test_support.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using namespace activity_test;
using Json = nlohmann::ordered_json;

// TZ for the programs this test starts, put back afterwards.
class ZoneForChildren {
  public:
    explicit ZoneForChildren(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        setenv("TZ", zone, 1);
    }
    ~ZoneForChildren() {
        // An absent TZ and an empty one are different settings, so a variable that was not there
        // before is removed, not set to an empty string.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
    }

  private:
    std::optional<std::string> previous_;
};

class ActivityCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and the test body is then not run.
        if (!testing::cliAvailable())
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
        // 31 January late in the evening in New York is 1 February in UTC.
        history.add({at("+15550001", utc(2024, 2, 1, 4, 30), "hi \U0001F602"),
                     at("me", utc(2024, 2, 1, 4, 40), "\U0001F602\U0001F602"),
                     at("+15550002", utc(2024, 3, 2, 13, 0), "\U0001F1FA\U0001F1F8")});
    }

    testing::CliRun cli(std::vector<std::string> args) {
        args.insert(args.begin(), {"--db", history.path().string()});
        return testing::runCli(args, home.path());
    }

    History history;
    testing::TempDir home;
    ZoneForChildren zone{"America/New_York"};
};

Json busiest(const char* date, int messages) {
    return {{"date", date}, {"messages", messages}};
}

// Each expected member has exactly one message, so the streak is 1 and the busiest day counts 1;
// median takes nullptr for a member who answered nobody.
Json member(const char* name, int started, Json median, const char* busiestDate) {
    return {{"name", name},
            {"messages", 1},
            {"conversationsStarted", started},
            {"medianReplySeconds", std::move(median)},
            {"longestStreakDays", 1},
            {"busiestDay", busiest(busiestDate, 1)}};
}

TEST_F(ActivityCommand, PrintsTheChatsActivityAsJsonInLocalTime) {
    const testing::CliRun run = cli({"activity", std::to_string(history.chatId()), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Json heatmap = Json::array();
    for (int day = 0; day < 7; ++day) heatmap.push_back(Json(std::vector<int>(24, 0)));
    heatmap[2][23] = 2;  // Wednesday 31 January, 23:00
    heatmap[5][8] = 1;   // Saturday 2 March, 08:00
    // ordered_json compares the order of keys as well, so the layout of the output is checked too.
    // "Me" answers the 04:30 message at 04:40, hence 600 seconds; +15550002 writes a month later,
    // which starts a conversation and is too late to be an answer.
    const Json expected = {
        {"months",
         {{{"month", "2024-01"}, {"total", 2}, {"byMember", {{"+15550001", 1}, {"Me", 1}}}},
          {{"month", "2024-02"}, {"total", 0}, {"byMember", Json::object()}},
          {{"month", "2024-03"}, {"total", 1}, {"byMember", {{"+15550002", 1}}}}}},
        {"heatmap", heatmap},
        {"chat",
         {{"messages", 3},
          {"activeDays", 2},
          {"longestStreakDays", 1},
          {"busiestDay", busiest("2024-01-31", 2)}}},
        {"members",
         {member("+15550001", 1, nullptr, "2024-01-31"),
          member("+15550002", 1, nullptr, "2024-03-02"), member("Me", 0, 600.0, "2024-01-31")}},
        {"emoji",
         {{{"emoji", "\U0001F602"}, {"count", 3}},
          {{"emoji", "\U0001F1FA\U0001F1F8"}, {"count", 1}}}},
    };
    EXPECT_EQ(Json::parse(run.out), expected) << run.out;
}

TEST_F(ActivityCommand, NamesItsPeriodAndRefusesAnUnknownChat) {
    const testing::CliRun year =
        cli({"activity", std::to_string(history.chatId()), "--year", "2024", "--json"});
    ASSERT_EQ(year.exitCode, 0) << year.err;
    const Json json = Json::parse(year.out);
    EXPECT_EQ(json.begin().key(), "period");
    // Midnight on 1 January in New York is 05:00 UTC, so the year is cut in local time as well.
    EXPECT_EQ(json["period"]["from"], "2024-01-01T05:00:00Z");
    EXPECT_EQ(json["chat"]["messages"], 3);

    const testing::CliRun report = cli({"activity", std::to_string(history.chatId())});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("Busiest day: 2024-01-31 (2 messages)"), std::string::npos)
        << report.out;

    const testing::CliRun unknown = cli({"activity", "4242"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_EQ(unknown.err, "Error: no chat with id 4242\n");
    // Wrong usage exits with 2, an unknown chat with 1. Here --year lacks its value.
    EXPECT_EQ(cli({"activity", "1", "--year"}).exitCode, 2);
    EXPECT_EQ(cli({"activity", "-1", "--year", "2024"}).exitCode, 2)
        << "the demo chat has fixed numbers for no period";
}

}  // namespace
}  // namespace vibeloom
