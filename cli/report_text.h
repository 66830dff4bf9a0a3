#pragma once
// Pieces of the text reports that several commands print alike.
#include <cstdint>
#include <string>

#include "activity/chat_activity.h"

namespace vibeloom::cli {

// "1 message", "2 messages"
std::string counted(int64_t count, const char* one, const char* many);
// "1 day", "3 days"
std::string daysText(int64_t days);
// "2024-03-09 (12 messages)"
std::string busiestText(const BusiestDay& day);
// "45 s", "4 min", "2.5 h"
std::string durationText(double seconds);
// The hour ruler and one line of shades per weekday, busier hours darker.
std::string heatmapRows(const ChatActivity::Heatmap& heatmap);
// The count of the busiest cell.
int64_t busiestCell(const ChatActivity::Heatmap& heatmap);

}  // namespace vibeloom::cli
