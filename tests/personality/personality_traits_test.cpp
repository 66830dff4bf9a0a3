/*
 * Pins down how message texts become personality scores between 0 and 1. cleanMessages prepares
 * raw texts, one function per trait scores a list of them, and scoreTraits gathers the six results
 * in one struct. TraitTally takes the same texts one at a time and has to arrive at the same
 * numbers. Of the single-trait functions, warmthScore alone needs a scorer; here that is a
 * FixedSentimentScorer whose tags the test chooses and whose calls it can count. Many expectations
 * spell out their arithmetic, so a changed cap, threshold or divisor shows as a wrong number.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fixed_sentiment_scorer.h"
#include "personality/personality_traits.h"
#include "text/text_terms.h"

namespace vibeloom::inline personality {
namespace {

using testing::FixedSentimentScorer;
using Texts = std::vector<std::string>;

Texts repeated(const std::string& text, size_t count) {
    return Texts(count, text);
}

// Numbers the words so that they are all distinct: wordsText(3) is "w0 w1 w2". The separator goes
// between words and not at the ends, so a case that wants outer spaces adds them itself.
std::string wordsText(size_t count, const std::string& separator = " ") {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += (i ? separator : "") + ("w" + std::to_string(i));
    return out;
}

TEST(CleanMessages, TrimsBothWhiteSpaceSetsAndDropsBlanksAndLonePlaceholders) {
    const Texts input = {
        "  hello \n",
        "   ",
        "\xEF\xBF\xBC",                  // lone attachment placeholder
        " \t\xEF\xBF\xBC \r\n",          // placeholder surrounded by white space
        "\xEF\xBF\xBC look at this",     // placeholder with a caption stays
        "\xE3\x80\x80wide\xE3\x80\x80",  // U+3000 is a space separator
        "\xE2\x80\xA8line\xC2\x85",      // U+2028 and NEL are line breaks
        "",
        "\xEF\xBF\xBC\xEF\xBF\xBC",  // two placeholders are not "exactly the placeholder"
        "last",
    };
    // Ten texts go in and six come out, in their old order. The placeholder check has to follow
    // the trimming, or the placeholder between a tab and CR LF would stay.
    const Texts expected = {"hello", "\xEF\xBF\xBC look at this", "wide",
                            "line",  "\xEF\xBF\xBC\xEF\xBF\xBC",  "last"};
    EXPECT_EQ(cleanMessages(input), expected);
}

TEST(SentimentTag, OnlyAWholeFiniteDecimalNumberParses) {
    // The whole tag must be the number, so white space on either side rejects it. One leading plus
    // is accepted, but not a plus before another sign. 1e999 is too large for a double and gives
    // no value rather than infinity, and hexadecimal and a decimal comma are refused as well.
    const struct {
        const char* tag;
        std::optional<double> value;
    } cases[] = {
        {"0.5", 0.5},
        {"-1", -1.0},
        {"1.0", 1.0},
        {"+0.25", 0.25},
        {"2e-1", 0.2},
        {".5", 0.5},
        {" 0.5", std::nullopt},
        {"0.5 ", std::nullopt},
        {"0.5x", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"+-1", std::nullopt},
        {"0x1p-1", std::nullopt},
        {"0,5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSentimentTag(c.tag), c.value) << '"' << c.tag << '"';
}

// The score is (mean + 1) / 2, which maps tags from -1..1 to 0..1: a mean of 0.2 gives 1.2 / 2 =
// 0.6. With no usable tag the result is the midpoint, 0.5.
TEST(Warmth, MapsTheMeanTagAndFallsBackToAHalf) {
    // The text needs at least four characters; a shorter one is never shown to the scorer, and the
    // score would stay at 0.5 whatever the tag.
    const Texts four = repeated("long enough", 5);
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always("1")), 1.0);
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always("-1")), 0.0);
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always("0.2")), 0.6);
    // Out-of-range tags are clamped after averaging.
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always("3")), 1.0);
    // No tag, or a tag that is not a number, counts for nothing.
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always(std::nullopt)), 0.5);
    EXPECT_DOUBLE_EQ(warmthScore(four, FixedSentimentScorer::always("positive")), 0.5);
    EXPECT_DOUBLE_EQ(warmthScore({}, FixedSentimentScorer::always("1")), 0.5);

    // Unusable tags do not dilute the usable ones.
    FixedSentimentScorer mixed([](std::string_view text) -> std::optional<std::string> {
        if (text == "good one")
            return "0.6";
        // The leading space makes this tag unparsable, so it is skipped although it looks like a
        // number.
        if (text == "bad one!")
            return " -1";
        return std::nullopt;
    });
    // Only 0.6 counts, giving (0.6 + 1) / 2 = 0.8. Counting the other two texts as zeros would
    // lower the mean to 0.2 and the score to 0.6.
    EXPECT_DOUBLE_EQ(warmthScore({"good one", "bad one!", "no tag here"}, mixed), 0.8);
}

TEST(Warmth, SkipsTextsShorterThanFourCharactersCountedAsGraphemes) {
    FixedSentimentScorer scorer([](std::string_view) { return std::optional<std::string>("1"); });
    const Texts shortOnes = {
        "ok",
        "lol",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x91\x8D\xF0\x9F"
        "\x8F\xBD",             // 3 toned thumbs: 24 bytes
        "e\xCC\x81te\xCC\x81",  // "été" with combining accents: 3 characters, 5 code points
        "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",  // two flags
    };
    // The score alone would not tell a skipped text from an unusable tag, so the call count is
    // checked too: the length test comes before the scorer is asked. "okay", with exactly four
    // characters, is the shortest that passes.
    EXPECT_DOUBLE_EQ(warmthScore(shortOnes, scorer), 0.5);
    EXPECT_EQ(scorer.calls, 0);
    EXPECT_DOUBLE_EQ(warmthScore({"okay"}, scorer), 1.0);
    EXPECT_EQ(scorer.calls, 1);
}

TEST(Warmth, ReadsOnlyTheFirst250TextsInTheCallersOrder) {
    FixedSentimentScorer scorer([](std::string_view text) {
        return std::optional<std::string>(text == "early text" ? "1" : "-1");
    });
    Texts texts = repeated("early text", 250);
    texts.resize(300, "late text");
    // One "late text" among those read would pull the mean below 1, so this fails if the cap is
    // moved up or dropped.
    EXPECT_DOUBLE_EQ(warmthScore(texts, scorer), 1.0);
    EXPECT_EQ(scorer.calls, 250);

    std::reverse(texts.begin(), texts.end());  // now 50 late then 200 early
    // The first 250 are now 50 late and 200 early texts: (200 - 50) / 250 = 0.6, and (0.6 + 1) / 2
    // = 0.8. Reading the last 250 instead would give 1.0.
    EXPECT_DOUBLE_EQ(warmthScore(texts, scorer), ((200.0 - 50.0) / 250.0 + 1) * 0.5);
}

// The emoji part is emoji scalars / characters / 0.03 * 0.6, capped at 0.6, so 3 % emoji earns the
// full amount. One emoji in 100 characters gives 0.2. The two sides count different units: a flag
// adds two to the emoji but one to the characters, hence 2 / 99.
TEST(Expressiveness, CountsEmojiPresentationScalarsAgainstGraphemes) {
    const std::string pad99(99, 'a');
    const struct {
        const char* name;
        std::string text;
        double expected;
    } cases[] = {
        {"one emoji in 100 characters", pad99 + "\xF0\x9F\x98\x80", 1.0 / 100 / 0.03 * 0.6},
        {"a flag is two scalars in one character",
         std::string(98, 'a') + "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 2.0 / 99 / 0.03 * 0.6},
        {"U+2764 U+FE0F is not Emoji_Presentation", pad99 + "\xE2\x9D\xA4\xEF\xB8\x8F", 0.0},
        {"a skin-toned thumb is two", pad99 + "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",
         2.0 / 100 / 0.03 * 0.6},
        {"density caps at 0.6", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 0.6},
        {"no emoji", pad99, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(expressivenessScore({c.text}), c.expected, 1e-12) << c.name;
    }
}

// The exclamation part is the share of texts with a mark / 0.3 * 0.4, capped at 0.4. All texts
// with a mark reach the cap; one in ten gives about 0.133. enthusiasmScore reports the same share
// without scaling it.
TEST(Expressiveness, ExclamationShareAddsUpToPointFourAlongsideEnthusiasm) {
    const Texts allExclaim = repeated("wow!", 5);
    EXPECT_DOUBLE_EQ(expressivenessScore(allExclaim), 0.4);
    EXPECT_DOUBLE_EQ(enthusiasmScore(allExclaim), 1.0);

    Texts oneInTen = repeated("plain", 9);
    oneInTen.push_back("yes!!!");  // a text counts once however many marks it has
    EXPECT_NEAR(expressivenessScore(oneInTen), 0.1 / 0.3 * 0.4, 1e-12);
    EXPECT_DOUBLE_EQ(enthusiasmScore(oneInTen), 0.1);

    // Nine times "ok" is 18 characters, and the emoji and its mark make 20. Both parts add up
    // here: 0.6 + 0.133 is about 0.733.
    Texts both = repeated("ok", 9);
    both.push_back("\xF0\x9F\x98\x80!");  // 1 emoji in 20 characters: over the 3 % that earns 0.6
    EXPECT_DOUBLE_EQ(expressivenessScore(both), 0.6 + 0.1 / 0.3 * 0.4);
}

// The score is (mean words - 2) / 28, clamped to 0..1: 2 words give 0, 16 give 14 / 28 = 0.5 and
// 30 give 1. "word\nword word" counts as two words and scores 0; splitting at the line break would
// make three and a score above 0.
TEST(Verbosity, SplitsAtWhiteSpaceButNotAtLineBreaks) {
    const struct {
        const char* name;
        std::string text;
        double expected;
    } cases[] = {
        {"line break does not split", "word\nword word", 0.0},
        {"two words", "a b", 0.0},
        {"sixteen words", wordsText(16), 0.5},
        {"thirty words", wordsText(30), 1.0},
        {"forty words clamp", wordsText(40), 1.0},
        {"tabs, no-break and ideographic spaces split", wordsText(16, "\t \xC2\xA0\xE3\x80\x80"),
         0.5},
        {"runs of separators make no empty words", "  " + wordsText(16, "   ") + "  ", 0.5},
        {"U+2028 does not split", wordsText(16, "\xE2\x80\xA8"), 0.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(verbosityScore({c.text}), c.expected) << c.name;

    EXPECT_DOUBLE_EQ(verbosityScore({wordsText(30), wordsText(2)}),
                     0.5);  // the mean of 30 and 2 is 16
    EXPECT_DOUBLE_EQ(verbosityScore({}), 0.0);
}

TEST(CuriosityAndEnthusiasm, AreSharesOfTextsWithTheAsciiMark) {
    const Texts texts = {"what?", "why??", "really\xEF\xBC\x9F",
                         "ok",    "yes!",  "no"};  // U+FF1F is not "?"
    EXPECT_DOUBLE_EQ(curiosityScore(texts), 2.0 / 6);
    EXPECT_DOUBLE_EQ(enthusiasmScore(texts), 1.0 / 6);
    EXPECT_DOUBLE_EQ(curiosityScore({}), 0.0);
    EXPECT_DOUBLE_EQ(enthusiasmScore({}), 0.0);
}

TEST(LexicalRichness, NeedsElevenWordTokensAndCountsDistinctLowercasedWords) {
    // With more than ten words the score is (distinct / all - 0.3) * 2, clamped to 0..1: eleven
    // distinct words would give 1.4 and are cut to 1.0, and one distinct in twelve falls below 0.
    // Ten words or fewer give the neutral 0.5. Without the joining space, the eleven one-word
    // texts would run together into a single word and score 0.5 too.
    const struct {
        const char* name;
        Texts texts;
        double expected;
    } cases[] = {
        {"ten words are too few", {wordsText(10)}, 0.5},
        {"eleven distinct words", {wordsText(11)}, 1.0},
        {"punctuation, emoji and spaces are not words",
         {wordsText(10) + " , . ! \xF0\x9F\x98\x80 \xF0\x9F\x98\x80 -- ..."},
         0.5},
        {"case does not make a word distinct", {"Hi hi HI hI hi hi hi hi hi hi hi hi"}, 0.0},
        // 6 distinct of 12: ratio 0.5 gives (0.5 - 0.3) * 2
        {"half distinct", {"a b c d e f a b c d e f"}, 0.4},
        {"texts are joined with a space",
         {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven"},
         1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lexicalRichnessScore(c.texts), c.expected, 1e-12) << c.name;
}

TEST(LexicalRichness, ReadsOnlyTheFirstHundredTexts) {
    Texts texts = repeated("same", 100);
    texts.push_back(wordsText(200));  // would lift the ratio far above 0.3 if read
    // One distinct word in 100 is 0.01, well under 0.3. Reading the last text as well would make
    // 201 distinct of 300, or 0.67, and a score of about 0.74.
    EXPECT_DOUBLE_EQ(lexicalRichnessScore(texts), 0.0);
}

TEST(LexicalRichness, LowercasingIgnoresTheUsersLocale) {
    // The default locale belongs to the whole process, so it is saved and put back right after the
    // score is taken. Otherwise later tests would run under Turkish rules.
    const icu::Locale saved = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    // Under Turkish rules "I" would lower to dotless "ı" and stay distinct from "i".
    const double score = lexicalRichnessScore({"I i I i I i I i I i I i"});
    icu::Locale::setDefault(saved, status);
    EXPECT_DOUBLE_EQ(score, 0.0);
}

TEST(Traits, StayInRangeOnHostileTexts) {
    // Holds a lead byte without its continuation, two bytes that never occur in UTF-8, and a
    // four-byte sequence cut after three.
    std::string invalidUtf8 = "bad \xC3\x28 bytes \xFF\xFE and \xF0\x9F\x98 cut";
    std::string huge;
    while (huge.size() < 100 * 1024) huge += "long message with words and emoji \xF0\x9F\x98\x82! ";
    const Texts texts = cleanMessages({
        invalidUtf8,
        huge,
        "\xF0\x9F\x98\x82\xF0\x9F\x98\x82\xF0\x9F\x98\x82",
        std::string(5000, '!'),
        "\xE2\x80\x8D\xE2\x80\x8D\xCC\x81",  // ZWJs and a lone combining mark
        "?",
    });
    // All six texts have to survive the cleaning, or the range checks below would cover less than
    // they seem to.
    ASSERT_EQ(texts.size(), 6u);
    const FixedSentimentScorer scorer = FixedSentimentScorer::always("0.3");
    const PersonalityTraits traits = scoreTraits(texts, scorer);
    for (double value : {traits.warmth, traits.expressiveness, traits.verbosity, traits.curiosity,
                         traits.enthusiasm, traits.lexical}) {
        EXPECT_TRUE(std::isfinite(value));
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
}

TEST(Traits, ScoreTraitsFillsTheFieldsInOrder) {
    // Two of the five texts hold "?" and one holds "!", so curiosity is 0.4 and enthusiasm 0.2.
    // The ten numbered words lift the list over the minimum of the lexical score, which would
    // otherwise be the neutral 0.5.
    const Texts texts = {"what is this? " + wordsText(10), "wow \xF0\x9F\x98\x80!", "fine then",
                         "really?", "sure"};
    const FixedSentimentScorer scorer = FixedSentimentScorer::always("0.5");
    const PersonalityTraits t = scoreTraits(texts, scorer);
    EXPECT_DOUBLE_EQ(t.warmth, warmthScore(texts, scorer));
    EXPECT_DOUBLE_EQ(t.expressiveness, expressivenessScore(texts));
    EXPECT_DOUBLE_EQ(t.verbosity, verbosityScore(texts));
    EXPECT_DOUBLE_EQ(t.curiosity, curiosityScore(texts));
    EXPECT_DOUBLE_EQ(t.enthusiasm, enthusiasmScore(texts));
    EXPECT_DOUBLE_EQ(t.lexical, lexicalRichnessScore(texts));
    EXPECT_NE(t.curiosity, t.enthusiasm);  // so a swap would show
}

// Texts handed over one at a time score as the whole list does, past both
// caps of the texts the warmth and lexical scores read.
TEST(TraitTally, ScoresAsTheWholeListDoes) {
    Texts texts;
    // 400 texts pass both the 250 read for warmth and the 100 read for lexical richness. Questions
    // with an emoji, exclamations and plain ASCII texts take turns, so each score has something to
    // count.
    for (int i = 0; i < 400; ++i) {
        texts.push_back(i % 7 == 0   ? "why not? 😀 " + std::to_string(i)
                        : i % 5 == 0 ? "yes! yes!"
                                     : "plain words number " + std::to_string(i * 31 % 97));
    }
    // The tag depends on the text alone, not on the call number, so both ways of scoring get the
    // same tags even if they ask at different times.
    const auto scorer = FixedSentimentScorer([](std::string_view text) {
        return std::optional<std::string>(text.size() % 2 ? "0.5" : "-0.25");
    });
    TraitTally tally;
    for (const std::string& text : texts) tally.add(text);
    const PersonalityTraits whole = scoreTraits(texts, scorer);
    const PersonalityTraits tallied = tally.traits(scorer);
    EXPECT_EQ(tally.messages(), texts.size());
    // Exact equality on purpose: adding texts one by one must not change even the last bit of a
    // score.
    EXPECT_EQ(tallied.warmth, whole.warmth);
    EXPECT_EQ(tallied.expressiveness, whole.expressiveness);
    EXPECT_EQ(tallied.verbosity, whole.verbosity);
    EXPECT_EQ(tallied.curiosity, whole.curiosity);
    EXPECT_EQ(tallied.enthusiasm, whole.enthusiasm);
    EXPECT_EQ(tallied.lexical, whole.lexical);
}

// Plain ASCII texts are counted without segmenting them, CR LF still one
// character: the emoji share comes out as for a text of as many characters
// counted by segmentation.
TEST(TraitTally, CountsAsciiCharactersAsSegmentationDoes) {
    // "\r\r\n\n" is three characters, since only the middle CR LF pair joins, while LF CR stays
    // two. The string with a NUL is built with its length, or it would end at the NUL.
    const std::string texts[] = {
        "plain", "a\r\nb", "\r\r\n\n", "x\n\r", "tab\there", std::string("nul\0x", 5), "\r\n"};
    for (const std::string& text : texts) {
        TraitTally ascii, counted;
        ascii.add(text);
        // Swaps the text for as many letters as segmentation finds characters. "a\r\nb" becomes
        // "aaa", so both tallies end at 3 + 1 + 100 = 104 characters; counting CR LF as two would
        // make 105 and a different share.
        counted.add(std::string(static_cast<size_t>(text::characterCount(text)), 'a'));
        for (TraitTally* tally : {&ascii, &counted}) {
            tally->add("😀");
            tally->add(std::string(100, 'b'));  // keeps the emoji share below its cap
        }
        EXPECT_EQ(ascii.expressiveness(), counted.expressiveness()) << text;
    }
}

}  // namespace
}  // namespace vibeloom::inline personality
