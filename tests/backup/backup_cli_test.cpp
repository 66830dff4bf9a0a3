// vibeloom-cli --backup on backups laid out and encrypted as a phone writes
// them: the same answers as the plain database, names from the backup's
// address book, errors that name the problem, and nothing written anywhere.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "backup_writer.h"
#include "support/backup_layout.h"
#include "support/chat_db_fixture.h"
#include "support/cli_process.h"
#include "support/folder_snapshot.h"
#include "support/generated_history.h"
#include "support/vcard_fixture.h"

namespace vibeloom {
namespace {

using testing::CliRun;
using testing::storedFile;
using testing::TempDir;
namespace fs = std::filesystem;

// Tests send it on standard input with a line break after it. The wrong password case differs only
// in its capital C, so case has to count.
constexpr const char* kPassword = "correct horse";
// 2025-07-01 00:00 UTC. The encrypted backup is dated 86400 seconds later, so a list of both shows
// 2025-07-01 and 2025-07-02.
constexpr int64_t kFirstOfJuly2025 = 1751328000;
constexpr const char* kWalChat = "Fresh from the log";

// A failing statement marks the test as failed, but ASSERT_EQ returns only from this helper, so
// the caller goes on with its next statement.
void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << sql;
}

// A group chat whose rows are only in the -wal, as a phone's newest chat is
// until SQLite checkpoints.
void addChatToLog(const fs::path& chatDb) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(chatDb.c_str(), &db), SQLITE_OK);
    // SQLite normally copies the log into the database and deletes it when the last connection
    // closes. This setting stops that, and wal_autocheckpoint=0 stops the checkpoints made while
    // writing. Without both, the new rows could end up in the main file and the tests would no
    // longer show that the log is read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    exec(db, "PRAGMA wal_autocheckpoint=0");
    exec(db, std::string("INSERT INTO chat (guid, chat_identifier, display_name, style) VALUES "
                         "('wal-chat', 'chat-wal', '") +
                 kWalChat + "', 43)");
    // MAX(ROWID) is the chat just inserted. Its members are the three handles with the lowest row
    // ids.
    exec(db,
         "INSERT INTO chat_handle_join (chat_id, handle_id) "
         "SELECT (SELECT MAX(ROWID) FROM chat), ROWID FROM handle ORDER BY ROWID LIMIT 3");
    // Twelve messages, the count the chat list is checked for later. 1 + i % 3 goes round the
    // senders 1, 2, 3, 1 and so on, four messages each, and the dates rise by one so the order is
    // fixed.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        exec(db, "INSERT INTO message (guid, text, handle_id, is_from_me, date) VALUES ('wal-" + n +
                     "', 'new " + n + "', " + std::to_string(1 + i % 3) +
                     ", 0, 790000000000000000 + " + n + ")");
        // last_insert_rowid() is the message's id only while no other insert comes between, so
        // this must directly follow the insert above.
        exec(db,
             "INSERT INTO chat_message_join (chat_id, message_id) "
             "VALUES ((SELECT MAX(ROWID) FROM chat), last_insert_rowid())");
    }
    sqlite3_close(db);
}

// No password gives a plain backup. The round counts are tiny because the cost of deriving a key
// grows with them and each run on an encrypted backup pays it again.
history::BackupOptions backupOptions(std::optional<std::string> password, std::string device,
                                     int64_t date) {
    history::BackupOptions options;
    options.password = std::move(password);
    options.passwordRounds = 3;
    options.keyRounds = 2;
    options.deviceName = std::move(device);
    options.lastBackupUnix = date;
    return options;
}

// The folder and every folder below it.
std::map<std::string, testing::FolderSnapshot> snapshotTree(const fs::path& root) {
    // The iterator does not visit the root itself, so the root is entered first, under ".".
    // Subfolders go by their relative path, so comparing two maps also shows a folder that was
    // added or removed.
    std::map<std::string, testing::FolderSnapshot> tree{{".", testing::snapshotFolder(root)}};
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory())
            tree[fs::relative(entry.path(), root).string()] = testing::snapshotFolder(entry.path());
    }
    return tree;
}

