#pragma once
// The model's answer to the life-analysis prompt, split at its five
// bracketed headers.
#include <optional>
#include <string>
#include <string_view>

namespace vibeloom::inline life_analysis {

struct LifeAnalysisSections {
    std::string archetype;
    std::string personality;
    std::string timeline;
    std::string foresight;
    std::string patterns;
};

// The text after the first "[name]" up to the first "[nextName]" after it, or
// to the end when nextName is absent or not found there, trimmed of white
// space and line breaks; empty when "[name]" does not occur. Headers match
// exactly, case included.
std::string extractSection(std::string_view answer, std::string_view name,
                           std::optional<std::string_view> nextName = std::nullopt);

// ARCHETYPE up to PERSONALITY, PERSONALITY up to TIMELINE, TIMELINE up to
// FORESIGHT, FORESIGHT up to PATTERNS, PATTERNS to the end.
LifeAnalysisSections parseLifeAnalysisSections(std::string_view answer);

}  // namespace vibeloom::inline life_analysis
