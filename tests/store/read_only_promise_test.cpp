// A copied history in every state a copy can be in: reading it must leave
// every file beside it exactly as it was, and damage must be an error.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "errors/domain_error.h"
#include "files/unique_fd.h"
#include "sqlite/reading_limits.h"
#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "store/chat_repository.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "support/folder_snapshot.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
namespace reactions = ReactionStatsRepository;
namespace advanced = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::snapshotFolder;
using testing::TempDir;

// A live WAL-mode history whose newest chat is still only in the log.
class LiveHistory {
  public:
    // Order matters here. Automatic checkpoints are off before any row is written, so only the
    // explicit TRUNCATE checkpoint moves data: it puts the first chat in the main file and empties
    // the log. The second chat, written afterwards, stays in the log, which is how a test can tell
    // whether a reader used the log.
    LiveHistory() : db_(dir_.path()) {
        db_.exec("PRAGMA journal_mode=WAL");
        db_.exec("PRAGMA wal_autocheckpoint=0");
        const int64_t handle = db_.addHandle("+15550100");
        db_.addMessages(db_.addChat("checkpointed", "Old Friends"), handle, false, 2);
        db_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db_.addMessages(db_.addChat("recent", "New Friends"), handle, false, 5);
    }
    // An empty suffix copies the main file, "-wal" the log and "-shm" the wal-index. SQLite folds
    // the log into the main file and removes it when the last connection closes, so copies have to
    // be taken while this object is alive.
    void copy(const std::string& suffix, const fs::path& to) const {
        fs::copy_file(db_.path().string() + suffix, to);
    }

  private:
    // Declared before db_, because the constructor passes its path to db_ and the folder must
    // outlive the database in it.
    TempDir dir_;
    ChatDbFixture db_;
};

// AllChats means both chats are read, CheckpointedOnly just the one in the main file, and Error
// that reading throws and the probe says no.
enum class Expect { AllChats, CheckpointedOnly, Error };

// How one file of the copy is there: copied as it was, emptied, replaced by
// a FIFO or by a link to a copy, or (for the log) spoilt in the ways a
// careless copy spoils it.
enum class Kind { Absent, Copy, Empty, Fifo, Link, Garbage, HeaderOnly, BadChecksum };

// Where the files lie: in one folder; there, and reached through a link in
// another folder; or the main file alone there under another name, linked
// from a folder that holds the log and the wal-index.
enum class Layout { InPlace, LinkToFolder, CompanionsBesideLink };

// One row of the state table. The rows are filled by position, so a new field in the middle would
// shift the meaning of every row. The four kinds stand for the main file, "-wal", "-shm" and
// "-journal", in that order.
struct CopyState {
    const char* name;
    Kind main = Kind::Copy, log = Kind::Absent, index = Kind::Absent, journal = Kind::Absent;
    Layout layout = Layout::InPlace;
    Expect expect = Expect::Error;
    const char* errorPart = "";
};

