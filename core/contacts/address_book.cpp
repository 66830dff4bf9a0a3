/*
 * Locates address book files and walks the contacts in them. FileAddressBook asks its permission
 * callback, then hands its sources in order to readContactSource, which picks the database or the
 * vCard reader by the file's first bytes. A ContactSourceError from either becomes false and a
 * message in enumerateContacts. The path functions supply source lists: expandContactSource turns
 * a folder into the databases found by macAddressBookDatabases.
 */
#include "contacts/address_book.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "contacts/addressbook_database_reader.h"
#include "contacts/vcard_reader.h"

namespace vibeloom::inline contacts {
namespace {

constexpr const char* kDatabaseName = "AddressBook-v22.abcddb";

std::filesystem::path homeDirectory() {
    // An empty HOME counts as unset; otherwise the address book folder would become a path
    // relative to the working directory.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // getpwuid_r rather than getpwuid: no shared static buffer between threads.
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // A user id without an entry gives 0 with found left null, so both are tested before the
    // fallback to "/".
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir) {
        return found->pw_dir;
    }
    return std::filesystem::path("/");
}

bool isRegularFile(const std::filesystem::path& path) {
    // With the error_code overload a path that cannot be examined counts as no regular file
    // instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

FileAddressBook::FileAddressBook(std::vector<std::filesystem::path> sources,
                                 std::function<AuthorizationStatus()> status)
    : sources_(std::move(sources)), status_(std::move(status)) {}

AuthorizationStatus FileAddressBook::authorizationStatus() const {
    // Without a callback the answer is Denied; calling an empty std::function would throw.
    return status_ ? status_() : AuthorizationStatus::Denied;
}

bool FileAddressBook::enumerateContacts(const ContactVisitor& visit, std::string* error) const {
    // Callers check first; checking again keeps an unauthorised walk impossible.
    if (authorizationStatus() != AuthorizationStatus::Authorized) {
        if (error)
            *error = "Contacts access has not been granted";
        return false;
    }
    try {
        // The first failing source ends the walk, but contacts from the sources before it have
        // already reached the visitor. On false the caller has to discard what it collected.
        for (const std::filesystem::path& source : sources_) readContactSource(source, visit);
    } catch (const ContactSourceError& failure) {
        if (error)
            *error = failure.what();
        return false;
    }
    return true;
}

std::vector<std::filesystem::path> macAddressBookDatabases(
    const std::filesystem::path& addressBookFolder) {
    std::vector<std::filesystem::path> databases;
    if (std::filesystem::path top = addressBookFolder / kDatabaseName; isRegularFile(top)) {
        databases.push_back(std::move(top));
    }
    std::vector<std::filesystem::path> sourced;
    std::error_code ec;
    // A missing Sources folder sets ec and the loop body never runs. An error while advancing ends
    // the listing and keeps the databases found so far.
    for (std::filesystem::directory_iterator it(addressBookFolder / "Sources", ec), end;
         !ec && it != end; it.increment(ec)) {
        std::filesystem::path candidate = it->path() / kDatabaseName;
        if (isRegularFile(candidate))
            sourced.push_back(std::move(candidate));
    }
    // Directory order is unspecified, so the paths are sorted to give the same source order on
    // each run. The top-level database stays ahead of them.
    std::sort(sourced.begin(), sourced.end());
    databases.insert(databases.end(), sourced.begin(), sourced.end());
    return databases;
}

std::filesystem::path defaultAddressBookFolder() {
    return homeDirectory() / "Library" / "Application Support" / "AddressBook";
}

std::vector<std::filesystem::path> expandContactSource(const std::filesystem::path& chosen) {
    std::error_code ec;
    // A path that does not exist is returned as a file, which leaves the error to
    // readContactSource, where it gets a message.
    if (std::filesystem::is_directory(chosen, ec))
        return macAddressBookDatabases(chosen);
    return {chosen};
}

void readContactSource(const std::filesystem::path& source, const ContactVisitor& visit) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(source, ec);
    if (ec || !std::filesystem::exists(status)) {
        throw ContactSourceError(source.string() + ": " +
                                 (ec ? ec.message() : std::string("no such file")));
    }
    if (std::filesystem::is_directory(status)) {
        throw ContactSourceError(source.string() + ": is a folder, not an address book file");
    }
    // A FIFO or device would block or be consumed by the read.
    if (!std::filesystem::is_regular_file(status)) {
        throw ContactSourceError(source.string() +
                                 ": is not a regular file, so not an address book file");
    }
    // Anything without the SQLite header goes to the vCard reader, whatever its file name.
    if (looksLikeSqliteFile(source)) {
        readAddressBookDatabase(source, visit);
    } else {
        readVCardFile(source, visit);
    }
}

}  // namespace vibeloom::inline contacts