// Two backups of one database, plain and encrypted, are made once for the suite and shared by its
// tests, which must leave them unchanged. A case that needs a damaged or locked backup works on a
// copy in work_. Each check starts the real program, gives the password on standard input and
// looks at the exit code, the output and the error text.
class BackupCli : public ::testing::Test {
  protected:
    // The order matters: the chat is added to the log before the backups are written, so both hold
    // it, and both can be compared with the same database.
    static void SetUpTestSuite() {
        shared_ = new TempDir;
        history::HistoryOptions options;
        options.seed = 7;
        options.messageCount = 3000;
        options.wal = true;
        options.walTailMessages = 40;
        fs::create_directories(root() / "history");
        chatDb_ = new fs::path(testing::generatedHistory(options, root() / "history"));
        addChatToLog(*chatDb_);
        history::writeBackup(root() / "plain", *chatDb_,
                             backupOptions(std::nullopt, "Ann's iPhone", kFirstOfJuly2025));
        // Another device name and date than the plain backup's, so the list of two backups can be
        // checked for the right details on each line.
        history::writeBackup(root() / "encrypted", *chatDb_,
                             backupOptions(kPassword, "Ben's iPhone", kFirstOfJuly2025 + 86400));
        std::ofstream(root() / "contacts.vcf", std::ios::binary) << makeVCardText(40, 3);
    }
    static void TearDownTestSuite() {
        delete chatDb_;
        delete shared_;
    }
    static const fs::path& root() { return shared_->path(); }
    static const fs::path& chatDb() { return *chatDb_; }

    // GoogleTest makes the suite's backups before this runs, so they are built even when the tests
    // are then skipped.
    void SetUp() override {
        if (!testing::cliAvailable())
            GTEST_SKIP() << "VIBELOOM_CLI is not set (run via ctest)";
    }

    // `input` becomes the program's standard input, and `environment` holds NAME=value entries.
    // The last, empty field is a command to run the program through, which only the permission
    // test fills, by calling runCli itself.
    CliRun cli(const std::vector<std::string>& args, const std::string& input = "",
               std::vector<std::string> environment = {}) {
        return testing::runCli(args, home_.path(),
                               testing::CliInput{input, std::move(environment), {}});
    }

    // A copy of a backup for one case to change.
    fs::path copyOf(const std::string& backup, const std::string& as) {
        // fs::copy reports an error when a file is already there, so `as` must be new within a
        // test. Between tests names may repeat, as each test gets its own work_.
        const fs::path copy = work_.path() / as;
        fs::copy(root() / backup, copy, fs::copy_options::recursive);
        return copy;
    }

    // One way to reach the data: the arguments that come before the command, and what to send on
    // standard input. For the entries of backups(), args[1] is the backup's folder, which tests
    // use in messages and for snapshots.
    struct Source {
        std::vector<std::string> args;
        std::string input;
    };
    static std::vector<Source> backups() {
        return {{{"--backup", (root() / "plain").string()}, ""},
                {{"--backup", (root() / "encrypted").string()}, std::string(kPassword) + "\n"}};
    }

    // Pointers, so that the folder is created in SetUpTestSuite and removed in TearDownTestSuite,
    // not when the program starts and ends.
    static TempDir* shared_;
    static fs::path* chatDb_;
    // Made anew for each test, as GoogleTest builds a fresh fixture object every time.
    TempDir home_, work_;
};

TempDir* BackupCli::shared_ = nullptr;
fs::path* BackupCli::chatDb_ = nullptr;

