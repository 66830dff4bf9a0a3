#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "attributed_body_writer.h"
#include "errors/domain_error.h"
#include "life_analysis/contact_summaries.h"
#include "life_analysis/conversation_snippets.h"
#include "life_analysis/group_chat_rosters.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis/life_analysis_dates.h"
#include "life_analysis/sent_messages.h"
#include "life_analysis/snippet_scoring.h"
#include "life_analysis/time_periods.h"
#include "life_analysis/transcript_line.h"
#include "life_analysis_test_support.h"
#include "personality/personality_traits.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "text/blank_text.h"

namespace vibeloom {
namespace {

using life_analysis_test::fixtureMessage;
using life_analysis_test::instantAt;
using life_analysis_test::nanosecondDate;
using life_analysis_test::secondDate;
using life_analysis_test::unixSeconds;
using life_analysis_test::UserLocaleScope;
using testing::ChatDbFixture;
using testing::FixtureMessage;
using testing::person;
using testing::SharedCacheScope;
using testing::TempDir;

constexpr int64_t kJan2020 = 1'577'880'000;  // 2020-01-01 12:00 UTC

class LifeAnalysisGathering : public ::testing::Test {
  protected:
    // The contacts cover the naming cases: Nina has a phone and a mail address under a full name,
    // Omar has two numbers under a first name only, and one entry has just a company name. The
    // other four serve as plain group members.
    LifeAnalysisGathering() {
        db.exec("PRAGMA synchronous = OFF");  // a scratch file: no need to wait for the disk
        contacts.book().contacts = {
            person("Nina", "Park", {"+15550100001"}, {"nina@example.com"}),
            person("Omar", "", {"+15550100002", "+15550100003"}),
            person("", "", {"+15550100004"}, {}, "Acme Corp"),
            person("Amy", "", {"+15550100011"}),
            person("Ben", "", {"+15550100012"}),
            person("Cy", "", {"+15550100013"}),
            person("Dee", "", {"+15550100014"}),
        };
    }

    int64_t handle(const std::string& id) { return db.addHandle(id); }

    // By default a chat has no name but does have an identifier, the same one for every chat.
    // Passing nullopt for the identifier too leaves the chat with nothing to be called by. The
    // handles become participants, which is separate from who writes: a participant may never send
    // a message.
    int64_t chatWith(std::vector<int64_t> handles, std::optional<std::string> name = std::nullopt,
                     std::optional<std::string> identifier = std::string("chat")) {
        const int64_t chat = db.addChat(identifier, name);
        for (int64_t h : handles) db.addParticipant(chat, h);
        return chat;
    }

    // A message `minutes` after 2020-01-01 12:00 UTC, dated in nanoseconds.
    int64_t say(int64_t chat, int64_t from, std::optional<std::string> text, double minutes) {
        FixtureMessage m;
        m.chatId = chat;
        m.handleId = from;
        // A sender of 0 stands for the user; any other value is a handle id, even one that has no
        // row.
        m.fromMe = from == 0;
        m.text = std::move(text);
        // Only the offset passes through floating point, so 12.5 minutes becomes exactly
        // 750,000,000,000 ns, and the much larger base date is added as an integer without
        // rounding.
        m.date = nanosecondDate(kJan2020) + static_cast<int64_t>(minutes * 60e9);
        return db.addMessage(m);
    }

    // Snippets, each checked to carry the score its text has.
    std::vector<ConversationSnippet> snippets() {
        auto result = conversationSnippets(testing::sharedNames(), db.source());
        for (const auto& s : result) {
            EXPECT_TRUE(s.partialScore.has_value());
            if (s.partialScore) {
                EXPECT_EQ(*s.partialScore, life_analysis::partialSnippetScore(s.text)) << s.text;
            }
        }
        return result;
    }

