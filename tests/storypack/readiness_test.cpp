/*
 * Checks when a payload holds enough to draw the story pages. The base statistics need a share row
 * and, for each requested kind, an entry in both the given and the received map. Rendering also
 * needs the advanced statistics or a timeout that has fired, and the timeout makes up for nothing
 * else. A last test fixes the page size, the order of the kinds and the page count.
 */
#include <gtest/gtest.h>

#include "storypack/story_pack_config.h"
#include "storypack/story_pack_readiness.h"

namespace vibeloom::inline storypack {
namespace {

enum class Maps { none, givenOnly, both, bothButOneKindMissingReceived };

SharePackPayload payloadWith(bool share, Maps maps, bool advancedLoaded) {
    SharePackPayload payload;
    if (share)
        payload.messageShare = {makeShareRow("Ann", 10, 1.0)};
    for (ReactionKind kind : kinds) {
        // An empty list is enough: readiness asks whether a kind was computed, not whether it has
        // rows.
        if (maps != Maps::none)
            payload.givenRatiosByKind[kind] = {};
        // One gap among the kinds must count as not ready, so disliked, the last of them, is left
        // out.
        if (maps == Maps::both ||
            (maps == Maps::bothButOneKindMissingReceived && kind != ReactionKind::disliked))
            payload.receivedRatiosByKind[kind] = {};
    }
    payload.advancedStatsLoaded = advancedLoaded;
    return payload;
}

TEST(Readiness, BaseStatsAndRenderReadinessTable) {
    struct Case {
        const char* name;
        bool share;
        Maps maps;
        bool advancedLoaded;
        bool timeoutFired;
        bool base;
        bool ready;
    };
    // The timeout has fired in all the rows without base statistics, and they still must not be
    // ready.
    const std::vector<Case> cases = {
        {"everything", true, Maps::both, true, false, true, true},
        {"advanced still loading", true, Maps::both, false, false, true, false},
        {"advanced timed out", true, Maps::both, false, true, true, true},
        {"no share yet", false, Maps::both, true, true, false, false},
        {"no rankings yet", true, Maps::none, true, true, false, false},
        {"only given rankings", true, Maps::givenOnly, true, true, false, false},
        {"one kind without received", true, Maps::bothButOneKindMissingReceived, true, true, false,
         false},
    };
    for (const Case& c : cases) {
        const SharePackPayload payload = payloadWith(c.share, c.maps, c.advancedLoaded);
        EXPECT_EQ(hasBaseStats(payload, kinds), c.base) << c.name;
        EXPECT_EQ(isReadyToRender(payload, kinds, c.timeoutFired), c.ready) << c.name;
    }
}

TEST(Readiness, NoKindsNeedOnlyTheShare) {
    const SharePackPayload payload = payloadWith(true, Maps::none, false);
    // With no kinds there is no map entry to miss, so the share alone decides.
    EXPECT_TRUE(hasBaseStats(payload, std::span<const ReactionKind>{}));
    EXPECT_FALSE(
        hasBaseStats(payloadWith(false, Maps::none, false), std::span<const ReactionKind>{}));
}

TEST(StoryPackConfig, FixedShape) {
    EXPECT_EQ(storySize, (StorySize{1080, 1920}));
    EXPECT_EQ(kinds.front(), ReactionKind::laughed);
    EXPECT_EQ(kinds.back(), ReactionKind::disliked);
    // Six kinds and the two fixed pages, cover and advanced, make 8.
    EXPECT_EQ(pageCount(kinds.size()), 8);
}

}  // namespace
}  // namespace vibeloom::inline storypack
