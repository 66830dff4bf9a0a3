#pragma once
// Finding the message a reaction points at: its associated guid carries the
// target's guid behind a "p:<part>/" or "bp:" prefix.
#include <string>
#include <string_view>
#include <vector>

#include "stats/count_maps.h"

namespace vibeloom::inline stats::target_guid {

// text without leading and trailing white space and newlines (Unicode sense).
std::string_view trimmed(std::string_view text);

// Calls visit(candidate) for each string that may equal the target's guid,
// in the order they are tried, until visit returns true. Repeats are not
// removed: a lookup that missed once misses again. Allocates nothing.
template <typename Visit>
void forEachCandidate(std::string_view text, Visit&& visit) {
    const std::string_view t = trimmed(text);
    if (t.empty())
        return;
    bool stopped = false;
    auto add = [&](std::string_view piece) {
        if (stopped)
            return;
        piece = trimmed(piece);
        if (!piece.empty())
            stopped = visit(piece);
    };
    auto addAfterLastSlash = [&](std::string_view s) {
        if (const auto slash = s.rfind('/'); slash != std::string_view::npos)
            add(s.substr(slash + 1));
    };
    const bool part = t.starts_with("p:");
    const bool bodyPart = t.starts_with("bp:");
    add(t);
    if (part)
        add(t.substr(2));
    if (bodyPart)
        add(t.substr(3));
    addAfterLastSlash(t);
    if (part) {
        add(t.substr(2));
        addAfterLastSlash(t.substr(2));
    }
    if (bodyPart) {
        add(t.substr(3));
        addAfterLastSlash(t.substr(3));
    }
}

// The candidates in order, each kept once (first occurrence).
std::vector<std::string> candidates(std::string_view text);

// Records name for every candidate of a message guid not already present,
// so the first message recorded (the newest) wins a shared candidate.
void addSender(SendersByGuid& senders, std::string_view guid, const std::string& name);

// The sender of the first candidate found, or nullptr when none is.
const std::string* findSender(const SendersByGuid& senders, std::string_view associatedGuid);

}  // namespace vibeloom::inline stats::target_guid
