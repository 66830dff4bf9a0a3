/*
 * Scores message texts on six traits, either from a whole vector through scoreTraits or one text
 * at a time through TraitTally. The vector forms of expressiveness and verbosity feed a tally of
 * their own, so both routes use one formula; curiosity and enthusiasm end in share() on both.
 * Warmth and lexical richness need the texts themselves, so the tally keeps the leading ones and
 * hands them to the vector functions. No scoring function cleans its input: cleanMessages has to
 * run first.
 */
#include "personality/personality_traits.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "text/decimal_number.h"
#include "text/unicode_text.h"
#include "text/word_tokens.h"

namespace vibeloom::inline personality {
namespace {

constexpr int kMinimumWarmthCharacters = 4;
constexpr double kFullEmojiDensity = 0.03;
constexpr double kEmojiWeight = 0.6;
constexpr double kFullExclaimerShare = 0.3;
constexpr double kExclaimWeight = 0.4;
constexpr double kVerbosityFloorWords = 2;
constexpr double kVerbositySpanWords = 28;
constexpr size_t kMinimumLexicalWords = 11;
constexpr double kLexicalFloorRatio = 0.3;

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

size_t countContaining(const std::vector<std::string>& messages, char c) {
    return static_cast<size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [c](const std::string& m) { return m.find(c) != std::string::npos; }));
}

// Raising the divisor to at least 1 makes an empty input score 0 instead of dividing by zero.
double share(size_t part, size_t whole) {
    return std::min(static_cast<double>(part) / static_cast<double>(std::max<size_t>(whole, 1)),
                    1.0);
}

size_t whiteSpaceSeparatedWords(std::string_view message) {
    size_t words = 0;
    bool inWord = false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(message.data());
    const auto length = static_cast<int32_t>(message.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT advances i itself, hence the loop header without an increment. It makes c
        // negative for an ill-formed sequence, so c >= 0 has to be tested before the cast.
        U8_NEXT(bytes, i, length, c);
        // An ill-formed sequence reads as U+FFFD, no separator.
        const bool separator = c >= 0 && text::isWhiteSpace(static_cast<char32_t>(c));
        if (!separator && !inWord)
            ++words;
        inWord = !separator;
    }
    return words;
}

}  // namespace

std::vector<std::string> cleanMessages(const std::vector<std::string>& messages) {
    std::vector<std::string> cleaned;
    cleaned.reserve(messages.size());
    for (const auto& message : messages) {
        std::string trimmed = text::trimWhitespaceAndNewlines(message);
        // Compared after trimming, so a placeholder with white space around it is dropped too.
        if (trimmed.empty() || trimmed == text::kAttachmentPlaceholderUtf8)
            continue;
        cleaned.push_back(std::move(trimmed));
    }
    return cleaned;
}

// Strips a single "+" only when no second sign follows: "+0.5" is parsed as "0.5", while "+-0.5",
// "++0.5" and a lone "+" reach parseDecimal unchanged.
std::optional<double> parseSentimentTag(std::string_view tag) {
    // A tag may carry a "+"; a plain decimal does not.
    if (tag.size() > 1 && tag[0] == '+' && tag[1] != '-' && tag[1] != '+')
        tag.remove_prefix(1);
    return text::parseDecimal(tag);
}

double warmthScore(const std::vector<std::string>& messages, const SentimentScorer& scorer) {
    // The cap counts positions, not scored texts: a short or untagged message among the first 250
    // still uses up its place.
    const size_t considered = std::min(messages.size(), kWarmthMessageCap);
    text::CharacterCounter characters;
    double sum = 0;
    size_t counted = 0;
    for (size_t i = 0; i < considered; ++i) {
        if (characters.count(messages[i]) < kMinimumWarmthCharacters)
            continue;
        const std::optional<std::string> tag = scorer.paragraphSentimentTag(messages[i]);
        const std::optional<double> value = tag ? parseSentimentTag(*tag) : std::nullopt;
        // A missing or unparsable tag is left out of the mean rather than counted as a neutral 0.
        if (!value)
            continue;
        sum += *value;
        ++counted;
    }
    if (counted == 0)
        return 0.5;
    // A mean of 0.2 becomes (0.2 + 1) * 0.5 = 0.6; the clamp holds the range even if a scorer
    // strays outside [-1, 1].
    return clamp01((sum / static_cast<double>(counted) + 1) * 0.5);
}

double expressivenessScore(const std::vector<std::string>& messages) {
    TraitTally tally;
    for (const auto& message : messages) tally.add(message);
    return tally.expressiveness();
}

