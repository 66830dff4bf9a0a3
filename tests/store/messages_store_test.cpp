/*
 * Checks how a Messages history is dated, opened and read, mostly by building small SQLite files
 * in temporary folders and reading them back. The date tests hold the C++ conversion and the SQL
 * condition to one rule. The store tests go through canReadMessagesStore, openMessagesStore and
 * ChatRepository::loadChats, and pin the code and text of the DomainError a failure raises.
 * Several compare folder listings to show that reading adds no files. A fixture is closed before
 * the read where its file should be at rest, and kept open where a held lock or a live write-ahead
 * log is the point.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <thread>

#include "errors/domain_error.h"
#include "sqlite/reading_limits.h"
#include "sqlite/sqlite_handles.h"
#include "store/chat_repository.h"
#include "store/message_date.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using testing::ChatDbFixture;
using testing::TempDir;

// Directory iteration has no defined order, so the names are sorted to let two listings be
// compared with ==. Subfolders appear by name but are not entered, and a missing folder throws.
std::vector<std::string> folderListing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs f and returns a copy of the DomainError it throws, so that a test can check code and
// message afterwards. Exceptions of other types pass through.
template <typename F>
DomainError captureDomainError(F&& f) {
    try {
        f();
    } catch (const DomainError& e) {
        return e;
    }
    // ADD_FAILURE marks the test as failed without leaving it, so a placeholder error must still
    // be returned for the caller's checks.
    ADD_FAILURE() << "no DomainError raised";
    return DomainError(ErrorCode::unreported, ErrorKind::other, "");
}

// Dates lie from 2001-01-01 through 2100-12-31 UTC; every other value,
// including the ones the seconds rule would read as the far past, is none.
TEST(MessageDate, ConvertsSecondsAndNanosecondsAtTheThresholdWithinTheCentury) {
    // The threshold belongs to the seconds side: 1'000'000'000 is a billion seconds after 2001,
    // while one more is read as nanoseconds and lands about one second after 2001. The last valid
    // value is tested together with its successor to fix the upper bound exactly.
    const struct {
        int64_t value;
        std::optional<double> unixSeconds;
    } cases[] = {
        {0, 978307200.0},
        {1'000'000'000, 978307200.0 + 1e9},  // 2032-09-09 01:46:40 UTC, read as seconds
        {1'000'000'001, 978307200.0 + 1.000000001},
        {700'000'000'000'000'000, 978307200.0 + 700'000'000.0},
        {kLastMessageDateValue, 4133980799.0},  // 2100-12-31 23:59:59 UTC
        {kLastMessageDateValue + 1, std::nullopt},
        {-1, std::nullopt},
        {-5, std::nullopt},
        {INT64_MIN, std::nullopt},
        {-9'223'369'968'742'718'400, std::nullopt},
        {-9'223'371'349'151'716'800, std::nullopt},
        {INT64_MAX, std::nullopt},  // 2293 in nanoseconds
    };
    for (const auto& c : cases) {
        const std::optional<Instant> date = messageDateToInstant(c.value);
        // ASSERT rather than EXPECT: once both sides agree on having a value, dereferencing the
        // expected one below is valid.
        ASSERT_EQ(date.has_value(), c.unixSeconds.has_value()) << c.value;
        if (date) {
            EXPECT_DOUBLE_EQ(date->time_since_epoch().count(), *c.unixSeconds) << c.value;
        }
    }
}

// Whatever a hostile file stores in message.date, the statements' condition
// and ordering read it exactly as C++ does: the same rows are dates, at the
// same instants to the last bit.
TEST(MessageDate, StatementsAndCodeReadEveryStoredValueAlike) {
    // An in-memory database is private to its connection, so the tables are filled through raw and
    // queried through db, which wraps the same handle.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    const Connection db(raw);
    // Real histories declare date INTEGER; a crafted one may declare nothing,
    // so REALs and texts stay as stored.
    ASSERT_EQ(
        sqlite3_exec(raw,
                     "CREATE TABLE typed (date INTEGER);"
                     "CREATE TABLE untyped (date);"
                     "CREATE TABLE v (x);"
                     "INSERT INTO v VALUES (0), (1000000000), (1000000001),"
                     " (-1), (-9223372036854775808), (9223372036854775807),"
                     " (3155673599000000000), (3155673599000000001),"
                     " (1000000000.5), (500000000.25), (-0.5), (1e300), (-1e300),"
                     " (7e17), ('500000000'), ('abc'), (x'01'), (NULL);"
                     "INSERT INTO typed SELECT x FROM v; INSERT INTO untyped SELECT x FROM v;",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    // Counted so that the test cannot pass by both sides rejecting every row.
    int dates = 0;
    for (const std::string table : {"typed", "untyped"}) {
        // Column 0 is the stored value, column 1 the verdict of the SQL condition, and column 2
        // the Unix seconds worked out in SQL. Dividing by 1e9 forces real arithmetic, so
        // nanoseconds keep their fraction: 1000000001 gives 1.000000001 + 978307200.0.
        Statement rows = Statement::prepare(
            db,
            "SELECT date, " + messageDateCondition("date") +
                ", CASE WHEN date > 1000000000 THEN date / 1e9 ELSE date END + 978307200.0"
                " FROM " +
                table,
            ErrorCode::unreported);
        while (rows.step()) {
            // Read before the text below: sqlite3_column_text may convert the value in place,
            // after which the column's reported type can no longer be relied on.
            const std::optional<Instant> date = columnMessageDate(rows, 0);
            const bool sqlDate = rows.columnInt(1) == 1;
            // SQLite returns a null pointer for a NULL column, so the trace needs its own word for
            // that row.
            const char* shown = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 0));
            SCOPED_TRACE(table + " " + (shown ? shown : "NULL"));
            ASSERT_EQ(date.has_value(), sqlDate);
            if (!date)
                continue;
            ++dates;
            // Exact equality on purpose, unlike the tolerant comparison in the test above: a
            // last-bit difference could order rows differently in SQL and in C++.
            EXPECT_EQ(date->time_since_epoch().count(), sqlite3_column_double(rows.get(), 2));
        }
    }
    // 0, 1e9, 1e9 + 1 and the last date in both; 7e17 and '500000000' only
    // where the column's affinity stores them as integers.
    EXPECT_EQ(dates, 2 * 4 + 2);
    // The condition exists in a function form and a macro form. Their text must match, or
    // statements built from one could select other rows than statements built from the other.
    EXPECT_EQ(messageDateCondition("m.date"), VIBELOOM_MESSAGE_DATE_CONDITION("m.date"));
}

TEST(MessagesStore, DefaultPathIsUnderTheHomeDirectory) {
    // The path is checked from its end, Library/Messages/chat.db, because what comes before
    // depends on the user running the test.
    const fs::path path = messagesDatabasePath();
    EXPECT_EQ(path.filename(), "chat.db");
    EXPECT_EQ(path.parent_path().filename(), "Messages");
    EXPECT_EQ(path.parent_path().parent_path().filename(), "Library");
}

TEST(MessagesStore, MissingFileIsAnOpenFailureAndNothingIsCreated) {
    TempDir dir;
    // The parent folder is missing too, so creating either the folder or the file would show up in
    // the listing below.
    const fs::path missing = dir.path() / "Messages" / "chat.db";
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb(missing)));
    const DomainError error = captureDomainError([&] {
        openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error",
                          MessagesSource::chatDb(missing));
    });
    EXPECT_EQ(error.numericCode(), 900);
    // The text is SQLite's own: it differs from the fallback message passed to openMessagesStore.
    EXPECT_EQ(error.message(), "unable to open database file");
    EXPECT_TRUE(folderListing(dir.path()).empty());

    // The same missing file gives 900 above and 1 here, since the code tells which operation
    // failed to open the history, not why.
    const DomainError listError = captureDomainError([&] {
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(missing));
    });
    EXPECT_EQ(listError.numericCode(), 1);
}

TEST(MessagesStore, RelativeAndUriLookingPathsAreOpenedAsPlainFiles) {
    TempDir dir;
    // The fixture is a temporary, destroyed at the end of this statement, so its file is no longer
    // held open when it is read. Taken as a URI, the name would mean chat.db opened with
    // permission to create it.
    ChatDbFixture(dir.path(), "file:chat.db?mode=rwc");
    const fs::path odd = dir.path() / "file:chat.db?mode=rwc";
    EXPECT_TRUE(canReadMessagesStore(MessagesSource::chatDb(odd)));
    EXPECT_NO_THROW(
        ChatRepository::loadChats(5, testing::sharedNames(), MessagesSource::chatDb(odd)));
    // A relative name that matches no file is refused, and the probe must not leave a file of that
    // literal name in the working directory.
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb("file:nothing.db?mode=rwc")));
    EXPECT_FALSE(fs::exists("file:nothing.db?mode=rwc"));
}

TEST(MessagesStore, NotADatabaseFailsAtOpenAndMissingTablesAtPrepare) {
    TempDir dir;
    const fs::path text = dir.path() / "notes.txt";
    // The temporary stream flushes and closes at the end of the statement, so the text is on disk
    // before the first probe.
    std::ofstream(text)
        << "this is not a database, just some words that are long enough to fill a header";
    // Refused before SQLite sees it: SQLite would open it lazily and could
    // delete a -wal beside a file that holds no page.
    EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb(text)));
    DomainError error = captureDomainError([&] {
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(text));
    });
    EXPECT_EQ(error.numericCode(), 1);
    EXPECT_EQ(error.message(), text.string() + " is not a Messages database");

    const fs::path empty = dir.path() / "empty.db";
    {
        // Creating a table makes this a genuine SQLite file with a valid header, so it gets past
        // the check that refused the text file.
        sqlite3* db = nullptr;
        sqlite3_open(empty.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    error = captureDomainError([&] {
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(empty));
    });
    // Code 2 instead of 1: the open accepts a database that lacks the tables, and the first query
    // to name one fails when it is prepared.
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
    // The query has the single parameter ?1 and SQLite counts parameters from 1, so positions 2
    // and 0 are both out of range. The third case binds a valid position, but SQLite refuses to
    // rebind a statement that has been stepped and not reset.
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
        // A fresh statement for each case keeps one failed bind from affecting the next. The code
        // given here is the one a bind error must carry.
        Statement statement = Statement::prepare(
            connection, "SELECT ROWID FROM chat WHERE ROWID = ?1", ErrorCode::participantsPrepare);
        const DomainError error = captureDomainError([&] { c.bind(statement); });
        EXPECT_EQ(error.code(), ErrorCode::participantsPrepare);
        EXPECT_FALSE(error.message().empty());
    }
    // The counterpart to the failures: valid binds of both integer widths reach their own
    // positions, and 40 + 2 comes back as 42.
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
        // The inner scope destroys the fixture before the snapshots below, so its own writes and
        // closing cannot be mistaken for changes made by reading.
        ChatDbFixture fixture(dir.path());
        const int64_t chat = fixture.addChat("chat1", "Trip");
        fixture.addMessages(chat, fixture.addHandle("+15550100"), false, 3);
        db = fixture.path();
    }
    const auto before = fs::last_write_time(db);
    const auto sizeBefore = fs::file_size(db);
    // Time and size cover the database itself; the listing would reveal a journal, -wal or -shm
    // file left beside it.
    const auto listing = folderListing(dir.path());
    ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(db));
    EXPECT_TRUE(canReadMessagesStore(MessagesSource::chatDb(db)));
    EXPECT_EQ(fs::last_write_time(db), before);
    EXPECT_EQ(fs::file_size(db), sizeBefore);
    EXPECT_EQ(folderListing(dir.path()), listing);
}

// Another kind of history, as a converted export would bring it: an origin
// that opens any database of the chat.db's shape.
class ExportOrigin final : public MessagesOrigin {
  public:
    explicit ExportOrigin(fs::path file) : file_(std::move(file)) {}
    // The fallback message and the reading settings are ignored, so this origin applies no busy
    // timeout of its own.
    Connection openReading(ErrorCode openErrorCode, const std::string&,
                           const sqlite::ReadingSettings&) const override {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Wrapped before the result is checked, because SQLite normally hands back a handle even
        // when opening fails, and that handle holds the error text used for the exception.
        Connection connection(db);
        if (rc != SQLITE_OK)
            throw DomainError(openErrorCode, ErrorKind::other, connection.errorMessage());
        return connection;
    }
    // Answers yes without looking at the file, so a bad file shows itself as an error from
    // openReading.
    bool canOpen() const override { return true; }
    // The store puts this text at the front of its own errors, as the last expectation of the next
    // test shows.
    std::string description() const override { return "the export " + file_.filename().string(); }
    std::vector<fs::path> changingFiles() const override { return {file_}; }
    // This origin brings no contacts: the result is null and the authorization callback is never
    // called.
    std::shared_ptr<const contacts::AddressBook> addressBook(
        std::function<contacts::AuthorizationStatus()>) const override {
        return nullptr;
    }
    std::string addressBookDescription() const override { return {}; }

  private:
    fs::path file_;
};

// The store, not each origin, keeps the table checks.
TEST(MessagesStore, AnotherOriginIsReadAndCheckedAsAChatDbIs) {
    TempDir dir;
    ChatDbFixture fixture(dir.path(), "export.db");
    const int64_t chat = fixture.addChat("chat1", "Trip");
    fixture.addMessages(chat, fixture.addHandle("+15550100"), false, 3);
    fixture.close();
    const auto chats = ChatRepository::loadChats(
        200, DisplayNames(), MessagesSource(std::make_shared<const ExportOrigin>(fixture.path())));
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].messageCount, 3);

    const fs::path shaped = dir.path() / "shaped.db";
    {
        sqlite3* db = nullptr;
        sqlite3_open(shaped.c_str(), &db);
        // The view answers to the name message and even has a ROWID, so a check that merely
        // queried it would pass. The refusal must rest on the kind of object.
        sqlite3_exec(db, "CREATE VIEW message AS SELECT 1 AS ROWID", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const DomainError error = captureDomainError([&] {
        openMessagesStore(ErrorCode::chatCatalogueOpen, "unable to open database file",
                          MessagesSource(std::make_shared<const ExportOrigin>(shaped)));
    });
    EXPECT_EQ(error.code(), ErrorCode::chatCatalogueOpen);
    EXPECT_EQ(error.message(),
              "the export shaped.db is not a Messages database: message is not a table");
}

// A writer holding the lock is one "database is locked" after one busy
// timeout: from the table checks of the open (which once waited and passed,
// check after check), or from the first step of a statement prepared before
// the lock (which once ended reading early, as if the history were short).
// Ten waits of the timeout would take two seconds.
TEST(MessagesStore, ALockedDatabaseIsOneErrorAfterOneBusyTimeout) {
    using namespace std::chrono_literals;
    // The timeout is short and the limit below is 1s: a single wait of about 0.2 s fits well
    // within it, while ten waits would exceed it.
    const sqlite::ReadingSettings settings{.busyTimeout = 200ms};
    TempDir dir;
    ChatDbFixture fixture(dir.path());
    fixture.addMessages(fixture.addChat("c"), fixture.addHandle("+1555"), false, 3);

    // Opened and prepared before the lock is taken. Preparing reads the schema, so doing it later
    // would hit the lock there and the step would never be tested.
    const Connection early = openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error",
                                               fixture.source(), settings);
    Statement statement =
        Statement::prepare(early, "SELECT ROWID FROM message", ErrorCode::totalMessagesPrepare);
    // The fixture's own connection holds the lock through both cases, until the COMMIT at the end.
    fixture.exec("BEGIN EXCLUSIVE");
    const struct {
        const char* name;
        std::function<void()> read;
        int code;
    } cases[] = {
        {"opening",
         [&] {
             openMessagesStore(ErrorCode::chatCatalogueOpen, "Unknown SQLite error",
                               fixture.source(), settings);
         },
         1},
        {"stepping", [&] { statement.step(); }, 121},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto started = std::chrono::steady_clock::now();
        // Either read must throw. A step that merely reported no more rows would be recorded as a
        // failure here.
        const DomainError error = captureDomainError(c.read);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
        EXPECT_EQ(error.numericCode(), c.code);
        EXPECT_EQ(error.message(), "database is locked");
    }
    fixture.exec("COMMIT");
}

// A WAL-mode history copied with or without its log into a folder. The
// messages still in the log must be read, and nothing may appear beside it.
class WalCopy : public ::testing::Test {
  protected:
    // The order decides where the rows live. With automatic checkpoints off, the explicit TRUNCATE
    // checkpoint moves the first chat and its 2 messages into the main file and empties the log.
    // The second chat and its 5 messages, written afterwards, stay in the -wal file.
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

    // Copies while source_ is still open, which matters because closing the last connection
    // normally checkpoints the log and deletes it. The copies keep the -wal and -shm suffixes on
    // the database's name, since SQLite finds them by that name. The folder must already exist.
    fs::path copyTo(const fs::path& dir, bool withLog, bool withShm) {
        fs::copy_file(source_->path(), dir / "chat.db");
        if (withLog)
            fs::copy_file(source_->path().string() + "-wal", dir / "chat.db-wal");
        if (withShm)
            fs::copy_file(source_->path().string() + "-shm", dir / "chat.db-shm");
        return dir / "chat.db";
    }

    // Members are destroyed in reverse order, so declaring the folder first means the fixture
    // working inside it goes before it does.
    TempDir sourceDir_;
    std::unique_ptr<ChatDbFixture> source_;
    int64_t checkpointedChat_ = 0;
    int64_t walOnlyChat_ = 0;
};

TEST_F(WalCopy, WithLogAndIndexReadsRecentMessagesAndCreatesNothing) {
    TempDir dir;
    const fs::path db = copyTo(dir.path(), true, true);
    const auto listing = folderListing(dir.path());
    const auto chats =
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(db));
    // Two chats, and 5 messages in the recent one, prove that the log was read: the main file
    // alone holds just the checkpointed chat.
    ASSERT_EQ(chats.size(), 2u);
    EXPECT_EQ(chats[0].chatIdentifier, "recent");
    EXPECT_EQ(chats[0].messageCount, 5);
    EXPECT_EQ(folderListing(dir.path()), listing);
}

TEST_F(WalCopy, WithoutLogReadsTheMainFileAndCreatesNothing) {
    TempDir dir;
    // The copied header still marks the database as WAL mode, so an ordinary open would want to
    // create -wal and -shm files beside it.
    const fs::path db = copyTo(dir.path(), false, false);
    const auto chats =
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(db));
    // The recent chat existed only in the log that was left behind, so its absence is the right
    // result and not an error.
    ASSERT_EQ(chats.size(), 1u);
    EXPECT_EQ(chats[0].chatIdentifier, "checkpointed");
    EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"chat.db"});
}

TEST_F(WalCopy, ReadOnlyFolderWithoutLogStillOpens) {
    TempDir dir;
    const fs::path folder = dir.path() / "ro";
    fs::create_directory(folder);
    const fs::path db = copyTo(folder, false, false);
    // Set after the copy, which needs write access. The folder can still be listed and entered,
    // but new files cannot be created in it, so opening must succeed without -wal and -shm files.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto chats =
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(db));
    EXPECT_EQ(chats.size(), 1u);
    EXPECT_EQ(folderListing(folder), std::vector<std::string>{"chat.db"});
}

}  // namespace
}  // namespace vibeloom
