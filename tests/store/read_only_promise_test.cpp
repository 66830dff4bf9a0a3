// A copied history in every state a copy can be in: reading it must leave
// every file beside it exactly as it was, and damage must be an error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "stats/premium_stats_repository.h"
#include "stats/reaction_stats_repository.h"
#include "store/chat_repository.h"
#include "errors/domain_error.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"
#include "support/folder_snapshot.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
namespace reactions = ReactionStatsRepository;
namespace premium = PremiumStatsRepository;
using testing::ChatDbFixture;
using testing::snapshotFolder;
using testing::TempDir;

// A live WAL-mode history whose newest chat is still only in the log.
class LiveHistory {
public:
    LiveHistory() : db_(dir_.path()) {
        db_.exec("PRAGMA journal_mode=WAL");
        db_.exec("PRAGMA wal_autocheckpoint=0");
        const int64_t handle = db_.addHandle("+15550100");
        db_.addMessages(db_.addChat("checkpointed", "Old Friends"), handle, false, 2);
        db_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db_.addMessages(db_.addChat("recent", "New Friends"), handle, false, 5);
    }
    void copy(const std::string& suffix, const fs::path& to) const {
        fs::copy_file(db_.path().string() + suffix, to / ("chat.db" + suffix));
    }

private:
    TempDir dir_;
    ChatDbFixture db_;
};

enum class Expect { AllChats, CheckpointedOnly, Error };

struct CopyState {
    const char* name;
    bool mainFile, log, index;
    bool emptyMain = false;
    bool emptyLog = false;
    Expect expect;
    const char* errorPart = "";
};

TEST(ReadOnlyPromise, EveryCopyStateLeavesTheFolderUntouched) {
    const CopyState states[] = {
        {"main, log and index", true, true, true, false, false, Expect::AllChats},
        {"main and log without index", true, true, false, false, false, Expect::Error, "chat.db-shm is missing"},
        {"main alone", true, false, false, false, false, Expect::CheckpointedOnly},
        {"main and index without log", true, false, true, false, false, Expect::CheckpointedOnly},
        {"main with an empty log", true, true, false, false, true, Expect::CheckpointedOnly},
        {"empty main beside its log", true, true, true, true, false, Expect::Error, "is not a Messages database"},
        {"empty main alone", true, false, false, true, false, Expect::Error, "is not a Messages database"},
    };
    const LiveHistory live;
    for (const CopyState& state : states) {
        SCOPED_TRACE(state.name);
        TempDir dir;
        live.copy("", dir.path());
        if (state.log) live.copy("-wal", dir.path());
        if (state.index) live.copy("-shm", dir.path());
        if (state.emptyMain) fs::resize_file(dir.path() / "chat.db", 0);
        if (state.emptyLog) fs::resize_file(dir.path() / "chat.db-wal", 0);
        const fs::path db = dir.path() / "chat.db";
        const auto before = snapshotFolder(dir.path());

        std::string error;
        std::vector<ChatThread> chats;
        try {
            chats = ChatRepository::loadChats(200, db);
            reactions::totalMessages(chats.empty() ? 1 : chats.front().id, db);
        } catch (const DomainError& e) {
            error = e.message();
        }
        const bool probe = canReadMessagesStore(db);

        EXPECT_EQ(snapshotFolder(dir.path()), before);
        switch (state.expect) {
            case Expect::AllChats:
                EXPECT_EQ(error, "");
                EXPECT_EQ(chats.size(), 2u);
                EXPECT_TRUE(probe);
                break;
            case Expect::CheckpointedOnly:
                EXPECT_EQ(error, "");
                ASSERT_EQ(chats.size(), 1u);
                EXPECT_EQ(chats[0].chatIdentifier, "checkpointed");
                break;
            case Expect::Error:
                EXPECT_NE(error.find(state.errorPart), std::string::npos) << error;
                EXPECT_FALSE(probe);
                break;
        }
    }
}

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
        EXPECT_FALSE(canReadMessagesStore(c.path));
        try {
            ChatRepository::loadChats(200, c.path);
            ADD_FAILURE() << "opened";
        } catch (const DomainError& e) {
            EXPECT_EQ(e.code(), 1);
            EXPECT_EQ(e.message(), c.path.string() + c.expected);
        }
    }
}

