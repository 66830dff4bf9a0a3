/*
 * Pins down what each figure of yearInMessages means by feeding it small histories written for one
 * rule at a time. Most rules are rows in a table: World writes a case's messages into a fresh
 * database, the year is computed for the case's period and zone, and the case's check reads the
 * result. Two separate tests cover the length of the top lists and the merging of group chats,
 * which need chats of their own. Contact names come from the shared cache, so a SharedCacheScope
 * must be alive while a year is computed.
 */
#include <gtest/gtest.h>

#include <functional>

#include "activity/activity_test_support.h"
#include "stats/period_calendar.h"
#include "store/message_date.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "year/year_in_messages.h"

namespace vibeloom {
namespace {

using activity_test::nanosecondDate;
using activity_test::utc;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;

// The chats of every case: Ann writes from two handles, each its own chat.
enum Chat { annPhone, annMail, bob, cara, trip, leftByAllButBob };

// The cases fill this by position, so a new field belongs at the end, with a default.
struct Row {
    Chat chat;
    bool me;
    int64_t unixSeconds;
    std::string text = "hi";
    int tapback = 0;           // associated_message_type of a tapback row
    std::string update = {};   // SET clause that makes the row what real histories hold
    bool secondsDate = false;  // stored in whole seconds, as older histories do
};

// sent and got cover plain messages; rows with a tapback, an update or a date in seconds are
// spelled out in the cases.
Row sent(Chat chat, int64_t at, std::string text = "hi") {
    return {chat, true, at, std::move(text)};
}
Row got(Chat chat, int64_t at, std::string text = "hi") {
    return {chat, false, at, std::move(text)};
}

// One database with the same people and chats for every case. Members are built in the order they
// are declared, so dir_ must stay before db_, which takes its path; it is also destroyed after
// db_.
class World {
  public:
    World() {
        // SQLite then does not wait for the disk after each write. The database is temporary, so
        // durability does not matter.
        db_.exec("PRAGMA synchronous = OFF;");
        // Cara is left out of the address book, so she appears in results under her number,
        // +15550003.
        contacts_.book().contacts = {person("Ann", "", {"+15550001"}, {"ann@example.com"}),
                                     person("Bob", "", {"+15550002"})};
        const int64_t annPhoneHandle = db_.addHandle("+15550001");
        const int64_t annMailHandle = db_.addHandle("ann@example.com");
        const int64_t bobHandle = db_.addHandle("+15550002");
        const int64_t caraHandle = db_.addHandle("+15550003");
        // Indexed by Chat: the sender of a received message. Bob is the one who writes in both
        // groups.
        handles_ = {annPhoneHandle, annMailHandle, bobHandle, caraHandle, bobHandle, bobHandle};
        // chats_ is indexed by Chat too, so chats must be added in the order of the enum: the four
        // direct ones here, then trip and the group that was left.
        for (int64_t handle : {annPhoneHandle, annMailHandle, bobHandle, caraHandle}) {
            chats_.push_back(db_.addChat("dm" + std::to_string(handle), std::nullopt, 45));
            db_.addParticipant(chats_.back(), handle);
        }
        chats_.push_back(db_.addChat("chat-trip", std::string("Trip")));
        db_.addParticipant(chats_.back(), annPhoneHandle);
        db_.addParticipant(chats_.back(), bobHandle);
        chats_.push_back(db_.addChat("chat-left", std::string("Left")));
        db_.addParticipant(chats_.back(), bobHandle);
    }

