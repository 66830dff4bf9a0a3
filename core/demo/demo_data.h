#pragma once
// The built-in "World Leaders Summit" demo chat (chat id -1): fixed tables
// that every per-chat operation answers from instead of the database.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "personality/personality_profile.h"
#include "stats/reaction_kind.h"
#include "store/chat_thread.h"

namespace vibeloom::demo {

inline constexpr long long kDemoChatId = -1;
inline constexpr std::string_view kDemoChatIdentifier = "demo-world-leaders-summit";
inline constexpr std::string_view kDemoDisplayName = "World Leaders Summit \U0001F30D";

struct DemoReaction {
    std::string_view reactor;
    std::string_view target;
    ReactionKind kind;
    int count;
};

struct DemoLaughLink {
    std::string_view from;
    std::string_view to;
    int count;
};

// The twelve member names, M1 to M12.
const std::vector<std::string_view>& demoRoster();
// handle -> display name, in a fixed iteration order.
const std::vector<std::pair<std::string_view, std::string_view>>& demoHandleMap();
std::optional<std::string_view> demoNameForHandle(std::string_view handle);
// display name -> messages, summing to 847.
const std::vector<std::pair<std::string_view, int>>& demoMessageCounts();
// 48 entries, summing to 734.
const std::vector<DemoReaction>& demoReactions();
// The laughed entries, in table order.
const std::vector<DemoLaughLink>& demoLaughLinks();

int demoTotalMessages();
int demoTotalReactions();

ChatThread demoChatThread();
// Six profiles with fresh ids and message counts drawn from 50...500.
std::vector<PersonalityProfile> demoPersonalityProfiles();

}  // namespace vibeloom::demo
