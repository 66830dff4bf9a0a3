/*
 * Exercises readAddressBookDatabase, which hands the records of an address book database to a
 * callback and reports trouble by throwing ContactSourceError. Most tests build a database in a
 * temporary folder, let it close, and read it back through readAll. Many also record the state of
 * the folder before the read and compare it afterwards, because reading must leave no trace. The
 * tests of the write-ahead log instead keep the live database open while its files are copied, and
 * read the copy. The last test covers looksLikeSqliteFile, which judges a file by its first bytes.
 */
#include "contacts/addressbook_database_reader.h"
#include "support/folder_snapshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <string>
#include <vector>

#include "contacts_fixtures.h"

namespace vibeloom::inline contacts {
namespace {

using contacts_test::AddressBookDatabase;
using contacts_test::TempFolder;
using Strings = std::vector<std::string>;

// Keeps the records in the order the reader hands them out, which the tests rely on when they
// index the result. A ContactSourceError passes through to the caller, and the records collected
// so far are lost.
std::vector<ContactRecord> readAll(const std::filesystem::path& path) {
    std::vector<ContactRecord> records;
    readAddressBookDatabase(path, [&](const ContactRecord& record) { records.push_back(record); });
    return records;
}

TEST(AddressBookDatabase, JoinsPhonesAndEmailsToTheirRecords) {
    TempFolder folder;
    const auto path = folder / "AddressBook-v22.abcddb";
    {
        // The enclosing block closes the database before it is read.
        AddressBookDatabase db(path);
        const int64_t ada = db.addContact("Ada", "Lovelace", std::nullopt);
        const int64_t acme = db.addContact(std::nullopt, std::nullopt, "Acme Corp");
        // A group sits among the contacts and comes back as a record with no name, phone or email,
        // so it takes up index 2 below.
        db.addGroup("Family");
        const int64_t nameless = db.addContact(std::nullopt, "", std::nullopt);
        // Children in mixed owner order, as Core Data writes them over time.
        db.addPhone(acme, "+1 (555) 010-2000");
        db.addPhone(ada, "+44 20 7946 0958");
        // The null and the empty number must be dropped, while the next one, with a null third
        // argument, is kept.
        db.addPhone(ada, std::nullopt);
        db.addPhone(ada, "");
        db.addPhone(ada, "555-010-9999", std::nullopt);
        db.addPhone(std::nullopt, "+1 555 000 0000");  // orphaned row
        db.addPhone(9999, "+1 555 000 0001");          // owner that no longer exists
        // The second argument wins when it has text; a null or empty one falls back to the third.
        // Ada's three rows therefore give one address each, and Acme's row, with neither, gives
        // none.
        db.addEmail(ada, "Ada@Example.com", "ada@example.com");
        db.addEmail(ada, std::nullopt, "countess@example.org");
        db.addEmail(ada, "", "analytical@example.net");
        db.addEmail(acme, std::nullopt, std::nullopt);
        db.addEmail(nameless, "nobody@example.com", std::nullopt);
    }
    const std::vector<ContactRecord> records = readAll(path);
    ASSERT_EQ(records.size(), 4u);  // every record, named or not; the cache decides

    // Records come back in the order they were added: Ada, Acme, the group, the nameless contact.
    EXPECT_EQ(records[0].givenName, "Ada");
    EXPECT_EQ(records[0].familyName, "Lovelace");
    EXPECT_EQ(records[0].organizationName, "");
    // Acme's number was inserted before Ada's, so a join that trusted row order instead of the
    // owner would mix them up. The two rows without a valid owner must turn up nowhere.
    EXPECT_EQ(records[0].phoneNumbers, (Strings{"+44 20 7946 0958", "555-010-9999"}));
    EXPECT_EQ(records[0].emailAddresses,
              (Strings{"Ada@Example.com", "countess@example.org", "analytical@example.net"}));

    EXPECT_EQ(records[1].organizationName, "Acme Corp");
    EXPECT_EQ(records[1].givenName, "");
    EXPECT_EQ(records[1].phoneNumbers, Strings{"+1 (555) 010-2000"});
    EXPECT_TRUE(records[1].emailAddresses.empty());

    EXPECT_TRUE(records[2].givenName.empty() && records[2].familyName.empty() &&
                records[2].organizationName.empty());  // the group
    EXPECT_TRUE(records[2].phoneNumbers.empty());

    EXPECT_EQ(records[3].emailAddresses, Strings{"nobody@example.com"});
}

TEST(AddressBookDatabase, DecodesInvalidUtf8WithReplacementCharacters) {
    TempFolder folder;
    const auto path = folder / "AddressBook-v22.abcddb";
    {
        AddressBookDatabase db(path);
        // CAST turns raw bytes into TEXT without checking them, which is how a text column can
        // come to hold invalid UTF-8.
        contacts_test::exec(db.connection(),
                            "INSERT INTO ZABCDRECORD (Z_PK, Z_ENT, ZFIRSTNAME, ZLASTNAME) "
                            "VALUES (1, 19, CAST(X'4AC3' AS TEXT), CAST(X'FF6F65' AS TEXT));"
                            "INSERT INTO ZABCDPHONENUMBER (ZOWNER, ZFULLNUMBER) "
                            "VALUES (1, CAST(X'2B3135FE' AS TEXT));");
    }
    const std::vector<ContactRecord> records = readAll(path);
    ASSERT_EQ(records.size(), 1u);
    // 0xC3 opens a two-byte sequence that never comes, and 0xFF and 0xFE cannot occur in UTF-8 at
    // all. Each becomes one U+FFFD, the bytes EF BF BD, and the valid characters around it stay.
    EXPECT_EQ(records[0].givenName, "J\xEF\xBF\xBD");
    EXPECT_EQ(records[0].familyName, "\xEF\xBF\xBDoe");
    EXPECT_EQ(records[0].phoneNumbers, Strings{"+15\xEF\xBF\xBD"});
}

TEST(AddressBookDatabase, RejectsWhatIsNotAnAddressBook) {
    TempFolder folder;
    contacts_test::writeFile(folder / "text.abcddb", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    // SQLite opens an empty file as a database without tables, so a successful open proves nothing
    // about the contents.
    contacts_test::writeFile(folder / "empty.abcddb", "");
    {
        contacts_test::exec(contacts_test::openWritable(folder / "other.abcddb"),
                            "CREATE TABLE message (ROWID INTEGER PRIMARY KEY, text TEXT)");
        // A real address book with one table or one column taken away: having some of the expected
        // schema is not enough.
        AddressBookDatabase noEmails(folder / "no-emails.abcddb");
        contacts_test::exec(noEmails.connection(), "DROP TABLE ZABCDEMAILADDRESS");
        AddressBookDatabase oldColumns(folder / "old-columns.abcddb");
        contacts_test::exec(oldColumns.connection(),
                            "ALTER TABLE ZABCDRECORD DROP COLUMN ZORGANIZATION");
    }
    for (const char* name : {"missing.abcddb", "text.abcddb", "empty.abcddb", "other.abcddb",
                             "no-emails.abcddb", "old-columns.abcddb"}) {
        SCOPED_TRACE(name);
        const auto path = folder / name;
        // Taken inside the loop, before each read. For the missing file it shows that the reader
        // does not create a database under that name.
        const auto before = contacts_test::folderListing(folder.path());
        int visits = 0;
        // Written out instead of EXPECT_THROW because the message is checked too: it has to name
        // the file that was refused.
        try {
            readAddressBookDatabase(path, [&](const ContactRecord&) { ++visits; });
            ADD_FAILURE() << "no error";
        } catch (const ContactSourceError& error) {
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos)
                << error.what();
        }
        // The refusal must come before the first record, so a caller is never left with half a
        // source.
        EXPECT_EQ(visits, 0);
        EXPECT_EQ(contacts_test::folderListing(folder.path()), before);
    }
}

// Only the schema on page 1 survives, so the statements prepare and the
// damage shows while stepping: that must fail the read, not shorten it.
TEST(AddressBookDatabase, ReportsDamageFoundWhileReading) {
    TempFolder folder;
    const auto path = folder / "AddressBook-v22.abcddb";
    {
        AddressBookDatabase db(path);
        // One transaction for all the inserts saves a commit per row.
        contacts_test::exec(db.connection(), "BEGIN");
        for (int i = 0; i < 200; ++i) {
            // The padding makes the rows wide enough for the tables to spread over several pages.
            const std::string name = "Person " + std::to_string(i) + std::string(40, 'x');
            db.addPhone(db.addContact(name, name, std::nullopt),
                        "+1 555 010 " + std::to_string(1000 + i));
        }
        contacts_test::exec(db.connection(), "COMMIT");
    }
    const auto size = std::filesystem::file_size(path);
    // Makes sure there are pages beyond the first to damage; otherwise the garbage would hit
    // little or nothing.
    ASSERT_GT(size, 4 * 4096u);
    {
        // Opening for both reading and writing keeps the existing contents; out alone would
        // truncate the file and lose page 1.
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(4096);
        // Fills exactly what lies after the first 4096 bytes, so the file keeps its length and the
        // damage is in the contents alone.
        const std::string garbage(size - 4096, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    int visits = 0;
    EXPECT_THROW(readAddressBookDatabase(path, [&](const ContactRecord&) { ++visits; }),
                 ContactSourceError);
    // Not even one record may be delivered before the damage is reported.
    EXPECT_EQ(visits, 0);
}

TEST(AddressBookDatabase, ReadingLeavesTheFolderAsItWas) {
    TempFolder folder;
    const auto path = folder / "AddressBook-v22.abcddb";
    {
        AddressBookDatabase db(path);
        db.addPhone(db.addContact("Grace", "Hopper", "Navy"), "+1 555 010 1906");
    }
    // Taken once the writer has closed, so that its own last writes are not blamed on the reader.
    const auto before = contacts_test::folderListing(folder.path());
    const auto modified = std::filesystem::last_write_time(path);
    EXPECT_EQ(readAll(path).size(), 1u);
    EXPECT_EQ(contacts_test::folderListing(folder.path()), before);
    EXPECT_EQ(std::filesystem::last_write_time(path), modified);
}

TEST(AddressBookDatabase, ResolvesRelativePathsAsFilesNotUris) {
    TempFolder folder;
    {
        // Here the name follows a folder path, so it does not start with the scheme and the file
        // is created under its literal name.
        AddressBookDatabase db(folder / "file:ab.abcddb");
        db.addContact("Uri", "Safe", std::nullopt);
    }
    // A relative name that starts like a URI must still name a file here.
    struct WorkingFolder {
        // Remembers the old folder when constructed, so it has to exist before the change below.
        // Its destructor also runs when an ASSERT returns early, and before that of folder, so the
        // process has left the folder by the time that is cleaned up.
        std::filesystem::path previous = std::filesystem::current_path();
        ~WorkingFolder() { std::filesystem::current_path(previous); }
    } restore;
    std::filesystem::current_path(folder.path());
    // Taken as a URI, this name would mean a file called ab.abcddb, which does not exist.
    const std::vector<ContactRecord> records = readAll("file:ab.abcddb");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].givenName, "Uri");
}

TEST(AddressBookDatabase, ReportsAWriterHoldingTheDatabaseAsAnError) {
    TempFolder folder;
    const auto path = folder / "AddressBook-v22.abcddb";
    AddressBookDatabase db(path);
    db.addContact("Busy", "Bee", std::nullopt);
    // This database is not in WAL mode, so an exclusive transaction shuts out readers as well as
    // writers until the ROLLBACK.
    contacts_test::exec(db.connection(), "BEGIN EXCLUSIVE; UPDATE ZABCDRECORD SET Z_OPT = 2;");
    int visits = 0;
    using namespace std::chrono_literals;
    // The reader may wait 200 ms for the lock. The 1 s ceiling leaves room for a slow machine, yet
    // five waits in a row would already break it.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(readAddressBookDatabase(path, [&](const ContactRecord&) { ++visits; },
                                         {.busyTimeout = 200ms}),
                 ContactSourceError);
    // One wait, not one per table check.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(visits, 0);
    contacts_test::exec(db.connection(), "ROLLBACK");
}

