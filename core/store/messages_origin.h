#pragma once
// One kind of place a Messages history comes from: a Mac's chat.db, an
// iPhone backup, or any export that can be read as one. Every statement
// reads the tables and columns of a Mac's chat.db (chat, handle, message and
// their joins), so an origin's whole work is to open a database of that
// shape read-only; the store then checks its message tables itself.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contacts/address_book.h"
#include "errors/error_code.h"
#include "sqlite/reading_limits.h"
#include "sqlite/sqlite_handles.h"

namespace vibeloom::inline store {

// The kind of file, as refusals name it ("… is not a Messages database").
inline constexpr char kMessagesDatabaseWhat[] = "Messages database";

class MessagesOrigin {
  public:
    virtual ~MessagesOrigin() = default;

    // A new read-only connection held to `settings`, or
    // DomainError(openErrorCode, …) naming the database, with
    // `fallbackMessage` where SQLite gives no reason.
    virtual Connection openReading(ErrorCode openErrorCode, const std::string& fallbackMessage,
                                   const sqlite::ReadingSettings& settings) const = 0;
    // The access probe: whether a read-only open succeeds.
    virtual bool canOpen() const = 0;
    // The database as error texts name it.
    virtual std::string description() const = 0;
    // The files whose state changes when the history does; empty for a fixed
    // copy, which changes only by being replaced with another origin.
    virtual std::vector<std::filesystem::path> changingFiles() const = 0;

    // The address book that came with the history, or null: names then come
    // from this machine's address book or the one the user chose.
    virtual std::shared_ptr<const contacts::AddressBook> addressBook(
        std::function<contacts::AuthorizationStatus()> status) const = 0;
    // How texts name that address book; empty when there is none.
    virtual std::string addressBookDescription() const = 0;
    bool hasAddressBook() const { return !addressBookDescription().empty(); }
};

}  // namespace vibeloom::inline store
