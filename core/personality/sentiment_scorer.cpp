/*
 * Scores the mood of a text's first paragraph as a number in [-1, 1]. paragraphSentimentTag()
 * formats what paragraphSentiment() returns; that method cuts out the paragraph, splits it into
 * tokens carrying lexicon valences and hands them to score(). There each valence is adjusted by up
 * to three tokens before it, weighted around "but", summed, pushed outward by punctuation and
 * squashed. The order matters, because each step works on the result of the one before. The
 * scorer's members do not change after construction and each call clones the break iterator, so
 * calls may overlap.
 */
#include "personality/sentiment_scorer.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "text/unicode_text.h"

namespace vibeloom::inline personality {
namespace {

// Rule weights on the lexicon's -4..4 scale, chosen to match VADER's published behaviour.
constexpr double kBoosterStep = 0.293;
constexpr double kShoutStep = 0.733;
constexpr double kNegationFactor = -0.74;
constexpr double kBeforeButFactor = 0.5;
constexpr double kAfterButFactor = 1.5;
constexpr double kExclamationStep = 0.292;
constexpr int kMaxExclamations = 4;
constexpr double kQuestionStep = 0.18;
constexpr double kManyQuestionsEmphasis = 0.96;
// A larger value pulls scores towards 0; with 15, a sum of 1.9 gives 1.9 / sqrt(3.61 + 15), about
// 0.44.
constexpr double kNormalizationAlpha = 15.0;
// A modifier reaches a sentiment word up to three tokens on, weaker with distance.
constexpr std::array<double, 3> kModifierDecay{1.0, 0.95, 0.9};

constexpr std::array<std::string_view, 31> kIntensifiers{
    "absolutely", "amazingly", "completely", "deeply",     "especially", "exceptionally",
    "extremely",  "fully",     "greatly",    "hella",      "highly",     "hugely",
    "incredibly", "insanely",  "intensely",  "more",       "most",       "particularly",
    "purely",     "quite",     "really",     "remarkably", "so",         "soo",
    "sooo",       "super",     "thoroughly", "totally",    "truly",      "utterly",
    "very"};
constexpr std::array<std::string_view, 13> kDampeners{
    "almost",   "barely",   "hardly",   "kinda", "less",         "marginally", "partly",
    "scarcely", "slightly", "somewhat", "sorta", "occasionally", "little"};
// Contractions are listed without their apostrophe; isNegation() finds the forms that have one by
// looking for "n't".
constexpr std::array<std::string_view, 33> kNegations{
    "not",    "never",  "nothing", "nobody",  "none",  "neither", "nor",     "nowhere", "without",
    "cannot", "rarely", "seldom",  "aint",    "arent", "cant",    "couldnt", "didnt",   "doesnt",
    "dont",   "hadnt",  "hasnt",   "havent",  "isnt",  "mightnt", "mustnt",  "neednt",  "shouldnt",
    "wasnt",  "werent", "wont",    "wouldnt", "shant", "nope"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A valence of 0 means neutral or not in the lexicon. An emoji token has an empty norm but still
// takes a place when modifiers count their distance.
struct Token {
    std::string norm;  // lowercased, edge punctuation removed, curly apostrophes straightened
    double valence = 0;
    bool shouted = false;  // has upper-case letters and no lower-case ones
    bool emoji = false;
};

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

char32_t codePointAt(std::string_view s, size_t offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    auto i = static_cast<int32_t>(offset);
    UChar32 c;
    U8_NEXT(bytes, i, static_cast<int32_t>(s.size()), c);
    return c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ASCII is lowered directly because almost every token is ASCII and ICU's
// round trip through UTF-16 would dominate the scorer.
std::string lowercased(std::string_view s) {
    if (!isAscii(s))
        return text::lowercase(s);
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool isStrippable(char32_t c) {
    // u_ispunct() leaves out ASCII symbols such as $, + and ~, which std::ispunct() adds; the
    // range check keeps its argument valid.
    return u_ispunct(static_cast<UChar32>(c)) || (c < 0x80 && std::ispunct(static_cast<int>(c)));
}

std::string_view stripEdgePunctuation(std::string_view s) {
    const std::u32string points = text::toCodePoints(s);
    size_t first = 0;
    size_t last = points.size();
    while (first < last && isStrippable(points[first])) ++first;
    while (last > first && isStrippable(points[last - 1])) --last;
    // The counts are in code points but the view needs bytes, so the UTF-8 lengths of the stripped
    // points are added up from both ends. "(don't!)" becomes "don't", and a word of punctuation
    // alone becomes empty.
    size_t startByte = 0;
    for (size_t i = 0; i < first; ++i) startByte += U8_LENGTH(points[i]);
    size_t endByte = s.size();
    for (size_t i = points.size(); i > last; --i) endByte -= U8_LENGTH(points[i - 1]);
    return s.substr(startByte, endByte - startByte);
}

std::string straightenApostrophes(std::string_view s) {
    static constexpr std::string_view kRightQuote = "\xE2\x80\x99";
    std::string out;
    out.reserve(s.size());
    for (size_t at = s.find(kRightQuote); at != std::string_view::npos; at = s.find(kRightQuote)) {
        out.append(s.substr(0, at));
        out.push_back('\'');
        s.remove_prefix(at + kRightQuote.size());
    }
    out.append(s);
    return out;
}

// Digits, punctuation and letters without case are ignored: "OK!" is shouted, "Ok" and "123" are
// not.
bool isShouted(std::string_view s) {
    bool upper = false;
    for (char32_t c : text::toCodePoints(s)) {
        const auto u = static_cast<UChar32>(c);
        if (u_islower(u) || u_istitle(u))
            return false;
        upper = upper || u_isupper(u);
    }
    return upper;
}

Token wordToken(std::string_view raw, const SentimentLexicon& lexicon) {
    Token token;
    token.shouted = isShouted(raw);
    // Emoticons such as ":)" are entries with their punctuation.
    std::optional<double> valence = lexicon.wordValence(lowercased(raw));
    // norm is filled in even when the raw form matched, since the negation, booster and "but"
    // tests compare it. For "Great!!" the second lookup uses "great".
    token.norm = straightenApostrophes(lowercased(stripEdgePunctuation(raw)));
    if (!valence)
        valence = lexicon.wordValence(token.norm);
    token.valence = valence.value_or(0);
    return token;
}

Token emojiToken(char32_t base) {
    Token token;
    token.emoji = true;
    token.valence = SentimentLexicon::emojiValence(base).value_or(0);
    return token;
}

bool startsEmoji(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    // Flags are pairs of regional indicators, which are not pictographic. Digits have neither
    // property and so stay in words.
    return u_hasBinaryProperty(u, UCHAR_EXTENDED_PICTOGRAPHIC) ||
           u_hasBinaryProperty(u, UCHAR_REGIONAL_INDICATOR);
}

// Words are runs of characters between white space; each emoji character is
// a token of its own, so "great😂" is two tokens.
std::vector<Token> tokenize(std::string_view paragraph, icu::BreakIterator& characters,
                            const SentimentLexicon& lexicon) {
    std::vector<Token> tokens;
    UErrorCode status = U_ZERO_ERROR;
    // Over a UTF-8 UText the iterator reports byte offsets, which can index paragraph directly.
    std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, paragraph.data(), static_cast<int64_t>(paragraph.size()), &status));
    characters.setText(utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot segment the text");

    size_t wordStart = 0;
    auto flushWord = [&](size_t end) {
        if (end > wordStart)
            tokens.push_back(wordToken(paragraph.substr(wordStart, end - wordStart), lexicon));
    };
    int32_t start = characters.first();
    // Steps by grapheme cluster, so an emoji with its skin tone or joined parts is one step and
    // one token.
    for (int32_t end = characters.next(); end != icu::BreakIterator::DONE;
         start = end, end = characters.next()) {
        const char32_t first = codePointAt(paragraph, static_cast<size_t>(start));
        if (text::isWhitespaceOrNewline(first) || startsEmoji(first)) {
            // The word must be flushed before wordStart moves past this character. In "great😂" the
            // emoji starts at byte 5: bytes 0 to 4 become a word, wordStart goes to 9 and the
            // emoji follows as its own token.
            flushWord(static_cast<size_t>(start));
            wordStart = static_cast<size_t>(end);
            if (startsEmoji(first))
                tokens.push_back(emojiToken(first));
        }
    }
    flushWord(paragraph.size());
    return tokens;
}

bool isNegation(const Token& token) {
    return !token.emoji && (contains(kNegations, token.norm) || token.norm == "no" ||
                            token.norm.find("n't") != std::string::npos);
}

// "no" before a sentiment word negates it ("no problem") instead of counting
// as a negative word of its own.
bool isNegatingNo(const std::vector<Token>& tokens, size_t i) {
    // At the end or before a neutral word, "no" keeps its own valence.
    return tokens[i].norm == "no" && i + 1 < tokens.size() && tokens[i + 1].valence != 0;
}

double boosterStep(const Token& token) {
    if (token.emoji)
        return 0;
    if (contains(kIntensifiers, token.norm))
        return kBoosterStep;
    if (contains(kDampeners, token.norm))
        return -kBoosterStep;
    return 0;
}

double signOf(double x) {
    return x < 0 ? -1.0 : 1.0;
}

// Some but not all words in capitals: the capitals are emphasis, not style.
bool capitalsAreEmphasis(const std::vector<Token>& tokens) {
    size_t words = 0;
    size_t shouted = 0;
    for (const auto& t : tokens) {
        if (t.emoji)
            continue;
        ++words;
        if (t.shouted)
            ++shouted;
    }
    return shouted > 0 && shouted < words;
}

double adjustedValence(const std::vector<Token>& tokens, size_t i, bool capsEmphasis) {
    const Token& token = tokens[i];
    // Boosters and a negating "no" act only through the words after them, so their own lexicon
    // valence is dropped.
    if (token.valence == 0 || boosterStep(token) != 0 || isNegatingNo(tokens, i))
        return 0;
    double valence = token.valence;
    if (capsEmphasis && token.shouted)
        valence += signOf(valence) * kShoutStep;
    // Walks back from the nearest token; distance <= i stops at the start of the paragraph. The
    // order counts: with good at 1.9, "not very good" first becomes 1.9 + 0.293 = 2.193, then
    // 2.193 * -0.74, about -1.62.
    for (size_t distance = 1; distance <= kModifierDecay.size() && distance <= i; ++distance) {
        const Token& before = tokens[i - distance];
        if (double step = boosterStep(before); step != 0) {
            if (capsEmphasis && before.shouted)
                step += signOf(step) * kShoutStep;
            // The step follows the current sign, so intensifiers push away from 0 and dampeners
            // towards it, for negative words too.
            valence += signOf(valence) * step * kModifierDecay[distance - 1];
        }
        if (isNegation(before))
            valence *= kNegationFactor;
    }
    return valence;
}

double punctuationEmphasis(std::string_view paragraph) {
    const auto exclamations =
        std::min<long>(std::count(paragraph.begin(), paragraph.end(), '!'), kMaxExclamations);
    const auto questions = std::count(paragraph.begin(), paragraph.end(), '?');
    double emphasis = static_cast<double>(exclamations) * kExclamationStep;
    // A single question mark adds nothing, two add 0.36, three 0.54, and four or more a flat 0.96.
    if (questions > 1)
        emphasis += questions <= 3 ? static_cast<double>(questions) * kQuestionStep
                                   : kManyQuestionsEmphasis;
    return emphasis;
}

double squash(double sum) {
    return std::clamp(sum / std::sqrt(sum * sum + kNormalizationAlpha), -1.0, 1.0);
}

double score(const std::vector<Token>& tokens, std::string_view paragraph) {
    const bool capsEmphasis = capitalsAreEmphasis(tokens);
    std::vector<double> valences(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
        valences[i] = adjustedValence(tokens, i, capsEmphasis);

    // What follows "but" outweighs what came before it.
    const auto but = std::find_if(tokens.begin(), tokens.end(),
                                  [](const Token& t) { return !t.emoji && t.norm == "but"; });
    if (but != tokens.end()) {
        const auto at = static_cast<size_t>(but - tokens.begin());
        // Only the first "but" counts, and its own valence stays as it is. Words at 1.9 become
        // 0.95 before it and 2.85 after it.
        for (size_t i = 0; i < valences.size(); ++i) {
            if (i < at)
                valences[i] *= kBeforeButFactor;
            if (i > at)
                valences[i] *= kAfterButFactor;
        }
    }
    double sum = 0;
    for (double v : valences) sum += v;
    // Punctuation only strengthens a mood that is there; without this return, signOf(0) would make
    // a neutral paragraph with "!" positive.
    if (sum == 0)
        return 0;
    return squash(sum + signOf(sum) * punctuationEmphasis(paragraph));
}

}  // namespace

std::string_view firstParagraph(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r')
            return text.substr(0, i);
        // compare() cuts its range at the end of text, so a sequence broken off there simply does
        // not match.
        if (text.compare(i, 2, "\xC2\x85") == 0 || text.compare(i, 3, "\xE2\x80\xA9") == 0) {
            return text.substr(0, i);
        }
    }
    return text;
}

LexiconSentimentScorer::LexiconSentimentScorer(const SentimentLexicon& lexicon)
    : lexicon_(lexicon) {
    UErrorCode status = U_ZERO_ERROR;
    // The root locale keeps segmentation independent of the user's settings. This iterator is only
    // a prototype to clone.
    characters_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !characters_)
        throw std::runtime_error("ICU character iterator unavailable");
}

// Defined here because the header only declares BreakIterator, and unique_ptr needs the full type
// to delete it.
LexiconSentimentScorer::~LexiconSentimentScorer() = default;

std::optional<double> LexiconSentimentScorer::paragraphSentiment(std::string_view text) const {
    const std::string_view paragraph = firstParagraph(text);
    // clone() is const and thread-safe; the clone is this call's own.
    std::unique_ptr<icu::BreakIterator> characters(characters_->clone());
    const std::vector<Token> tokens = tokenize(paragraph, *characters, lexicon_);
    if (tokens.empty())
        return std::nullopt;
    return score(tokens, paragraph);
}

std::optional<std::string> LexiconSentimentScorer::paragraphSentimentTag(
    std::string_view text) const {
    const std::optional<double> value = paragraphSentiment(text);
    if (!value)
        return std::nullopt;
    char buffer[32];
    // to_chars() ignores the locale and writes the shortest text that reads back as the same
    // double, at most 24 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *value);
    return std::string(buffer, result.ptr);
}

const SentimentScorer& defaultSentimentScorer() {
    // If shared() throws, the static stays unset and the next call tries again. The lexicon is
    // complete before the scorer, so it is destroyed after it and the reference stays valid.
    static const LexiconSentimentScorer scorer(SentimentLexicon::shared());
    return scorer;
}

}  // namespace vibeloom::inline personality
