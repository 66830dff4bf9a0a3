/*
 * Holds the demo chat's reactions as one fixed table and derives the laugh links and the total
 * from it, so the three answers cannot drift apart. The table and the links are built once, on
 * first use, and handed out by const reference; the total is summed anew on each call. Names are
 * string views into the demo member constants, so neither list owns its text.
 */
#include "stats/demo_reactions.h"

namespace vibeloom::inline stats {

using namespace demo::members;

const std::vector<DemoReaction>& demoReactions() {
    using K = ReactionKind;
    // One row is one (reactor, target, kind) combination with its count, and no combination
    // appears twice. {M1, M2, laughed, 300} stands for 300 laughs by M1 at messages of M2, not for
    // 300 rows.
    static const std::vector<DemoReaction> reactions = {
        {M1, M2, K::laughed, 300},   {M1, M5, K::laughed, 2},     {M1, M4, K::laughed, 1},
        {M1, M3, K::laughed, 1},     {M3, M4, K::laughed, 20},    {M4, M3, K::laughed, 22},
        {M2, M1, K::laughed, 80},    {M2, M5, K::laughed, 5},     {M2, M4, K::laughed, 2},
        {M4, M1, K::laughed, 3},     {M4, M2, K::laughed, 1},     {M3, M1, K::laughed, 15},
        {M3, M2, K::laughed, 2},     {M5, M1, K::laughed, 25},    {M5, M2, K::laughed, 3},
        {M6, M1, K::laughed, 12},    {M6, M8, K::laughed, 1},     {M8, M1, K::laughed, 8},
        {M8, M6, K::laughed, 1},     {M7, M1, K::laughed, 6},     {M7, M5, K::laughed, 1},
        {M11, M1, K::laughed, 4},    {M11, M5, K::laughed, 1},    {M10, M1, K::laughed, 10},
        {M10, M5, K::laughed, 1},    {M12, M4, K::laughed, 1},    {M12, M1, K::laughed, 3},
        {M9, M1, K::laughed, 7},     {M9, M8, K::laughed, 1},     {M1, M2, K::loved, 40},
        {M2, M1, K::loved, 35},      {M4, M3, K::loved, 15},      {M3, M4, K::loved, 12},
        {M1, M4, K::liked, 20},      {M4, M1, K::liked, 8},       {M3, M2, K::liked, 15},
        {M2, M3, K::liked, 10},      {M1, M5, K::emphasized, 12}, {M5, M1, K::emphasized, 8},
        {M3, M6, K::emphasized, 6},  {M5, M9, K::liked, 2},       {M6, M5, K::liked, 2},
        {M7, M5, K::liked, 1},       {M11, M5, K::liked, 1},      {M10, M1, K::emphasized, 3},
        {M12, M1, K::questioned, 2}, {M5, M1, K::disliked, 2},    {M1, M5, K::disliked, 1},
    };
    return reactions;
}

const std::vector<DemoLaughLink>& demoLaughLinks() {
    // Initializing through a lambda fills the list before anyone can see it. Calling
    // demoReactions() inside builds the table first if needed, so neither function has to be
    // called before the other. 29 of the 48 rows pass the filter.
    static const std::vector<DemoLaughLink> links = [] {
        std::vector<DemoLaughLink> out;
        for (const auto& r : demoReactions()) {
            if (r.kind == ReactionKind::laughed)
                out.push_back({r.reactor, r.target, r.count});
        }
        return out;
    }();
    return links;
}

int demoTotalReactions() {
    int total = 0;
    for (const auto& r : demoReactions()) total += r.count;
    return total;
}

}  // namespace vibeloom::inline stats
