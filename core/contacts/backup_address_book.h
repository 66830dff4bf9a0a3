#pragma once
// The address book inside an iPhone backup (AddressBook.sqlitedb): ABPerson
// names with their ABMultiValue phone numbers (property 3) and e-mail
// addresses (property 4), read through the backup's read-only layer.
#include <functional>
#include <memory>

#include "backup/backup.h"
#include "contacts/address_book.h"

namespace vibeloom::inline contacts {

// Visits every person once, in ROWID order. A person with neither first nor
// last name is named by the nickname when there is one, before the
// organization (the display-name rule itself is the cache's). Throws
// ContactSourceError when the backup has no address book or it cannot be read.
void readBackupAddressBook(const backup::Backup& source, const ContactVisitor& visit);

class BackupAddressBook : public AddressBook {
  public:
    BackupAddressBook(std::shared_ptr<const backup::Backup> source,
                      std::function<AuthorizationStatus()> status);
    AuthorizationStatus authorizationStatus() const override;
    bool enumerateContacts(const ContactVisitor& visit, std::string* error) const override;

  private:
    std::shared_ptr<const backup::Backup> source_;
    std::function<AuthorizationStatus()> status_;
};

}  // namespace vibeloom::inline contacts
