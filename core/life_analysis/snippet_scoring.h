#pragma once
// How much a conversation snippet says: the measure that picks the samples
// of each time period of the life analysis.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vibeloom::inline life_analysis {

// A rough measure of how much a message says: -3 for nothing or a lone filler
// word ("ok", "lol", "💀"), -2 for two or three filler words, 0 for a short
// laugh, -1 for emoji only, else growing with the word count (up to 16.2) plus
// up to 2.5 for varied words.
double informativeness(std::string_view text);

// A snippet's score: twice the informativeness of the user's first "You: "
// line, 0.4 times that of every other line's text after its label, 5 more
// when the snippet contains a contact name (case ignored), all tripled for a
// one-to-one chat.
double snippetScore(std::string_view text, const std::vector<std::string>& contactNames, bool isDM);

}  // namespace vibeloom::inline life_analysis

namespace vibeloom::inline life_analysis {

// snippetScore taken apart by transcript line, so that a line shown in
// several overlapping snippets is measured once. Adding the parts of a
// window's lines in order gives bit for bit what snippetScore computes from
// the joined text.
struct LineScoreParts {
    // Values in order; a line is mostly a single piece, so a few are held
    // without a heap allocation.
    class Contributions {
      public:
        void push_back(double value);
        const double* begin() const { return spill_.empty() ? inline_.data() : spill_.data(); }
        const double* end() const { return begin() + count_; }
        size_t size() const { return count_; }

      private:
        std::array<double, 2> inline_{};
        std::vector<double> spill_;
        size_t count_ = 0;
    };

    // Informativeness of the text after "You: " on the line's first piece
    // that begins so (a line may hold line breaks), if any piece does.
    std::optional<double> own;
    // 0.4 × informativeness of the text after ": " of every other piece.
    Contributions others;
};

LineScoreParts lineScoreParts(std::string_view transcriptLine);

// The score of a snippet's text before the contact bonus and the one-to-one
// factor.
double partialSnippetScore(std::string_view snippetText);

// The score of a window of lines before the contact bonus and the
// one-to-one factor.
double partialSnippetScore(std::span<const LineScoreParts* const> windowLines);

// Adds the contact bonus and the one-to-one factor.
double completeSnippetScore(double partialScore, bool mentionsContact, bool isDM);

}  // namespace vibeloom::inline life_analysis