    // Three chats of 400 messages each over a few days, written in turn;
    // returns the contact names to score them with.
    std::vector<std::string> busyHistory() {
        const int64_t nina = handle("+15550100001"), omar = handle("+15550100002"),
                      amy = handle("+15550100011");
        const std::vector<std::string> words = {"ok",     "lol",   "dinner", "tomorrow", "the",
                                                "museum", "trip",  "really", "maybe",    "great",
                                                "idea",   "train", "haha",   "sunday",   "call"};
        const auto text = [&](int i) {
            std::string t;
            for (int w = 0; w <= (i * 7) % 9; ++w)
                t += words[static_cast<size_t>(i * 3 + w * 5) % words.size()] + " ";
            return t + std::to_string(i);
        };
        const int64_t group = chatWith({nina, omar, amy});
        const int64_t dm = chatWith({amy});
        const int64_t late = chatWith({omar});
        busyChats = {group, dm, late};
        for (int i = 0; i < 400; ++i) {
            const int64_t from = i % 3 == 0 ? 0 : (i % 3 == 1 ? nina : omar);
            say(group, from, text(i), 60.0 * 5 + i * 180.0);
            say(dm, i % 2 ? 0 : amy, text(i + 1000), 60.0 * 24 * 10 + i * 150.0);
            say(late, i % 4 ? 0 : omar, text(i + 2000), i * 100.0);
        }
        return {"Nina Park", "Omar"};
    }

    // The sent-message figures of `inputs` are those of the sent messages read
    // on their own.
    void expectTheSentMessagesOf(const LifeAnalysisInputs& inputs) {
        std::vector<std::string> sent;  // as the gathering cleans them, oldest first
        for (const SentMessage& m : yourSentMessages(db.source())) {
            const std::string_view trimmed = text::trimmedView(m.text);
            if (!trimmed.empty() && trimmed != text::kAttachmentPlaceholderUtf8)
                sent.emplace_back(trimmed);
        }
        EXPECT_EQ(inputs.messageCount, static_cast<int>(sent.size()));
        const personality::PersonalityTraits traits = personality::scoreTraits(sent);
        EXPECT_EQ(inputs.traits.warmth, traits.warmth);
        EXPECT_EQ(inputs.traits.lexical, traits.lexical);
        EXPECT_EQ(inputs.traits.expressiveness, traits.expressiveness);
    }

    std::vector<int64_t> busyChats;  // the group, the one-to-one, the late one

    static void expectSamePeriods(const std::vector<TimePeriod>& actual,
                                  const std::vector<TimePeriod>& expected) {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(actual[i].label, expected[i].label);
            EXPECT_EQ(actual[i].samples, expected[i].samples) << expected[i].label;
        }
    }

    std::vector<std::string> snippetTexts() {
        std::vector<std::string> texts;
        for (const auto& s : snippets()) texts.push_back(s.text);
        return texts;
    }

    // dir is declared before db because db is built from its path. Members are destroyed in
    // reverse, so the database goes before its directory.
    SharedCacheScope contacts;
    UserLocaleScope locale;
    TempDir dir;
    ChatDbFixture db{dir.path()};
};

TEST_F(LifeAnalysisGathering, SentMessagesAreTheUsersNonBlankTextsAsStored) {
    const int64_t nina = handle("+15550100001");
    const int64_t chat = chatWith({nina});
    say(chat, 0, "  hi there \n", 1);
    say(chat, 0, " \n\t", 2);
    say(chat, 0, std::nullopt, 3);
    say(chat, 0, "", 4);
    say(chat, 0, "\uFFFC", 5);
    say(chat, nina, "from Nina", 6);
    db.addMessage(fixtureMessage(chat, "Loved “hi”", true, 0, nanosecondDate(kJan2020 + 600),
                                 "p:0/" + db.guidOf(1), 2000));
    db.addMessage(fixtureMessage(0, "from 2015", true, 0, secondDate(unixSeconds(2015, 3, 1))));

    const auto sent = yourSentMessages(db.source());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].text, "from 2015");
    EXPECT_EQ(sent[0].date, instantAt(unixSeconds(2015, 3, 1)));
    EXPECT_EQ(sent[1].text, "  hi there \n");
    EXPECT_EQ(sent[1].date, instantAt(kJan2020 + 60));
    EXPECT_EQ(sent[2].text, "\uFFFC");
}

TEST_F(LifeAnalysisGathering, ReadsTextKeptOnlyInTheAttributedBody) {
    const int64_t nina = handle("+15550100001");
    const int64_t chat = chatWith({nina});
    auto fromNina = fixtureMessage(chat, std::nullopt, false, nina, nanosecondDate(kJan2020));
    fromNina.attributedBody = history::encodeAttributedBody("body only from Nina");
    db.addMessage(fromNina);
    auto mine = fixtureMessage(chat, "", true, 0, nanosecondDate(kJan2020 + 60));
    mine.attributedBody = history::encodeAttributedBody("body only from me");
    db.addMessage(mine);

    const auto sent = yourSentMessages(db.source());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].text, "body only from me");
    EXPECT_THAT(snippetTexts(),
                ::testing::ElementsAre("Nina Park: body only from Nina\nYou: body only from me"));
    const auto summaries = contactSummaries(testing::sharedNames(), db.source());
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0].messageCount, 1);
}

