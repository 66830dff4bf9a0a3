#pragma once
// Where the Messages history is read from, as every operation takes it: a
// chat.db file (empty: the default path), the sms.db of an opened iPhone
// backup, or another MessagesOrigin. Cheap to copy; a copy keeps its origin
// (and so an open backup) alive, so a source outlives every connection
// opened from it.
#include <filesystem>
#include <memory>
#include <string>

#include "backup/backup.h"
#include "store/messages_origin.h"

namespace vibeloom::inline store {

class MessagesSource {
  public:
    // The default chat.db, ~/Library/Messages/chat.db.
    MessagesSource() = default;
    explicit MessagesSource(std::shared_ptr<const MessagesOrigin> origin)
        : origin_(std::move(origin)) {}

    // A chat.db path, as the CLI's --db and the app's chosen file give it.
    // Named rather than converted: a bare path must never stand in for a
    // backup that is in force.
    static MessagesSource chatDb(std::filesystem::path file);
    static MessagesSource iPhoneBackup(std::shared_ptr<const backup::Backup> backup);

    // The same object for every copy of this source.
    const MessagesOrigin& origin() const noexcept;

  private:
    std::shared_ptr<const MessagesOrigin> origin_;
};

}  // namespace vibeloom::inline store
