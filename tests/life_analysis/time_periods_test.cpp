/*
 * Checks how timePeriods splits a history into labelled months or quarters and which texts it
 * samples for each, along with the calendar arithmetic used for that. Most tests build snippets
 * with scored, whose text spells out its score, and compare the result with lists made by labels
 * and names, so expected samples read as scores, best first. Snippets go in oldest first, and the
 * one test that builds them out of order sorts them before the call. Labels and period limits
 * depend on the user's locale and time zone, so the fixture pins both, while the UserCalendar
 * tests pass their own zone and locale.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "life_analysis/life_analysis_dates.h"
#include "life_analysis/snippet_scoring.h"
#include "life_analysis/time_periods.h"
#include "life_analysis/user_calendar.h"
#include "life_analysis_test_support.h"

namespace vibeloom {
namespace {

using life_analysis_test::instantAt;
using life_analysis_test::UserLocaleScope;

// A snippet whose score before bonus and factor is `score`, named by it.
ConversationSnippet scored(Instant date, double score, bool isDM = false) {
    // std::to_string prints six decimals, so a score of 3 becomes "You: s3.000000". Tests that
    // spell out such a text by hand need the same form.
    return ConversationSnippet{"You: s" + std::to_string(score), date, isDM, score};
}

std::vector<std::string> labels(const std::vector<TimePeriod>& periods) {
    std::vector<std::string> out;
    for (const auto& p : periods) out.push_back(p.label);
    return out;
}

// Takes the scores in the expected rank order and must format them exactly as scored does, or no
// sample would match.
std::vector<std::string> names(std::initializer_list<double> scores) {
    std::vector<std::string> out;
    for (double s : scores) out.push_back("You: s" + std::to_string(s));
    return out;
}

// The scope lives as long as the test. A test that needs another locale or zone declares a second
// scope locally, which is destroyed before this one.
class TimePeriods : public ::testing::Test {
  protected:
    UserLocaleScope locale{"en_US", "UTC"};
};

// One snippet is not enough even though it has a date, so code that uses the result must be ready
// for an empty list.
TEST_F(TimePeriods, NeedAtLeastTwoSnippets) {
    EXPECT_TRUE(timePeriods({}, {}).empty());
    EXPECT_TRUE(timePeriods({scored(instantAt(2020, 1, 1), 1)}, {}).empty());
}

// The distance between the first and last snippet picks the unit. Counting is exact to the hour:
// 15 February 2022 at 11 is still 24 whole months after the first snippet, an hour later it is 25.
// The expected lists also show that months or quarters without snippets produce no period.
TEST_F(TimePeriods, AreMonthsBelow25WholeMonthsAndQuartersFrom25) {
    const struct {
        Instant last;
        std::vector<std::string> expected;
    } cases[] = {
        {instantAt(2022, 1, 15), {"Jan 2020", "Jan 2022"}},      // 24 months
        {instantAt(2022, 2, 15, 11), {"Jan 2020", "Feb 2022"}},  // an hour short of 25
        {instantAt(2022, 2, 15), {"Q1 2020", "Q1 2022"}},        // 25 months
        {instantAt(2023, 11, 30), {"Q1 2020", "Q4 2023"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labels(timePeriods({scored(instantAt(2020, 1, 15), 1), scored(c.last, 1)}, {})),
                  c.expected);
    }
}

TEST_F(TimePeriods, KeepOnlyTheLatest48) {
    std::vector<ConversationSnippet> snippets;
    for (int quarter = 0; quarter < 60; ++quarter) {
        // Puts one snippet in the middle month of each quarter: quarter 0 is February 2000,
        // quarter 59 is November 2014. Of the 60 periods the 12 oldest fall away, which is three
        // years, so the list starts at Q1 2003.
        snippets.push_back(scored(
            instantAt(2000 + quarter / 4, static_cast<unsigned>(quarter % 4 * 3 + 2), 10), 1));
    }
    const auto periods = timePeriods(snippets, {});
    ASSERT_EQ(periods.size(), 48u);
    EXPECT_EQ(periods.front().label, "Q1 2003");
    EXPECT_EQ(periods.back().label, "Q4 2014");
}

TEST_F(TimePeriods, PlaceSnippetsByTheUsersTimeZone) {
    // 23:30 UTC on 31 January is already 00:30 on 1 February in Berlin, so the same instant
    // changes its month with the zone.
    const std::vector<ConversationSnippet> snippets = {scored(instantAt(2020, 1, 31, 23, 30), 1),
                                                       scored(instantAt(2020, 3, 10), 1)};
    EXPECT_EQ(labels(timePeriods(snippets, {})),
              (std::vector<std::string>{"Jan 2020", "Mar 2020"}));
    // Takes over from the fixture's scope for the rest of the test; the snippets stay the same, so
    // only the zone can move the label.
    UserLocaleScope berlin("en_US", "Europe/Berlin");
    EXPECT_EQ(labels(timePeriods(snippets, {})),
              (std::vector<std::string>{"Feb 2020", "Mar 2020"}));
}

TEST_F(TimePeriods, LabelMonthsInTheUsersLanguage) {
    UserLocaleScope french("fr_FR", "UTC");
    // The month's short form, lower case and full stop included, comes from the locale. The
    // quarter label below keeps its "Q" in French too.
    EXPECT_EQ(monthYearLabel(instantAt(2021, 2, 3)), "févr. 2021");
    EXPECT_EQ(dateRangeText(instantAt(2019, 7, 1), instantAt(2021, 2, 3)),
              "juil. 2019 \u2013 févr. 2021");
    EXPECT_EQ(quarterLabel(instantAt(2021, 2, 3)), "Q1 2021");
}

TEST_F(TimePeriods, QuarterLabelsFollowTheMonth) {
    // The cases sit at the edges of quarters: March and April fall on either side of one, and
    // December must still give 4.
    const struct {
        unsigned month;
        const char* label;
    } cases[] = {{1, "Q1 2019"}, {3, "Q1 2019"}, {4, "Q2 2019"},
                 {7, "Q3 2019"}, {9, "Q3 2019"}, {12, "Q4 2019"}};
    for (const auto& c : cases) EXPECT_EQ(quarterLabel(instantAt(2019, c.month, 28)), c.label);
}

TEST_F(TimePeriods, SampleAFewSnippetsAllInScoreOrder) {
    const auto periods =
        timePeriods({scored(instantAt(2020, 5, 1), 1), scored(instantAt(2020, 5, 2), 3),
                     scored(instantAt(2020, 5, 3), 2)},
                    {});
    ASSERT_EQ(periods.size(), 1u);
    // Three snippets are fewer than the sample limit, so none is dropped, but they come back by
    // score and not in the date order 1, 3, 2.
    EXPECT_EQ(periods[0].samples, names({3, 2, 1}));
}

TEST_F(TimePeriods, SampleTheTwentyBestOfABusyWeek) {
    std::vector<double> scores(30);
    for (size_t i = 0; i < scores.size(); ++i) scores[i] = static_cast<double>(i);
    // Shuffling separates score order from date order, so picking the earliest or latest twenty
    // would fail. The expected list holds for whatever permutation comes out.
    std::shuffle(scores.begin(), scores.end(), std::mt19937(7));
    std::vector<ConversationSnippet> snippets;
    for (size_t i = 0; i < scores.size(); ++i) {
        // Spaces the snippets ten minutes apart from 8:00 to 12:50 on one day, which keeps them in
        // date order and inside a single week.
        snippets.push_back(
            scored(instantAt(2020, 6, 3, 8 + static_cast<int>(i / 6), static_cast<int>(i % 6) * 10),
                   scores[i]));
    }
    const auto periods = timePeriods(snippets, {});
    ASSERT_EQ(periods.size(), 1u);
    std::vector<std::string> expected;
    for (int s = 29; s >= 10; --s)
        expected.push_back("You: s" + std::to_string(static_cast<double>(s)));
    EXPECT_EQ(periods[0].samples, expected);
}

// Twelve weeks of three snippets each: the third of a late week beats the
// second of an early one, yet only the two best of each week are selected.
TEST_F(TimePeriods, SampleTheTwoBestOfEveryWeekBeforeTheRest) {
    std::vector<ConversationSnippet> snippets = {
        scored(instantAt(2017, 1, 4), 0)};  // makes periods quarters
    for (unsigned week = 0; week < 12; ++week) {
        // The Wednesdays run from 8 January to 25 March 2020, so all twelve weeks stay within Q1.
        const Instant wednesday = instantAt(2020, 1, 8) + std::chrono::hours(24 * 7 * week);
        const double w = week;
        snippets.push_back(scored(wednesday, 99 + 10 * w));
        snippets.push_back(scored(wednesday + std::chrono::hours(1), 1000 + w));
        snippets.push_back(scored(wednesday + std::chrono::hours(2), 100 + 10 * w));
    }
    const auto periods = timePeriods(snippets, {});
    ASSERT_EQ(labels(periods), (std::vector<std::string>{"Q1 2017", "Q1 2020"}));
    // Two from each of twelve weeks make 24 candidates, four more than fit. Ranked by score, the
    // twelve from 1000 up come first, then 210 down to 140, and 130 to 100 are cut. The third
    // snippet of the last week scores 209 and would rank above 200, but it is absent because its
    // week has already given two.
    EXPECT_EQ(periods[1].samples,
              names({1011, 1010, 1009, 1008, 1007, 1006, 1005, 1004, 1003, 1002,
                     1001, 1000, 210,  200,  190,  180,  170,  160,  150,  140}));
}

// Covers the opposite case, where two per week do not fill the sample. Three weeks give six
// snippets, and the 14 free places go to the best left over, 33 down to 20. Week A's 19 to 10 stay
// out although they beat the 4, 3, 2 and 1 of the quiet weeks.
TEST_F(TimePeriods, TopUpQuietWeeksWithTheBestOfTheRest) {
    std::vector<ConversationSnippet> snippets;
    for (int i = 0; i < 26; ++i)
        snippets.push_back(scored(instantAt(2020, 4, 1, i % 24), 10 + i));  // week A
    snippets.push_back(scored(instantAt(2020, 4, 14), 1));                  // week B
    snippets.push_back(scored(instantAt(2020, 4, 15), 2));
    snippets.push_back(scored(instantAt(2020, 4, 22), 3));  // week C
    snippets.push_back(scored(instantAt(2020, 4, 23), 4));
    // Hours wrap at 24, so the last two snippets of week A land back at 0 and 1 o'clock and the
    // list has to be put in date order first.
    std::sort(snippets.begin(), snippets.end(),
              [](const auto& a, const auto& b) { return a.date < b.date; });
    const auto periods = timePeriods(snippets, {});
    ASSERT_EQ(periods.size(), 1u);
    // Week A's best two (35, 34), B's and C's pairs, then the 14 best others of A.
    EXPECT_EQ(periods[0].samples,
              names({35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 4, 3, 2, 1}));
}

// The three equal scores must stay in the order of their dates, which a sort that is not stable
// could break. The latest snippet still comes first because it scores higher.
TEST_F(TimePeriods, KeepDateOrderAmongEqualScores) {
    std::vector<ConversationSnippet> snippets;
    for (int day = 1; day <= 3; ++day) {
        snippets.push_back(
            {"You: day " + std::to_string(day), instantAt(2020, 8, day), false, 5.0});
    }
    snippets.push_back(scored(instantAt(2020, 8, 4), 6));
    EXPECT_EQ(
        timePeriods(snippets, {})[0].samples,
        (std::vector<std::string>{"You: s6.000000", "You: day 1", "You: day 2", "You: day 3"}));
}

TEST_F(TimePeriods, CutSamplesTo650Characters) {
    // Each emoji with its skin tone is two code points but one visible character, and the limit
    // counts visible characters: "You: " takes 5, leaving 645 emoji. Counting code points would
    // stop after 322 and split the next one.
    std::string longText = "You: ";
    for (int i = 0; i < 700; ++i) longText += "👍🏽";
    const auto periods = timePeriods(
        {{longText, instantAt(2020, 9, 1), false, 1.0}, scored(instantAt(2020, 9, 2), 0)}, {});
    ASSERT_EQ(periods[0].samples.size(), 2u);
    std::string expected = "You: ";
    for (int i = 0; i < 645; ++i) expected += "👍🏽";
    EXPECT_EQ(periods[0].samples[0], expected);
}

// The passed-over snippets score 9 against 1, so they are excluded by their text and not by rank.
// They still count as dates: November holds nothing but an attachment, yet it appears as a period
// with no samples.
TEST_F(TimePeriods, PassOverAttachmentAndBlankSnippets) {
    const auto periods = timePeriods({{"\uFFFC", instantAt(2020, 9, 1), false, 9.0},
                                      {" \t", instantAt(2020, 9, 2), false, 9.0},
                                      scored(instantAt(2020, 9, 3), 1),
                                      {"\uFFFC", instantAt(2020, 11, 1), false, 9.0}},
                                     {});
    ASSERT_EQ(labels(periods), (std::vector<std::string>{"Sep 2020", "Nov 2020"}));
    EXPECT_EQ(periods[0].samples, names({1}));
    EXPECT_TRUE(periods[1].samples.empty());
}

TEST_F(TimePeriods, RankWithTheContactBonusAndTheOneToOneFactor) {
    // By bare score the order would be plain, NINA, direct. The contact name must match regardless
    // of case and lift 2 above 3, and the one-to-one factor must more than double 1.5, since a tie
    // would leave the older plain snippet ahead.
    const auto periods = timePeriods({{"You: plain", instantAt(2021, 3, 1), false, 3.0},
                                      {"You: with NINA", instantAt(2021, 3, 2), false, 2.0},
                                      {"You: direct", instantAt(2021, 3, 3), true, 1.5}},
                                     {"Nina"});
    EXPECT_EQ(periods[0].samples,
              (std::vector<std::string>{"You: with NINA", "You: direct", "You: plain"}));
}

TEST_F(TimePeriods, ScoreTheTextWhenNoScoreCameWithIt) {
    const std::string chatty = "You: shall we meet at the old bakery on friday\nAmy: yes";
    const std::string terse = "You: ok\nAmy: so what do you think about the plan for the trip";
    const auto periods = timePeriods({{terse, instantAt(2021, 4, 1), false, std::nullopt},
                                      {chatty, instantAt(2021, 4, 2), false, std::nullopt}},
                                     {});
    // Guards the premise of the test: the terse snippet is older, so with equal scores it would
    // rightly come first and the expectation below would mislead.
    ASSERT_GT(snippetScore(chatty, {}, false), snippetScore(terse, {}, false));
    EXPECT_EQ(periods[0].samples, (std::vector<std::string>{chatty, terse}));
}

// The calendar behind periods and weeks.

TEST(UserCalendar, NumbersWeeksByTheLocaleAndKeepsTheCalendarYear) {
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    // Both calendars share the zone and differ only in locale. US weeks start on Sunday and week 1
    // is the one containing 1 January; German weeks start on Monday and week 1 needs at least four
    // days of the new year, so 1 January 2021, a Friday, still belongs to week 53.
    life_analysis::UserCalendar us(*utc, icu::Locale("en_US"));
    life_analysis::UserCalendar germany(*utc, icu::Locale("de_DE"));
    const struct {
        Instant date;
        int usWeek;
        int germanWeek;
        int year;
    } cases[] = {
        {instantAt(2020, 1, 4), 1, 1, 2020},    // Saturday
        {instantAt(2020, 1, 5), 2, 1, 2020},    // Sunday: a new week in the US only
        {instantAt(2020, 1, 6), 2, 2, 2020},    // Monday
        {instantAt(2019, 12, 30), 1, 1, 2019},  // week 1 of the next week-year, calendar year 2019
        {instantAt(2021, 1, 1), 1, 53, 2021},
    };
    for (const auto& c : cases) {
        const auto usDay = us.day(c.date);
        const auto germanDay = germany.day(c.date);
        ASSERT_TRUE(usDay && germanDay);
        EXPECT_EQ(usDay->weekOfYear, c.usWeek);
        EXPECT_EQ(germanDay->weekOfYear, c.germanWeek);
        EXPECT_EQ(usDay->year, c.year);
    }
}

TEST(UserCalendar, CachedDaysAgreeWithFreshCalendarsAcrossTimeZoneShifts) {
    // São Paulo skipped midnight on 2018-11-04; Lord Howe shifts by half an hour.
    for (const char* zoneId : {"America/Sao_Paulo", "Australia/Lord_Howe", "Pacific/Apia", "UTC"}) {
        std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(zoneId));
        // This instance answers every step of the sweep, so anything it remembers from an earlier
        // instant is put to use; the fresh one built at each step has nothing to remember and
        // serves as the reference.
        life_analysis::UserCalendar cached(*zone, icu::Locale("en_US"));
        const Instant start = instantAt(2018, 10, 28, 0);
        // 1920 steps of 15 minutes cover 20 days from 28 October 2018, crossing the skipped
        // midnight in São Paulo and the start of November, where monthStart has to change.
        for (int step = 0; step < 24 * 4 * 20; ++step) {
            const Instant at = start + std::chrono::minutes(15 * step);
            life_analysis::UserCalendar fresh(*zone, icu::Locale("en_US"));
            const auto a = cached.day(at);
            const auto b = fresh.day(at);
            ASSERT_TRUE(a && b);
            ASSERT_EQ(std::tie(a->year, a->month, a->weekOfYear),
                      std::tie(b->year, b->month, b->weekOfYear))
                << zoneId << " step " << step;
            ASSERT_EQ(a->monthStart, b->monthStart) << zoneId << " step " << step;
            ASSERT_EQ(a->quarterStart, b->quarterStart) << zoneId << " step " << step;
        }
    }
}

TEST(UserCalendar, CountsWholeMonths) {
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    life_analysis::UserCalendar calendar(*utc, icu::Locale("en_US"));
    // 25 is the count at which periods turn from months into quarters; ending one day earlier
    // leaves the last month incomplete and gives 24.
    EXPECT_EQ(calendar.wholeMonthsBetween(instantAt(2020, 1, 15), instantAt(2022, 2, 15)), 25);
    EXPECT_EQ(calendar.wholeMonthsBetween(instantAt(2020, 1, 15), instantAt(2022, 2, 14)), 24);
    EXPECT_EQ(calendar.wholeMonthsBetween(instantAt(2020, 1, 15), instantAt(2020, 1, 15)), 0);
}

}  // namespace
}  // namespace vibeloom
