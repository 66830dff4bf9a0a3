#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "errors/domain_error.h"
#include "sqlite/sqlite_handles.h"
#include "store/chat_repository.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using testing::ChatDbFixture;
using testing::TempDir;

std::vector<std::string> folderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

template <typename F>
DomainError captureDomainError(F&& f) {
    try {
        f();
    } catch (const DomainError& e) {
        return e;
    }
    ADD_FAILURE() << "no DomainError raised";
    return DomainError(ErrorCode::unreported, "");
}

TEST(MessageDate, ConvertsSecondsAndNanosecondsAtTheThreshold) {
    const struct {
        int64_t value;
        double unixSeconds;
    } cases[] = {
        {0, 978307200.0},
        {1'000'000'000, 978307200.0 + 1e9},  // 2032-09-09 01:46:40 UTC, read as seconds
        {1'000'000'001, 978307200.0 + 1.000000001},
        {700'000'000'000'000'000, 978307200.0 + 700'000'000.0},
        {-5, 978307200.0 - 5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(messageDateToUnixSeconds(c.value), c.unixSeconds) << c.value;
        EXPECT_DOUBLE_EQ(messageDateToInstant(c.value).time_since_epoch().count(), c.unixSeconds);
    }
}

TEST(MessagesStore, DefaultPathIsUnderTheHomeDirectory) {
    const fs::path path = messagesDatabasePath();
    EXPECT_EQ(path.filename(), "chat.db");
    EXPECT_EQ(path.parent_path().filename(), "Messages");
    EXPECT_EQ(path.parent_path().parent_path().filename(), "Library");
}

TEST(MessagesStore, MissingFileIsAnOpenFailureAndNothingIsCreated) {
    TempDir dir;
    const fs::path missing = dir.path() / "Messages" / "chat.db";
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb(missing)));
    const DomainError error = captureDomainError([&] {
        openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error",
                          MessagesSource::chatDb(missing));
    });
    EXPECT_EQ(error.numericCode(), 900);
    EXPECT_STREQ(DomainError::kDomain, "VibeloomLite");
    EXPECT_EQ(error.message(), "unable to open database file");
    EXPECT_TRUE(folderListing(dir.path()).empty());

    const DomainError listError = captureDomainError(
        [&] { ChatRepository::loadChats(200, MessagesSource::chatDb(missing)); });
    EXPECT_EQ(listError.numericCode(), 1);
}

TEST(MessagesStore, RelativeAndUriLookingPathsAreOpenedAsPlainFiles) {
    TempDir dir;
    { ChatDbFixture fixture(dir.path(), "file:chat.db?mode=rwc"); }
    const fs::path odd = dir.path() / "file:chat.db?mode=rwc";
    EXPECT_TRUE(canReadMessagesStore(MessagesSource::chatDb(odd)));
    EXPECT_NO_THROW(ChatRepository::loadChats(5, MessagesSource::chatDb(odd)));
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb("file:nothing.db?mode=rwc")));
    EXPECT_FALSE(fs::exists("file:nothing.db?mode=rwc"));
}

TEST(MessagesStore, NotADatabaseFailsAtOpenAndMissingTablesAtPrepare) {
    TempDir dir;
    const fs::path text = dir.path() / "notes.txt";
    std::ofstream(text)
        << "this is not a database, just some words that are long enough to fill a header";
    // Refused before SQLite sees it: SQLite would open it lazily and could
    // delete a -wal beside a file that holds no page.
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb(text)));
    DomainError error =
        captureDomainError([&] { ChatRepository::loadChats(200, MessagesSource::chatDb(text)); });
    EXPECT_EQ(error.numericCode(), 1);
    EXPECT_EQ(error.message(), text.string() + " is not a Messages database");

    const fs::path empty = dir.path() / "empty.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(empty.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    error =
        captureDomainError([&] { ChatRepository::loadChats(200, MessagesSource::chatDb(empty)); });
    EXPECT_EQ(error.numericCode(), 2);
    EXPECT_EQ(error.message(), "no such table: chat");
}

