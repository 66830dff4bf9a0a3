/*
 * Words a period for display and for file names from its kind alone, reading year just for
 * Kind::year and leaving from and to aside.
 */
#include "stats/stats_period.h"

namespace vibeloom::inline stats {

std::string StatsPeriod::label() const {
    switch (kind) {
        case Kind::allTime:
            return {};
        case Kind::year:
            return std::to_string(year);
        case Kind::lastTwelveMonths:
            return "Last 12 months";
    }
    // A value outside the enumerators gets the same empty text as all time.
    return {};
}

std::string StatsPeriod::fileStemSuffix() const {
    switch (kind) {
        case Kind::allTime:
            return {};
        case Kind::year:
            return "-" + std::to_string(year);
        case Kind::lastTwelveMonths:
            return "-last-12-months";
    }
    return {};
}

}  // namespace vibeloom::inline stats
