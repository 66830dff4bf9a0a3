/*
 * Builds the prompts of both features without sending them, using the repository's and the
 * client's own functions for gathering and wording. Each preview starts with its route and model,
 * then gets either requests or a reason why there are none.
 */
#include "personality/request_preview.h"

#include "demo/demo_data.h"
#include "gateway/anthropic_client.h"
#include "life_analysis/life_analysis.h"
#include "personality/personality_descriptor.h"
#include "personality/personality_stats_repository.h"

namespace vibeloom::app {
namespace {

namespace repo = PersonalityStatsRepository;

RequestPreview previewFor(const AnthropicClient::RequestProfile& profile) {
    RequestPreview preview;
    // These are views, so the profile's text must outlive the preview, which is handed from a
    // worker to the UI.
    preview.route = profile.endpoint;
    preview.model = profile.model;
    return preview;
}

}  // namespace

RequestPreview profilesRequestPreview(int64_t chatId, const DisplayNames& names,
                                      const MessagesSource& database) {
    RequestPreview preview = previewFor(AnthropicClient::kPersonalityDescriptorProfile);
    // Decided before the database is touched, so the demo chat needs no readable source.
    if (chatId == demo::kDemoChatId) {
        preview.nothingSent = "The demo chat's profiles are fixed: nothing is sent for them.";
        return preview;
    }
    // Uses the same message limit as the real profiles pipeline; a different one here would show
    // prompts that are not the ones sent.
    const std::vector<repo::PersonEntry> entries = repo::personEntries(
        repo::messagesBySender(chatId, repo::kChatMessageLimit, database), names);
    if (entries.empty()) {
        preview.nothingSent =
            "Nobody in this chat has 5 messages among the latest, so no request would be sent.";
        return preview;
    }
    // One generator serves the whole loop instead of a fresh one per member, so the order of
    // entries can affect which messages are drawn.
    std::mt19937_64 rng = AnthropicClient::seededDescriptorGenerator();
    for (const repo::PersonEntry& entry : entries) {
        preview.requests.push_back(
            {entry.name + " (" + std::to_string(entry.count) + " messages)",
             AnthropicClient::personalityDescriptorPrompt(entry.messages, rng)});
    }
    return preview;
}

RequestPreview lifeAnalysisRequestPreview(const DisplayNames& names,
                                          const MessagesSource& database) {
    RequestPreview preview = previewFor(AnthropicClient::kLifeAnalysisProfile);
    const std::optional<LifeAnalysisInputs> inputs =
        repo::gatherLifeAnalysisInputs(names, database);
    // No inputs is an ordinary outcome here, told through nothingSent; failures to read travel as
    // exceptions instead.
    if (!inputs) {
        preview.nothingSent =
            "Fewer than 5 of your sent messages can be used, so no request would be sent.";
        return preview;
    }
    preview.requests.push_back({"Your life analysis (" + std::to_string(inputs->messageCount) +
                                    " messages, " + inputs->dateRange + ")",
                                repo::lifeAnalysisPrompt(*inputs)});
    return preview;
}

}  // namespace vibeloom::app
