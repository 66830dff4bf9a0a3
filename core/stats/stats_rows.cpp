/*
 * Builds ranking rows by value, stamping each with a newly made UUID, so equal arguments still
 * give separate rows.
 */
#include "stats/stats_rows.h"

#include "text/uuid.h"

namespace vibeloom::inline stats {

ShareRow makeShareRow(std::string name, int64_t messages, double share) {
    return ShareRow{text::makeUuid(), std::move(name), messages, share};
}

RatioRow makeRatioRow(std::string name, int64_t numerator, int64_t denominator,
                      std::string numeratorLabel) {
    // Both counts become double first, since integer division would turn 3 / 4 into 0 rather than
    // 0.75.
    const double ratio =
        denominator >= 1 ? static_cast<double>(numerator) / static_cast<double>(denominator) : 0.0;
    return RatioRow{text::makeUuid(),          std::move(name), numerator, denominator, ratio,
                    std::move(numeratorLabel), "msgs"};
}

}  // namespace vibeloom::inline stats
