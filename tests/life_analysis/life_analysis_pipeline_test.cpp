/*
 * Runs the life analysis end to end against a scratch chat database, with a lambda standing in for
 * the network sender. Each test stores rows through say(), sometimes drops tables, then calls
 * lifeAnalysis and checks the outcome and, in most cases, the prompts that reached the sender.
 * Stored rows are counted and gathered into one prompt, and the answer is split into sections and
 * returned with trait scores. gtest builds the fixture anew for each test, so rows and recorded
 * prompts don't carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/domain_error.h"
#include "gateway/gateway_errors.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis_test_support.h"
#include "personality/personality_traits.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

using life_analysis_test::fixtureMessage;
using life_analysis_test::nanosecondDate;
using life_analysis_test::secondDate;
using life_analysis_test::unixSeconds;
using life_analysis_test::UserLocaleScope;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;

// The gaps between sections differ on purpose of the check: one blank line, a single newline, or
// none at the end. The expected fields below hold no newlines, so surrounding whitespace has to be
// trimmed.
constexpr const char* kAnswer =
    "[ARCHETYPE]\nThe Loyal Planner\n\n[PERSONALITY]\nOrganised.\n[TIMELINE]\nIt began.\n"
    "[FORESIGHT]\nMore plans.\n[PATTERNS]\nChecks in.";

class LifeAnalysisPipeline : public ::testing::Test {
  protected:
    LifeAnalysisPipeline() {
        db.exec("PRAGMA synchronous = OFF");  // a scratch file: no need to wait for the disk
        // The number must match the handle added next; that is how the prompt can show "Nina Park"
        // instead of a phone number.
        contacts.book().contacts = {person("Nina", "Park", {"+15550100001"})};
        nina = db.addHandle("+15550100001");
        chat = db.addChat("chat1");
        db.addParticipant(chat, nina);
    }

    // The date is the raw stored value, so callers convert it first with secondDate or
    // nanosecondDate. Sent rows carry handle 0, received ones Nina's handle.
    void say(bool fromMe, std::optional<std::string> text, int64_t date) {
        db.addMessage(fixtureMessage(chat, std::move(text), fromMe, fromMe ? 0 : nina, date));
    }

    // A sender that records every prompt and answers with kAnswer.
    PromptSender recorder() {
        // The lambda captures this, so it must not outlive the fixture. The prompt arrives as a
        // view and is copied, which keeps it readable after the call; the other sender arguments
        // are ignored.
        return [this](std::string_view prompt, auto...) {
            prompts.emplace_back(prompt);
            return std::string(kAnswer);
        };
    }

    SharedCacheScope contacts;
    UserLocaleScope locale;
    // dir has to be declared before db, because members are initialised in declaration order and
    // db opens its file under dir.path().
    TempDir dir;
    ChatDbFixture db{dir.path()};
    int64_t nina = 0;
    int64_t chat = 0;
    std::vector<std::string> prompts;
};

// Nine rows are stored but four are usable, one short of the minimum. With five, the offline test
// at the end does reach its sender.
TEST_F(LifeAnalysisPipeline, NeedsFiveUsableSentMessagesAndSendsNothingOtherwise) {
    const int64_t day = 86'400;
    for (int i = 0; i < 4; ++i)
        say(true, "message " + std::to_string(i),
            nanosecondDate(unixSeconds(2021, 1, 5) + i * day));
    // U+FFFC is Unicode's object replacement character. Alone or padded with spaces it leaves no
    // text to analyse, and the same goes for pure whitespace.
    say(true, "\uFFFC", nanosecondDate(unixSeconds(2021, 2, 1)));
    say(true, "  \uFFFC ", nanosecondDate(unixSeconds(2021, 2, 2)));
    say(true, " \n ", nanosecondDate(unixSeconds(2021, 2, 3)));
    say(false, "plenty from Nina", nanosecondDate(unixSeconds(2021, 2, 4)));
    // This row is sent by the user and has readable text, so by its text it would be the fifth
    // usable message. The results below hold only if its last two arguments keep it out of the
    // count.
    db.addMessage(fixtureMessage(chat, "Loved “message 1”", true, 0,
                                 nanosecondDate(unixSeconds(2021, 2, 5)), "p:0/GUID-1", 2000));
    EXPECT_EQ(lifeAnalysis(testing::sharedNames(), db.source(), recorder()), std::nullopt);
    EXPECT_EQ(gatherLifeAnalysisInputs(testing::sharedNames(), db.source()), std::nullopt);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(LifeAnalysisPipeline, ReturnsTheSectionsCountsRangeAndTraitsOfOneRequest) {
    // Sent texts in stored order: the 2015 one is in seconds, the rest in nanoseconds.
    const std::vector<std::pair<std::string, int64_t>> sent = {
        {"  Old times were great!  ", secondDate(unixSeconds(2015, 3, 2))},
        {"are we still on for dinner?", nanosecondDate(unixSeconds(2020, 6, 1, 18, 0))},
        {"I'll bring the dessert 🍰", nanosecondDate(unixSeconds(2020, 6, 1, 18, 3))},
        {"see you at 8", nanosecondDate(unixSeconds(2020, 6, 1, 18, 11))},
        {"that was lovely, thank you", nanosecondDate(unixSeconds(2020, 6, 2, 9, 0))},
        {"\uFFFC", nanosecondDate(unixSeconds(2020, 6, 3, 9, 0))},
    };
    for (const auto& [text, date] : sent) say(true, text, date);
    say(false, "yes, 8 works", nanosecondDate(unixSeconds(2020, 6, 1, 18, 20)));

    // One call covers the whole result: six texts are sent, the U+FFFC one drops out, and five are
    // counted.
    const auto analysis = lifeAnalysis(testing::sharedNames(), db.source(), recorder());
    ASSERT_TRUE(analysis.has_value());
    EXPECT_EQ(analysis->archetype, "The Loyal Planner");
    EXPECT_EQ(analysis->personality, "Organised.");
    EXPECT_EQ(analysis->timeline, "It began.");
    EXPECT_EQ(analysis->foresight, "More plans.");
    EXPECT_EQ(analysis->patterns, "Checks in.");
    EXPECT_EQ(analysis->messageCount,
              5);  // usable sent messages, not snippets (the 18:00 run merged)
    EXPECT_EQ(analysis->dateRange, "Mar 2015 – Jun 2020");

    // The expected scores come from scoring the same five texts directly, trimmed and without
    // Nina's reply, so a change to the scoring formula doesn't break this test.
    const personality::PersonalityTraits traits = personality::scoreTraits(
        {"Old times were great!", "are we still on for dinner?", "I'll bring the dessert 🍰",
         "see you at 8", "that was lovely, thank you"});
    EXPECT_EQ(analysis->warmth, traits.warmth);
    EXPECT_EQ(analysis->expressiveness, traits.expressiveness);
    EXPECT_EQ(analysis->verbosity, traits.verbosity);
    EXPECT_EQ(analysis->curiosity, traits.curiosity);
    EXPECT_EQ(analysis->enthusiasm, traits.enthusiasm);
    EXPECT_EQ(analysis->lexicalRichness, traits.lexical);

    ASSERT_EQ(prompts.size(), 1u);
    const auto inputs = gatherLifeAnalysisInputs(testing::sharedNames(), db.source());
    ASSERT_TRUE(inputs.has_value());
    EXPECT_EQ(prompts[0], lifeAnalysisPrompt(*inputs));
    // rfind with position 0 matches at the start or not at all. Nina's count is 1 although six
    // texts were sent to her chat, so it covers what she wrote.
    EXPECT_EQ(
        prompts[0].rfind(
            "PEOPLE THEY'VE TEXTED (real contacts from their address book):\n  Nina Park — 1 DMs",
            0),
        0u)
        << prompts[0];
    // The prompt keeps the stored spaces around "Old times". Texts at 18:00 and 18:03 share a
    // line, while 18:11, eight minutes later, starts a new one. The Q1 2015 sample runs on into
    // the June 2020 lines that follow it.
    EXPECT_NE(prompts[0].find(
                  "organized by time period (5 messages total, Mar 2015 – Jun 2020):\n\nQ1 2015:\n"
                  "    You:   Old times were great!  \n"
                  "    You: are we still on for dinner? I'll bring the dessert 🍰\n"
                  "    You: see you at 8\n\nQ2 2020:\n"),
              std::string::npos)
        << prompts[0];
}

TEST_F(LifeAnalysisPipeline, StopsAtStoreFailuresBeforeAnyRequest) {
    // Six usable messages clear the minimum, so a failure below can't be mistaken for too little
    // data.
    for (int i = 0; i < 6; ++i) say(true, "hello number " + std::to_string(i), 0);
    const auto codeOf = [&](const std::filesystem::path& path) {
        try {
            lifeAnalysis(testing::sharedNames(), MessagesSource::chatDb(path), recorder());
        } catch (const DomainError& e) {
            return e.numericCode();
        }
        // Reached when nothing was thrown, including a nullopt result; 0 differs from each code
        // expected below.
        return 0;
    };
    EXPECT_EQ(codeOf(dir.path() / "missing.db"), 901);
    db.exec("DROP TABLE chat_message_join");
    EXPECT_EQ(codeOf(db.path()), 905);
    // The join table is still gone here, yet the code changes from 905 to 904, so a missing
    // message table takes precedence. Swapping the two drops would lose that check.
    db.exec("DROP TABLE message");
    EXPECT_EQ(codeOf(db.path()), 904);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(LifeAnalysisPipeline, GoesOnWithoutContactsAndGroupsWhenTheirQueriesFail) {
    for (int i = 0; i < 6; ++i)
        say(true, "hello number " + std::to_string(i), nanosecondDate(unixSeconds(2021, 5, 1 + i)));
    // Unlike chat_message_join above, losing this table isn't fatal: the prompt then opens
    // directly with the messages heading.
    db.exec("DROP TABLE chat_handle_join");
    ASSERT_TRUE(lifeAnalysis(testing::sharedNames(), db.source(), recorder()).has_value());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(
        prompts[0].rfind(
            "The following are real iMessages sent by one person, organized by time period (6 "
            "messages total, May 2021 – May 2021):\n\nMay 2021:\n",
            0),
        0u)
        << prompts[0];
}

TEST_F(LifeAnalysisPipeline, PassesGatewayFailuresOnUnchanged) {
    for (int i = 0; i < 5; ++i) say(true, "hello number " + std::to_string(i), 0);
    // The return type must be spelled out: the body only throws, so it would otherwise be deduced
    // as void and not fit PromptSender.
    const PromptSender offline = [](auto...) -> std::string {
        throw GatewayTransportError(GatewayTransportError::Reason::cannotConnect,
                                    "Could not connect");
    };
    try {
        lifeAnalysis(testing::sharedNames(), db.source(), offline);
        // Without this line the test would pass when no exception is thrown.
        ADD_FAILURE() << "no error";
    } catch (const GatewayTransportError& e) {
        EXPECT_EQ(e.reason(), GatewayTransportError::Reason::cannotConnect);
        EXPECT_STREQ(e.what(), "Could not connect");
    }
}

}  // namespace
}  // namespace vibeloom
