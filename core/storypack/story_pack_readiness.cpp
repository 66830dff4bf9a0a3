/*
 * Tells from one payload snapshot whether a pack can be built now or the chosen period is empty.
 * Both answers need every kind ranked and differ on whether the message share is empty, so they
 * are never true together.
 */
#include "storypack/story_pack_readiness.h"

#include <algorithm>

namespace vibeloom::inline storypack {

namespace {

// Only the key is looked up, so a kind ranked with no rows passes, and an empty kinds list passes
// too.
bool everyKindRankedBothWays(const SharePackPayload& payload, std::span<const ReactionKind> kinds) {
    return std::all_of(kinds.begin(), kinds.end(), [&payload](ReactionKind kind) {
        return payload.givenRatiosByKind.contains(kind) &&
               payload.receivedRatiosByKind.contains(kind);
    });
}

}  // namespace

bool hasBaseStats(const SharePackPayload& payload, std::span<const ReactionKind> kinds) {
    return !payload.messageShare.empty() && everyKindRankedBothWays(payload, kinds);
}

bool isEmptyPeriod(const SharePackPayload& payload, std::span<const ReactionKind> kinds) {
    // An all-time payload with no share fails here and in hasBaseStats, so it counts as neither
    // empty nor ready.
    return !payload.period.isAllTime() && payload.messageShare.empty() &&
           everyKindRankedBothWays(payload, kinds);
}

bool isReadyToRender(const SharePackPayload& payload, std::span<const ReactionKind> kinds,
                     bool advancedTimeoutFired) {
    return hasBaseStats(payload, kinds) && (payload.advancedStatsLoaded || advancedTimeoutFired);
}

}  // namespace vibeloom::inline storypack
