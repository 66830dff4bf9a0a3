/*
 * Pins down the built-in demo data, whose tables for members, messages, reactions, chat and
 * profiles have to agree with each other. The expected numbers are written out here, so a change
 * to a table must be matched in these tests. Fixed values are compared exactly, while values drawn
 * at random are checked only for their range or for being different.
 */
#include <gtest/gtest.h>

#include <set>

#include "demo/demo_data.h"
#include "personality/demo_profiles.h"
#include "stats/demo_reactions.h"
#include "store/demo_chat_thread.h"
#include "support/fake_address_book.h"

namespace vibeloom {
namespace {

TEST(DemoData, TablesHoldTheirTotals) {
    EXPECT_EQ(demo::demoRoster().size(), 12u);
    EXPECT_EQ(demo::demoTotalMessages(), 847);
    EXPECT_EQ(stats::demoTotalReactions(), 734);
    EXPECT_EQ(stats::demoReactions().size(), 48u);
    EXPECT_EQ(stats::demoLaughLinks().size(), 29u);

    // The six sums add up to the 734 reactions expected above: 539 + 102 + 59 + 29 + 3 + 2. A kind
    // missing from the table reads as 0 and fails its check.
    std::map<ReactionKind, int> byKind;
    for (const auto& r : stats::demoReactions()) byKind[r.kind] += r.count;
    EXPECT_EQ(byKind[ReactionKind::laughed], 539);
    EXPECT_EQ(byKind[ReactionKind::loved], 102);
    EXPECT_EQ(byKind[ReactionKind::liked], 59);
    EXPECT_EQ(byKind[ReactionKind::emphasized], 29);
    EXPECT_EQ(byKind[ReactionKind::disliked], 3);
    EXPECT_EQ(byKind[ReactionKind::questioned], 2);
}

TEST(DemoData, HandlesAreDistinctInternationalNumbersOfTheMembers) {
    // Sets drop duplicates, so reaching 12 handles proves that no two members share one.
    std::set<std::string_view> handles, names;
    for (const auto& [handle, name] : demo::demoHandleMap()) {
        handles.insert(handle);
        names.insert(name);
        EXPECT_EQ(handle[0], '+');
        // The length includes the plus sign, so 11 to 13 characters mean 10 to 12 digits.
        EXPECT_GE(handle.size(), 11u);
        EXPECT_LE(handle.size(), 13u);
        EXPECT_EQ(handle.find_first_not_of("0123456789", 1), std::string_view::npos);
    }
    EXPECT_EQ(handles.size(), 12u);
    EXPECT_EQ(names,
              std::set<std::string_view>(demo::demoRoster().begin(), demo::demoRoster().end()));
}

TEST(DemoData, ChatThreadIsTitledByItsName) {
    testing::SharedCacheScope scope;
    const ChatThread chat = store::demoChatThread();
    EXPECT_EQ(chat.id, -1);
    EXPECT_EQ(chat.chatIdentifier, "demo-world-leaders-summit");
    EXPECT_EQ(chat.title(testing::sharedNames()), "World Leaders Summit \U0001F30D");
    EXPECT_EQ(chat.messageCount, 847);
    EXPECT_EQ(chat.participantCount, 12);
    EXPECT_EQ(chat.participantHandles.size(), 12u);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(chat.searchIndex.rfind(
                  "world leaders summit world leaders summit demo world leaders summit", 0),
              0u);
}

TEST(DemoData, ProfilesAreFixedButCountsAndIdsAreDrawnAnew) {
    const auto first = personality::demoPersonalityProfiles();
    const auto second = personality::demoPersonalityProfiles();
    ASSERT_EQ(first.size(), 6u);
    const auto& roster = demo::demoRoster();
    // The profiles follow an order of their own, given here as positions in the roster.
    const std::vector<std::string_view> order = {roster[0], roster[2],  roster[5],
                                                 roster[3], roster[10], roster[4]};
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, order[i]);
        EXPECT_GE(first[i].messageCount, 50);
        EXPECT_LE(first[i].messageCount, 500);
        // Ids can be compared between the two calls, but counts cannot, since two draws from 50 to
        // 500 may be equal.
        EXPECT_NE(first[i].id, second[i].id);
    }
    EXPECT_DOUBLE_EQ(first[0].expressiveness, 0.72);
    EXPECT_DOUBLE_EQ(first[5].verbosity, 0.81);
    EXPECT_NE(first[3].descriptor.find("cryptic \u2014 short"), std::string::npos);
}

}  // namespace
}  // namespace vibeloom
