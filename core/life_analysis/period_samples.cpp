/*
 * Picks the snippets that stand for one period, as positions into the caller's list. The best two
 * of each week go in first, which spreads the choice over time; free places are then filled by
 * score alone, and a surplus is cut by score. The result runs from highest score to lowest, with
 * ties in input order.
 */
#include "life_analysis/period_samples.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace vibeloom::inline life_analysis {
namespace {

// Marks a place not yet taken; 0 would not do, since it is a valid position.
constexpr size_t kNone = static_cast<size_t>(-1);

struct WeekBest {
    size_t best = kNone;
    size_t second = kNone;
};

// Positions sorted by score, highest first; equal scores keep their order.
std::vector<size_t> byScore(std::span<const ScoredSnippet> candidates,
                            std::vector<size_t> positions) {
    std::stable_sort(positions.begin(), positions.end(),
                     [&](size_t a, size_t b) { return candidates[a].score > candidates[b].score; });
    return positions;
}

std::vector<bool> bestTwoOfEveryWeek(std::span<const ScoredSnippet> candidates) {
    std::unordered_map<int, WeekBest> weeks;
    for (size_t i = 0; i < candidates.size(); ++i) {
        WeekBest& week = weeks[candidates[i].week];
        const double score = candidates[i].score;
        // Strictly greater: among equal scores the earlier one ranks first.
        if (week.best == kNone || score > candidates[week.best].score) {
            // The old best has to move down before it is overwritten. Scores 3, 5, 4 in one week
            // first give best 3, then best 5 with second 3, then second 4, so positions 1 and 2
            // are selected.
            week.second = week.best;
            week.best = i;
        } else if (week.second == kNone || score > candidates[week.second].score) {
            week.second = i;
        }
    }
    std::vector<bool> selected(candidates.size(), false);
    // The map's order is unspecified, but only flags are set here, so it cannot affect the result.
    // An entry exists only once a candidate was seen, so best always holds a position.
    for (const auto& [key, week] : weeks) {
        selected[week.best] = true;
        if (week.second != kNone)
            selected[week.second] = true;
    }
    return selected;
}

}  // namespace

std::vector<size_t> samplePositions(std::span<const ScoredSnippet> candidates) {
    std::vector<bool> selected = bestTwoOfEveryWeek(candidates);
    size_t count = static_cast<size_t>(std::count(selected.begin(), selected.end(), true));
    if (count < kSamplesPerPeriod) {
        std::vector<size_t> all(candidates.size());
        std::iota(all.begin(), all.end(), size_t{0});
        for (size_t position : byScore(candidates, std::move(all))) {
            if (count == kSamplesPerPeriod)
                break;
            // The ranking covers all candidates, so those already picked for their week are passed
            // over without being counted again.
            if (!selected[position]) {
                selected[position] = true;
                ++count;
            }
        }
    }
    std::vector<size_t> chosen;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (selected[i])
            chosen.push_back(i);
    }
    chosen = byScore(candidates, std::move(chosen));
    // The weekly picks alone can exceed the limit: thirteen weeks with two each make 26. The list
    // is sorted by then, so the cut removes the lowest scores, even if a week loses both of its
    // picks.
    if (chosen.size() > kSamplesPerPeriod)
        chosen.resize(kSamplesPerPeriod);
    return chosen;
}

}  // namespace vibeloom::inline life_analysis