TEST(ReadOnlyPromise, APathThatCannotBeMadeAbsoluteIsRefused) {
    TempDir dir;
    const fs::path gone = dir.path() / "gone";
    fs::create_directory(gone);
    const fs::path previous = fs::current_path();
    fs::current_path(gone);
    fs::remove(gone);
    const bool probe = canReadMessagesStore("file:chat.db?mode=rwc");
    std::string error;
    try {
        ChatRepository::loadChats(200, "chat.db");
    } catch (const DomainError& e) {
        error = e.message();
    }
    fs::current_path(previous);
    EXPECT_FALSE(probe);
    EXPECT_NE(error.find("cannot be found"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(previous / "chat.db?mode=rwc"));
}

TEST(ReadOnlyPromise, TablesThatAreViewsAreRefused) {
    TempDir dir;
    const fs::path db = dir.path() / "chat.db";
    {
        sqlite3* raw = nullptr;
        sqlite3_open(db.c_str(), &raw);
        sqlite3_exec(raw,
                     "CREATE TABLE chat (ROWID INTEGER PRIMARY KEY, chat_identifier TEXT, display_name TEXT);"
                     "CREATE VIEW message AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                     "SELECT x AS ROWID FROM n;",
                     nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    try {
        reactions::totalMessages(1, db);
        ADD_FAILURE() << "read a view";
    } catch (const DomainError& e) {
        EXPECT_EQ(e.code(), 900);
        EXPECT_EQ(e.message(), db.string() + " is not a Messages database: message is not a table");
    }
}

// Damage found part-way through a statement is that statement's error, never
// a shorter history. Pages are overwritten inside the message table's b-tree.
int64_t messageTablePage(const fs::path& db, const char* which) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(db.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = std::string("SELECT ") + which +
                            "(pageno) FROM dbstat WHERE name = 'message' AND pagetype = 'leaf'";
    sqlite3_stmt* stmt = nullptr;
    int64_t page = 0;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        page = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return page;
}

void damage(const fs::path& db, const std::string& how) {
    constexpr int64_t kPage = 4096;
    if (how == "truncated") {
        fs::resize_file(db, static_cast<uintmax_t>((messageTablePage(db, "max") - 1) * kPage));
        return;
    }
    const int64_t page = messageTablePage(db, how == "flipped page" ? "min" : "max");
    ASSERT_GT(page, 1);
    std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg((page - 1) * kPage);
    std::string bytes(kPage, '\0');
    file.read(bytes.data(), kPage);
    if (how == "flipped page") {
        for (char& b : bytes) b = static_cast<char>(~b);
    } else {
        std::fill(bytes.begin(), bytes.end(), '\x5A');
    }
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
            db.exec("PRAGMA synchronous = OFF");
            chat = db.addChat("chat");
            const int64_t ann = db.addHandle("+15550001");
            const int64_t bob = db.addHandle("+15550002");
            db.addParticipant(chat, ann);
            db.addParticipant(chat, bob);
            db.addMessages(chat, ann, false, 400, std::string(200, 'a'));
            db.addMessages(chat, bob, false, 400, std::string(200, 'b'));
        }
        const fs::path db = dir.path() / "chat.db";
        damage(db, how);
        int failures = 0;
        const auto expectError = [&failures](const char* what, auto&& read) {
            try {
                read();
                ADD_FAILURE() << what << " read a damaged file without an error";
            } catch (const DomainError& e) {
                ++failures;
                EXPECT_NE(e.message(), "") << what;
            }
        };
        expectError("messages", [&] { reactions::totalMessages(chat, db); });
        expectError("share", [&] { reactions::messagesPerPerson(chat, db); });
        expectError("advanced", [&] { premium::computeAdvancedStats(chat, 50000, 120000, db); });
        EXPECT_EQ(failures, 3);
    }
}

}  // namespace
}  // namespace vibeloom
