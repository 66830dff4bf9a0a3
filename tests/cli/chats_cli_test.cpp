#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

struct CliRun {
    int exitCode;
    std::string out;
};

// Runs the real binary; stderr is folded into the output.
CliRun runCli(const std::string& args) {
    const char* cli = std::getenv("VIBELOOM_CLI");
    CliRun run{-1, {}};
    FILE* pipe = popen((std::string(cli) + " " + args + " 2>&1").c_str(), "r");
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ChatsCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("VIBELOOM_CLI")) GTEST_SKIP() << "run through ctest";
        testing::ChatDbFixture db(dir_.path());
        const int64_t a = db.addHandle("+15550100"), b = db.addHandle("+15550111"),
                      c = db.addHandle("nina@example.com");
        const int64_t group = db.addChat("chat-group", std::nullopt);
        const int64_t pair = db.addChat("chat-pair", "Just us");
        for (int64_t h : {a, b, c}) db.addParticipant(group, h);
        db.addParticipant(pair, a);
        db.addParticipant(pair, b);
        db.addMessages(group, a, false, 3);
        db.addMessages(pair, b, false, 5);
        database_ = db.path();
        std::ofstream(dir_.path() / "contacts.vcf")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Park;Nina;;;\r\nEMAIL:NINA@example.com\r\nEND:VCARD\r\n";
    }

    std::string db() const { return "--db '" + database_.string() + "'"; }

    testing::TempDir dir_;
    std::filesystem::path database_;
};

TEST_F(ChatsCli, ListsGroupChatsAsJsonWithNamesFromTheContactsFile) {
    const CliRun run = runCli(db() + " --contacts '" + (dir_.path() / "contacts.vcf").string() + "' chats --json");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto chats = nlohmann::ordered_json::parse(run.out);
    ASSERT_EQ(chats.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& item : chats[0].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "chatIdentifier", "displayName", "title", "messageCount",
                                              "participantCount", "participantHandles", "searchIndex"}));
    EXPECT_TRUE(chats[0]["displayName"].is_null());
    EXPECT_EQ(chats[0]["title"], "+15550100, +15550111, Nina Park");
    EXPECT_EQ(chats[0]["messageCount"], 3);
}

TEST_F(ChatsCli, AllAndSearchOptions) {
    EXPECT_EQ(nlohmann::json::parse(runCli(db() + " chats --all --json").out).size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(runCli(db() + " chats --search GROUP --json").out).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(runCli(db() + " chats --search nobody --json").out).size(), 0u);
}

TEST_F(ChatsCli, FailuresAndUsage) {
    const CliRun missing = runCli("--db /nonexistent/chat.db chats");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "Error: unable to open database file\n");
    EXPECT_EQ(runCli(db() + " chats --bogus").exitCode, 2);
    EXPECT_EQ(runCli(db() + " nosuchcommand").exitCode, 2);
    EXPECT_EQ(runCli("").exitCode, 2);
}

}  // namespace
}  // namespace vibeloom
