/*
 * Lists the chats with the most members known by contact name, largest first. Rows of chat id,
 * name and handle are gathered into one entry per chat, then each entry's handles become distinct
 * contact names. Chats left with too few names are dropped before the rest are sorted and cut to
 * the limit. A failed read gives an empty list.
 */
#include "life_analysis/group_chat_rosters.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "store/personality_database.h"

namespace vibeloom::inline life_analysis {
namespace {

// Compared with the distinct contact names, not the handles: a chat of five handles of which two
// have contacts is left out.
constexpr size_t kMinimumMembers = 3;

struct ChatHandles {
    std::string name;
    std::vector<std::string> handles;
};

std::vector<ChatHandles> readChatHandles(const MessagesSource& database) {
    const Connection connection = openDatabase(database);
    Statement statement =
        Statement::prepare(connection, kGroupChatRostersSql, ErrorCode::unreported);
    std::vector<ChatHandles> chats;
    std::unordered_map<int64_t, size_t> indexById;
    while (statement.step()) {
        std::optional<std::string> name = statement.columnOptionalText(1);
        std::optional<std::string> handle = statement.columnOptionalText(2);
        if (!name || !handle)
            continue;
        // chats.size() is the position the new entry is about to take, so the push must follow
        // directly. Positions stay valid when the vector grows, where pointers would not, and a
        // chat's rows need not be adjacent.
        const auto [entry, isNew] = indexById.try_emplace(statement.columnInt64(0), chats.size());
        if (isNew)
            chats.push_back(ChatHandles{std::move(*name), {}});
        chats[entry->second].handles.push_back(std::move(*handle));
    }
    return chats;
}

// Contact names of the handles in order; handles without a contact are left
// out, and so is a name already listed.
std::vector<std::string> memberNames(const std::vector<std::string>& handles,
                                     const DisplayNames& names) {
    std::vector<std::string> members;
    for (const std::string& handle : handles) {
        std::string name = names.displayName(handle);
        // An empty name or the handle itself coming back counts as having no contact.
        if (name.empty() || name == handle)
            continue;
        if (std::find(members.begin(), members.end(), name) == members.end())
            members.push_back(std::move(name));
    }
    return members;
}

}  // namespace

std::vector<GroupChatRoster> groupChatRosters(const DisplayNames& names,
                                              const MessagesSource& database) {
    std::vector<ChatHandles> chats;
    try {
        chats = readChatHandles(database);
    } catch (const std::exception&) {
        return {};  // the prompt then goes without its group part
    }
    std::vector<GroupChatRoster> rosters;
    for (ChatHandles& chat : chats) {
        std::vector<std::string> members = memberNames(chat.handles, names);
        if (members.size() >= kMinimumMembers)
            rosters.push_back({std::move(chat.name), std::move(members)});
    }
    // Sorting must precede the cut, so that the smallest rosters go; equal sizes keep the order in
    // which their chats were first read.
    std::stable_sort(rosters.begin(), rosters.end(),
                     [](const GroupChatRoster& a, const GroupChatRoster& b) {
                         return a.members.size() > b.members.size();
                     });
    if (rosters.size() > kGroupChatRosterLimit)
        rosters.resize(kGroupChatRosterLimit);
    return rosters;
}

}  // namespace vibeloom::inline life_analysis
