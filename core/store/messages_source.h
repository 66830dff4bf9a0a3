#pragma once
// Where the Messages history is read from: a chat.db file (empty: the default
// path) or the sms.db of an opened iPhone backup. Cheap to copy; a copy keeps
// the backup open, so a source outlives every connection opened from it.
#include <filesystem>
#include <memory>
#include <string>

#include "backup/backup.h"

namespace vibeloom::inline store {

class MessagesSource {
  public:
    MessagesSource() = default;
    // A chat.db path, as the CLI's --db and the app's chosen file give it.
    // Named rather than converted: a bare path must never stand in for a
    // backup that is in force.
    static MessagesSource chatDb(std::filesystem::path file) {
        MessagesSource source;
        source.file_ = std::move(file);
        return source;
    }
    explicit MessagesSource(std::shared_ptr<const backup::Backup> backup)
        : backup_(std::move(backup)) {}

    bool isBackup() const noexcept { return backup_ != nullptr; }
    // The chat.db path; empty for a backup.
    const std::filesystem::path& file() const noexcept { return file_; }
    const std::shared_ptr<const backup::Backup>& backup() const noexcept { return backup_; }

  private:
    std::filesystem::path file_;
    std::shared_ptr<const backup::Backup> backup_;
};

}  // namespace vibeloom::inline store
