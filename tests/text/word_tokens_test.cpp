/*
 * Checks two promises of wordTokens: the right pieces are marked as words, and the pieces joined
 * in order give back the input byte for byte. The second must hold for broken UTF-8 as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "text/word_tokens.h"

namespace vibeloom::text {
namespace {

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& token : wordTokens(text)) {
        if (token.isWord)
            out.emplace_back(token.text);
    }
    return out;
}

// Joins words and non-words alike, so a byte that was dropped, repeated or moved shows up as a
// difference.
std::string rejoined(std::string_view text) {
    std::string out;
    for (const auto& token : wordTokens(text)) out += token.text;
    return out;
}

TEST(WordTokens, ClassifiesWordsAndCoversTheText) {
    const struct {
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"Hello, world!", {"Hello", "world"}},
        {"don't stop 42 times", {"don't", "stop", "42", "times"}},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80 -- ...", {"caf\xC3\xA9"}},
        {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ok",
         {"\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "ok"}},
        {"   \t\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(words(c.text), c.words) << c.text;
        EXPECT_EQ(rejoined(c.text), c.text);
    }
}

TEST(WordTokens, InvalidUtf8IsStillCoveredByTokens) {
    // 0xFF and 0xFE never occur in UTF-8, and the final 0xC3 starts a sequence that the text does
    // not finish.
    const std::string text = "ab\xFF\xFE cd \xC3";
    EXPECT_EQ(rejoined(text), text);
    const auto found = words(text);
    // Just the intact word is required; how the bad bytes are classified stays open.
    EXPECT_NE(std::find(found.begin(), found.end(), "cd"), found.end());
}

}  // namespace
}  // namespace vibeloom::text
