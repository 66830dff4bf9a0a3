// Rows that real histories hold besides messages (system rows, unsent and
// deleted messages, tapbacks outside the six kinds): each one, added to a
// small chat where an ordinary message in its place would change numbers,
// changes none of the statistics, the activity, the profiles or the
// life-analysis prompt.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "activity/activity_repository.h"
#include "attributed_body_writer.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis_test_support.h"
#include "personality/personality_stats_repository.h"
#include "stats/chat_stats_load.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::TempDir;

// Seconds from 1970 to 2001-01-01 UTC, the day from which message.date counts.
constexpr int64_t kReference = 978'307'200;

// Days count from 1: dateOf(1, 0) is midnight on 1 March and dateOf(4, 12) is noon on 4 March.
int64_t dateOf(int day, int hour) {
    // 2024-03-01 00:00 UTC plus days and hours, in nanoseconds since 2001
    const int64_t unix = 1'709'251'200 + (day - 1) * 86'400 + hour * 3'600;
    return (unix - kReference) * 1'000'000'000;
}

// What one row does to the history, and the ordinary message that would
// stand in its place.
struct RowKind {
    // The tests fill this struct by position, so a new field belongs at the end. Two neighbours of
    // the same type, such as text and attributedBody, would swap without a compile error. The name
    // itself appears only in failure messages.
    const char* name = "";
    // True sends the row from the user with handle 0, false from cy_, who writes nothing else in
    // the group.
    bool fromMe = false;
    std::optional<std::string> text = std::nullopt;
    std::optional<std::string> attributedBody = std::nullopt;
    int associatedType = 0;  // non-zero: a tapback on the chat's first message
    // Columns the kind sets, as "column = value" pairs for an UPDATE.
    std::string columns = {};
    bool deleted = false;        // listed in Recently Deleted
    bool keptInChatJoin = true;  // deleted rows: still joined to the chat
};

// A small chat.db in a folder of its own, filled by the constructor with a group and a direct
// chat. add() puts in at most a row or so on the free day 4, and numbers() then turns what the
// features report into one string, so two histories can be compared with a single ==.
class History {
  public:
    History() {
        // SQLite then does not wait for the disk. CountNowhere alone builds 37 of these databases,
        // and none has to outlive a crash.
        db_.exec("PRAGMA synchronous = OFF");
        // Needed whatever the fixture's own schema holds: add() inserts into this table for
        // deleted rows, and the test of the old schema drops it by name.
        db_.exec(
            "CREATE TABLE IF NOT EXISTS chat_recoverable_message_join (chat_id INTEGER, message_id "
            "INTEGER, delete_date INTEGER, ck_sync_state INTEGER DEFAULT 0, PRIMARY KEY (chat_id, "
            "message_id))");
        chat_ = db_.addChat("chat1", "Crew");
        ana_ = db_.addHandle("+15550000001");
        // Ana writes from two handles that one contact covers, so her messages should come out
        // under a single name.
        anaMail_ = db_.addHandle("ana@example.com");
        ben_ = db_.addHandle("+15550000002");
        cy_ = db_.addHandle("+15550000003");
        // Cy takes part but stays silent, so a row of his that was counted would bring in a sender
        // the baseline lacks.
        for (int64_t h : {ana_, ben_, cy_}) db_.addParticipant(chat_, h);
        // The figures per chat are asked for chat_ alone. This second chat reaches the output
        // through the life-analysis prompt, which is gathered from the whole source.
        direct_ = db_.addChat("+15550000002");
        db_.addParticipant(direct_, ben_);
        // Days 1 to 3 and day 5: day 4 would join the streaks, and a row on it
        // starts a conversation after a quiet spell.
        for (int day : {1, 2, 3, 5}) {
            // Each of the four days brings five messages to the group, 20 in all, and two to the
            // direct chat.
            say(ana_, day, 9, "morning from ana " + std::to_string(day));
            say(anaMail_, day, 10, "and from her mail " + std::to_string(day));
            say(ben_, day, 11, "ben here " + std::to_string(day));
            say(0, day, 12, "me too " + std::to_string(day));
            say(0, day, 13, "me again " + std::to_string(day));
            say(ben_, day, 14, "haha " + std::to_string(day), direct_);
            say(0, day, 15, "to ben " + std::to_string(day), direct_);
        }
        // Has to come after the loop, because it points at firstMine_, which say() sets on the
        // first message of the user. On day 1 that is "me too 1" in the group, written before the
        // one to Ben.
        FixtureMessage laugh;
        laugh.chatId = chat_;
        laugh.handleId = ben_;
        laugh.text = "Laughed at “me too 1”";
        laugh.associatedGuid = "p:0/" + db_.guidOf(firstMine_);
        laugh.associatedType = 2003;
        laugh.date = dateOf(5, 16);
        db_.addMessage(laugh);
    }

