/*
 * Creates files, folder snapshots and a writable SQLite address book for tests to read back.
 * Constructing the database class opens the file and runs the schema; the row id returned for a
 * contact is then passed as owner to the phone and email inserts, which ties the tables together.
 * All inserts share one connection and bind their texts through one helper. Setup failures surface
 * as std::runtime_error, so a broken fixture stops the test instead of giving a misleading result.
 */
#pragma once
// Small on-disk fixtures for the address source tests: a scratch folder and an
// AddressBook-v22.abcddb built with the real macOS table and column names,
// including columns the reader never looks at.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sqlite/sqlite_handles.h"
#include "support/chat_db_fixture.h"

namespace contacts_test {

// The shared scratch folder, with `folder / "name"` for brevity.
class TempFolder : public vibeloom::testing::TempDir {
  public:
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path() / name;
    }
};

// Creates missing parent folders first and replaces an existing file's contents. Binary mode keeps
// line endings such as CRLF exactly as given.
inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Name and size of every file in a folder: what "nothing changed" is checked against.
inline std::map<std::string, std::uintmax_t> folderListing(const std::filesystem::path& folder) {
    // The map sorts by name, so two listings compare equal whatever order the file system returns
    // entries in. Subfolders appear with size 0 and are not entered.
    std::map<std::string, std::uintmax_t> listing;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        listing[entry.path().filename().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return listing;
}

inline vibeloom::Connection openWritable(const std::filesystem::path& path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Wrapped before rc is checked, because SQLite usually hands back a handle even when opening
    // fails, and that handle still has to be closed.
    vibeloom::Connection connection(raw);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot create " + path.string());
    // Fixtures need no durability; skipping fsync keeps the tests fast on slow disks.
    sqlite3_exec(connection.get(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    return connection;
}

// Runs one or several statements separated by semicolons, as the schema does. On failure the
// exception carries SQLite's message and the SQL that caused it.
inline void exec(const vibeloom::Connection& connection, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(connection.get(), sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // The message is copied before sqlite3_free, since the buffer belongs to SQLite and is
        // gone afterwards.
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        throw std::runtime_error(text + " in: " + sql);
    }
}

// The Core Data schema of macOS 14 trimmed to a realistic subset.
inline constexpr const char* kAddressBookSchema = R"sql(
BEGIN;
CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);
CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);
CREATE TABLE ZABCDRECORD (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZCONTACTINDEX INTEGER, ZDISPLAYFLAGS INTEGER, ZPRIVACYFLAGS INTEGER, ZCREATIONDATE TIMESTAMP,
  ZMODIFICATIONDATE TIMESTAMP, ZFIRSTNAME VARCHAR, ZLASTNAME VARCHAR, ZMIDDLENAME VARCHAR,
  ZNICKNAME VARCHAR, ZORGANIZATION VARCHAR, ZDEPARTMENT VARCHAR, ZJOBTITLE VARCHAR, ZNAME VARCHAR,
  ZSORTINGFIRSTNAME VARCHAR, ZSORTINGLASTNAME VARCHAR, ZUNIQUEID VARCHAR, ZIMAGEREFERENCE BLOB);
CREATE TABLE ZABCDPHONENUMBER (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZISPRIMARY INTEGER, ZORDERINGINDEX INTEGER, ZOWNER INTEGER, ZAREACODE VARCHAR,
  ZCOUNTRYCODE VARCHAR, ZEXTENSION VARCHAR, ZFULLNUMBER VARCHAR, ZLABEL VARCHAR,
  ZLASTFOURDIGITS VARCHAR, ZLOCALNUMBER VARCHAR, ZUNIQUEID VARCHAR);
CREATE TABLE ZABCDEMAILADDRESS (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER,
  ZISPRIMARY INTEGER, ZORDERINGINDEX INTEGER, ZOWNER INTEGER, ZADDRESS VARCHAR,
  ZADDRESSNORMALIZED VARCHAR, ZLABEL VARCHAR, ZUNIQUEID VARCHAR);
CREATE INDEX ZABCDPHONENUMBER_ZOWNER_INDEX ON ZABCDPHONENUMBER (ZOWNER);
CREATE INDEX ZABCDEMAILADDRESS_ZOWNER_INDEX ON ZABCDEMAILADDRESS (ZOWNER);
INSERT INTO Z_PRIMARYKEY VALUES (19, 'ABCDContact', 22, 0), (20, 'ABCDGroup', 22, 0),
  (22, 'ABCDRecord', 0, 0);
COMMIT;
)sql";

// Both numbers go into Z_ENT and must match the rows the schema inserts into Z_PRIMARYKEY: 19 for
// ABCDContact and 20 for ABCDGroup.
inline constexpr int kContactEntity = 19;
inline constexpr int kGroupEntity = 20;

using Text = std::optional<std::string>;