TEST(AddressBookDatabase, ReadsRecentRowsFromTheWriteAheadLog) {
    TempFolder live;
    TempFolder copy;
    // db has to stay open through the copy: closing the last connection to a WAL database
    // checkpoints it and deletes the -wal and -shm files.
    AddressBookDatabase db(live / "AddressBook-v22.abcddb");
    contacts_test::exec(db.connection(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db.addContact("Checkpointed", "Row", std::nullopt);
    // Moves the first contact into the main file and empties the log. With automatic checkpoints
    // off, what is added next stays in the log alone.
    contacts_test::exec(db.connection(), "PRAGMA wal_checkpoint(TRUNCATE);");
    db.addPhone(db.addContact("Only", "InWal", std::nullopt), "+1 555 010 4242");
    // A copy taken while Contacts is running: the database with its -wal and -shm.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::copy_file(live / (std::string("AddressBook-v22.abcddb") + suffix),
                                   copy / (std::string("AddressBook-v22.abcddb") + suffix));
    }
    const auto before = vibeloom::testing::snapshotFolder(copy.path());
    const std::vector<ContactRecord> records = readAll(copy / "AddressBook-v22.abcddb");
    // The wal-index is read, never rewritten.
    EXPECT_EQ(vibeloom::testing::snapshotFolder(copy.path()), before);
    // A reader that ignored the log would find one record here.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].familyName, "InWal");
    EXPECT_EQ(records[1].phoneNumbers, Strings{"+1 555 010 4242"});
}

