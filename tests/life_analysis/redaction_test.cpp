/*
 * Checks that redact replaces whole listed words with [redacted] and returns other text unchanged.
 * Each test compares the full result with a literal, so nearby punctuation, line breaks and emoji
 * are checked along with the word. Much depends on where a word ends: letters and digits,
 * including letters outside ASCII, extend it, while punctuation, spaces and emoji do not. The last
 * test runs redact on four threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "life_analysis/redaction.h"

namespace vibeloom {
namespace {

TEST(Redaction, MasksEveryListedVariantAsAWholeWordInAnyCase) {
    const char* variants[] = {
        "retard", "RETARDED", "Retards",                                 // ableist
        "fag",    "fagg",     "fagot",   "faggot", "FaGgOtS", "fagots",  // homophobic
        "nigger", "nigga",    "n1gga",   "ni99er", "NIGGAS",  "niggaz",
        "niggan", "nigge",   // racial
        "spic",   "Spics",   // anti-Hispanic
        "kike",   "KIKES",   // antisemitic
        "chink",  "chinks",  // anti-Chinese
        "cunt",   "Cunts",   // misogynist
    };
    for (const char* slur : variants) {
        // Tries the word between a space and an exclamation mark, then as the whole input, so the
        // start and end of a string must also count as word boundaries.
        EXPECT_EQ(redact(std::string("you ") + slur + "!"), "you [redacted]!") << slur;
        EXPECT_EQ(redact(slur), "[redacted]") << slur;
    }
}

TEST(Redaction, LeavesLongerWordsAndCleanTextUntouchedByteForByte) {
    const char* untouched[] = {
        "retardant",
        "the spice must flow",
        "spicy",
        "chinking glasses",
        "Scunthorpe",
        "kikes2",
        "fags",
        "nigh",
        "xretard",
        "éretard",
        "snigger",
        "unfaggoted",
        "",
        "plain text 👋🏽 with emoji",
        "already [redacted] here",
    };
    for (const char* text : untouched) EXPECT_EQ(redact(text), text) << text;
}

// Letters outside ASCII that case folding equates with pattern letters.
TEST(Redaction, MatchesCaseFoldingEquivalentsOfThePatternLetters) {
    EXPECT_EQ(redact("\u212Aike"), "[redacted]");    // Kelvin sign for k
    EXPECT_EQ(redact("\u017Fpic!"), "[redacted]!");  // long s
    EXPECT_EQ(redact("CHIN\u212A \u00C9"), "[redacted] \u00C9");
    EXPECT_EQ(redact("n\u0131gga"), "n\u0131gga");  // a dotless i is not an i
    EXPECT_EQ(redact("\u00C9retard kike\u0130"),
              "\u00C9retard kike\u0130");  // letters join the words
}

TEST(Redaction, ReplacesEveryMatchOfEveryRule) {
    EXPECT_EQ(redact("cunt and retard, CUNT"), "[redacted] and [redacted], [redacted]");
    // Quotes, an emoji and a line break each border a listed word here, and all of them must come
    // through in place.
    EXPECT_EQ(redact("\"spic\"🙂kike\nchink"), "\"[redacted]\"🙂[redacted]\n[redacted]");
}

TEST(Redaction, IsSafeToCallFromSeveralThreadsAtOnce) {
    std::vector<std::thread> threads;
    // One counter per thread: a thread writes only its own element and the counts are read after
    // the joins, so no lock is needed.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                // At i = 0, threads 0 and 2 pass the listed word and threads 1 and 3 the other
                // one, so matching and non-matching calls can overlap.
                const bool dirty = (i + t) % 2 == 0;
                const std::string out = redact(dirty ? "a kike b" : "a bike b");
                if (out != (dirty ? "a [redacted] b" : "a bike b"))
                    ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace vibeloom
