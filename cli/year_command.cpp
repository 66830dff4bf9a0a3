/*
 * Reports a period of messages across chats in one of three forms: a text report, JSON, or pages
 * drawn by the separate renderer. The arguments settle the form first, and --json and --out
 * exclude each other. One YearInMessages is then computed and passed to the chosen form. Values
 * that may be missing become null in the JSON, while the text report drops their line or prints a
 * dash.
 */
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/cli_command.h"
#include "cli/period_json.h"
#include "cli/period_option.h"
#include "cli/renderer_process.h"
#include "cli/report_text.h"
#include "cli/terminal_output.h"
#include "contacts/contact_name_cache.h"
#include "storypack/year_page_plan.h"
#include "year/year_in_messages.h"

namespace vibeloom::cli {
namespace {

using Json = nlohmann::ordered_json;

// At most one of json and out is set after parsing; with neither, the text report is printed.
struct YearRequest {
    bool json = false;
    std::optional<std::filesystem::path> out;
    StatsPeriod period;
};

YearRequest parseYearArguments(const Arguments& args) {
    YearRequest request;
    PeriodOption period;
    // A repeated --out, or one with nothing after it, is not matched by its own branch and falls
    // through to period.take, then to the usage error if that takes nothing. When take uses 2
    // arguments, i moves by 1 here and by 1 in the loop.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json")
            request.json = true;
        else if (args[i] == "--out" && i + 1 < args.size() && !request.out)
            request.out = args[++i];
        else if (const size_t taken = period.take(args, i))
            i += taken - 1;
        else
            throw UsageError{"Unknown argument for year: " + args[i]};
    }
    // The shell can pass an empty argument, as in --out "", which would otherwise count as a
    // folder given.
    if (request.out && request.out->empty())
        throw UsageError{"year needs a folder after --out"};
    if (request.out && request.json)
        throw UsageError{"Give --json or --out DIR for year, not both"};
    // Asked for only after the loop, when every argument has been offered to the period option.
    request.period = period.period();
    return request;
}

Json optionalNumber(const std::optional<double>& value) {
    // A missing value becomes null, so the key stays in the output. Both sides are spelled as Json
    // because the conditional needs one common type.
    return value ? Json(*value) : Json(nullptr);
}

Json busiestDayJson(const std::optional<BusiestDay>& day) {
    if (!day)
        return nullptr;
    // A braced list of pairs that each start with a string becomes a JSON object, not an array.
    return {{"date", day->date.isoText()}, {"messages", day->messages}};
}

Json yearJson(const YearInMessages& year) {
    Json out = Json::object();
    // As the key is left out for all time, readers must treat its absence as no limit.
    if (!year.period.isAllTime())
        out["period"] = periodJson(year.period);
    // A constant, not a computed value: it tells readers of the JSON what the text report says
    // with "(one-to-one chats)" beside its people.
    out["peopleFromGroupChats"] = false;
    const YearTotals& t = year.totals;
    out["totals"] = {{"messagesSent", t.messagesSent},
                     {"messagesReceived", t.messagesReceived},
                     {"tapbacksGiven", t.tapbacksGiven},
                     {"tapbacksReceived", t.tapbacksReceived},
                     {"peopleWrittenWith", t.peopleWrittenWith},
                     {"groupChatsActive", t.groupChatsActive},
                     {"activeDays", t.activeDays},
                     {"longestStreakDays", t.longestStreakDays}};
    Json months = Json::array();
    for (const YearMonth& month : year.months)
        months.push_back(
            {{"month", month.isoText()}, {"sent", month.sent}, {"received", month.received}});
    out["months"] = std::move(months);
    // Becomes an array of rows of counts, one row per weekday in the order heatmapRows labels
    // them, Monday first.
    out["sentHeatmap"] = year.sentHeatmap;
    out["busiestDay"] = busiestDayJson(year.busiestDay);
    out["nightShare"] = optionalNumber(year.nightShare);
    // People keep the order they have in year.people. A median that could not be given is null,
    // not 0, which would read as an instant reply.
    Json people = Json::array();
    for (const YearPerson& person : year.people)
        people.push_back(
            {{"name", person.name},
             {"sent", person.sent},
             {"received", person.received},
             {"medianTheirReplySeconds", optionalNumber(person.medianTheirReplySeconds)},
             {"medianYourReplySeconds", optionalNumber(person.medianYourReplySeconds)}});
    out["people"] = std::move(people);
    // Both counts are cast before dividing, since whole-number division would turn 3 of 12 into 0
    // instead of 0.25. The share relies on each listed group having at least one message.
    Json groups = Json::array();
    for (const YearGroupChat& group : year.groupChats)
        groups.push_back(
            {{"chatId", group.chatId},
             {"title", group.title},
             {"messages", group.messages},
             {"sent", group.sent},
             {"yourShare", static_cast<double>(group.sent) / static_cast<double>(group.messages)}});
    out["groupChats"] = std::move(groups);
    Json emoji = Json::array();
    for (const EmojiCount& entry : year.emoji)
        emoji.push_back({{"emoji", entry.emoji}, {"count", entry.count}});
    out["emoji"] = std::move(emoji);
    Json first = Json::array();
    for (const FirstContact& contact : year.firstContacts)
        first.push_back({{"name", contact.name}, {"date", contact.date.isoText()}});
    out["firstContacts"] = std::move(first);
    return out;
}

std::string percent(double share) {
    // Rounds to the nearest whole percent, halves upward: 0.125 gives "13%", and a share under
    // 0.005 gives "0%".
    return std::to_string(std::lround(share * 100)) + "%";
}

void printTotals(const YearInMessages& year) {
    // The period line is printed for all time too, while the JSON leaves its key out in that case.
    const YearTotals& t = year.totals;
    std::cout << "Your year in messages\n"
              << "Period: " << (year.period.isAllTime() ? "All time" : year.period.label()) << "\n"
              << "Messages: " << t.messagesSent << " sent, " << t.messagesReceived << " received\n"
              << "Tapbacks: " << t.tapbacksGiven << " given, " << t.tapbacksReceived
              << " received\n"
              << "People written with: " << t.peopleWrittenWith << " (one-to-one chats)\n"
              << "Group chats active in: " << t.groupChatsActive << "\n"
              << "Active days: " << t.activeDays << ", longest streak "
              << daysText(t.longestStreakDays) << "\n";
    // An optional without a value drops its whole line, so a period without messages shows neither
    // a made-up day nor a 0% share.
    if (year.busiestDay)
        std::cout << "Busiest day: " << busiestText(*year.busiestDay) << "\n";
    if (year.nightShare)
        std::cout << "Sent between 00:00 and 05:00: " << percent(*year.nightShare) << "\n";
}

void printMonths(const YearInMessages& year) {
    std::cout << "\nMessages per month           sent  received\n";
    if (year.months.empty())
        std::cout << "  No data yet.\n";
    // setw holds for one value only, so each number sets its own width. Both columns are
    // right-aligned and stay straight as long as the month texts are equally long.
    for (const YearMonth& month : year.months)
        std::cout << "  " << month.isoText() << std::setw(25) << month.sent << std::setw(10)
                  << month.received << "\n";
}

void printPeople(const YearInMessages& year) {
    std::cout << "\nPeople (one-to-one chats)\n";
    if (year.people.empty())
        std::cout << "  No data yet.\n";
    // A dash stands for a missing median, so it cannot be taken for a quick reply. A median of 150
    // seconds is 2.5 minutes and prints as "3 min".
    const auto median = [](const std::optional<double>& seconds) {
        return seconds ? durationText(*seconds) : std::string("-");
    };
    for (const YearPerson& person : year.people)
        std::cout << "  " << DataText{person.name} << "\n    " << person.sent << " sent, "
                  << person.received << " received; they answer in "
                  << median(person.medianTheirReplySeconds) << ", you in "
                  << median(person.medianYourReplySeconds) << "\n";
}

void printGroups(const YearInMessages& year) {
    std::cout << "\nGroup chats\n";
    if (year.groupChats.empty())
        std::cout << "  No data yet.\n";
    // The share is computed from the same two counts as yourShare in the JSON, but rounded: 1 of 3
    // messages prints as 33%. It needs group.messages above zero as well.
    for (const YearGroupChat& group : year.groupChats)
        std::cout << "  " << DataText{group.title} << "\n    "
                  << counted(group.messages, "message", "messages") << ", yours "
                  << percent(static_cast<double>(group.sent) / static_cast<double>(group.messages))
                  << "\n";
}

void printReport(const YearInMessages& year) {
    printTotals(year);
    printMonths(year);
    // The number in the heading is the same maximum that heatmapRows scales by, so it tells the
    // reader what the darkest shade stands for.
    std::cout << "\nWeekdays and hours of messages sent (local time, busiest hour "
              << busiestCell(year.sentHeatmap) << " messages)\n"
              << heatmapRows(year.sentHeatmap);
    printPeople(year);
    printGroups(year);
    std::cout << "\nYour top emoji\n";
    if (year.emoji.empty())
        std::cout << "  No data yet.\n";
    for (const EmojiCount& entry : year.emoji)
        std::cout << "  " << entry.emoji << "  " << entry.count << "\n";
    // An empty list here is an ordinary result for a period without new contacts, hence its own
    // wording in place of "No data yet."
    std::cout << "\nFirst written to\n";
    if (year.firstContacts.empty())
        std::cout << "  Nobody new.\n";
    for (const FirstContact& contact : year.firstContacts)
        std::cout << "  " << contact.date.isoText() << "  " << DataText{contact.name} << "\n";
}

}  // namespace

int runYear(const GlobalOptions& options, const Arguments& args) {
    const YearRequest request = parseYearArguments(args);
    // Before the history is read, so a missing renderer fails at once.
    const std::filesystem::path renderer =
        request.out ? storyPackRenderer() : std::filesystem::path();
    const YearInMessages year =
        yearInMessages(options.database, ContactNameCache::shared().snapshot(), request.period);
    // The renderer's exit code is returned as the command's own. The folder is prepared only in
    // this branch and after the history was read, so the other forms and a failed read create
    // none.
    if (request.out) {
        const std::filesystem::path directory = prepareOutputDirectory(*request.out);
        // The year is first turned into a page plan, and the plan's JSON is what the renderer
        // gets; it is not the output of yearJson.
        return runStoryPackRenderer(renderer, storypack::yearPlanToJson(makeYearPagePlan(year)),
                                    directory);
    }
    if (request.json) {
        // Names come from the user's data; never let a stray byte abort the output.
        std::cout << yearJson(year).dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
    } else {
        printReport(year);
    }
    return 0;
}

}  // namespace vibeloom::cli
