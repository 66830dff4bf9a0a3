/*
 * Sends one fixed prompt through the language-model gateway, with the model, token limit, endpoint
 * and timeout of an existing request profile, and prints the answer.
 */
#include <iostream>

#include "cli/cli_command.h"
#include "gateway/anthropic_client.h"

namespace vibeloom::cli {

namespace {
constexpr std::string_view kCheckPrompt =
    "Reply with one short sentence confirming that you received this message.";
}

int runGatewayCheck(const GlobalOptions&, const Arguments& args) {
    if (!args.empty())
        throw UsageError{"gateway-check takes no arguments"};
    // The descriptor profile: the cheapest request the app really makes.
    const auto& profile = AnthropicClient::kPersonalityDescriptorProfile;
    // The answer is obtained before anything is printed, so standard output stays empty if the
    // call throws.
    std::cout << AnthropicClient::sendMessage(kCheckPrompt, profile.model, profile.maxTokens,
                                              profile.endpoint, profile.timeout)
              << "\n";
    return 0;
}

}  // namespace vibeloom::cli