// A value that is never bound reads as NULL and the query matches nothing:
// that must be an error, not an empty history.
TEST(MessagesStore, AFailedBindIsAnErrorNotEmptyResults) {
    TempDir dir;
    ChatDbFixture fixture(dir.path());
    const fs::path path = fixture.path();
    fixture.close();
    Connection connection = openMessagesStore(
        ErrorCode::chatCatalogueOpen, "unable to open database file", MessagesSource::chatDb(path));
    const struct {
        const char* name;
        std::function<void(Statement&)> bind;
    } cases[] = {
        {"int past the last parameter", [](Statement& s) { s.bindInt(2, 1); }},
        {"int64 at position 0", [](Statement& s) { s.bindInt64(0, 1); }},
        {"after a step",
         [](Statement& s) {
             s.bindInt(1, 1);
             s.step();
             s.bindInt(1, 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Statement statement = Statement::prepare(
            connection, "SELECT ROWID FROM chat WHERE ROWID = ?1", ErrorCode::participantsPrepare);
        const DomainError error = captureDomainError([&] { c.bind(statement); });
        EXPECT_EQ(error.code(), ErrorCode::participantsPrepare);
        EXPECT_FALSE(error.message().empty());
    }
    Statement fine =
        Statement::prepare(connection, "SELECT ?1 + ?2", ErrorCode::participantsPrepare);
    fine.bindInt(1, 40);
    fine.bindInt64(2, 2);
    ASSERT_TRUE(fine.step());
    EXPECT_EQ(fine.columnInt(0), 42);
}

TEST(MessagesStore, OpeningNeverChangesTheFile) {
    TempDir dir;
    fs::path db;
    {
        ChatDbFixture fixture(dir.path());
        const int64_t chat = fixture.addChat("chat1", "Trip");
        fixture.addMessages(chat, fixture.addHandle("+15550100"), false, 3);
        db = fixture.path();
    }
    const auto before = fs::last_write_time(db);
    const auto sizeBefore = fs::file_size(db);
    const auto listing = folderListing(dir.path());
    ChatRepository::loadChats(200, MessagesSource::chatDb(db));
    EXPECT_TRUE(canReadMessagesStore(MessagesSource::chatDb(db)));
    EXPECT_EQ(fs::last_write_time(db), before);
    EXPECT_EQ(fs::file_size(db), sizeBefore);
    EXPECT_EQ(folderListing(dir.path()), listing);
}

TEST(MessagesStore, LockedByAWriterGivesThePrepareErrorAfterTheBusyTimeout) {
    TempDir dir;
    ChatDbFixture fixture(dir.path());
    fixture.addMessages(fixture.addChat("c"), fixture.addHandle("+1555"), false, 1);
    fixture.exec("BEGIN EXCLUSIVE");
    const auto started = std::chrono::steady_clock::now();
    const DomainError error =
        captureDomainError([&] { ChatRepository::loadChats(200, fixture.source()); });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(error.numericCode(), 2);
    EXPECT_EQ(error.message(), "database is locked");
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    fixture.exec("COMMIT");
}

// A WAL-mode history copied with or without its log into a folder. The
// messages still in the log must be read, and nothing may appear beside it.
class WalCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        source_ = std::make_unique<ChatDbFixture>(sourceDir_.path());
        source_->exec("PRAGMA journal_mode=WAL");
        source_->exec("PRAGMA wal_autocheckpoint=0");
        const int64_t handle = source_->addHandle("+15550100");
        checkpointedChat_ = source_->addChat("checkpointed", "Old Friends");
        source_->addMessages(checkpointedChat_, handle, false, 2);
        source_->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        walOnlyChat_ = source_->addChat("recent", "New Friends");
        source_->addMessages(walOnlyChat_, handle, false, 5);
    }

    fs::path copyTo(const fs::path& dir, bool withLog, bool withShm) {
        fs::copy_file(source_->path(), dir / "chat.db");
        if (withLog)
            fs::copy_file(source_->path().string() + "-wal", dir / "chat.db-wal");
        if (withShm)
            fs::copy_file(source_->path().string() + "-shm", dir / "chat.db-shm");
        return dir / "chat.db";
    }

    TempDir sourceDir_;
    std::unique_ptr<ChatDbFixture> source_;
    int64_t checkpointedChat_ = 0;
    int64_t walOnlyChat_ = 0;
};

TEST_F(WalCopy, WithLogAndIndexReadsRecentMessagesAndCreatesNothing) {
    TempDir dir;
    const fs::path db = copyTo(dir.path(), true, true);
    const auto listing = folderListing(dir.path());
    const auto chats = ChatRepository::loadChats(200, MessagesSource::chatDb(db));
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].chatIdentifier, "recent");
    EXPECT_EQ(chats[0].messageCount, 5);
    EXPECT_EQ(folderListing(dir.path()), listing);
}

TEST_F(WalCopy, WithoutLogReadsTheMainFileAndCreatesNothing) {
    TempDir dir;
    const fs::path db = copyTo(dir.path(), false, false);
    const auto chats = ChatRepository::loadChats(200, MessagesSource::chatDb(db));
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].chatIdentifier, "checkpointed");
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"chat.db"});
}

TEST_F(WalCopy, ReadOnlyFolderWithoutLogStillOpens) {
    TempDir dir;
    const fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    const fs::path db = copyTo(folder, false, false);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto chats = ChatRepository::loadChats(200, MessagesSource::chatDb(db));
    EXPECT_EQ(chats.size(), 1u);
    EXPECT_EQ(folderListing(folder), std::vector<std::string>{"chat.db"});
}

}  // namespace
}  // namespace vibeloom
