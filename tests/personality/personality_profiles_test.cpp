/*
 * Checks how personalityProfiles turns a chat's latest messages into one profile per member: texts
 * are grouped by sender and cleaned, members with fewer than five are left out, and the descriptor
 * function is asked once for each of the others. The ProfilesTest cases write messages into a
 * temporary chat database, run the call with a FakeDescriptor and compare both the profiles and
 * the recorded requests. Messages inserted later count as newer, so the order of the say calls
 * decides what the limit keeps and how requests are sorted. The plain tests at the end cover the
 * demo chat, the error codes of the store and a negative limit.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "attributed_body_writer.h"
#include "errors/domain_error.h"
#include "personality/personality_stats_repository.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "text/unicode_text.h"

namespace vibeloom {
namespace {

using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::SharedCacheScope;
using testing::TempDir;

// The UTF-8 bytes of U+FFFC, which stands in a text where an attachment sits. A text with nothing
// else is empty once cleaned.
constexpr const char* kPlaceholder = "\xEF\xBF\xBC";

// Records what it was asked and answers "about <first text>", or throws on a chosen call.
struct FakeDescriptor {
    // One entry per call, stored before the fake decides to throw, so a failed call is counted as
    // well.
    std::vector<std::vector<std::string>> requests;
    int failOnCall = 0;  // 1-based; 0 never

    DescriptorFunction function() {
        // The returned function points back at this object, which must therefore outlive it. It
        // also relies on a non-empty list, which the minimum of five messages guarantees.
        return [this](const std::vector<std::string>& messages) {
            requests.push_back(messages);
            if (static_cast<int>(requests.size()) == failOnCall)
                throw std::runtime_error("gateway down");
            return "about " + messages.front();
        };
    }
};

// Returns the error by value so that a test can check its code and text together. Exceptions of
// other types pass through and fail the test.
DomainError domainErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DomainError& e) {
        return e;
    }
    // Marks the test as failed without stopping it; the error returned next only lets the caller
    // run on.
    ADD_FAILURE() << "no DomainError";
    return DomainError(ErrorCode::unreported, ErrorKind::other, "");
}

class ProfilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db.exec("PRAGMA synchronous = OFF");  // the fixture's inserts need no durability
        chat = db.addChat("chat-1", "Friends");
        other = db.addChat("chat-2");
        alice = db.addHandle("+15550001111");
        bob = db.addHandle("bob@example.com");
        carol = db.addHandle("+15550003333");
        // The number is written differently from Alice's handle on purpose: the name has to be
        // found although the two strings are not equal.
        cache.book().contacts.push_back(testing::person("Alice", "Smith", {"+1 (555) 000-1111"}));
    }

    // Handle 0 means the user's own message, and chat 0 means the fixture's main chat.
    void say(int64_t handle, const std::string& text, int64_t inChat = 0) {
        FixtureMessage m;
        m.chatId = inChat ? inChat : chat;
        m.handleId = handle;
        m.fromMe = handle == 0;
        m.text = text;
        db.addMessage(m);
    }
    // The numbering follows the order of insertion, so the highest number is the newest text.
    void sayMany(int64_t handle, int count, const std::string& prefix = "text ") {
        for (int i = 0; i < count; ++i) say(handle, prefix + std::to_string(i));
    }

    // Requests pile up in the fake, so calling this twice with the same one adds to the earlier
    // record.
    std::vector<PersonalityProfile> profiles(FakeDescriptor& fake,
                                             int32_t limit = kChatMessageLimit) {
        return personalityProfiles(chat, testing::sharedNames(), limit, db.source(),
                                   fake.function());
    }

    // The order of these members matters: the database needs the directory's path when it is
    // built, and as members are destroyed in reverse, it goes away before the directory does.
    TempDir dir;
    ChatDbFixture db{dir.path()};
    SharedCacheScope cache;
    int64_t chat = 0, other = 0, alice = 0, bob = 0, carol = 0;
};

TEST_F(ProfilesTest, NobodyWithFiveCleanedMessagesMeansNoProfilesAndNoRequest) {
    // Everyone stops at four usable texts, one below the minimum, and the others each get extras
    // that must not lift them over it: placeholders for Bob, blanks for Carol, another chat for
    // Alice.
    sayMany(0, 4);
    sayMany(alice, 4);
    for (int i = 0; i < 3; ++i) say(bob, kPlaceholder);  // 7 texts, 4 of them real
    sayMany(bob, 4);
    for (const char* blank : {"   ", "\n\t", ""}) say(carol, blank);  // skipped by the query
    sayMany(carol, 4);
    for (int i = 0; i < 10; ++i) say(alice, "elsewhere", other);  // another chat does not count
    FakeDescriptor fake;
    EXPECT_TRUE(profiles(fake).empty());
    // The minimum is applied before the descriptor is asked, so a chat without profiles costs no
    // request.
    EXPECT_TRUE(fake.requests.empty());
}

TEST_F(ProfilesTest, YouComeFirstThenMoreMessagesFirstWithNamesFromContacts) {
    sayMany(0, 5, "mine ");
    sayMany(alice, 9, "from alice ");
    sayMany(bob, 7, "from bob ");
    FixtureMessage noHandle;  // someone else's message without a handle row
    noHandle.chatId = chat;
    noHandle.handleId = 999;
    // Six messages clear the minimum and stay below Bob's seven, which puts this sender last.
    for (int i = 0; i < 6; ++i) {
        noHandle.text = "ghost " + std::to_string(i);
        db.addMessage(noHandle);
    }
    FakeDescriptor fake;
    const auto result = profiles(fake);

    ASSERT_EQ(result.size(), 4u);
    // The user leads with only five messages, the fewest of all; the order by count, 9, 7, 6,
    // begins after that.
    EXPECT_EQ(result[0].name, "You");
    EXPECT_EQ(result[0].messageCount, 5);
    EXPECT_EQ(result[1].name, "Alice Smith");
    EXPECT_EQ(result[1].messageCount, 9);
    EXPECT_EQ(result[2].name, "bob@example.com");  // no contact: the raw handle
    EXPECT_EQ(result[3].name, "unknown");
    EXPECT_EQ(result[3].messageCount, 6);

    // Each member's descriptor came from their own texts, newest first.
    EXPECT_EQ(result[1].descriptor, "about from alice 8");
    std::set<std::string> ids;
    for (const auto& p : result) ids.insert(p.id);
    EXPECT_EQ(ids.size(), result.size());
    EXPECT_EQ(fake.requests.size(), 4u);
}

TEST_F(ProfilesTest, TraitsAndCountsComeFromTheCleanedTexts) {
    for (const char* text :
         {"  what?  ", "really?\n", "wow!", "hmm", "ok then", kPlaceholder, " \xEF\xBF\xBC "}) {
        say(alice, text);
    }
    // Five of Alice's seven texts survive cleaning, two with a question mark and one with an
    // exclamation mark, hence 2/5 and 1/5. If this reaction were counted, the total would be 6 and
    // both shares would change.
    FixtureMessage tapback;  // a reaction quoting a question is not a message of Alice's
    tapback.chatId = chat;
    tapback.handleId = alice;
    tapback.text = "Loved \xE2\x80\x9Cwhat?\xE2\x80\x9D";
    tapback.associatedGuid = "p:0/GUID-1";
    tapback.associatedType = 2000;
    db.addMessage(tapback);
    FakeDescriptor fake;
    const auto result = profiles(fake);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].messageCount, 5);
    EXPECT_DOUBLE_EQ(result[0].curiosity, 2.0 / 5);
    EXPECT_DOUBLE_EQ(result[0].enthusiasm, 1.0 / 5);
    ASSERT_EQ(fake.requests.size(), 1u);
    const std::vector<std::string> newestFirst = {"ok then", "hmm", "wow!", "really?", "what?"};
    EXPECT_EQ(fake.requests[0], newestFirst);
}

TEST_F(ProfilesTest, HostileTextsStillMakeAProfileFromValidText) {
    std::string huge;
    while (huge.size() < 100 * 1024) huge += "a very long note that goes on and on ";
    // Eight texts go in; the blank one and the lone placeholder drop out, which leaves the six
    // counted below.
    const std::vector<std::string> texts = {
        "bad \xC3\x28 bytes \xFF end",  // invalid UTF-8 as stored
        huge,
        "\xF0\x9F\x98\x82\xF0\x9F\x98\x82",
        "     ",
        kPlaceholder,
        "fine",
        "also fine!",
        "really?",
    };
    for (const auto& text : texts) say(alice, text);
    FakeDescriptor fake;
    const auto result = profiles(fake);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].messageCount, 6);
    // The traits are shares, so even a text of 100 KiB or one made only of emoji must not push
    // them outside 0 to 1.
    for (double trait : {result[0].warmth, result[0].expressiveness, result[0].verbosity,
                         result[0].curiosity, result[0].enthusiasm, result[0].lexicalRichness}) {
        EXPECT_GE(trait, 0.0);
        EXPECT_LE(trait, 1.0);
    }
    ASSERT_EQ(fake.requests.size(), 1u);
    // Sanitizing a valid text changes nothing, so equality shows that each text was already valid
    // UTF-8 when it was sent.
    for (const auto& sent : fake.requests[0]) EXPECT_EQ(text::sanitizeUtf8(sent), sent);
    // The oldest text comes last, its bad bytes read as U+FFFD.
    EXPECT_EQ(fake.requests[0].back(), "bad \xEF\xBF\xBD( bytes \xEF\xBF\xBD end");
}

// The limit spans the whole chat, not each member. Of 17 messages the newest 12 are the user's
// five, Alice's six and one of Bob's, which leaves him under the minimum.
TEST_F(ProfilesTest, OnlyTheLatestMessagesCount) {
    sayMany(bob, 6);  // oldest: pushed out by the limit
    sayMany(alice, 6);
    sayMany(0, 5);
    FakeDescriptor fake;
    const auto result = profiles(fake, 12);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].name, "You");
    EXPECT_EQ(result[1].name, "Alice Smith");
    EXPECT_EQ(result[1].messageCount, 6);
    // Zero is an allowed limit that yields nothing, unlike a negative one, which throws.
    EXPECT_TRUE(profiles(fake, 0).empty());
}

TEST_F(ProfilesTest, AFailedDescriptorFailsTheWholeCall) {
    sayMany(0, 5);
    sayMany(alice, 7);
    sayMany(bob, 6);
    FakeDescriptor fake;
    // Members are asked in the order of the result, so the second call is for Alice with seven
    // messages, and Bob would have been the third. The first answer is lost too, as no partial
    // list is returned.
    fake.failOnCall = 2;
    EXPECT_THROW(profiles(fake), std::runtime_error);
    EXPECT_EQ(fake.requests.size(), 2u);  // the third member is never asked
}

// A person writing from a phone number and an e-mail address is one member,
// as in the statistics: one profile, both handles' texts newest first.
TEST_F(ProfilesTest, TwoHandlesOfOneContactAreOneProfile) {
    // Three texts from each handle are too few on their own; only together do they reach the
    // minimum, so failing to merge them would lose the profile altogether. Alternating the handles
    // also shows that the texts are merged by time and not joined one handle after the other.
    const int64_t aliceMail = db.addHandle("alice@example.com");
    cache.book().contacts[0].emailAddresses.push_back("alice@example.com");
    for (int i = 0; i < 3; ++i) {
        say(alice, "phone " + std::to_string(i));
        say(aliceMail, "mail " + std::to_string(i));
    }
    sayMany(bob, 5);
    FakeDescriptor fake;
    const auto result = profiles(fake);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].name, "Alice Smith");
    EXPECT_EQ(result[0].messageCount, 6);
    EXPECT_EQ(result[1].name, "bob@example.com");
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[0], (std::vector<std::string>{"mail 2", "phone 2", "mail 1", "phone 1",
                                                          "mail 0", "phone 0"}));
}

TEST_F(ProfilesTest, AContactNamedYouDoesNotTakeTheUsersPlace) {
    // Carol's number now belongs to a contact called "You". The first place must go by who sent
    // the messages and not by the name; the counts 5 and 9 tell the two apart.
    cache.book().contacts.push_back(testing::person("You", "", {"+15550003333"}));
    sayMany(carol, 9);
    sayMany(0, 5);
    FakeDescriptor fake;
    const auto result = profiles(fake);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].messageCount, 5);  // the user, though the contact has more
    EXPECT_EQ(result[1].messageCount, 9);
}

TEST_F(ProfilesTest, TextKeptOnlyInAttributedBodyCounts) {
    for (int i = 0; i < 5; ++i) {
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = bob;
        // Alternates between a missing and an empty text, since both must fall back to the
        // attributed body.
        m.text = i % 2 ? std::optional<std::string>() : std::optional<std::string>("");
        m.attributedBody = history::encodeAttributedBody("from the body " + std::to_string(i));
        db.addMessage(m);
    }
    FixtureMessage undecodable;
    undecodable.chatId = chat;
    undecodable.handleId = bob;
    undecodable.text.reset();
    // Only the opening of an encoded body with no text after it. Such a message must be skipped
    // without failing the call, so the count stays at five.
    undecodable.attributedBody = std::string("\x04\x0bstreamtyped");
    db.addMessage(undecodable);

    FakeDescriptor fake;
    const auto result = profiles(fake);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].messageCount, 5);
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].size(), 5u);
    for (const auto& text : fake.requests[0])
        EXPECT_EQ(text.rfind("from the body ", 0), 0u) << text;
}

TEST(Profiles, DemoChatAnswersFromTheDemoTablesWithoutDatabaseOrRequest) {
    TempDir dir;
    FakeDescriptor fake;
    const auto result =
        personalityProfiles(-1, testing::sharedNames(), kChatMessageLimit,
                            MessagesSource::chatDb(dir.path() / "missing.db"), fake.function());
    ASSERT_EQ(result.size(), 6u);
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Profiles, StoreFailuresCarryTheirCodes) {
    TempDir dir;
    FakeDescriptor fake;
    const DomainError open = domainErrorOf([&] {
        personalityProfiles(7, testing::sharedNames(), 100,
                            MessagesSource::chatDb(dir.path() / "missing.db"), fake.function());
    });
    EXPECT_EQ(open.numericCode(), 901);
    EXPECT_EQ(open.message(), "unable to open database file");
    // Opening the store directly gives the same code as going through the profiles.
    EXPECT_EQ(domainErrorOf([&] {
                  openDatabase(MessagesSource::chatDb(dir.path() / "chat.db"));
              }).numericCode(),
              901);
    // SQLite can create a missing file when it opens one; an empty directory shows that these
    // failed attempts left nothing behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Profiles, AStoreWithoutTheTablesFailsToPrepare) {
    TempDir dir;
    {
        // The inner block destroys the fixture before the store is read, while the directory
        // outside it keeps the file in place.
        ChatDbFixture empty(dir.path());
        empty.exec("DROP TABLE message");
    }
    const DomainError prepare = domainErrorOf(
        [&] { messagesBySender(1, 100, MessagesSource::chatDb(dir.path() / "chat.db")); });
    // The file opens without trouble here, so the failure comes one step later, when the statement
    // is prepared, and has its own code. The text must name the missing table.
    EXPECT_EQ(prepare.numericCode(), 902);
    EXPECT_NE(prepare.message().find("message"), std::string::npos) << prepare.message();
}

TEST(Profiles, NegativeLimitIsACallerError) {
    TempDir dir;
    ChatDbFixture db(dir.path());
    // A negative limit is reported as std::invalid_argument and not as a DomainError, which keeps
    // mistakes of the caller apart from failures of the store.
    EXPECT_THROW(messagesBySender(1, -1, db.source()), std::invalid_argument);
}

}  // namespace
}  // namespace vibeloom
