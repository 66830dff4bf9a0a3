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
#include "contacts/backup_address_book.h"
#include "contacts/contact_name_cache.h"

namespace vibeloom::cli {

namespace {

// Remembers why the walk failed: the cache keeps quiet about it (screens show
// handles then), but a source named on the command line that cannot be read
// is the user's mistake to hear about.
class ReportingAddressBook : public contacts::AddressBook {
public:
    explicit ReportingAddressBook(std::unique_ptr<contacts::AddressBook> inner) : inner_(std::move(inner)) {}
    contacts::AuthorizationStatus authorizationStatus() const override { return inner_->authorizationStatus(); }
    bool enumerateContacts(const contacts::ContactVisitor& visit, std::string* error) const override {
        std::string reason;
        const bool ok = inner_->enumerateContacts(visit, &reason);
        if (!ok) failure_ = reason.empty() ? std::string("the contacts source cannot be read") : reason;
        if (error) *error = reason;
        return ok;
    }
    const std::string& failure() const { return failure_; }

private:
    std::unique_ptr<contacts::AddressBook> inner_;
    mutable std::string failure_;  // written by the one warm-up, read after it
};

contacts::AuthorizationStatus authorized() { return contacts::AuthorizationStatus::Authorized; }

std::shared_ptr<const backup::Backup> openBackup(const std::filesystem::path& folder) {
    const backup::LockedBackup locked = backup::LockedBackup::read(backup::findSingleBackup(folder).folder);
    if (!locked.encrypted()) return backup::Backup::open(locked);
    const backup::SecretBytes key = locked.deriveKey(readBackupPassword());
    return backup::Backup::open(locked, &key);
}

std::unique_ptr<contacts::AddressBook> chosenAddressBook(const GlobalOptions& options) {
    if (options.contacts.empty()) {
        const auto& source = options.database.backup();
        if (!source || !source->has(backup::BackupDatabase::AddressBook)) return nullptr;
        return std::make_unique<contacts::BackupAddressBook>(source, authorized);
    }
    std::vector<std::filesystem::path> sources = contacts::expandContactSource(options.contacts);
    if (sources.empty()) {
        throw std::runtime_error(options.contacts.string() + " holds no AddressBook-v22.abcddb database");
    }
    return std::make_unique<contacts::FileAddressBook>(std::move(sources), authorized);
}

}  // namespace

void configureProcess(GlobalOptions& options) {
    if (!options.backupFolder.empty()) options.database = MessagesSource(openBackup(options.backupFolder));
    std::unique_ptr<contacts::AddressBook> chosen = chosenAddressBook(options);
    if (!chosen) return;
    auto addressBook = std::make_shared<ReportingAddressBook>(std::move(chosen));
    ContactNameCache::shared().setAddressBook(addressBook);
    ContactNameCache::shared().warmIfNeeded();
    if (!addressBook->failure().empty()) throw std::runtime_error(addressBook->failure());
    if (const std::size_t leftOut = ContactNameCache::shared().contactsLeftOut()) {
        const contacts::ContactNameLimits limits;
        std::cerr << "Note: " << leftOut << " contacts of " << options.contacts.string()
                  << " were left out, beyond the " << limits.contacts << " contacts (or "
                  << (limits.bytes >> 20) << " MiB of names and addresses) that are kept; their "
                  << "handles show as they are\n";
    }
}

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
