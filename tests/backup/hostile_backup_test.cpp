// Backups made to hurt the reader: property lists that would take gigabytes
// or the stack, keybags that ask for hours of rounds or hold a damaged key.
// Each is refused as damaged, at once, naming what is wrong.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "backup/backup_folder.h"
#include "backup/backup_vfs.h"
#include "backup_writer.h"
#include "contacts/backup_address_book.h"
#include "support/backup_layout.h"
#include "support/chat_db_fixture.h"
#include "support/hostile_plists.h"

namespace vibeloom::backup {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Encrypts the shared backup and derives the right key; the wrong-password check differs from it
// only in the case of its first letter.
constexpr const char* kPassword = "correct horse";
constexpr const char* kMessagesPath = "Library/SMS/sms.db";

SecretBytes secret(const std::string& text) {
    return SecretBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Runs the action and hands back the BackupError it threw, so a test can look at both kind and
// text. Other exceptions pass through and fail the test. When nothing is thrown the failure is
// recorded and a placeholder returned, whose kind is none that the tests here expect, so the
// caller can go on.
BackupError errorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const BackupError& error) {
        return error;
    }
    ADD_FAILURE() << "no BackupError";
    return BackupError(ErrorKind::notADatabase, "");
}

// Two small backups, one plain and one encrypted, are written once for the whole suite. Tests that
// damage a backup do so in a copy, as a change to the shared ones would reach the tests that run
// later.
class HostileBackup : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        shared_ = new TempDir;
        {
            // The fixture's life ends with this block, before writeBackup reads chat.db.
            testing::ChatDbFixture fixture(shared_->path());
            const int64_t chat = fixture.addChat("chat-1", std::string("Group"));
            for (int i = 0; i < 5; ++i) {
                const int64_t handle = fixture.addHandle("+1555010000" + std::to_string(i));
                fixture.addParticipant(chat, handle);
                fixture.addMessages(chat, handle, false, 3);
            }
        }
        history::BackupOptions options;
        // Tiny round counts keep every derivation from the shared backup short; tests that need
        // large ones set them in their copy.
        options.passwordRounds = 3;
        options.keyRounds = 2;
        history::writeBackup(shared_->path() / "plain", shared_->path() / "chat.db", options);
        // The same options are used twice, so the password may be set only after the plain backup
        // is written.
        options.password = kPassword;
        history::writeBackup(shared_->path() / "encrypted", shared_->path() / "chat.db", options);
    }
    static void TearDownTestSuite() { delete shared_; }

    // The counter gives each copy its own folder, so a test can take several in a loop. gtest
    // makes a new fixture object per test, so both the counter and the work folder start afresh.
    fs::path copyOf(const std::string& backup) {
        const fs::path copy = work_.path() / std::to_string(copies_++);
        fs::copy(shared_->path() / backup, copy, fs::copy_options::recursive);
        return copy;
    }

    static TempDir* shared_;
    TempDir work_;
    int copies_ = 0;
};

TempDir* HostileBackup::shared_ = nullptr;

TEST_F(HostileBackup, PropertyListsBeyondAnyBackupAreDamagedWhereverTheyAre) {
    // Each place pairs a way to plant the bytes with the text the error must contain, so a refusal
    // that blames another part of the backup fails.
    const struct {
        const char* file;
        std::function<void(const fs::path&, const std::string&)> put;
        const char* named;
    } places[] = {
        {"Manifest.plist",
         [](const fs::path& backup, const std::string& bytes) {
             // The temporary stream closes at the end of this statement, so the bytes are on disk
             // before the backup is read.
             std::ofstream(backup / "Manifest.plist", std::ios::binary | std::ios::trunc) << bytes;
         },
         "Manifest.plist cannot be read"},
        {"Info.plist",
         [](const fs::path& backup, const std::string& bytes) {
             std::ofstream(backup / "Info.plist", std::ios::binary | std::ios::trunc) << bytes;
         },
         "Info.plist cannot be read"},
        {"the record of sms.db",
         [](const fs::path& backup, const std::string& bytes) {
             testing::setFileRecord(backup, kMessagesPath, bytes);
         },
         "the record of Library/SMS/sms.db is not valid"},
    };
    for (const auto& place : places) {
        for (const testing::HostilePlist& hostile : testing::hostilePlists()) {
            const std::string what = std::string(place.file) + ", " + hostile.name;
            const fs::path backup = copyOf("plain");
            place.put(backup, hostile.bytes);
            // A list of backups still shows it, with what could be read.
            const std::vector<BackupSummary> found = findBackups(backup);
            ASSERT_EQ(found.size(), 1u) << what;
            // Reading and opening share one lambda because the damage may be noticed in either
            // step.
            const BackupError error = errorOf([&] { Backup::open(LockedBackup::read(backup)); });
            EXPECT_EQ(error.kind(), ErrorKind::damaged) << what << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find(place.named), std::string::npos)
                << what << ": " << error.what();
        }
    }
}

