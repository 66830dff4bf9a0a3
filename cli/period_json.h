#pragma once
// The "period" object of the commands' JSON.
#include <nlohmann/json.hpp>

#include "stats/stats_period.h"

namespace vibeloom::cli {

// {"kind", "label", "from", "to"}; print it only for a period other than all time.
nlohmann::ordered_json periodJson(const StatsPeriod& period);

}  // namespace vibeloom::cli