    void add(const RowKind& kind) {
        FixtureMessage m;
        m.chatId = kind.keptInChatJoin ? chat_ : 0;
        m.fromMe = kind.fromMe;
        m.handleId = kind.fromMe ? 0 : cy_;
        m.text = kind.text;
        m.attributedBody = kind.attributedBody;
        // Noon on the empty day. A row counted here would raise the active days from 4 to 5 and
        // join days 1 to 3 with day 5, taking the longest streak from 3 to 5.
        m.date = dateOf(4, 12);
        if (kind.associatedType != 0) {
            m.associatedGuid = "p:0/" + db_.guidOf(firstMine_);
            m.associatedType = kind.associatedType;
        }
        // The row goes in first and the special columns follow through its ROWID. The pairs are
        // pasted into the UPDATE as they stand, so text values must bring their own SQL quotes.
        const int64_t row = db_.addMessage(m);
        if (!kind.columns.empty())
            db_.exec("UPDATE message SET " + kind.columns +
                     " WHERE ROWID = " + std::to_string(row));
        // The entry names chat_ even when the message was added with chat id 0.
        if (kind.deleted)
            db_.exec(
                "INSERT INTO chat_recoverable_message_join (chat_id, message_id, delete_date)"
                " VALUES (" +
                std::to_string(chat_) + ", " + std::to_string(row) + ", 1)");
    }

    // Every number and text the features show for the chat and the history.
    std::string numbers() const {
        namespace stats = ReactionStatsRepository;
        namespace repo = PersonalityStatsRepository;
        const MessagesSource source = MessagesSource::chatDb(db_.path());
        // Labels go in with the values, so a failed comparison shows which feature moved.
        std::ostringstream out;
        out << "messages " << stats::totalMessages(chat_, source) << " reactions "
            << stats::totalReactions(chat_, source) << "\n";
        for (const auto& row : stats::messageShare(chat_, testing::sharedNames(), 50, 1, source))
            out << "share " << row.name << " " << row.messages << "\n";
        for (const auto& [kind, rows] : stats::givenRatios(
                 chat_, testing::sharedNames(), reaction_kind::displayOrder, 10, 1, source))
            for (const auto& row : rows)
                out << "given " << row.name << " " << row.numerator << "\n";
        for (const auto& [kind, rows] :
             stats::receivedRatios(chat_, testing::sharedNames(), reaction_kind::displayOrder, 10,
                                   1, 50000, 50000, source))
            for (const auto& row : rows)
                out << "received " << row.name << " " << row.numerator << "\n";
        for (const auto& stat : PremiumStatsRepository::computeAdvancedStats(
                 chat_, testing::sharedNames(), 1000, 1000, source))
            out << "verdict " << stat.subtitle << "\n";
        // Must stay ahead of the activity lines: at this point out holds just the statistics that
        // detailNumbers() writes as well.
        EXPECT_EQ(detailNumbers(source), out.str()) << "the detail screen's one read";
        // The zone is given as UTC to match dateOf, otherwise late or early hours could fall on a
        // neighbouring day and change the streaks.
        const ChatActivity activity =
            ActivityRepository::chatActivity(chat_, testing::sharedNames(), source, {}, "UTC");
        out << "activity " << activity.messages << " days " << activity.activeDays << " streak "
            << activity.longestStreakDays << " months " << activity.months.size() << "\n";
        // A member without a median reply time prints -1, which keeps "none" apart from a reply
        // after 0 seconds.
        for (const auto& member : activity.members)
            out << "member " << member.name << " " << member.messages << " started "
                << member.conversationsStarted << " reply "
                << member.medianReplySeconds.value_or(-1) << " streak " << member.longestStreakDays
                << "\n";
        for (const auto& entry :
             repo::personEntries(repo::messagesBySender(chat_, repo::kChatMessageLimit, source),
                                 testing::sharedNames()))
            out << "profile " << entry.name << " " << entry.count << " first "
                << entry.messages.front() << "\n";
        // Inputs that could not be gathered print a fixed text, so losing the whole analysis also
        // counts as a difference.
        const auto inputs =
            PersonalityStatsRepository::gatherLifeAnalysisInputs(testing::sharedNames(), source);
        out << (inputs ? PersonalityStatsRepository::lifeAnalysisPrompt(*inputs) : "no analysis");
        return out.str();
    }

