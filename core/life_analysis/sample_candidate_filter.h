#pragma once
// Decides, while the history is still being read, which conversation
// snippets may yet become a sample of their time period, so that the others
// need not be kept. Periods are months or quarters, which is only known once
// every snippet is in; a month and its weeks are within either, so a snippet
// that a month already ranks out ranks out of its period as well.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "life_analysis/contact_name_matcher.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/user_calendar.h"

namespace vibeloom::inline life_analysis {

class SampleCandidateFilter {
  public:
    explicit SampleCandidateFilter(const std::vector<std::string>& contactNames);

    // False only when the snippet's month already holds kSamplesPerPeriod
    // candidates scoring strictly higher and its week within that month two
    // such: then it is neither among the best two of its week nor among the
    // best of its period, ties included.
    bool keep(const SnippetView& snippet);

    // The earliest and the latest snippet read, those of them dropped: the
    // two set whether periods are quarters, so they are to be added back.
    std::vector<ConversationSnippet> droppedBounds() const;

  private:
    // The highest `limit` scores seen, lowest first.
    class TopScores {
      public:
        explicit TopScores(size_t limit) : limit_(limit) {}
        bool outrank(double score) const;
        void add(double score);

      private:
        size_t limit_;
        std::vector<double> scores_;
    };

    struct Bound {
        ConversationSnippet snippet;
        bool kept = false;
    };

    bool outranked(const SnippetView& snippet);
    void noteBounds(const SnippetView& snippet, bool kept);

    UserCalendar calendar_;
    ContactNameMatcher names_;
    std::optional<Bound> earliest_;
    std::optional<Bound> latest_;
    std::map<Instant, TopScores> months_;
    std::map<std::pair<Instant, int>, TopScores> weeks_;  // by month and week
};

}  // namespace vibeloom::inline life_analysis
