/*
 * Finds one chat by its row id, either as a full ChatThread or as a bare check that throws when
 * there is none. Both functions answer the demo id before opening a database. For other ids each
 * opens its own connection, binds the id and takes a statement without a row to mean that the chat
 * does not exist.
 */
#include "cli/chat_lookup.h"

#include <stdexcept>
#include <string>

#include "demo/demo_data.h"
#include "store/chat_repository.h"
#include "store/demo_chat_thread.h"
#include "store/messages_store.h"

namespace vibeloom::cli {
namespace {

// The counts are subqueries because joining both tables would multiply their rows: 3 messages and
// 2 handles would count as 6. A chat with neither still gives a row, with zeros. chatById reads
// these columns by position, so their order must match.
constexpr const char* kChatByIdSql =
    "SELECT\n"
    "  c.chat_identifier,\n"
    "  c.display_name,\n"
    "  (SELECT COUNT(*) FROM chat_message_join cmj WHERE cmj.chat_id = c.ROWID) AS msg_count,\n"
    "  (SELECT COUNT(*) FROM chat_handle_join chj WHERE chj.chat_id = c.ROWID) AS "
    "participant_count\n"
    "FROM chat c\n"
    "WHERE c.ROWID = ?;";

// Whether it exists, over the same tables and columns, without counting a
// chat's messages (a large chat's whole index).
constexpr const char* kChatExistsSql =
    "SELECT\n"
    "  c.chat_identifier,\n"
    "  c.display_name,\n"
    "  EXISTS (SELECT 1 FROM chat_message_join cmj WHERE cmj.chat_id = c.ROWID),\n"
    "  EXISTS (SELECT 1 FROM chat_handle_join chj WHERE chj.chat_id = c.ROWID)\n"
    "FROM chat c\n"
    "WHERE c.ROWID = ?;";

}  // namespace

std::optional<ChatThread> chatById(long long chatId, const DisplayNames& names,
                                   const MessagesSource& database) {
    if (chatId == demo::kDemoChatId)
        return store::demoChatThread();
    Connection connection =
        openMessagesStore(ErrorCode::chatCatalogueOpen, "Unknown SQLite error", database);
    Statement statement = Statement::prepare(connection, kChatByIdSql, ErrorCode::chatListPrepare);
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    statement.bindInt64(1, chatId);
    if (!statement.step())
        return std::nullopt;
    std::string identifier = statement.columnText(0);
    std::optional<std::string> displayName = statement.columnOptionalText(1);
    const int messageCount = statement.columnInt(2);
    const int participantCount = statement.columnInt(3);
    // The handles come from this separate load and the participant count from the statement above,
    // so neither is derived from the other.
    auto participants = ChatRepository::loadParticipants(connection, {chatId});
    std::vector<std::string> handles = std::move(participants[chatId]);
    return makeChatThread(chatId, std::move(identifier), std::move(displayName), messageCount,
                          participantCount, std::move(handles), names);
}

void requireChat(long long chatId, const MessagesSource& database) {
    if (chatId == demo::kDemoChatId)
        return;
    Connection connection =
        openMessagesStore(ErrorCode::chatCatalogueOpen, "Unknown SQLite error", database);
    Statement statement =
        Statement::prepare(connection, kChatExistsSql, ErrorCode::chatListPrepare);
    statement.bindInt64(1, chatId);
    if (!statement.step())
        throw std::runtime_error("no chat with id " + std::to_string(chatId));
    // The result is dropped. What the call adds is that an error in loading the participants is
    // thrown here, before the caller goes on.
    ChatRepository::loadParticipants(connection, {chatId});
}

}  // namespace vibeloom::cli
