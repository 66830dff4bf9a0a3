/*
 * Checks what the program prints and returns when asked for help or its version, or when called
 * wrongly. Requested text goes to standard output with status 0; mistakes go to standard error
 * with status 2. The cases share a thin fixture that runs the program in a temporary folder
 * without building a database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using testing::CliRun;

class HelpCli : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "run through ctest";
    }
    // Passes no database option, so these runs also show that help and argument checks work
    // without one.
    CliRun cli(const std::vector<std::string>& args) const {
        return testing::runCli(args, dir_.path());
    }
    testing::TempDir dir_;
};

TEST_F(HelpCli, WholeHelpNamesEveryCommandExitStatusAndSettingsFile) {
    const CliRun run = cli({"--help"});
    ASSERT_EQ(run.exitCode, 0);
    // Looks for fragments rather than the full text, so wording and layout may change as long as
    // each of these is still mentioned.
    for (const char* part :
         {"chats", "stats CHAT_ID", "activity CHAT_ID", "profiles", "life-analysis", "storypack",
          "gateway-check", "--db PATH", "--backup DIR", "--contacts FILE", "--version",
          "Exit status:", "vibeloom.conf", "vader_lexicon.txt"})
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    EXPECT_TRUE(run.err.empty());
}

TEST_F(HelpCli, EachCommandHasItsOwnHelp) {
    for (const char* command : {"chats", "stats", "activity", "profiles", "life-analysis",
                                "storypack", "gateway-check"}) {
        for (const char* flag : {"--help", "-h"}) {
            const CliRun run = cli({command, flag});
            EXPECT_EQ(run.exitCode, 0) << command;
            // A result of 0 from rfind at position 0 means the output starts with the usage line
            // for this very command, not with the general help.
            EXPECT_EQ(run.out.rfind(
                          std::string(
                              "Usage: vibeloom-cli [--db PATH | --backup DIR] [--contacts FILE] ") +
                              command,
                          0),
                      0u)
                << run.out;
        }
    }
    // After other arguments too, as long as it is not an option's value.
    EXPECT_EQ(cli({"stats", "12", "--json", "--help"}).exitCode, 0);
}

TEST_F(HelpCli, UsageMistakesExitTwoWithTheUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // In the first case the unknown command wins over the --help after it. The empty list is a
    // call without arguments, which counts as a mistake and not as a request for help.
    const std::vector<Case> cases = {
        {{"nope", "--help"}, "Unknown command: nope"},
        {{"--bogus"}, "Unknown or incomplete option: --bogus"},
        {{}, "Usage: vibeloom-cli"},
        {{"stats"}, "stats needs a CHAT_ID"},
        {{"stats", "1", "--frobnicate"}, "Unknown argument for stats: --frobnicate"},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Usage: vibeloom-cli"), std::string::npos) << run.err;
        // Standard output stays empty, so a script that reads it does not take the usage text for
        // data.
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(HelpCli, VersionIsOneLine) {
    const CliRun run = cli({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("vibeloom-cli ", 0), 0u);
    // The first line feed is also the last character, so there is exactly one line. For empty
    // output both sides would be npos and equal; the prefix check above rules that out.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

}  // namespace
}  // namespace vibeloom
