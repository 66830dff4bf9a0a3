#pragma once
// When a chat lives: its messages per month, per weekday and hour, who starts
// its conversations and who answers how fast, its streaks and busiest days,
// and the emoji it is made of. Plain values, ready to show or print.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vibeloom::inline activity {

// A local calendar day.
struct ActivityDate {
    int year = 0;
    unsigned month = 1;  // 1...12
    unsigned day = 1;    // 1...31

    // "2024-03-09"
    std::string isoText() const;
    bool operator==(const ActivityDate&) const = default;
};

struct BusiestDay {
    ActivityDate date;
    int64_t messages = 0;

    bool operator==(const BusiestDay&) const = default;
};

struct ActivityMonth {
    int year = 0;
    unsigned month = 1;  // 1...12
    int64_t total = 0;
    // Members with messages this month, in the order of ChatActivity::members.
    std::vector<std::pair<std::string, int64_t>> byMember;

    // "2024-03"
    std::string isoText() const;
};

struct MemberActivity {
    std::string name;
    int64_t messages = 0;
    int64_t conversationsStarted = 0;
    // Median seconds to answer another member; none when the member never did.
    std::optional<double> medianReplySeconds;
    int64_t longestStreakDays = 0;
    BusiestDay busiestDay;  // a member has at least one message
};

struct EmojiCount {
    std::string emoji;  // one extended grapheme cluster, UTF-8
    int64_t count = 0;
};

struct ChatActivity {
    static constexpr int kWeekdays = 7;  // Monday first
    static constexpr int kHours = 24;    // local hours 0...23
    using Heatmap = std::array<std::array<int64_t, kHours>, kWeekdays>;

    // Every month from the first message's to the last's, empty ones included.
    std::vector<ActivityMonth> months;
    Heatmap heatmap{};
    int64_t messages = 0;
    int64_t activeDays = 0;
    int64_t longestStreakDays = 0;
    std::optional<BusiestDay> busiestDay;  // none without messages
    // Most messages first, then names in code-point order.
    std::vector<MemberActivity> members;
    // At most ten, most used first, then in UTF-8 byte order.
    std::vector<EmojiCount> emoji;
};

}  // namespace vibeloom::inline activity
