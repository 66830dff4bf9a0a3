/*
 * Reads streaks and the busiest day out of per-day message counts. Both go through days(), which
 * on its first call sorts the collected entries and merges repeated days, then returns the same
 * list from there on. A day added after that call would be neither sorted nor merged.
 */
#include "activity/daily_counts.h"

#include <algorithm>
#include <chrono>

namespace vibeloom::inline activity {

const std::vector<DailyCounts::Day>& DailyCounts::days() {
    if (settled_)
        return days_;
    settled_ = true;
    // Entries already ascending and unique are kept as they are, without a sort or a copy.
    if (std::is_sorted(days_.begin(), days_.end()) &&
        std::adjacent_find(days_.begin(), days_.end(), [](const Day& a, const Day& b) {
            return a.first == b.first;
        }) == days_.end())
        return days_;
    std::sort(days_.begin(), days_.end());
    std::vector<Day> merged;
    // Sorting has made equal days adjacent: (5,2), (6,1), (5,3) becomes (5,5), (6,1).
    for (const Day& day : days_) {
        if (!merged.empty() && merged.back().first == day.first)
            merged.back().second += day.second;
        else
            merged.push_back(day);
    }
    days_ = std::move(merged);
    return days_;
}

int64_t DailyCounts::longestStreak() {
    int64_t longest = 0, current = 0, previous = 0;
    for (const auto& [day, messages] : days()) {
        // Days 3, 4 and 6 give runs of 1, 2 and 1, so the longest is 2.
        current = (current > 0 && day == previous + 1) ? current + 1 : 1;
        longest = std::max(longest, current);
        previous = day;
    }
    return longest;
}

std::optional<BusiestDay> DailyCounts::busiest() {
    const auto& all = days();
    // max_element keeps the first of equal maxima: the earliest day.
    const auto best = std::max_element(
        all.begin(), all.end(), [](const Day& a, const Day& b) { return a.second < b.second; });
    if (best == all.end())
        return std::nullopt;
    return BusiestDay{dateOfDay(best->first), best->second};
}

// Day numbers count from 1970-01-01 as day 0, so 19791 is 2024-03-09.
ActivityDate dateOfDay(int64_t day) {
    using namespace std::chrono;
    const year_month_day date{sys_days{days{day}}};
    return {static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day())};
}

}  // namespace vibeloom::inline activity
