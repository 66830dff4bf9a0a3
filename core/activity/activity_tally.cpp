/*
 * Turns a stream of messages, each a member index and an instant, into the figures of a chat.
 * Adding a row updates the counts of its member and of the whole chat, and compares the row with
 * the one before it, which is why the order of rows matters. The result is worked out once all
 * rows are in: members are listed and sorted first, then the months are built, because each month
 * lists its members in that finished order.
 */
#include "activity/activity_tally.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <stdexcept>

namespace vibeloom::inline activity {
namespace {

// Numbers months in one unbroken run, so a range of months is a plain subtraction: 2023-12 gives
// 2023 * 12 + 11 = 24287 and 2024-01 gives 24288.
int64_t monthOfDay(int64_t day) {
    const ActivityDate date = dateOfDay(day);
    return int64_t{date.year} * 12 + (date.month - 1);
}

// The inverse of monthOfDay(): 24290 gives year 2024 and, from the remainder 2, month 3.
ActivityMonth monthAt(int64_t index) {
    ActivityMonth month;
    // Floor division, so months before year 0 stay in order.
    const int64_t year = index >= 0 ? index / 12 : -((-index + 11) / 12);
    month.year = static_cast<int>(year);
    // With the floored year the remainder is 0 to 11 for negative indexes too: -1 gives year -1
    // and month -1 + 12 + 1 = 12.
    month.month = static_cast<unsigned>(index - year * 12 + 1);
    return month;
}

// The month's entry in `months`, which start at month `first`. The dates
// are bounded where they are read, so a month outside is a fault here and
// must never turn into a write out of bounds.
ActivityMonth& monthEntry(std::vector<ActivityMonth>& months, int64_t first, int64_t month) {
    if (month < first || month - first >= static_cast<int64_t>(months.size()))
        throw std::logic_error("A day of the activity lies outside its months");
    return months[static_cast<size_t>(month - first)];
}

// Message dates span a century (store/message_date.h); more months than
// that, in any time zone, can only come from instants that were never dates.
constexpr int64_t kMostMonths = 12 * 102;

}  // namespace

void ActivityTally::add(size_t member, double unixSeconds) {
    // An index may skip ahead; the members in between are created with no messages, and result()
    // leaves them out.
    if (member >= members_.size())
        members_.resize(member + 1);
    Member& row = members_[member];
    const LocalTime local = clock_.at(unixSeconds);
    ++row.messages;
    row.days.add(local.day);
    chatDays_.add(local.day);
    ++heatmap_[local.weekday][local.hour];

    // For the first row this gap is measured from 0 and means nothing, so both tests below look at
    // messages_ as well. The two limits overlap: a gap of 30,000 seconds after another member's
    // row starts a conversation and also counts as a reply.
    const double gap = unixSeconds - previousSeconds_;
    if (messages_ == 0 || gap >= kConversationGapSeconds)
        ++row.conversationsStarted;
    // Only the first row after another member's is a reply. With A at 0 s and B at 60 s and 90 s,
    // B gets the single value 60.
    if (messages_ > 0 && previousMember_ != member && gap <= kReplyWindowSeconds)
        row.replySeconds.push_back(gap);
    // Updated last, since the tests above need the previous row's values.
    ++messages_;
    previousSeconds_ = unixSeconds;
    previousMember_ = member;
}

std::optional<double> median(std::vector<double>& values) {
    if (values.empty())
        return std::nullopt;
    const size_t middle = values.size() / 2;
    // Avoids a full sort: afterwards nothing before the middle is larger than it, so the largest
    // of that front part is the lower of the two middle values. For 10, 40, 20, 30 the upper is
    // 30, the lower 20 and the median 25.
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + middle);
    return (lower + upper) / 2;
}

ChatActivity ActivityTally::result(const std::vector<std::string>& names) {
    if (names.size() < members_.size())
        throw std::invalid_argument("Every member of the activity needs a name");
    ChatActivity activity;
    activity.heatmap = heatmap_;
    activity.messages = messages_;
    activity.activeDays = static_cast<int64_t>(chatDays_.days().size());
    activity.longestStreakDays = chatDays_.longestStreak();
    activity.busiestDay = chatDays_.busiest();
    for (size_t i = 0; i < members_.size(); ++i) {
        Member& member = members_[i];
        // Besides hiding unused indexes, this ensures that busiest() has a day to give where it is
        // dereferenced below.
        if (member.messages == 0)
            continue;
        MemberActivity out;
        out.name = names[i];
        out.messages = member.messages;
        out.conversationsStarted = member.conversationsStarted;
        out.medianReplySeconds = median(member.replySeconds);
        out.longestStreakDays = member.days.longestStreak();
        out.busiestDay = *member.days.busiest();
        activity.members.push_back(std::move(out));
    }
    std::sort(activity.members.begin(), activity.members.end(),
              [](const MemberActivity& a, const MemberActivity& b) {
                  if (a.messages != b.messages)
                      return a.messages > b.messages;
                  return a.name < b.name;  // UTF-8 byte order is code-point order
              });
    addMonths(activity, names);
    return activity;
}

void ActivityTally::addMonths(ChatActivity& activity, const std::vector<std::string>& names) {
    const auto& chatDays = chatDays_.days();
    if (chatDays.empty())
        return;
    const int64_t first = monthOfDay(chatDays.front().first);
    const int64_t last = monthOfDay(chatDays.back().first);
    // Checked before the reserve and the loop, whose memory and time grow with the range.
    if (last < first || last - first >= kMostMonths)
        throw std::logic_error("The activity's days span no month range it can list");
    activity.months.reserve(static_cast<size_t>(last - first + 1));
    for (int64_t index = first; index <= last; ++index) activity.months.push_back(monthAt(index));
    for (const auto& [day, messages] : chatDays)
        monthEntry(activity.months, first, monthOfDay(day)).total += messages;

    // Members in the result's order, so every month lists them alike.
    std::map<std::string_view, size_t> indexByName;
    // The keys are views into `names`, which outlives this map. A repeated name would keep only
    // its first index, so names must be distinct.
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i].messages > 0)
            indexByName.emplace(names[i], i);
    for (const MemberActivity& member : activity.members) {
        const size_t index = indexByName.at(member.name);
        int64_t month = -1;
        // Days ascend, so those of one month lie together: a change of month opens a new pair for
        // this member, and further days add to that last pair. Two messages on March 30, one on
        // March 31 and four on April 1 give March 3 and April 4.
        for (const auto& [day, messages] : members_[index].days.days()) {
            const int64_t m = monthOfDay(day);
            auto& byMember = monthEntry(activity.months, first, m).byMember;
            if (m != month)
                byMember.emplace_back(member.name, 0);
            byMember.back().second += messages;
            month = m;
        }
    }
}

}  // namespace vibeloom::inline activity
