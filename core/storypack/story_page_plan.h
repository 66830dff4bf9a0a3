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

enum class StoryPageType { cover, advanced, reaction, year };

// One line of a year page: a label, its figure, and a bar of `fraction`
// (0...1; 0 draws no bar).
struct StoryBarRow {
    std::string label;
    std::string value;
    double fraction = 0;

    bool operator==(const StoryBarRow&) const = default;
};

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

    std::string symbol;             // year: one emoji
    std::string title;              // year
    std::string headline;           // year: the page's one big line, may be empty
    std::vector<StoryBarRow> bars;  // year; none shows "Not enough data yet"
    bool emojiLabels = false;       // year: the headline and labels are emoji
};

inline constexpr std::size_t rankingRowLimit = 10;
inline constexpr const char* doneProgressText = "Done.";

// Cover, advanced, then one reaction page per kind in the given order.
std::vector<StoryPage> makePagePlan(const SharePackPayload& payload,
                                    std::span<const ReactionKind> kinds);

}  // namespace vibeloom::inline storypack
