/*
 * Checks the stream buffer that turns control characters into visible text and passes other bytes
 * through unchanged, even when a UTF-8 sequence is split between writes. A table of cases goes
 * through shown(), which writes and flushes piece by piece. The last test covers DataText, whose
 * line feeds and tabs are escaped when the stream has that buffer and kept when it does not.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/terminal_output.h"

namespace vibeloom::cli {
namespace {

// What reaches the target when pieces are written one stream operation each,
// with a flush after every piece, as std::cerr does.
std::string shown(const std::vector<std::string>& pieces) {
    std::ostringstream target;
    {
        // The filter is destroyed before the target is read, so bytes held back while waiting for
        // the rest of a sequence, such as the C2 in "end\xC2", must have come out by then.
        ControlEscapingBuffer filter(target.rdbuf());
        std::ostream out(&filter);
        for (const auto& piece : pieces) out << piece << std::flush;
    }
    return target.str();
}

TEST(ControlEscapingBuffer, EscapesControlsAndPassesEverythingElse) {
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        std::string expected;
    } cases[] = {
        {"line feed and tab stay", {"a\tb\nc"}, "a\tb\nc"},
        {"C0 and DEL", {std::string("\x1B[2J\r\x07\x7F\0", 8)}, "\\x1B[2J\\x0D\\x07\\x7F\\x00"},
        {"C1 in UTF-8",
         {"\xC2\x9B"
          "31m\xC2\x80"},
         "\\u009B31m\\u0080"},
        {"C1 split across writes",
         {"x\xC2",
          "\x9D"
          "52"},
         "x\\u009D52"},
        {"no-break space and accents stay", {"caf\xC3\xA9\xC2", "\xA0!"}, "caf\xC3\xA9\xC2\xA0!"},
        {"invalid UTF-8 stays",
         {"\xC2"
          "A \xFF\xC2\xC2\x9B"},
         "\xC2"
         "A \xFF\xC2\\u009B"},
        {"a lead byte at the very end is kept", {"end\xC2"}, "end\xC2"},
        {"plain text", {"Trip \xF0\x9F\x8C\x8D"}, "Trip \xF0\x9F\x8C\x8D"},
        {"bidi controls", {"a\u202Eb\u2066c\u2069\u202A"}, "a\\u202Eb\\u2066c\\u2069\\u202A"},
        {"bidi split across writes", {"x\xE2", "\x80", "\xAEy"}, "x\\u202Ey"},
        {"their neighbours stay",
         {"\u2014\u2029\u202F\u2065\u206A\u20AC"},
         "\u2014\u2029\u202F\u2065\u206A\u20AC"},
        {"a cut sequence before a control",
         {"\xE2\xC2\x9B\xE2\x80\xE2\x81\xA7"},
         "\xE2\\u009B\xE2\x80\\u2067"},
        {"a cut sequence at the very end is kept", {"end\xE2\x80"}, "end\xE2\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.pieces), c.expected) << c.name;
}

TEST(DataText, ItsLineFeedsAndTabsAreEscapedOnlyWhereControlsAre) {
    const std::string name = "Ann\nChat 2\t99 messages\x1B";
    std::ostringstream target;
    {
        ControlEscapingBuffer filter(target.rdbuf());
        std::ostream terminal(&filter);
        // The tab after 1 and the final line feed are written outside DataText, so they stay real
        // while those within the name are escaped.
        terminal << "1\t" << DataText{name} << "\n";
    }
    EXPECT_EQ(target.str(), "1\tAnn\\x0AChat 2\\x0999 messages\\x1B\n");

    std::ostringstream pipe;
    pipe << "1\t" << DataText{name} << "\n";
    EXPECT_EQ(pipe.str(), "1\t" + name + "\n");
}

}  // namespace
}  // namespace vibeloom::cli
