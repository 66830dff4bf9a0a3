#pragma once
// The date labels of the life analysis, in the user's calendar, time zone and
// locale (ICU's defaults at the time of the call).
#include <string>

#include "store/messages_store.h"

namespace vibeloom::inline life_analysis {

// "MMM yyyy": the abbreviated month name in the user's locale and the year,
// e.g. "Mar 2021" under English.
std::string monthYearLabel(Instant date);

// "Q" + quarter (1 for the first three months) + " " + year, e.g. "Q3 2019".
std::string quarterLabel(Instant date);

// monthYearLabel(first) + " – " + monthYearLabel(last), with an en dash.
std::string dateRangeText(Instant first, Instant last);

}  // namespace vibeloom::inline life_analysis