TEST_F(HostileBackup, RoundCountsBeyondAnyBackupAreRefusedBeforeDeriving) {
    // Each limit is tried at its exact value, which is accepted, and one above it, which is not,
    // so a limit off by one fails.
    const struct {
        const char* tag;
        uint32_t rounds;
        bool refused;
    } cases[] = {
        {"DPIC", Keybag::kMostPasswordIterations, false},
        {"DPIC", Keybag::kMostPasswordIterations + 1, true},
        {"DPIC", 0x7FFFFFFF, true},
        {"ITER", Keybag::kMostIterations, false},
        {"ITER", Keybag::kMostIterations + 1, true},
    };
    for (const auto& c : cases) {
        const fs::path backup = copyOf("encrypted");
        testing::setKeybagNumber(backup, c.tag, c.rounds);
        const std::string what = std::string(c.tag) + " " + std::to_string(c.rounds);
        // Reading derives no key, so even the largest accepted count costs no time here.
        if (!c.refused) {
            EXPECT_NO_THROW(LockedBackup::read(backup)) << what;
            continue;
        }
        // Only read is called, so the refusal has to come before any password is used. For
        // 0x7FFFFFFF the text must contain "asks for 2147483647 rounds of key derivation".
        const BackupError error = errorOf([&] { LockedBackup::read(backup); });
        EXPECT_EQ(error.kind(), ErrorKind::damaged) << what;
        EXPECT_NE(std::string(error.what())
                      .find("asks for " + std::to_string(c.rounds) + " rounds of key derivation"),
                  std::string::npos)
            << what << ": " << error.what();
    }
}

TEST_F(HostileBackup, ADerivationStopsWhenCancelled) {
    // Seconds of rounds, asked about every few thousand: the third answer
    // "stop" ends it there.
    const fs::path backup = copyOf("encrypted");
    // The largest count that read still accepts; a higher one would be refused before there was
    // anything to cancel.
    testing::setKeybagNumber(backup, "DPIC", Keybag::kMostPasswordIterations);
    const LockedBackup locked = LockedBackup::read(backup);
    int asked = 0;
    // The answers are false, false, true.
    EXPECT_THROW(locked.deriveKey(secret(kPassword), [&] { return ++asked == 3; }),
                 DerivationCancelled);
    // Exactly three: the derivation may not ask again once it has been told to stop.
    EXPECT_EQ(asked, 3);

    // Never stopped, a short derivation gives the key that opens the backup.
    const LockedBackup intact = LockedBackup::read(shared_->path() / "encrypted");
    const SecretBytes key = intact.deriveKey(secret(kPassword), [] { return false; });
    EXPECT_TRUE(Backup::open(intact, &key)->has(BackupDatabase::Messages));
}

TEST_F(HostileBackup, ADamagedClassKeyIsDamageNotAWrongPassword) {
    const fs::path backup = copyOf("encrypted");
    {
        // The eleventh class key's wrapped bytes, one of them flipped.
        std::fstream file(backup / "Manifest.plist",
                          std::ios::binary | std::ios::in | std::ios::out);
        // The iterators work on the stream's buffer and leave its state good at the end of the
        // file, so the same stream can be written below.
        std::string bytes((std::istreambuf_iterator<char>(file)), {});
        // The keybag's bytes stand unencoded in the file, so the tag can be searched for; the last
        // match belongs to the last class key.
        const std::size_t at = bytes.rfind("WPKY");
        ASSERT_NE(at, std::string::npos);
        // Eight bytes skip the tag's name and length, and 20 more land inside the wrapped key. The
        // keybag therefore still parses, and the damage shows only on unwrapping. The seek is also
        // what lets a file stream go from reading to writing.
        file.seekp(static_cast<std::streamoff>(at + 8 + 20));
        file.put(static_cast<char>(bytes[at + 8 + 20] ^ 0x40));
    }
    const LockedBackup locked = LockedBackup::read(backup);
    const SecretBytes right = locked.deriveKey(secret(kPassword));
    const BackupError damaged = errorOf([&] { Backup::open(locked, &right); });
    EXPECT_EQ(damaged.kind(), ErrorKind::damaged) << damaged.what();
    EXPECT_NE(std::string(damaged.what()).find("a class key"), std::string::npos);

    // Tried on the same damaged copy: a wrong password must still be reported as such, though one
    // class key is damaged as well.
    const SecretBytes wrong = locked.deriveKey(secret("Correct horse"));
    EXPECT_EQ(errorOf([&] { Backup::open(locked, &wrong); }).kind(), ErrorKind::wrongPassword);
}