TEST_F(LifeAnalysisGathering, QueriesFailWithTheirCodes) {
    const auto expectCode = [](auto query, int code) {
        try {
            query();
            ADD_FAILURE() << "no error, expected " << code;
        } catch (const DomainError& e) {
            EXPECT_EQ(e.numericCode(), code) << e.message();
        }
    };
    const auto missing = dir.path() / "missing.db";
    expectCode([&] { yourSentMessages(MessagesSource::chatDb(missing)); }, 901);
    expectCode(
        [&] { conversationSnippets(testing::sharedNames(), MessagesSource::chatDb(missing)); },
        901);
    EXPECT_TRUE(groupChatRosters(testing::sharedNames(), MessagesSource::chatDb(missing)).empty());
    EXPECT_TRUE(contactSummaries(testing::sharedNames(), MessagesSource::chatDb(missing)).empty());

    db.exec("DROP TABLE chat_message_join");
    EXPECT_NO_THROW(yourSentMessages(db.source()));
    expectCode([&] { conversationSnippets(testing::sharedNames(), db.source()); }, 905);
    db.exec("DROP TABLE message");
    expectCode([&] { yourSentMessages(db.source()); }, 904);
    EXPECT_TRUE(contactSummaries(testing::sharedNames(), db.source()).empty());
}

TEST_F(LifeAnalysisGathering, TheUsersRunsMergeWhileWithinTenMinutesOfTheirFirstMessage) {
    const int64_t nina = handle("+15550100001");
    const int64_t chat = chatWith({nina});
    say(chat, 0, "a", 0);
    say(chat, 0, "b", 5);
    say(chat, 0, "c", 11);  // six minutes after b, eleven after a
    say(chat, nina, "d", 12);
    say(chat, nina, "e", 12.5);  // other people's messages never merge
    const auto result = snippets();
    ASSERT_EQ(result.size(), 2u);
    // The merge limit counts from the first message of a run. Minute 5 is within ten of minute 0,
    // so b joins a; minute 11 is not, so c starts a new line although it follows b by only six
    // minutes.
    EXPECT_EQ(result[0].text, "You: a b\nYou: c\nNina Park: d");
    EXPECT_EQ(result[0].date, instantAt(kJan2020));
    EXPECT_EQ(result[1].text, "You: a b\nYou: c\nNina Park: d\nNina Park: e");
    // A snippet carries the date of the user's line at its centre, here c at minute 11, not that
    // of the first line it shows.
    EXPECT_EQ(result[1].date, instantAt(kJan2020 + 11 * 60));
    EXPECT_TRUE(result[0].isDM);
}

TEST_F(LifeAnalysisGathering, WindowsTakeUpToTwoLinesEitherSide) {
    const int64_t nina = handle("+15550100001");
    const int64_t middle = chatWith({nina});
    for (int i = 1; i <= 3; ++i) say(middle, nina, "n" + std::to_string(i), i);
    say(middle, 0, "me", 4);
    // Minutes 5 to 7 leave minute 4 to the user's line, which ends up with three lines on each
    // side. The window takes two of them, so n1 and n6 must be missing.
    for (int i = 4; i <= 6; ++i) say(middle, nina, "n" + std::to_string(i), i + 1);
    const int64_t start = chatWith({nina});
    say(start, 0, "first", 100);
    for (int i = 1; i <= 3; ++i) say(start, nina, "m" + std::to_string(i), 100 + i);
    const int64_t lone = chatWith({nina});
    say(lone, 0, "alone", 200);

    EXPECT_THAT(snippetTexts(),
                ::testing::ElementsAre(
                    "Nina Park: n2\nNina Park: n3\nYou: me\nNina Park: n4\nNina Park: n5",
                    "You: first\nNina Park: m1\nNina Park: m2", "You: alone"));
}

