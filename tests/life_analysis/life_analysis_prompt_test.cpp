/*
 * Pins the exact wording of the life analysis prompt and the way an answer is cut into sections,
 * without a database or network. The tests go from the small text builders for contacts, rosters
 * and periods up to the assembled prompt, then to the parser, and last to lifeAnalysisSections,
 * which joins both around a fake sender. Short texts are compared literally, while the long fixed
 * passages are compared by hash. Each test builds its own inputs, so their order doesn't matter.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "life_analysis/life_analysis.h"
#include "life_analysis/life_analysis_prompt.h"
#include "life_analysis/life_analysis_sections.h"

namespace vibeloom {
namespace {

// FNV-1a: a fingerprint of the long fixed texts, so that any changed
// character (a dash, a doubled space) is noticed.
uint64_t fingerprint(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    // The bytes are read as unsigned char so that UTF-8 bytes above 0x7F aren't sign-extended
    // before the xor. The product wraps modulo 2^64, which is well defined for unsigned types.
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ULL;
    return hash;
}

// Ends just before the message total, so each test appends its own count and range.
const std::string kMessagesHeading =
    "The following are real iMessages sent by one person, organized by time period (";

// The group figure is the total minus the direct count: 42 - 12 gives 30. A direct count of -1 is
// shown as 0 but still subtracted as it is, so 3 - (-1) gives 4. Shared chats of zero or below
// read "no shared group chats", and 1 takes the singular.
TEST(LifeAnalysisPrompt, ContactLinesSpellOutDirectGroupAndSharedCounts) {
    const struct {
        ContactSummary contact;
        std::string expected;
    } cases[] = {
        {{"Nina Park", 42, 12, "Q1 2019", "present", 2},
         "  Nina Park — 12 DMs + 30 group msgs · Q1 2019→present · 2 shared group chats"},
        {{"Omar", 12, 0, "Q3 2020", "Q4 2021", 1},
         "  Omar — 0 DMs + 12 group msgs · Q3 2020→Q4 2021 · 1 shared group chat"},
        {{"Zoë", 5, 5, "Q2 2024", "present", 0},
         "  Zoë — 5 DMs + 0 group msgs · Q2 2024→present · no shared group chats"},
        {{"Odd", 3, -1, "Q1 2020", "Q1 2020", -2},
         "  Odd — 0 DMs + 4 group msgs · Q1 2020→Q1 2020 · no shared group chats"},
    };
    for (const auto& c : cases) EXPECT_EQ(contactLine(c.contact), c.expected);
}

TEST(LifeAnalysisPrompt, RosterLinesQuoteTheChatName) {
    const std::string line = rosterLine({"Climbing 🧗", {"Amy", "Ben", "Cy"}});
    EXPECT_EQ(line, "  \"Climbing 🧗\": Amy, Ben, Cy");
}

TEST(LifeAnalysisPrompt, PeriodBlocksIndentEverySampleLine) {
    // Each sample is split into lines indented by four spaces, and the empty line between b and c
    // is dropped. The "---" stands between samples, not after the last.
    EXPECT_EQ(periodBlock({"Mar 2021", {"You: a\nAmy: b\n\nAmy: c", "You: d"}}),
              "Mar 2021:\n    You: a\n    Amy: b\n    Amy: c\n  ---\n    You: d");
    // A period without samples keeps its label and newline, so it still shows up in the prompt.
    EXPECT_EQ(periodBlock({"Q2 2020", {}}), "Q2 2020:\n");
}

TEST(LifeAnalysisPrompt, AssemblesContactsGroupsHeadingPeriodsAndInstructions) {
    const std::vector<ContactSummary> contacts = {{"Nina Park", 42, 12, "Q1 2019", "present", 2}};
    const std::vector<GroupChatRoster> groups = {{"Climbing", {"Amy", "Ben", "Cy"}},
                                                 {"Work", {"Dee", "Eve", "Fay"}}};
    const std::vector<TimePeriod> periods = {{"Jan 2021", {"You: hi"}}, {"Feb 2021", {}}};
    // The total and the range are passed in and printed as given; 1234 has no relation to the
    // single sample here.
    const std::string prompt =
        lifeAnalysisPrompt(periods, contacts, groups, 1234, "Jan 2021 – Feb 2021");

    const std::string contactsPart =
        "PEOPLE THEY'VE TEXTED (real contacts from their address book):\n"
        "  Nina Park — 12 DMs + 30 group msgs · Q1 2019→present · 2 shared group chats";
    const std::string groupsPart =
        "THEIR GROUP CHATS (shows who belongs to which social circle):\n"
        "  \"Climbing\": Amy, Ben, Cy\n  \"Work\": Dee, Eve, Fay\n\n"
        "Use this to understand friend groups. People who share a group chat are part of the same "
        "social circle. "
        "This helps you distinguish close friends from casual contacts.\n";
    // Blocks are joined by a blank line. Feb 2021 has no samples, so this part ends with the
    // newline after its label.
    const std::string messagesPart =
        kMessagesHeading +
        "1234 messages total, Jan 2021 – Feb 2021):\n\nJan 2021:\n    You: hi\n\nFeb 2021:\n";

    // The prompt is cut up from front to back, each offset resting on the part before it. These
    // checks are ASSERTs because a wrong offset would make the later substr calls meaningless.
    ASSERT_EQ(prompt.rfind(contactsPart, 0), 0u);
    const size_t interpretationEnd = prompt.find(groupsPart);
    ASSERT_NE(interpretationEnd, std::string::npos);
    const std::string interpretation =
        prompt.substr(contactsPart.size(), interpretationEnd - contactsPart.size());
    EXPECT_EQ(
        interpretation.rfind("\n\nHOW TO INTERPRET THIS DATA:\n- DMs (1:1 direct messages)", 0),
        0u);
    // The hash covers the newlines at both ends of the passage too. Any deliberate edit of the
    // wording needs a new constant; the text is printed on failure because the hash alone doesn't
    // show what changed.
    EXPECT_EQ(fingerprint(interpretation), 0x9c0196f64c28c3e0ULL) << interpretation;

    const size_t messagesAt = interpretationEnd + groupsPart.size();
    ASSERT_EQ(prompt.compare(messagesAt, messagesPart.size(), messagesPart), 0)
        << prompt.substr(messagesAt);
    const std::string instructions = prompt.substr(messagesAt + messagesPart.size());
    EXPECT_EQ(instructions.rfind("\n\nYou are doing a deep, data-driven life analysis", 0), 0u);
    // The runs of three spaces belong to the expected text, here and in the next check; collapsing
    // them would also change the fingerprint below.
    EXPECT_NE(instructions.find("Note when they start   (a new name"), std::string::npos);
    EXPECT_NE(instructions.find("(name disappears,   tone darkens"), std::string::npos);
    EXPECT_TRUE(instructions.ends_with(
        "use their message counts and date ranges to distinguish which one is which."));
    EXPECT_EQ(fingerprint(instructions), 0xe31427c9964b7cebULL);
}

TEST(LifeAnalysisPrompt, LeavesOutEmptyPartsAndListsFortyContacts) {
    const std::string bare = lifeAnalysisPrompt({}, {}, {}, 5, "Jan 2021 – Jan 2021");
    // Without contacts and groups the prompt opens with the messages heading. The four newlines
    // are the two after the heading and the two before the instructions, with no period between
    // them.
    EXPECT_EQ(
        bare.rfind(
            kMessagesHeading + "5 messages total, Jan 2021 – Jan 2021):\n\n\n\nYou are doing", 0),
        0u);

    std::vector<ContactSummary> many;
    // Totals fall from 100 to 56, so the list is already in descending order and the first forty
    // are Person 0 to Person 39.
    for (int i = 0; i < 45; ++i)
        many.push_back({"Person " + std::to_string(i), 100 - i, 1, "Q1 2020", "present", 0});
    const std::string prompt = lifeAnalysisPrompt({}, many, {}, 5, "x");
    EXPECT_NE(prompt.find("  Person 39 — "), std::string::npos);
    EXPECT_EQ(prompt.find("  Person 40 — "), std::string::npos);
    // Nothing marks the five contacts left out: the interpretation part follows the fortieth line
    // directly.
    EXPECT_NE(prompt.find("no shared group chats\n\nHOW TO INTERPRET"), std::string::npos);
    // With no groups, a single newline separates the interpretation part from the messages
    // heading.
    EXPECT_NE(prompt.find("mentioned in your timeline.\n" + kMessagesHeading), std::string::npos);
}

// A section starts after its first header and ends at the first later occurrence of the next
// header in the fixed order, or at the end of the answer. A missing header gives an empty string,
// and matching is case-sensitive. A repeated header is plain text: in "[ARCHETYPE] A [ARCHETYPE]
// A2 [PERSONALITY]" the archetype is "A [ARCHETYPE] A2".
TEST(ExtractSection, TakesTheFirstHeaderUpToTheNextOneOrTheEnd) {
    const struct {
        std::string answer;
        LifeAnalysisSections expected;
    } cases[] = {
        {"[ARCHETYPE]\nThe Quiet Catalyst\n[PERSONALITY]\nWarm. [TIMELINE] t [FORESIGHT] f "
         "[PATTERNS] p",
         {"The Quiet Catalyst", "Warm.", "t", "f", "p"}},
        {"Sure! Here it is.\n[ARCHETYPE] A [PERSONALITY] B [TIMELINE] C [FORESIGHT] D [PATTERNS]\n "
         "E \n",
         {"A", "B", "C", "D", "E"}},
        // Without [TIMELINE] the personality runs to the end, later headers included.
        {"[ARCHETYPE] A [PERSONALITY] B [FORESIGHT] D [PATTERNS] E",
         {"A", "B [FORESIGHT] D [PATTERNS] E", "", "D", "E"}},
        {"[archetype] A [personality] B [timeline] C [foresight] D [patterns] E",
         {"", "", "", "", ""}},
        // [FORESIGHT] before [TIMELINE]: the timeline finds no later [FORESIGHT].
        {"[ARCHETYPE] A [PERSONALITY] B [FORESIGHT] D [TIMELINE] C [PATTERNS] E",
         {"A", "B [FORESIGHT] D", "C [PATTERNS] E", "D [TIMELINE] C", "E"}},
        {"[ARCHETYPE] A [ARCHETYPE] A2 [PERSONALITY] B [PERSONALITY] B2",
         {"A [ARCHETYPE] A2", "B [PERSONALITY] B2", "", "", ""}},
        {"", {"", "", "", "", ""}},
        {"no headers at all", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        // The answer is streamed into each check because the loop gives no other hint which row
        // failed.
        const LifeAnalysisSections s = parseLifeAnalysisSections(c.answer);
        EXPECT_EQ(s.archetype, c.expected.archetype) << c.answer;
        EXPECT_EQ(s.personality, c.expected.personality) << c.answer;
        EXPECT_EQ(s.timeline, c.expected.timeline) << c.answer;
        EXPECT_EQ(s.foresight, c.expected.foresight) << c.answer;
        EXPECT_EQ(s.patterns, c.expected.patterns) << c.answer;
    }
    // With no end header given, the section runs to the end of the text, past the second [B].
    EXPECT_EQ(extractSection("[A] x [B] y [B] z", "B"), "y [B] z");
    // The end header is searched for after the start header, so the [B] in front doesn't cut the
    // section.
    EXPECT_EQ(extractSection("[B] y [A] x", "A", "B"), "x");
}

TEST(LifeAnalysisSections, SendsWithTheLifeAnalysisProfileAndPassesFailuresOn) {
    std::vector<std::string> seen;
    const PromptSender fake = [&](std::string_view prompt, std::string_view model, int maxTokens,
                                  std::string_view endpoint, AnthropicClient::Timeout timeout) {
        // Numbers are turned into strings so that one vector comparison covers the whole request.
        // The timeout must have a floating-point count: 300.0 becomes "300.000000", where an
        // integer would give "300".
        seen = {std::string(prompt), std::string(model), std::to_string(maxTokens),
                std::string(endpoint), std::to_string(timeout.count())};
        return std::string("[ARCHETYPE] The Tester [PATTERNS] p");
    };
    const std::vector<TimePeriod> periods = {{"Jan 2021", {"You: hi"}}};
    const auto sections = lifeAnalysisSections(periods, {}, {}, 7, "Jan 2021 – Jan 2021", fake);
    // The answer has no [PERSONALITY], so the archetype runs to the end and takes in the
    // [PATTERNS] part, which is still found on its own as well.
    EXPECT_EQ(sections.archetype, "The Tester [PATTERNS] p");
    EXPECT_EQ(sections.patterns, "p");
    EXPECT_EQ(seen, (std::vector<std::string>{
                        lifeAnalysisPrompt(periods, {}, {}, 7, "Jan 2021 – Jan 2021"),
                        "claude-sonnet-4-6", "9000", "life-analysis", std::to_string(300.0)}));

    const PromptSender failing = [](auto...) -> std::string {
        throw AnthropicClient::APIError("Proxy error 502: down");
    };
    try {
        lifeAnalysisSections(periods, {}, {}, 7, "x", failing);
        ADD_FAILURE() << "no error";
    } catch (const AnthropicClient::APIError& e) {
        // Catching the concrete type and comparing the message shows that the error is neither
        // wrapped nor reworded on its way out.
        EXPECT_EQ(e.message(), "Proxy error 502: down");
    }
}

}  // namespace
}  // namespace vibeloom
