/*
 * Cuts the model's answer into five parts at their bracketed headers. Each part is searched for
 * from the start of the answer, so a missing header empties its own part and lets the one before
 * run on to the end.
 */
#include "life_analysis/life_analysis_sections.h"

#include "text/unicode_text.h"

namespace vibeloom::inline life_analysis {

std::string extractSection(std::string_view answer, std::string_view name,
                           std::optional<std::string_view> nextName) {
    const std::string header = "[" + std::string(name) + "]";
    const size_t headerAt = answer.find(header);
    if (headerAt == std::string_view::npos)
        return {};
    const size_t start = headerAt + header.size();
    size_t end = answer.size();
    if (nextName) {
        // Searching from `start` passes over a next header standing earlier in the answer, so
        // `end` cannot fall below `start`.
        const size_t nextAt = answer.find("[" + std::string(*nextName) + "]", start);
        if (nextAt != std::string_view::npos)
            end = nextAt;
    }
    return text::trimWhitespaceAndNewlines(answer.substr(start, end - start));
}

LifeAnalysisSections parseLifeAnalysisSections(std::string_view answer) {
    return LifeAnalysisSections{
        extractSection(answer, "ARCHETYPE", "PERSONALITY"),
        extractSection(answer, "PERSONALITY", "TIMELINE"),
        extractSection(answer, "TIMELINE", "FORESIGHT"),
        extractSection(answer, "FORESIGHT", "PATTERNS"),
        extractSection(answer, "PATTERNS"),
    };
}

}  // namespace vibeloom::inline life_analysis