    // Lets a test change the schema after the constructor has filled the tables.
    ChatDbFixture& db() { return db_; }

  private:
    // The statistics above as the detail screen reads them, in one load.
    std::string detailNumbers(const MessagesSource& source) const {
        // The load takes the limits 50000 and 1000 up front, the same figures that the calls below
        // and those in numbers() pass. The labels and their order must match numbers() too, since
        // the two strings are compared whole.
        ChatStatsLoad load(chat_, testing::sharedNames(), source, {50000, 1000});
        std::ostringstream out;
        out << "messages " << load.totalMessages() << " reactions " << load.totalReactions()
            << "\n";
        for (const auto& row : load.messageShare(50, 1))
            out << "share " << row.name << " " << row.messages << "\n";
        for (const auto& [kind, rows] : load.givenRatios(reaction_kind::displayOrder, 10, 1))
            for (const auto& row : rows)
                out << "given " << row.name << " " << row.numerator << "\n";
        for (const auto& [kind, rows] :
             load.receivedRatios(reaction_kind::displayOrder, 10, 1, 50000, 50000))
            for (const auto& row : rows)
                out << "received " << row.name << " " << row.numerator << "\n";
        for (const auto& stat : load.advancedStats(1000, 1000))
            out << "verdict " << stat.subtitle << "\n";
        return out.str();
    }

    // Handle 0 means the user, and chat 0 means the group.
    void say(int64_t handle, int day, int hour, const std::string& text, int64_t chat = 0) {
        FixtureMessage m;
        m.chatId = chat ? chat : chat_;
        m.handleId = handle;
        m.fromMe = handle == 0;
        m.text = text;
        m.date = dateOf(day, hour);
        const int64_t row = db_.addMessage(m);
        // Zero can stand for "not set yet" because SQLite numbers its rows from 1 by default. Only
        // the first message of the user is kept, as the target for tapbacks.
        if (m.fromMe && firstMine_ == 0)
            firstMine_ = row;
    }

    // Declared before db_, which needs its path. Members are destroyed in reverse order, so the
    // database goes before its folder.
    TempDir dir_;
    ChatDbFixture db_{dir_.path()};
    int64_t chat_ = 0, direct_ = 0, ana_ = 0, anaMail_ = 0, ben_ = 0, cy_ = 0, firstMine_ = 0;
};

// Holds the contacts and the locale steady for a whole test, so that two histories built in it can
// differ only in their rows.
class RowsNobodyTyped : public ::testing::Test {
  protected:
    RowsNobodyTyped() {
        // Cy gets no contact, so the output covers named senders and one known by handle alone.
        contacts_.book().contacts.push_back(
            testing::person("Ana", "Lima", {"+15550000001"}, {"ana@example.com"}));
        contacts_.book().contacts.push_back(testing::person("Ben", "Ode", {"+15550000002"}));
    }

    // Each call builds a new History, so the kinds never pile up in one database. Without a kind
    // it returns the baseline.
    std::string numbersWith(const std::optional<RowKind>& kind) {
        History history;
        if (kind)
            history.add(*kind);
        return history.numbers();
    }

    testing::SharedCacheScope contacts_;
    // Fixed so that dates and names in the prompt do not depend on the machine running the test.
    life_analysis_test::UserLocaleScope locale_{"en_US", "UTC"};
};

// A complete SQL blob literal, X and quotes included, ready to be pasted after an equals sign in
// the columns of a kind.
const std::string kSummary = "X'62706C6973743030D101025272705100080B0E0000000000000101'";

