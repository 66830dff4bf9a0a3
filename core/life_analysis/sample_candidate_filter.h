#pragma once
// Keeps, while the history is still being read, only the conversation
// snippets that may yet become a sample of their time period. Periods are
// months or quarters, which is only known once every snippet is in; a month
// and its weeks are within either, so what a month's best and its weeks'
// best two leave out, the period leaves out as well. Whatever the history's
// size, that is at most kSamplesPerPeriod snippets a month and two a week.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "life_analysis/contact_name_matcher.h"
#include "life_analysis/conversation_snippet_store.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/user_calendar.h"

namespace vibeloom::inline life_analysis {

// Where a snippet stands among snippets of the same date once all are
// sorted: by chat (in the order the chats are read), then by its place in
// the chat.
struct SnippetArrival {
    int64_t chat = 0;
    uint64_t index = 0;
    auto operator<=>(const SnippetArrival&) const = default;
};

class SampleCandidateFilter {
  public:
    explicit SampleCandidateFilter(const std::vector<std::string>& contactNames);

    // Notes which of the contact names the scored snippets contain, for
    // mentionsOnly.
    void noteMentions() { noteMentions_ = true; }
    // Whether every contact name a scored snippet contains is one of
    // `names`, so that scoring with `names` alone gives the same scores. Only
    // after noteMentions; false where `names` holds one not given before.
    bool mentionsOnly(const std::vector<std::string>& names) const;

    // The snippets may come in any order; `arrival` ranks equal dates.
    void offer(const SnippetView& snippet, SnippetArrival arrival);

    // What timePeriodsOfStore needs to give the periods of every snippet
    // offered: the possible samples, the snippets that cannot be samples,
    // and the earliest and latest dates, which set whether periods are
    // quarters. Oldest first, equal dates by arrival.
    ConversationSnippetStore kept() const;

  private:
    struct Entry {
        std::string text;
        Instant date;
        bool isDM = false;
        double partialScore = 0;
        SnippetArrival arrival;
        double score = 0;
        int holders = 0;  // the month and the week that still rank it among their best
    };
    // Highest score first; equal scores as the periods order them.
    struct Rank {
        double score;
        Instant date;
        SnippetArrival arrival;
        bool operator<(const Rank& other) const;
    };
    struct Best {
        size_t limit;
        std::vector<std::pair<Rank, uint64_t>> entries;  // best first
    };

    bool enter(Best& best, const Rank& rank, uint64_t id);
    void release(uint64_t id);
    void noteBounds(const SnippetView& snippet);

    UserCalendar calendar_;
    ContactNameMatcher names_;
    std::map<uint64_t, Entry> entries_;
    uint64_t nextId_ = 0;
    std::map<Instant, Best> months_;
    std::map<std::pair<Instant, int>, Best> weeks_;  // by month and week
    bool noteMentions_ = false;
    std::vector<bool> mentioned_;
    std::optional<ConversationSnippet> earliest_;
    std::optional<ConversationSnippet> latest_;
};

}  // namespace vibeloom::inline life_analysis
