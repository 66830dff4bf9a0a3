#pragma once
// The life-analysis prompt: who the user talks to, their group chats, and
// samples of their conversations by time period, followed by what the model
// is asked to write.
#include <string>
#include <string_view>
#include <vector>

#include "life_analysis/life_analysis_types.h"

namespace vibeloom::inline life_analysis {

inline constexpr size_t kPromptContactLimit = 40;

// "  Name — 12 DMs + 30 group msgs · Q1 2019→present · 2 shared group chats"
std::string contactLine(const ContactSummary& contact);

// "  \"Chat name\": Member, Member, Member"
std::string rosterLine(const GroupChatRoster& roster);

// The label, ":\n", then the samples with every line indented by four
// spaces, samples separated by "\n  ---\n".
std::string periodBlock(const TimePeriod& period);

// The whole prompt, exactly as sent. The contacts part (first 40 contacts)
// and the group part are left out when their lists are empty.
std::string lifeAnalysisPrompt(const std::vector<TimePeriod>& periods,
                               const std::vector<ContactSummary>& contacts,
                               const std::vector<GroupChatRoster>& groups, int messageCount,
                               std::string_view dateRange);

}  // namespace vibeloom::inline life_analysis
