/*
 * Checks how a payload becomes a list of story pages, with the file name, progress text and data
 * of each. A title is first turned into a file stem: white space is trimmed at the ends,
 * unsuitable characters become dashes and the result is cut to a byte limit. The plan then puts
 * the cover and advanced pages before one page per kind, and all the file names share that stem
 * plus a period suffix if there is one. The last tests cover the period and the longest names.
 */
#include <gtest/gtest.h>

#include "files/atomic_file.h"
#include "storypack/file_stem.h"
#include "storypack/story_pack_config.h"
#include "storypack/story_page_plan.h"

namespace vibeloom::inline storypack {
namespace {

// The rows come in falling order, prefix0 with 10 of 40, prefix1 with 9 of 40 and so on, so the
// numbers in the names show which rows a page kept.
std::vector<RatioRow> ratioRows(int count, const std::string& prefix) {
    std::vector<RatioRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(makeRatioRow(prefix + std::to_string(i), 10 - i, 40, "x given"));
    return rows;
}

SharePackPayload payloadTitled(std::string title) {
    SharePackPayload payload;
    payload.chatTitle = std::move(title);
    payload.totalMessages = 340;
    payload.totalReactions = 12;
    // 200 and 140 add up to the 340 messages above, so the two shares sum to 1.
    payload.messageShare = {makeShareRow("Ann", 200, 200.0 / 340),
                            makeShareRow("Bo", 140, 140.0 / 340)};
    return payload;
}

TEST(SanitizedFileStem, ReplacesEachSeparatorAndTrimsOnlyTheEnds) {
    // Each unsuitable character gets a dash of its own, so "///" gives "---". White space at the
    // ends is trimmed before control characters are replaced: the tab in front of "line" vanishes,
    // while the line break inside becomes a dash. Spaces within the title stay, even doubled ones.
    // The string with a NUL is given its length, as a plain literal would end there.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Mom / Dad: 2024?", "Mom - Dad- 2024-"},
        {"", "Chat"},
        {"   ", "Chat"},
        {" \n\t", "Chat"},
        {"///", "---"},
        {"a\\b:c?d%e*f|g\"h<i>j", "a-b-c-d-e-f-g-h-i-j"},
        {"  Weekend  Plans \n", "Weekend  Plans"},
        {" / ", "-"},
        {"World Leaders Summit \U0001F30D", "World Leaders Summit \U0001F30D"},
        {"caf\u00E9 \u2014 \u4E2D\u6587", "caf\u00E9 \u2014 \u4E2D\u6587"},
        {"\u00A0Nbsp\u2003", "Nbsp"},
        {std::string("ab\0cd", 5), "ab-cd"},
        {"\tline\none\r\x1B[2J\x7F\n", "line-one--[2J-"},
    };
    for (const auto& [title, stem] : cases) EXPECT_EQ(sanitizedFileStem(title), stem) << title;
}

std::string repeated(std::string_view piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(SanitizedFileStem, ALongStemIsCutAtACharacterBoundary) {
    const std::string family =
        "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // one character, 18 bytes
    // The limit counts bytes, but whole characters are kept. 20 of the two-byte letters take 40 of
    // 41 bytes, and half a letter may not fill the last one. Three families would need 54 bytes,
    // so a limit of 53 keeps two, 36 bytes. "ab   cd" is cut to "ab   " and then trimmed again.
    // When nothing fits, the stem falls back to "Chat", as it does for an empty title.
    const struct {
        std::string title;
        size_t maxBytes;
        std::string stem;
    } cases[] = {
        {repeated("a", 40), 40, repeated("a", 40)},
        {repeated("a", 41), 40, repeated("a", 40)},
        {repeated("\u00E9", 30), 41, repeated("\u00E9", 20)},
        {repeated(family, 5), 53, repeated(family, 2)},
        {"ab   cd", 5, "ab"},                  // no white space left at the cut
        {family, 10, "Chat"},                  // not even one character fits
        {"Mom / Dad: 2024?", 9, "Mom - Dad"},  // the cut comes after the replacements
    };
    for (const auto& c : cases)
        EXPECT_EQ(sanitizedFileStem(c.title, c.maxBytes), c.stem) << c.title;
}

TEST(PagePlan, EightPagesWithNamesProgressTextsAndKinds) {
    const auto plan = makePagePlan(payloadTitled("Mom / Dad: 2024?"), kinds);
    struct Expected {
        StoryPageType type;
        std::optional<ReactionKind> kind;
        const char* fileName;
        const char* progress;
    };
    // The question mark that ends the title has become a dash, and another dash comes before the
    // page number, hence "2024--01". The progress text starts with a capital A for Advanced but a
    // small c for cover.
    const std::vector<Expected> expected = {
        {StoryPageType::cover, {}, "Mom - Dad- 2024--01-Cover.png", "Rendering 1/8: cover\u2026"},
        {StoryPageType::advanced,
         {},
         "Mom - Dad- 2024--02-Advanced.png",
         "Rendering 2/8: Advanced\u2026"},
        {StoryPageType::reaction, ReactionKind::laughed, "Mom - Dad- 2024--03-Haha.png",
         "Rendering 3/8: \U0001F602 Haha\u2026"},
        {StoryPageType::reaction, ReactionKind::liked, "Mom - Dad- 2024--04-Like.png",
         "Rendering 4/8: \U0001F44D Like\u2026"},
        {StoryPageType::reaction, ReactionKind::loved, "Mom - Dad- 2024--05-Love.png",
         "Rendering 5/8: \u2764\uFE0F Love\u2026"},
        {StoryPageType::reaction, ReactionKind::emphasized, "Mom - Dad- 2024--06-Emphasize.png",
         "Rendering 6/8: \u203C\uFE0F Emphasize\u2026"},
        {StoryPageType::reaction, ReactionKind::questioned, "Mom - Dad- 2024--07-Question.png",
         "Rendering 7/8: \u2753 Question\u2026"},
        {StoryPageType::reaction, ReactionKind::disliked, "Mom - Dad- 2024--08-Dislike.png",
         "Rendering 8/8: \U0001F44E Dislike\u2026"},
    };
    ASSERT_EQ(plan.size(), expected.size());
    // pageCount and the plan both derive the number of pages, so they have to agree.
    EXPECT_EQ(plan.size(), static_cast<size_t>(pageCount(kinds.size())));
    for (size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(plan[i].type, expected[i].type);
        EXPECT_EQ(plan[i].kind, expected[i].kind);
        EXPECT_EQ(plan[i].fileName, expected[i].fileName);
        EXPECT_EQ(plan[i].progressText, expected[i].progress);
        EXPECT_EQ(plan[i].chatTitle, "Mom / Dad: 2024?");
    }
    EXPECT_STREQ(doneProgressText, "Done.");

    // Pages draw the title with its names isolated; the files keep the plain one.
    SharePackPayload isolated = payloadTitled("\u05D3\u05E0\u05D4, Bo");
    isolated.displayTitle = "\u2068\u05D3\u05E0\u05D4\u2069, Bo";
    for (const StoryPage& page : makePagePlan(isolated, kinds)) {
        EXPECT_EQ(page.chatTitle, isolated.displayTitle);
        // The isolate mark is invisible, so it must not end up in a file name.
        EXPECT_EQ(page.fileName.find("\u2068"), std::string::npos);
    }
}

TEST(PagePlan, TotalFollowsTheKindsAndNumbersHaveTwoDigits) {
    // The last of the usual kinds, here on its own, gets page 3 and not 8: the number follows the
    // place in the plan, not the kind.
    const std::vector<ReactionKind> few = {ReactionKind::disliked};
    const auto plan = makePagePlan(payloadTitled(""), few);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan[0].progressText, "Rendering 1/3: cover\u2026");
    EXPECT_EQ(plan[2].fileName, "Chat-03-Dislike.png");
    EXPECT_EQ(plan[2].progressText, "Rendering 3/3: \U0001F44E Dislike\u2026");
    // The cover and advanced pages remain even without a kind.
    EXPECT_EQ(makePagePlan(payloadTitled(""), std::span<const ReactionKind>{}).size(), 2u);
}

TEST(PagePlan, PagesCarryTheirInputsOnly) {
    SharePackPayload payload = payloadTitled("Crew");
    // 14 rows exceed what a page shows and 3 do not, so one kind tests both the cut to 10 and the
    // short list.
    payload.givenRatiosByKind[ReactionKind::laughed] = ratioRows(14, "g");
    payload.receivedRatiosByKind[ReactionKind::laughed] = ratioRows(3, "r");
    payload.givenRatiosByKind[ReactionKind::liked] = {};
    payload.premiumStats = {PremiumStat::make(PremiumStat::Kind::silentWatcher, "Bo", 1)};
    const auto plan = makePagePlan(payload, kinds);

    EXPECT_EQ(plan[0].totalMessages, 340);
    EXPECT_EQ(plan[0].totalReactions, 12);
    ASSERT_EQ(plan[0].messageShare.size(), 2u);
    EXPECT_EQ(plan[0].messageShare[0].name, "Ann");
    EXPECT_EQ(plan[1].stats.size(), 1u);

    // Reaction pages follow the order of kinds from index 2 on: laughed is 2, liked 3 and disliked
    // 7.
    const StoryPage& haha = plan[2];
    ASSERT_EQ(haha.given.size(), 10u);  // of 14
    EXPECT_EQ(haha.given.front().name, "g0");
    EXPECT_EQ(haha.given.back().name, "g9");
    EXPECT_EQ(haha.received.size(), 3u);
    // Computed-but-empty and absent kinds both give empty lists.
    EXPECT_TRUE(plan[3].given.empty());
    EXPECT_TRUE(plan[3].received.empty());
    EXPECT_TRUE(plan[7].given.empty());
}

// The advanced page may not be dropped when it has no stats, or the pages after it would change
// their numbers.
TEST(PagePlan, EmptyAdvancedStatsStillMakeTheAdvancedPage) {
    const auto plan = makePagePlan(payloadTitled("Crew"), kinds);
    EXPECT_EQ(plan[1].type, StoryPageType::advanced);
    EXPECT_TRUE(plan[1].stats.empty());
}

TEST(PagePlan, APeriodNamesTheFilesAndLabelsTheCoverOnly) {
    struct Case {
        StatsPeriod period;
        const char* firstFile;
        const char* coverLabel;
    };
    // from and to are left unset, since the kind and the year are enough for the file name and the
    // label.
    StatsPeriod year2026;
    year2026.kind = StatsPeriod::Kind::year;
    year2026.year = 2026;
    StatsPeriod lastTwelve;
    lastTwelve.kind = StatsPeriod::Kind::lastTwelveMonths;
    const Case cases[] = {
        {StatsPeriod{}, "Mom - Dad-01-Cover.png", ""},
        {year2026, "Mom - Dad-2026-01-Cover.png", "2026"},
        {lastTwelve, "Mom - Dad-last-12-months-01-Cover.png", "Last 12 months"},
    };
    for (const Case& c : cases) {
        SharePackPayload payload = payloadTitled("Mom / Dad");
        payload.period = c.period;
        const auto plan = makePagePlan(payload, kinds);
        EXPECT_EQ(plan[0].fileName, c.firstFile);
        EXPECT_EQ(plan[0].periodLabel, c.coverLabel);
        // "-01-Cover.png" is 13 characters long. Taking it off leaves the stem with its period,
        // such as "Mom - Dad-2026", which the last page must share.
        const std::string stem = plan[0].fileName.substr(0, plan[0].fileName.size() - 13);
        EXPECT_EQ(plan.back().fileName, stem + "-08-Dislike.png");
        for (size_t i = 1; i < plan.size(); ++i) EXPECT_EQ(plan[i].periodLabel, "");
    }
}

TEST(PagePlan, EveryNameFitsTheFileSystemWithItsHiddenNameAndShortTitlesKeepTheirs) {
    StatsPeriod lastTwelve;
    lastTwelve.kind = StatsPeriod::Kind::lastTwelveMonths;
    // The longest ending, "-06-Emphasize.png", has 17 bytes, so the name reaches 209 bytes and
    // leaves 46 of the 255 for kPendingNameExtraBytes. One more letter is cut off, and 300
    // two-byte letters come down to 96, again 192 bytes.
    const std::string longest =
        repeated("a", 192);  // the longest title whose names never needed a cut
    const struct {
        std::string title;
        StatsPeriod period;
        std::string coverName;  // empty: only the limit is checked
    } cases[] = {
        {longest, StatsPeriod{}, longest + "-01-Cover.png"},
        {longest + "b", StatsPeriod{}, longest + "-01-Cover.png"},
        {repeated("\u00E9", 300), StatsPeriod{}, repeated("\u00E9", 96) + "-01-Cover.png"},
        {repeated("\u4E2D", 300), lastTwelve, ""},
        {repeated("x\U0001F30D", 100), lastTwelve, ""},
    };
    for (const auto& c : cases) {
        SharePackPayload payload = payloadTitled(c.title);
        payload.period = c.period;
        const auto plan = makePagePlan(payload, kinds);
        if (!c.coverName.empty()) {
            EXPECT_EQ(plan[0].fileName, c.coverName);
        }
        const std::string stem = plan[0].fileName.substr(0, plan[0].fileName.find("-01-Cover.png"));
        // Without the period's suffix the stem must be the beginning of the title, so the cut
        // takes bytes from the title's end and leaves the period whole. The comparison works
        // because none of these titles has a character that gets replaced.
        EXPECT_TRUE(
            c.title.starts_with(stem.substr(0, stem.size() - c.period.fileStemSuffix().size())));
        for (const StoryPage& page : plan) {
            // 255 bytes is the usual limit for one name on Linux file systems. The extra bytes are
            // added because the hidden name has to fit as well as the final one.
            EXPECT_LE(page.fileName.size() + files::kPendingNameExtraBytes, 255u) << page.fileName;
            EXPECT_TRUE(page.fileName.starts_with(stem)) << page.fileName;
        }
    }
}

}  // namespace
}  // namespace vibeloom::inline storypack
