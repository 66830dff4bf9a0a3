/*
 * Runs the `activity` subcommand. The arguments become one request, the chat is checked, and its
 * activity is loaded once over the requested period. That single result then goes to one of two
 * writers, JSON or a text report, which only read it. Both treat missing values alike: a list with
 * no entries still appears, and an absent median reply is marked as absent instead of being given
 * as zero.
 */
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "activity/activity_repository.h"
#include "cli/chat_lookup.h"
#include "cli/cli_command.h"
#include "cli/period_json.h"
#include "cli/period_option.h"
#include "cli/report_text.h"
#include "cli/terminal_output.h"
#include "contacts/contact_name_cache.h"

namespace vibeloom::cli {
namespace {

// Serves the whole chat and each member alike. Returning nullptr makes a JSON null, so the
// "busiestDay" key is present even when there is no such day.
nlohmann::ordered_json busiestDayJson(const std::optional<BusiestDay>& day) {
    if (!day)
        return nullptr;
    return {{"date", day->date.isoText()}, {"messages", day->messages}};
}

// ordered_json keeps keys in the order they are inserted, so the order of the assignments below is
// the order in the output. "period" is written only for a bounded period; its absence means all
// time.
nlohmann::ordered_json activityJson(const ChatActivity& activity, const StatsPeriod& period) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    if (!period.isAllTime())
        out["period"] = periodJson(period);
    // Created as an array explicitly: a default-constructed JSON value is null, so a chat without
    // months would otherwise print null where a reader expects [].
    nlohmann::ordered_json months = nlohmann::ordered_json::array();
    for (const ActivityMonth& month : activity.months) {
        nlohmann::ordered_json byMember = nlohmann::ordered_json::object();
        for (const auto& [name, messages] : month.byMember) byMember[name] = messages;
        // The braces become an object because each element is a pair that starts with a string. An
        // element of another shape would turn the whole entry into an array.
        months.push_back({{"month", month.isoText()},
                          {"total", month.total},
                          {"byMember", std::move(byMember)}});
    }
    out["months"] = std::move(months);
    out["heatmap"] = activity.heatmap;
    out["chat"] = {{"messages", activity.messages},
                   {"activeDays", activity.activeDays},
                   {"longestStreakDays", activity.longestStreakDays},
                   {"busiestDay", busiestDayJson(activity.busiestDay)}};
    nlohmann::ordered_json members = nlohmann::ordered_json::array();
    for (const MemberActivity& member : activity.members) {
        // Both arms of the conditional below are spelled as JSON values because a number and
        // nullptr have no common type. A member without a median gets null, since 0 would read as
        // an instant reply.
        members.push_back(
            {{"name", member.name},
             {"messages", member.messages},
             {"conversationsStarted", member.conversationsStarted},
             {"medianReplySeconds", member.medianReplySeconds
                                        ? nlohmann::ordered_json(*member.medianReplySeconds)
                                        : nlohmann::ordered_json(nullptr)},
             {"longestStreakDays", member.longestStreakDays},
             {"busiestDay", busiestDayJson(member.busiestDay)}});
    }
    out["members"] = std::move(members);
    nlohmann::ordered_json emoji = nlohmann::ordered_json::array();
    for (const EmojiCount& entry : activity.emoji)
        emoji.push_back({{"emoji", entry.emoji}, {"count", entry.count}});
    out["emoji"] = std::move(emoji);
    return out;
}

void printHeatmap(const ChatActivity::Heatmap& heatmap) {
    std::cout << "\nWeekdays and hours (local time, busiest hour " << busiestCell(heatmap)
              << " messages)\n"
              << heatmapRows(heatmap);
}

// With no members the heading is still printed, followed by the "No data yet." line, and the loop
// then does nothing.
void printMembers(const ChatActivity& activity) {
    std::cout << "\nMembers\n";
    if (activity.members.empty())
        std::cout << "  No data yet.\n";
    for (const MemberActivity& member : activity.members) {
        // The name is user data and goes out through DataText, unlike the fixed labels around it.
        // A missing median prints as "-".
        std::cout << "  " << DataText{member.name} << "\n"
                  << "    " << counted(member.messages, "message", "messages") << ", "
                  << counted(member.conversationsStarted, "conversation", "conversations")
                  << " started, median reply "
                  << (member.medianReplySeconds ? durationText(*member.medianReplySeconds) : "-")
                  << "\n    longest streak " << daysText(member.longestStreakDays)
                  << ", busiest day " << busiestText(member.busiestDay) << "\n";
    }
}

// Prints the chat's totals first, then months, heatmap, members and emoji. The months and emoji
// sections keep their headings when empty, so the layout stays the same for a chat without data.
void printReport(long long chatId, const ChatActivity& activity, const StatsPeriod& period) {
    std::cout << "Chat " << chatId << "\n";
    if (!period.isAllTime())
        std::cout << "Period: " << period.label() << "\n";
    std::cout << "Messages: " << activity.messages << " on " << daysText(activity.activeDays)
              << "\nLongest streak: " << daysText(activity.longestStreakDays) << "\n";
    // The line is left out when there is no busiest day, whereas the JSON keeps the key with null.
    if (activity.busiestDay)
        std::cout << "Busiest day: " << busiestText(*activity.busiestDay) << "\n";
    std::cout << "\nMessages per month\n";
    if (activity.months.empty())
        std::cout << "  No data yet.\n";
    // setw applies to the next output only, so it is repeated for each row. A total of 42 gets
    // five spaces of padding to fill seven columns; a total of eight digits is printed whole and
    // sticks out by one.
    for (const ActivityMonth& month : activity.months)
        std::cout << "  " << month.isoText() << "  " << std::setw(7) << month.total << "\n";
    printHeatmap(activity.heatmap);
    printMembers(activity);
    std::cout << "\nTop emoji\n";
    if (activity.emoji.empty())
        std::cout << "  No data yet.\n";
    for (const EmojiCount& entry : activity.emoji)
        std::cout << "  " << entry.emoji << "  " << entry.count << "\n";
}

}  // namespace

// The chat is checked before anything is loaded or printed, so an unknown id ends in requireChat's
// exception and not in a report. Nothing is caught here: 0 is returned only when each step has
// succeeded.
int runActivity(const GlobalOptions& options, const Arguments& args) {
    const ChatPeriodRequest request = parseChatPeriodArguments(args, "activity");
    requireChat(request.chatId, options.database);
    const DisplayNames names = ContactNameCache::shared().snapshot();
    const ChatActivity activity =
        ActivityRepository::chatActivity(request.chatId, names, options.database, request.period);
    // The JSON text is built completely before it is written, so an exception while building it
    // leaves standard output empty.
    if (request.json) {
        // Names come from the user's data; never let a stray byte abort the output.
        std::cout << activityJson(activity, request.period)
                         .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    } else {
        printReport(request.chatId, activity, request.period);
    }
    return 0;
}

}  // namespace vibeloom::cli
