// Real failures, made with real files, and the kind each one reports: the
// kind is what screens and the CLI act on (Retry for a locked database, the
// password sheet for a wrong password), so a failure filed under the wrong
// kind offers the wrong remedy. Codes and messages stay as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <functional>

#include "backup/backup.h"
#include "backup/backup_folder.h"
#include "backup_writer.h"
#include "errors/domain_error.h"
#include "sqlite/reading_limits.h"
#include "store/chat_repository.h"
#include "store/messages_store.h"
#include "support/chat_db_fixture.h"

namespace vibeloom {
namespace {

namespace fs = std::filesystem;
using testing::ChatDbFixture;
using testing::TempDir;

struct Failure {
    ErrorKind kind = ErrorKind::other;
    int code = -1;  // a DomainError's; -1 for other errors
    std::string message;
};

// DomainError is tried first because its numeric code is wanted; other Errors report -1. An
// exception that is neither passes through and fails the test.
Failure failureOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const DomainError& e) {
        return {e.kind(), e.numericCode(), e.message()};
    } catch (const Error& e) {
        return {e.kind(), -1, e.what()};
    }
    // The default Failure returned after this matches no row of the table, since ErrorKind::other
    // is expected there only with code 2.
    ADD_FAILURE() << "no error";
    return {};
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A history with a group chat; `logged` keeps its newest messages in a -wal
// that is copied beside the copy with its -shm, as a Mac's Messages leaves it.
fs::path history(const fs::path& dir, bool logged = false) {
    const TempDir source;
    ChatDbFixture fixture(source.path());
    if (logged) {
        fixture.exec("PRAGMA journal_mode=WAL");
        fixture.exec("PRAGMA wal_autocheckpoint=0");
    }
    const int64_t chat = fixture.addChat("group", "Trip");
    fixture.addMessages(chat, fixture.addHandle("+15550100"), false, 40, std::string(300, 'x'));
    const fs::path copy = dir / "chat.db";
    fs::create_directories(dir);
    // Copied while the fixture still has its database open, because closing the last connection
    // would move the log into the main file and delete it. A log or index that does not exist is
    // passed over.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        if (fs::exists(fixture.path().string() + suffix))
            fs::copy_file(fixture.path().string() + suffix, copy.string() + suffix);
    }
    return copy;
}

void loadChats(const fs::path& db) {
    ChatRepository::loadChats(200, DisplayNames(), MessagesSource::chatDb(db));
}

fs::path encryptedBackup(const fs::path& dir) {
    const TempDir source;
    history::BackupOptions options;
    options.password = "correct horse";
    options.passwordRounds = 3;
    options.keyRounds = 2;
    options.addressBook = false;
    const fs::path folder = dir / "backup";
    // The history behind the backup lives in a temporary directory that is gone on return, so
    // callers have the backup folder alone to work with.
    history::writeBackup(folder, history(source.path()), options);
    return folder;
}