// A long chat fed line by line: windows far from the start and the end, and
// a second writer who turns up only after the first snippets were made.
TEST_F(LifeAnalysisGathering, LongChatsGiveEveryUserLineItsFullWindow) {
    const int64_t nina = handle("+15550100001");
    const int64_t omar = handle("+15550100002");
    const int64_t chat = chatWith({nina, omar});
    const std::vector<int> userLines = {0, 3, 4, 9, 11};
    for (int i = 0; i < 12; ++i) {
        const bool mine = std::find(userLines.begin(), userLines.end(), i) != userLines.end();
        say(chat, mine ? 0 : (i == 10 ? omar : nina), "L" + std::to_string(i), i * 20.0);
    }
    const auto lines = [](std::initializer_list<int> numbers) {
        std::string text;
        for (int i : numbers) {
            const bool mine = i == 0 || i == 3 || i == 4 || i == 9 || i == 11;
            text += (text.empty() ? "" : "\n") +
                    std::string(mine      ? "You"
                                : i == 10 ? "Omar"
                                          : "Nina Park") +
                    ": L" + std::to_string(i);
        }
        return text;
    };
    const auto result = snippets();
    std::vector<std::string> texts;
    for (const auto& s : result) {
        texts.push_back(s.text);
        EXPECT_FALSE(s.isDM);
    }
    EXPECT_THAT(texts, ::testing::ElementsAre(lines({0, 1, 2}), lines({1, 2, 3, 4, 5}),
                                              lines({2, 3, 4, 5, 6}), lines({7, 8, 9, 10, 11}),
                                              lines({9, 10, 11})));
}

// Overlapping snippets show the same lines; the store keeps each once and
// every snippet views its run, also across the store's blocks (a chat long
// enough to fill several). Every line is the user's, twenty minutes apart,
// so every line is the centre of a window of five.
TEST_F(LifeAnalysisGathering, OverlappingSnippetsViewOneCopyOfTheirLines) {
    const int64_t chat = chatWith({handle("+15550100001")});
    constexpr int kLines = 2500;
    const auto line = [](int i) {
        std::string text = "You: L" + std::to_string(i) + " ";
        text.resize(100, static_cast<char>('a' + i % 26));
        return text;
    };
    for (int i = 0; i < kLines; ++i) say(chat, 0, line(i).substr(5), i * 20.0);

    const ConversationSnippetStore store =
        conversationSnippetStore(testing::sharedNames(), db.source());
    ASSERT_EQ(store.snippets.size(), size_t{kLines});
    size_t shown = 0;
    for (int centre = 0; centre < kLines; ++centre) {
        std::string expected;
        for (int i = std::max(0, centre - 2); i <= std::min(kLines - 1, centre + 2); ++i)
            expected += (expected.empty() ? "" : "\n") + line(i);
        const SnippetView snippet = store.view(static_cast<size_t>(centre));
        ASSERT_EQ(snippet.text, expected) << "centre " << centre;
        EXPECT_EQ(*snippet.partialScore, life_analysis::partialSnippetScore(snippet.text));
        shown += snippet.text.size();
    }
    // Each line is shown five times but kept once.
    EXPECT_LT(store.lines.capacity(), shown / 3);
    const std::string_view second = store.view(2).text;  // lines 0...4
    const std::string_view third = store.view(3).text;   // lines 1...5
    EXPECT_EQ(third.data(), second.data() + line(0).size() + 1);
}

// The gathering keeps only the snippets a period may sample, with contact
// names (every line of Nina's names her). Later chats bring older lines; the
// texts have few distinct scores, so ties decide many places.
TEST_F(LifeAnalysisGathering, SampleableSnippetsGiveThePeriodsOfAll) {
    const std::vector<std::string> names = busyHistory();
    const ConversationSnippetStore all =
        conversationSnippetStore(testing::sharedNames(), db.source());
    const ConversationSnippetStore kept =
        sampleableSnippetStore(db.source(), testing::sharedNames(), names);
    expectSamePeriods(timePeriodsOfStore(kept, names), timePeriodsOfStore(all, names));
    EXPECT_LT(kept.snippets.size(), all.snippets.size() / 4);
}

