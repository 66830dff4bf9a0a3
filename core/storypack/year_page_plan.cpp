/*
 * Turns a year's message statistics into the seven pages of the year pack, and carries that plan
 * to and from JSON for the renderer. One builder per page fills in its texts and bars and leaves
 * the fields common to the pack unset; makeYearPagePlan then adds type, number, file name and
 * progress text in one loop. Bars that have a length are scaled against the largest figure on
 * their own page. On the way back, type and number are not read but set again, and file names are
 * checked before a page is accepted.
 */
#include "storypack/year_page_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "files/atomic_file.h"

namespace vibeloom::inline storypack {
namespace {

using Json = nlohmann::json;

// Serves twice in months(): as the longest span still listed month by month, and as the most rows
// kept when listing by year.
constexpr size_t kMostRows = 12;
constexpr size_t kMostFirstContacts = 5;
// Should divide the hours of a day evenly. timeOfDay sizes its blocks by that division, so
// leftover hours would have no block to go into.
constexpr int kHoursPerBlock = 3;

// Pads to at least two digits, so 3 gives "03" and 12 stays "12". In file names this keeps the
// pages in order when sorted by name.
std::string twoDigits(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", number);
    return buffer;
}

// Inserts commas from the right, so positions still to be visited do not shift: 1234567 becomes
// "1234,567", then "1,234,567". Stopping above 0 keeps "123" from gaining a leading comma. Expects
// a value that is not negative, as a minus sign would be counted like a digit.
std::string grouped(int64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// Zero takes the plural: "0 messages", "1 message", "1,200 messages".
std::string counted(int64_t count, const char* one, const char* many) {
    return grouped(count) + " " + (count == 1 ? one : many);
}

// Takes a share of 0 to 1 and rounds halves away from zero, so 0.125 gives "13%".
std::string percent(double share) {
    return std::to_string(std::lround(share * 100)) + "%";
}

// A page whose largest value is 0 gets fractions of 0, which avoids a division by zero and draws
// no bars.
double fraction(int64_t value, int64_t most) {
    return most > 0 ? static_cast<double>(value) / static_cast<double>(most) : 0;
}

// Months count from 1. The remainder keeps the index inside the table for any value, so 13 gives
// January again.
std::string monthName(unsigned month) {
    static constexpr const char* kNames[] = {"January",   "February", "March",    "April",
                                             "May",       "June",     "July",     "August",
                                             "September", "October",  "November", "December"};
    return kNames[(month - 1) % 12];
}

// The rows mix unrelated figures, so each has fraction 0 and appears as plain text without a bar.
StoryPage cover(const YearInMessages& year) {
    const YearTotals& t = year.totals;
    StoryPage page;
    page.symbol = "\U0001F4C5";
    page.title = kYearPackTitle;
    page.headline = counted(t.messagesSent + t.messagesReceived, "message", "messages");
    page.bars = {
        {"Sent", grouped(t.messagesSent), 0},
        {"Received", grouped(t.messagesReceived), 0},
        {"Tapbacks",
         grouped(t.tapbacksGiven) + " given, " + grouped(t.tapbacksReceived) + " received", 0},
        {"People written with", grouped(t.peopleWrittenWith), 0},
        {"Group chats", grouped(t.groupChatsActive), 0},
        {"Active days", grouped(t.activeDays), 0}};
    return page;
}

// Twelve months or fewer are listed as months; a longer span by year.
StoryPage months(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F5D3\uFE0F";
    page.title = "Month by month";
    struct Span {
        std::string label;
        int64_t sent = 0, received = 0;
    };
    std::vector<Span> spans;
    // Twelve entries still count as months; a thirteenth switches every label to the bare year.
    const bool byMonth = year.months.size() <= kMostRows;
    for (const YearMonth& month : year.months) {
        const std::string label = byMonth
                                      ? monthName(month.month) + " " + std::to_string(month.year)
                                      : std::to_string(month.year);
        // Merges an entry only with the row just before it, so the months of one year must stand
        // next to each other in the input. Month labels include the year, which keeps January 2023
        // apart from January 2024.
        if (spans.empty() || spans.back().label != label)
            spans.push_back({label});
        spans.back().sent += month.sent;
        spans.back().received += month.received;
    }
    // Drops rows from the front: with 14 years the first two go and the last 12 stay. This has to
    // happen before the search below, which keeps a pointer into the vector and should weigh only
    // the rows that are shown.
    if (spans.size() > kMostRows)
        spans.erase(spans.begin(), spans.end() - static_cast<std::ptrdiff_t>(kMostRows));
    int64_t most = 0;
    const Span* busiest = nullptr;
    for (const Span& span : spans) {
        // The strict comparison lets the earliest of equal spans win. If nothing was sent or
        // received, busiest stays null and the page has no headline.
        if (span.sent + span.received > most) {
            most = span.sent + span.received;
            busiest = &span;
        }
    }
    if (busiest)
        page.headline = "Busiest: " + busiest->label;
    for (const Span& span : spans)
        page.bars.push_back({span.label,
                             grouped(span.sent) + " sent, " + grouped(span.received) + " received",
                             fraction(span.sent + span.received, most)});
    return page;
}

// The headline takes the first person as the top one, so it depends on the order of the input. The
// bar scale does not, because the maximum is searched for. With no people the page has neither
// headline nor bars.
StoryPage people(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F4AC";
    page.title = "Your people";
    int64_t most = 0;
    for (const YearPerson& person : year.people)
        most = std::max(most, person.sent + person.received);
    if (!year.people.empty())
        page.headline = year.people.front().name;
    for (const YearPerson& person : year.people)
        page.bars.push_back({person.name,
                             counted(person.sent + person.received, "message", "messages"),
                             fraction(person.sent + person.received, most)});
    return page;
}

// Each bar compares a group's size with the largest group, while the text gives the user's own
// part of it. With 25 of 200 messages sent, the text reads "200 messages, yours 13%".
StoryPage groupChats(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F465";
    page.title = "Your group chats";
    int64_t most = 0;
    for (const YearGroupChat& group : year.groupChats) most = std::max(most, group.messages);
    if (!year.groupChats.empty())
        page.headline = year.groupChats.front().title;
    for (const YearGroupChat& group : year.groupChats)
        page.bars.push_back({group.title,
                             counted(group.messages, "message", "messages") + ", yours " +
                                 percent(fraction(group.sent, group.messages)),
                             fraction(group.messages, most)});
    return page;
}

StoryPage timeOfDay(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F570\uFE0F";
    page.title = "When you write";
    // nightShare is optional; without it the page simply has no headline.
    if (year.nightShare)
        page.headline = percent(*year.nightShare) + " sent between 00:00 and 05:00";
    std::vector<int64_t> blocks(activity::ChatActivity::kHours / kHoursPerBlock, 0);
    // Sums the same hours over all days into blocks. Hour 7 goes to index 2, the row labelled
    // 06:00–09:00.
    for (const auto& day : year.sentHeatmap)
        for (size_t hour = 0; hour < day.size(); ++hour) blocks[hour / kHoursPerBlock] += day[hour];
    // Returning without bars when nothing was sent lets the page show its "Not enough data yet"
    // text instead of a row of zeros.
    const int64_t most = *std::max_element(blocks.begin(), blocks.end());
    if (most == 0)
        return page;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const int from = static_cast<int>(i) * kHoursPerBlock;
        page.bars.push_back(
            {twoDigits(from) + ":00\u2013" + twoDigits(from + kHoursPerBlock) + ":00",
             counted(blocks[i], "message", "messages") + " sent", fraction(blocks[i], most)});
    }
    return page;
}

// The page is flagged so that its headline and labels are treated as emoji rather than ordinary
// text.
StoryPage emoji(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F60D";
    page.title = "Your emoji";
    page.emojiLabels = true;
    if (!year.emoji.empty())
        page.headline = year.emoji.front().emoji;
    // Takes the first count as the largest, so the input must be sorted by falling count.
    // Otherwise a later entry would get a fraction above 1.
    const int64_t most = year.emoji.empty() ? 0 : year.emoji.front().count;
    for (const activity::EmojiCount& entry : year.emoji)
        page.bars.push_back(
            {entry.emoji, counted(entry.count, "time", "times"), fraction(entry.count, most)});
    return page;
}

// Two of the rows do not depend on optional data, so this page has bars even for a period without
// messages.
StoryPage streak(const YearInMessages& year) {
    StoryPage page;
    page.symbol = "\U0001F525";
    page.title = "Your streak";
    page.headline = counted(year.totals.longestStreakDays, "day", "days") + " in a row";
    page.bars.push_back({"Active days", grouped(year.totals.activeDays), 0});
    if (year.busiestDay)
        page.bars.push_back({"Busiest day",
                             year.busiestDay->date.isoText() + ", " +
                                 counted(year.busiestDay->messages, "message", "messages"),
                             0});
    // Gives the full number of new people, while the rows after it name at most five: with 8
    // contacts it reads "8" and the first five follow.
    page.bars.push_back(
        {"New people", grouped(static_cast<int64_t>(year.firstContacts.size())), 0});
    const size_t shown = std::min(year.firstContacts.size(), kMostFirstContacts);
    for (size_t i = 0; i < shown; ++i)
        page.bars.push_back({year.firstContacts[i].name, year.firstContacts[i].date.isoText(), 0});
    return page;
}

// Accepts a single path component ending in ".png". Refusing a slash keeps the name inside its
// folder, refusing a leading dot rules out hidden files and a bare ".png", and a NUL would cut the
// name short in C calls. The length is measured in bytes, not characters.
bool isPlainPngName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.front() != '.' && name.ends_with(".png") &&
           name.size() <= files::kMaxReplaceableNameBytes;
}

}  // namespace

