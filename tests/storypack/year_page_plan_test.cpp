/*
 * Checks the plan of a year pack: its page names, headlines and bar lengths, and its passage
 * through JSON to the renderer and back. Both tests start from the small year built by
 * smallYear(). The first expects the plan to come back unchanged, the second expects a plan with
 * an unacceptable page to be refused as a whole.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "storypack/year_page_plan.h"

namespace vibeloom {
namespace {

YearInMessages smallYear() {
    YearInMessages year;
    year.period.kind = StatsPeriod::Kind::year;
    year.period.year = 2024;
    year.totals.messagesSent = 1200;
    year.totals.longestStreakDays = 9;
    // The totals are 30 + 10 = 40 and 5 + 5 = 10, so the people page's bars are 1.0 and 10 / 40 =
    // 0.25. The quotes in the first name must be escaped to survive the JSON.
    year.people = {{"Ann \"A\" / B", 30, 10, 12.0, std::nullopt}, {"Bob", 5, 5, {}, {}}};
    year.emoji = {{"\U0001F937\u200D\u2640\uFE0F", 4}};
    year.sentHeatmap[2][23] = 7;
    return year;
}

TEST(YearPagePlan, PagesAreNamedInOrderAndSurviveTheTripToTheRenderer) {
    const std::vector<StoryPage> plan = makeYearPagePlan(smallYear());
    std::vector<std::string> names;
    for (const StoryPage& page : plan) names.push_back(page.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Your Year-2024-01-Cover.png", "Your Year-2024-02-Months.png",
                         "Your Year-2024-03-People.png", "Your Year-2024-04-Chats.png",
                         "Your Year-2024-05-TimeOfDay.png", "Your Year-2024-06-Emoji.png",
                         "Your Year-2024-07-Streak.png"}));
    EXPECT_LE(plan.size(), kMostYearPages);
    EXPECT_EQ(plan[0].headline, "1,200 messages");
    EXPECT_EQ(plan[0].periodLabel, "2024");
    EXPECT_EQ(plan[2].bars[0].fraction, 1.0);
    EXPECT_EQ(plan[2].bars[1].fraction, 0.25);
    EXPECT_EQ(plan[4].bars.back().label, "21:00\u201324:00");
    EXPECT_EQ(plan[6].headline, "9 days in a row");
    EXPECT_TRUE(plan[5].emojiLabels);

    const std::vector<StoryPage> back = yearPlanFromJson(yearPlanToJson(plan));
    ASSERT_EQ(back.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(back[i].fileName, plan[i].fileName);
        EXPECT_EQ(back[i].number, plan[i].number);
        EXPECT_EQ(back[i].type, StoryPageType::year);
        EXPECT_EQ(back[i].headline, plan[i].headline);
        EXPECT_EQ(back[i].bars, plan[i].bars);
        EXPECT_EQ(back[i].emojiLabels, plan[i].emojiLabels);
    }
    // A chat pack's payload, or no JSON at all, is no year plan.
    EXPECT_TRUE(yearPlanFromJson(R"({"chatTitle": "x"})").empty());
    EXPECT_TRUE(yearPlanFromJson("not json").empty());
}

TEST(YearPagePlan, TheRendererRefusesPagesItMustNotWrite) {
    // 304 characters, longer than the 255 bytes common file systems allow for a name.
    const std::string longName = std::string(300, 'a') + ".png";
    for (const std::string& name :
         {std::string("../x.png"), std::string("a/b.png"), std::string(".hidden.png"),
          std::string("page.txt"), std::string(""), longName}) {
        SCOPED_TRACE(name);
        std::vector<StoryPage> plan = makeYearPagePlan(smallYear());
        // Only one page of a fresh plan is spoiled, so the exception shows that a single bad name
        // is enough.
        plan[1].fileName = name;
        EXPECT_THROW(yearPlanFromJson(yearPlanToJson(plan)), std::invalid_argument);
    }
    // With a yearPages key the text counts as a year plan, so faulty contents throw; without the
    // key the result is just empty.
    EXPECT_THROW(yearPlanFromJson("{\"yearPages\": []}"), std::invalid_argument);
    EXPECT_THROW(yearPlanFromJson("{\"yearPages\": [{\"fileName\": 3}]}"), std::invalid_argument);
}

}  // namespace
}  // namespace vibeloom
