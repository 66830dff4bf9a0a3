#pragma once
// The fixed shape of every story pack: page size, which reaction kinds get a
// page and in which order, and how many advanced pages there are.
#include <array>
#include <cstddef>

#include "stats/reaction_kind.h"

namespace vibeloom::inline storypack {

struct StorySize {
    int width = 0;
    int height = 0;
    friend bool operator==(const StorySize&, const StorySize&) = default;
};

// Pixels as well as points: pages are rendered at scale 1.
inline constexpr StorySize storySize{1080, 1920};

// The detail screen's section order, not the kinds' declaration order.
inline constexpr std::array<ReactionKind, 6> kinds = reaction_kind::displayOrder;

inline constexpr int advancedPageCount = 1;

// The count shown to the user: cover + advanced pages + one per kind.
constexpr int pageCount(std::size_t kindCount) {
    return 1 + advancedPageCount + static_cast<int>(kindCount);
}

}  // namespace vibeloom::inline storypack
