#pragma once
// Paragraph sentiment for the warmth trait, standing in for the platform
// tagger: a number from -1 (negative) to 1 (positive) delivered as text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "personality/sentiment_lexicon.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BreakIterator;
U_NAMESPACE_END

namespace vibeloom::inline personality {

class SentimentScorer {
  public:
    virtual ~SentimentScorer() = default;

    // The sentiment tag of the paragraph holding text's first character: a
    // decimal number in [-1, 1] as text, or nothing when there is no tag.
    // Must be safe to call from several threads at once.
    virtual std::optional<std::string> paragraphSentimentTag(std::string_view text) const = 0;
};

// A rule-based scorer in the manner of VADER: lexicon valences adjusted for
// negation, intensifying and dampening words, shouted words, "but" and
// exclamation marks, summed and squashed into [-1, 1]. A paragraph without
// any token has no tag; one without sentiment-bearing tokens scores 0.
class LexiconSentimentScorer final : public SentimentScorer {
  public:
    // The lexicon must outlive the scorer.
    explicit LexiconSentimentScorer(const SentimentLexicon& lexicon);
    ~LexiconSentimentScorer() override;

    std::optional<std::string> paragraphSentimentTag(std::string_view text) const override;
    std::optional<double> paragraphSentiment(std::string_view text) const;

  private:
    const SentimentLexicon& lexicon_;
    std::unique_ptr<const icu::BreakIterator> characters_;  // cloned per call
};

// The lexicon scorer over SentimentLexicon::shared(), built once; throws
// std::runtime_error when the lexicon cannot be found.
const SentimentScorer& defaultSentimentScorer();

// The text up to its first paragraph separator (LF, CR, NEL or U+2029).
std::string_view firstParagraph(std::string_view text);

}  // namespace vibeloom::inline personality