// Returns void because the gtest ASSERT macros need it. A failed ASSERT leaves only this function,
// not the calling test.
void place(const LiveHistory& live, const std::string& suffix, Kind kind, const fs::path& at) {
    if (kind == Kind::Absent)
        return;
    // Opening a FIFO for reading blocks until a writer appears, so a reader that opens before
    // checking the file type would hang here.
    if (kind == Kind::Fifo) {
        ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
        return;
    }
    // The link target is a bare file name, so it resolves inside the link's own folder:
    // chat.db-wal points to chat.db-wal.copy beside it. The data behind the link is a good copy,
    // so an error can only come from the link itself.
    if (kind == Kind::Link) {
        const fs::path copied = at.string() + ".copy";
        live.copy(suffix, copied);
        fs::create_symlink(copied.filename(), at);
        return;
    }
    // The remaining kinds all start as a true copy and are then spoilt in place. A plain Copy
    // passes through below with nothing written.
    live.copy(suffix, at);
    // Opening for both input and output keeps the content; output alone would truncate the file.
    std::fstream file(at, std::ios::in | std::ios::out | std::ios::binary);
    if (kind == Kind::Garbage) {
        // Overwrites every byte but keeps the length, so the size alone does not give the damage
        // away.
        file << std::string(static_cast<size_t>(fs::file_size(at)), 'G');
    } else if (kind == Kind::BadChecksum) {
        // A log header is 32 bytes and ends with its checksum, so byte 31 is the last checksum
        // byte. Inverting it guarantees a different value whatever was there, and the rest of the
        // log stays intact. The second seek is needed because reading the byte moved the position
        // on.
        file.seekg(31);
        const char last = static_cast<char>(file.get());
        file.seekp(31);
        file.put(static_cast<char>(~last));
    }
    // Closed before any resize, so that no buffered write can reach the file after it has been
    // cut.
    file.close();
    if (kind == Kind::Empty)
        fs::resize_file(at, 0);
    // Keeps the complete header and drops every frame: the log is well formed but holds no data,
    // so the chat that was only in the log is gone.
    if (kind == Kind::HeaderOnly)
        fs::resize_file(at, 32);
}

