#pragma once
// Which pages a pack has, in which order, with which inputs, file names and
// progress texts.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "stats/premium_stat.h"
#include "stats/reaction_kind.h"
#include "stats/stats_rows.h"
#include "storypack/share_pack_payload.h"

namespace vibeloom::inline storypack {

enum class StoryPageType { cover, advanced, reaction };

// Everything one page view draws from.
struct StoryPage {
    StoryPageType type = StoryPageType::cover;
    std::optional<ReactionKind> kind;  // reaction pages only
    int number = 0;                    // 1-based position in the pack
    std::string fileName;              // stem + "-NN-Name.png"
    std::string progressText;          // shown before the page is rendered

    std::string chatTitle;               // as drawn
    std::string periodLabel;             // cover; empty for all time
    int64_t totalMessages = 0;           // cover
    int64_t totalReactions = 0;          // cover
    std::vector<ShareRow> messageShare;  // cover
    std::vector<PremiumStat> stats;      // advanced
    std::vector<RatioRow> given;         // reaction, at most rankingRowLimit
    std::vector<RatioRow> received;      // reaction, at most rankingRowLimit
};

inline constexpr std::size_t rankingRowLimit = 10;
inline constexpr const char* doneProgressText = "Done.";

// Cover, advanced, then one reaction page per kind in the given order.
std::vector<StoryPage> makePagePlan(const SharePackPayload& payload,
                                    std::span<const ReactionKind> kinds);

}  // namespace vibeloom::inline storypack