// Joins argument lists in the order the program gets them. `left` is a copy, so a shared list such
// as `plain` or `base` can be extended again and again without changing.
std::vector<std::string> operator+(std::vector<std::string> left,
                                   const std::vector<std::string>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

TEST_F(BackupCli, AnswersAsThePlainDatabaseDoesNewestLogEntriesIncluded) {
    // Given on both sides because a backup otherwise takes names from its own address book, and
    // the outputs would differ in names alone.
    const std::vector<std::string> contacts{"--contacts", (root() / "contacts.vcf").string()};
    const std::vector<std::string> plain =
        std::vector<std::string>{"--db", chatDb().string()} + contacts;
    const CliRun plainChats = cli(plain + std::vector<std::string>{"chats", "--json"});
    ASSERT_EQ(plainChats.exitCode, 0) << plainChats.err;
    const auto chats = nlohmann::json::parse(plainChats.out);
    ASSERT_GE(chats.size(), 2u);
    std::string walChatId;
    for (const auto& chat : chats) {
        if (chat["displayName"] == kWalChat) {
            walChatId = std::to_string(chat["id"].get<int64_t>());
            EXPECT_EQ(chat["messageCount"], 12);
        }
    }
    // Without this chat in the plain answer, the comparison below would say nothing about the log.
    ASSERT_FALSE(walChatId.empty()) << "the chat only the log holds is listed";
    const std::string largest = std::to_string(chats[0]["id"].get<int64_t>());

    for (const Source& source : backups()) {
        const std::vector<std::string> base = source.args + contacts;
        const CliRun backupChats =
            cli(base + std::vector<std::string>{"chats", "--json"}, source.input);
        ASSERT_EQ(backupChats.exitCode, 0) << backupChats.err;
        // The text is compared as a whole, so the order of chats and the formatting must agree as
        // well as the numbers.
        EXPECT_EQ(backupChats.out, plainChats.out) << source.args[1];
        for (const std::string& id : {largest, walChatId}) {
            const CliRun expected = cli(plain + std::vector<std::string>{"stats", id, "--json"});
            const CliRun actual =
                cli(base + std::vector<std::string>{"stats", id, "--json"}, source.input);
            ASSERT_EQ(actual.exitCode, 0) << actual.err;
            EXPECT_EQ(actual.out, expected.out) << source.args[1] << " chat " << id;
        }
    }
}

TEST_F(BackupCli, NamesComeFromTheBackupsAddressBookUnlessContactsAreGiven) {
    // The writer names handles in id order: the first as a person (its
    // number typed with punctuation), the fourth not at all, the sixth by
    // its company and the tenth by a nickname.
    TempDir dir;
    int64_t chat = 0;
    {
        testing::ChatDbFixture fixture(dir.path());
        chat = fixture.addChat("chat-names", std::string("Names"));
        for (int i = 0; i < 10; ++i) {
            // The handles run from +15550100000 to +15550100009, so the fourth, which the address
            // book leaves out, is +15550100003 and must appear as its bare number.
            const int64_t handle = fixture.addHandle("+1555010000" + std::to_string(i));
            fixture.addParticipant(chat, handle);
            fixture.addMessages(chat, handle, false,
                                5);  // the share lists members with five or more
        }
        // Closed before the backup is written, so the writer copies a finished database.
        fixture.close();
    }
    history::writeBackup(dir.path() / "backup", dir.path() / "chat.db",
                         backupOptions(kPassword, "Ann's iPhone", kFirstOfJuly2025));
    // Runs stats on the backup with extra arguments before the command and collects the names in
    // the message share. It checks the exit code with EXPECT_EQ because ASSERT_EQ cannot be used
    // in a function that returns a value.
    auto names = [&](const std::vector<std::string>& extra) {
        const CliRun run =
            cli(std::vector<std::string>{"--backup", (dir.path() / "backup").string()} + extra +
                    std::vector<std::string>{"stats", std::to_string(chat), "--json"},
                std::string(kPassword) + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto json = nlohmann::json::parse(run.out);
        std::set<std::string> found;
        for (const auto& row : json["messageShare"]) found.insert(row["name"].get<std::string>());
        return found;
    };
    const std::set<std::string> fromBackup = names({});
    for (const char* name : {"Ann Okafor 0", "+15550100003", "Studio Tanaka", "Jonasy"}) {
        EXPECT_EQ(fromBackup.count(name), 1u) << name;
    }
    // Contacts given on the command line replace the backup's address book and are not merged with
    // it: the first handle goes back to its number, since the file has no name for it.
    const std::set<std::string> fromFile =
        names({"--contacts", (root() / "contacts.vcf").string()});
    EXPECT_EQ(fromFile.count("Ann Okafor 0"), 0u);
    EXPECT_EQ(fromFile.count("+15550100000"), 1u);
}

TEST_F(BackupCli, ErrorsNameTheProblemAndPrintNoResults) {
    auto truncate = [](const fs::path& file, uintmax_t by) {
        fs::resize_file(file, fs::file_size(file) - by);
    };
    // Opening for both reading and writing keeps the file's length and the rest of its content, so
    // only the first 48 bytes change. Opening for writing alone would empty it.
    auto overwrite = [](const fs::path& file) {
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.write(std::string(48, 'U').data(), 48);
    };
    const std::string password = std::string(kPassword) + "\n";
    // `prepare` makes the folder just before its case runs and returns the path for --backup. Each
    // text in `expected` must occur in the error output, in any order.
    struct Case {
        std::string name;
        std::function<fs::path()> prepare;
        std::string input;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"wrong password",
         [&] { return root() / "encrypted"; },
         "Correct horse\n",
         {"wrong password"}},
        {"no password", [&] { return root() / "encrypted"; }, "", {"no backup password"}},
        {"truncated sms.db",
         [&] {
             const fs::path copy = copyOf("encrypted", "truncated");
             truncate(storedFile(copy, "Library/SMS/sms.db"), 4096);
             return copy;
         },
         password,
         {"Library/SMS/sms.db", "does not match its recorded size"}},
        {"sms.db longer than its record",
         [&] {
             // Four bytes too many must be refused like bytes that are missing: the stored size
             // has to equal the recorded one, not just reach it.
             const fs::path copy = copyOf("plain", "longer");
             std::ofstream(storedFile(copy, "Library/SMS/sms.db"), std::ios::binary | std::ios::app)
                 << "tail";
             return copy;
         },
         "",
         {"Library/SMS/sms.db", "does not match its recorded size"}},
        {"missing log file",
         [&] {
             // The Manifest still lists the log, so its absence has to be an error. Answering from
             // sms.db alone would silently leave out the newest messages.
             const fs::path copy = copyOf("encrypted", "incomplete");
             fs::remove(storedFile(copy, "Library/SMS/sms.db-wal"));
             return copy;
         },
         password,
         {"incomplete", "Library/SMS/sms.db-wal"}},
        {"damaged Manifest.db",
         [&] {
             const fs::path copy = copyOf("encrypted", "damaged");
             overwrite(copy / "Manifest.db");
             return copy;
         },
         password,
         {"Manifest.db cannot be read"}},
        {"truncated Manifest.db",
         [&] {
             const fs::path copy = copyOf("encrypted", "short-manifest");
             truncate(copy / "Manifest.db", 100);
             return copy;
         },
         password,
         {"Manifest.db cannot be read"}},
        {"no Messages database",
         [&] {
             const fs::path copy = copyOf("plain", "no-messages");
             sqlite3* db = nullptr;
             sqlite3_open((copy / "Manifest.db").c_str(), &db);
             // The stored file stays in place. Only its record goes, so the database must be
             // looked up through the Manifest and not by its place in the folder.
             exec(db, "DELETE FROM Files WHERE relativePath = 'Library/SMS/sms.db'");
             sqlite3_close(db);
             return copy;
         },
         "",
         {"holds no Messages database"}},
        {"two backups",
         [&] {
             // The folder holds two backups and the program must not pick one. It lists both by
             // folder name, device and date so the user can choose.
             const fs::path folder = work_.path() / "MobileSync";
             fs::create_directories(folder);
             fs::copy(root() / "plain", folder / "00008110-000A", fs::copy_options::recursive);
             fs::copy(root() / "encrypted", folder / "00008110-000B", fs::copy_options::recursive);
             return folder;
         },
         password,
         {"holds 2 backups", "00008110-000A (Ann's iPhone, last backup 2025-07-01 00:00 UTC)",
          "00008110-000B (Ben's iPhone, last backup 2025-07-02 00:00 UTC)"}},
        {"not a backup",
         [&] {
             fs::create_directories(work_.path() / "empty");
             return work_.path() / "empty";
         },
         "",
         {"is not an iPhone backup"}},
        {"an empty folder name", [] { return fs::path(); }, "", {"\"\" is not a folder"}},
        {"an empty sms.db",
         [&] {
             const fs::path copy = copyOf("plain", "empty-sms");
             // The record is set to 0 bytes too. With the old record the size check would report
             // the file first, and the check for a Messages database would not be reached.
             fs::resize_file(storedFile(copy, "Library/SMS/sms.db"), 0);
             testing::setFileRecord(copy, "Library/SMS/sms.db", testing::fileRecord(0));
             return copy;
         },
         "",
         {"sms.db in the iPhone backup", "empty-sms is not a Messages database"}},
        {"sms.db linking to a text file",
         [&] {
             const fs::path copy = copyOf("plain", "linked-sms");
             const fs::path stored = storedFile(copy, "Library/SMS/sms.db");
             const fs::path text = work_.path() / "notes.txt";
             // The text is exactly as long as the database it stands in for, so the size agrees
             // with the record and the error comes from the content.
             std::ofstream(text) << std::string(fs::file_size(stored), 'x');
             fs::remove(stored);
             fs::create_symlink(text, stored);
             return copy;
         },
         "",
         {"sms.db in the iPhone backup", "linked-sms is not a Messages database"}},
        {"line breaks in device and folder names",
         [&] {
             const fs::path folder = work_.path() / "Devices";
             // Both names hold a line break, which must come out as \x0A. Printed as it is, the
             // device name would begin a line of its own that looks like another entry in the
             // list.
             history::writeBackup(folder / "A\nB", chatDb(),
                                  backupOptions(std::nullopt, "Ann\n  /fake (Ben", 0));
             fs::copy(root() / "plain", folder / "C", fs::copy_options::recursive);
             return folder;
         },
         "",
         {"holds 2 backups", "A\\x0AB (Ann\\x0A  /fake (Ben, last backup"}},
        {"rounds beyond any backup",
         [&] {
             const fs::path copy = copyOf("encrypted", "slow");
             // 0x7FFFFFFF is the 2147483647 in the expected text. The number has to be refused
             // before any key is derived, as that many rounds would keep the program busy far too
             // long.
             testing::setKeybagNumber(copy, "DPIC", 0x7FFFFFFF);
             return copy;
         },
         password,
         {"asks for 2147483647 rounds of key derivation"}},
    };
    for (const Case& c : cases) {
        const CliRun run = cli({"--backup", c.prepare().string(), "chats"}, c.input);
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
        // rfind with position 0 finds the text only at the very start, so nothing may be printed
        // before "Error: ".
        EXPECT_EQ(run.err.rfind("Error: ", 0), 0u) << c.name << ": " << run.err;
        for (const std::string& part : c.expected)
            EXPECT_NE(run.err.find(part), std::string::npos) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name << ": " << run.out;
    }
    // The one backup inside a folder is found.
    const fs::path single = work_.path() / "single";
    // The counterpart of the two backups case: with a single backup in the folder there is nothing
    // to choose, and the parent folder is enough.
    fs::create_directories(single);
    fs::copy(root() / "plain", single / "00008110-000A", fs::copy_options::recursive);
    EXPECT_EQ(cli({"--backup", single.string(), "chats"}).exitCode, 0);
}

// Root may read anything, so as root the program runs as nobody.
TEST_F(BackupCli, PermissionProblemsAreSaidAndNameTheFile) {
    std::vector<std::string> runThrough;
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "as root without setpriv nothing is unreadable";
        // The command the program is started through when the tests run as root: it gives up
        // root's user, group and extra groups for id 65534. Otherwise the locked files would still
        // open.
        runThrough = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    }
    // The other user needs to read and pass through this folder to reach the copies inside.
    // Without that, each case would fail here and not at its locked file.
    fs::permissions(work_.path(), fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    const struct {
        const char* name;
        // Returns the path that loses its permissions. The same path must appear in the error, so
        // the message has to name the very file or folder that could not be read.
        std::function<fs::path(const fs::path&)> lock;  // the file made unreadable
    } cases[] = {
        {"Manifest.plist", [](const fs::path& b) { return b / "Manifest.plist"; }},
        {"Manifest.db", [](const fs::path& b) { return b / "Manifest.db"; }},
        {"sms.db", [](const fs::path& b) { return storedFile(b, "Library/SMS/sms.db"); }},
        {"the backup folder", [](const fs::path& b) { return b; }},
    };
    for (const auto& c : cases) {
        const fs::path backup = copyOf("plain", std::string("locked ") + c.name);
        const fs::path locked = c.lock(backup);
        fs::permissions(locked, fs::perms::none);
        const CliRun run = testing::runCli({"--backup", backup.string(), "chats"}, home_.path(),
                                           testing::CliInput{"", {}, runThrough});
        // Given back before the checks, so the temporary folder can be deleted afterwards, also
        // when the locked item is the backup folder itself.
        fs::permissions(locked, fs::perms::owner_all);
        EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find("Error: permission denied: "), std::string::npos)
            << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(locked.string()), std::string::npos) << c.name << ": " << run.err;
    }
}

