/*
 * Prints the statistics of one chat, either as JSON or as a text report. The arguments are parsed
 * and the chat is checked before computeStats runs, and both output forms then read the same
 * ChatStats and period. Reaction kinds are walked in display order in both, so a kind without rows
 * still appears. Names go through DataText in the text report, while JSON gets them unescaped by
 * that filter and relies on the JSON writer.
 */
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/chat_lookup.h"
#include "cli/chat_statistics.h"
#include "cli/cli_command.h"
#include "cli/period_json.h"
#include "cli/period_option.h"
#include "cli/terminal_output.h"
#include "contacts/contact_name_cache.h"
#include "stats/stat_text_format.h"

namespace vibeloom::cli {
namespace {

const std::vector<RatioRow>& rowsOf(const RatiosByKind& rankings, ReactionKind kind) {
    // The function returns a reference, so a missing kind needs an empty list that outlives the
    // call. A list that is found belongs to rankings and is valid only as long as that map is.
    static const std::vector<RatioRow> none;
    const auto found = rankings.find(kind);
    return found == rankings.end() ? none : found->second;
}

// Kinds keyed by label, in display order.
nlohmann::ordered_json rankingsJson(const RatiosByKind& rankings) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (ReactionKind kind : reaction_kind::displayOrder) {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        // A kind without rows still gets its key, with an empty array, so readers of the JSON find
        // the same set of kinds for every chat.
        for (const auto& row : rowsOf(rankings, kind)) {
            rows.push_back({{"name", row.name},
                            {"numerator", row.numerator},
                            {"denominator", row.denominator},
                            {"ratio", row.ratio}});
        }
        out[std::string(reaction_kind::label(kind))] = std::move(rows);
    }
    return out;
}

nlohmann::ordered_json statsJson(const ChatStats& stats, const StatsPeriod& period) {
    nlohmann::ordered_json share = nlohmann::ordered_json::array();
    for (const auto& row : stats.messageShare) {
        share.push_back({{"name", row.name}, {"messages", row.messages}, {"share", row.share}});
    }
    nlohmann::ordered_json advanced = nlohmann::ordered_json::array();
    for (const auto& stat : stats.advancedStats) {
        advanced.push_back({{"kind", PremiumStat::nameOf(stat.kind)},
                            {"title", stat.title},
                            {"subtitle", stat.subtitle},
                            {"score", stat.score}});
    }
    nlohmann::ordered_json out;
    // The key is left out for all time, so its absence means that no period limits the numbers.
    if (!period.isAllTime())
        out["period"] = periodJson(period);
    // ordered_json keeps insertion order, so the order of these assignments is the order of the
    // keys in the output.
    out["totalMessages"] = stats.totalMessages;
    out["totalReactions"] = stats.totalReactions;
    out["messageShare"] = std::move(share);
    out["givenRatios"] = rankingsJson(stats.givenRatios);
    out["receivedRatios"] = rankingsJson(stats.receivedRatios);
    out["advancedStats"] = std::move(advanced);
    return out;
}

std::string ratioText(double ratio) {
    char buffer[64];
    // snprintf cuts the text to the buffer if it is too long. Two decimals are kept, so 0.126
    // becomes "0.13".
    std::snprintf(buffer, sizeof buffer, "%.2f", ratio);
    return buffer;
}

void printRanking(const std::string& title, const std::vector<RatioRow>& rows) {
    std::cout << "  " << title << "\n";
    if (rows.empty()) {
        std::cout << "    No data yet.\n";
        return;
    }
    for (const auto& row : rows) {
        // The name comes from data and goes through DataText, so on an escaping terminal a line
        // feed in it cannot break the row. The labels travel with each row, which lets one
        // function print both given and received rankings.
        std::cout << "    " << ratioText(row.ratio) << "  " << DataText{row.name} << "  ("
                  << row.numerator << " " << row.numeratorLabel << " \u2022 " << row.denominator
                  << " " << row.denominatorLabel << ")\n";
    }
}

void printReport(long long chatId, const ChatStats& stats, const StatsPeriod& period) {
    std::cout << "Chat " << chatId << "\n";
    if (!period.isAllTime())
        std::cout << "Period: " << period.label() << "\n";
    std::cout << "Total messages: " << stats.totalMessages << "\n"
              << "Total reactions: " << stats.totalReactions << "\n\n"
              << "Main character (share of messages)\n";
    if (stats.messageShare.empty())
        std::cout << "  No data yet.\n";
    for (const auto& row : stats.messageShare) {
        // setw applies only to the next value written, so it is set again for each row. Width 3
        // lines up 7, 42 and 100.
        std::cout << "  " << std::setw(3) << stat_text::percent(row.share) << "%  "
                  << DataText{row.name} << "  (" << row.messages << " msgs)\n";
    }
    std::cout << "\nAdvanced (adjusted for message volume)\n";
    // The subtitle is wrapped in DataText and the title is not. An empty list prints nothing under
    // the heading, unlike the sections that say "No data yet."
    for (const auto& stat : stats.advancedStats)
        std::cout << "  " << stat.title << ": " << DataText{stat.subtitle} << "\n";
    for (ReactionKind kind : reaction_kind::displayOrder) {
        // Made a std::string so that the ranking titles below can be joined with +.
        const std::string emoji(reaction_kind::emoji(kind));
        std::cout << "\n" << emoji << " " << reaction_kind::label(kind) << "\n";
        printRanking(emoji + " Given per message", rowsOf(stats.givenRatios, kind));
        printRanking(emoji + " Received per message", rowsOf(stats.receivedRatios, kind));
    }
}

}  // namespace

int runStats(const GlobalOptions& options, const Arguments& args) {
    const ChatPeriodRequest request = parseChatPeriodArguments(args, "stats");
    // No result is looked at, so a chat that is turned down can stop the command only by an
    // exception, before any statistics are computed.
    requireChat(request.chatId, options.database);
    const ChatStats stats = computeStats(request.chatId, ContactNameCache::shared().snapshot(),
                                         options.database, request.period);
    if (request.json) {
        // Names come from the user's data; never let a stray byte abort the output.
        std::cout << statsJson(stats, request.period)
                         .dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                  << "\n";
    } else {
        printReport(request.chatId, stats, request.period);
    }
    return 0;
}

}  // namespace vibeloom::cli
