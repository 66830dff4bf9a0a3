#pragma once
// Masks a small fixed list of slurs in the conversation lines the life
// analysis quotes to the language model.
#include <string>
#include <string_view>

namespace vibeloom::inline life_analysis {

inline constexpr std::string_view kRedactedMarker = "[redacted]";

// text with every whole-word, case-insensitive match of the seven slur
// patterns replaced by "[redacted]"; text without a match comes back
// unchanged, byte for byte. Thread-safe.
std::string redact(std::string_view text);

// redact(text) appended to out, without a copy when nothing matches.
void appendRedacted(std::string& out, std::string_view text);

}  // namespace vibeloom::inline life_analysis
