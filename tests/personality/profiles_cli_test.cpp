// vibeloom-cli profiles, run as a process the way a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

using testing::ChatDbFixture;
using testing::TempDir;

// exitCode stays -1 when the process can't be started and is set to -1 when a signal ends it, so
// neither can pass for a real exit code.
struct CliRun {
    int exitCode = -1;
    std::string out;
};

// Runs the CLI with a config folder of its own, so no real gateway is reachable.
CliRun runCli(const std::string& arguments, const TempDir& home) {
    // The variable must be set: SetUp skips the test otherwise, and a null pointer could not be
    // joined to the string below.
    const char* cli = std::getenv("VIBELOOM_CLI");
    // The shell splits arguments into words because they go in unquoted, so callers quote any path
    // they pass. Error output is thrown away and out holds standard output alone.
    const std::string command = "XDG_CONFIG_HOME='" + home.path().string() + "' '" + cli + "' " +
                                arguments + " 2>/dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // Reading goes on until fread returns 0, so the output is complete before pclose closes the
    // pipe and waits for the process.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code itself, which has to be extracted.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ProfilesCliTest : public ::testing::Test {
  protected:
    // A skip in SetUp also keeps the test body from running, so the bodies can rely on the binary
    // being there.
    void SetUp() override {
        const char* cli = std::getenv("VIBELOOM_CLI");
        if (!cli || !std::filesystem::exists(cli))
            GTEST_SKIP() << "VIBELOOM_CLI is not built";
    }
    TempDir home;
};

// Covers a missing id, a non-number, a second id, an unknown option and a fraction. Usage errors
// give 2, apart from the 1 of a failed request.
TEST_F(ProfilesCliTest, BadArgumentsAreUsageErrors) {
    for (const char* args :
         {"profiles", "profiles abc", "profiles 1 2", "profiles 1 --bogus", "profiles 1.5"}) {
        EXPECT_EQ(runCli(args, home).exitCode, 2) << args;
    }
}

TEST_F(ProfilesCliTest, DemoJsonHasTheProfileFieldsInFullPrecision) {
    const CliRun run = runCli("profiles -1 --json", home);
    ASSERT_EQ(run.exitCode, 0);
    // ordered_json keeps the keys as printed. The plain json type sorts them by name, and the
    // order could not be checked.
    const auto profiles = nlohmann::ordered_json::parse(run.out);
    ASSERT_EQ(profiles.size(), 6u);
    std::vector<std::string> keys;
    for (const auto& item : profiles[0].items()) keys.push_back(item.key());
    const std::vector<std::string> expected = {"name",           "messageCount",    "warmth",
                                               "expressiveness", "verbosity",       "curiosity",
                                               "enthusiasm",     "lexicalRichness", "descriptor"};
    EXPECT_EQ(keys, expected);
    // The comparison is exact, so the printed number must read back as the same double as 0.52.
    EXPECT_EQ(profiles[0]["warmth"].get<double>(), 0.52);
}

TEST_F(ProfilesCliTest, PromptOnlyPrintsEachMembersPromptAndSendsNothing) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    // Skips waiting for the disk, which a throwaway database doesn't need.
    db.exec("PRAGMA synchronous = OFF");
    const int64_t chat = db.addChat("chat-1");
    const int64_t alice = db.addHandle("+15550001111");
    // The counts straddle the limit: 6 and 5 messages earn a prompt, 4 do not. Own messages are
    // added with handle 0 and the flag true, and appear under "You".
    db.addMessages(chat, alice, false, 6, "hello from alice");
    db.addMessages(chat, 0, true, 5, "hello from me");
    db.addMessages(chat, db.addHandle("quiet@example.com"), false, 4, "too few");
    // The CLI opens the file from another process, so the fixture lets go of it first.
    db.close();

    const CliRun run = runCli(
        "--db '" + db.path().string() + "' profiles " + std::to_string(chat) + " --prompt-only",
        home);
    // Without a configured gateway any request would have failed with exit code 1.
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("=== You (5 messages) ==="), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("=== +15550001111 (6 messages) ==="), std::string::npos);
    EXPECT_EQ(run.out.find("quiet@example.com"), std::string::npos);
    EXPECT_NE(run.out.find("\xE2\x80\xA2 hello from alice\n"), std::string::npos);

    // The same command without --prompt-only needs a gateway and fails, which shows that the exit
    // code 0 above means no request was made.
    EXPECT_EQ(
        runCli("--db '" + db.path().string() + "' profiles " + std::to_string(chat), home).exitCode,
        1);
}

}  // namespace
}  // namespace vibeloom
