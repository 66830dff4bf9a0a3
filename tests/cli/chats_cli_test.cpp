/*
 * Runs the command-line program against a small message database and compares its output, error
 * text and exit code with what users and scripts rely on. SetUp builds the database and a contacts
 * file in a temporary folder anew for each test. cli() puts the database option in front of a
 * test's arguments and hands that folder over as home; the contacts file counts only when a test
 * names it. Calls that go straight to runCli are those that must do without the fixture's
 * database.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using testing::CliRun;

class ChatsCli : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "run through ctest";
        // Lives only until SetUp returns; the tests keep just its path, so the program opens a
        // database the fixture no longer holds.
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
        // The card has the address partly in capitals while the handle is all lower case, so
        // finding the name takes a match that ignores case. The temporary stream is flushed and
        // closed at the end of the statement.
        std::ofstream(dir_.path() / "contacts.vcf")
            << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Park;Nina;;;\r\nEMAIL:NINA@example.com\r\nEND:"
               "VCARD\r\n";
    }

    CliRun cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--db", database_.string()});
        return testing::runCli(args, dir_.path());
    }

    testing::TempDir dir_;
    std::filesystem::path database_;
};

TEST_F(ChatsCli, ListsGroupChatsAsJsonWithNamesFromTheContactsFile) {
    const CliRun run =
        cli({"--contacts", (dir_.path() / "contacts.vcf").string(), "chats", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // ordered_json keeps the keys in the order printed; the plain json type would sort them and
    // hide a change.
    const auto chats = nlohmann::ordered_json::parse(run.out);
    // The pair chat is absent because the list leaves out two-person chats unless --all is given.
    ASSERT_EQ(chats.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& item : chats[0].items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "chatIdentifier", "displayName", "title",
                                              "messageCount", "participantCount",
                                              "participantHandles", "searchIndex"}));
    EXPECT_TRUE(chats[0]["displayName"].is_null());
    // With no display name the title is made from the participants: two have no card and keep
    // their numbers, the third gets the card's name.
    EXPECT_EQ(chats[0]["title"], "+15550100, +15550111, Nina Park");
    EXPECT_EQ(chats[0]["messageCount"], 3);
}

TEST_F(ChatsCli, AllAndSearchOptions) {
    EXPECT_EQ(nlohmann::json::parse(cli({"chats", "--all", "--json"}).out).size(), 2u);
    // The identifier is in lower case, so this also shows that the search ignores case.
    EXPECT_EQ(nlohmann::json::parse(cli({"chats", "--search", "GROUP", "--json"}).out).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(cli({"chats", "--search", "nobody", "--json"}).out).size(), 0u);
}

TEST_F(ChatsCli, FailuresAndUsage) {
    // Exit code 1 means a command that was understood but failed; 2 means wrong usage, which
    // includes giving no arguments.
    const CliRun missing = testing::runCli({"--db", "/nonexistent/chat.db", "chats"}, dir_.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Error: unable to open database file (/nonexistent/chat.db)\n");
    EXPECT_EQ(cli({"chats", "--bogus"}).exitCode, 2);
    EXPECT_EQ(cli({"nosuchcommand"}).exitCode, 2);
    EXPECT_EQ(testing::runCli({}, dir_.path()).exitCode, 2);
}

// Mistakes that used to pass silently: a contacts source that cannot be read
// (names would quietly stay handles) and a chat id the database lacks (a chat
// of zeros).
TEST_F(ChatsCli, UnreadableContactsAndUnknownChatsAreErrors) {
    std::ofstream(dir_.path() / "notes.txt") << "no cards here\n";
    std::filesystem::create_directory(dir_.path() / "empty-folder");
    for (const std::string source : {"missing.vcf", "notes.txt", "empty-folder"}) {
        const CliRun run = cli({"--contacts", (dir_.path() / source).string(), "chats"});
        EXPECT_EQ(run.exitCode, 1) << source;
        // rfind from position 0 can match only at the start, so this tests the beginning of the
        // message and leaves the reason after the path open.
        EXPECT_EQ(run.err.rfind("Error: " + (dir_.path() / source).string(), 0), 0u) << run.err;
        // Nothing may reach standard output, or a script could take a partial list for a result.
        EXPECT_TRUE(run.out.empty()) << source;
    }
    for (const std::vector<std::string>& command : {std::vector<std::string>{"stats", "999"},
                                                    {"stats", "999", "--json"},
                                                    {"profiles", "999", "--prompt-only"}}) {
        const CliRun run = cli(command);
        EXPECT_EQ(run.exitCode, 1) << command[0];
        EXPECT_EQ(run.err, "Error: no chat with id 999\n");
        EXPECT_TRUE(run.out.empty());
    }
    // The two-person chat is left out of the list but is a chat all the same.
    EXPECT_EQ(cli({"stats", "2", "--json"}).exitCode, 0);
}

}  // namespace
}  // namespace vibeloom
