#pragma once
// The address book as the name cache and the screens see it: a permission
// state and one walk over every contact.
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vibeloom::inline contacts {

enum class AuthorizationStatus : int {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    Authorized = 3
};

struct ContactRecord {
    std::string givenName;
    std::string familyName;
    std::string organizationName;
    std::vector<std::string> emailAddresses;
    std::vector<std::string> phoneNumbers;
};

using ContactVisitor = std::function<void(const ContactRecord&)>;

// A source that cannot be read as a whole (missing, unreadable, not the format).
class ContactSourceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AddressBook {
  public:
    virtual ~AddressBook() = default;
    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Visits every contact once; false (with *error set) when the walk failed.
    virtual bool enumerateContacts(const ContactVisitor& visit, std::string* error) const = 0;
};

// Reads the given files in order: AddressBook-v22.abcddb databases and vCard
// files, told apart by content. Permission comes from the caller's preference.
class FileAddressBook : public AddressBook {
  public:
    FileAddressBook(std::vector<std::filesystem::path> sources,
                    std::function<AuthorizationStatus()> status);
    AuthorizationStatus authorizationStatus() const override;
    bool enumerateContacts(const ContactVisitor& visit, std::string* error) const override;

  private:
    std::vector<std::filesystem::path> sources_;
    std::function<AuthorizationStatus()> status_;
};

// The macOS address book databases copied under ~/Library/Application Support/AddressBook:
// the top-level AddressBook-v22.abcddb and Sources/*/AddressBook-v22.abcddb, those that exist.
std::vector<std::filesystem::path> macAddressBookDatabases(
    const std::filesystem::path& addressBookFolder);
std::filesystem::path defaultAddressBookFolder();

// Expands a user's choice: a folder becomes its AddressBook databases, a file stays itself.
std::vector<std::filesystem::path> expandContactSource(const std::filesystem::path& chosen);

// Reads one source, dispatching on its content; throws ContactSourceError.
void readContactSource(const std::filesystem::path& source, const ContactVisitor& visit);

}  // namespace vibeloom::inline contacts
