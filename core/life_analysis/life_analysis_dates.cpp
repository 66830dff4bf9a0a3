#include "life_analysis/life_analysis_dates.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>
#include <stdexcept>
#include <string_view>

namespace vibeloom::inline life_analysis {
namespace {

double toMillis(Instant date) {
    return date.time_since_epoch().count() * 1000.0;
}

// The formatter and calendar are costly to build and not shareable between
// threads, so each thread keeps one and rebuilds it only when the user's
// time zone or locale changed since.
struct LabelTools {
    std::unique_ptr<icu::TimeZone> zone;
    std::string locale;
    std::unique_ptr<icu::Calendar> calendar;
    std::unique_ptr<icu::SimpleDateFormat> monthYear;
};

void rebuild(LabelTools& tools, std::unique_ptr<icu::TimeZone> zone) {
    const icu::Locale& locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(*zone, locale, status));
    // With a length: ICU 76 makes a bare literal a u16string_view, which a
    // libc++ build cannot link against Debian's libstdc++-built ICU.
    auto monthYear = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"MMM yyyy", -1),
                                                             locale, status);
    if (U_FAILURE(status) || !calendar)
        throw std::runtime_error("ICU date formatting unavailable");
    monthYear->setTimeZone(*zone);
    tools.calendar = std::move(calendar);
    tools.monthYear = std::move(monthYear);
    tools.locale = locale.getName();
    tools.zone = std::move(zone);
}

LabelTools& labelTools() {
    thread_local LabelTools tools;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    if (!tools.zone || *tools.zone != *zone ||
        tools.locale != icu::Locale::getDefault().getName()) {
        rebuild(tools, std::move(zone));
    }
    return tools;
}

}  // namespace

std::string monthYearLabel(Instant date) {
    icu::UnicodeString label;
    labelTools().monthYear->format(toMillis(date), label);
    std::string out;
    label.toUTF8String(out);
    return out;
}

std::string quarterLabel(Instant date) {
    // The calendar is shared by all calls on this thread and keeps its last time, so it has to be
    // set before any field is read.
    icu::Calendar& calendar = *labelTools().calendar;
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(toMillis(date), status);
    const int32_t month = calendar.get(UCAL_MONTH, status);  // 0 for the first month
    const int32_t year = calendar.get(UCAL_YEAR, status);
    if (U_FAILURE(status))
        throw std::runtime_error("ICU cannot place the date in the calendar");
    // Integer division groups the months in threes: month 6 gives 6 / 3 + 1 = 3, and month 11
    // gives 11 / 3 + 1 = 4.
    return "Q" + std::to_string(month / 3 + 1) + " " + std::to_string(year);
}

// Both ends are written even when they fall in the same month, as in "Mar 2021 – Mar 2021".
std::string dateRangeText(Instant first, Instant last) {
    return monthYearLabel(first) + " \u2013 " + monthYearLabel(last);
}

}  // namespace vibeloom::inline life_analysis
