#pragma once
// The life analysis: a written portrait of the user from the whole message
// history (an archetype, a personality sketch, a timeline, a look ahead and
// behaviour patterns) plus six trait scores of the user's own messages.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contacts/display_names.h"
#include "gateway/anthropic_client.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippets.h"
#include "life_analysis/group_chat_rosters.h"
#include "life_analysis/life_analysis_sections.h"
#include "life_analysis/life_analysis_types.h"
#include "life_analysis/sent_messages.h"
#include "life_analysis/time_periods.h"
#include "personality/personality_stats_repository.h"
#include "personality/personality_traits.h"
#include "store/messages_source.h"

namespace vibeloom::inline life_analysis {

struct LifeAnalysis {
    std::string archetype;
    std::string personality;
    std::string timeline;
    std::string foresight;
    std::string patterns;
    int messageCount = 0;   // the user's usable sent messages
    std::string dateRange;  // e.g. "Mar 2019 – Jun 2025"
    double warmth = 0;
    double expressiveness = 0;
    double verbosity = 0;
    double curiosity = 0;
    double enthusiasm = 0;
    double lexicalRichness = 0;
};

}  // namespace vibeloom::inline life_analysis

namespace vibeloom::inline life_analysis {

inline constexpr size_t kMinimumUsableSentMessages = 5;

// Sends a prompt and returns the answer text: AnthropicClient::sendMessage's
// shape, so tests can stand in for the gateway.
using PromptSender =
    std::function<std::string(std::string_view prompt, std::string_view model, int maxTokens,
                              std::string_view endpoint, AnthropicClient::Timeout timeout)>;

// Everything the request is made from.
struct LifeAnalysisInputs {
    int messageCount = 0;
    std::string dateRange;
    personality::PersonalityTraits traits;
    std::vector<TimePeriod> periods;
    std::vector<ContactSummary> contacts;
    std::vector<GroupChatRoster> groups;
};

// Reads and condenses the history: sent messages and traits, snippets,
// group rosters, contact summaries, periods, in that order; people are named
// through `names`.
// Nothing when fewer than 5 sent messages are usable (then nothing after the
// sent messages is read). Throws DomainError 901, 904 or 905.
std::optional<LifeAnalysisInputs> gatherLifeAnalysisInputs(const DisplayNames& names,
                                                           const MessagesSource& database = {});

// The prompt exactly as lifeAnalysis would send it.
std::string lifeAnalysisPrompt(const LifeAnalysisInputs& inputs);

// Sends the prompt with the life-analysis profile (an empty sender uses
// AnthropicClient::sendMessage) and splits the answer; the sender's failures
// pass through unchanged.
LifeAnalysisSections lifeAnalysisSections(const std::vector<TimePeriod>& periods,
                                          const std::vector<ContactSummary>& contacts,
                                          const std::vector<GroupChatRoster>& groups,
                                          int messageCount, std::string_view dateRange,
                                          const PromptSender& send = {});

// The whole pipeline with one request. Nothing (and no request) when fewer
// than 5 sent messages are usable; throws DomainError 901, 904 or 905, or the
// sender's failure.
std::optional<LifeAnalysis> lifeAnalysis(const DisplayNames& names,
                                         const MessagesSource& database = {},
                                         const PromptSender& send = {});

}  // namespace vibeloom::inline life_analysis

// The life analysis's operations, beside the profiles' ones
// (personality_stats_repository.h).
namespace vibeloom::PersonalityStatsRepository {
using life_analysis::contactSummaries;
using life_analysis::conversationSnippets;
using life_analysis::gatherLifeAnalysisInputs;
using life_analysis::groupChatRosters;
using life_analysis::lifeAnalysis;
using life_analysis::lifeAnalysisPrompt;
using life_analysis::timePeriods;
using life_analysis::yourSentMessages;
}  // namespace vibeloom::PersonalityStatsRepository
