/*
 * Checks that graphemePrefix returns the longest run of whole user-perceived characters that fits
 * a character limit and, where given, a byte limit. The tables mix ASCII, combining marks, joined
 * emoji, flags, CR LF and invalid bytes, and one test cuts a text of several megabytes. The
 * two-argument calls check the character limit alone.
 */
#include "text/grapheme_prefix.h"

#include <gtest/gtest.h>

#include <string>

#include "support/repeated_text.h"

namespace vibeloom::text {
namespace {

using testing::repeat;

TEST(GraphemePrefix, KeepsWholeClustersWithinBothLimits) {
    const std::string accent = "e\u0301";  // 3 bytes, one character
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 18 bytes
    const std::string zalgo = "a" + repeat("\u0301", 1000);  // 2001 bytes, one character
    // The tighter limit decides. Ten families of 18 bytes under a limit of 40 bytes leave two, 36
    // bytes, since a third would need 54. Flags take 8 bytes each, so 20 bytes hold two of them.
    const struct {
        const char* name;
        std::string text;
        std::size_t characters, bytes;
        std::string expected;
    } cases[] = {
        {"ascii under both limits", "abc", 5, 5, "abc"},
        {"ascii cut by characters", "abcdef", 3, 100, "abc"},
        {"ascii cut by bytes", "abcdef", 100, 4, "abcd"},
        {"CR LF is not split by the byte limit", "ab\r\ncd", 10, 3, "ab"},
        // The ASCII letter before a combining mark belongs to the next cluster.
        {"accent right after an ascii cut", "abc" + accent + "d", 3, 100, "abc"},
        {"accent straddling the byte limit", "ab" + accent, 10, 4, "ab"},
        {"accent inside both limits", "ab" + accent + "x", 3, 5, "ab" + accent},
        {"emoji cut by bytes", repeat(family, 10), 100, 40, repeat(family, 2)},
        {"emoji cut by characters", repeat(family, 10), 3, 1000, repeat(family, 3)},
        {"flags stay paired", repeat("\U0001F1EB\U0001F1F7", 5), 100, 20,
         repeat("\U0001F1EB\U0001F1F7", 2)},
        {"a cluster of endless marks", "x" + zalgo + "y", 3, 1000, "x"},
        {"a first cluster over the byte limit", zalgo, 10, 100, ""},
        {"invalid bytes count one each",
         "\xff\xfe\xfd"
         "abc",
         4, 100,
         "\xff\xfe\xfd"
         "a"},
        {"zero characters", accent, 0, 100, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(graphemePrefix(c.text, c.characters, c.bytes), c.expected) << c.name;
    }
}

TEST(GraphemePrefix, AHugeTextIsCutWithoutLosingTheBoundary) {
    // Megabytes after the limit must neither be needed nor move the cut.
    const std::string text = repeat("e\u0301", 10) + repeat("\u0301", 4 << 20);
    // Each accent takes 3 bytes, so eight use 24 of the 25 bytes and a ninth would need 27.
    EXPECT_EQ(graphemePrefix(text, 100, 25), repeat("e\u0301", 8));
    // The trailing marks all join the tenth character, so a limit of nine stops just before that
    // huge cluster.
    EXPECT_EQ(graphemePrefix(text, 9), repeat("e\u0301", 9));
}

// Here the limit counts clusters rather than code points: two families are ten scalars, and a
// thumb with its skin tone is one character.
TEST(GraphemePrefix, CutsAfterUserPerceivedCharacters) {
    const std::string family = "👨‍👩‍👧";  // one character, five scalars
    const std::string accent = "e\u0301";             // e and a combining acute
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
        EXPECT_EQ(graphemePrefix(c.text, c.characters), c.expected) << c.text;
}

}  // namespace
}  // namespace vibeloom::text