TEST(ReadOnlyPromise, EveryCopyStateLeavesTheFolderUntouched) {
    using enum Kind;
    using enum Layout;
    // Columns are name, main, log, index, journal, layout, expected result and part of the error.
    // A log with content is an error without its index, since SQLite would normally build the
    // index as a new file beside the copy. An empty or absent log has nothing to add, so the main
    // file is read by itself.
    const CopyState states[] = {
        {"main, log and index", Copy, Copy, Copy, Absent, InPlace, Expect::AllChats},
        {"main and log without index", Copy, Copy, Absent, Absent, InPlace, Expect::Error,
         "chat.db-shm is missing"},
        {"main alone", Copy, Absent, Absent, Absent, InPlace, Expect::CheckpointedOnly},
        {"main and index without log", Copy, Absent, Copy, Absent, InPlace,
         Expect::CheckpointedOnly},
        {"main with an empty log", Copy, Empty, Absent, Absent, InPlace, Expect::CheckpointedOnly},
        {"empty main beside its log", Empty, Copy, Copy, Absent, InPlace, Expect::Error,
         "is not a Messages database"},
        {"empty main alone", Empty, Absent, Absent, Absent, InPlace, Expect::Error,
         "is not a Messages database"},
        {"garbage log with its index", Copy, Garbage, Copy, Absent, InPlace, Expect::Error,
         "chat.db-wal is damaged"},
        {"log with a spoilt header checksum", Copy, BadChecksum, Copy, Absent, InPlace,
         Expect::Error, "chat.db-wal is damaged"},
        {"log cut to its header", Copy, HeaderOnly, Copy, Absent, InPlace,
         Expect::CheckpointedOnly},
        {"a FIFO for the index", Copy, Copy, Fifo, Absent, InPlace, Expect::Error,
         "chat.db-shm is not a regular file"},
        {"a FIFO for the log", Copy, Fifo, Copy, Absent, InPlace, Expect::Error,
         "chat.db-wal is not a regular file"},
        {"a FIFO for a journal", Copy, Absent, Absent, Fifo, InPlace, Expect::Error,
         "chat.db-journal is not a regular file"},
        {"the log a link to its copy", Copy, Link, Copy, Absent, InPlace, Expect::Error,
         "chat.db-wal is a symbolic link"},
        {"the index a link to its copy", Copy, Copy, Link, Absent, InPlace, Expect::Error,
         "chat.db-shm is a symbolic link"},
        {"linked main with all beside its target", Copy, Copy, Copy, Absent, LinkToFolder,
         Expect::AllChats},
        {"linked main with log and index beside the link", Copy, Copy, Copy, Absent,
         CompanionsBesideLink, Expect::Error, "chat.db-wal lies beside the link"},
        {"linked main with only an index beside the link", Copy, Absent, Copy, Absent,
         CompanionsBesideLink, Expect::CheckpointedOnly},
    };
    // Built once and only copied from, so every state starts from the same content.
    const LiveHistory live;
    for (const CopyState& state : states) {
        SCOPED_TRACE(state.name);
        TempDir target;
        TempDir links;
        // With companions beside the link, the main file is target/real.db while the log and index
        // are links/chat.db-wal and links/chat.db-shm. In the other layouts everything is in the
        // target folder under the name chat.db.
        const bool besideLink = state.layout == Layout::CompanionsBesideLink;
        const fs::path mainFile = target.path() / (besideLink ? "real.db" : "chat.db");
        const fs::path companions = (besideLink ? links.path() : target.path()) / "chat.db";
        place(live, "", state.main, mainFile);
        place(live, "-wal", state.log, companions.string() + "-wal");
        place(live, "-shm", state.index, companions.string() + "-shm");
        place(live, "-journal", state.journal, companions.string() + "-journal");
        fs::path db = mainFile;
        // SQLite resolves the link and looks for the log beside the real file. A log beside the
        // link would therefore be passed over without a word, which is why that state expects an
        // error and not a shorter list.
        if (state.layout != Layout::InPlace) {
            db = links.path() / "chat.db";
            fs::create_symlink(mainFile, db);
        }
        // Taken after the links and copies are in place and before the first read, so any
        // difference later was made by reading.
        const auto targetBefore = snapshotFolder(target.path());
        const auto linksBefore = snapshotFolder(links.path());

        std::string error;
        std::vector<ChatThread> chats;
        // Two separate readers run on the same copy. If the first throws, chats stays empty and
        // the second is skipped; the error text is kept for the checks below.
        try {
            chats =
                ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(db));
            // When no chat was loaded, id 1 stands in so that the second reader still runs.
            reactions::totalMessages(chats.empty() ? 1 : chats.front().id,
                                     MessagesSource::chatDb(db));
        } catch (const DomainError& e) {
            error = e.message();
        }
        // Called outside the try block: the probe has to report a bad copy by returning false, and
        // an exception from it would fail the test.
        const bool probe = canReadMessagesStore(MessagesSource::chatDb(db));

        // Compared after both readers and the probe have run, and for failing states too, since a
        // refused copy must also be left as it was.
        EXPECT_EQ(snapshotFolder(target.path()), targetBefore);
        EXPECT_EQ(snapshotFolder(links.path()), linksBefore);
        switch (state.expect) {
            case Expect::AllChats:
                EXPECT_EQ(error, "");
                EXPECT_EQ(chats.size(), 2u);
                EXPECT_TRUE(probe);
                break;
            case Expect::CheckpointedOnly:
                EXPECT_EQ(error, "");
                // An ASSERT and not an EXPECT, because the next line indexes the first element.
                ASSERT_EQ(chats.size(), 1u);
                EXPECT_EQ(chats[0].chatIdentifier, "checkpointed");
                break;
            case Expect::Error:
                // Matches only a part, as the full message may contain the path of a temporary
                // folder.
                EXPECT_NE(error.find(state.errorPart), std::string::npos) << error;
                EXPECT_FALSE(probe);
                break;
        }
    }
}

// A FIFO could block whoever opens it and /dev/zero never ends, so both must be recognised by file
// type. The whole message is compared here, path included, unlike in the table of copy states.
TEST(ReadOnlyPromise, WhatIsNotAFileIsRefusedWithoutBeingOpened) {
    TempDir dir;
    const fs::path fifo = dir.path() / "chat.db";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = dir.path() / "folder.db";
    fs::create_directory(folder);
    const struct {
        fs::path path;
        const char* expected;
    } cases[] = {
        {fifo, " is not a regular file, so not a Messages database"},
        {folder, " is a folder, not a Messages database"},
        {"/dev/zero", " is not a regular file, so not a Messages database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(canReadMessagesStore(MessagesSource::chatDb(c.path)));
        try {
            ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb(c.path));
            // Reached only if loading returned normally, which is itself the failure.
            ADD_FAILURE() << "opened";
        } catch (const DomainError& e) {
            EXPECT_EQ(e.numericCode(), 1);
            EXPECT_EQ(e.message(), c.path.string() + c.expected);
        }
    }
}

