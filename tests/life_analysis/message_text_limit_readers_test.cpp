#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "life_analysis/conversation_snippets.h"
#include "life_analysis/life_analysis.h"
#include "life_analysis/sent_messages.h"
#include "personality/personality_stats_repository.h"
#include "store/message_text_limit.h"
#include "support/chat_db_fixture.h"
#include "support/fake_address_book.h"
#include "support/repeated_text.h"

namespace vibeloom {
namespace {

using testing::repeat;

// One character of 2,001 bytes: a letter under a thousand combining marks.
const std::string kHeavy = "a" + repeat("\u0301", 1000);

// Every query that reads texts for a prompt hands over the cut text, so no
// prompt (a descriptor's sample, a life-analysis line or sample) can carry
// more of one message.
TEST(MessageTextLimit, EveryPromptReaderGetsTheCutText) {
    testing::TempDir dir;
    testing::ChatDbFixture db(dir.path());
    testing::SharedCacheScope cache;
    const int64_t chat = db.addChat("chat-1", "Friends");
    const int64_t alice = db.addHandle("+15550001111");
    db.addParticipant(chat, alice);
    const std::string pasted = std::string(50'000, 'p');
    const std::string heavy = repeat(kHeavy, 150);  // 300 KB in 150 characters
    for (const auto& [handle, text] : std::vector<std::pair<int64_t, std::string>>{
             {alice, "hi"}, {0, pasted}, {alice, heavy}, {0, heavy}, {alice, "bye"}}) {
        testing::FixtureMessage m;
        m.chatId = chat;
        m.handleId = handle;
        m.fromMe = handle == 0;
        m.text = text;
        db.addMessage(m);
    }
    const std::string cutPasted(20'000, 'p');
    const std::string cutHeavy = repeat(kHeavy, kMessageTextBytes / kHeavy.size());

    std::vector<std::string> read;
    for (const auto& sender : PersonalityStatsRepository::messagesBySender(chat, 100, db.source()))
        read.insert(read.end(), sender.texts.begin(), sender.texts.end());
    for (const auto& sent : PersonalityStatsRepository::yourSentMessages(db.source()))
        read.push_back(sent.text);
    for (const std::string& text : read) {
        EXPECT_LE(text.size(), kMessageTextBytes);
        EXPECT_TRUE(text.size() < 10 || text == cutPasted || text == cutHeavy) << text.size();
    }
    EXPECT_EQ(read.size(), 5u + 2u);

    // A transcript line keeps 120 characters: without the cut, 240 KB here.
    for (const auto& snippet :
         PersonalityStatsRepository::conversationSnippets(testing::sharedNames(), db.source())) {
        EXPECT_LE(snippet.text.size(), 2 * kMessageTextBytes + 1'000);
    }
}

}  // namespace
}  // namespace vibeloom
