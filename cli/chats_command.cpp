/*
 * Runs the `chats` subcommand: it reads the options, loads the chat list, narrows it and writes it
 * as JSON or as a tab-separated table. Narrowing works on the loaded rows alone, and one snapshot
 * of contact names serves loading, searching and titles.
 */
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/cli_command.h"
#include "cli/terminal_output.h"
#include "contacts/contact_name_cache.h"
#include "store/chat_repository.h"
#include "text/unicode_text.h"

namespace vibeloom::cli {
namespace {

// Passed to the load, before any search is applied, so a chat that the limit cuts off cannot be
// found by --search, even with --all.
constexpr int32_t kChatListLimit = 200;

nlohmann::ordered_json chatJson(const ChatThread& chat, const DisplayNames& names) {
    return {
        {"id", chat.id},
        {"chatIdentifier", chat.chatIdentifier},
        {"displayName", chat.displayName ? nlohmann::ordered_json(*chat.displayName)
                                         : nlohmann::ordered_json(nullptr)},
        {"title", chat.title(names)},
        {"messageCount", chat.messageCount},
        {"participantCount", chat.participantCount},
        {"participantHandles", chat.participantHandles},
        {"searchIndex", chat.searchIndex},
    };
}

// A chat matches by title or by identifier. The query is trimmed first, so " anna " finds the same
// chats as "anna".
bool matchesSearch(const ChatThread& chat, const std::string& search, const DisplayNames& names) {
    const std::string query = text::trimWhitespaceAndNewlines(search);
    return text::localizedCaseInsensitiveContains(chat.title(names), query) ||
           text::localizedCaseInsensitiveContains(chat.chatIdentifier, query);
}

void printTable(const std::vector<ChatThread>& chats, const DisplayNames& names) {
    if (chats.empty()) {
        std::cout << "No group chats found\n";
        return;
    }
    for (const auto& chat : chats) {
        std::cout << chat.id << "\t" << chat.messageCount << " messages\t" << chat.participantCount
                  << " participants\t" << DataText{chat.title(names)} << "\n";
    }
}

}  // namespace

int runChats(const GlobalOptions& options, const Arguments& args) {
    bool all = false;
    bool json = false;
    std::string search;
    // --search takes the next argument whatever it is: `--search --all` looks for the text "--all"
    // and leaves the flag unset. As the last argument it has no value and falls through to the
    // usage error. When it is repeated, the last value wins.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--all") {
            all = true;
        } else if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--search" && i + 1 < args.size()) {
            search = args[++i];
        } else {
            throw UsageError{"Unknown argument for chats: " + args[i]};
        }
    }
    const DisplayNames names = ContactNameCache::shared().snapshot();
    std::vector<ChatThread> chats =
        ChatRepository::loadChats(kChatListLimit, names, options.database);
    // Without --all, filterChats makes the selection and gets the search text even when that is
    // blank. With --all, the list is narrowed only by a search that is more than whitespace.
    if (!all) {
        chats = filterChats(chats, search, names);
    } else if (!text::trimWhitespaceAndNewlines(search).empty()) {
        std::erase_if(chats,
                      [&](const ChatThread& chat) { return !matchesSearch(chat, search, names); });
    }

    if (json) {
        // An explicit array, so an empty list prints as [], while the table prints a sentence
        // instead.
        nlohmann::ordered_json out = nlohmann::ordered_json::array();
        for (const auto& chat : chats) out.push_back(chatJson(chat, names));
        std::cout << out.dump(2) << "\n";
    } else {
        printTable(chats, names);
    }
    return 0;
}

}  // namespace vibeloom::cli
