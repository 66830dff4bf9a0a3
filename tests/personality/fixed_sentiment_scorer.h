/*
 * Answers each request for a sentiment tag through a callback the test supplies, and counts the
 * requests.
 */
#pragma once
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "personality/sentiment_scorer.h"

namespace vibeloom::testing {

// A scorer whose tags a test decides, counting how often it is asked.
class FixedSentimentScorer : public personality::SentimentScorer {
  public:
    using Answer = std::function<std::optional<std::string>(std::string_view text)>;

    explicit FixedSentimentScorer(Answer answer) : answer_(std::move(answer)) {}
    // The atomic member rules out copying and moving, so the result has to be built in place by
    // the return expression.
    static FixedSentimentScorer always(std::optional<std::string> tag) {
        return FixedSentimentScorer([tag](std::string_view) { return tag; });
    }

    std::optional<std::string> paragraphSentimentTag(std::string_view text) const override {
        // Counted before the callback runs, so a call whose callback throws is included.
        ++calls;
        return answer_(text);
    }

    // Mutable because the counting method is const, atomic so that concurrent calls lose no count.
    mutable std::atomic<int> calls{0};

  private:
    Answer answer_;
};

}  // namespace vibeloom::testing