// Works on totals, so long messages weigh more in the emoji density. With 3 emoji in 200
// characters the density 0.015 is half of 0.03 and gives 0.3; with 3 of 20 messages exclaiming,
// 0.15 is half of 0.3 and gives 0.2, in total 0.5. Each part is capped before weighting and the
// weights add up to 1, so the sum needs no clamp.
double TraitTally::expressiveness() const {
    if (messages_ == 0)
        return 0;
    const double emojiPart =
        characters_ < 1 ? 0
                        : std::min(static_cast<double>(emoji_) / static_cast<double>(characters_) /
                                       kFullEmojiDensity,
                                   1.0) *
                              kEmojiWeight;
    const double exclaimPart = std::min(static_cast<double>(exclaiming_) /
                                            static_cast<double>(messages_) / kFullExclaimerShare,
                                        1.0) *
                               kExclaimWeight;
    return emojiPart + exclaimPart;
}

double verbosityScore(const std::vector<std::string>& messages) {
    TraitTally tally;
    for (const auto& message : messages) tally.add(message);
    return tally.verbosity();
}

double TraitTally::verbosity() const {
    if (messages_ == 0)
        return 0;
    const double average = static_cast<double>(words_) / static_cast<double>(messages_);
    // An average of 9 words gives (9 - 2) / 28 = 0.25.
    return clamp01((average - kVerbosityFloorWords) / kVerbositySpanWords);
}

double curiosityScore(const std::vector<std::string>& messages) {
    return share(countContaining(messages, '?'), messages.size());
}

double enthusiasmScore(const std::vector<std::string>& messages) {
    return share(countContaining(messages, '!'), messages.size());
}

namespace {

// Grapheme clusters of an ASCII text, which are its bytes but for CR LF, one
// cluster; nullopt for any other text.
std::optional<size_t> asciiCharacters(std::string_view text) {
    // Starts from the byte count and takes one off per CR LF pair: "a\r\nb" has 4 bytes and 3
    // clusters.
    size_t clusters = text.size();
    for (size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return std::nullopt;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            --clusters;
    }
    return clusters;
}

}  // namespace

void TraitTally::add(std::string message) {
    const std::optional<size_t> ascii = asciiCharacters(message);
    // The character counter runs only for texts with a non-ASCII byte.
    characters_ += ascii ? *ascii : static_cast<size_t>(characterCounter_.count(message));
    emoji_ += static_cast<size_t>(text::emojiPresentationCount(message));
    words_ += whiteSpaceSeparatedWords(message);
    if (message.find('!') != std::string::npos)
        ++exclaiming_;
    if (message.find('?') != std::string::npos)
        ++asking_;
    ++messages_;
    // Comes last because it moves the message away. Texts past the larger cap still count in the
    // sums above but are not stored.
    if (first_.size() < std::max(kWarmthMessageCap, kLexicalMessageCap))
        first_.push_back(std::move(message));
}

PersonalityTraits TraitTally::traits(const SentimentScorer& scorer) const {
    // Filled by position: the order must match the fields of PersonalityTraits, and since all are
    // doubles a swap would still compile.
    return PersonalityTraits{
        warmthScore(first_, scorer),
        expressiveness(),
        verbosity(),
        share(asking_, messages_),
        share(exclaiming_, messages_),
        lexicalRichnessScore(first_),
    };
}

double lexicalRichnessScore(const std::vector<std::string>& messages) {
    const size_t considered = std::min(messages.size(), kLexicalMessageCap);
    std::string joined;
    for (size_t i = 0; i < considered; ++i) {
        // The space keeps the last word of one message from fusing with the first of the next.
        if (i)
            joined += ' ';
        joined += messages[i];
    }
    std::vector<std::string> words;
    for (const text::WordToken& token : text::wordTokens(joined)) {
        // Lowercased so that "Hello" and "hello" count as one distinct word.
        if (token.isWord)
            words.push_back(text::lowercase(token.text));
    }
    // Too few words for a meaningful ratio give the middle score; this also keeps the division
    // below from seeing zero.
    if (words.size() < kMinimumLexicalWords)
        return 0.5;
    const std::unordered_set<std::string> distinct(words.begin(), words.end());
    const double ratio = static_cast<double>(distinct.size()) / static_cast<double>(words.size());
    // 11 distinct words out of 20 give (0.55 - 0.3) * 2 = 0.5.
    return clamp01((ratio - kLexicalFloorRatio) * 2);
}

PersonalityTraits scoreTraits(const std::vector<std::string>& messages,
                              const SentimentScorer& scorer) {
    return PersonalityTraits{
        warmthScore(messages, scorer), expressivenessScore(messages),
        verbosityScore(messages),      curiosityScore(messages),
        enthusiasmScore(messages),     lexicalRichnessScore(messages),
    };
}

}  // namespace vibeloom::inline personality
