/*
 * Checks the prompt that asks for a personality description and the request that carries it. Apart
 * from the test of fresh generators, the prompt tests seed their own generator with a fixed
 * number, so the sampling is repeatable. sampledLines takes a prompt apart again by checking and
 * removing its opening, closing and bullets. The request tests talk to a loopback server: a reply
 * is queued before the call, and the recorded request is read after it.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "personality/personality_descriptor.h"
#include "support/loopback_http_server.h"

namespace vibeloom::AnthropicClient {
namespace {

using json = nlohmann::json;
using test_support::LoopbackHttpServer;
using test_support::ScriptedReply;

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Spelled out here rather than taken from the header so a slip in either shows.
const std::string kOpening = "These are real iMessages someone sent in a group chat:\n\n";
// The escapes are the UTF-8 bytes of an en dash and two em dashes. The literal is split after the
// first because a hex escape takes in every hex digit that follows, so the 3 of "3 sentences"
// would become part of it.
const std::string kClosing =
    "\n\nIn 2\xE2\x80\x93"
    "3 sentences, describe the personality and vibe of whoever wrote these. Focus on "
    "what's interesting and specific about them \xE2\x80\x94 their humor, energy, vocabulary, what "
    "they "
    "react to, how they come across. Do not describe message length or use generic personality "
    "labels. "
    "Be direct and vivid, written like someone who has been in the chat with them for months.";
const std::string kBullet = "\xE2\x80\xA2 ";

// The numbers make the texts distinct, so a set reveals repeats, and no text holds a line break,
// as sampledLines requires.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("message " + std::to_string(i));
    return out;
}

// The sampled texts of a prompt whose texts hold no line break.
std::vector<std::string> sampledLines(const std::string& prompt) {
    EXPECT_EQ(prompt.rfind(kOpening, 0), 0u);
    // The size is tested first: for a prompt shorter than the closing, the subtraction would wrap
    // round and compare would throw.
    EXPECT_TRUE(prompt.size() >= kClosing.size() &&
                prompt.compare(prompt.size() - kClosing.size(), kClosing.size(), kClosing) == 0);
    std::istringstream body(
        prompt.substr(kOpening.size(), prompt.size() - kOpening.size() - kClosing.size()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(body, line);) {
        EXPECT_EQ(line.rfind(kBullet, 0), 0u) << line;
        lines.push_back(line.substr(kBullet.size()));
    }
    return lines;
}

TEST(DescriptorPrompt, IsTheExactTextForOneMessage) {
    std::mt19937_64 rng(7);
    // With one message there is nothing to choose or reorder, so the text does not depend on the
    // seed. Quotes and line breaks go into the prompt unescaped.
    EXPECT_EQ(personalityDescriptorPrompt({"hey \"you\"\nsecond line"}, rng),
              kOpening + kBullet + "hey \"you\"\nsecond line" + kClosing);
}

TEST(DescriptorPrompt, KeepsUntrimmedTextsThatAreNotBlankOrALonePlaceholder) {
    const std::vector<std::string> input = {
        "\xEF\xBF\xBC", " \t\xE3\x80\x80",      "", "\n", " \xEF\xBF\xBC ",
        "  padded  ",   "\xEF\xBF\xBC caption",
    };
    // The placeholder is compared untrimmed, so it is dropped alone but kept with spaces round it.
    // Spaces, tabs and the ideographic space count as blank; a line break does not.
    const std::vector<std::string> expected = {"\n", " \xEF\xBF\xBC ", "  padded  ",
                                               "\xEF\xBF\xBC caption"};
    EXPECT_EQ(descriptorCandidates(input), expected);

    std::mt19937_64 rng(1);
    // A list that filtering leaves empty is treated like an empty list: both throw rather than
    // produce a prompt without messages.
    EXPECT_THROW(personalityDescriptorPrompt({"\xEF\xBF\xBC", "  "}, rng), std::invalid_argument);
    EXPECT_THROW(personalityDescriptorPrompt({}, rng), std::invalid_argument);
}

TEST(DescriptorPrompt, SamplesAtMostEightyDistinctTexts) {
    const auto messages = numbered(200);
    const std::set<std::string> all(messages.begin(), messages.end());
    std::mt19937_64 rng(3);
    const auto lines = sampledLines(personalityDescriptorPrompt(messages, rng));
    const std::set<std::string> distinct(lines.begin(), lines.end());
    EXPECT_EQ(lines.size(), 80u);
    // Checked beside the line count because 80 lines with one repeat would give only 79 distinct
    // texts.
    EXPECT_EQ(distinct.size(), 80u);
    for (const auto& line : lines) EXPECT_TRUE(all.count(line)) << line;

    EXPECT_EQ(sampledLines(personalityDescriptorPrompt(numbered(12), rng)).size(), 12u);
}

TEST(DescriptorPrompt, EveryTextIsEquallyLikelyToBeSampledAndToComeFirst) {
    const auto messages = numbered(100);
    std::map<std::string, int> sampled;
    std::map<std::string, int> first;
    std::mt19937_64 rng(11);
    constexpr int kRuns = 2000;
    for (int run = 0; run < kRuns; ++run) {
        const auto lines = sampledLines(personalityDescriptorPrompt(messages, rng));
        for (const auto& line : lines) ++sampled[line];
        ++first[lines.front()];
    }
    // Each text is in 80 % of samples and first in 1 %; bounds are about five
    // standard deviations, so a fixed seed passes and a biased sample fails.
    for (const auto& message : messages) {
        // A text is expected in 1600 of the 2000 samples. The standard deviation is the root of
        // 2000 * 0.8 * 0.2, about 18.
        EXPECT_NEAR(sampled[message], 0.8 * kRuns, 100) << message;
        // About 20 first places are expected. If samples kept the input order, message 0 would
        // lead in some 1600 runs.
        EXPECT_LE(first[message], 60) << message;
    }
}

TEST(DescriptorPrompt, FreshGeneratorsDrawDifferentSamples) {
    const auto messages = numbered(150);
    std::mt19937_64 a = seededDescriptorGenerator();
    std::mt19937_64 b = seededDescriptorGenerator();
    // The generators seed themselves. With 80 of 150 texts drawn in random order, two equal
    // prompts by chance are practically impossible.
    EXPECT_NE(personalityDescriptorPrompt(messages, a), personalityDescriptorPrompt(messages, b));
}

class DescriptorRequestTest : public ::testing::Test {
  protected:
    GatewaySettings settings() const { return {server.url(), kToken}; }
    LoopbackHttpServer server;
};

TEST_F(DescriptorRequestTest, SendsTheDescriptorProfileAndReturnsTheAnswer) {
    server.enqueue(ScriptedReply::json(
        json{{"content", json::array({{{"type", "text"}, {"text", "  Dry wit, big heart.\n"}}})}}
            .dump()));
    // The reply's text has leading spaces and a trailing line break, so equality shows that the
    // answer is trimmed.
    EXPECT_EQ(personalityDescriptor(settings(), numbered(100)), "Dry wit, big heart.");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("X-Endpoint"), "personality");
    const json body = json::parse(requests[0].body);
    EXPECT_EQ(body["model"], "claude-haiku-4-5-20251001");
    EXPECT_EQ(body["max_tokens"], 220);
    ASSERT_EQ(body["messages"].size(), 1u);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    // 100 messages were passed in, so the limit of 80 also applies on the way to the server.
    EXPECT_EQ(sampledLines(body["messages"][0]["content"].get<std::string>()).size(), 80u);
}

TEST_F(DescriptorRequestTest, AGarbageAnswerIsTheClientsError) {
    // Two failures are told apart: a body that is not JSON gives GatewayJsonError, while valid
    // JSON with no content gives APIError.
    server.enqueue(ScriptedReply::json("<html>not json</html>"));
    EXPECT_THROW(personalityDescriptor(settings(), numbered(5)), GatewayJsonError);
    server.enqueue(ScriptedReply::json(R"({"content": []})"));
    EXPECT_THROW(personalityDescriptor(settings(), numbered(5)), APIError);
}

}  // namespace
}  // namespace vibeloom::AnthropicClient
