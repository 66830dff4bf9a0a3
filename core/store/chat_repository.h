#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "sqlite/sqlite_handles.h"
#include "store/chat_thread.h"
#include "store/messages_source.h"

namespace vibeloom::inline store::ChatRepository {

inline constexpr const char* kChatListSql =
    "SELECT\n"
    "  c.ROWID AS id,\n"
    "  c.chat_identifier,\n"
    "  c.display_name,\n"
    "  (SELECT COUNT(*) FROM chat_message_join cmj WHERE cmj.chat_id = c.ROWID) AS msg_count,\n"
    "  (SELECT COUNT(*) FROM chat_handle_join chj WHERE chj.chat_id = c.ROWID) AS "
    "participant_count\n"
    "FROM chat c\n"
    "WHERE EXISTS (SELECT 1 FROM chat_message_join cmj2 WHERE cmj2.chat_id = c.ROWID)\n"
    "ORDER BY msg_count DESC\n"
    "LIMIT ?;";

// The participants statement for count ids: "?" placeholders joined with ",".
std::string participantsSql(size_t count);

// Up to `limit` chats merged by identifier, sorted by message count then title.
// Throws DomainError 1 (open), 2 (chat list statement) or 3 (participants).
std::vector<ChatThread> loadChats(int32_t limit, const DisplayNames& names,
                                  const MessagesSource& database = {});

// Chat id -> distinct handles in first-seen order; throws DomainError 3.
std::unordered_map<int64_t, std::vector<std::string>> loadParticipants(
    const Connection& connection, const std::vector<int64_t>& chatIds);

}  // namespace vibeloom::inline store::ChatRepository