TEST(ReadOnlyPromise, APathThatCannotBeMadeAbsoluteIsRefused) {
    TempDir dir;
    const fs::path gone = dir.path() / "gone";
    fs::create_directory(gone);
    const fs::path previous = fs::current_path();
    // The folder is entered first and removed afterwards. The process then has a working directory
    // that no longer exists, so a relative path has nothing to be resolved against.
    fs::current_path(gone);
    fs::remove(gone);
    // The name has the shape of an SQLite URI whose mode=rwc asks for the file to be created. The
    // probe must answer false for it and not throw.
    const bool probe = canReadMessagesStore(MessagesSource::chatDb("file:chat.db?mode=rwc"));
    std::string error;
    try {
        ChatRepository::loadChats(200, testing::sharedNames(), MessagesSource::chatDb("chat.db"));
    } catch (const DomainError& e) {
        error = e.message();
    }
    // Restored before the checks, so that the rest of the process has a valid working directory
    // whatever they find.
    fs::current_path(previous);
    EXPECT_FALSE(probe);
    EXPECT_NE(error.find("cannot be found"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(previous / "chat.db?mode=rwc"));
}

// Tables a hostile file shapes so that reading them costs without bound.
TEST(ReadOnlyPromise, TablesThatAreNotPlainTablesAreRefused) {
    // A complete set of ordinary tables. Each case below swaps exactly one of them for its own
    // definition, so the reported problem can only come from that one.
    const std::map<std::string, std::string> plain = {
        {"chat",
         "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, chat_identifier TEXT, display_name TEXT)"},
        {"handle", "CREATE TABLE handle (ROWID INTEGER PRIMARY KEY, id TEXT)"},
        {"message",
         "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, guid TEXT, text TEXT, date INTEGER, "
         "is_from_me INTEGER, "
         "handle_id INTEGER, associated_message_guid TEXT, associated_message_type INTEGER)"},
        {"chat_message_join",
         "CREATE TABLE chat_message_join (chat_id INTEGER, message_id INTEGER)"},
        {"chat_handle_join", "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER)"},
    };
    // The view over an endless recursion would never finish, and the generated columns compute
    // huge values for each row. The upper-case MESSAGE shows that names are matched without regard
    // to case, and the column called unused shows that generated columns are refused even where
    // they are an extra. The fts5 case needs an SQLite built with that module.
    const struct {
        const char* table;
        const char* definition;
        const char* problem;
    } cases[] = {
        {"message",
         "CREATE VIEW message AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
         "SELECT x AS ROWID FROM n",
         "message is not a table"},
        {"message", "CREATE VIEW MESSAGE AS SELECT 1 AS ROWID", "message is not a table"},
        {"handle", "CREATE VIRTUAL TABLE handle USING fts5(id)", "handle is a virtual table"},
        {"chat",
         "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, chat_identifier TEXT, "
         "display_name TEXT GENERATED ALWAYS AS (printf('%.*c', 300000000, 'x')) VIRTUAL)",
         "chat.display_name is a generated column"},
        {"message",
         "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, guid TEXT, text TEXT, date INTEGER, "
         "is_from_me INTEGER, "
         "handle_id INTEGER, associated_message_guid TEXT, associated_message_type INTEGER "
         "GENERATED ALWAYS AS (2000 + length(zeroblob(20000000)) % 6) STORED)",
         "message.associated_message_type is a generated column"},
        {"chat_handle_join",
         "CREATE TABLE chat_handle_join (chat_id INTEGER, handle_id INTEGER, unused AS (chat_id * "
         "2))",
         "chat_handle_join.unused is a generated column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.definition);
        TempDir dir;
        const fs::path db = dir.path() / "chat.db";
        {
            // The inner block closes the writing connection before the file is read.
            sqlite3* raw = nullptr;
            sqlite3_open(db.c_str(), &raw);
            for (const auto& [table, definition] : plain) {
                const std::string sql = table == c.table ? c.definition : definition;
                ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                    << sqlite3_errmsg(raw);
            }
            sqlite3_close(raw);
        }
        // No rows were inserted, so the error has to come from the definitions and not from
        // reading any data.
        try {
            reactions::totalMessages(1, MessagesSource::chatDb(db));
            ADD_FAILURE() << "read a hostile table";
        } catch (const DomainError& e) {
            EXPECT_EQ(e.numericCode(), 900);
            EXPECT_EQ(e.message(), db.string() + " is not a Messages database: " + c.problem);
        }
    }
}

// A stored value past the length limit ends the read with an error that says
// so; a value far larger than any real one still reads.
TEST(ReadOnlyPromise, AValueBeyondTheLengthLimitIsAnError) {
    // The first length is 1,048,576 bytes, large but allowed; the second is one byte past the
    // limit, so the boundary itself is tested.
    for (const size_t length : {size_t{1} << 20, size_t{sqlite::kMaxValueBytes} + 1}) {
        SCOPED_TRACE(length);
        TempDir dir;
        {
            ChatDbFixture fixture(dir.path());
            // The long value goes into the display name, which loadChats returns, so the passing
            // case can check that all of it came back and was not cut.
            const int64_t chat = fixture.addChat("group", std::string(length, 'n'));
            const int64_t ann = fixture.addHandle("+15550001");
            fixture.addParticipant(chat, ann);
            fixture.addParticipant(chat, fixture.addHandle("+15550002"));
            fixture.addMessages(chat, ann, false, 1);
        }
        std::string error;
        std::vector<ChatThread> chats;
        try {
            chats = ChatRepository::loadChats(200, testing::sharedNames(),
                                              MessagesSource::chatDb(dir.path() / "chat.db"));
        } catch (const DomainError& e) {
            error = e.message();
        }
        if (length <= size_t{sqlite::kMaxValueBytes}) {
            EXPECT_EQ(error, "");
            ASSERT_EQ(chats.size(), 1u);
            EXPECT_EQ(chats[0].displayName.value_or("").size(), length);
        } else {
            EXPECT_NE(error.find("holds a value larger than 8 MB"), std::string::npos) << error;
        }
    }
}

// Temporary files show up as creations in the folder SQLite is told to use:
// SQLite unlinks them at once, so only the watch sees them.
class TempFolderWatch {
  public:
    // The descriptor is non-blocking so that creations() can read until nothing is left without
    // waiting for more. The watch is added before SQLite is pointed at the folder, so no creation
    // can be missed.
    TempFolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_.get(), dir_.path().c_str(), IN_CREATE);
        // sqlite3_temp_directory is global to the process, so the old pointer is kept and put back
        // by the destructor. The new string comes from SQLite's allocator and must be released
        // with sqlite3_free. No other thread may be using SQLite while it changes.
        previous_ = sqlite3_temp_directory;
        sqlite3_temp_directory = sqlite3_mprintf("%s", dir_.path().c_str());
    }
    ~TempFolderWatch() {
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = previous_;
    }
    // A copy would free the same directory string twice and restore the global twice.
    TempFolderWatch(const TempFolderWatch&) = delete;
    TempFolderWatch& operator=(const TempFolderWatch&) = delete;

    // Returns the creations since the previous call, not a running total, because reading the
    // events removes them from the queue.
    int creations() const {
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        for (ssize_t got; (got = ::read(fd_.get(), buffer, sizeof buffer)) > 0;) {
            // Events vary in length: a fixed header followed by len bytes of padded name. With a
            // 16-byte header and len 32 each step is 48 bytes, so a read of 96 bytes counts as 2
            // events. The buffer is aligned because it is read as inotify_event.
            for (ssize_t at = 0; at < got; ++events) {
                at += static_cast<ssize_t>(sizeof(inotify_event) +
                                           reinterpret_cast<inotify_event*>(buffer + at)->len);
            }
        }
        return events;
    }

  private:
    TempDir dir_;
    files::UniqueFd fd_;
    char* previous_ = nullptr;
};

