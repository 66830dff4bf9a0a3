#include "contacts/addressbook_database_reader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "errors/domain_error.h"
#include "sqlite/read_only_database.h"
#include "sqlite/reading_limits.h"
#include "sqlite/sqlite_handles.h"
#include "sqlite/table_trust.h"

namespace vibeloom::inline contacts {
namespace {

// The methods below read columns by position, so a change to a select list has to be matched
// there. ORDER BY Z_PK keeps the visiting order, and the order of each owner's values, the same
// between runs.
constexpr const char* kRecordsSql =
    "SELECT Z_PK, ZFIRSTNAME, ZLASTNAME, ZORGANIZATION FROM ZABCDRECORD ORDER BY Z_PK";
constexpr const char* kPhonesSql =
    "SELECT ZOWNER, ZFULLNUMBER FROM ZABCDPHONENUMBER WHERE ZOWNER IS NOT NULL ORDER BY Z_PK";
constexpr const char* kEmailsSql =
    "SELECT ZOWNER, ZADDRESS, ZADDRESSNORMALIZED FROM ZABCDEMAILADDRESS "
    "WHERE ZOWNER IS NOT NULL ORDER BY Z_PK";

using ValuesByOwner = std::unordered_map<int64_t, std::vector<std::string>>;

class DatabaseReader {
  public:
    DatabaseReader(const std::filesystem::path& path, const sqlite::ReadingSettings& settings)
        : path_(path) {
        const sqlite::OpenOutcome outcome =
            sqlite::openReadOnlyDatabase(path, connection_, settings);
        if (outcome.refusal)
            throw ContactSourceError(sqlite::refusalMessage(outcome, "address book database"));
        if (outcome.code != SQLITE_OK)
            fail(connection_ ? connection_.errorMessage() : sqlite3_errstr(outcome.code));
        std::optional<std::string> problem;
        reported([&] {
            problem = sqlite::untrustedTableProblem(
                connection_, {"ZABCDRECORD", "ZABCDPHONENUMBER", "ZABCDEMAILADDRESS"});
        });
        if (problem)
            fail("not an address book database: " + *problem);
    }

    Statement prepare(const char* sql) {
        Statement statement;
        reported([&] { statement = Statement::prepare(connection_, sql, ErrorCode::unreported); });
        return statement;
    }

    // A walk cut short is reported, never passed off as a smaller address book.
    bool step(Statement& statement) {
        bool row = false;
        reported([&] { row = statement.step(); });
        return row;
    }

    ValuesByOwner phones() {
        ValuesByOwner byOwner;
        Statement statement = prepare(kPhonesSql);
        while (step(statement)) {
            std::string number = statement.columnText(1);
            // Tested before the map is indexed, since operator[] would create an entry for an
            // owner with no usable number.
            if (!number.empty())
                byOwner[statement.columnInt64(0)].push_back(std::move(number));
        }
        return byOwner;
    }

    ValuesByOwner emails() {
        ValuesByOwner byOwner;
        Statement statement = prepare(kEmailsSql);
        while (step(statement)) {
            std::string address = statement.columnText(1);
            // ZADDRESS is preferred; the normalized column fills in only when it is empty, and a
            // row with neither is skipped.
            if (address.empty())
                address = statement.columnText(2);
            if (!address.empty())
                byOwner[statement.columnInt64(0)].push_back(std::move(address));
        }
        return byOwner;
    }

    void visitRecords(ValuesByOwner& phones, ValuesByOwner& emails, const ContactVisitor& visit) {
        Statement statement = prepare(kRecordsSql);
        while (step(statement)) {
            const int64_t key = statement.columnInt64(0);
            ContactRecord record;
            record.givenName = statement.columnText(1);
            record.familyName = statement.columnText(2);
            record.organizationName = statement.columnText(3);
            // The lists are moved out to spare a copy, so the two maps serve a single walk. A
            // record without an entry keeps empty lists.
            if (auto found = phones.find(key); found != phones.end()) {
                record.phoneNumbers = std::move(found->second);
            }
            if (auto found = emails.find(key); found != emails.end()) {
                record.emailAddresses = std::move(found->second);
            }
            visit(record);
        }
    }

  private:
    template <typename Read>
    void reported(Read read) const {
        try {
            read();
        } catch (const DomainError& error) {
            fail(error.message());
        }
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw ContactSourceError(path_.string() + ": " +
                                 (message.empty() ? "cannot be read" : message));
    }

    std::filesystem::path path_;
    Connection connection_;
};

}  // namespace

void readAddressBookDatabase(const std::filesystem::path& path, const ContactVisitor& visit,
                             const sqlite::ReadingSettings& settings) {
    DatabaseReader reader(path, settings);
    // Children first, so each record is visited complete in one pass.
    ValuesByOwner phones = reader.phones();
    ValuesByOwner emails = reader.emails();
    reader.visitRecords(phones, emails, visit);
}

bool looksLikeSqliteFile(const std::filesystem::path& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
    std::ifstream in(path, std::ios::binary);
    char bytes[sizeof kHeader] = {};
    // A file that cannot be opened or holds fewer than 16 bytes fails this read and counts as not
    // SQLite, so readContactSource passes it to the vCard reader.
    if (!in.read(bytes, sizeof bytes))
        return false;
    return std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

}  // namespace vibeloom::inline contacts
