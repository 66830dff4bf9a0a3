#pragma once
// The built-in "World Leaders Summit" demo chat (chat id -1): the fixed
// roster every per-chat operation answers from instead of the database. The
// tables typed by a layer above (reactions, the chat entry, profiles) live in
// that layer: stats/demo_reactions.h, store/demo_chat_thread.h,
// personality/demo_profiles.h.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vibeloom::demo {

inline constexpr long long kDemoChatId = -1;
inline constexpr std::string_view kDemoChatIdentifier = "demo-world-leaders-summit";
inline constexpr std::string_view kDemoDisplayName = "World Leaders Summit \U0001F30D";

// The members' names, M1 to M12, for the tables built on this roster.
namespace members {
inline constexpr std::string_view M1 = "President Bradley Stone";
inline constexpr std::string_view M2 = "Prime Minister Nigel Ashcombe";
inline constexpr std::string_view M3 = "Premier Dmitri Volkhov";
inline constexpr std::string_view M4 = "Chairman Wei Tanlin";
inline constexpr std::string_view M5 = "Senator Walt Harmon";
inline constexpr std::string_view M6 = "Chancellor Greta Lindqvist";
inline constexpr std::string_view M7 = "President Amara Okonjo";
inline constexpr std::string_view M8 = "Prime Minister Rohan Mehra";
inline constexpr std::string_view M9 = "President Lucia Ferrante";
inline constexpr std::string_view M10 = "Prime Minister Aiko Tanabe";
inline constexpr std::string_view M11 = "Governor General Isla Murrow";
inline constexpr std::string_view M12 = "Queen Mireille of Valdoria";
}  // namespace members

// The twelve member names, M1 to M12.
const std::vector<std::string_view>& demoRoster();
// handle -> display name, in a fixed iteration order.
const std::vector<std::pair<std::string_view, std::string_view>>& demoHandleMap();
std::optional<std::string_view> demoNameForHandle(std::string_view handle);
// display name -> messages, summing to 847.
const std::vector<std::pair<std::string_view, int>>& demoMessageCounts();

int demoTotalMessages();

}  // namespace vibeloom::demo
