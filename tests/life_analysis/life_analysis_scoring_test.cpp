/*
 * Pins down how a snippet of labelled chat lines is scored, from the bottom up. Fixed tables give
 * the value of a single text, and the snippet tests then build on that value to check the weights
 * per line, the bonus for contact names and the factor for direct chats. The last two tests hold
 * no expected numbers: they demand that two routes agree, a matcher built for a whole set of names
 * with a search name by name, and a sum of parts per line with the score of the joined text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "life_analysis/contact_name_matcher.h"
#include "life_analysis/snippet_scoring.h"
#include "text/unicode_text.h"

namespace vibeloom {
namespace {

// words(3) gives "w0 w1 w2" and words(3, false) gives "w0 w0 w0", so a case can vary the word
// count and the share of distinct words separately.
std::string words(int count, bool distinct = true) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " w" : "w") + std::to_string(distinct ? i : 0);
    return out;
}

TEST(Informativeness, FollowsTheFillerLaughterEmojiAndLengthRules) {
    // clang-format off: its versions measure emoji differently when aligning comments
    const struct {
        std::string text;
        // Left as sums so a row shows its terms: a part for the word count, then a bonus for
        // distinct words. 41 distinct words give 13 for the first forty, 0.08 for the one beyond
        // and 2.5 as bonus, 15.58 in all. From 80 words on the first part stays at 16.2, which the
        // rows for 81 words check.
        double expected;
    } cases[] = {
        {"", -3},
        {" \n\t", -3},
        {"ok", -3},
        {"  OKAY\n", -3},
        {"💀", -3},
        {"hello", 0.5},
        {"😂😂😂", 0.5},     // one word, not in the set
        {"ok\nok", 0.5},  // a line break does not split words
        {"ok cool", -2},
        {"LOL   Yeah", -2},
        {"😂 😂", -2},
        {"haha that was wild", 0},
        {"omg what is this", 0},
        {"lmaooo no way dude", 0},           // begins with "lmao"
        {"🎉 🎉", -1},                         // only the space is left without the emoji
        {"🎉 🎉 🎉", -1},                       // two spaces are still only two scalars
        {"🎉 🎉 🎉 🎉", 0.6 * 4},                // three are enough; one distinct word, no bonus
        {"😂 😂 😂 😂 😂", 3},                    // five words, one distinct: no bonus
        {"haha that was wild ok", 3 + 2.5},  // five words: the laughter rule stops at four
        {"ok nice one", 1.8 + 2.5},
        {"a\tb", 1.2 + 2.5},
        {"a\u00A0b c", 1.8 + 2.5},  // a no-break space separates words
        {"Hello hello", 1.2 + 0.5},
        {words(5), 3 + 2.5},
        {"w0 w1 w2 w3 w0", 3 + 1.5},  // ratio 0.8 is not above 0.8
        {"w0 w1 w2 w0 w1", 3 + 0.5},  // 0.6
        {"w0 w1 w0 w1 w0", 3},        // 0.4
        {words(6), 0.25 * 6 + 3 + 2.5},
        {words(40), 0.25 * 40 + 3 + 2.5},
        {words(41), 0.08 * 1 + 13 + 2.5},
        {words(80), 0.08 * 40 + 13 + 2.5},
        {words(81), 16.2 + 2.5},
        {words(81, false), 16.2},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(informativeness(c.text), c.expected) << "'" << c.text << "'";
}

TEST(SnippetScore, WeighsTheUsersFirstLineTwiceAndOtherLinesAtFourTenths) {
    const std::vector<std::string> none;
    // Taken from informativeness itself, so a change to its constants fails the table above and
    // not the weights tested here. With the present rules these are 5.5 and 7.25.
    const double fiveWords = informativeness(words(5));
    const double sevenWords = informativeness(words(7));
    const struct {
        std::string text;
        bool isDM;
        double expected;
    } cases[] = {
        {"You: " + words(5), false, 2 * fiveWords},
        {"You: ok\nAmy: " + words(7) + "\nBen: " + words(5), false,
         2 * -3 + 0.4 * sevenWords + 0.4 * fiveWords},
        {"You: ok\nAmy: ok", true, 3 * (2 * -3 + 0.4 * -3)},  // negative sums are tripled too
        {"Amy: hi\nYou: " + words(5) + "\nYou: " + words(7), false,
         0.4 * 0.5 + 2 * fiveWords},                            // only the first
        {"Amy: " + words(5), false, 2 * -3 + 0.4 * fiveWords},  // no line of the user
        {"You: " + words(5) + "\ncontinued without a label", false, 2 * fiveWords + 0.4 * -3},
        {"You: " + words(5) + "\n\n\nAmy: hi", false,
         2 * fiveWords + 0.4 * 0.5},  // empty lines dropped
        {"Dr: Amy: " + words(5), false, 2 * -3 + 0.4 * informativeness("Amy: " + words(5))},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(snippetScore(c.text, none, c.isDM), c.expected) << c.text;
    }
}

TEST(SnippetScore, AddsFiveOnceForAnyContactNameIgnoringCase) {
    const std::string text = "You: dinner with nina park and OMAR later tonight\nAmy: sure";
    const double base = snippetScore(text, {}, false);
    EXPECT_DOUBLE_EQ(snippetScore(text, {"Nina Park"}, false), base + 5);
    EXPECT_DOUBLE_EQ(snippetScore(text, {"Nina Park", "Omar", "Amy"}, false), base + 5);
    EXPECT_DOUBLE_EQ(snippetScore(text, {"Zoë"}, false), base);
    // The bonus is added before the factor for a direct chat, so one name found there is worth 15.
    EXPECT_DOUBLE_EQ(snippetScore(text, {"Omar"}, true), (base + 5) * 3);
}

// The expected answers come from text::localizedCaseInsensitiveContains, so a name or text can be
// added to the tables without working out a verdict by hand.
TEST(ContactNameMatcher, AgreesWithLocalizedCaseInsensitiveContains) {
    // Several names overlap on purpose: "joanna belle" holds "Ann", "Anna Bell" and "nna B" at
    // once, and a matcher that moves on after its first hit would miss the others.
    const std::vector<std::vector<std::string>> nameSets = {
        {},
        {""},
        {"Ann", "Anna Bell", "nna B", "Zoë Ångström"},
        {"Straße", "\u212Aelvin", "Jos\u00E9", "\U0001F600 Smile", "Ünal", "İpek"},
        {"ab", "bc", "abcd", "c"},
    };
    const std::vector<std::string> texts = {
        "",
        "You: hi anna bell\nAmy: ok",
        "joanna belle",
        "ANN",
        "an",
        "STRASSE party",
        "kelvin was here",
        "Jose\u0301 came",  // decomposed é matches after NFC
        "jose came",
        "\U0001F600 smile time",
        "\U0001F601 smile",
        "ünal and ipek",
        "i\u0307pek",
        "xabcx",
        "zzzc",
        "zö ångström",
        "ZOË ÅNGSTRÖM",
    };
    for (const auto& names : nameSets) {
        // One matcher serves all the texts of its set, so anything it wrongly carried over from
        // one text could show up in the next.
        const life_analysis::ContactNameMatcher matcher(names);
        for (const auto& text : texts) {
            bool expected = false;
            for (const auto& name : names)
                expected = expected || text::localizedCaseInsensitiveContains(text, name);
            EXPECT_EQ(matcher.foundIn(text), expected)
                << "text '" << text << "', " << names.size() << " names";
            // And which of them: each name found on its own, overlaps included.
            std::vector<bool> found;
            matcher.collectFound(text, found);
            for (const auto& name : names) {
                // marksOf has to know every name of the set, the empty one included. A name counts
                // as found when one of its marks is also set in what collectFound filled in.
                const std::optional<std::vector<bool>> mark = matcher.marksOf({name});
                ASSERT_TRUE(mark.has_value()) << name;
                bool marked = false;
                // Both vectors are read with the same index, so the marks must be at least as long
                // as found.
                for (size_t i = 0; i < found.size(); ++i)
                    marked = marked || (found[i] && (*mark)[i]);
                // In "xabcx" the names "ab", "bc" and "c" are found but "abcd" is not. An empty
                // name is never marked, whatever the plain search says of it.
                EXPECT_EQ(marked,
                          !name.empty() && text::localizedCaseInsensitiveContains(text, name))
                    << "text '" << text << "', name '" << name << "'";
            }
        }
        EXPECT_FALSE(matcher.marksOf({"Someone Else"}).has_value());
    }
}

TEST(LineScoreParts, AddUpToTheScoreOfTheJoinedText) {
    // Some entries hold line breaks of their own, so one entry can stand for several lines of the
    // joined text. In the third window "You: pasted" sits inside Amy's message and still reads as
    // a line of the user.
    const std::vector<std::vector<std::string>> windows = {
        {"You: " + words(5)},
        {"Amy: hey", "You: ok", "Ben: " + words(9), "You: " + words(3), "Amy: lol"},
        {"Amy: line one\nline two\n\nYou: pasted", "You: \nstarts with a break", "Ben: x: y"},
        {"Amy: a", "Ben: b"},
        {"You: multi\nYou: inner", "Amy: " + words(43)},
    };
    for (const auto& window : windows) {
        std::string joined;
        std::vector<life_analysis::LineScoreParts> parts;
        for (const auto& line : window) {
            joined += (joined.empty() ? "" : "\n") + line;
            parts.push_back(life_analysis::lineScoreParts(line));
        }
        // Collected only once parts is complete, since a push_back that reallocates would leave
        // earlier pointers dangling.
        std::vector<const life_analysis::LineScoreParts*> pointers;
        for (const auto& p : parts) pointers.push_back(&p);
        // Exactly equal: the same additions in the same order.
        EXPECT_EQ(life_analysis::partialSnippetScore(pointers),
                  life_analysis::partialSnippetScore(joined))
            << joined;
    }
}

}  // namespace
}  // namespace vibeloom
