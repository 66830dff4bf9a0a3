/*
 * Compares what the program writes to a terminal with what it writes to a pipe when chat names
 * contain control characters. SetUp stores two such names, and the tests run the same command
 * through runCliOnTerminal and runCli. On the terminal the names must appear with visible escapes,
 * while the pipe gets the stored bytes. JSON must be identical on both, and error messages on a
 * terminal are escaped as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "cli_on_terminal.h"
#include "support/chat_db_fixture.h"
#include "support/cli_process.h"

namespace vibeloom {
namespace {

using testing::CliRun;

// A group name any member can set: clear the screen, write the clipboard
// (OSC 52, ended by BEL), a C1 CSI, a carriage return, and the UTF-8 of
// U+00A0 and U+00E9, which are not controls.
const std::string kHostileTitle =
    "Trip\x1B[2J\x1B]52;c;aGk=\x07 \xC2\x9B"
    "31m\r\x7F caf\xC3\xA9\xC2\xA0!";
const std::string kShownTitle =
    "Trip\\x1B[2J\\x1B]52;c;aGk=\\x07 \\u009B31m\\x0D\\x7F caf\xC3\xA9\xC2\xA0!";

// A line of its own and a right-to-left override that turns the rest of the
// line around: both made visible, never obeyed.
const std::string kSteeringTitle = "Crew\n4242\t9 messages \u202Eevil\u2066";
// Here the line feed and tab are escaped too, as \x0A and \x09, because they belong to the name
// and not to the layout of the list.
const std::string kSteeringShown = "Crew\\x0A4242\\x099 messages \\u202Eevil\\u2066";

// Looks for control characters that got through. Line feed and tab are allowed since the list uses
// them as separators, so a name that smuggles one in has to be caught by other checks.
bool hasControlBytes(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F)
            return true;
        // C1 controls are C2 followed by 80 to 9F. The mask keeps the top three bits: 9B gives 80
        // and counts, while A0, the no-break space, gives A0 and does not. The length check comes
        // first so that a final C2 does not lead past the end.
        if (c == 0xC2 && i + 1 < text.size() &&
            (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80)
            return true;
    }
    return false;
}

class TerminalEscapes : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "run through ctest";
        testing::ChatDbFixture db(dir_.path());
        const int64_t chat = db.addChat("chat-group", kHostileTitle);
        // Three participants make this a group, which the plain chats command lists; a two-person
        // chat would be left out and the tests would find nothing.
        for (const char* handle : {"+15550100", "+15550111", "+15550122"})
            db.addParticipant(chat, db.addHandle(handle));
        db.addMessages(chat, db.addHandle("+15550133"), false, 2);
        const int64_t steering = db.addChat("chat-steering", kSteeringTitle);
        for (const char* handle : {"+15550200", "+15550211", "+15550222"})
            db.addParticipant(steering, db.addHandle(handle));
        db.addMessages(steering, db.addHandle("+15550233"), false, 1);
        database_ = db.path().string();
    }

    // Returns the arguments instead of running them, because the tests pass the same list to both
    // runners.
    std::vector<std::string> withDatabase(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--db", database_});
        return args;
    }

    testing::TempDir dir_;
    std::string database_;
};

TEST_F(TerminalEscapes, ATerminalShowsControlsEscapedAndAPipeGetsThemExactly) {
    const CliRun terminal = testing::runCliOnTerminal(withDatabase({"chats"}), dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
    // The tab before and the line feed after pin the match to the complete last column, so extra
    // or missing characters at either end fail.
    EXPECT_NE(terminal.out.find("\t" + kShownTitle + "\n"), std::string::npos) << terminal.out;
    EXPECT_FALSE(hasControlBytes(terminal.out)) << terminal.out;

    const CliRun piped = testing::runCli(withDatabase({"chats"}), dir_.path());
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_NE(piped.out.find("\t" + kHostileTitle + "\n"), std::string::npos) << piped.out;
}

TEST_F(TerminalEscapes, NamesCannotMakeLinesOrTurnThemAround) {
    const CliRun terminal = testing::runCliOnTerminal(withDatabase({"chats"}), dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
    EXPECT_NE(terminal.out.find("\t" + kSteeringShown + "\n"), std::string::npos) << terminal.out;
    // Two chats give two line feeds. If the one inside the second name came through raw, the count
    // would be 3.
    EXPECT_EQ(std::count(terminal.out.begin(), terminal.out.end(), '\n'), 2) << "one line per chat";
    EXPECT_EQ(terminal.out.find("\u202E"), std::string::npos);

    // The pipe still carries the name with its real line feed, tab and override, so the escaping
    // depends on where the output goes.
    const CliRun piped = testing::runCli(withDatabase({"chats"}), dir_.path());
    EXPECT_NE(piped.out.find("\t" + kSteeringTitle + "\n"), std::string::npos) << piped.out;
}

TEST_F(TerminalEscapes, JsonOnATerminalIsByteForByteThePipedJson) {
    const CliRun terminal =
        testing::runCliOnTerminal(withDatabase({"chats", "--json"}), dir_.path());
    const CliRun piped = testing::runCli(withDatabase({"chats", "--json"}), dir_.path());
    ASSERT_EQ(terminal.exitCode, 0) << terminal.err;
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // JSON escapes C0 itself; the C1 CSI stays raw, so exactness is visible.
    EXPECT_NE(piped.out.find("\xC2\x9B"
                             "31m"),
              std::string::npos);
    // Equality is possible because the terminal is in raw mode; otherwise each line feed would
    // arrive as two bytes.
    EXPECT_TRUE(terminal.out == piped.out) << terminal.out;
}

TEST_F(TerminalEscapes, ErrorsOnATerminalAreEscapedToo) {
    // The program repeats an unknown command in its error message, so the control characters come
    // straight from the command line, not from the database.
    const std::string command = "\x1B]52;c;aGk=\x07";
    // The second form adds --json: that option leaves standard output unescaped, but errors are
    // still escaped.
    for (const auto& args :
         {std::vector<std::string>{command}, withDatabase({command, "--json"})}) {
        const CliRun terminal = testing::runCliOnTerminal(args, dir_.path());
        EXPECT_EQ(terminal.exitCode, 2);
        EXPECT_NE(terminal.err.find("Unknown command: \\x1B]52;c;aGk=\\x07\n"), std::string::npos)
            << terminal.err;
        EXPECT_FALSE(hasControlBytes(terminal.err)) << terminal.err;
    }
}

}  // namespace
}  // namespace vibeloom
