/*
 * Builds one fixed YearInMessages from constants, without reading a store or a clock. The monthly
 * counts are the base: their sums become the message totals, and the sent sum is spread over a
 * weekday-by-hour heatmap from which the night share is taken. People, group chats and the
 * remaining totals are written out by hand. The result is made once and shared by reference.
 */
#include "year/demo_year.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "activity/demo_activity.h"
#include "demo/demo_data.h"

namespace vibeloom::inline year {
namespace {

// 2025-01-01 and 2026-01-01, 00:00 UTC.
constexpr double kYearStart = 1735689600;
// The first instant after the year, 31,536,000 seconds or 365 days past the start.
constexpr double kYearEnd = 1767225600;

// These add up to 5934 and the received counts below to 8227. The totals and the heatmap are
// computed from them, so an edit here carries through.
constexpr std::array<int64_t, 12> kSentByMonth{412, 388, 455, 431, 502, 478,
                                               533, 497, 468, 521, 560, 689};
constexpr std::array<int64_t, 12> kReceivedByMonth{598, 541, 622, 610, 701, 655,
                                                   742, 688, 640, 725, 774, 931};

// Messages sent by hour of day and by weekday (Monday first): quiet nights,
// busy evenings, a lively Friday, and late weekend breakfasts.
constexpr std::array<int64_t, 24> kHourWeights{4,  2, 1, 1, 0, 0,  1,  3,  6,  8,  9,  8,
                                               10, 9, 8, 8, 9, 11, 14, 17, 19, 16, 11, 7};
constexpr std::array<int64_t, 7> kWeekdayWeights{9, 8, 9, 10, 13, 12, 10};

// Spreads `total` over the cells in proportion to their weights, the
// remainders to the cells with the largest ones, so the sum stays exact.
activity::ChatActivity::Heatmap spreadSent(int64_t total) {
    struct Cell {
        size_t day, hour;
        int64_t weight;
    };
    std::vector<Cell> cells;
    int64_t weights = 0;
    for (size_t day = 0; day < kWeekdayWeights.size(); ++day)
        for (size_t hour = 0; hour < kHourWeights.size(); ++hour) {
            // Days 5 and 6 are Saturday and Sunday. Saturday at 9 weighs 12 * 8 + 60 = 156 instead
            // of 96.
            const bool brunch = day >= 5 && hour >= 9 && hour < 13;
            cells.push_back(
                {day, hour, kWeekdayWeights[day] * kHourWeights[hour] + (brunch ? 60 : 0)});
            weights += cells.back().weight;
        }
    activity::ChatActivity::Heatmap heatmap{};
    int64_t placed = 0;
    for (const Cell& cell : cells) {
        // Rounds down. The weights sum to 13402, so Friday at 20, weighing 13 * 19 = 247, gets
        // 5934 * 247 / 13402 = 109 with a remainder of 4880.
        heatmap[cell.day][cell.hour] = total * cell.weight / weights;
        placed += heatmap[cell.day][cell.hour];
    }
    // The stable sort keeps cells with equal remainders in day and hour order, so the heatmap
    // comes out the same in every run.
    std::stable_sort(cells.begin(), cells.end(), [total, weights](const Cell& a, const Cell& b) {
        return total * a.weight % weights > total * b.weight % weights;
    });
    // Each cell lost less than one message to rounding, so the shortfall is smaller than the
    // number of cells and i stays in range. Cells of weight zero have no remainder, sort last and
    // get nothing.
    for (size_t i = 0; placed < total; ++i, ++placed) ++heatmap[cells[i].day][cells[i].hour];
    return heatmap;
}

std::string member(std::string_view name) {
    return std::string(name);
}

YearInMessages makeDemoYear() {
    namespace m = demo::members;
    YearInMessages year;
    year.period.kind = StatsPeriod::Kind::year;
    year.period.year = kDemoYear;
    year.period.from = Instant(std::chrono::duration<double>(kYearStart));
    year.period.to = Instant(std::chrono::duration<double>(kYearEnd));

    for (unsigned month = 1; month <= 12; ++month)
        year.months.push_back(
            {kDemoYear, month, kSentByMonth[month - 1], kReceivedByMonth[month - 1]});
    const int64_t sent = std::accumulate(kSentByMonth.begin(), kSentByMonth.end(), int64_t{0});
    const int64_t received =
        std::accumulate(kReceivedByMonth.begin(), kReceivedByMonth.end(), int64_t{0});
    year.sentHeatmap = spreadSent(sent);
    // Counts the sent messages from midnight up to kNightEndHour, as YearTally does for a real
    // history.
    int64_t night = 0;
    for (const auto& day : year.sentHeatmap)
        for (int hour = 0; hour < YearInMessages::kNightEndHour; ++hour)
            night += day[static_cast<size_t>(hour)];
    year.nightShare = static_cast<double>(night) / static_cast<double>(sent);

    // Only the two message counts are derived. The others are set by hand and have to be kept in
    // step with the lists below, as groupChatsActive is with the five group chats.
    year.totals = {.messagesSent = sent,
                   .messagesReceived = received,
                   .tapbacksGiven = 1184,
                   .tapbacksReceived = 1562,
                   .peopleWrittenWith = 11,
                   .groupChatsActive = 5,
                   .activeDays = 331,
                   .longestStreakDays = 64};
    year.busiestDay = activity::BusiestDay{{kDemoYear, 11, 5}, 212};

    // The last two values are median answer times in seconds: 240 is four minutes, 14400 four
    // hours.
    const auto person = [](std::string_view name, int64_t out, int64_t in, double theirs,
                           double yours) {
        return YearPerson{member(name), out, in, theirs, yours};
    };
    // Ordered by sent plus received, from 1755 down to 185, as YearTally ranks people.
    year.people = {person(m::M2, 842, 913, 240, 180),   person(m::M4, 611, 587, 1260, 420),
                   person(m::M6, 498, 634, 95, 300),    person(m::M5, 377, 702, 2700, 3600),
                   person(m::M11, 402, 455, 60, 75),    person(m::M3, 356, 121, 14400, 900),
                   person(m::M7, 214, 260, 540, 660),   person(m::M8, 188, 203, 1800, 1500),
                   person(m::M9, 120, 141, 3000, 2400), person(m::M10, 97, 88, 720, 840)};
    year.groupChats = {{demo::kDemoChatId, std::string(demo::kDemoDisplayName), 847, 156},
                       {-2, "G7 Dinner Planning", 612, 143},
                       {-3, "Climate Accord Working Group", 455, 61},
                       {-4, "Summit Logistics", 318, 102},
                       {-5, "Press Office", 174, 12}};
    // Taken from the demo activity, so both show the same emoji.
    year.emoji = activity::demo_activity::chatActivity().emoji;
    year.firstContacts = {{member(m::M7), {kDemoYear, 2, 14}},
                          {member(m::M9), {kDemoYear, 6, 2}},
                          {member(m::M12), {kDemoYear, 9, 21}}};
    return year;
}

}  // namespace

const YearInMessages& demoYearInMessages() {
    // Built on the first call, which C++ makes thread-safe, and valid until the program ends.
    static const YearInMessages demo = makeDemoYear();
    return demo;
}

}  // namespace vibeloom::inline year
