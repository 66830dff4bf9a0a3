/*
 * Serves the demo chat's fixed tables, each a function-local static built on first use and
 * returned by reference. Entries are views of the header's string literals, so a name taken from
 * them stays valid for the whole run. The name lookup and the message total are worked out from
 * these tables on each call.
 */
#include "demo/demo_data.h"

namespace vibeloom::demo {

using namespace members;

const std::vector<std::string_view>& demoRoster() {
    static const std::vector<std::string_view> roster = {M1, M2, M3, M4,  M5,  M6,
                                                         M7, M8, M9, M10, M11, M12};
    return roster;
}

const std::vector<std::pair<std::string_view, std::string_view>>& demoHandleMap() {
    static const std::vector<std::pair<std::string_view, std::string_view>> handles = {
        {"+12025550101", M1},  {"+442079460102", M2}, {"+74955550103", M3},  {"+861055501040", M4},
        {"+13125550105", M5},  {"+493055501060", M6}, {"+234155501070", M7}, {"+912255501080", M8},
        {"+390655501090", M9}, {"+81355501100", M10}, {"+61255501110", M11}, {"+33155501120", M12},
    };
    return handles;
}

// The match is exact: "+12025550101" gives M1, while the same digits without the plus give
// nullopt.
std::optional<std::string_view> demoNameForHandle(std::string_view handle) {
    for (const auto& [demoHandle, name] : demoHandleMap()) {
        if (demoHandle == handle)
            return name;
    }
    return std::nullopt;
}

const std::vector<std::pair<std::string_view, int>>& demoMessageCounts() {
    static const std::vector<std::pair<std::string_view, int>> counts = {
        {M1, 156}, {M2, 134}, {M3, 89}, {M4, 112}, {M5, 98},  {M6, 76},
        {M7, 54},  {M8, 43},  {M9, 38}, {M10, 29}, {M11, 12}, {M12, 6},
    };
    return counts;
}

int demoTotalMessages() {
    int total = 0;
    for (const auto& entry : demoMessageCounts()) total += entry.second;
    return total;
}

}  // namespace vibeloom::demo
