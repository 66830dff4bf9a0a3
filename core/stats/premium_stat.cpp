/*
 * Builds verdicts and maps their kinds to text. The returned views point at string literals, so
 * they stay valid for the whole run.
 */
#include "stats/premium_stat.h"

#include "text/uuid.h"

namespace vibeloom::inline stats {

// Two calls with the same arguments give different ids, so compare kind and subtitle to tell
// whether verdicts say the same.
PremiumStat PremiumStat::make(Kind kind, std::string subtitle, double score) {
    return PremiumStat{text::makeUuid(), kind, std::string(titleOf(kind)), std::move(subtitle),
                       score};
}

std::string_view PremiumStat::titleOf(Kind kind) {
    // There is no default case, which lets compilers warn when a new kind lacks a title. The empty
    // text after the switch is reached only by a value outside the enum.
    switch (kind) {
        case Kind::biggestGlazer:
            return "Biggest Glazer";
        case Kind::biggestMutualGlazer:
            return "Biggest Mutual Glazers";
        case Kind::reactionKing:
            return "Reaction King/Queen";
        case Kind::mostIgnored:
            return "Most Ignored";
        case Kind::reactionPersonality:
            return "Reaction Personality";
        case Kind::silentWatcher:
            return "Silent Watcher";
    }
    return "";
}

std::string_view PremiumStat::nameOf(Kind kind) {
    // These strings mirror the enumerators, not the titles: biggestMutualGlazer is singular here
    // but titled "Biggest Mutual Glazers". Changing one changes the machine-readable output.
    switch (kind) {
        case Kind::biggestGlazer:
            return "biggestGlazer";
        case Kind::biggestMutualGlazer:
            return "biggestMutualGlazer";
        case Kind::reactionKing:
            return "reactionKing";
        case Kind::mostIgnored:
            return "mostIgnored";
        case Kind::reactionPersonality:
            return "reactionPersonality";
        case Kind::silentWatcher:
            return "silentWatcher";
    }
    return "";
}

}  // namespace vibeloom::inline stats