// Sorting a few megabytes with the smallest cache spills, unless temporary
// storage is kept in memory. Run first with the default temporary storage,
// to show that the watch sees a spill, then as every reading connection is.
TEST(ReadOnlyPromise, ASpillingReadCreatesNoFile) {
    TempDir dir;
    {
        // The fixture is closed before the watch exists, so files made while writing are not
        // counted. One transaction around the 4000 inserts avoids a commit for each.
        ChatDbFixture fixture(dir.path());
        fixture.exec("BEGIN");
        const int64_t chat = fixture.addChat("group");
        fixture.addMessages(chat, fixture.addHandle("+15550001"), false, 4000,
                            std::string(1000, 's'));
        fixture.exec("COMMIT");
    }
    const TempFolderWatch watch;
    // The default pass must come first only as a control; its events are drained by creations(),
    // so the second pass starts again from zero.
    for (const bool defaultTempStore : {true, false}) {
        SCOPED_TRACE(defaultTempStore ? "default temporary storage" : "as configured for reading");
        const Connection connection =
            openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error",
                              MessagesSource::chatDb(dir.path() / "chat.db"));
        std::string setup = "PRAGMA cache_size = 1;";
        if (defaultTempStore)
            setup += "PRAGMA temp_store = DEFAULT;";
        ASSERT_EQ(sqlite3_exec(connection.get(), setup.c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Sorting by an expression cannot use the table's rowid order, so SQLite has to sort all
        // 4000 texts itself, about 4 MB.
        Statement sorted = Statement::prepare(
            connection, "SELECT text FROM message ORDER BY -ROWID", ErrorCode::reactionStatsOpen);
        int rows = 0;
        while (sorted.step()) ++rows;
        EXPECT_EQ(rows, 4000);
        if (defaultTempStore) {
            EXPECT_GT(watch.creations(), 0);
        } else {
            EXPECT_EQ(watch.creations(), 0);
        }
    }
}

// A connection whose time is up ends its read with an error that says why,
// instead of running a pathological statement to its end.
TEST(ReadOnlyPromise, AReadPastItsDeadlineEndsWithAnError) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    Connection connection(raw);
    // A negative deadline has already passed when reading starts, so the test neither waits nor
    // depends on the speed of the machine.
    ASSERT_EQ(sqlite::configureForReading(connection, {.deadline = std::chrono::milliseconds{-1}}),
              SQLITE_OK);
    // Prepared outside the try block, so only running the statement can supply the expected error.
    // The recursion stops at 100 million rows: if the deadline were ignored, the test would fail
    // in the end and not hang.
    Statement statement = Statement::prepare(connection,
                                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x "
                                             "+ 1 FROM n LIMIT 100000000) SELECT COUNT(*) FROM n",
                                             ErrorCode::conversationSnippetsPrepare);
    try {
        statement.step();
        ADD_FAILURE() << "ran past its deadline";
    } catch (const DomainError& e) {
        EXPECT_EQ(e.numericCode(), 905);
        EXPECT_NE(e.message().find("reading stopped"), std::string::npos) << e.message();
    }
}

