#include "storypack/story_pack_readiness.h"

#include <algorithm>

namespace vibeloom::storypack {

bool hasBaseStats(const SharePackPayload& payload, std::span<const ReactionKind> kinds) {
    if (payload.messageShare.empty()) return false;
    return std::all_of(kinds.begin(), kinds.end(), [&payload](ReactionKind kind) {
        return payload.givenRatiosByKind.contains(kind) &&
               payload.receivedRatiosByKind.contains(kind);
    });
}

bool isReadyToRender(const SharePackPayload& payload, std::span<const ReactionKind> kinds,
                     bool advancedTimeoutFired) {
    return hasBaseStats(payload, kinds) && (payload.advancedStatsLoaded || advancedTimeoutFired);
}

}  // namespace vibeloom::storypack
