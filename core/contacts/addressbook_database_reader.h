#pragma once
#include <filesystem>

#include "contacts/address_book.h"
#include "sqlite/reading_limits.h"

namespace vibeloom::inline contacts {

// A macOS AddressBook-v22.abcddb opened read-only: ZABCDRECORD names with
// their ZABCDPHONENUMBER and ZABCDEMAILADDRESS rows. Throws ContactSourceError,
// also when a writer holds the database locked past the busy timeout.
void readAddressBookDatabase(const std::filesystem::path& path, const ContactVisitor& visit,
                             const sqlite::ReadingSettings& settings = {});

// True when the file starts with the SQLite header.
bool looksLikeSqliteFile(const std::filesystem::path& path);

}  // namespace vibeloom::inline contacts
