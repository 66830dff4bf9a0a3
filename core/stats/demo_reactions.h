#pragma once
// The demo chat's reactions (chat id -1), typed by reaction kind.
#include <string_view>
#include <vector>

#include "demo/demo_data.h"
#include "stats/reaction_kind.h"

namespace vibeloom::inline stats {

struct DemoReaction {
    std::string_view reactor;
    std::string_view target;
    ReactionKind kind;
    int count;
};

struct DemoLaughLink {
    std::string_view from;
    std::string_view to;
    int count;
};

// 48 entries, summing to 734.
const std::vector<DemoReaction>& demoReactions();
// The laughed entries, in table order.
const std::vector<DemoLaughLink>& demoLaughLinks();
int demoTotalReactions();

}  // namespace vibeloom::inline stats
