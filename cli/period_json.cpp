/*
 * Builds a period's JSON object with its keys in fixed order and both bounds as UTC text.
 */
#include "cli/period_json.h"

#include "cli/period_option.h"

namespace vibeloom::cli {

nlohmann::ordered_json periodJson(const StatsPeriod& period) {
    return {{"kind", periodKindName(period)},
            {"label", period.label()},
            {"from", isoUtc(period.from)},
            {"to", isoUtc(period.to)}};
}

}  // namespace vibeloom::cli
