/*
 * Covers the way from a contact source to its records: finding databases in an address book
 * folder, expanding a source into paths, reading one file, and walking several through
 * FileAddressBook. The helpers write small databases and vCards whose given names tell them apart,
 * so the order of names collected shows which source was read when. Authorization comes from a
 * function passed in, which lets the tests set it without asking the system.
 */
#include "contacts/address_book.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "contacts_fixtures.h"

namespace vibeloom::inline contacts {
namespace {

using contacts_test::AddressBookDatabase;
using contacts_test::TempFolder;
using Paths = std::vector<std::filesystem::path>;
using Strings = std::vector<std::string>;

constexpr const char* kDatabase = "AddressBook-v22.abcddb";

// The parent folders are created first because the database is opened inside them. The object goes
// out of scope on return, before the test reads the file.
void makeDatabase(const std::filesystem::path& path, const std::string& given) {
    std::filesystem::create_directories(path.parent_path());
    AddressBookDatabase db(path);
    db.addPhone(db.addContact(given, "Db", std::nullopt), "+1 555 010 0001");
}

// Each result is a complete card, so two of them joined make a valid file with two contacts. In
// the N line the family name comes first and the given name second.
std::string vcard(const std::string& given) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Card;" + given +
           ";;;\r\nTEL:+15550100\r\nEND:VCARD\r\n";
}

// Captures the status by value because the parameter is gone once this returns, while the address
// book calls the function later.
std::function<AuthorizationStatus()> fixed(AuthorizationStatus status) {
    return [status] { return status; };
}

TEST(MacAddressBookDatabases, FindsTheTopDatabaseThenSourcesInOrder) {
    TempFolder folder;
    makeDatabase(folder / kDatabase, "Top");
    // B is made before A, so a result in order of creation would fail the check for A first.
    makeDatabase(folder / "Sources" / "B-SOURCE" / kDatabase, "B");
    makeDatabase(folder / "Sources" / "A-SOURCE" / kDatabase, "A");
    // Three entries that must be passed over: a source folder without a database, a plain file
    // among the sources, and a database with another file name.
    std::filesystem::create_directories(folder / "Sources" / "C-EMPTY");
    contacts_test::writeFile(folder / "Sources" / "notes.txt", "not a source");
    contacts_test::writeFile(folder / "Sources" / "D-OTHER" / "AddressBook-v21.abcddb", "");

    EXPECT_EQ(macAddressBookDatabases(folder.path()),
              (Paths{folder / kDatabase, folder / "Sources" / "A-SOURCE" / kDatabase,
                     folder / "Sources" / "B-SOURCE" / kDatabase}));

    // The sources must still be found when there is no database at the top.
    std::filesystem::remove(folder / kDatabase);
    EXPECT_EQ(macAddressBookDatabases(folder.path()),
              (Paths{folder / "Sources" / "A-SOURCE" / kDatabase,
                     folder / "Sources" / "B-SOURCE" / kDatabase}));
    // A missing folder gives an empty list rather than an exception, so callers need not check for
    // it first.
    EXPECT_TRUE(macAddressBookDatabases(folder / "missing").empty());
}

TEST(ContactSources, ExpandFoldersAndKeepFiles) {
    TempFolder folder;
    makeDatabase(folder / "AddressBook" / kDatabase, "Top");
    contacts_test::writeFile(folder / "contacts.vcf", vcard("V"));
    EXPECT_EQ(expandContactSource(folder / "AddressBook"),
              Paths{folder / "AddressBook" / kDatabase});
    EXPECT_EQ(expandContactSource(folder / "contacts.vcf"), Paths{folder / "contacts.vcf"});
    // A missing file is passed on as it stands instead of being dropped, so that reading it later
    // can report the error.
    EXPECT_EQ(expandContactSource(folder / "missing.vcf"), Paths{folder / "missing.vcf"});
}

TEST(ContactSources, DefaultFolderIsUnderHome) {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        GTEST_SKIP() << "HOME is not set";
    EXPECT_EQ(defaultAddressBookFolder(),
              std::filesystem::path(home) / "Library" / "Application Support" / "AddressBook");
}

// Content decides, not the name: users rename exports.
TEST(ContactSources, ReadByContentWhateverTheName) {
    TempFolder folder;
    // The extensions are swapped on purpose: a database named .vcf and a vCard named .abcddb.
    // Choosing by extension would fail on both.
    makeDatabase(folder / "contacts.vcf", "Database");
    contacts_test::writeFile(folder / "export.abcddb", vcard("VCard"));
    Strings names;
    const auto collect = [&](const ContactRecord& r) { names.push_back(r.givenName); };
    readContactSource(folder / "contacts.vcf", collect);
    readContactSource(folder / "export.abcddb", collect);
    EXPECT_EQ(names, (Strings{"Database", "VCard"}));

    EXPECT_THROW(readContactSource(folder / "missing", collect), ContactSourceError);
    // A folder is refused here; it has to go through expandContactSource first to become a list of
    // files.
    EXPECT_THROW(readContactSource(folder.path(), collect), ContactSourceError);
}

TEST(FileAddressBook, VisitsEverySourceInOrder) {
    TempFolder folder;
    makeDatabase(folder / "one" / kDatabase, "First");
    contacts_test::writeFile(folder / "two.vcf", vcard("Second") + vcard("Third"));
    FileAddressBook book({folder / "one" / kDatabase, folder / "two.vcf"},
                         fixed(AuthorizationStatus::Authorized));
    Strings names;
    // The marker shows that a successful walk leaves the error text alone, so callers must go by
    // the return value.
    std::string error = "untouched";
    EXPECT_TRUE(book.enumerateContacts(
        [&](const ContactRecord& r) { names.push_back(r.givenName); }, &error));
    EXPECT_EQ(names, (Strings{"First", "Second", "Third"}));
    EXPECT_EQ(error, "untouched");
}

TEST(FileAddressBook, FailsOnAnUnreadableSource) {
    TempFolder folder;
    contacts_test::writeFile(folder / "good.vcf", vcard("Good"));
    // The data starts with a NUL, so without the explicit length of 10 the string, and with it the
    // file, would be empty.
    contacts_test::writeFile(folder / "corrupt.vcf", std::string("\x00\x01\x02garbage", 10));
    const struct {
        const char* description;
        std::filesystem::path bad;
    } cases[] = {{"missing", folder / "missing.vcf"},
                 {"not a vCard", folder / "corrupt.vcf"},
                 {"a folder", folder.path()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // The good file comes first, so one readable source does not turn the walk into a success:
        // a later failure makes the whole call return false.
        FileAddressBook book({folder / "good.vcf", c.bad}, fixed(AuthorizationStatus::Authorized));
        std::string error;
        EXPECT_FALSE(book.enumerateContacts([](const ContactRecord&) {}, &error));
        EXPECT_NE(error.find(c.bad.string()), std::string::npos) << error;
        // The error pointer is optional. With null the failure is still reported through the
        // return value.
        EXPECT_FALSE(book.enumerateContacts([](const ContactRecord&) {}, nullptr));
    }
}

TEST(FileAddressBook, NeverWalksWithoutAuthorization) {
    TempFolder folder;
    contacts_test::writeFile(folder / "good.vcf", vcard("Good"));
    for (AuthorizationStatus status :
         {AuthorizationStatus::NotDetermined, AuthorizationStatus::Restricted,
          AuthorizationStatus::Denied}) {
        FileAddressBook book({folder / "good.vcf"}, fixed(status));
        EXPECT_EQ(book.authorizationStatus(), status);
        // Counts callbacks to show that the refusal comes before any contact is handed out,
        // although the file itself is readable.
        int visits = 0;
        std::string error;
        EXPECT_FALSE(book.enumerateContacts([&](const ContactRecord&) { ++visits; }, &error));
        EXPECT_EQ(visits, 0);
        EXPECT_FALSE(error.empty());
    }
    // With no function to ask, the status is Denied, so a forgotten setting keeps contacts closed.
    FileAddressBook noPreference({folder / "good.vcf"}, nullptr);
    EXPECT_EQ(noPreference.authorizationStatus(), AuthorizationStatus::Denied);
}

}  // namespace
}  // namespace vibeloom::inline contacts