TEST_F(BackupCli, BackupTogetherWithDbIsAUsageError) {
    const CliRun run =
        cli({"--db", chatDb().string(), "--backup", (root() / "plain").string(), "chats"});
    // Wrong usage ends with 2, whereas the backup problems above end with 1.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--backup"), std::string::npos) << run.err;
}

TEST_F(BackupCli, ReadingWritesNothingInTheBackupNorInTheTemporaryFolder) {
    const TempDir temporary;
    // Both variables point to the same empty folder because SQLite looks at SQLITE_TMPDIR before
    // TMPDIR. A temporary file made by either the program or SQLite would show up there.
    const std::vector<std::string> environment{"TMPDIR=" + temporary.path().string(),
                                               "SQLITE_TMPDIR=" + temporary.path().string()};
    for (const Source& source : backups()) {
        const fs::path folder = source.args[1];
        const auto before = snapshotTree(folder);
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"chats", "--all"},
              std::vector<std::string>{"stats", "1", "--json"},
              std::vector<std::string>{"profiles", "1", "--prompt-only"}}) {
            const CliRun run = cli(source.args + command, source.input, environment);
            EXPECT_EQ(run.exitCode, 0) << folder << " " << command[0] << ": " << run.err;
        }
        // Compared once after the three commands, so a file left by any of them, such as a
        // decrypted copy or a new -shm beside the database, makes the snapshots differ.
        EXPECT_EQ(snapshotTree(folder), before) << folder;
        EXPECT_TRUE(fs::is_empty(temporary.path())) << folder;
    }
}

}  // namespace
}  // namespace vibeloom
