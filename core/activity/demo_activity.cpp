/*
 * Invents the demo chat's activity by simulation and runs it through the same ActivityTally as
 * real chats. The demo data fixes how many messages each member wrote; seeded dice shuffle the
 * writers and place conversations day by day until every message is used. Since all draws come
 * from one sequence, adding, removing or moving a draw changes the results of those after it.
 */
#include "activity/demo_activity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "activity/activity_tally.h"
#include "demo/demo_data.h"

namespace vibeloom::inline activity::demo_activity {
namespace {

// A fixed sequence (splitmix64), the same on every platform and run.
class DemoDice {
  public:
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0...bound-1
    int64_t below(int64_t bound) {
        // The bound must be positive, as zero would divide by zero.
        return static_cast<int64_t>(next() % static_cast<uint64_t>(bound));
    }

  private:
    uint64_t state_ = 20250303;
};

// 2025-03-03 00:00 UTC, a Monday.
constexpr double kFirstDay = 1740960000;
constexpr double kDay = 86'400;

// How likely a conversation starts at each hour: quiet nights, busy evenings.
constexpr std::array<int, 24> kHourWeights{1, 1, 0, 0, 0, 0, 1, 3,  5,  6,  6, 5,
                                           7, 6, 5, 5, 6, 7, 9, 11, 12, 10, 6, 3};

// Picks an hour with a chance proportional to its weight by subtracting weights until the pick
// turns negative. A pick of 2 becomes 1 after hour 0, 0 after hour 1, stays 0 through the zero
// weights of hours 2 to 5 and turns negative at hour 6. Hours of weight zero are therefore never
// chosen.
int weightedHour(DemoDice& dice) {
    int total = 0;
    for (int weight : kHourWeights) total += weight;
    int64_t pick = dice.below(total);
    for (int hour = 0; hour < 24; ++hour) {
        pick -= kHourWeights[hour];
        if (pick < 0)
            return hour;
    }
    return 23;
}

// Every message's writer, in a shuffled order.
std::vector<size_t> shuffledWriters(DemoDice& dice) {
    std::vector<size_t> writers;
    const auto& counts = demo::demoMessageCounts();
    for (size_t member = 0; member < counts.size(); ++member)
        writers.insert(writers.end(), static_cast<size_t>(counts[member].second), member);
    // A Fisher-Yates shuffle from the end: each step swaps the last open place with one drawn from
    // 0 to i - 1, so each member's message count is kept.
    for (size_t i = writers.size(); i > 1; --i)
        std::swap(writers[i - 1],
                  writers[static_cast<size_t>(dice.below(static_cast<int64_t>(i)))]);
    return writers;
}

ChatActivity computeDemo() {
    DemoDice dice;
    const std::vector<size_t> writers = shuffledWriters(dice);
    // A fixed zone keeps the demo's days and hours independent of the user's own.
    LocalClock clock("UTC");
    ActivityTally tally(clock);
    size_t written = 0;
    double at = kFirstDay;  // never earlier than the message before
    for (double day = kFirstDay; written < writers.size(); day += kDay) {
        // Roughly two days in five are quiet.
        const int64_t conversations = dice.below(5) < 2 ? 0 : 1 + dice.below(2);
        for (int64_t c = 0; c < conversations && written < writers.size(); ++c) {
            // A day's second conversation may draw an earlier hour than the first, or the last one
            // may have run on past this start. Taking the later time keeps the messages in the
            // order the tally requires.
            at = std::max(
                at, day + weightedHour(dice) * 3600.0 + static_cast<double>(dice.below(3600)));
            const int64_t length = 3 + dice.below(14);
            for (int64_t m = 0; m < length && written < writers.size(); ++m) {
                tally.add(writers[written++], at);
                // Every fourth pause in a conversation may be long, 20 to 1,819 seconds; the
                // others last 20 to 259.
                at += 20 + static_cast<double>(dice.below(m % 4 == 3 ? 1800 : 240));
            }
        }
    }
    std::vector<std::string> names;
    // Names come from the same list, in the same order, as the member indexes in shuffledWriters.
    for (const auto& [name, count] : demo::demoMessageCounts()) names.emplace_back(name);
    ChatActivity activity = tally.result(names);
    // The simulated messages have no texts to count, so the emoji are given outright, already most
    // used first.
    activity.emoji = {{"\U0001F1FA\U0001F1F8", 41},
                      {"\U0001F602", 38},
                      {"\U0001F525", 27},
                      {"\U0001F91D", 22},
                      {"\U0001F44D\U0001F3FB", 17},
                      {"\U0001F30D", 15},
                      {"\u2764\uFE0F", 12},
                      {"\U0001F64F", 9},
                      {"\U0001F389", 7},
                      {"\U0001F1EC\U0001F1E7", 6}};
    return activity;
}

}  // namespace

ChatActivity chatActivity() {
    // Computed on the first call and kept; concurrent first calls wait for the one initialization,
    // and callers get their own copy.
    static const ChatActivity demo = computeDemo();
    return demo;
}

}  // namespace vibeloom::inline activity::demo_activity