// Owns the connection to one address book file and inserts rows in the shape of the schema above.
// A disengaged Text is stored as NULL, which keeps a missing value distinct from an empty string.
class AddressBookDatabase {
  public:
    // Needs a path without these tables: the CREATE TABLE statements have no IF NOT EXISTS, so a
    // second run on the same file throws.
    explicit AddressBookDatabase(const std::filesystem::path& path)
        : connection_(openWritable(path)) {
        exec(connection_, kAddressBookSchema);
    }

    // Lets a test run its own SQL through exec for rows the add methods cannot produce.
    const vibeloom::Connection& connection() const { return connection_; }
    // Call this after the last insert, because the add methods prepare their statements on this
    // connection.
    void close() { connection_.close(); }

    // Returns the new Z_PK, to be used as owner for addPhone and addEmail. The unique id is 32
    // random lower-case hex digits followed by ":ABPerson", so it differs between runs, while the
    // creation date is fixed.
    int64_t addContact(const Text& first, const Text& last, const Text& organization) {
        return insert(
            "INSERT INTO ZABCDRECORD (Z_ENT, Z_OPT, ZFIRSTNAME, ZLASTNAME, ZORGANIZATION, "
            "ZUNIQUEID, "
            "ZCREATIONDATE) VALUES (?1, 1, ?2, ?3, ?4, lower(hex(randomblob(16))) || ':ABPerson', "
            "731000000.0)",
            kContactEntity, {first, last, organization});
    }

    // Groups live in the same table with ZNAME and no person names.
    int64_t addGroup(const std::string& name) {
        return insert("INSERT INTO ZABCDRECORD (Z_ENT, Z_OPT, ZNAME) VALUES (?1, 1, ?2)",
                      kGroupEntity, {name});
    }

    // The schema declares no foreign key, so owner may be nullopt or an id that no record has.
    // This allows orphaned numbers to be set up.
    void addPhone(std::optional<int64_t> owner, const Text& number,
                  const Text& label = "_$!<Mobile>!$_") {
        insertChild(
            "INSERT INTO ZABCDPHONENUMBER (Z_ENT, Z_OPT, ZISPRIMARY, ZORDERINGINDEX, ZOWNER, "
            "ZFULLNUMBER, "
            "ZLABEL, ZUNIQUEID) VALUES (17, 1, 0, 0, ?1, ?2, ?3, lower(hex(randomblob(16))))",
            owner, {number, label});
    }

    // Address and normalized form are separate arguments and are stored as given, so a test can
    // make them differ or leave either one NULL.
    void addEmail(std::optional<int64_t> owner, const Text& address, const Text& normalized) {
        insertChild(
            "INSERT INTO ZABCDEMAILADDRESS (Z_ENT, Z_OPT, ZISPRIMARY, ZORDERINGINDEX, ZOWNER, "
            "ZADDRESS, "
            "ZADDRESSNORMALIZED, ZLABEL) VALUES (9, 1, 0, 0, ?1, ?2, ?3, '_$!<Home>!$_')",
            owner, {address, normalized});
    }

  private:
    // Binds the values to consecutive parameters starting at first. Both callers pass 2, since ?1
    // holds the entity or the owner, so the list must follow the order of ?2, ?3 and so on in the
    // SQL.
    static void bindTexts(vibeloom::Statement& statement, int first,
                          std::initializer_list<Text> values) {
        int position = first;
        for (const Text& value : values) {
            if (value) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on
                // how long the Text lives. The explicit length means no terminator is searched
                // for.
                sqlite3_bind_text(statement.get(), position, value->data(),
                                  static_cast<int>(value->size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_null(statement.get(), position);
            }
            ++position;
        }
    }

    // Inserts a row of ZABCDRECORD with the entity as ?1 and the texts after it.
    int64_t insert(const char* sql, int entity, std::initializer_list<Text> values) {
        vibeloom::Statement statement =
            vibeloom::Statement::prepare(connection_, sql, vibeloom::ErrorCode::unreported);
        statement.bindInt(1, entity);
        bindTexts(statement, 2, values);
        // An INSERT without RETURNING yields no rows, so success is SQLITE_DONE and not
        // SQLITE_ROW.
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            throw std::runtime_error(connection_.errorMessage());
        // Z_PK is an INTEGER PRIMARY KEY and therefore an alias of the rowid. It is read right
        // after the step, before another insert on this connection can change it.
        return sqlite3_last_insert_rowid(connection_.get());
    }

    // Like insert, but ?1 is the owner, which may be NULL, and the entity number is written in the
    // SQL itself. No id is returned, as nothing refers to these rows.
    void insertChild(const char* sql, std::optional<int64_t> owner,
                     std::initializer_list<Text> values) {
        vibeloom::Statement statement =
            vibeloom::Statement::prepare(connection_, sql, vibeloom::ErrorCode::unreported);
        if (owner) {
            statement.bindInt64(1, *owner);
        } else {
            sqlite3_bind_null(statement.get(), 1);
        }
        bindTexts(statement, 2, values);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            throw std::runtime_error(connection_.errorMessage());
    }

    vibeloom::Connection connection_;
};

}  // namespace contacts_test
