/*
 * Turns counts, days, durations and the weekday-by-hour heatmap into the short texts of the
 * reports. The heatmap is scaled to its own busiest cell, so shades compare hours within one
 * report and not between reports.
 */
#include "cli/report_text.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "text/unicode_text.h"

namespace vibeloom::cli {
namespace {

char32_t shade(int64_t count, int64_t busiest) {
    static constexpr char32_t kShades[] = {U'\u00B7', U'\u2591', U'\u2592', U'\u2593', U'\u2588'};
    if (count == 0 || busiest == 0)
        return kShades[0];
    // Nonzero counts fall into four bands, and subtracting 1 keeps an exact quarter in the lower
    // one. With a busiest cell of 8, counts 1-2, 3-4, 5-6 and 7-8 give indexes 1 to 4.
    return kShades[1 + std::min<int64_t>(3, (count * 4 - 1) / busiest)];
}

}  // namespace

std::string counted(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string daysText(int64_t days) {
    return counted(days, "day", "days");
}

std::string busiestText(const BusiestDay& day) {
    return day.date.isoText() + " (" + counted(day.messages, "message", "messages") + ")";
}

std::string durationText(double seconds) {
    std::ostringstream out;
    // Seconds and minutes are rounded to whole numbers, hours to one decimal: 90 gives "2 min" and
    // 5400 gives "1.5 h".
    if (seconds < 60)
        out << std::llround(seconds) << " s";
    else if (seconds < 3600)
        out << std::llround(seconds / 60) << " min";
    else
        out << std::fixed << std::setprecision(1) << seconds / 3600 << " h";
    return out.str();
}

int64_t busiestCell(const ChatActivity::Heatmap& heatmap) {
    int64_t busiest = 0;
    // Dereferencing max_element needs at least one cell in each row.
    for (const auto& day : heatmap)
        busiest = std::max(busiest, *std::max_element(day.begin(), day.end()));
    return busiest;
}

std::string heatmapRows(const ChatActivity::Heatmap& heatmap) {
    static constexpr const char* kWeekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const int64_t busiest = busiestCell(heatmap);
    // Seven leading spaces match the two spaces, three-letter weekday and two spaces before each
    // row's first cell, so 6, 12 and 18 stand above their hours.
    std::string out = "       0     6     12    18\n";
    for (size_t weekday = 0; weekday < heatmap.size(); ++weekday) {
        out += "  ";
        out += kWeekdays[weekday];
        out += "  ";
        for (int64_t count : heatmap[weekday]) text::appendCodePoint(out, shade(count, busiest));
        out += "\n";
    }
    return out;
}

}  // namespace vibeloom::cli