// Read in the messages' order, the snippets are judged with each chat's kind
// foreseen from its members and every chat in progress at once; what breaks
// that reading must still give the periods of all.
TEST_F(LifeAnalysisGathering, SampleableSnippetsHoldWhereTheMessageOrderReadingCannot) {
    const std::vector<std::string> names = busyHistory();
    const int64_t amy = handle("+15550100011");
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a one-member chat where only the user writes",
         [&] {
             const int64_t quiet = chatWith({amy});
             for (int i = 0; i < 40; ++i) say(quiet, 0, "just me again " + std::to_string(i), i);
         }},
        {"messages in two chats",
         [&] {
             for (int i = 0; i < 30; ++i) {
                 const int64_t both = say(busyChats[2], i % 2 ? 0 : amy,
                                          "in both " + std::to_string(i), 60.0 * 24 * 30 + i);
                 db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (" +
                         std::to_string(busyChats[0]) + ", " + std::to_string(both) + ")");
             }
         }},
        {"dates shared across chats",
         [&] { db.exec("UPDATE message SET date = date - date % 3600000000000"); }},
        {"a message dated before its chat's earlier ones",
         [&] { db.exec("UPDATE message SET date = date - 600000000000000 WHERE ROWID = 700"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const ConversationSnippetStore all =
            conversationSnippetStore(testing::sharedNames(), db.source());
        expectSamePeriods(
            timePeriodsOfStore(sampleableSnippetStore(db.source(), testing::sharedNames(), names),
                               names),
            timePeriodsOfStore(all, names));
    }
}

// The gathering reads the contact summaries and the snippets together,
// scoring the snippets before the summaries say whose names count; it gives
// what the separate reads give, also where a snippet names a contact the
// summaries leave out (Dee, who never writes) or a chat's kind is not the
// one its members foretell.
TEST_F(LifeAnalysisGathering, OneReadGivesWhatTheSeparateReadsGive) {
    busyHistory();
    const int64_t amy = handle("+15550100011");
    handle("+15550100014");  // Dee
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"as written", [] {}},
        {"snippets naming a contact the summaries leave out",
         [&] {
             const double later = 60.0 * 24 * 70;  // after every busy message
             for (int i = 0; i < 60; ++i) {
                 say(busyChats[1], amy, "how was your week " + std::to_string(i), later + i * 150);
                 say(busyChats[1], 0,
                     (i < 8 ? "ask dee about it "
                            : "the museum near the old harbour closes early on sundays ") +
                         std::to_string(i),
                     later + i * 150 + 5);
             }
         }},
        {"a one-member chat where only the user writes",
         [&] {
             const int64_t quiet = chatWith({amy});
             for (int i = 0; i < 40; ++i) say(quiet, 0, "just me again " + std::to_string(i), i);
         }},
    };
    const auto described = [](const std::vector<ContactSummary>& summaries) {
        std::vector<std::string> lines;
        for (const auto& c : summaries) {
            lines.push_back(c.name + " " + std::to_string(c.messageCount) + " " +
                            std::to_string(c.dmMessageCount) + " " + c.firstSeen + " " +
                            c.lastSeen + " " + std::to_string(c.sharedGroupChats));
        }
        return lines;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::optional<LifeAnalysisInputs> inputs =
            gatherLifeAnalysisInputs(testing::sharedNames(), db.source());
        ASSERT_TRUE(inputs.has_value());
        const std::vector<ContactSummary> separate =
            contactSummaries(testing::sharedNames(), db.source());
        EXPECT_EQ(described(inputs->contacts), described(separate));
        std::vector<std::string> names;
        for (const auto& contact : separate) names.push_back(contact.name);
        expectSamePeriods(
            inputs->periods,
            timePeriodsOfStore(conversationSnippetStore(testing::sharedNames(), db.source()),
                               names));
        expectTheSentMessagesOf(*inputs);
    }
}

// Written in date order, the sent messages come from the same read as the
// snippets, those in no chat and in two chats too, each once; one dated
// before the others sends them back to their own statement.
TEST_F(LifeAnalysisGathering, SentMessagesFromTheOneReadAreThoseOfTheirStatement) {
    const int64_t nina = handle("+15550100001"), omar = handle("+15550100002");
    const int64_t direct = chatWith({nina});
    const int64_t group = chatWith({nina, omar});
    const std::vector<std::string> texts = {
        "good morning!",         "  what time? ", "\uFFFC",      "so happy 😀", "ok",
        "see you at the museum", "   ",           "thanks a lot"};
    for (int i = 0; i < 200; ++i) {
        const int64_t chat = i % 5 == 0 ? 0 : (i % 2 ? direct : group);  // 0: in no chat
        const int64_t sent =
            say(chat, i % 3 ? 0 : nina,
                texts[static_cast<size_t>(i) % texts.size()] + std::to_string(i), i * 7.0);
        if (chat == group && i % 4 == 0)
            db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (" +
                    std::to_string(direct) + ", " + std::to_string(sent) + ")");
    }
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"in date order", [] {}},
        {"one dated before the others", [&] { say(0, 0, "long before", -60.0 * 24 * 400); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::optional<LifeAnalysisInputs> inputs =
            gatherLifeAnalysisInputs(testing::sharedNames(), db.source());
        ASSERT_TRUE(inputs.has_value());
        expectTheSentMessagesOf(*inputs);
    }
}

