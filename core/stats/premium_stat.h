#pragma once
// One advanced verdict about a chat.
#include <array>
#include <string>
#include <string_view>

namespace vibeloom::inline stats {

struct PremiumStat {
    // Declaration order is the order the verdicts are computed and shown in.
    enum class Kind {
        biggestGlazer,
        biggestMutualGlazer,
        reactionKing,
        mostIgnored,
        reactionPersonality,
        silentWatcher,
    };
    static constexpr std::array<Kind, 6> allKinds = {
        Kind::biggestGlazer, Kind::biggestMutualGlazer, Kind::reactionKing,
        Kind::mostIgnored,   Kind::reactionPersonality, Kind::silentWatcher,
    };

    std::string id;  // fresh per value; identity only
    Kind kind = Kind::biggestGlazer;
    std::string title;
    std::string subtitle;  // the verdict, or the not-enough-data text
    double score = 0;      // 0 for a not-enough-data verdict; never shown

    // A verdict with a fresh id and the kind's title.
    static PremiumStat make(Kind kind, std::string subtitle, double score);

    static std::string_view titleOf(Kind kind);
    // The case name, e.g. "biggestGlazer" (for machine-readable output).
    static std::string_view nameOf(Kind kind);
};

}  // namespace vibeloom::inline stats