// Damage found part-way through a statement is that statement's error, never
// a shorter history. Pages are overwritten inside the message table's b-tree.
int64_t messageTablePage(const fs::path& db, const char* which) {
    // Asks SQLite's dbstat table for the lowest or highest leaf page of the message table; which
    // must be "min" or "max", as it is pasted into the SQL. The result is 0 if the query fails,
    // for instance where dbstat is not built in, or if there is no such page.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = std::string("SELECT ") + which +
                            "(pageno) FROM dbstat WHERE name = 'message' AND pagetype = 'leaf'";
    sqlite3_stmt* stmt = nullptr;
    int64_t page = 0;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        page = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return page;
}

void damage(const fs::path& db, const std::string& how) {
    // Offsets are right only while the fixture's database has pages of this size. Pages count from
    // 1, so page 3 starts at byte 2 * 4096 = 8192.
    constexpr int64_t kPage = 4096;
    if (how == "truncated") {
        // Cuts the file just before the last message leaf. If that is page 50, 49 * 4096 = 200704
        // bytes remain and pages 1 to 49 are still whole.
        fs::resize_file(db, static_cast<uintmax_t>((messageTablePage(db, "max") - 1) * kPage));
        return;
    }
    const int64_t page = messageTablePage(db, how == "flipped page" ? "min" : "max");
    // Rejects the 0 of a failed lookup as well as page 1, which holds the file header and the
    // schema; damage there would be noticed on opening, not part-way through a statement.
    ASSERT_GT(page, 1);
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg((page - 1) * kPage);
    std::string bytes(kPage, '\0');
    file.read(bytes.data(), kPage);
    if (how == "flipped page") {
        // Inverting changes every byte, so the page type goes from 0x0D, a table leaf, to 0xF2,
        // which is no page type at all. The 0x5A filler below is not one either.
        for (char& b : bytes) b = static_cast<char>(~b);
    } else {
        std::fill(bytes.begin(), bytes.end(), '\x5A');
    }
    // Reading moved the position past the page, so it is set back to overwrite the same page.
    file.seekp((page - 1) * kPage);
    file.write(bytes.data(), kPage);
}

