#include "contacts/backup_address_book.h"

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "contacts/contact_name_index.h"
#include "errors/domain_error.h"
#include "sqlite/reading_limits.h"
#include "sqlite/table_trust.h"
#include "text/unicode_text.h"

namespace vibeloom::inline contacts {
namespace {

// ABMultiValue's property: 3 a phone number, 4 an e-mail address (the only
// other kind the statement below lets through).
constexpr int kPhoneProperty = 3;
// The longest key the name index keeps, and what a kept value costs beside its bytes.
constexpr int kLongestKey = std::numeric_limits<uint16_t>::max();
constexpr std::size_t kValueOverhead = sizeof(std::string) + 16;

// Columns are read by position in visitPeople: 3 is the nickname and 4 the organization.
constexpr const char* kPeopleSql =
    "SELECT ROWID, First, Last, Nickname, Organization FROM ABPerson ORDER BY ROWID";
// The filter admits just the two kinds that values() tells apart; any further property added here
// would land among the e-mail addresses.
constexpr const char* kValuesSql =
    "SELECT record_id, property, value FROM ABMultiValue "
    "WHERE property IN (3, 4) AND record_id IS NOT NULL ORDER BY ROWID";

// What one person owns, in ROWID order of the value rows.
struct Values {
    std::vector<std::string> phones;
    std::vector<std::string> emails;
};

class Reader {
  public:
    explicit Reader(const backup::Backup& source)
        : what_(source.describe(backup::BackupDatabase::AddressBook)) {
        if (!source.has(backup::BackupDatabase::AddressBook)) {
            throw ContactSourceError("the iPhone backup " + source.summary().folder.string() +
                                     " holds no address book");
        }
        if (const int rc = source.openDatabase(backup::BackupDatabase::AddressBook, connection_);
            rc != SQLITE_OK) {
            fail(sqlite::readingErrorMessage(connection_.get(), rc));
        }
        std::optional<std::string> problem;
        reported([&] {
            problem = sqlite::untrustedTableProblem(connection_, {"ABPerson", "ABMultiValue"});
        });
        if (problem)
            fail("not an address book: " + *problem);
    }

    // The values wait here for their person, so they are held to the name
    // index's limits: none longer than a key it keeps, and no more memory in
    // all than it would use.
    std::unordered_map<int64_t, Values> values() {
        std::unordered_map<int64_t, Values> byPerson;
        std::size_t budget = ContactNameLimits{}.bytes;
        Statement statement = prepare(kValuesSql);
        while (step(statement)) {
            const int size = sqlite3_column_bytes(statement.get(), 2);
            const std::size_t cost = static_cast<std::size_t>(size) + kValueOverhead;
            if (size == 0 || size > kLongestKey || cost > budget)
                continue;
            budget -= cost;
            std::string value = statement.columnText(2);
            Values& values = byPerson[statement.columnInt64(0)];
            (statement.columnInt(1) == kPhoneProperty ? values.phones : values.emails)
                .push_back(std::move(value));
        }
        return byPerson;
    }

    void visitPeople(std::unordered_map<int64_t, Values>& values, const ContactVisitor& visit) {
        Statement statement = prepare(kPeopleSql);
        while (step(statement)) {
            ContactRecord record;
            record.givenName = statement.columnText(1);
            record.familyName = statement.columnText(2);
            record.organizationName = statement.columnText(4);
            // Names of nothing but whitespace count as missing. First " " and Last "" with
            // Nickname "Bo" give the given name "Bo"; with First "Ann" the nickname is ignored. If
            // the nickname is empty too, both names end up empty and contactDisplayName falls back
            // to the organization.
            if (text::trimWhitespaceAndNewlines(record.givenName).empty() &&
                text::trimWhitespaceAndNewlines(record.familyName).empty()) {
                record.givenName = statement.columnText(3);
                record.familyName.clear();
            }
            // The lists are moved, not copied, so the map is used up by one walk.
            if (auto found = values.find(statement.columnInt64(0)); found != values.end()) {
                record.phoneNumbers = std::move(found->second.phones);
                record.emailAddresses = std::move(found->second.emails);
            }
            visit(record);
        }
    }

  private:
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

    template <typename Read>
    void reported(Read read) const {
        try {
            read();
        } catch (const DomainError& error) {
            fail(error.message());
        }
    }

    [[noreturn]] void fail(const std::string& message) const {
        throw ContactSourceError(what_ + ": " + (message.empty() ? "cannot be read" : message));
    }

    std::string what_;
    Connection connection_;
};

}  // namespace

void readBackupAddressBook(const backup::Backup& source, const ContactVisitor& visit) {
    Reader reader(source);
    std::unordered_map<int64_t, Values> values = reader.values();
    reader.visitPeople(values, visit);
}

// Shared ownership keeps the backup alive as long as this address book. The pointer must not be
// null, as enumerateContacts reads through it.
BackupAddressBook::BackupAddressBook(std::shared_ptr<const backup::Backup> source,
                                     std::function<AuthorizationStatus()> status)
    : source_(std::move(source)), status_(std::move(status)) {}

AuthorizationStatus BackupAddressBook::authorizationStatus() const {
    // No callback means no permission.
    return status_ ? status_() : AuthorizationStatus::Denied;
}

bool BackupAddressBook::enumerateContacts(const ContactVisitor& visit, std::string* error) const {
    if (authorizationStatus() != AuthorizationStatus::Authorized) {
        if (error)
            *error = "Contacts access has not been granted";
        return false;
    }
    try {
        // People visited before a failure have already been delivered, so a caller that gets false
        // must drop them, as ContactNameCache::readAddressBook does.
        readBackupAddressBook(*source_, visit);
    } catch (const ContactSourceError& failure) {
        if (error)
            *error = failure.what();
        return false;
    }
    return true;
}

}  // namespace vibeloom::inline contacts
