/*
 * Asks the language model to describe a person from a random sample of their messages. Texts are
 * first filtered, then sampled and joined into a prompt, which goes out through sendMessage. The
 * generator is passed into the prompt step, so a caller with a fixed seed can repeat a sample,
 * while both sending functions seed a new one per call.
 */
#include "personality/personality_descriptor.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "text/text_terms.h"
#include "text/unicode_text.h"

namespace vibeloom::AnthropicClient {
namespace {

constexpr std::string_view kBullet = "\u2022 ";

// Also true for an empty message, since all_of holds over no elements.
bool isOnlyWhiteSpace(std::string_view message) {
    const std::u32string points = text::toCodePoints(message);
    return std::all_of(points.begin(), points.end(), text::isWhiteSpace);
}

}  // namespace

std::vector<std::string> descriptorCandidates(const std::vector<std::string>& messages) {
    std::vector<std::string> kept;
    kept.reserve(messages.size());
    for (const auto& message : messages) {
        if (message == text::kAttachmentPlaceholderUtf8 || isOnlyWhiteSpace(message))
            continue;
        kept.push_back(message);
    }
    return kept;
}

std::mt19937_64 seededDescriptorGenerator() {
    std::random_device device;
    // A single 32-bit draw would allow at most 2^32 different starting states; seed_seq spreads
    // eight draws over the generator's much larger state.
    std::seed_seq seed{device(), device(), device(), device(),
                       device(), device(), device(), device()};
    return std::mt19937_64(seed);
}

std::string personalityDescriptorPrompt(const std::vector<std::string>& messages,
                                        std::mt19937_64& rng) {
    const std::vector<std::string> candidates = descriptorCandidates(messages);
    // Thrown before anything is sent, so a person without usable texts costs no request.
    if (candidates.empty())
        throw std::invalid_argument("There are no messages to describe");

    // Shuffles indices, not the texts, and keeps the first ones: of 200 candidates 80 remain, of
    // 30 all do, in random order either way.
    std::vector<size_t> order(candidates.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::shuffle(order.begin(), order.end(), rng);
    order.resize(std::min(order.size(), kDescriptorSampleSize));

    std::string prompt(kDescriptorPromptOpening);
    for (size_t i = 0; i < order.size(); ++i) {
        if (i)
            prompt += '\n';
        prompt += kBullet;
        prompt += candidates[order[i]];
    }
    prompt += kDescriptorPromptClosing;
    return prompt;
}

std::string personalityDescriptor(const std::vector<std::string>& messages) {
    std::mt19937_64 rng = seededDescriptorGenerator();
    const std::string prompt = personalityDescriptorPrompt(messages, rng);
    const RequestProfile& p = kPersonalityDescriptorProfile;
    return sendMessage(prompt, p.model, p.maxTokens, p.endpoint, p.timeout);
}

std::string personalityDescriptor(const GatewaySettings& settings,
                                  const std::vector<std::string>& messages) {
    std::mt19937_64 rng = seededDescriptorGenerator();
    const std::string prompt = personalityDescriptorPrompt(messages, rng);
    const RequestProfile& p = kPersonalityDescriptorProfile;
    return sendMessage(settings, prompt, p.model, p.maxTokens, p.endpoint, p.timeout);
}

}  // namespace vibeloom::AnthropicClient