TEST(ReadOnlyPromise, DamagedFilesGiveErrorsNeverZeros) {
    for (const std::string how : {"flipped page", "garbage in the middle", "truncated"}) {
        SCOPED_TRACE(how);
        TempDir dir;
        int64_t chat = 0;
        {
            ChatDbFixture db(dir.path());
            // Skips waiting for the disk; the file only has to last for this test.
            db.exec("PRAGMA synchronous = OFF");
            chat = db.addChat("chat");
            const int64_t ann = db.addHandle("+15550001");
            const int64_t bob = db.addHandle("+15550002");
            db.addParticipant(chat, ann);
            db.addParticipant(chat, bob);
            // Together 800 texts of 200 bytes, 160,000 bytes in all, so the table spreads over
            // dozens of leaf pages. Only one end of it is damaged, and a careless reader could
            // return the rows from the intact pages as if they were the whole history.
            db.addMessages(chat, ann, false, 400, std::string(200, 'a'));
            db.addMessages(chat, bob, false, 400, std::string(200, 'b'));
        }
        const fs::path db = dir.path() / "chat.db";
        damage(db, how);
        int failures = 0;
        // Runs one reader and counts it only if it throws a DomainError with a message. A normal
        // return is recorded as a failure, and any other exception type leaves the lambda and
        // fails the test.
        const auto expectError = [&failures](const char* what, auto&& read) {
            try {
                read();
                ADD_FAILURE() << what << " read a damaged file without an error";
            } catch (const DomainError& e) {
                ++failures;
                EXPECT_NE(e.message(), "") << what;
            }
        };
        // Each reader gets its own source for the same file, so an error in one does not stand in
        // for an error in the next.
        expectError("messages",
                    [&] { reactions::totalMessages(chat, MessagesSource::chatDb(db)); });
        expectError("share", [&] {
            reactions::messagesPerPerson(chat, testing::sharedNames(), MessagesSource::chatDb(db));
        });
        expectError("advanced", [&] {
            advanced::computeAdvancedStats(chat, testing::sharedNames(), 50000, 120000,
                                           MessagesSource::chatDb(db));
        });
        EXPECT_EQ(failures, 3);
    }
}

}  // namespace
}  // namespace vibeloom
