#pragma once
// A chat.db copied from a Mac (or the default ~/Library/Messages/chat.db),
// opened through sqlite/read_only_database.h. Names come from this
// machine's address book or the one the user chose.
#include <filesystem>

#include "store/messages_origin.h"

namespace vibeloom::inline store {

class ChatDbOrigin final : public MessagesOrigin {
  public:
    // Empty: the default path, resolved at each open.
    explicit ChatDbOrigin(std::filesystem::path file) : file_(std::move(file)) {}

    Connection openReading(ErrorCode openErrorCode, const std::string& fallbackMessage,
                           const sqlite::ReadingSettings& settings) const override;
    bool canOpen() const override;
    // The absolute path.
    std::string description() const override;
    // The file and its write-ahead log.
    std::vector<std::filesystem::path> changingFiles() const override;
    std::shared_ptr<const contacts::AddressBook> addressBook(
        std::function<contacts::AuthorizationStatus()> status) const override;
    std::string addressBookDescription() const override;

  private:
    std::filesystem::path file_;
};

}  // namespace vibeloom::inline store
