#pragma once
// Which of a time period's snippets become its samples: the best of every
// week first, so that a busy week cannot crowd out the rest of the period.
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "store/messages_store.h"

namespace vibeloom::inline life_analysis {

inline constexpr size_t kSamplesPerPeriod = 20;

struct ScoredSnippet {
    size_t index = 0;  // position among the period's candidates, from 0
    std::string_view text;
    Instant date;
    double score = 0;
    int week = 0;  // calendar year × 100 + week of year
};

// Positions (into candidates, which are in date order) of the samples, best
// score first, equal scores in date order: the best and second best of every
// week, topped up to 20 with the best of the rest, and of those the best 20.
std::vector<size_t> samplePositions(std::span<const ScoredSnippet> candidates);

}  // namespace vibeloom::inline life_analysis
