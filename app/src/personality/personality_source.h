#pragma once
// The two language-model pipelines as the personality screens call them:
// the one place the app meets them. Tests replace single functions to
// control timing and failures.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "life_analysis/life_analysis.h"
#include "personality/personality_profile.h"
#include "store/messages_source.h"

namespace vibeloom::app {

struct PersonalitySource {
    using Database = MessagesSource;
    // The detail screen's profiles (the latest 3000 messages); throws.
    std::function<std::vector<PersonalityProfile>(int64_t chatId, const DisplayNames&,
                                                  const Database&)>
        profiles;
    // The whole-history analysis, or none when too few messages; throws.
    std::function<std::optional<LifeAnalysis>(const DisplayNames&, const Database&)> lifeAnalysis;
};

// The core pipelines. A failure because no usable gateway is set up carries
// gatewaySetupProblem()'s text, which names the file and both keys.
PersonalitySource corePersonalitySource();

}  // namespace vibeloom::app
