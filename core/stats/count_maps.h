#pragma once
// The per-chat maps the statistics pass around. Members are keyed by display
// name, so maps from different queries of one chat join by name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "stats/reaction_kind.h"

namespace vibeloom::inline stats {

// Lets maps keyed by std::string be searched with a std::string_view.
struct TransparentStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>()(text);
    }
};

// member name -> count
using CountsByName = std::unordered_map<std::string, int64_t>;
// kind -> (member name -> count)
using CountsByKind = std::unordered_map<ReactionKind, CountsByName>;
// member name -> (kind -> count)
using KindCountsByName = std::unordered_map<std::string, std::unordered_map<ReactionKind, int64_t>>;
// candidate guid -> display name of the message's sender
using SendersByGuid =
    std::unordered_map<std::string, std::string, TransparentStringHash, std::equal_to<>>;

}  // namespace vibeloom::inline stats
