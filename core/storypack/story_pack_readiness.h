#pragma once
// When a pack may be built from a payload snapshot.
#include <span>

#include "stats/reaction_kind.h"
#include "storypack/share_pack_payload.h"

namespace vibeloom::inline storypack {

// The message share is non-empty and every kind has been ranked both ways
// (present as a key in both maps, possibly with no rows).
bool hasBaseStats(const SharePackPayload& payload, std::span<const ReactionKind> kinds);

// Base statistics complete, and the advanced ones either arrived or are no
// longer waited for (advancedTimeoutFired: the share sheet's timer ran out).
bool isReadyToRender(const SharePackPayload& payload, std::span<const ReactionKind> kinds,
                     bool advancedTimeoutFired);

// A chosen period with no messages: every kind has been ranked, yet nobody
// has a share, so waiting longer will not make a pack.
bool isEmptyPeriod(const SharePackPayload& payload, std::span<const ReactionKind> kinds);

}  // namespace vibeloom::inline storypack
