#pragma once
// The "Your Year" pack: at most eight pages (cover, months, people, group
// chats, time of day, emoji, streak), named and announced as the chat packs
// are, the stem "Your Year" with the period's suffix.
#include <string>
#include <string_view>
#include <vector>

#include "storypack/story_page_plan.h"
#include "year/year_in_messages.h"

namespace vibeloom::inline storypack {

inline constexpr const char* kYearPackTitle = "Your Year";
inline constexpr std::size_t kMostYearPages = 8;

std::vector<StoryPage> makeYearPagePlan(const YearInMessages& year);

// The plan as JSON for the renderer process, and back. Reading returns an
// empty plan for text that is no year plan (a chat pack's payload, no JSON
// at all) and throws std::invalid_argument for a malformed year plan or a
// page whose file name is not one plain PNG name.
std::string yearPlanToJson(const std::vector<StoryPage>& plan);
std::vector<StoryPage> yearPlanFromJson(std::string_view json);

}  // namespace vibeloom::inline storypack
