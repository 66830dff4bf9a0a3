/*
 * Computes a period's message statistics from the Messages store. It first reads the chats into a
 * roster that maps each chat id to a person or a merged group, then feeds the period's rows, in
 * time order, to a YearTally that counts days, months, hours, emoji and answer times in a single
 * pass. At the end the tally ranks people and groups and lists first contacts, leaving out people
 * already written to before the period. The time order is essential, since answer times and first
 * contacts depend on what came earlier.
 */
#include "year/year_in_messages.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "activity/activity_tally.h"
#include "activity/daily_counts.h"
#include "activity/emoji_tally.h"
#include "activity/local_clock.h"
#include "stats/display_name_memo.h"
#include "store/chat_thread.h"
#include "store/message_date.h"
#include "store/message_row_filter.h"
#include "store/messages_store.h"
#include "year/year_sql.h"

namespace vibeloom::inline year {
namespace {

using activity::ActivityTally;
using activity::DailyCounts;
using activity::LocalClock;

// Marks an unset index; no list can grow to this size.
constexpr size_t kNoIndex = static_cast<size_t>(-1);

// Numbers the months without gaps across years, so a plain loop can walk them: December 2025 is
// 2025 * 12 + 11 = 24311, January 2026 is 24312.
int64_t monthIndex(const activity::ActivityDate& date) {
    return int64_t{date.year} * 12 + (date.month - 1);
}

// What a chat is to the year: a one-to-one chat names its person, a group
// chat its merged entry (chats of one identifier are one chat).
struct ChatRole {
    // readRoster sets exactly one of the two. addMessage takes a role without a person to be a
    // group, so a role with neither would index groups with kNoIndex.
    size_t person = kNoIndex;
    size_t group = kNoIndex;
};

// One person's numbers over all one-to-one chats that share a display name. The previous-message
// fields carry the answer tracking from row to row and make sense only while messages arrive in
// time order.
struct PersonTally {
    std::string name;
    int64_t sent = 0;
    int64_t received = 0;
    // Doubles, as the activity keeps them: a float's answer time is off by
    // microseconds and disagrees with the chat's own median.
    std::vector<double> theirReplies;
    std::vector<double> yourReplies;
    bool hasPrevious = false;
    bool previousFromMe = false;
    double previousSeconds = 0;
    // Set by the first message sent in the period and then left alone; firstSentSeconds has a
    // meaning only once this holds a value.
    std::optional<int64_t> firstSentDay;
    double firstSentSeconds = 0;
};

struct GroupTally {
    int64_t messages = 0;
    int64_t sent = 0;
    // Ordered by chat id, which addGroups relies on to settle ties.
    std::map<int64_t, int64_t> messagesByChat;  // the merged chats
};

// The roles hold positions in people and groups, so neither list may be reordered or shortened
// once roles are filled.
struct Roster {
    std::unordered_map<int64_t, ChatRole> roles;
    std::vector<PersonTally> people;
    std::vector<GroupTally> groups;
    // Each group chat's own title: merged chats may have different members.
    std::unordered_map<int64_t, std::string> groupTitles;
};

constexpr int64_t kGroupStyle = 43;
constexpr int64_t kOneToOneStyle = 45;

// A row from the query means the chats' style can be read; readRoster chooses its chat query by
// the answer.
bool hasChatStyle(const Connection& connection) {
    Statement statement =
        Statement::prepare(connection, year_sql::kChatStyleColumn, ErrorCode::yearChatsPrepare);
    return statement.step();
}

// The chat's style says what it is; a group that all but one member left
// stays a group. Without a style, the members tell.
bool isOneToOne(const Statement& chat, size_t members) {
    // A null style, or one that is neither of the two known values, falls through to the member
    // count.
    if (!chat.columnIsNull(3)) {
        const int64_t style = chat.columnInt64(3);
        if (style == kOneToOneStyle)
            return true;
        if (style == kGroupStyle)
            return false;
    }
    return members == 1;
}

// Gathers the handles of each chat first, because the number of members can decide what the chat
// is and the first handle names the person. The chats are then read once, each getting a role that
// points to a new or an existing tally.
Roster readRoster(const Connection& connection, const DisplayNames& displayNames) {
    std::unordered_map<int64_t, std::vector<std::string>> handles;
    {
        Statement statement =
            Statement::prepare(connection, year_sql::kChatHandles, ErrorCode::yearChatsPrepare);
        while (statement.step()) {
            auto& list = handles[statement.columnInt64(0)];
            // Null handles share one name, so several of them in a chat count as a single member.
            std::string handle = statement.columnOptionalText(1).value_or("Unknown");
            // A handle listed twice must count once, or a chat without a style could pass for a
            // group.
            if (std::find(list.begin(), list.end(), handle) == list.end())
                list.push_back(std::move(handle));
        }
    }
    Roster roster;
    DisplayNameMemo names(displayNames);
    std::unordered_map<std::string, size_t> personByName;
    std::unordered_map<std::string, size_t> groupByIdentifier;
    Statement chats = Statement::prepare(
        connection, hasChatStyle(connection) ? year_sql::kChats : year_sql::kChatsWithoutStyle,
        ErrorCode::yearChatsPrepare);
    while (chats.step()) {
        const int64_t id = chats.columnInt64(0);
        const auto found = handles.find(id);
        // A chat without handles gets no role: its messages still count in the totals, months and
        // heatmap, but for no person or group.
        if (found == handles.end())
            continue;
        // Has at least one element, since a map entry is made together with its first handle;
        // front() below depends on it.
        std::vector<std::string>& members = found->second;
        ChatRole role;
        if (isOneToOne(chats, members.size())) {
            const std::string& name = names.displayName(members.front());
            // The size is the index a new person would get. If the name is already there, emplace
            // changes nothing and returns the old entry, so a phone number and an email address
            // with one display name share one tally.
            const auto [entry, added] = personByName.emplace(name, roster.people.size());
            if (added) {
                roster.people.emplace_back();
                roster.people.back().name = name;
            }
            role.person = entry->second;
        } else {
            const std::string identifier = chats.columnText(1);
            const auto [entry, added] = groupByIdentifier.emplace(identifier, roster.groups.size());
            if (added)
                roster.groups.emplace_back();
            role.group = entry->second;
            // Taken before the call below moves the list away.
            const int participants = static_cast<int>(members.size());
            roster.groupTitles.emplace(
                id, makeChatThread(id, identifier, chats.columnOptionalText(2), 0, participants,
                                   std::move(members), displayNames)
                        .title(displayNames));
        }
        roster.roles.emplace(id, role);
    }
    return roster;
}

// Whether a message at `seconds` answers the other side's last one.
bool answers(const PersonTally& person, bool fromMe, double seconds) {
    // Only a change of side makes an answer, and the time runs from the latest message before it.
    // If they write at 100 s and 160 s and you write at 220 s, your answer took 60 s. The window's
    // limit itself still counts.
    return person.hasPrevious && person.previousFromMe != fromMe &&
           seconds - person.previousSeconds <= ActivityTally::kReplyWindowSeconds;
}

std::optional<double> medianOf(std::vector<double>& values) {
    return activity::median(values);
}

// Takes the rows in one forward pass and turns the counts into a YearInMessages at the end. It
// keeps a reference to the roster and writes into its tallies, so the roster must outlive it, and
// a second tally on the same roster would add to the first one's numbers.
class YearTally {
  public:
    YearTally(Roster& roster, const std::string& timeZoneId)
        : roster_(roster), timeZoneId_(timeZoneId), clock_(timeZoneId) {}