// Reading a WAL copy without its wal-index would create one beside it; the
// reader says which file is missing instead, and the folder stays as it was.
TEST(AddressBookDatabase, NamesTheMissingWalIndexAndCreatesNothing) {
    TempFolder live;
    TempFolder copy;
    AddressBookDatabase db(live / "AddressBook-v22.abcddb");
    contacts_test::exec(db.connection(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db.addContact("Only", "InWal", std::nullopt);
    // The -shm file is left out on purpose; the log still holds rows that cannot be read without
    // an index.
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::copy_file(live / (std::string("AddressBook-v22.abcddb") + suffix),
                                   copy / (std::string("AddressBook-v22.abcddb") + suffix));
    }
    const auto before = vibeloom::testing::snapshotFolder(copy.path());
    // Stays empty if nothing is thrown, so the search below fails in that case too.
    std::string message;
    try {
        readAll(copy / "AddressBook-v22.abcddb");
    } catch (const ContactSourceError& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("AddressBook-v22.abcddb-shm is missing"), std::string::npos) << message;
    EXPECT_EQ(vibeloom::testing::snapshotFolder(copy.path()), before);
}

// A copy of a running address book, the newest card only in its log.
void copyLiveAddressBook(const TempFolder& live, const TempFolder& copy) {
    // db closes on return, after the copy is made. The live folder may then be checkpointed and
    // lose its log, but the copy keeps both, so callers should read the copy.
    AddressBookDatabase db(live / "AddressBook-v22.abcddb");
    contacts_test::exec(db.connection(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db.addContact("Checkpointed", "Row", std::nullopt);
    contacts_test::exec(db.connection(), "PRAGMA wal_checkpoint(TRUNCATE);");
    db.addContact("Only", "InWal", std::nullopt);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::copy_file(live / (std::string("AddressBook-v22.abcddb") + suffix),
                                   copy / (std::string("AddressBook-v22.abcddb") + suffix));
    }
}

TEST(AddressBookDatabase, ReadsALinkedCopyWithTheLogBesideItsTarget) {
    TempFolder live, copy, links;
    copyLiveAddressBook(live, copy);
    // The log is named after the target and lies beside it; nothing called linked.abcddb-wal
    // exists. The reader has to resolve the link before it looks for the companion files.
    std::filesystem::create_symlink(copy / "AddressBook-v22.abcddb", links / "linked.abcddb");
    const auto copyBefore = vibeloom::testing::snapshotFolder(copy.path());
    const auto linksBefore = vibeloom::testing::snapshotFolder(links.path());
    const std::vector<ContactRecord> records = readAll(links / "linked.abcddb");
    EXPECT_EQ(vibeloom::testing::snapshotFolder(copy.path()), copyBefore);
    EXPECT_EQ(vibeloom::testing::snapshotFolder(links.path()), linksBefore);
    // The second record is in the log alone, so a count of 2 proves the log beside the target was
    // found.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].familyName, "InWal");
}

TEST(AddressBookDatabase, RefusesWhatCouldHangOrCostWithoutBound) {
    // spoil changes a fresh copy of a good address book, and problem is the text the error must
    // contain.
    const struct {
        const char* name;
        std::function<void(const TempFolder&)> spoil;
        const char* problem;
    } cases[] = {
        {"a FIFO for the wal-index",
         [](const TempFolder& copy) {
             // Opening a FIFO for reading blocks until someone opens it for writing, so the kind
             // of file has to be checked before it is opened.
             const auto shm = copy / "AddressBook-v22.abcddb-shm";
             std::filesystem::remove(shm);
             ASSERT_EQ(::mkfifo(shm.c_str(), 0600), 0);
         },
         "AddressBook-v22.abcddb-shm is not a regular file"},
        {"a generated column",
         [](const TempFolder& copy) {
             // Without its log and index the copy is just the main file, which can then be altered
             // on its own.
             const auto path = copy / "AddressBook-v22.abcddb";
             for (const char* suffix : {"-wal", "-shm"})
                 std::filesystem::remove(path.string() + suffix);
             // A generated column of this kind is computed when read, so a file of a few pages
             // could demand 100 MB for each row. The reader must refuse it from the schema, before
             // it steps through rows.
             contacts_test::exec(
                 contacts_test::openWritable(path),
                 "ALTER TABLE ZABCDEMAILADDRESS ADD COLUMN ZHUGE AS (zeroblob(100000000))");
         },
         "not an address book database: ZABCDEMAILADDRESS.ZHUGE is a generated column"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder live, copy;
        copyLiveAddressBook(live, copy);
        c.spoil(copy);
        // Taken after spoil, so that the comparison covers what the reader does and not the
        // preparation.
        const auto before = vibeloom::testing::snapshotFolder(copy.path());
        std::string message;
        try {
            readAll(copy / "AddressBook-v22.abcddb");
        } catch (const ContactSourceError& error) {
            message = error.what();
        }
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        EXPECT_EQ(vibeloom::testing::snapshotFolder(copy.path()), before);
    }
}

// Also as root, whom the folder's permissions do not stop: the reader must
// neither create the missing index nor fail without naming it.
TEST(AddressBookDatabase, ExplainsAWalCopyItCannotOpen) {
    TempFolder live;
    TempFolder copy;
    AddressBookDatabase db(live / "AddressBook-v22.abcddb");
    contacts_test::exec(db.connection(), "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;");
    db.addContact("Only", "InWal", std::nullopt);
    for (const char* suffix : {"", "-wal"}) {
        std::filesystem::copy_file(live / (std::string("AddressBook-v22.abcddb") + suffix),
                                   copy / (std::string("AddressBook-v22.abcddb") + suffix));
    }
    const auto before = contacts_test::folderListing(copy.path());
    // Without write permission an ordinary user cannot create the index in this folder, while root
    // still can; the same outcome is expected for both.
    std::filesystem::permissions(copy.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    std::string message;
    try {
        readAll(copy / "AddressBook-v22.abcddb");
    } catch (const ContactSourceError& error) {
        message = error.what();
    }
    // Given back before the checks, so that the temporary folder's contents can be deleted again.
    std::filesystem::permissions(copy.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // Asks just for the file's suffix, so the wording of the error is free to differ.
    EXPECT_NE(message.find("-shm"), std::string::npos) << message;
    EXPECT_EQ(contacts_test::folderListing(copy.path()), before);
}

TEST(AddressBookDatabase, RecognisesTheSqliteHeader) {
    TempFolder folder;
    { AddressBookDatabase db(folder / "real.abcddb"); }
    // 13 bytes, fewer than the 16 of a full header, though they match as far as they go.
    contacts_test::writeFile(folder / "short", "SQLite format");
    contacts_test::writeFile(folder / "vcard.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n");
    // The explicit length of 16 keeps the closing zero byte, so this differs from the real header
    // in its digit alone.
    contacts_test::writeFile(folder / "lookalike", std::string("SQLite format 4\0", 16));
    contacts_test::writeFile(folder / "empty", "");
    const struct {
        const char* name;
        bool expected;
    } cases[] = {{"real.abcddb", true}, {"short", false}, {"vcard.vcf", false},
                 {"lookalike", false},  {"empty", false}, {"missing", false}};
    // A missing file has to give false rather than an exception, and so does the folder checked
    // after the loop.
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikeSqliteFile(folder / c.name), c.expected) << c.name;
    }
    EXPECT_FALSE(looksLikeSqliteFile(folder.path()));
}

}  // namespace
}  // namespace vibeloom::inline contacts
