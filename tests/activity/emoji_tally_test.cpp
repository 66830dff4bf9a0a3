/*
 * Feeds short texts to the emoji tally and compares its ranking with the expected list. The first
 * test is a table of cases on what counts as one emoji, such as flags, keycaps, joined families
 * and skin tones. The second checks where the list of ten is cut when counts are equal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activity/emoji_tally.h"

namespace vibeloom {
namespace {

struct EmojiCase {
    const char* name;
    std::vector<std::string> texts;
    std::vector<std::pair<std::string, int64_t>> top;
};

// The order of the result is kept, so comparing with it checks the ranking as well as the counts.
// The texts of a case share one tally, so their counts add up.
std::vector<std::pair<std::string, int64_t>> topOf(const std::vector<std::string>& texts) {
    EmojiTally tally;
    for (const auto& text : texts) tally.add(text);
    std::vector<std::pair<std::string, int64_t>> out;
    for (const EmojiCount& entry : tally.top(10)) out.emplace_back(entry.emoji, entry.count);
    return out;
}

TEST(EmojiTally, CountsWholeClustersByTheirDefinition) {
    const std::vector<EmojiCase> cases = {
        {"skin tones stay with their emoji",
         {"\U0001F44D\U0001F3FD nice \U0001F44D"},
         {{"\U0001F44D", 1}, {"\U0001F44D\U0001F3FD", 1}}},
        {"a flag is one emoji; equal counts go in UTF-8 byte order",
         {"\U0001F1FA\U0001F1F8\U0001F1EC\U0001F1E7"},
         {{"\U0001F1EC\U0001F1E7", 1}, {"\U0001F1FA\U0001F1F8", 1}}},
        {"a keycap counts by its variation selector, a bare one does not",
         {"1\uFE0F\u20E3 then #\u20E3 and 1"},
         {{"1\uFE0F\u20E3", 1}}},
        {"text-style symbols count only with the emoji selector",
         {"\u2764\uFE0F \u2764 \u263A \u2122"},
         {{"\u2764\uFE0F", 1}}},
        {"a joined family is one emoji",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467!"},
         {{"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1}}},
        {"most used first, ties by bytes",
         {"\U0001F602\U0001F602", "\U0001F525 \U0001F602", "\U0001F389\U0001F525"},
         {{"\U0001F602", 3}, {"\U0001F525", 2}, {"\U0001F389", 1}}},
        {"plain and accented text hold none", {"ok :) caf\u00E9 \u00A9 \uFFFD"}, {}},
    };
    for (const EmojiCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(topOf(c.texts), c.top);
    }
}

TEST(EmojiTally, KeepsTheTenMostUsed) {
    std::string text;
    // U+1F600...U+1F60A once each, U+1F60A twice more: 11 distinct.
    for (char32_t c = 0x1F600; c <= 0x1F60A; ++c) {
        // These emoji share their first three UTF-8 bytes, and the last one runs from 0x80 to
        // 0x8A: U+1F603 ends in 0x83.
        text += "\xF0\x9F\x98";
        text += static_cast<char>(0x80 + (c - 0x1F600));
    }
    // Two more of U+1F60A bring it to three uses.
    text += "\xF0\x9F\x98\x8A\xF0\x9F\x98\x8A";
    const auto top = topOf({text});
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top.front(), (std::pair<std::string, int64_t>{"\U0001F60A", 3}));
    // After the leader, nine places remain for ten emoji used once, and byte order fills them with
    // U+1F600 to U+1F608.
    EXPECT_EQ(top.back().first, "\U0001F608");  // U+1F609 is the one left out
}

}  // namespace
}  // namespace vibeloom
