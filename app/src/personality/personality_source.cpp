/*
 * Binds the screens' two function slots to the repository's pipelines. Both run inside
 * withSetupAdvice(), which leaves results alone and only rewrites the text of some gateway errors.
 */
#include "personality/personality_source.h"

#include "gateway/anthropic_client.h"
#include "personality/gateway_setup.h"
#include "personality/personality_stats_repository.h"

namespace vibeloom::app {
namespace {

// Runs a pipeline; a gateway refusal caused by missing settings comes back
// as the text that says how to set them up.
template <typename Pipeline>
auto withSetupAdvice(Pipeline pipeline) -> decltype(pipeline()) {
    // Settings are looked at only after an APIError; other exceptions pass through untouched.
    try {
        return pipeline();
    } catch (const AnthropicClient::APIError&) {
        if (std::optional<QString> problem = gatewaySetupProblem(deploymentSettings()))
            throw AnthropicClient::APIError(problem->toStdString());
        // With usable settings the refusal has another cause, so the original error goes on
        // unchanged.
        throw;
    }
}

}  // namespace

PersonalitySource corePersonalitySource() {
    PersonalitySource source;
    source.profiles = [](int64_t chatId, const DisplayNames& names,
                         const PersonalitySource::Database& database) {
        // Capturing by reference is sound because the pipeline runs before this call returns.
        return withSetupAdvice([&] {
            return PersonalityStatsRepository::personalityProfiles(
                chatId, names, PersonalityStatsRepository::kChatMessageLimit, database);
        });
    };
    source.lifeAnalysis = [](const DisplayNames& names,
                             const PersonalitySource::Database& database) {
        return withSetupAdvice(
            [&] { return PersonalityStatsRepository::lifeAnalysis(names, database); });
    };
    return source;
}

}  // namespace vibeloom::app
