/*
 * Checks how chats get their title and search text, how a chat list is filtered and how it is
 * loaded from the database. Participant handles are resolved through the shared contact cache, so
 * tests that need names first fill the fake address book of a SharedCacheScope. The ChatCatalogue
 * tests write rows through the fixture and read them back with loadChats, which merges rows with
 * the same identifier, sorts them and applies a limit.
 */
#include <gtest/gtest.h>

#include "errors/domain_error.h"
#include "store/chat_repository.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using testing::ChatDbFixture;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;

// The message count is fixed at 10. The default of three participants is enough for filterChats to
// keep the chat as a group; two are not.
ChatThread chatWith(std::optional<std::string> name, std::vector<std::string> handles,
                    int participants = 3, std::string identifier = "chat1", int64_t id = 1) {
    return makeChatThread(id, std::move(identifier), std::move(name), 10, participants,
                          std::move(handles), testing::sharedNames());
}

TEST(ChatTitle, FollowsTheDisplayNameThenParticipantNames) {
    SharedCacheScope scope;
    scope.book().contacts = {person("Ann", "", {"+15550001"}), person("Bob", "", {"+15550002"}),
                             person("Cy", "", {"+15550003"}),  person("Di", "", {"+15550004"}),
                             person("Ed", "", {"+15550005"}),  person("Flo", "", {"+15550006"})};
    const std::vector<std::string> six = {"+15550001", "+15550002", "+15550003",
                                          "+15550004", "+15550005", "+15550006"};
    // A name that is blank or looks like a phone number gives way to the participants. In a long
    // list four are named and the rest counted, so six handles give four names and +2. "Unknown"
    // and blank handles are skipped, leaving "Chat" when none remain, while a repeated handle is
    // listed twice.
    const struct {
        std::optional<std::string> name;
        std::vector<std::string> handles;
        const char* title;
    } cases[] = {
        {"Family", six, "Family"},
        {"  Ski trip 2024 \n", six, "Ski trip 2024"},
        {"\U0001F389\U0001F389", {}, "\U0001F389\U0001F389"},
        {"   ", {"+15550001"}, "Ann"},
        {"12345", {"+15550001", "+15550002"}, "Ann, Bob"},
        {"+1 (555) 010-9999", {}, "Chat"},
        {std::nullopt, {"Unknown", " "}, "Chat"},
        {std::nullopt, {"+15550100", "+15550111", "+15550122"}, "+15550100, +15550111, +15550122"},
        {std::nullopt, {six.begin(), six.begin() + 5}, "Ann, Bob, Cy, Di, +1"},
        {std::nullopt, six, "Ann, Bob, Cy, Di, +2"},
        {"", {"+15550001", "+15550001"}, "Ann, Ann"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(chatWith(c.name, c.handles).title(testing::sharedNames()), c.title)
            << c.name.value_or("<none>");
    }
}

TEST(ChatTitle, MeaningfulDisplayNames) {
    // Digits, Arabic-Indic ones included, blanks and phone punctuation mean nothing on their own,
    // whereas letters, emoji and other punctuation such as "!!" do.
    const struct {
        const char* text;
        bool meaningful;
    } cases[] = {
        {"Family", true},
        {"Ski trip 2024", true},
        {"\U0001F389\U0001F389", true},
        {"Δ team", true},
        {"   ", false},
        {"12345", false},
        {"+1 (555) 010-9999", false},
        {"", false},
        {"٣٤٥", false},
        {"!!", true},
        {"\u65E5\u672C", true},
    };
    for (const auto& c : cases) EXPECT_EQ(isMeaningfulDisplayName(c.text), c.meaningful) << c.text;
}

TEST(ChatThreadSearchIndex, FoldsDiacriticsAndCollapsesSeparators) {
    SharedCacheScope scope;
    const ChatThread cafe =
        makeChatThread(42, "chat42", "Café Crew", 3, 1, {"+15550100"}, testing::sharedNames());
    // The parts are title, display name, identifier, handle and the handle's contact name. Title
    // and display name agree here, and without a contact the handle stands in for its name, so
    // both appear twice.
    EXPECT_EQ(cafe.searchIndex, "cafe crew cafe crew chat42 15550100 15550100");
    EXPECT_EQ(cafe.displayName, "Café Crew");

    scope.book().contacts = {person("Émile", "Zola", {"+15550100"})};
    // The first thread was built from the same handle, so an answer cached then has to go before
    // the new contact can be relied on to appear.
    ContactNameCache::shared().invalidate();
    const ChatThread named = makeChatThread(7, "iMessage;+;chat7", std::nullopt, 3, 1,
                                            {"+15550100"}, testing::sharedNames());
    // With no display name that part is left out, and ";+;" shrinks to a single space.
    EXPECT_EQ(named.searchIndex, "emile zola imessage chat7 15550100 emile zola");
}

TEST(ChatThreadIdentity, EqualityAndHashUseTheIdOnly) {
    const ChatThread a = chatWith("A", {}, 3, "x", 5);
    const ChatThread b = chatWith("B", {"+1"}, 4, "y", 5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ChatThread>()(a), std::hash<ChatThread>()(b));
    EXPECT_FALSE(a == chatWith("A", {}, 3, "x", 6));
}

TEST(FilterChats, KeepsGroupsAndMatchesTitleOrIdentifier) {
    SharedCacheScope scope;
    scope.book().contacts = {person("City", "Clinic", {"+15550001"}),
                             person("Book", "Club", {"+15550002"})};
    // Chat 2 includes the City Clinic handle, but its own title takes the place of that name, so
    // "clinic" does not find it. Chat 3 matches through its identifier regardless of case, and
    // chat 4 is dropped for its two participants although its title matches.
    const std::vector<ChatThread> chats = {
        chatWith(std::nullopt, {"+15550001", "+15550002", "+15550009"}, 3, "a", 1),
        chatWith("Family", {"+15550001", "+15550003", "+15550004"}, 3, "b", 2),
        chatWith("Weekend", {}, 4, "chat-CLINIC-9", 3),
        chatWith("Clinic pair", {}, 2, "d", 4),
    };
    auto ids = [](const std::vector<ChatThread>& list) {
        std::vector<int64_t> out;
        for (const auto& c : list) out.push_back(c.id);
        return out;
    };
    EXPECT_EQ(ids(filterChats(chats, "", testing::sharedNames())), (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(ids(filterChats(chats, " \n ", testing::sharedNames())),
              (std::vector<int64_t>{1, 2, 3}));
    EXPECT_EQ(ids(filterChats(chats, "clinic", testing::sharedNames())),
              (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(ids(filterChats(chats, "  FAMILY ", testing::sharedNames())),
              (std::vector<int64_t>{2}));
    EXPECT_TRUE(filterChats(chats, "famíly", testing::sharedNames()).empty());  // diacritics count
}

// The order of the members matters: db_ is created inside dir_ and, since members are destroyed in
// reverse, is gone before the directory object is.
class ChatCatalogue : public ::testing::Test {
  protected:
    TempDir dir_;
    ChatDbFixture db_{dir_.path()};
    SharedCacheScope scope_;
};

TEST_F(ChatCatalogue, MergesByIdentifierAndSortsByCountThenTitle) {
    const int64_t h1 = db_.addHandle("+15550100");
    const int64_t h2 = db_.addHandle("+15550111");
    // Both rows share an identifier, so one chat remains: the row with more messages, showing its
    // own 40 and not the sum of 65.
    const int64_t big = db_.addChat("dup", "Bigger");
    const int64_t small = db_.addChat("dup", "Smaller");
    const int64_t zeta = db_.addChat("z", "zeta");
    const int64_t alpha = db_.addChat("a", "Alpha");
    // Has a participant but no messages, which keeps it out of the list.
    const int64_t empty = db_.addChat("none", "No messages");
    db_.addParticipant(empty, h1);
    db_.addMessages(small, h1, false, 25);
    db_.addMessages(big, h1, false, 40);
    db_.addMessages(zeta, h2, false, 7);
    db_.addMessages(alpha, h2, false, 7);
    for (int64_t chat : {big, zeta, alpha}) {
        db_.addParticipant(chat, h1);
        db_.addParticipant(chat, h2);
    }
    db_.addParticipant(big, h1 + 100);  // a handle row that does not exist

    const auto chats = ChatRepository::loadChats(200, testing::sharedNames(), db_.source());
    ASSERT_EQ(chats.size(), 3u);
    EXPECT_EQ(chats[0].id, big);
    EXPECT_EQ(chats[0].messageCount, 40);
    // Counts the join rows, including the one without a handle; the inner join to handle drops
    // that row from the handles below.
    EXPECT_EQ(chats[0].participantCount, 3);
    EXPECT_EQ(chats[0].participantHandles, (std::vector<std::string>{"+15550100", "+15550111"}));
    // Both remaining chats have 7 messages, so the title decides, not the order of insertion.
    EXPECT_EQ(chats[1].title(testing::sharedNames()), "Alpha");
    EXPECT_EQ(chats[2].title(testing::sharedNames()), "zeta");
}

TEST_F(ChatCatalogue, EqualCountsKeepTheFirstRowForAnIdentifier) {
    const int64_t h = db_.addHandle("+15550100");
    const int64_t first = db_.addChat("same", "First");
    const int64_t second = db_.addChat("same", "Second");
    db_.addMessages(first, h, false, 3);
    db_.addMessages(second, h, false, 3);
    const auto chats = ChatRepository::loadChats(200, testing::sharedNames(), db_.source());
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].id, first);
}

TEST_F(ChatCatalogue, NullColumnsAndRepeatedParticipants) {
    const int64_t named = db_.addHandle("+15550100");
    const int64_t nameless = db_.addHandle(std::nullopt);
    const int64_t chat = db_.addChat(std::nullopt, std::nullopt);
    const int64_t otherNullIdentifier = db_.addChat(std::nullopt, "Other");
    db_.addMessages(chat, named, false, 4);
    db_.addMessages(otherNullIdentifier, named, false, 2);
    db_.addParticipant(chat, named);
    // The repeated row counts towards participantCount, giving 3 with the nameless handle, but the
    // handle is listed once.
    db_.addParticipant(chat, named);
    db_.addParticipant(chat, nameless);

    const auto chats = ChatRepository::loadChats(200, testing::sharedNames(), db_.source());
    ASSERT_EQ(chats.size(), 1u);  // NULL identifiers share one key
    EXPECT_EQ(chats[0].chatIdentifier, "");
    EXPECT_FALSE(chats[0].displayName.has_value());
    EXPECT_EQ(chats[0].participantCount, 3);
    EXPECT_EQ(chats[0].participantHandles, (std::vector<std::string>{"+15550100", "Unknown"}));
    // The NULL handle id is read as "Unknown", which the title leaves out.
    EXPECT_EQ(chats[0].title(testing::sharedNames()), "+15550100");
}

TEST_F(ChatCatalogue, InvalidUtf8IsReplacedAndLimitApplies) {
    const int64_t h = db_.addHandle("+15550100");
    // C3 opens a two-byte sequence that the bracket does not continue, so C3 alone is replaced and
    // the bracket is kept; FF is never valid. The size of 6 counts raw bytes.
    const int64_t bad = db_.addChat("bad", std::string("Caf\xC3(\xFF", 6));
    db_.addMessages(bad, h, false, 9);
    for (int i = 0; i < 4; ++i) db_.addMessages(db_.addChat("c" + std::to_string(i)), h, false, 1);
    const auto chats = ChatRepository::loadChats(3, testing::sharedNames(), db_.source());
    ASSERT_EQ(chats.size(), 3u);
    EXPECT_EQ(chats[0].displayName, "Caf\uFFFD(\uFFFD");
    // A limit of 0 means no chats, not an unlimited list.
    EXPECT_TRUE(ChatRepository::loadChats(0, testing::sharedNames(), db_.source()).empty());
}

TEST_F(ChatCatalogue, ParticipantStatementShape) {
    // There is one placeholder per chat id, so the ids are bound and not written into the text.
    EXPECT_EQ(ChatRepository::participantsSql(3),
              "SELECT\n  chj.chat_id,\n  COALESCE(h.id, 'Unknown') AS handle_id\nFROM "
              "chat_handle_join chj\n"
              "JOIN handle h ON h.ROWID = chj.handle_id\nWHERE chj.chat_id IN (?,?,?)\nORDER BY "
              "chj.chat_id;");
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db_.path().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Connection connection(raw);
    EXPECT_TRUE(ChatRepository::loadParticipants(connection, {}).empty());
}

}  // namespace
}  // namespace vibeloom
