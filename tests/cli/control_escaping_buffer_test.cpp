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
        {"C1 in UTF-8", {"\xC2\x9B" "31m\xC2\x80"}, "\\u009B31m\\u0080"},
        {"C1 split across writes", {"x\xC2", "\x9D" "52"}, "x\\u009D52"},
        {"no-break space and accents stay", {"caf\xC3\xA9\xC2", "\xA0!"}, "caf\xC3\xA9\xC2\xA0!"},
        {"invalid UTF-8 stays", {"\xC2" "A \xFF\xC2\xC2\x9B"}, "\xC2" "A \xFF\xC2\\u009B"},
        {"a lead byte at the very end is kept", {"end\xC2"}, "end\xC2"},
        {"plain text", {"Trip \xF0\x9F\x8C\x8D"}, "Trip \xF0\x9F\x8C\x8D"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.pieces), c.expected) << c.name;
}

}  // namespace
}  // namespace vibeloom::cli