    // Tapbacks touch nothing but these two totals: they make no day active and neither give nor
    // start an answer.
    void addTapback(bool fromMe) { ++(fromMe ? totals_.tapbacksGiven : totals_.tapbacksReceived); }

    void addMessage(bool fromMe, int64_t chatId, double seconds,
                    std::optional<std::string_view> text) {
        const activity::LocalTime local = clock_.at(seconds);
        days_.add(local.day);
        // The month is looked up only when the day changes, which is seldom as rows come in time
        // order. monthDay_ starts at a value no message's day has, so the first message sets
        // month_. Elements of a std::map stay where they are, so the pointer holds while other
        // months are added.
        if (local.day != monthDay_) {
            monthDay_ = local.day;
            month_ = &months_[monthIndex(activity::dateOfDay(local.day))];
        }
        if (fromMe) {
            ++totals_.messagesSent;
            ++month_->first;
            ++heatmap_[local.weekday][local.hour];
            if (local.hour < YearInMessages::kNightEndHour)
                ++night_;
            if (text)
                emoji_.add(*text);
        } else {
            ++totals_.messagesReceived;
            ++month_->second;
        }
        const auto role = roster_.roles.find(chatId);
        if (role == roster_.roles.end())
            return;
        if (role->second.person != kNoIndex)
            addToPerson(roster_.people[role->second.person], fromMe, seconds, local.day);
        else
            addToGroup(roster_.groups[role->second.group], fromMe, chatId);
    }