TEST_F(LifeAnalysisGathering, LinesNameSendersByContactOrFriend) {
    const int64_t acme = handle("+15550100004");
    const int64_t stranger = handle("+19995550000");
    const int64_t chat = chatWith({acme, stranger});
    say(chat, acme, "from a company", 1);
    say(chat, stranger, "from a stranger", 2);
    say(chat, 0, "me", 3);
    // No handle has the id 9999, so there is no address to look up and the name is "Unknown". A
    // handle that exists but matches no contact gives "Friend" instead.
    say(chat, 9999, "from a handle that is gone", 4);
    EXPECT_THAT(snippetTexts(), ::testing::ElementsAre(
                                    "Acme Corp: from a company\nFriend: from a stranger\nYou: me\n"
                                    "Unknown: from a handle that is gone"));
}

TEST_F(LifeAnalysisGathering, TranscriptLinesCutTo120CharactersThenRedact) {
    const std::string filler(114, 'a');
    const struct {
        Collapsed line;
        std::string expected;
    } cases[] = {
        {{filler + " kike!", {}, true, ""}, "You: " + filler + " [redacted]!"},
        {{filler + " a kike", {}, true, ""},
         "You: " + filler + " a kik"},  // the cut leaves a fragment
        {{std::string(130, 'b'), {}, false, "+15550100001"}, "Nina Park: " + std::string(120, 'b')},
        {{"hi", {}, false, "+19995550000"}, "Friend: hi"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transcriptLine(c.line, testing::sharedNames()), c.expected);
}

TEST_F(LifeAnalysisGathering, AMessageInTwoChatsCountsInTheSmallerChatOnly) {
    const int64_t nina = handle("+15550100001");
    const int64_t omar = handle("+15550100002");
    const int64_t smaller = chatWith({nina});
    const int64_t larger = chatWith({omar});
    say(smaller, nina, "nina says", 0);
    say(larger, omar, "omar says", 1);
    const int64_t shared = say(larger, 0, "shared", 2);
    // say links a message to one chat only, so the second link is added by hand. Each chat then
    // has one participant, one message of its own and the shared one. The chat added first gets
    // it, and the other, left without a line of the user's, gives no snippet.
    db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (" +
            std::to_string(smaller) + ", " + std::to_string(shared) + ")");
    EXPECT_THAT(snippetTexts(), ::testing::ElementsAre("Nina Park: nina says\nYou: shared"));
}

TEST_F(LifeAnalysisGathering, OneToOneMeansExactlyOneOtherWriter) {
    const int64_t amy = handle("+15550100011");
    const int64_t ben = handle("+15550100012");
    const int64_t cy = handle("+15550100013");
    const int64_t quietGroup = chatWith({amy, ben, cy});
    say(quietGroup, amy, "only Amy talks", 0);
    say(quietGroup, 0, "me", 1);
    const int64_t group = chatWith({amy, ben});
    say(group, amy, "Amy", 10);
    say(group, ben, "Ben", 11);
    say(group, 0, "me", 12);
    const int64_t monologue = chatWith({amy});
    say(monologue, 0, "talking to myself", 20);
    // Each chat yields one snippet, in order of time. The first chat has three participants but
    // one other writer, so it counts as one-to-one; the second has two writers and the third has
    // none, so neither does.
    std::vector<bool> isDM;
    for (const auto& s : snippets()) isDM.push_back(s.isDM);
    EXPECT_EQ(isDM, (std::vector<bool>{true, false, false}));
}

TEST_F(LifeAnalysisGathering, SnippetsComeOldestFirstAcrossChatsAndDateFormats) {
    const int64_t nina = handle("+15550100001");
    const int64_t first = chatWith({nina});
    const int64_t second = chatWith({nina});
    const int64_t third = chatWith({nina});
    say(first, 0, "2020", 0);
    // 2020 is a leap year, so 366 days lead to 1 January 2021. Neither the order of the chats nor
    // that of insertion matches the order of the dates.
    say(third, 0, "2021", 60.0 * 24 * 366);
    db.addMessage(fixtureMessage(second, "2016", true, 0, secondDate(unixSeconds(2016, 5, 1))));
    EXPECT_THAT(snippetTexts(), ::testing::ElementsAre("You: 2016", "You: 2020", "You: 2021"));
}

// Read down the join's date index or sorted by the messages' own dates, the
// snippets are the same: messages written out of date order, equal dates
// (the earlier row first), a message in two chats, and join dates that are
// not the messages' dates, which the index order cannot trust.
TEST_F(LifeAnalysisGathering, SnippetsAreTheSameReadInIndexOrderOrSorted) {
    const int64_t nina = handle("+15550100001"), omar = handle("+15550100002");
    const int64_t direct = chatWith({nina});
    const int64_t group = chatWith({nina, omar});
    say(direct, 0, "third", 30);
    say(direct, nina, "first", 10);
    say(direct, 0, "tied one", 20);
    say(direct, nina, "tied two", 20);
    const int64_t both = say(group, 0, "in both", 5);
    db.exec("INSERT INTO chat_message_join (chat_id, message_id, message_date) SELECT " +
            std::to_string(direct) +
            ", ROWID, date FROM message WHERE ROWID = " + std::to_string(both));
    say(group, omar, "later", 40);
    say(group, 0, "earlier", 1);
    const std::vector<std::string> inIndexOrder = snippetTexts();
    EXPECT_THAT(inIndexOrder,
                ::testing::ElementsAre("You: earlier\nOmar: later",
                                       "You: in both\nNina Park: first\nYou: tied one",
                                       "You: in both\nNina Park: first\nYou: tied one\nNina Park: "
                                       "tied two\nYou: third",
                                       "You: tied one\nNina Park: tied two\nYou: third"));
    db.exec("UPDATE chat_message_join SET message_date = 0");
    EXPECT_EQ(snippetTexts(), inIndexOrder);
    db.exec("UPDATE chat_message_join SET message_date = -message_id");
    EXPECT_EQ(snippetTexts(), inIndexOrder);
}

TEST_F(LifeAnalysisGathering, RostersListNamedMembersOfGroupsOfThreeOrMore) {
    const int64_t amy = handle("+15550100011"), ben = handle("+15550100012"),
                  cy = handle("+15550100013"), dee = handle("+15550100014"),
                  stranger = handle("+19995550000"), ninaPhone = handle("+15550100001"),
                  ninaMail = handle("nina@example.com");
    chatWith({amy, ben, cy, stranger, dee}, "Climbing");
    chatWith({ninaPhone, ninaMail, ben, stranger});           // two names only: dropped
    chatWith({amy, ben, cy}, "", std::string("chat-by-id"));  // no name: its identifier
    chatWith({amy, ben, cy}, std::nullopt, std::nullopt);     // no name at all: skipped
    const auto rosters = groupChatRosters(testing::sharedNames(), db.source());
    ASSERT_EQ(rosters.size(), 2u);
    EXPECT_EQ(rosters[0].name, "Climbing");
    EXPECT_THAT(rosters[0].members, ::testing::UnorderedElementsAre("Amy", "Ben", "Cy", "Dee"));
    EXPECT_EQ(rosters[1].name, "chat-by-id");
    EXPECT_THAT(rosters[1].members, ::testing::UnorderedElementsAre("Amy", "Ben", "Cy"));
}

TEST_F(LifeAnalysisGathering, RostersStopAtFifteen) {
    const int64_t amy = handle("+15550100011"), ben = handle("+15550100012"),
                  cy = handle("+15550100013"), dee = handle("+15550100014");
    for (int i = 0; i < 17; ++i) chatWith({amy, ben, cy}, "trio " + std::to_string(i));
    chatWith({amy, ben, cy, dee}, "quartet");
    const auto rosters = groupChatRosters(testing::sharedNames(), db.source());
    ASSERT_EQ(rosters.size(), 15u);
    EXPECT_EQ(rosters[0].name, "quartet");
}

TEST_F(LifeAnalysisGathering, ContactSummariesMergeEveryHandleOfOneName) {
    const int64_t ninaPhone = handle("+15550100001"), ninaMail = handle("nina@example.com"),
                  omar1 = handle("+15550100002"), omar2 = handle("+15550100003"),
                  stranger = handle("+19995550000");
    const int64_t direct = chatWith({ninaPhone});
    const int64_t g1 = chatWith({ninaMail, omar1, omar2});
    const int64_t g2 = chatWith({ninaPhone, omar1});
    const auto at = [&](int64_t chat, int64_t from, int64_t unix) {
        db.addMessage(fixtureMessage(chat, "x", false, from, nanosecondDate(unix)));
    };
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const int64_t day = 86'400;
    for (int i = 0; i < 3; ++i) at(direct, ninaPhone, unixSeconds(2019, 2, 10 + i));
    at(g1, ninaMail, unixSeconds(2018, 8, 1));
    at(g1, ninaMail, now - 89 * day);
    at(g2, ninaPhone, unixSeconds(2020, 5, 1));
    at(g1, omar1, unixSeconds(2021, 1, 5));
    at(g1, omar1, unixSeconds(2021, 1, 6));
    at(g2, omar1, now - 91 * day);
    for (int i = 0; i < 4; ++i) at(g1, omar2, unixSeconds(2022, 4, 1 + i));
    for (int i = 0; i < 9; ++i) at(direct, stranger, unixSeconds(2022, 4, 1 + i));
    db.addMessage(fixtureMessage(g1, std::nullopt, false, omar2, 0));
    db.addMessage(fixtureMessage(g1, "", false, omar2, 0));
    db.addMessage(fixtureMessage(g1, "Liked “x”", false, omar2, 0, "p:0/GUID-1", 2001));

    const auto summaries = contactSummaries(testing::sharedNames(), db.source());
    ASSERT_EQ(summaries.size(), 2u);
    const auto& nina = summaries[1];
    EXPECT_EQ(nina.name, "Nina Park");
    EXPECT_EQ(nina.messageCount, 6);
    EXPECT_EQ(nina.dmMessageCount, 3);
    EXPECT_EQ(nina.firstSeen, "Q3 2018");
    EXPECT_EQ(nina.lastSeen, "present");
    EXPECT_EQ(nina.sharedGroupChats, 1);
    // A one-word name is one member too, as the chat statistics count it.
    EXPECT_EQ(summaries[0].name, "Omar");
    EXPECT_EQ(summaries[0].messageCount, 7);
    EXPECT_EQ(summaries[0].dmMessageCount, 0);
    EXPECT_EQ(summaries[0].sharedGroupChats, 2);
    EXPECT_EQ(summaries[0].firstSeen, "Q1 2021");
    EXPECT_EQ(summaries[0].lastSeen, quarterLabel(instantAt(now - 91 * day)));
}

}  // namespace
}  // namespace vibeloom

