/*
 * Turns the parsed global options into process state before a command runs. configureProcess
 * replaces options.database first when a backup folder was given, because the address book chosen
 * next may come from that same backup. The book then goes into the shared ContactNameCache, which
 * commands such as profiles read for names. Failures leave as exceptions for main to print.
 */
#include "cli/cli_setup.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "cli/backup_password.h"
#include "contacts/address_book.h"
#include "contacts/contact_name_cache.h"

namespace vibeloom::cli {

namespace {

contacts::AuthorizationStatus authorized() {
    return contacts::AuthorizationStatus::Authorized;
}

std::shared_ptr<const backup::Backup> openBackup(const std::filesystem::path& folder) {
    const backup::LockedBackup locked =
        backup::LockedBackup::read(backup::findSingleBackup(folder));
    if (!locked.encrypted())
        return backup::Backup::open(locked);
    // The key is a local and open() gets its address, so that pointer must not be used after this
    // function returns.
    const backup::SecretBytes key = locked.deriveKey(readBackupPassword());
    return backup::Backup::open(locked, &key);
}

// The result may be null when no --contacts was given; configureProcess then leaves the cache
// alone. A --contacts path that expands to no source throws instead.
std::shared_ptr<const contacts::AddressBook> chosenAddressBook(const GlobalOptions& options) {
    if (options.contacts.empty())
        return options.database.origin().addressBook(authorized);
    std::vector<std::filesystem::path> sources = contacts::expandContactSource(options.contacts);
    if (sources.empty()) {
        throw std::runtime_error(options.contacts.string() +
                                 " holds no AddressBook-v22.abcddb database");
    }
    return std::make_shared<contacts::FileAddressBook>(std::move(sources), authorized);
}

}  // namespace

void configureProcess(GlobalOptions& options) {
    if (options.backupFolder)
        options.database = MessagesSource::iPhoneBackup(openBackup(*options.backupFolder));
    std::shared_ptr<const contacts::AddressBook> chosen = chosenAddressBook(options);
    if (!chosen)
        return;
    auto& names = ContactNameCache::shared();
    names.setAddressBook(std::move(chosen));
    names.warmIfNeeded();
    // A source named on the command line that cannot be read is the user's
    // mistake to hear about, not a run that quietly shows handles.
    if (std::string error = names.lastWarmUpError(); !error.empty())
        throw std::runtime_error(error);
    if (const std::size_t leftOut = names.contactsLeftOut()) {
        const contacts::ContactNameLimits limits;
        const std::string source = options.contacts.empty()
                                       ? std::string("the backup's address book")
                                       : options.contacts.string();
        // Kept off standard output, where a command may print JSON. Shifting by 20 divides by
        // 1048576, so 67108864 bytes would show as 64 MiB.
        std::cerr << "Note: " << leftOut << " contacts of " << source
                  << " were left out, beyond the " << limits.contacts << " contacts (or "
                  << (limits.bytes >> 20) << " MiB of names and addresses) that are kept; their "
                  << "handles show as they are\n";
    }
}

// The whole text must be one decimal number: "-1" gives -1, while "12a" stops short of end and is
// refused, as are "+5", " 5", an empty text and a value too large for long long.
long long parseChatId(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        throw UsageError{"Not a chat id: " + text};
    }
    return value;
}

}  // namespace vibeloom::cli
