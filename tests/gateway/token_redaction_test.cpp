/*
 * Checks withoutToken and containsToken on text that may echo a gateway token. One table lists
 * texts that show the token whole, regrouped, in another case or in part, each with its exact
 * redacted result; the second test lists texts that must come back byte for byte. Both functions
 * run on every text, so redaction and detection have to agree.
 */
#include "gateway/token_redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace vibeloom::AnthropicClient {
namespace {

const std::string kToken = "3f9a0c6e1b7d4258a6e0f1c3b9d27e4a5c8f0b1d2e3a4c5b6d7e8f90a1b2c3d4";

std::string upper(std::string s) {
    // toupper needs an unsigned char value; a negative char passed straight in would be undefined
    // behaviour.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The token with `separator` after every `group` characters.
std::string grouped(const std::string& token, std::size_t group, const std::string& separator) {
    std::string out;
    // No separator goes before the first piece, and substr shortens the last one. A group of 0
    // would never end the loop.
    for (std::size_t i = 0; i < token.size(); i += group) {
        if (i)
            out += separator;
        out += token.substr(i, group);
    }
    return out;
}

TEST(TokenRedaction, HidesEchoesInAnyCaseAndGrouping) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"as sent", "token " + kToken + " refused", "token [app token] refused"},
        {"upper case", "X-App-Token: " + upper(kToken), "X-App-Token: [app token]"},
        {"groups of four", "got " + grouped(kToken, 4, " "), "got [app token]"},
        {"dashes every two", grouped(upper(kToken), 2, "-") + ".", "[app token]."},
        {"colons every eight", "[" + grouped(kToken, 8, ":") + "]", "[[app token]]"},
        {"one group per line", "token:\r\n" + grouped(kToken, 16, "\r\n") + "\r\nend",
         "token:\r\n[app token]\r\nend"},
        {"quoted pieces", grouped(kToken, 8, "\", \""), "[app token]"},
        {"cut short", "...\"" + kToken.substr(0, 20), "...\"[app token]"},
        {"its middle only", "x " + kToken.substr(30, 14) + " y", "x [app token] y"},
        {"twice", kToken + " and " + upper(kToken), "[app token] and [app token]"},
        {"in a host name", "at " + kToken.substr(0, 32) + "." + kToken.substr(32) + ".example:443",
         "at [app token].example:443"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutToken(c.text, kToken), c.expected) << c.name;
        EXPECT_TRUE(containsToken(c.text, kToken)) << c.name;
    }
}

TEST(TokenRedaction, LeavesOtherTextExactlyAsItIs) {
    // The two token pieces in one text are not neighbours in the token, so the space between them
    // must not join them into a match. The NUL text states its length, 27, because the constructor
    // would otherwise stop at the NUL.
    const std::string texts[] = {
        "",
        "Proxy error: upstream \xF0\x9F\x94\xA5 down, caf\xC3\xA9",
        // Short pieces of the token and hexadecimal that is not the token.
        kToken.substr(0, kTokenEchoCharacters - 1) + " " + kToken.substr(40, 8),
        "request id 0123456789abcdef0123456789abcdef",
        std::string("bytes \xff\xfe and a NUL \0 inside", 27),
    };
    for (const auto& text : texts) {
        EXPECT_EQ(withoutToken(text, kToken), text);
        EXPECT_FALSE(containsToken(text, kToken));
    }
}

}  // namespace
}  // namespace vibeloom::AnthropicClient
