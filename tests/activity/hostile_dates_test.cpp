#include <gtest/gtest.h>

#include <stdexcept>

#include "activity/activity_tally.h"
#include "activity_test_support.h"
#include "backup_writer.h"
#include "life_analysis/life_analysis.h"
#include "stats/chat_years.h"
#include "stats/period_calendar.h"
#include "stats/reaction_stats_repository.h"
#include "support/cli_process.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using namespace activity_test;

// A small group chat in 2024, the user with six lines: enough for every
// dated figure (months, streaks, replies, years, the life analysis).
void addRealRows(History& history) {
    history.add({at("+15550001", utc(2024, 5, 1, 8), "morning all"),
                 at("me", utc(2024, 5, 1, 8, 5), "hey there"),
                 at("+15550002", utc(2024, 5, 1, 8, 10), "yo"),
                 at("me", utc(2024, 5, 20, 19), "dinner tonight?"),
                 at("+15550001", utc(2024, 5, 20, 19, 30), "sure"),
                 at("me", utc(2024, 6, 2, 10), "see you at noon"),
                 at("+15550002", utc(2024, 6, 2, 10, 2), "ok"),
                 at("me", utc(2024, 6, 15, 9), "happy saturday"),
                 at("me", utc(2024, 7, 1, 12), "back home"),
                 at("+15550001", utc(2024, 7, 1, 12, 1), "welcome back"),
                 at("me", utc(2024, 7, 1, 12, 5), "thanks")});
}

// message.date values no real history holds, as SQL literals.
struct HostileCase {
    const char* name;
    std::vector<std::string> dates;
};

const HostileCase kCases[] = {
    {"INT64_MIN with a later day whose year wraps before it",
     {"-9223372036854775808", "-9223369968742718400"}},
    {"INT64_MIN with the other wrapping day", {"-9223372036854775808", "-9223371349151716800"}},
    {"INT64_MAX, 2293 as nanoseconds", {"9223372036854775807"}},
    {"two far-past dates in seconds", {"-600000000000", "-9000000000000000000"}},
    {"just before 2001 and just after the last date", {"-1", "3155673599000000001"}},
    // The statements once ordered 1e9 + 0.5 as nanoseconds while the code
    // read it as seconds.
    {"REAL dates", {"1000000000.5", "500000000.25"}},
    {"text dates", {"'2024-05-01 08:00'", "'abc'"}},
};

std::string monthsAndMembers(const ChatActivity& activity) {
    std::string out = std::to_string(activity.messages) + " on " +
                      std::to_string(activity.activeDays) + " days, streak " +
                      std::to_string(activity.longestStreakDays) + "\n";
    for (const ActivityMonth& month : activity.months) {
        out += month.isoText() + " " + std::to_string(month.total);
        for (const auto& [name, count] : month.byMember)
            out += " " + name + "=" + std::to_string(count);
        out += "\n";
    }
    for (const MemberActivity& member : activity.members) {
        out += member.name + " " + std::to_string(member.messages) + " started " +
               std::to_string(member.conversationsStarted) + " median " +
               (member.medianReplySeconds ? std::to_string(*member.medianReplySeconds) : "-") +
               "\n";
    }
    return out;
}

std::string lifeAnalysisPromptOf(const std::filesystem::path& path) {
    const auto inputs = PersonalityStatsRepository::gatherLifeAnalysisInputs(
        testing::sharedNames(), MessagesSource::chatDb(path));
    return inputs ? PersonalityStatsRepository::lifeAnalysisPrompt(*inputs) : "(none)";
}

class HostileDates : public ::testing::Test {
  protected:
    void SetUp() override { addRealRows(real); }

    // The real rows plus one message of the user's per date, each written
    // exactly as the literal stores it.
    static void addHostileRows(History& history, const HostileCase& c) {
        for (const std::string& date : c.dates) {
            const int64_t id = history.add(at("me", utc(2024, 5, 1), "hi from nowhen"));
            history.db().exec("UPDATE message SET date = " + date +
                              " WHERE ROWID = " + std::to_string(id));
        }
    }