    YearInMessages result(const StatsPeriod& period,
                          const std::unordered_set<size_t>& writtenBefore);

  private:
    static void addToPerson(PersonTally& person, bool fromMe, double seconds, int64_t day) {
        // Has to come before the previous-message fields are overwritten, since it measures
        // against the message before this one.
        if (answers(person, fromMe, seconds))
            (fromMe ? person.yourReplies : person.theirReplies)
                .push_back(seconds - person.previousSeconds);
        ++(fromMe ? person.sent : person.received);
        if (fromMe && !person.firstSentDay) {
            person.firstSentDay = day;
            person.firstSentSeconds = seconds;
        }
        person.hasPrevious = true;
        person.previousFromMe = fromMe;
        person.previousSeconds = seconds;
    }

    static void addToGroup(GroupTally& group, bool fromMe, int64_t chatId) {
        ++group.messages;
        if (fromMe)
            ++group.sent;
        ++group.messagesByChat[chatId];
    }

    void addMonths(YearInMessages& year, const StatsPeriod& period);
    void addPeople(YearInMessages& year);
    void addGroups(YearInMessages& year);
    void addFirstContacts(YearInMessages& year, const std::unordered_set<size_t>& writtenBefore);

    Roster& roster_;
    std::string timeZoneId_;
    LocalClock clock_;
    YearTotals totals_;
    DailyCounts days_;
    std::map<int64_t, std::pair<int64_t, int64_t>> months_;  // month index: sent, received
    std::pair<int64_t, int64_t>* month_ = nullptr;
    int64_t monthDay_ = std::numeric_limits<int64_t>::min();
    activity::ChatActivity::Heatmap heatmap_{};
    int64_t night_ = 0;
    activity::EmojiTally emoji_;
};

YearInMessages YearTally::result(const StatsPeriod& period,
                                 const std::unordered_set<size_t>& writtenBefore) {
    YearInMessages year;
    year.period = period;
    year.totals = totals_;
    // These come from addMessage alone, so a day counts as active whether messages were sent or
    // received on it.
    year.totals.activeDays = static_cast<int64_t>(days_.days().size());
    year.totals.longestStreakDays = days_.longestStreak();
    year.busiestDay = days_.busiest();
    year.sentHeatmap = heatmap_;
    // With nothing sent the share keeps its default rather than dividing by zero.
    if (totals_.messagesSent > 0)
        year.nightShare = static_cast<double>(night_) / static_cast<double>(totals_.messagesSent);
    year.emoji = emoji_.top(YearInMessages::kTopEmoji);
    addMonths(year, period);
    addPeople(year);
    addGroups(year);
    addFirstContacts(year, writtenBefore);
    return year;
}

void YearTally::addMonths(YearInMessages& year, const StatsPeriod& period) {
    // An empty range, so all time without any message gives no months.
    int64_t first = 0, last = -1;
    if (!period.isAllTime()) {
        // Its own clock: the pass's clock is fastest read forwards.
        LocalClock bounds(timeZoneId_);
        first =
            monthIndex(activity::dateOfDay(bounds.at(period.from.time_since_epoch().count()).day));
        // The period's end is exclusive, so one second is taken off: an end at midnight on 1
        // January 2026 makes December 2025 the last month, not January.
        last = monthIndex(
            activity::dateOfDay(bounds.at(period.to.time_since_epoch().count() - 1).day));
    }
    if (!months_.empty()) {
        // All time begins at the first month that has a message. For a bounded period a counted
        // month outside the bounds widens them, so its messages still appear.
        first =
            period.isAllTime() ? months_.begin()->first : std::min(first, months_.begin()->first);
        last = std::max(last, months_.rbegin()->first);
    }
    // Walks the months between the ends as well, so a month without messages gets an entry and the
    // series has no gaps.
    for (int64_t index = first; index <= last; ++index) {
        YearMonth month;
        // Undoes monthIndex: 24311 / 12 is 2025, and 24311 % 12 + 1 is 12.
        month.year = static_cast<int>(index / 12);
        month.month = static_cast<unsigned>(index % 12 + 1);
        if (const auto found = months_.find(index); found != months_.end()) {
            month.sent = found->second.first;
            month.received = found->second.second;
        }
        year.months.push_back(month);
    }
}

void YearTally::addPeople(YearInMessages& year) {
    std::vector<PersonTally*> ranked;
    for (PersonTally& person : roster_.people)
        if (person.sent + person.received > 0)
            ranked.push_back(&person);
    // Taken before the list is cut to the top people. Someone who only wrote to you counts too.
    year.totals.peopleWrittenWith = static_cast<int64_t>(ranked.size());
    const auto more = [](const PersonTally* a, const PersonTally* b) {
        if (a->sent + a->received != b->sent + b->received)
            return a->sent + a->received > b->sent + b->received;
        return a->name < b->name;  // UTF-8 byte order is code-point order
    };
    const size_t top = std::min(ranked.size(), YearInMessages::kTopPeople);
    // Only the leading entries are put in order; the others are not read again, so sorting them
    // would be wasted work.
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<ptrdiff_t>(top), ranked.end(),
                      more);
    for (size_t i = 0; i < top; ++i) {
        PersonTally& person = *ranked[i];
        year.people.push_back({person.name, person.sent, person.received,
                               medianOf(person.theirReplies), medianOf(person.yourReplies)});
    }
}

void YearTally::addGroups(YearInMessages& year) {
    std::vector<YearGroupChat> groups;
    for (const GroupTally& group : roster_.groups) {
        // Besides leaving out silent groups, this makes sure messagesByChat has an entry for
        // max_element to find.
        if (group.messages == 0)
            continue;
        // The busiest of the merged chats, the lowest id on ties.
        const auto chat =
            std::max_element(group.messagesByChat.begin(), group.messagesByChat.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        // The entry carries the id and title of the busiest chat but the counts of the whole
        // group: with 30 messages in chat 4 and 50 in chat 9, it shows chat 9 with 80 messages.
        groups.push_back(
            {chat->first, roster_.groupTitles.at(chat->first), group.messages, group.sent});
    }
    // Counted before the list is cut to the top group chats.
    year.totals.groupChatsActive = static_cast<int64_t>(groups.size());
    std::sort(groups.begin(), groups.end(), [](const YearGroupChat& a, const YearGroupChat& b) {
        if (a.messages != b.messages)
            return a.messages > b.messages;
        if (a.title != b.title)
            return a.title < b.title;
        return a.chatId < b.chatId;
    });
    if (groups.size() > YearInMessages::kTopGroupChats)
        groups.resize(YearInMessages::kTopGroupChats);
    year.groupChats = std::move(groups);
}

void YearTally::addFirstContacts(YearInMessages& year,
                                 const std::unordered_set<size_t>& writtenBefore) {
    std::vector<const PersonTally*> first;
    // Walked by index because writtenBefore holds positions in the roster's people. Someone who
    // wrote to you but got no message back has no firstSentDay and is left out.
    for (size_t i = 0; i < roster_.people.size(); ++i) {
        const PersonTally& person = roster_.people[i];
        if (person.firstSentDay && !writtenBefore.contains(i))
            first.push_back(&person);
    }
    std::sort(first.begin(), first.end(), [](const PersonTally* a, const PersonTally* b) {
        if (a->firstSentSeconds != b->firstSentSeconds)
            return a->firstSentSeconds < b->firstSentSeconds;
        return a->name < b->name;
    });
    for (const PersonTally* person : first)
        year.firstContacts.push_back({person->name, activity::dateOfDay(*person->firstSentDay)});
}

// One unit's rows, stepped one at a time.
class RowStream {
  public:
    RowStream(const Connection& connection, const std::string& sql, const DateValueRange& range)
        : statement_(Statement::prepare(connection, sql, ErrorCode::yearRowsPrepare)) {
        // The range must be bound before the first step. Stepping here already means hasRow() and
        // before() can be asked right after construction.
        year_sql::bindRange(statement_, range);
        next();
    }

    bool hasRow() const { return hasRow_; }
    // Which comes first: instants, then ROWIDs, as one statement would order them.
    bool before(const RowStream& other) const {
        if (seconds_ != other.seconds_)
            return seconds_ < other.seconds_;
        return rowId_ < other.rowId_;
    }

    // Hands the current row to the tally. It must run before next(), because the columns and the
    // text view belong to the row the statement stands on.
    void addTo(YearTally& tally) {
        const bool fromMe = statement_.columnInt(0) != 0;
        if (statement_.columnInt(3) != 0)
            tally.addTapback(fromMe);
        else
            tally.addMessage(fromMe, statement_.columnInt64(2), seconds_,
                             statement_.columnTextView(4, scratch_));
    }

    void next() {
        // Rows without a usable date are skipped, as they have no place in the order. Once the
        // rows run out, seconds_ and rowId_ keep their last values, so before() means something
        // only while hasRow() is true.
        while ((hasRow_ = statement_.step())) {
            const std::optional<Instant> date = columnMessageDate(statement_, 1);
            if (!date)
                continue;
            seconds_ = date->time_since_epoch().count();
            rowId_ = statement_.columnInt64(5);
            return;
        }
    }

  private:
    Statement statement_;
    bool hasRow_ = false;
    double seconds_ = 0;
    int64_t rowId_ = 0;
    std::string scratch_;
};

// Seconds and nanoseconds dates each come in index order; merged, all come
// in the order of their instants without SQLite sorting the whole history.
void readRows(const Connection& connection, const MessageRowFilter& rowFilter,
              const StatsPeriod& period, YearTally& tally) {
    const std::string sql = year_sql::rows(connection, rowFilter);
    const auto ranges = year_sql::periodRanges(period);
    RowStream seconds(connection, sql, ranges[0]);
    RowStream nanoseconds(connection, sql, ranges[1]);
    while (seconds.hasRow() || nanoseconds.hasRow()) {
        // Takes the only stream with a row left, or else the one whose row is earlier. With rows
        // at 10 and 30 in one and at 20 in the other, the tally sees 10, 20, 30.
        RowStream& first =
            !nanoseconds.hasRow() || (seconds.hasRow() && seconds.before(nanoseconds))
                ? seconds
                : nanoseconds;
        first.addTo(tally);
        first.next();
    }
}

// The people, by index, you wrote to in a one-to-one chat before the period.
std::unordered_set<size_t> peopleWrittenBefore(const Connection& connection,
                                               const MessageRowFilter& rowFilter,
                                               const StatsPeriod& period, const Roster& roster) {
    std::unordered_set<size_t> people;
    // Nothing lies before all time, so everyone you wrote to is then a first contact.
    if (period.isAllTime())
        return people;
    Statement chats = Statement::prepare(connection, year_sql::chatsWrittenBefore(rowFilter),
                                         ErrorCode::yearEarlierPrepare);
    year_sql::bindBefore(chats, period);
    while (chats.step()) {
        const auto role = roster.roles.find(chats.columnInt64(0));
        // One earlier chat is enough to mark a person who has several, and the set absorbs the
        // repeats. Chats without a role and groups do not count.
        if (role != roster.roles.end() && role->second.person != kNoIndex)
            people.insert(role->second.person);
    }
    return people;
}

}  // namespace

// Uses ActivityMonth's own formatting, so both kinds of month read alike.
std::string YearMonth::isoText() const {
    ActivityMonth same;
    same.year = year;
    same.month = month;
    return same.isoText();
}

YearInMessages yearInMessages(const MessagesSource& source, const DisplayNames& names,
                              const StatsPeriod& period, const std::string& timeZoneId) {
    const Connection connection =
        openMessagesStore(ErrorCode::yearOpen, "Unknown SQLite error", source);
    const MessageRowFilter rowFilter(connection);
    // Has to be filled before the tally is made and stay in place until result() has run, since
    // the tally works on it by reference.
    Roster roster = readRoster(connection, names);
    YearTally tally(roster, timeZoneId);
    readRows(connection, rowFilter, period, tally);
    // The earlier people are looked up in the same roster the tally used, because the set holds
    // indexes that fit no other.
    return tally.result(period, peopleWrittenBefore(connection, rowFilter, period, roster));
}

}  // namespace vibeloom::inline year
