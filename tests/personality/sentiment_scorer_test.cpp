/*
 * Runs the default sentiment scorer and its word list on real phrases and checks direction and
 * order instead of exact scores. Texts go through paragraphSentimentTag, which returns a tag as a
 * string, and then through parseSentimentTag, so the tests also prove that the two agree on the
 * format. The lexicon tests cover parsing, the shipped list and files that can't be used.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "personality/personality_traits.h"
#include "personality/sentiment_scorer.h"
#include "support/chat_db_fixture.h"

namespace vibeloom::inline personality {
namespace {

// A missing or unreadable tag is recorded as a failure and 0 is returned, so the caller can go on
// to its next case. ASSERT macros can't be used here because they return without a value.
double sentiment(std::string_view text) {
    const std::optional<std::string> tag = defaultSentimentScorer().paragraphSentimentTag(text);
    EXPECT_TRUE(tag.has_value()) << text;
    const std::optional<double> value = tag ? parseSentimentTag(*tag) : std::nullopt;
    EXPECT_TRUE(value.has_value()) << "tag does not parse for " << text;
    return value.value_or(0);
}

// A clear text must pass 0.2 in its direction, while a neutral one must be exactly 0. "not good"
// and "no problem" show that a negating word can't be scored by itself: the first turns negative,
// the second stays positive.
TEST(SentimentScorer, ClearTextsGetTheirPolarity) {
    const struct {
        const char* text;
        int sign;
    } cases[] = {
        {"I love this, it's great", 1},
        {"Thank you so much, you are the best", 1},
        {"lol that was amazing :)", 1},
        {"This is terrible and I hate it", -1},
        {"ugh I'm so sad and angry", -1},
        {"the train leaves at nine", 0},
        {"not good", -1},
        {"no problem", 1},
        {"I don't like it", -1},
        {"I don\xE2\x80\x99t like it", -1},  // the apostrophe phones type
        {"The food was great but the service was awful", -1},
        {"\xF0\x9F\x98\x8D\xF0\x9F\x98\x8D", 1},  // heart eyes
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 1},          // red heart with VS16
        {"\xF0\x9F\x98\xA1", -1},                 // pouting face
        {"\xF0\x9F\x9A\x97", 0},                  // a car has no sentiment
        {"great\xF0\x9F\x98\x82", 1},             // emoji glued to a word
    };
    for (const auto& c : cases) {
        const double value = sentiment(c.text);
        EXPECT_GE(value, -1.0) << c.text;
        EXPECT_LE(value, 1.0) << c.text;
        if (c.sign > 0) {
            EXPECT_GT(value, 0.2) << c.text;
        } else if (c.sign < 0) {
            EXPECT_LT(value, -0.2) << c.text;
        } else {
            EXPECT_EQ(value, 0.0) << c.text;
        }
    }
}

// Each pair must differ strictly, so a modifier that has no effect fails. The last pair uses the
// same words in another order, so the clause after "but" has to weigh more than the one before it.
TEST(SentimentScorer, ModifiersMoveTheScoreTheRightWay) {
    const struct {
        const char* stronger;
        const char* weaker;
    } pairs[] = {
        {"very good", "good"},
        {"good", "slightly good"},
        {"good!!!", "good"},
        {"GOOD job", "good job"},
        {"good", "not very good"},
        {"bad", "very bad"},  // intensifying a negative makes it lower
        {"it was bad but the ending was great", "it was great but the ending was bad"},
    };
    for (const auto& p : pairs)
        EXPECT_GT(sentiment(p.stronger), sentiment(p.weaker)) << p.stronger << " vs " << p.weaker;
}

TEST(SentimentScorer, ReadsOnlyTheFirstParagraph) {
    EXPECT_EQ(sentiment("I love it\nI hate it, awful, terrible"), sentiment("I love it"));
    EXPECT_EQ(sentiment("I love it\r\nawful"), sentiment("I love it"));
    // The literal is split because a hex escape takes in every hex digit that follows, and the "a"
    // of "awful" is one.
    EXPECT_EQ(sentiment("I love it\xE2\x80\xA9"
                        "awful"),
              sentiment("I love it"));
    // A line separator is not a paragraph break.
    EXPECT_LT(sentiment("I love it\xE2\x80\xA8"
                        "awful terrible horrible"),
              sentiment("I love it"));
}

// No tag is different from a tag of 0: warmthScore leaves an untagged text out of its mean, while
// a 0 would pull the mean towards neutral.
TEST(SentimentScorer, GivesNoTagWithoutAnyToken) {
    const auto& scorer = defaultSentimentScorer();
    EXPECT_EQ(scorer.paragraphSentimentTag(""), std::nullopt);
    EXPECT_EQ(scorer.paragraphSentimentTag("   \t "), std::nullopt);
    EXPECT_EQ(scorer.paragraphSentimentTag("\nlove"),
              std::nullopt);  // the first paragraph is empty
    // Hostile input still yields a number in range.
    for (std::string text : {std::string("bad \xC3\x28 \xFF love"), std::string(20000, '!'),
                             std::string("\xCC\x81\xE2\x80\x8D"), std::string(30000, 'a')}) {
        // sentiment() also expects a tag, so exclamation marks alone, or a lone accent with a
        // joiner, must still yield a number.
        const double value = sentiment(text);
        EXPECT_GE(value, -1.0);
        EXPECT_LE(value, 1.0);
    }
}

TEST(SentimentLexicon, ParsesTabSeparatedEntries) {
    const SentimentLexicon lexicon = SentimentLexicon::parse(
        "good\t1.9\t0.9\t[2, 1]\n"
        "bad\t-2.5\r\n"
        "broken\tnot-a-number\n"
        "\t1.0\n"
        "no tab here\n"
        "lol\t2.9\n"
        "lol\t1.8\n");
    // Only the first two columns matter, and a carriage return at the end is tolerated. Lines with
    // a bad number, an empty word or no tab are skipped, and the two "lol" lines make one entry,
    // which leaves 3.
    EXPECT_EQ(lexicon.size(), 3u);
    EXPECT_EQ(lexicon.wordValence("good"), 1.9);
    EXPECT_EQ(lexicon.wordValence("bad"), -2.5);
    EXPECT_EQ(lexicon.wordValence("lol"), 1.8);  // the later duplicate wins
    EXPECT_EQ(lexicon.wordValence("broken"), std::nullopt);
}

TEST(SentimentLexicon, ShippedLexiconLoadsAndAMissingFileIsReported) {
    EXPECT_GT(SentimentLexicon::shared().size(), 7000u);
    // A missing word would read as 0 and fail the check instead of throwing.
    EXPECT_GT(SentimentLexicon::shared().wordValence("love").value_or(0), 2.0);

    testing::TempDir dir;
    EXPECT_THROW(SentimentLexicon::load(dir.path() / "missing.txt"), std::runtime_error);
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // load reads it. A file without one usable entry is an error just like a missing file.
    std::ofstream(dir.path() / "empty.txt") << "nothing useful\n";
    EXPECT_THROW(SentimentLexicon::load(dir.path() / "empty.txt"), std::runtime_error);
}

}  // namespace
}  // namespace vibeloom::inline personality
