#pragma once
// The rhythm of a chat, worked out row by row. Rows must be added in the
// order of their instants (equal instants in any fixed order); members are
// small indexes the caller names at the end.
#include <cstdint>
#include <string>
#include <vector>

#include "activity/chat_activity.h"
#include "activity/daily_counts.h"
#include "activity/local_clock.h"

namespace vibeloom::inline activity {

class ActivityTally {
  public:
    // A row at least this long after the previous one starts a conversation.
    static constexpr double kConversationGapSeconds = 21'600;
    // A row at most this long after another member's answers it.
    static constexpr double kReplyWindowSeconds = 43'200;

    explicit ActivityTally(LocalClock& clock) : clock_(clock) {}

    void add(size_t member, double unixSeconds);

    // Everything but the emoji; names[i] names member i: every index added
    // has a name, and no two members share one. Throws std::logic_error for
    // days that span more months than message dates can.
    ChatActivity result(const std::vector<std::string>& names);

  private:
    struct Member {
        int64_t messages = 0;
        int64_t conversationsStarted = 0;
        std::vector<double> replySeconds;
        DailyCounts days;
    };

    void addMonths(ChatActivity& activity, const std::vector<std::string>& names);

    LocalClock& clock_;
    std::vector<Member> members_;
    DailyCounts chatDays_;
    ChatActivity::Heatmap heatmap_{};
    int64_t messages_ = 0;
    double previousSeconds_ = 0;
    size_t previousMember_ = 0;
};

// The median of the values (the mean of the middle two for an even count);
// none for no values. Reorders them.
std::optional<double> median(std::vector<double>& values);

}  // namespace vibeloom::inline activity
