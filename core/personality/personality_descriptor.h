#pragma once
// The language model's two-to-three-sentence description of one chat member,
// written from a random sample of their messages.
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/anthropic_client.h"

namespace vibeloom::AnthropicClient {

inline constexpr size_t kDescriptorSampleSize = 80;
inline constexpr std::string_view kDescriptorPromptOpening =
    "These are real iMessages someone sent in a group chat:\n\n";
inline constexpr std::string_view kDescriptorPromptClosing =
    "\n\nIn 2\u20133 sentences, describe the personality and vibe of whoever wrote these. Focus on "
    "what's interesting and specific about them \u2014 their humor, energy, vocabulary, what they "
    "react to, how they come across. Do not describe message length or use generic personality "
    "labels. Be direct and vivid, written like someone who has been in the chat with them for "
    "months.";

// The texts worth sending, untrimmed and in order: not exactly U+FFFC and not
// empty once white space is trimmed (line breaks count as content here).
std::vector<std::string> descriptorCandidates(const std::vector<std::string>& messages);

// The prompt for a uniform random sample of at most 80 candidates drawn with
// rng, one "• " line each. Throws std::invalid_argument when no text is a
// candidate: a description of nobody would be invented.
std::string personalityDescriptorPrompt(const std::vector<std::string>& messages,
                                        std::mt19937_64& rng);

// Builds the prompt from a freshly seeded generator (a new sample on every
// call) and sends it with kPersonalityDescriptorProfile. Returns the answer
// text; throws what sendMessage throws, or std::invalid_argument as above.
std::string personalityDescriptor(const std::vector<std::string>& messages);

// The same with explicitly given gateway settings.
std::string personalityDescriptor(const GatewaySettings& settings,
                                  const std::vector<std::string>& messages);

// A generator seeded from the operating system's random source.
std::mt19937_64 seededDescriptorGenerator();

}  // namespace vibeloom::AnthropicClient