    void add(const std::vector<Row>& rows) {
        // A tapback refers to the nearest earlier row that is not a tapback itself, so such a row
        // must come first in a case.
        int64_t tapbackTarget = 0;
        for (const Row& row : rows) {
            FixtureMessage m;
            m.chatId = chats_[row.chat];
            m.fromMe = row.me;
            m.handleId = row.me ? 0 : handles_[row.chat];
            m.date = row.secondsDate ? activity_test::secondDate(row.unixSeconds)
                                     : nanosecondDate(row.unixSeconds);
            m.text = row.text;
            if (row.tapback) {
                m.associatedGuid = "p:0/" + db_.guidOf(tapbackTarget);
                m.associatedType = row.tapback;
            }
            const int64_t id = db_.addMessage(m);
            if (!row.tapback)
                tapbackTarget = id;
            // Applied after the insert, so a row can change a stored value, for example by adding
            // a fraction to its date.
            if (!row.update.empty())
                db_.exec("UPDATE message SET " + row.update +
                         " WHERE ROWID = " + std::to_string(id));
        }
    }

    YearInMessages year(const StatsPeriod& period, const std::string& zone) const {
        return yearInMessages(db_.source(), testing::sharedNames(), period, zone);
    }

  private:
    TempDir dir_;
    ChatDbFixture db_{dir_.path()};
    SharedCacheScope contacts_;
    std::vector<int64_t> handles_;
    std::vector<int64_t> chats_;
};

// The reference points into year.people, so the caller must keep year alive. A missing person
// throws, which fails the test with the name.
const YearPerson& personNamed(const YearInMessages& year, const std::string& name) {
    for (const YearPerson& p : year.people)
        if (p.name == name)
            return p;
    throw std::runtime_error("no person " + name);
}

std::vector<std::string> names(const YearInMessages& year) {
    std::vector<std::string> out;
    for (const YearPerson& p : year.people) out.push_back(p.name);
    return out;
}

StatsPeriod calendarYear(int year, const std::string& zone) {
    return PeriodCalendar(zone).calendarYear(year);
}

struct DefinitionCase {
    const char* name;
    const char* zone;
    StatsPeriod period;
    std::vector<Row> rows;
    std::function<void(const YearInMessages&)> check;
};

std::vector<DefinitionCase> definitionCases() {
    // 08:00 UTC on 1 May 2024. Cases that do not depend on the calendar place their messages by
    // seconds from here.
    const int64_t t0 = utc(2024, 5, 1, 8);
    return {
        {"a year runs from local midnight to local midnight, its twelve months all listed",
         "America/New_York",
         calendarYear(2024, "America/New_York"),
         {sent(bob, utc(2024, 1, 1, 4, 59)), sent(bob, utc(2024, 1, 1, 5)),
          got(bob, utc(2025, 1, 1, 4, 59)), got(bob, utc(2025, 1, 1, 5))},
         [](const YearInMessages& y) {
             // Midnight in New York is 05:00 UTC in January. The first sent message is a minute
             // too early and the last received one falls exactly on the excluded end, which leaves
             // one of each.
             EXPECT_EQ(y.totals.messagesSent, 1);
             EXPECT_EQ(y.totals.messagesReceived, 1);
             ASSERT_EQ(y.months.size(), 12u);
             EXPECT_EQ(y.months.front().year, 2024);
             EXPECT_EQ(y.months.front().sent, 1);
             EXPECT_EQ(y.months.back().month, 12u);
             EXPECT_EQ(y.months.back().received, 1);
             // Two days of one message each: the earliest is the busiest.
             ASSERT_TRUE(y.busiestDay);
             EXPECT_EQ(y.busiestDay->date.isoText(), "2024-01-01");
             EXPECT_EQ(y.totals.activeDays, 2);
             EXPECT_EQ(y.totals.longestStreakDays, 1);
         }},
        {"hours follow the local clock across a daylight-saving change; nights end at five",
         "Europe/Berlin",
         calendarYear(2024, "Europe/Berlin"),
         {sent(bob, utc(2024, 3, 31, 0, 30)), sent(bob, utc(2024, 3, 31, 1, 30)),
          sent(bob, utc(2024, 3, 31, 3)), got(bob, utc(2024, 3, 31, 1))},
         [](const YearInMessages& y) {
             // 31 March 2024 was a Sunday, so index 6 means the week starts on Monday. Clocks jump
             // from 2 to 3 at 01:00 UTC: 00:30 UTC is 01:30 local, 01:30 is 03:30 and 03:00 is
             // 05:00.
             const auto& sunday = y.sentHeatmap[6];
             EXPECT_EQ(sunday[1], 1);
             EXPECT_EQ(sunday[2], 0);  // skipped by the clock change
             EXPECT_EQ(sunday[3], 1);
             EXPECT_EQ(sunday[5], 1);
             // The messages sent at 01:30 and 03:30 are in the night and the one at 05:00 is not.
             // The busiest day below does include the received message: 3 + 1 = 4.
             EXPECT_EQ(y.nightShare, 2.0 / 3.0);  // received messages are no part of it
             EXPECT_EQ(y.busiestDay->messages, 4);
         }},
        {"an answer comes within twelve hours of the other side's message, never one's own",
         "UTC",
         {},
         {sent(bob, t0), got(bob, t0 + 43'200), got(bob, t0 + 43'210),
          sent(bob, t0 + 43'210 + 43'201), sent(bob, t0 + 200'000), got(bob, t0 + 200'100),
          sent(bob, t0 + 200'130)},
         [](const YearInMessages& y) {
             // Bob's first answer takes exactly 43,200 seconds and still counts; his next message
             // follows his own and does not. Your reply 43,201 seconds later is one second too
             // late. His last answer is measured from your latest message, at 200,000, and takes
             // 100 seconds; yours then takes 30.
             const YearPerson& b = personNamed(y, "Bob");
             EXPECT_EQ(b.sent, 4);
             EXPECT_EQ(b.received, 3);
             EXPECT_EQ(b.medianTheirReplySeconds, (43'200.0 + 100.0) / 2);
             EXPECT_EQ(b.medianYourReplySeconds, 30.0);
         }},
        {"a person on two handles is one person, answering across them; groups count apart",
         "UTC",
         {},
         {sent(annPhone, t0), got(annMail, t0 + 60), got(trip, t0 + 70), sent(trip, t0 + 80),
          got(cara, t0 + 90), got(cara, t0 + 95), got(leftByAllButBob, t0 + 100)},
         [](const YearInMessages& y) {
             // You write to Ann's phone and she answers from her mail address 60 seconds later.
             // What she might see in the trip group is not counted for her.
             const YearPerson& ann = personNamed(y, "Ann");
             EXPECT_EQ(ann.sent, 1);
             EXPECT_EQ(ann.received, 1);
             EXPECT_EQ(ann.medianTheirReplySeconds, 60.0);
             // Equal counts: names in code-point order.
             EXPECT_EQ(names(y), (std::vector<std::string>{"+15550003", "Ann"}));
             // Cara counts although you never wrote to her. Bob wrote only in groups here, so he
             // is not among the people.
             EXPECT_EQ(y.totals.peopleWrittenWith, 2);
             // A group all but one member left is still a group, not that person.
             EXPECT_EQ(y.totals.groupChatsActive, 2);
             ASSERT_EQ(y.groupChats.size(), 2u);
             EXPECT_EQ(y.groupChats[0].title, "Trip");
             EXPECT_EQ(y.groupChats[0].messages, 2);
             EXPECT_EQ(y.groupChats[0].sent, 1);
             EXPECT_EQ(y.groupChats[1].title, "Left");
             // The totals do include groups: one direct and one group message sent, and three
             // direct and two group messages received.
             EXPECT_EQ(y.totals.messagesSent, 2);
             EXPECT_EQ(y.totals.messagesReceived, 5);
         }},
        {"first contacts are people first written to in the period, not before, not only heard",
         "UTC",
         calendarYear(2024, "UTC"),
         {sent(bob, utc(2023, 12, 31, 23)), sent(bob, utc(2024, 2, 1)), got(cara, utc(2024, 2, 2)),
          got(annMail, utc(2024, 3, 1)), sent(annPhone, utc(2024, 3, 5)),
          sent(annMail, utc(2024, 3, 6)), sent(trip, utc(2024, 1, 3))},
         [](const YearInMessages& y) {
             // Bob was first written to an hour before the year began, and Cara only wrote to you.
             // Ann's date is the earlier of her two handles; neither her own message on 1 March
             // nor yours to the trip group on 3 January counts as writing to her.
             ASSERT_EQ(y.firstContacts.size(), 1u);
             EXPECT_EQ(y.firstContacts[0].name, "Ann");
             EXPECT_EQ(y.firstContacts[0].date.isoText(), "2024-03-05");
         }},
        {"dates in seconds and in nanoseconds are read in one order of instants",
         "UTC",
         {},
         {sent(bob, t0),
          {bob, false, t0 + 30, "hi", 0, "", true},
          sent(bob, t0 + 100),
          {bob, false, t0 + 160, "hi", 0, "", true},
          sent(bob, t0 + 170)},
         [](const YearInMessages& y) {
             // A date in seconds is a far smaller number than one in nanoseconds. Sorted by the
             // stored number, both of Bob's messages would come before yours and he would have no
             // answer times.
             const YearPerson& b = personNamed(y, "Bob");
             EXPECT_EQ(b.medianTheirReplySeconds, 45.0);  // 30, 60
             EXPECT_EQ(b.medianYourReplySeconds, 40.0);   // 70, 10
         }},
        {"an answer time keeps a nanosecond date's fraction, as the chat's activity does",
         "UTC",
         {},
         {sent(bob, t0), {bob, false, t0 + 30, "hi", 0, "date = date + 123456789"}},
         [t0](const YearInMessages& y) {
             const auto at = [](int64_t raw) { return *messageDateToInstant(raw); };
             // The expected value goes through the same conversion as the stored dates, so it can
             // be compared exactly. It is about 30.123 seconds; dropping the fraction would give
             // 30.
             const double answer =
                 (at(nanosecondDate(t0 + 30) + 123'456'789) - at(nanosecondDate(t0))).count();
             EXPECT_EQ(personNamed(y, "Bob").medianTheirReplySeconds, answer);
         }},
        {"system, unsent and deleted rows are no messages; only six tapback kinds count",
         "UTC",
         {},
         {sent(bob, t0, "one 🎉🎉"),
          got(bob, t0 + 1, "🎉 🙈"),
          {bob, true, t0 + 2, "", 2000},
          {bob, false, t0 + 3, "", 2001},
          {bob, false, t0 + 4, "", 3000},
          {bob, false, t0 + 5, "", 0, "item_type = 1"},
          {bob, true, t0 + 6, "", 0, "text = NULL, date_retracted = 1"},
          {bob, true, t0 + 7, "x 🙈", 0, "date = -5"}},
         [](const YearInMessages& y) {
             // Just the first two rows are messages. Type 2000 counts as given and 2001 as
             // received, while 3000 counts as neither; the last three rows, changed by their
             // updates, add nothing.
             EXPECT_EQ(y.totals.messagesSent, 1);
             EXPECT_EQ(y.totals.messagesReceived, 1);
             EXPECT_EQ(y.totals.tapbacksGiven, 1);
             EXPECT_EQ(y.totals.tapbacksReceived, 1);
             // Only your own messages' emoji.
             ASSERT_EQ(y.emoji.size(), 1u);
             // The other emoji appears in Bob's message and in your row with a negative date, and
             // neither is counted. Two in one message count twice.
             EXPECT_EQ(y.emoji[0].emoji, "🎉");
             EXPECT_EQ(y.emoji[0].count, 2);
         }},
    };
}

TEST(YearDefinitions, EachDefinitionHoldsAtItsEdges) {
    for (const DefinitionCase& c : definitionCases()) {
        SCOPED_TRACE(c.name);
        // A new World for each case keeps one case's rows out of the next one's figures.
        World world;
        world.add(c.rows);
        c.check(world.year(c.period, c.zone));
    }
}

// Twelve people and six group chats, each with one message more than the
// one before: the lists keep the busiest ten and five.
TEST(YearDefinitions, TopListsKeepTheBusiest) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    db.exec("PRAGMA synchronous = OFF;");
    // The fake address book is empty, so people are named by their numbers.
    SharedCacheScope contacts;
    int messages = 0;
    const auto chatWith = [&](const std::vector<int64_t>& handles, int count) {
        // The counter gives every chat its own identifier, since chats that share one are merged
        // into a single group. A single handle makes a direct chat (45), several make a group
        // (43).
        const int64_t chat = db.addChat("chat" + std::to_string(++messages), std::nullopt,
                                        handles.size() == 1 ? 45 : 43);
        for (int64_t handle : handles) db.addParticipant(chat, handle);
        db.addMessages(chat, 0, true, count);
    };
    std::vector<int64_t> handles;
    for (int i = 0; i < 12; ++i) {
        // Numbers run from +155501010 to +155501021, and person i gets i + 1 messages.
        handles.push_back(db.addHandle("+1555010" + std::to_string(10 + i)));
        chatWith({handles.back()}, i + 1);
    }
    // Members joined newest first: a title still lists them as the chat list does.
    for (int i = 0; i < 6; ++i) chatWith({handles[1 + i], handles[0]}, 20 + i);

    const YearInMessages year = yearInMessages(db.source(), testing::sharedNames(), {}, "UTC");
    ASSERT_EQ(year.people.size(), 10u);
    // The busiest person has 12 messages. Those with 1 and 2 drop out, so the tenth is +155501012
    // with 3.
    EXPECT_EQ(year.people.front().name, "+155501021");
    EXPECT_EQ(year.people.front().sent, 12);
    EXPECT_EQ(year.people.back().name, "+155501012");
    ASSERT_EQ(year.groupChats.size(), 5u);
    // The groups hold 20 to 25 messages, so the one with 20 is cut. The busiest was given handle 6
    // before handle 0, yet its title lists handle 0 first.
    EXPECT_EQ(year.groupChats.front().messages, 25);
    EXPECT_EQ(year.groupChats.front().title, "+155501010, +155501016");
    EXPECT_EQ(year.groupChats.back().messages, 21);
    // Totals count everyone and every group, not just those that fit in the lists.
    EXPECT_EQ(year.totals.peopleWrittenWith, 12);
    EXPECT_EQ(year.totals.groupChatsActive, 6);
    EXPECT_EQ(year.firstContacts.size(), 12u);  // all time: everyone written to
}

// Chats of one identifier are one group, named as the chat it points to.
TEST(YearDefinitions, MergedGroupIsItsBusiestChat) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    SharedCacheScope contacts;
    const int64_t ann = db.addHandle("+15550001");
    const int64_t bob = db.addHandle("+15550002");
    const int64_t older = db.addChat("chat-same", std::string("Old name"), 43);
    const int64_t newer = db.addChat("chat-same", std::string("New name"), 43);
    for (int64_t chat : {older, newer}) {
        db.addParticipant(chat, ann);
        db.addParticipant(chat, bob);
    }
    // The older chat gets one message and the newer three, so the merged group has 4 and takes its
    // id and title from the newer. The single sent message comes from the newer chat.
    db.addMessages(older, ann, false, 1);
    db.addMessages(newer, bob, false, 2);
    db.addMessages(newer, 0, true, 1);

    const YearInMessages year = yearInMessages(db.source(), testing::sharedNames(), {}, "UTC");
    ASSERT_EQ(year.groupChats.size(), 1u);
    EXPECT_EQ(year.groupChats[0].chatId, newer);
    EXPECT_EQ(year.groupChats[0].title, "New name");
    EXPECT_EQ(year.groupChats[0].messages, 4);
    EXPECT_EQ(year.groupChats[0].sent, 1);
    EXPECT_EQ(year.totals.groupChatsActive, 1);
}

}  // namespace
}  // namespace vibeloom