TEST_F(HostileBackup, AddressBookValuesLongerThanAnyHandleAreNotKept) {
    // Held until their person is read, a hundred values of megabytes each
    // would take gigabytes; no handle is longer than 64 KiB.
    const fs::path backup = copyOf("plain");
    const std::string path = "Library/AddressBook/AddressBook.sqlitedb";
    const fs::path stored = testing::storedFile(backup, path);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(stored.c_str(), &db), SQLITE_OK);
        // With journal mode DELETE the change ends up in the database file itself, not in a log
        // beside it. Only the first value is made long, so ordinary ones remain to be read; 70,000
        // characters is just over the 65,536 of 64 KiB.
        const std::string sql = "PRAGMA journal_mode = DELETE; UPDATE ABMultiValue SET value = '" +
                                std::string(70'000, '5') +
                                "' WHERE ROWID = (SELECT MIN(ROWID) FROM ABMultiValue)";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The update may have changed the file's size, so its record is written anew, after the close,
    // from the size now on disk.
    testing::setFileRecord(backup, path, testing::fileRecord(fs::file_size(stored)));
    const auto opened = Backup::open(LockedBackup::read(backup));
    std::size_t values = 0, longest = 0;
    readBackupAddressBook(*opened, [&](const ContactRecord& record) {
        for (const auto* list : {&record.phoneNumbers, &record.emailAddresses}) {
            for (const std::string& value : *list) {
                ++values;
                longest = std::max(longest, value.size());
            }
        }
    });
    // Without this, a reader that delivered nothing would pass the length check below.
    EXPECT_GT(values, 0u);
    EXPECT_LT(longest, 70'000u);
}

// SQLite calls the VFS from C: an exception thrown inside may not unwind
// through it, and must come back as an error code.
TEST(BackupVfsCallbacks, AFailureInsideIsAnErrorCodeNotAnException) {
    const BackupVfs vfs;
    sqlite3_vfs* registered = sqlite3_vfs_find(vfs.vfsName().c_str());
    ASSERT_NE(registered, nullptr);
    // SQLite normally allocates this memory itself, szOsFile bytes for each open file. The test
    // calls the VFS directly, so it has to provide them.
    std::vector<unsigned char> slot(static_cast<std::size_t>(registered->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(slot.data());
    int flags = 0;
    // A temporary file has no name, hence the null.
    ASSERT_EQ(
        registered->xOpen(registered, nullptr, file,
                          SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &flags),
        SQLITE_OK);
    // A write ending past what any buffer can hold: the resize throws.
    const unsigned char byte = 1;
    // Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778, or 0x30A,
    // and masking leaves 10, SQLITE_IOERR.
    EXPECT_EQ(file->pMethods->xWrite(file, &byte, 1, INT64_MAX) & 0xFF, SQLITE_IOERR);
    // Starts at -1 so that the 0 expected below must come from xFileSize; the failed write may not
    // have made the file any longer.
    sqlite3_int64 size = -1;
    EXPECT_EQ(file->pMethods->xFileSize(file, &size), SQLITE_OK);
    EXPECT_EQ(size, 0);
    // No connection owns this file, and freeing the vector runs no destructor, so it must be
    // closed by hand.
    file->pMethods->xClose(file);
}

// A backup file gone between the check and the open: sqlite3_system_errno
// keeps the reason, and SQLite's log names the file with it.
TEST(BackupVfsCallbacks, AFailedOpenKeepsErrnoAndNamesTheFile) {
    std::vector<std::string> logged;
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);  // the log is set only while SQLite is down
    // The plus turns the lambda into a plain function pointer, which matters because
    // sqlite3_config takes variable arguments and would not convert it. The address of the vector
    // comes back as the callback's first argument.
    sqlite3_config(
        SQLITE_CONFIG_LOG,
        +[](void* out, int, const char* text) {
            static_cast<std::vector<std::string>*>(out)->push_back(text);
        },
        &logged);
    TempDir dir;
    const fs::path stored = dir.path() / "3d0d7e5fb2ce288813306e4d4636395e047a3d28";
    std::ofstream(stored) << "abc";
    {
        BackupVfs vfs;
        vfs.addFile("Manifest.db", BackupFile{stored, std::nullopt, 3}, "the manifest");
        // Removed only after addFile has taken it, so the failure happens in the open.
        fs::remove(stored);
        Connection db;
        EXPECT_EQ(vfs.open("Manifest.db", db), SQLITE_CANTOPEN);
        // Asked while the connection still exists: SQLite keeps the reason in the handle even when
        // the open fails.
        EXPECT_EQ(sqlite3_system_errno(db.get()), ENOENT);
    }
    // The block above has already destroyed the connection and the VFS. The callback is then
    // cleared, since it points at a local vector and later tests in this process would log into
    // freed memory.
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_LOG, nullptr, nullptr);
    // Path and reason must stand in the same log line; two separate lines would not tell which
    // file the reason belongs to.
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
        return line.find(stored.string()) != std::string::npos &&
               line.find(std::strerror(ENOENT)) != std::string::npos;
    })) << ::testing::PrintToString(logged);
}

}  // namespace
}  // namespace vibeloom::backup