TEST(FailureKinds, EachRealFailureHasTheKindItsRemedyNeeds) {
    using namespace std::chrono_literals;
    // Each row gets an empty directory of its own, makes its failure in it and names the kind and
    // code to expect. The code is -1 where the error is not a DomainError.
    const struct {
        const char* name;
        std::function<void(const fs::path& dir)> fail;
        ErrorKind kind;
        int code;
        bool asRoot = true;  // root reads files whatever their mode
    } cases[] = {
        {"a missing file", [](const fs::path& dir) { loadChats(dir / "absent" / "chat.db"); },
         ErrorKind::notFound, 1},
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "chat.db");
             loadChats(dir / "chat.db");
         },
         ErrorKind::notADatabase, 1},
        {"a text file",
         [](const fs::path& dir) {
             write(dir / "chat.db", std::string(4096, 't'));
             loadChats(dir / "chat.db");
         },
         ErrorKind::notADatabase, 1},
        {"a message table that is a view",
         [](const fs::path& dir) {
             const fs::path db = history(dir / "h");
             sqlite3* raw = nullptr;
             sqlite3_open(db.c_str(), &raw);
             // The name message still resolves afterwards, but to a view with a single ROWID
             // column. The connection is closed before the chats are loaded, so the change is
             // complete in the file.
             sqlite3_exec(raw, "DROP TABLE message; CREATE VIEW message AS SELECT 1 AS ROWID",
                          nullptr, nullptr, nullptr);
             sqlite3_close(raw);
             loadChats(db);
         },
         ErrorKind::notADatabase, 1},
        // Cannot be told from a query of ours that is wrong: no remedy to offer.
        {"a database of something else",
         [](const fs::path& dir) {
             // SQLite creates the file here, and the table makes it a valid database that merely
             // lacks the tables the chats are read from.
             sqlite3* raw = nullptr;
             sqlite3_open((dir / "chat.db").c_str(), &raw);
             sqlite3_exec(raw, "CREATE TABLE unrelated (x)", nullptr, nullptr, nullptr);
             sqlite3_close(raw);
             loadChats(dir / "chat.db");
         },
         ErrorKind::other, 2},
        {"a damaged page",
         [](const fs::path& dir) {
             const fs::path db = history(dir / "h");
             std::string bytes = contents(db);
             const size_t page = 4096;
             // The first page stays whole, so the header still identifies the file as a database
             // and the failure comes from the pages behind it. Overwriting from byte 0 would turn
             // this into the text file case and its other kind.
             for (size_t at = page; at < bytes.size(); ++at) bytes[at] = static_cast<char>(0xA5);
             write(db, bytes);
             loadChats(db);
         },
         ErrorKind::damaged, 1},
        {"a damaged log",
         [](const fs::path& dir) {
             const fs::path db = history(dir / "h", true);
             const std::string log = contents(db.string() + "-wal");
             // Same length as the real log, so the size alone cannot give the damage away.
             write(db.string() + "-wal", std::string(log.size(), 'G'));
             loadChats(db);
         },
         ErrorKind::damaged, 1},
        {"a log without its index",
         [](const fs::path& dir) {
             const fs::path db = history(dir / "h", true);
             // The log keeps its contents here; the missing wal-index alone has to be reported.
             fs::remove(db.string() + "-shm");
             loadChats(db);
         },
         ErrorKind::damaged, 1},
        {"a value beyond the length limit",
         [](const fs::path& dir) {
             ChatDbFixture fixture(dir);
             // One byte past the limit is the smallest value that exceeds it. The fixture is
             // closed before the chats are loaded, so a lock of its own cannot be what fails.
             const int64_t chat =
                 fixture.addChat("group", std::string(sqlite::kMaxValueBytes + 1, 'n'));
             fixture.addMessages(chat, fixture.addHandle("+15550100"), false, 1);
             fixture.close();
             loadChats(fixture.path());
         },
         ErrorKind::tooLarge, 2},
        {"a locked database",
         [](const fs::path& dir) {
             // The fixture has to stay open across the call below, because its connection holds
             // the exclusive lock. The short busy timeout keeps the wait for that lock to about 50
             // ms.
             ChatDbFixture fixture(dir);
             fixture.exec("BEGIN EXCLUSIVE");
             openMessagesStore(ErrorCode::reactionStatsOpen, "Unknown SQLite error",
                               fixture.source(), {.busyTimeout = 50ms});
         },
         ErrorKind::lockedOrBusy, 900},
        {"a file this user may not read",
         [](const fs::path& dir) {
             const fs::path db = history(dir / "h");
             // Deleting the file later needs rights on its directory and not on the file, so the
             // temporary directory can still be removed.
             fs::permissions(db, fs::perms::none);
             loadChats(db);
         },
         ErrorKind::permissionDenied, 1, false},
        {"a wrong backup password",
         [](const fs::path& dir) {
             const backup::LockedBackup locked = backup::LockedBackup::read(encryptedBackup(dir));
             std::string wrong = "battery staple";
             const backup::SecretBytes key =
                 locked.deriveKey(backup::SecretBytes::takeString(wrong));
             backup::Backup::open(locked, &key);
         },
         ErrorKind::wrongPassword, -1},
        {"an encrypted backup without its password",
         [](const fs::path& dir) {
             // No key is passed, and the kind is the same as for a wrong password, since both are
             // remedied by entering the right one.
             backup::Backup::open(backup::LockedBackup::read(encryptedBackup(dir)));
         },
         ErrorKind::wrongPassword, -1},
        {"a folder that holds no backup",
         [](const fs::path& dir) { backup::findSingleBackup(dir); }, ErrorKind::notADatabase, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.asRoot && ::geteuid() == 0)
            continue;
        TempDir dir;
        const Failure failure = failureOf([&] { c.fail(dir.path()); });
        EXPECT_EQ(failure.kind, c.kind) << failure.message;
        EXPECT_EQ(failure.code, c.code) << failure.message;
    }
}

}  // namespace
}  // namespace vibeloom
