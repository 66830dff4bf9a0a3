#include "life_analysis/sample_candidate_filter.h"

#include <algorithm>

#include "life_analysis/period_samples.h"
#include "life_analysis/time_periods.h"

namespace vibeloom::inline life_analysis {
namespace {

constexpr size_t kBestOfEveryWeek = 2;
constexpr int kAlwaysKept = 1 << 20;  // more holders than can ever let go

}  // namespace

SampleCandidateFilter::SampleCandidateFilter(const std::vector<std::string>& contactNames)
    : names_(contactNames) {}

// Among equal scores the periods take the snippet that sorts first: the
// earlier date, then the earlier arrival.
bool SampleCandidateFilter::Rank::operator<(const Rank& other) const {
    if (score != other.score)
        return score > other.score;
    if (date != other.date)
        return date < other.date;
    return arrival < other.arrival;
}

void SampleCandidateFilter::offer(const SnippetView& snippet, SnippetArrival arrival) {
    noteBounds(snippet);
    const uint64_t id = nextId_++;
    const auto store = [&](int holders, double score) {
        entries_.emplace(id, Entry{std::string(snippet.text), snippet.date, snippet.isDM,
                                   snippet.partialScore.value_or(0), arrival, score, holders});
    };
    const std::optional<UserCalendar::Day> day =
        isSampleCandidate(snippet) ? calendar_.day(snippet.date) : std::nullopt;
    if (!day) {
        // Never a sample, yet it may be the only snippet of its period.
        store(kAlwaysKept, 0);
        return;
    }
    const double score = sampleScore(snippet, names_);
    if (noteMentions_ && names_.foundIn(snippet.text))
        names_.collectFound(snippet.text, mentioned_);
    const Rank rank{score, snippet.date, arrival};
    Best& month = months_.try_emplace(day->monthStart, Best{kSamplesPerPeriod, {}}).first->second;
    const std::pair weekKey{day->monthStart, sampleWeek(*day)};
    Best& week = weeks_.try_emplace(weekKey, Best{kBestOfEveryWeek, {}}).first->second;
    // Most snippets rank below both lists once they are full: not copied at all.
    const auto fits = [&](const Best& best) {
        return best.entries.size() < best.limit ||
               (!best.entries.empty() && rank < best.entries.back().first);
    };
    if (!fits(month) && !fits(week))
        return;
    // Stored first, so that entering may push out and release others.
    store(0, score);
    Entry& entry = entries_.at(id);
    entry.holders += enter(month, rank, id) ? 1 : 0;
    entry.holders += enter(week, rank, id) ? 1 : 0;
    if (entry.holders == 0)
        entries_.erase(id);
}

// Whether `id` is now among the best; the one it pushes out is released.
bool SampleCandidateFilter::enter(Best& best, const Rank& rank, uint64_t id) {
    const auto at = std::upper_bound(best.entries.begin(), best.entries.end(), rank,
                                     [](const Rank& r, const auto& e) { return r < e.first; });
    if (best.entries.size() == best.limit && at == best.entries.end())
        return false;
    best.entries.insert(at, {rank, id});
    if (best.entries.size() > best.limit) {
        const uint64_t out = best.entries.back().second;
        best.entries.pop_back();
        release(out);
    }
    return true;
}

void SampleCandidateFilter::release(uint64_t id) {
    const auto found = entries_.find(id);
    if (found != entries_.end() && --found->second.holders == 0)
        entries_.erase(found);
}

bool SampleCandidateFilter::mentionsOnly(const std::vector<std::string>& names) const {
    const std::optional<std::vector<bool>> allowed = names_.marksOf(names);
    if (!allowed)
        return false;
    for (size_t i = 0; i < mentioned_.size(); ++i) {
        if (mentioned_[i] && !(*allowed)[i])
            return false;
    }
    return true;
}

void SampleCandidateFilter::noteBounds(const SnippetView& snippet) {
    // Snippets mostly come in date order, so the latest changes with nearly
    // every one: its text is written over in place.
    const auto copyTo = [&](std::optional<ConversationSnippet>& bound) {
        if (!bound)
            bound.emplace();
        bound->text.assign(snippet.text);
        bound->date = snippet.date;
        bound->isDM = snippet.isDM;
        bound->partialScore = snippet.partialScore;
    };
    if (!earliest_ || snippet.date < earliest_->date)
        copyTo(earliest_);
    if (!latest_ || latest_->date < snippet.date)
        copyTo(latest_);
}

ConversationSnippetStore SampleCandidateFilter::kept() const {
    std::vector<const Entry*> order;
    order.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) order.push_back(&entry);
    std::sort(order.begin(), order.end(), [](const Entry* a, const Entry* b) {
        return a->date < b->date || (a->date == b->date && a->arrival < b->arrival);
    });
    ConversationSnippetStore store;
    const auto hasDate = [&](Instant date) {
        return std::any_of(order.begin(), order.end(),
                           [&](const Entry* e) { return e->date == date; });
    };
    // A bound let go is outranked wherever it stands, so only its date counts.
    if (earliest_ && !hasDate(earliest_->date)) {
        store.addCopy(SnippetView{earliest_->text, earliest_->date, earliest_->isDM,
                                  earliest_->partialScore});
    }
    for (const Entry* e : order)
        store.addCopy(SnippetView{e->text, e->date, e->isDM, e->partialScore});
    if (latest_ && !hasDate(latest_->date) && (!earliest_ || latest_->date != earliest_->date)) {
        store.addCopy(
            SnippetView{latest_->text, latest_->date, latest_->isDM, latest_->partialScore});
    }
    return store;
}

}  // namespace vibeloom::inline life_analysis