std::vector<StoryPage> makeYearPagePlan(const YearInMessages& year) {
    std::vector<StoryPage> plan{cover(year),     months(year), people(year), groupChats(year),
                                timeOfDay(year), emoji(year),  streak(year)};
    // Runs parallel to the page list above, so a page added, removed or moved there needs the same
    // change here. These names go into file names and are independent of the drawn titles.
    static constexpr const char* kNames[] = {"Cover",     "Months", "People", "Chats",
                                             "TimeOfDay", "Emoji",  "Streak"};
    const std::string stem = std::string(kYearPackTitle) + year.period.fileStemSuffix();
    // Set on every page of this pack, and all time is spelled out instead of being left empty.
    const std::string subtitle = year.period.isAllTime() ? "All time" : year.period.label();
    const int total = static_cast<int>(plan.size());
    for (int i = 0; i < total; ++i) {
        StoryPage& page = plan[static_cast<size_t>(i)];
        page.type = StoryPageType::year;
        page.number = i + 1;
        // The third page's name is the stem followed by "-03-People.png", and its progress text is
        // "Rendering 3/7: Your people…".
        page.fileName = stem + "-" + twoDigits(i + 1) + "-" + kNames[i] + ".png";
        page.progressText = "Rendering " + std::to_string(i + 1) + "/" + std::to_string(total) +
                            ": " + page.title + "\u2026";
        page.chatTitle = kYearPackTitle;
        page.periodLabel = subtitle;
    }
    return plan;
}

