#include "store/messages_source.h"

#include <stdexcept>

#include "store/backup_origin.h"
#include "store/chat_db_origin.h"

namespace vibeloom::inline store {

MessagesSource MessagesSource::chatDb(std::filesystem::path file) {
    return MessagesSource(std::make_shared<const ChatDbOrigin>(std::move(file)));
}

MessagesSource MessagesSource::iPhoneBackup(std::shared_ptr<const backup::Backup> backup) {
    // Never quietly the default chat.db instead.
    if (!backup)
        throw std::invalid_argument("no backup");
    return MessagesSource(std::make_shared<const BackupOrigin>(std::move(backup)));
}

const MessagesOrigin& MessagesSource::origin() const noexcept {
    static const ChatDbOrigin defaultChatDb{std::filesystem::path()};
    return origin_ ? *origin_ : defaultChatDb;
}

}  // namespace vibeloom::inline store
