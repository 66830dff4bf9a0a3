#pragma once
// Six traits in [0, 1] describing how someone writes, computed from their
// message texts. Every scoring function expects texts that passed
// cleanMessages, in the caller's order (warmth reads only the first 250,
// lexical richness the first 100).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "personality/sentiment_scorer.h"
#include "text/text_terms.h"

namespace vibeloom::inline personality {

struct PersonalityTraits {
    double warmth = 0;
    double expressiveness = 0;
    double verbosity = 0;
    double curiosity = 0;
    double enthusiasm = 0;
    double lexical = 0;  // lexical richness
};

inline constexpr size_t kWarmthMessageCap = 250;
inline constexpr size_t kLexicalMessageCap = 100;

// Each text trimmed of white space and line breaks; texts then empty or
// exactly the attachment placeholder are dropped. Order is kept.
std::vector<std::string> cleanMessages(const std::vector<std::string>& messages);

// Mean paragraph sentiment of the first 250 texts of 4 characters or more,
// mapped from [-1, 1] to [0, 1]; 0.5 when no text gets a usable tag.
double warmthScore(const std::vector<std::string>& messages,
                   const SentimentScorer& scorer = defaultSentimentScorer());
// Emoji density (full 0.6 at 3 % of characters) plus the share of texts
// with "!" (full 0.4 at 30 %).
double expressivenessScore(const std::vector<std::string>& messages);
// Mean white-space-separated word count: 0 at 2 words or fewer, 1 at 30 or more.
double verbosityScore(const std::vector<std::string>& messages);
// Share of texts containing "?".
double curiosityScore(const std::vector<std::string>& messages);
// Share of texts containing "!".
double enthusiasmScore(const std::vector<std::string>& messages);
// Distinct-word ratio of the first 100 texts joined by spaces: 0 at 0.3 or
// less, 1 at 0.8 or more; 0.5 with fewer than 11 words.
double lexicalRichnessScore(const std::vector<std::string>& messages);

// The six scores of texts handed over one at a time, keeping only the first
// texts the warmth and lexical scores read and sums for the others.
class TraitTally {
  public:
    void add(std::string message);
    size_t messages() const { return messages_; }
    // As scoreTraits of every text added, in order.
    PersonalityTraits traits(const SentimentScorer& scorer = defaultSentimentScorer()) const;
    double expressiveness() const;
    double verbosity() const;

  private:
    text::CharacterCounter characterCounter_;
    std::vector<std::string> first_;
    size_t messages_ = 0, characters_ = 0, emoji_ = 0, words_ = 0, exclaiming_ = 0, asking_ = 0;
};

// All six, in field order.
PersonalityTraits scoreTraits(const std::vector<std::string>& messages,
                              const SentimentScorer& scorer = defaultSentimentScorer());

// "Whole text is a decimal number": no surrounding white space, nothing left
// over, finite. Exposed for tests of scorers.
std::optional<double> parseSentimentTag(std::string_view tag);

}  // namespace vibeloom::inline personality
