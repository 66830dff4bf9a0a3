#pragma once
// The life analysis's condensed history: months (quarters for a history of
// 25 months or more), the latest 48, each with its best snippets as samples.
#include <string>
#include <vector>

#include "life_analysis/contact_name_matcher.h"
#include "life_analysis/conversation_snippet_store.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/user_calendar.h"

namespace vibeloom::inline life_analysis {

inline constexpr size_t kMaxTimePeriods = 48;
inline constexpr int kQuarterlySpanMonths = 25;
inline constexpr size_t kSampleCharacters = 650;

// snippets sorted by date, oldest first; contactNames are the display names
// whose mention earns a snippet a bonus. Periods come oldest first; fewer
// than two snippets give none. Calendar fields are the user's (ICU's default
// time zone and locale).
std::vector<TimePeriod> timePeriodsOfStore(const ConversationSnippetStore& snippets,
                                           const std::vector<std::string>& contactNames);
// The same over snippets that own their texts.
std::vector<TimePeriod> timePeriods(const std::vector<ConversationSnippet>& snippets,
                                    const std::vector<std::string>& contactNames);

// Whether a snippet may be a sample at all: neither a lone attachment
// placeholder nor only white space.
bool isSampleCandidate(const SnippetView& snippet);
// What ranks the samples of a period.
double sampleScore(const SnippetView& snippet, const life_analysis::ContactNameMatcher& names);
// The week a period picks its best two snippets from.
int sampleWeek(const life_analysis::UserCalendar::Day& day);

}  // namespace vibeloom::inline life_analysis
