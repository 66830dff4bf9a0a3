/*
 * Checks that firstCharacters cuts text after a number of user-perceived characters, not bytes or
 * scalars, with one table of texts, counts and expected prefixes.
 */
#include <gtest/gtest.h>

#include <string>

#include "personality/character_prefix.h"

namespace vibeloom::personality {
namespace {

std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(CharacterPrefix, CutsAfterUserPerceivedCharacters) {
    const std::string family = "👨‍👩‍👧";  // one character, five scalars
    const std::string accent = "e\u0301";             // e and a combining acute
    // A count beyond the end returns the whole text, and a count of zero returns nothing. A flag
    // is a pair of regional indicators, so a cut may not fall inside a pair.
    const struct {
        std::string text;
        size_t characters;
        std::string expected;
    } cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"ab", 5, "ab"},
        {"", 2, ""},
        {"a\r\nb", 2, "a\r\n"},  // CR LF is one character
        {repeat(family, 4), 2, repeat(family, 2)},
        {repeat(accent, 5), 3, repeat(accent, 3)},
        {"🇫🇷🇩🇪🇮🇹", 2, "🇫🇷🇩🇪"},
        {"x" + repeat("👍🏽", 3), 3, "x👍🏽👍🏽"},
        {"abc", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstCharacters(c.text, c.characters), c.expected) << c.text;
}

}  // namespace
}  // namespace vibeloom::personality