namespace vibeloom {
namespace {

std::vector<std::string> described(const std::vector<ContactRow>& rows) {
    std::vector<std::string> out;
    for (const ContactRow& r : rows) {
        out.push_back(r.handle + " " + std::to_string(r.total) + " " + std::to_string(r.dm) + " " +
                      std::to_string(r.first.time_since_epoch().count()) + " " +
                      std::to_string(r.last.time_since_epoch().count()) + " " +
                      std::to_string(r.groupChats));
    }
    return out;
}

// The pass that stands in for the grouped statement gives its rows in its
// order: more handles than it keeps, tied totals across the cut, a message in
// a direct and a group chat at once, text only in the attributedBody, rows
// without text or date; then a date that is no integer, which the statement
// itself orders.
TEST_F(LifeAnalysisGathering, ContactRowsAreThoseOfTheGroupedStatement) {
    const int64_t first = handle("+15550100001"), second = handle("+15550100002");
    const int64_t direct = chatWith({first});
    const int64_t group = chatWith({first, second});
    const int64_t both = say(direct, first, "in two chats", 1);
    db.exec("INSERT INTO chat_message_join (chat_id, message_id) VALUES (" + std::to_string(group) +
            ", " + std::to_string(both) + ")");
    say(group, first, std::nullopt, 2);
    say(group, first, "", 3);
    FixtureMessage body = fixtureMessage(group, std::nullopt, false, second, 0);
    body.attributedBody = history::encodeAttributedBody("only here");
    db.addMessage(body);
    const int64_t undated = say(group, second, "no date", 4);
    db.exec("UPDATE message SET date = NULL WHERE ROWID = " + std::to_string(undated));
    for (int i = 0; i < 310; ++i) {
        const int64_t h = handle("+1555020" + std::to_string(1000 + (i * 7919) % 1000));
        const int64_t chat = chatWith({h, second}, std::nullopt, "chat" + std::to_string(i));
        for (int n = 0; n < 1 + i % 3; ++n) say(chat, h, "hi " + std::to_string(n), i + n);
    }
    const auto expected = described(groupedContactRows(db.source()));
    ASSERT_EQ(expected.size(), 300u);
    EXPECT_EQ(described(contactRows(db.source())), expected);

    db.exec("UPDATE message SET date = 'soon' WHERE ROWID = " + std::to_string(both));
    EXPECT_EQ(described(contactRows(db.source())), described(groupedContactRows(db.source())));
}

}  // namespace
}  // namespace vibeloom