// Every kind is checked both ways: the special row must leave the output as it was, and an
// ordinary row in its place must change it. Without the second half, a row that could not show up
// anywhere would pass unnoticed.
TEST_F(RowsNobodyTyped, CountNowhere) {
    const std::string unsentSummary = "message_summary_info = " + kSummary;
    const std::vector<RowKind> kinds = {
        {"member added", false, std::nullopt, std::nullopt, 0,
         "item_type = 1, group_action_type = 0, other_handle = 1"},
        {"member removed", false, std::nullopt, std::nullopt, 0,
         "item_type = 1, group_action_type = 1, other_handle = 2"},
        {"group renamed", false, std::nullopt, std::nullopt, 0,
         "item_type = 2, group_title = 'New name'"},
        {"member left", false, std::nullopt, std::nullopt, 0, "item_type = 3"},
        {"group photo changed", false, std::nullopt, std::nullopt, 0,
         "item_type = 3, group_action_type = 1"},
        {"group photo removed", false, std::nullopt, std::nullopt, 0,
         "item_type = 3, group_action_type = 2"},
        {"location shared", false, std::nullopt, std::nullopt, 0, "item_type = 4"},
        {"audio message kept", true, std::nullopt, std::nullopt, 0, "item_type = 5"},
        {"FaceTime or SharePlay with text", true, "FaceTime", std::nullopt, 0, "item_type = 6"},
        {"unsent", true, std::nullopt, std::nullopt, 0,
         "date_edited = 1, date_retracted = 1, " + unsentSummary},
        {"unsent before date_retracted", true, std::nullopt, std::nullopt, 0,
         "date_edited = 1, " + unsentSummary},
        {"deleted", true, "gone for good", std::nullopt, 0, "", true},
        {"deleted, out of the chat", true, "gone as well", std::nullopt, 0, "", true, false},
        {"custom emoji tapback", false, "Reacted 🫠 to “me too 1”", std::nullopt, 2006,
         "associated_message_emoji = '🫠'"},
        {"sticker tapback", false, std::nullopt, std::nullopt, 2007, "cache_has_attachments = 1"},
        {"love removed", false, "Removed a heart from “me too 1”", std::nullopt, 3000},
        {"laugh removed", false, "Removed a laugh from “me too 1”", std::nullopt, 3003},
        {"custom emoji removed", false, "Removed 🫠 from “me too 1”", std::nullopt, 3006,
         "associated_message_emoji = '🫠'"},
    };
    const std::string base = numbersWith(std::nullopt);
    // Guards the baseline before anything is compared with it: 4 days of 5 group messages make 20,
    // and days 1 to 3 make the streak. The laugh and the 8 direct messages are not among the 20.
    ASSERT_NE(base.find("activity 20 days 4 streak 3"), std::string::npos) << base;
    for (const RowKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(numbersWith(kind), base);
        // The same row as an ordinary message (or a counted laugh) does show.
        RowKind plain{kind.name, kind.fromMe, std::string("typed on day four")};
        // Tapback kinds, the removals in the 3000s among them, are swapped for a laugh, so it is
        // the reaction figures that must move. The other kinds become a plain message from the
        // same sender.
        plain.associatedType = kind.associatedType ? 2003 : 0;
        EXPECT_NE(numbersWith(plain), base);
    }
}

// An edited message keeps its current text in attributedBody and stays one
// message, as if typed so; a row with an attachment is never an unsent one.
TEST_F(RowsNobodyTyped, EditedMessagesAndAttachmentsStay) {
    // Both rows have the same sender, date and words, and differ in where the words are stored, so
    // even the prompt has to come out identical.
    const RowKind typed{"typed", true, std::string("fixed the typo")};
    const RowKind edited{"edited",
                         true,
                         std::nullopt,
                         history::encodeAttributedBody("fixed the typo"),
                         0,
                         "date_edited = 1, message_summary_info = X'62706C697374303001'"};
    EXPECT_EQ(numbersWith(edited), numbersWith(typed));

    // Like an unsent message it has no text, no body and a date_edited. The attachment flag is
    // what sets it apart.
    const RowKind photo{"photo, date_edited set",
                        true,
                        std::nullopt,
                        std::nullopt,
                        0,
                        "date_edited = 1, cache_has_attachments = 1"};
    const std::string numbers = numbersWith(photo);
    // The 20 group messages plus the photo. The space after the number keeps 210 and the like from
    // matching.
    EXPECT_NE(numbers.find("messages 21 "), std::string::npos) << numbers;
}

// A history from before these columns and the Recently Deleted table reads
// as a current one holding the same messages.
TEST_F(RowsNobodyTyped, OldSchemaReadsAsBefore) {
    // Both histories are filled by the same constructor, and the old one is stripped afterwards.
    // Dropping attributedBody loses no words, as the constructor writes its messages to the text
    // column.
    const std::string current = numbersWith(std::nullopt);
    History old;
    old.db().exec("DROP TABLE chat_recoverable_message_join");
    for (const char* column :
         {"item_type", "date_edited", "date_retracted", "cache_has_attachments", "attributedBody"})
        old.db().exec(std::string("ALTER TABLE message DROP COLUMN ") + column);
    EXPECT_EQ(old.numbers(), current);
}

}  // namespace
}  // namespace vibeloom
