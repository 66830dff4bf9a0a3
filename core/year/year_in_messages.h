#pragma once
// The user's year in messages: every chat, groups and one-to-one, read as
// the rest of the core reads them (no system, unsent or deleted rows;
// tapbacks of the six kinds counted apart from messages), in the user's
// local time. Plain values, ready to show or print.
//
// People are the other members of one-to-one chats, one per contact name
// (their handles merged), both directions counted; group chats count in the
// totals and the group list but not in a person's messages, because a group
// message is not written to anyone in particular.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activity/chat_activity.h"
#include "contacts/display_names.h"
#include "stats/stats_period.h"
#include "store/messages_source.h"

namespace vibeloom::inline year {

struct YearTotals {
    int64_t messagesSent = 0;
    int64_t messagesReceived = 0;
    int64_t tapbacksGiven = 0;
    int64_t tapbacksReceived = 0;
    int64_t peopleWrittenWith = 0;  // people with a one-to-one message either way
    int64_t groupChatsActive = 0;   // group chats with a message
    int64_t activeDays = 0;         // local days with a message sent or received
    int64_t longestStreakDays = 0;
};

struct YearMonth {
    int year = 0;
    unsigned month = 1;  // 1...12
    int64_t sent = 0;
    int64_t received = 0;

    // "2024-03"
    std::string isoText() const;
};

struct YearPerson {
    std::string name;
    int64_t sent = 0;
    int64_t received = 0;
    // Median seconds they take to answer you, and you them (an answer comes
    // within twelve hours of the other side's message); none without one.
    std::optional<double> medianTheirReplySeconds;
    std::optional<double> medianYourReplySeconds;
};

struct YearGroupChat {
    int64_t chatId = 0;  // the chat with the most messages of those merged
    std::string title;
    int64_t messages = 0;
    int64_t sent = 0;  // yours
};

struct FirstContact {
    std::string name;
    activity::ActivityDate date;  // your first message to them
};

struct YearInMessages {
    static constexpr size_t kTopPeople = 10;
    static constexpr size_t kTopGroupChats = 5;
    static constexpr size_t kTopEmoji = 10;
    static constexpr int kNightEndHour = 5;  // messages sent 00:00-04:59 are sent at night

    StatsPeriod period;
    YearTotals totals;
    // For a year its twelve months; for the last twelve months every month
    // they touch; for all time the first message's month to the last's.
    std::vector<YearMonth> months;
    // Messages sent, Monday first, local hours 0...23.
    activity::ChatActivity::Heatmap sentHeatmap{};
    // Most messages sent and received; the earliest on ties.
    std::optional<activity::BusiestDay> busiestDay;
    // Share of messages sent at night, 0...1; none without messages sent.
    std::optional<double> nightShare;
    // Most messages exchanged first, then names in code-point order.
    std::vector<YearPerson> people;
    // Most messages first, then titles in code-point order.
    std::vector<YearGroupChat> groupChats;
    // Your emoji, most used first, then in UTF-8 byte order.
    std::vector<activity::EmojiCount> emoji;
    // People your first message to ever falls in the period, earliest first.
    std::vector<FirstContact> firstContacts;
};

// The year in the source's history, people named through `names`. timeZoneId
// is an Olson id (empty: the user's zone). Throws DomainError 9400 when the store cannot be opened,
// 9401/9402/9403 when the chats, rows or earlier-contacts statement cannot
// be prepared; a damaged file fails as its step does.
YearInMessages yearInMessages(const MessagesSource& source, const DisplayNames& names,
                              const StatsPeriod& period, const std::string& timeZoneId = {});

}  // namespace vibeloom::inline year
