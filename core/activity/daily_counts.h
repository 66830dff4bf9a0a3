#pragma once
// Messages per local day for one member or the whole chat, collected in the
// order the messages come (by instant, so days rarely go back: only when a
// clock change crosses midnight) and read once all are in.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "activity/chat_activity.h"

namespace vibeloom::inline activity {

class DailyCounts {
  public:
    using Day = std::pair<int64_t, int64_t>;  // local day number, messages

    void add(int64_t day) {
        if (!days_.empty() && days_.back().first == day)
            ++days_.back().second;
        else
            days_.push_back({day, 1});
    }

    // Ascending days, each once. Call after the last add().
    const std::vector<Day>& days();

    // The most consecutive days with messages.
    int64_t longestStreak();
    // The day with the most messages, the earliest on ties; none when empty.
    std::optional<BusiestDay> busiest();

  private:
    std::vector<Day> days_;
    bool settled_ = false;
};

// The civil date of a local day number.
ActivityDate dateOfDay(int64_t day);

}  // namespace vibeloom::inline activity
