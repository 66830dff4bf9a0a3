#pragma once
// The user's group chats and who is in them, for the life analysis to tell
// circles of friends apart.
#include <filesystem>
#include <vector>

#include "contacts/display_names.h"
#include "life_analysis/life_analysis_types.h"
#include "store/messages_source.h"

namespace vibeloom::inline life_analysis {

inline constexpr size_t kGroupChatRosterLimit = 15;

inline constexpr const char* kGroupChatRostersSql = R"sql(SELECT c.ROWID,
       COALESCE(NULLIF(c.display_name, ''), c.chat_identifier) AS chat_name,
       h.id AS handle
FROM chat c
JOIN chat_handle_join chj ON chj.chat_id = c.ROWID
JOIN handle h ON h.ROWID = chj.handle_id
ORDER BY c.ROWID DESC
LIMIT 2000;)sql";

// Up to 15 chats (of the 2000 newest membership rows) with at least three
// members who have contact names, most members first; members are contact
// names, each once. Never fails: any failure gives an empty list.
std::vector<GroupChatRoster> groupChatRosters(const DisplayNames& names,
                                              const MessagesSource& database = {});

}  // namespace vibeloom::inline life_analysis
