#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/display_names.h"
#include "text/name_insertion.h"

namespace vibeloom::inline store {

// One chat of the catalogue. Identity is the id alone; the title is derived
// on every read from the names passed, so it follows the contact names.
struct ChatThread {
    int64_t id = 0;
    std::string chatIdentifier;
    std::optional<std::string> displayName;
    int messageCount = 0;
    int participantCount = 0;
    std::vector<std::string> participantHandles;
    std::string searchIndex;

    // Participant names go into a composed title through `insert`.
    std::string title(const DisplayNames& names,
                      text::NameInsertion insert = text::plainName) const;

    friend bool operator==(const ChatThread& a, const ChatThread& b) { return a.id == b.id; }
};

ChatThread makeChatThread(int64_t id, std::string chatIdentifier,
                          std::optional<std::string> displayName, int messageCount,
                          int participantCount, std::vector<std::string> participantHandles,
                          const DisplayNames& names);

// Accepts a trimmed, non-empty name with a letter, or with neither letters nor digits.
bool isMeaningfulDisplayName(std::string_view text);

// Which chats the list shows: group chats (more than two participants), or
// every chat when the user asks for smaller ones too.
enum class ChatListScope { groupChats, everyChat };

// The chat list's filter: the scope's chats, then containment of the trimmed
// search text in the title or the identifier.
std::vector<ChatThread> filterChats(const std::vector<ChatThread>& chats,
                                    std::string_view searchText, const DisplayNames& names,
                                    ChatListScope scope = ChatListScope::groupChats);

// Contact names of the handles, trimmed, without empty names and "Unknown".
std::vector<std::string> participantNames(const std::vector<std::string>& handles,
                                          const DisplayNames& names);

// The title from an already trimmed candidate name (empty when not meaningful) and participant
// names.
std::string titleFrom(const std::string& meaningfulName, const std::vector<std::string>& names,
                      text::NameInsertion insert = text::plainName);

}  // namespace vibeloom::inline store

template <>
struct std::hash<vibeloom::ChatThread> {
    size_t operator()(const vibeloom::ChatThread& chat) const noexcept {
        return std::hash<int64_t>()(chat.id);
    }
};