// Writes the fields a year page uses. Position in the array stands for the page number, so the
// order of the plan must be kept.
std::string yearPlanToJson(const std::vector<StoryPage>& plan) {
    Json pages = Json::array();
    for (const StoryPage& page : plan) {
        Json bars = Json::array();
        for (const StoryBarRow& bar : page.bars)
            bars.push_back(
                {{"label", bar.label}, {"value", bar.value}, {"fraction", bar.fraction}});
        pages.push_back({{"fileName", page.fileName},
                         {"progressText", page.progressText},
                         {"chatTitle", page.chatTitle},
                         {"periodLabel", page.periodLabel},
                         {"symbol", page.symbol},
                         {"title", page.title},
                         {"headline", page.headline},
                         {"emojiLabels", page.emojiLabels},
                         {"bars", std::move(bars)}});
    }
    // Texts from the user's data stay byte for byte; a stray byte is replaced, never fatal.
    return Json{{"yearPages", std::move(pages)}}.dump(-1, ' ', false,
                                                      Json::error_handler_t::replace);
}

std::vector<StoryPage> yearPlanFromJson(std::string_view text) {
    try {
        // Text that is no JSON at all is left to the chat payload's reader to refuse.
        const Json json = Json::parse(text, nullptr, false);
        // The yearPages key alone tells a year plan from other input. Up to here a mismatch gives
        // an empty plan, so the caller can try another reader; from here on a mistake throws.
        if (json.is_discarded() || !json.is_object() || !json.contains("yearPages"))
            return {};
        const Json& pages = json.at("yearPages");
        // An empty list is refused too, because an empty result already means that the text is no
        // year plan.
        if (!pages.is_array() || pages.empty() || pages.size() > kMostYearPages)
            throw std::invalid_argument("A year plan has one to eight pages");
        std::vector<StoryPage> plan;
        for (const Json& entry : pages) {
            StoryPage page;
            page.type = StoryPageType::year;
            // Counted from the pages accepted so far, which gives the first entry number 1.
            page.number = static_cast<int>(plan.size()) + 1;
            page.fileName = entry.at("fileName").get<std::string>();
            if (!isPlainPngName(page.fileName))
                throw std::invalid_argument("A year page's file name is no plain PNG name");
            page.progressText = entry.at("progressText").get<std::string>();
            page.chatTitle = entry.at("chatTitle").get<std::string>();
            page.periodLabel = entry.at("periodLabel").get<std::string>();
            page.symbol = entry.at("symbol").get<std::string>();
            page.title = entry.at("title").get<std::string>();
            page.headline = entry.at("headline").get<std::string>();
            page.emojiLabels = entry.at("emojiLabels").get<bool>();
            // Each fraction is clamped, so 1.4 becomes 1 and a bar cannot run past its full width.
            for (const Json& bar : entry.at("bars"))
                page.bars.push_back({bar.at("label").get<std::string>(),
                                     bar.at("value").get<std::string>(),
                                     std::clamp(bar.at("fraction").get<double>(), 0.0, 1.0)});
            plan.push_back(std::move(page));
        }
        return plan;
    } catch (const Json::exception& e) {
        // Covers missing keys and wrong types. The std::invalid_argument thrown above is not a
        // Json::exception and leaves the function unchanged.
        throw std::invalid_argument(std::string("Not a year plan: ") + e.what());
    }
}

}  // namespace vibeloom::inline storypack