    testing::CliRun activityJson(const std::vector<std::string>& source, int64_t chatId,
                                 const std::string& input = "") {
        std::vector<std::string> args = source;
        args.insert(args.end(), {"activity", std::to_string(chatId), "--json"});
        return testing::runCli(args, home.path(), testing::CliInput{input, {"TZ=UTC"}});
    }

    History real;
    testing::TempDir home;
};

// Each row with a date outside 2001..2100, or with no integer date at all,
// is left out of every dated figure, in the code as in the statements: the
// activity, the years, a period's counts and the life analysis are those of
// the real rows alone, and nothing crashes. Like a row without a date it
// still counts in the all-time totals.
TEST_F(HostileDates, AreLeftOutOfEveryDatedFigure) {
    const PeriodCalendar calendar("UTC");
    const int64_t chat = real.chatId();
    const std::string activity = monthsAndMembers(real.activity());
    const std::string prompt = lifeAnalysisPromptOf(real.path());
    const int64_t messages = ReactionStatsRepository::totalMessages(chat, real.source());
    ASSERT_NE(prompt, "(none)");
    const bool cli = testing::cliAvailable();
    const testing::CliRun realJson =
        cli ? activityJson({"--db", real.path().string()}, chat) : testing::CliRun{};
    ASSERT_EQ(realJson.exitCode, cli ? 0 : -1) << realJson.err;

    for (const HostileCase& c : kCases) {
        SCOPED_TRACE(c.name);
        History hostile;
        addRealRows(hostile);
        addHostileRows(hostile, c);
        const auto source = hostile.source();
        EXPECT_EQ(monthsAndMembers(hostile.activity()), activity);
        EXPECT_EQ(chatMessageYears(chat, calendar, source), std::vector<int>{2024});
        EXPECT_EQ(ReactionStatsRepository::totalMessages(chat, source, calendar.calendarYear(2024)),
                  messages);
        EXPECT_EQ(ReactionStatsRepository::totalMessages(chat, source, calendar.calendarYear(1999)),
                  0);
        EXPECT_EQ(ReactionStatsRepository::totalMessages(chat, source),
                  messages + static_cast<int64_t>(c.dates.size()));
        EXPECT_EQ(lifeAnalysisPromptOf(hostile.path()), prompt);
        if (cli) {
            const testing::CliRun run = activityJson({"--db", hostile.path().string()}, chat);
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.out, realJson.out);
        }
    }
}

// The wrapping pair read from an iPhone backup, plain and encrypted.
TEST_F(HostileDates, AreLeftOutOfABackupsActivity) {
    if (!testing::cliAvailable())
        GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
    History hostile;
    addRealRows(hostile);
    addHostileRows(hostile, kCases[0]);
    const std::string expected = activityJson({"--db", real.path().string()}, real.chatId()).out;

    testing::TempDir backups;
    history::BackupOptions options;
    options.passwordRounds = 3;
    options.keyRounds = 2;
    options.addressBook = false;  // names as the chat.db shows them
    history::writeBackup(backups.path() / "plain", hostile.path(), options);
    options.password = "hunter2";
    history::writeBackup(backups.path() / "encrypted", hostile.path(), options);

    for (const auto& [folder, input] :
         {std::pair{"plain", ""}, std::pair{"encrypted", "hunter2\n"}}) {
        SCOPED_TRACE(folder);
        const testing::CliRun run =
            activityJson({"--backup", (backups.path() / folder).string()}, hostile.chatId(), input);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

// Instants that never were dates must not make the tally write outside its
// list of months: these two days lie 24,000 years apart, and the later one's
// civil year wraps to before the earlier one's.
TEST(ActivityTallyBounds, RefusesDaysItCannotListAsMonths) {
    LocalClock clock("UTC");
    ActivityTally tally(clock);
    tally.add(0, -9223372036854775808.0 + kReferenceUnixSeconds);
    tally.add(1, -9223369968742718400.0 + kReferenceUnixSeconds);
    EXPECT_THROW(tally.result({"a", "b"}), std::logic_error);
}

}  // namespace
}  // namespace vibeloom
