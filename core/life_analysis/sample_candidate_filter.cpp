/*
 * Screens snippets one at a time while the history is read: keep scores each candidate, compares
 * it with the running top scores of its month and of its week, and tells the caller whether to
 * hold on to it. The earliest and latest snippets are copied aside whatever the verdict, so
 * droppedBounds gives its full answer only after the last call to keep.
 */
#include "life_analysis/sample_candidate_filter.h"

#include <algorithm>

#include "life_analysis/period_samples.h"
#include "life_analysis/time_periods.h"

namespace vibeloom::inline life_analysis {
namespace {

constexpr size_t kBestOfEveryWeek = 2;

}  // namespace

SampleCandidateFilter::SampleCandidateFilter(const std::vector<std::string>& contactNames)
    : names_(contactNames) {}

// A list still below its limit outranks nothing, and a tie does not count: with limit 2 and scores
// 4 and 7, a 3 is outranked but a 4 is not.
bool SampleCandidateFilter::TopScores::outrank(double score) const {
    return scores_.size() == limit_ && scores_.front() > score;
}

void SampleCandidateFilter::TopScores::add(double score) {
    if (scores_.size() == limit_) {
        if (scores_.front() >= score)
            return;
        // Scores are in ascending order, so the front is the one to displace: 5 added to a full 4
        // and 7 leaves 5 and 7.
        scores_.erase(scores_.begin());
    }
    scores_.insert(std::lower_bound(scores_.begin(), scores_.end(), score), score);
}

bool SampleCandidateFilter::keep(const SnippetView& snippet) {
    const bool kept = !outranked(snippet);
    noteBounds(snippet, kept);
    return kept;
}

std::vector<ConversationSnippet> SampleCandidateFilter::droppedBounds() const {
    std::vector<ConversationSnippet> dropped;
    if (earliest_ && !earliest_->kept)
        dropped.push_back(earliest_->snippet);
    // Only the date matters: one snippet sets both ends when all share it.
    if (latest_ && !latest_->kept && latest_->snippet.date != earliest_->snippet.date)
        dropped.push_back(latest_->snippet);
    return dropped;
}

bool SampleCandidateFilter::outranked(const SnippetView& snippet) {
    if (!PersonalityStatsRepository::isSampleCandidate(snippet))
        return false;
    const std::optional<UserCalendar::Day> day = calendar_.day(snippet.date);
    if (!day)
        return false;
    const double score = PersonalityStatsRepository::sampleScore(snippet, names_);
    TopScores& month = months_.try_emplace(day->monthStart, kSamplesPerPeriod).first->second;
    const std::pair weekKey{day->monthStart, PersonalityStatsRepository::sampleWeek(*day)};
    TopScores& week = weeks_.try_emplace(weekKey, kBestOfEveryWeek).first->second;
    // Both lists must beat the score, since a snippet that is weak for its month may still be
    // second best of a quiet week.
    const bool beaten = month.outrank(score) && week.outrank(score);
    month.add(score);
    week.add(score);
    return beaten;
}

void SampleCandidateFilter::noteBounds(const SnippetView& snippet, bool kept) {
    const auto bound = [&] {
        return Bound{ConversationSnippet{std::string(snippet.text), snippet.date, snippet.isDM,
                                         snippet.partialScore},
                     kept};
    };
    // Strict comparisons keep the first snippet read of a shared date, and the text is copied only
    // when a bound moves.
    if (!earliest_ || snippet.date < earliest_->snippet.date)
        earliest_ = bound();
    if (!latest_ || latest_->snippet.date < snippet.date)
        latest_ = bound();
}

}  // namespace vibeloom::inline life_analysis
