/*
 * Checks how statistics periods are cut in a time zone and how they become ranges of raw message
 * date values. PeriodCalendar builds a StatsPeriod for its zone, messageDateBounds turns that into
 * one range per storage unit, and the tests hold those ranges against messageDateToInstant value
 * by value. Calendar expectations are fixed Unix seconds, so they do not rest on the code under
 * test. The last test compares chatMessageYears with years counted straight from a generated
 * database.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <set>

#include "stats/chat_years.h"
#include "stats/message_date_bounds.h"
#include "stats/period_calendar.h"
#include "stats/stats_period.h"
#include "support/generated_history.h"

namespace vibeloom {
namespace {

Instant unixSeconds(double seconds) {
    return Instant(std::chrono::duration<double>(seconds));
}

double unixOf(Instant instant) {
    return instant.time_since_epoch().count();
}

bool inRange(const DateValueRange& range, int64_t value) {
    return value >= range.first && value <= range.last;
}

// A raw value carries no unit of its own, so it is inside a period if either unit's range holds
// it.
bool inBounds(const MessageDateBounds& bounds, int64_t value) {
    return inRange(bounds.seconds, value) || inRange(bounds.nanoseconds, value);
}

TEST(StatsPeriod, YearsBeginAtLocalMidnightOfTheZone) {
    struct Case {
        const char* zone;
        int year;
        double from;  // Unix seconds
        double to;
    };
    // Local midnight is UTC midnight minus the zone's offset: Berlin's 2026 starts at 1767225600 -
    // 3600 = 1767222000. Kiritimati's 2024 spans 31622400 seconds, which is 366 days.
    const Case cases[] = {
        {"UTC", 2026, 1767225600, 1798761600},
        {"Europe/Berlin", 2026, 1767222000, 1798758000},        // UTC+1 in winter
        {"America/Los_Angeles", 2025, 1735718400, 1767254400},  // UTC-8
        {"Pacific/Kiritimati", 2024, 1704016800, 1735639200},   // UTC+14, a leap year
    };
    for (const Case& c : cases) {
        const StatsPeriod year = PeriodCalendar(c.zone).calendarYear(c.year);
        EXPECT_EQ(unixOf(year.from), c.from) << c.zone;
        EXPECT_EQ(unixOf(year.to), c.to) << c.zone;
        EXPECT_EQ(year.label(), std::to_string(c.year));
        EXPECT_EQ(year.fileStemSuffix(), "-" + std::to_string(c.year));
        EXPECT_EQ(PeriodCalendar(c.zone).yearOf(year.from), c.year);
        // One millisecond before the start already belongs to the previous year, so the start is
        // the first instant of its year.
        EXPECT_EQ(PeriodCalendar(c.zone).yearOf(unixSeconds(c.from - 0.001)), c.year - 1);
    }
}

TEST(StatsPeriod, LastTwelveMonthsKeepTheLocalWallTimeAcrossSummerTime) {
    struct Case {
        const char* zone;
        double now;
        double from;
    };
    // Both ends of the first row are in summer time, so they lie exactly 365 * 86400 = 31536000
    // seconds apart. The last row spans 366 days, because 29 February does not exist in 2027 and
    // falls back to the 28th.
    const Case cases[] = {
        // 2026-07-01 12:00 in Berlin (summer time) back to 2025-07-01 12:00.
        {"Europe/Berlin", 1782900000, 1751364000},
        // 2026-03-29 12:00 in Berlin (summer time since that morning) back to
        // 2025-03-29 12:00, still winter time: one hour more than 365 days.
        {"Europe/Berlin", 1774778400, 1743246000},
        // 2028-02-29 back to 2027-02-28, the same time of day.
        {"UTC", 1835438400, 1803816000},
    };
    for (const Case& c : cases) {
        const StatsPeriod period = PeriodCalendar(c.zone).lastTwelveMonths(unixSeconds(c.now));
        EXPECT_EQ(period.kind, StatsPeriod::Kind::lastTwelveMonths);
        EXPECT_EQ(unixOf(period.from), c.from) << c.zone << " " << c.now;
        EXPECT_EQ(unixOf(period.to), c.now);
        EXPECT_EQ(period.label(), "Last 12 months");
        EXPECT_EQ(period.fileStemSuffix(), "-last-12-months");
    }
}

TEST(StatsPeriod, AllTimeHasNoLabelNoSuffixAndHoldsEveryDate) {
    const StatsPeriod all;
    EXPECT_TRUE(all.isAllTime());
    EXPECT_EQ(all.label(), "");
    EXPECT_EQ(all.fileStemSuffix(), "");
    const MessageDateBounds bounds = messageDateBounds(all);
    for (int64_t value :
         {int64_t{0}, int64_t{1'000'000'000}, int64_t{1'000'000'001}, kLastMessageDateValue})
        EXPECT_TRUE(inBounds(bounds, value)) << value;
    for (int64_t value : {INT64_MIN, int64_t{-1}, kLastMessageDateValue + 1, INT64_MAX})
        EXPECT_FALSE(inBounds(bounds, value)) << value;
}

// The raw bounds agree with the conversion of every value at and next to
// them, in both units, including values whose conversion rounds onto a bound.
TEST(MessageDateBounds, AgreeWithTheDateConversionAtEveryEdge) {
    const PeriodCalendar utc("UTC");
    const PeriodCalendar berlin("Europe/Berlin");
    // Raw values count from 2001-01-01 UTC, so the start of UTC 2026 is 1767225600 - 978307200 =
    // 788918400 in seconds, and that times 1e9 in nanoseconds. A double near 1.77e9 moves in steps
    // of about 2.4e-7, so many neighbouring nanosecond values convert to one Instant; the bounds
    // have to follow that rounding, not exact arithmetic.
    std::vector<StatsPeriod> periods = {
        utc.calendarYear(2026),
        berlin.calendarYear(2016),  // seconds and nanoseconds dates both occur
        utc.calendarYear(2032),     // holds 1e9, the last value read as seconds
        utc.calendarYear(2001),     // starts at value 0
        utc.calendarYear(1999),     // negative values only: no dates
        utc.calendarYear(2100),     // ends at the last date
        berlin.lastTwelveMonths(unixSeconds(1782900000.25)),
    };
    for (const StatsPeriod& period : periods) {
        const MessageDateBounds within = messageDateBounds(period);
        const MessageDateBounds untilEnd = messageDateBoundsUntilEnd(period);
        std::set<int64_t> probes = {0, 1'000'000'000, 1'000'000'001};
        for (const DateValueRange& range : {within.seconds, within.nanoseconds}) {
            // Three steps to each side cover the last value inside and the first outside. An edge
            // must stay at least three away from the int64_t limits, or the addition overflows.
            for (int64_t edge : {range.first, range.last})
                for (int64_t step = -3; step <= 3; ++step) probes.insert(edge + step);
        }
        for (int64_t value : probes) {
            const std::optional<Instant> date = messageDateToInstant(value);
            EXPECT_EQ(inBounds(within, value), date && period.contains(*date))
                << period.label() << " " << value;
            // This variant drops the period's start and keeps its exclusive end.
            EXPECT_EQ(inBounds(untilEnd, value), date && *date < period.to)
                << period.label() << " " << value;
        }
    }
}

TEST(MessageDateBounds, TheYearOf1e9HoldsBothUnits) {
    // In seconds the year starts at 978220800 but is cut off at 1e9, in September; later dates can
    // be stored as nanoseconds only.
    const MessageDateBounds bounds = messageDateBounds(PeriodCalendar("UTC").calendarYear(2032));
    EXPECT_TRUE(inBounds(bounds, 1'000'000'000));   // 2032-09-09 as seconds
    EXPECT_FALSE(inBounds(bounds, 1'000'000'001));  // 2001-01-01 as nanoseconds
    EXPECT_GT(bounds.nanoseconds.first, 1'000'000'001);
    EXPECT_LT(bounds.nanoseconds.first, bounds.nanoseconds.last);
}

// The years of a generated chat, counted here one message at a time.
TEST(ChatMessageYears, AreTheLocalYearsOfTheChatsMessagesNewestFirst) {
    history::HistoryOptions options;
    options.seed = 18;
    options.messageCount = 6000;
    // Midnight UTC is still 19:00 on 31 December 2014 in New York, so a message from the first
    // five hours counts towards 2014.
    options.firstDate = 1420070400;           // 2015-01-01
    options.lastDate = 1767225600 + 86400;    // into 2026
    options.secondsDatesBefore = 1483228800;  // 2017 on in nanoseconds
    testing::GeneratedHistory history(options);
    const PeriodCalendar calendar("America/New_York");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(history.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    // The descending order lets each set be copied straight into the newest-first list that is
    // expected.
    std::map<int64_t, std::set<int, std::greater<>>> expected;
    sqlite3_stmt* rows = nullptr;
    // Rows with an associated guid, such as reactions, do not count as messages here, and the join
    // skips messages that belong to no chat.
    sqlite3_prepare_v2(db,
                       "SELECT cmj.chat_id, m.date FROM message m JOIN chat_message_join cmj "
                       "ON cmj.message_id = m.ROWID WHERE m.associated_message_guid IS NULL "
                       "AND m.date IS NOT NULL",
                       -1, &rows, nullptr);
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const Instant date = messageDateToInstant(sqlite3_column_int64(rows, 1)).value();
        expected[sqlite3_column_int64(rows, 0)].insert(calendar.yearOf(date));
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);

    ASSERT_GE(expected.size(), 4u);
    size_t multiYear = 0;
    for (const auto& [chatId, years] : expected) {
        const std::vector<int> offered = chatMessageYears(chatId, calendar, history.source());
        EXPECT_EQ(offered, std::vector<int>(years.begin(), years.end())) << "chat " << chatId;
        if (years.size() > 2)
            ++multiYear;
    }
    // Without a chat of three or more years the order would hardly be tested.
    EXPECT_GT(multiYear, 0u);
    EXPECT_TRUE(chatMessageYears(-1, calendar, history.source()).empty());
    EXPECT_TRUE(chatMessageYears(999999, calendar, history.source()).empty());
}

}  // namespace
}  // namespace vibeloom
