/*
 * Turns the reaction codes 2000 to 2005 into a typed enum and back, and gives a kind its emoji and
 * English label. Codes read from a store enter through fromRawValue, which turns away anything
 * else, so later code can switch on the kind or use it as a map key without checking again.
 */
#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace vibeloom::inline stats {

// The six tapback kinds; the value is the associated_message_type code.
enum class ReactionKind : int {
    loved = 2000,
    liked = 2001,
    disliked = 2002,
    laughed = 2003,
    emphasized = 2004,
    questioned = 2005,
};

namespace reaction_kind {

// Ascending code order, unlike displayOrder below.
inline constexpr std::array<ReactionKind, 6> allCases = {
    ReactionKind::loved,   ReactionKind::liked,      ReactionKind::disliked,
    ReactionKind::laughed, ReactionKind::emphasized, ReactionKind::questioned,
};

// The order kinds are shown and queried in everywhere.
inline constexpr std::array<ReactionKind, 6> displayOrder = {
    ReactionKind::laughed,    ReactionKind::liked,      ReactionKind::loved,
    ReactionKind::emphasized, ReactionKind::questioned, ReactionKind::disliked,
};

constexpr int rawValue(ReactionKind kind) {
    return static_cast<int>(kind);
}

// The parameter is wider than int, so a 64-bit column value is range-checked before it is
// narrowed: 2003 gives laughed, while 1999 and 2006 give nullopt.
constexpr std::optional<ReactionKind> fromRawValue(long long code) {
    if (code < 2000 || code > 2005)
        return std::nullopt;
    return static_cast<ReactionKind>(code);
}

constexpr std::string_view emoji(ReactionKind kind) {
    switch (kind) {
        case ReactionKind::loved:
            return "\u2764\uFE0F";
        case ReactionKind::liked:
            return "\U0001F44D";
        case ReactionKind::disliked:
            return "\U0001F44E";
        case ReactionKind::laughed:
            return "\U0001F602";
        case ReactionKind::emphasized:
            return "\u203C\uFE0F";
        case ReactionKind::questioned:
            return "\u2753";
    }
    // Reached only by a value that is none of the enumerators, which a cast from int can produce.
    return "";
}

constexpr std::string_view label(ReactionKind kind) {
    switch (kind) {
        case ReactionKind::loved:
            return "Love";
        case ReactionKind::liked:
            return "Like";
        case ReactionKind::disliked:
            return "Dislike";
        case ReactionKind::laughed:
            return "Haha";
        case ReactionKind::emphasized:
            return "Emphasize";
        case ReactionKind::questioned:
            return "Question";
    }
    return "";
}

}  // namespace reaction_kind
}  // namespace vibeloom::inline stats

// Hashes the numeric code, so equal kinds hash equally, as unordered containers require.
template <>
struct std::hash<vibeloom::ReactionKind> {
    size_t operator()(vibeloom::ReactionKind kind) const noexcept {
        return std::hash<int>()(static_cast<int>(kind));
    }
};
