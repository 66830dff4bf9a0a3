/*
 * Condenses date-sorted snippets into labelled months or quarters, each with a few shortened
 * snippets as samples. Both public entry points wrap their storage in a position-to-view function
 * and share one path: the span between the first and last date picks the period length, positions
 * are grouped by period start, and each group is filtered, scored and handed to samplePositions.
 * One UserCalendar serves the whole run, so days worked out while grouping are found again when
 * week numbers are needed.
 */
#include "life_analysis/time_periods.h"

#include <unicode/utf8.h>

#include <functional>
#include <map>
#include <optional>

#include "life_analysis/contact_name_matcher.h"
#include "life_analysis/life_analysis_dates.h"
#include "life_analysis/period_samples.h"
#include "life_analysis/snippet_scoring.h"
#include "life_analysis/user_calendar.h"
#include "text/grapheme_prefix.h"
#include "text/text_terms.h"

namespace vibeloom::inline life_analysis {
namespace {

using life_analysis::ScoredSnippet;
using life_analysis::UserCalendar;

// Snippet positions of each period, keyed by the period's start.
using PeriodMembers = std::map<Instant, std::vector<size_t>>;

// The snippet at a position, whichever way the snippets are kept.
using SnippetAt = std::function<SnippetView(size_t position)>;

PeriodMembers groupIntoPeriods(size_t count, const SnippetAt& snippetAt, UserCalendar& calendar,
                               bool quarterly) {
    // Keyed by start, so iteration runs oldest first and erasing from the front drops the oldest:
    // of 50 months, the first 2 go. Only periods that hold a snippet exist, so empty months do not
    // count toward the limit.
    PeriodMembers periods;
    std::vector<size_t>* current = nullptr;  // sorted input mostly stays in one period
    Instant currentStart;
    for (size_t i = 0; i < count; ++i) {
        const std::optional<UserCalendar::Day> day = calendar.day(snippetAt(i).date);
        if (!day)
            continue;  // no period start can be formed
        const Instant start = quarterly ? day->quarterStart : day->monthStart;
        // currentStart means nothing until current is set. The pointer survives later insertions
        // because std::map never moves its nodes.
        if (!current || start != currentStart) {
            current = &periods[start];
            currentStart = start;
        }
        current->push_back(i);
    }
    while (periods.size() > kMaxTimePeriods) periods.erase(periods.begin());
    return periods;
}

// Empty once white space (not line breaks) is trimmed.
bool trimsToNothing(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past one code point and makes c negative for malformed UTF-8, which
        // counts as content here. An empty text skips the loop and trims to nothing.
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || !text::isWhiteSpace(static_cast<char32_t>(c)))
            return false;
    }
    return true;
}

std::vector<std::string> samplesOf(const SnippetAt& snippetAt, const std::vector<size_t>& members,
                                   UserCalendar& calendar,
                                   const life_analysis::ContactNameMatcher& names) {
    std::vector<ScoredSnippet> candidates;
    for (size_t position : members) {
        const SnippetView snippet = snippetAt(position);
        if (!isSampleCandidate(snippet))
            continue;
        const std::optional<UserCalendar::Day> day = calendar.day(snippet.date);
        const int week = day ? sampleWeek(*day) : 0;
        // The first field is the index within candidates, not within members: if the second of
        // three members is skipped, the third gets 1. The positions chosen below are looked up in
        // candidates.
        candidates.push_back(ScoredSnippet{candidates.size(), snippet.text, snippet.date,
                                           sampleScore(snippet, names), week});
    }
    std::vector<std::string> samples;
    for (size_t position : life_analysis::samplePositions(candidates)) {
        // Scoring saw the whole text; the cut comes only now, for the chosen snippets.
        samples.emplace_back(text::graphemePrefix(candidates[position].text, kSampleCharacters));
    }
    return samples;
}

std::vector<TimePeriod> periodsOf(size_t count, const SnippetAt& snippetAt,
                                  const std::vector<std::string>& contactNames) {
    if (count < 2)
        return {};
    UserCalendar calendar;
    // Relies on the sort, as only the two end dates are compared. From 15 January 2020 to 15
    // February 2022 is 25 months and gives quarters; one day less gives 24 and stays monthly.
    const bool quarterly =
        calendar.wholeMonthsBetween(snippetAt(0).date, snippetAt(count - 1).date) >=
        kQuarterlySpanMonths;
    const life_analysis::ContactNameMatcher names(contactNames);
    std::vector<TimePeriod> periods;
    for (const auto& [start, members] : groupIntoPeriods(count, snippetAt, calendar, quarterly)) {
        periods.push_back(TimePeriod{quarterly ? quarterLabel(start) : monthYearLabel(start),
                                     samplesOf(snippetAt, members, calendar, names)});
    }
    return periods;
}

}  // namespace

bool isSampleCandidate(const SnippetView& snippet) {
    return snippet.text != text::kAttachmentPlaceholderUtf8 && !trimsToNothing(snippet.text);
}

double sampleScore(const SnippetView& snippet, const life_analysis::ContactNameMatcher& names) {
    // A stored partial score saves measuring the text again. It must exclude the contact bonus and
    // the one-to-one factor, which are applied below: a partial 10 with a contact named in a
    // one-to-one chat becomes (10 + 5) × 3 = 45.
    const double partial = snippet.partialScore ? *snippet.partialScore
                                                : life_analysis::partialSnippetScore(snippet.text);
    return life_analysis::completeSnippetScore(
        partial, !names.empty() && names.foundIn(snippet.text), snippet.isDM);
}

// Week 7 of 2024 gives 202407. Under ISO week rules 30 December 2024 lies in week 1 and gives
// 202401, like early January 2024, but the two never share a month or quarter, and weeks are
// compared within one period only.
int sampleWeek(const life_analysis::UserCalendar::Day& day) {
    return day.year * 100 + day.weekOfYear;
}

std::vector<TimePeriod> timePeriodsOfStore(const ConversationSnippetStore& store,
                                           const std::vector<std::string>& contactNames) {
    return periodsOf(
        store.snippets.size(), [&](size_t position) { return store.view(position); }, contactNames);
}

std::vector<TimePeriod> timePeriods(const std::vector<ConversationSnippet>& snippets,
                                    const std::vector<std::string>& contactNames) {
    return periodsOf(
        snippets.size(),
        [&](size_t position) {
            const ConversationSnippet& s = snippets[position];
            return SnippetView{s.text, s.date, s.isDM, s.partialScore};
        },
        contactNames);
}

}  // namespace vibeloom::inline life_analysis
