#pragma once
// The sms.db of an opened iPhone backup, read through the backup's own
// read-only layer (which has no locks), with the backup's address book.
#include <memory>

#include "backup/backup.h"
#include "store/messages_origin.h"

namespace vibeloom::inline store {

class BackupOrigin final : public MessagesOrigin {
  public:
    explicit BackupOrigin(std::shared_ptr<const backup::Backup> backup)
        : backup_(std::move(backup)) {}

    // The backup's layer keeps its own limits and busy handling; `settings`
    // are a chat.db's.
    Connection openReading(ErrorCode openErrorCode, const std::string& fallbackMessage,
                           const sqlite::ReadingSettings& settings) const override;
    bool canOpen() const override;
    // "sms.db in the iPhone backup <folder>".
    std::string description() const override;
    // None: an opened backup is a fixed copy.
    std::vector<std::filesystem::path> changingFiles() const override;
    // Null when the backup holds no address book.
    std::shared_ptr<const contacts::AddressBook> addressBook(
        std::function<contacts::AuthorizationStatus()> status) const override;
    std::string addressBookDescription() const override;

  private:
    std::shared_ptr<const backup::Backup> backup_;
};

}  // namespace vibeloom::inline store
