#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "store/chat_thread.h"
#include "store/messages_source.h"

namespace vibeloom::cli {

// The chat as the chat list shows it, found by id alone, so chats the list
// leaves out (two people, beyond the first 200) have a title too. The demo
// chat (-1) needs no database. Empty when no chat has that id; throws the
// store's DomainError when the database cannot be read.
std::optional<ChatThread> chatById(long long chatId, const DisplayNames& names,
                                   const MessagesSource& database);

// Throws "no chat with id N" unless the database (or the demo) has that chat,
// so a mistyped id is an error rather than a chat of zeros.
void requireChat(long long chatId, const MessagesSource& database);

}  // namespace vibeloom::cli
