/*
 * Runs the real command line program's year command against a generated history and checks its
 * JSON, its text report, its usage errors and the PNG pages it writes. The suite shares one
 * history, while each test gets a home folder of its own. The JSON test also computes the same
 * year in this process and compares the two, so both sides must use the same database, period and
 * time zone. Without VIBELOOM_CLI the tests are skipped.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <sstream>

#include "stats/period_calendar.h"
#include "support/cli_process.h"
#include "support/fake_address_book.h"
#include "support/generated_history.h"
#include "year/year_in_messages.h"

namespace vibeloom {
namespace {

using Json = nlohmann::ordered_json;

// The child gets this zone through TZ and the in-process calculation gets it as an argument. If
// the two differed, messages near midnight would land in other days and hours.
constexpr const char* kZone = "America/New_York";

class YearCommand : public ::testing::Test {
  protected:
    // Runs once for the whole suite. The fixed seed and date range keep the history the same from
    // run to run, and the range covers 2020 fully, the year that the tests ask for.
    static void SetUpTestSuite() {
        history::HistoryOptions options;
        options.seed = 36;
        options.messageCount = 4000;
        options.firstDate = 1'546'300'800;  // 2019-01-01
        options.lastDate = 1'640'995'200;   // 2022-01-01
        generated = new testing::GeneratedHistory(options);
    }
    static void TearDownTestSuite() {
        delete generated;
        generated = nullptr;
    }
    // A skip in SetUp keeps the test body from running, so the bodies may rely on VIBELOOM_CLI
    // being set.
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
    }

    testing::CliRun cli(std::vector<std::string> args) {
        // The database option goes in front of the command name: --db PATH year --json.
        args.insert(args.begin(), {"--db", generated->path().string()});
        // The child's zone; the core below is given the same one by name.
        setenv("TZ", kZone, 1);
        // runCli does not set TZ itself; the child inherits it from this process. It is removed
        // straight afterwards so that it does not affect later code here.
        testing::CliRun run = testing::runCli(args, home.path());
        unsetenv("TZ");
        return run;
    }

    static testing::GeneratedHistory* generated;
    testing::TempDir home;
};

testing::GeneratedHistory* YearCommand::generated = nullptr;

int64_t sum(const Json& array, const char* key) {
    int64_t total = 0;
    // at() throws when the key is absent, so a renamed field fails the test instead of adding up
    // to 0.
    for (const Json& entry : array) total += entry.at(key).get<int64_t>();
    return total;
}

TEST_F(YearCommand, JsonIsTheCoresYearInTheDocumentedShape) {
    const testing::CliRun run = cli({"year", "--year", "2020", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json out = Json::parse(run.out);

    std::vector<std::string> keys;
    // ordered_json keeps the keys in the order they were printed, so the comparison below checks
    // their order as well as their names.
    for (const auto& item : out.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"period", "peopleFromGroupChats", "totals", "months",
                                              "sentHeatmap", "busiestDay", "nightShare", "people",
                                              "groupChats", "emoji", "firstContacts"}));
    EXPECT_EQ(out["period"]["kind"], "year");
    EXPECT_EQ(out["peopleFromGroupChats"], false);

    // The expected values come from the same history. The names compared below agree only if this
    // process and the child resolve contacts alike.
    const YearInMessages year = yearInMessages(generated->source(), testing::sharedNames(),
                                               PeriodCalendar(kZone).calendarYear(2020), kZone);
    const Json& totals = out["totals"];
    EXPECT_EQ(totals["messagesSent"], year.totals.messagesSent);
    EXPECT_EQ(totals["messagesReceived"], year.totals.messagesReceived);
    EXPECT_EQ(totals["tapbacksGiven"], year.totals.tapbacksGiven);
    EXPECT_EQ(totals["tapbacksReceived"], year.totals.tapbacksReceived);
    EXPECT_EQ(totals["peopleWrittenWith"], year.totals.peopleWrittenWith);
    EXPECT_EQ(totals["activeDays"], year.totals.activeDays);
    // Without these two checks, a year with no messages would pass with zeros on both sides.
    EXPECT_GT(year.totals.messagesSent, 0);
    EXPECT_GT(year.totals.tapbacksReceived, 0);

    // The parts add up to the totals.
    ASSERT_EQ(out["months"].size(), 12u);
    EXPECT_EQ(out["months"][0]["month"], "2020-01");
    EXPECT_EQ(sum(out["months"], "sent"), year.totals.messagesSent);
    EXPECT_EQ(sum(out["months"], "received"), year.totals.messagesReceived);
    int64_t cells = 0;
    // The heatmap is an array of days, each an array of hours. Every sent message belongs to one
    // cell, so the sum must equal the total.
    for (const Json& day : out["sentHeatmap"])
        for (const Json& hour : day) cells += hour.get<int64_t>();
    EXPECT_EQ(cells, year.totals.messagesSent);

    ASSERT_EQ(out["people"].size(), year.people.size());
    EXPECT_LE(year.people.size(), 10u);
    for (size_t i = 0; i < year.people.size(); ++i) {
        EXPECT_EQ(out["people"][i]["name"], year.people[i].name);
        EXPECT_EQ(out["people"][i]["sent"], year.people[i].sent);
        // People are ranked by sent plus received, and neighbours may tie.
        if (i > 0) {
            EXPECT_GE(year.people[i - 1].sent + year.people[i - 1].received,
                      year.people[i].sent + year.people[i].received);
        }
    }
    EXPECT_LE(out["groupChats"].size(), 5u);
    for (const Json& group : out["groupChats"]) {
        const double share = group["yourShare"].get<double>();
        // The divisor counts everyone's messages in the group, your own included. With no groups
        // listed, the loop checks nothing.
        EXPECT_DOUBLE_EQ(share, group["sent"].get<double>() / group["messages"].get<double>());
    }
    EXPECT_EQ(out["firstContacts"].size(), year.firstContacts.size());
}

TEST_F(YearCommand, AllTimeReportAndUsage) {
    const testing::CliRun all = cli({"year", "--json"});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const Json out = Json::parse(all.out);
    // With no period option the report covers all time, and the key is left out rather than set to
    // null.
    EXPECT_FALSE(out.contains("period"));
    // Over all time everyone you ever wrote to is written to for the first time.
    EXPECT_GT(out["firstContacts"].size(), 0u);
    EXPECT_LE(out["firstContacts"].size(), out["totals"]["peopleWrittenWith"].get<size_t>());

    // Without --json the command prints text. Two headings are looked for and no figures, so the
    // result does not depend on how many messages fall in those twelve months.
    const testing::CliRun report = cli({"year", "--last-12-months"});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_NE(report.out.find("Period: Last 12 months"), std::string::npos) << report.out;
    EXPECT_NE(report.out.find("Weekdays and hours of messages sent"), std::string::npos);

    // Each message is searched for within stderr, so other text may surround it. The exit code 2
    // separates wrong usage from a run that worked.
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"year", "12"}, "Unknown argument for year: 12"},
        {{"year", "--year", "2020", "--last-12-months"}, "Give one period only"},
        {{"year", "--year", "0"}, "--year needs a year YYYY, got: 0"},
        {{"year", "--year", "99999"}, "--year needs a year YYYY, got: 99999"},
        {{"year", "--year", "abc"}, "--year needs a year YYYY, got: abc"},
        {{"year", "--year"}, "--year needs a year YYYY"}};
    for (const auto& [args, message] : bad) {
        const testing::CliRun usage = cli(args);
        EXPECT_EQ(usage.exitCode, 2) << usage.out;
        EXPECT_NE(usage.err.find(message), std::string::npos) << usage.err;
    }
}

// Width and height from the IHDR chunk, or {0, 0} for anything but a PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(24, '\0');
    in.read(bytes.data(), 24);
    // A failed open or a file shorter than 24 bytes leaves the stream in a failed state. The 24
    // bytes are the signature (8), the chunk length (4), the chunk type (4), the width (4) and the
    // height (4).
    if (!in || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be32 = [&bytes](size_t at) {
        uint32_t value = 0;
        // The cast stops bytes above 0x7F from turning negative. The height 1920 is 00 00 07 80: 7
        // * 256 + 128, where a signed 0x80 would spoil the sum.
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {be32(16), be32(20)};
}

TEST_F(YearCommand, PagesAreWrittenInOrderWithTheirNames) {
    const char* program = std::getenv("VIBELOOM_CLI");
    // The renderer is looked for in the same folder as the command line program.
    if (!std::filesystem::exists(std::filesystem::path(program).parent_path() /
                                 "vibeloom-storypack-renderer"))
        GTEST_SKIP() << "the story pack renderer is not built";
    // Neither new nor pages exists yet, so the command has to create both.
    const std::filesystem::path out = home.path() / "new" / "pages";
    const testing::CliRun run = cli({"year", "--year", "2020", "--out", out.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::vector<std::string> expected, progress;
    int number = 1;
    for (const char* name :
         {"Cover", "Months", "People", "Chats", "TimeOfDay", "Emoji", "Streak"}) {
        // Gives "Your Year-2020-01-Cover.png" up to "Your Year-2020-07-Streak.png". The fixed 0
        // before the number suits up to nine pages.
        expected.push_back(
            (out / ("Your Year-2020-0" + std::to_string(number++) + "-" + name + ".png")).string());
    }
    std::vector<std::string> lines;
    std::istringstream stdoutLines(run.out);
    for (std::string line; std::getline(stdoutLines, line);) lines.push_back(line);
    // stdout holds nothing but the paths, one a line and in page order; progress goes to stderr.
    EXPECT_EQ(lines, expected);
    for (const std::string& path : expected)
        EXPECT_EQ(pngSize(path), (std::pair<uint32_t, uint32_t>{1080, 1920})) << path;
    EXPECT_EQ(run.err.find("Rendering 1/7: Your Year\u2026"), 0u) << run.err;
    EXPECT_NE(run.err.find("Rendering 7/7: Your streak\u2026\nDone.\n"), std::string::npos);
    struct stat status = {};
    ASSERT_EQ(::stat(out.parent_path().c_str(), &status), 0);
    // The folder checked is new, the parent that the command had to add. The mask drops the file
    // type bits and keeps the permission and special bits.
    EXPECT_EQ(status.st_mode & 07777, 0700u);  // missing parents are made private

    // JSON output and page output cannot be combined, which counts as wrong usage.
    EXPECT_EQ(cli({"year", "--json", "--out", out.string()}).exitCode, 2);
}

}  // namespace
}  // namespace vibeloom
