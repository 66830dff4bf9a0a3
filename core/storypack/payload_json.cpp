/*
 * Converts a share pack payload to compact JSON text and back, so that a renderer in another
 * process can draw from it. For each nested type the writing and the reading side must agree on
 * the key names, since a required key is fetched with at() and its absence fails the whole read.
 * Two keys are optional, displayTitle and period, and leaving one out means the payload's default.
 * The functions share no state.
 */
#include "storypack/payload_json.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace vibeloom::inline storypack {
namespace {

using Json = nlohmann::json;
using Rankings = std::map<ReactionKind, std::vector<RatioRow>>;

// The key is the kind's raw value in decimal, because JSON object keys must be strings. A kind
// that was ranked but has no rows is written as an empty array, which keeps it apart from a kind
// that was not ranked yet.
Json rankingsToJson(const Rankings& rankings) {
    Json out = Json::object();
    for (const auto& [kind, rows] : rankings) {
        Json list = Json::array();
        for (const auto& row : rows) {
            list.push_back({{"id", row.id},
                            {"name", row.name},
                            {"numerator", row.numerator},
                            {"denominator", row.denominator},
                            {"ratio", row.ratio},
                            {"numeratorLabel", row.numeratorLabel},
                            {"denominatorLabel", row.denominatorLabel}});
        }
        out[std::to_string(reaction_kind::rawValue(kind))] = std::move(list);
    }
    return out;
}

// Reverses rankingsToJson by parsing each key back into a raw value. A number that maps to no
// known kind stops the read instead of being skipped, so a ranking cannot silently go missing.
Rankings rankingsFromJson(const Json& json) {
    Rankings rankings;
    for (const auto& [code, list] : json.items()) {
        const auto kind = reaction_kind::fromRawValue(std::stoll(code));
        if (!kind)
            throw std::invalid_argument("Unknown reaction kind " + code);
        // Creates the map entry before any row is read, so a kind with an empty list still exists
        // as a key and counts as ranked.
        auto& rows = rankings[*kind];
        for (const auto& row : list) {
            RatioRow ratio;
            ratio.id = row.at("id").get<std::string>();
            ratio.name = row.at("name").get<std::string>();
            ratio.numerator = row.at("numerator").get<int64_t>();
            ratio.denominator = row.at("denominator").get<int64_t>();
            ratio.ratio = row.at("ratio").get<double>();
            ratio.numeratorLabel = row.at("numeratorLabel").get<std::string>();
            ratio.denominatorLabel = row.at("denominatorLabel").get<std::string>();
            rows.push_back(std::move(ratio));
        }
    }
    return rankings;
}

// The inverse of PremiumStat::nameOf, found by comparing the text with the name of each listed
// kind. A kind left out of allKinds could be written but not read back.
PremiumStat::Kind advancedKindNamed(const std::string& name) {
    for (PremiumStat::Kind kind : PremiumStat::allKinds) {
        if (PremiumStat::nameOf(kind) == name)
            return kind;
    }
    throw std::invalid_argument("Unknown advanced statistic " + name);
}

// Expects a period that is not all time. Anything other than a year is labelled last-12-months
// here, so the isAllTime check in payloadToJson has to come first.
Json periodToJson(const StatsPeriod& period) {
    Json out = {{"kind", period.kind == StatsPeriod::Kind::year ? "year" : "last-12-months"},
                {"from", period.from.time_since_epoch().count()},
                {"to", period.to.time_since_epoch().count()}};
    if (period.kind == StatsPeriod::Kind::year)
        out["year"] = period.year;
    return out;
}

// The JSON number carries no unit and is taken as seconds, possibly fractional. That matches the
// bare tick count from periodToJson as long as Instant ticks in seconds.
Instant instantFromJson(const Json& json) {
    return Instant(std::chrono::duration<double>(json.get<double>()));
}

StatsPeriod periodFromJson(const Json& json) {
    StatsPeriod period;
    const std::string kind = json.at("kind").get<std::string>();
    if (kind == "year") {
        period.kind = StatsPeriod::Kind::year;
        period.year = json.at("year").get<int>();
    } else if (kind == "last-12-months") {
        period.kind = StatsPeriod::Kind::lastTwelveMonths;
    } else {
        // An unknown kind must not fall back to a default, or the pack would be labelled with the
        // wrong period.
        throw std::invalid_argument("Unknown period " + kind);
    }
    // Both kinds of period carry their bounds, so these keys are required whichever branch ran.
    period.from = instantFromJson(json.at("from"));
    period.to = instantFromJson(json.at("to"));
    return period;
}

}  // namespace

// Advanced statistics carry their kind by name, while reaction kinds travel as numbers;
// payloadFromJson expects exactly this split.
std::string payloadToJson(const SharePackPayload& payload) {
    Json share = Json::array();
    for (const auto& row : payload.messageShare)
        share.push_back(
            {{"id", row.id}, {"name", row.name}, {"messages", row.messages}, {"share", row.share}});
    Json stats = Json::array();
    for (const auto& stat : payload.premiumStats) {
        stats.push_back({{"id", stat.id},
                         {"kind", PremiumStat::nameOf(stat.kind)},
                         {"title", stat.title},
                         {"subtitle", stat.subtitle},
                         {"score", stat.score}});
    }
    Json out = {{"chatTitle", payload.chatTitle},
                {"totalMessages", payload.totalMessages},
                {"totalReactions", payload.totalReactions},
                {"messageShare", std::move(share)},
                {"givenRatiosByKind", rankingsToJson(payload.givenRatiosByKind)},
                {"receivedRatiosByKind", rankingsToJson(payload.receivedRatiosByKind)},
                {"premiumStats", std::move(stats)},
                {"advancedStatsLoaded", payload.advancedStatsLoaded}};
    if (!payload.displayTitle.empty())
        out["displayTitle"] = payload.displayTitle;
    // All time writes no period, so its JSON stays what it always was.
    if (!payload.period.isAllTime())
        out["period"] = periodToJson(payload.period);
    // Names are the user's data: pass invalid UTF-8 through rather than fail.
    return out.dump(-1, ' ', false, Json::error_handler_t::ignore);
}

// Bad syntax, a missing key or a wrong type raises one of the library's own exceptions, which is
// rethrown below as std::invalid_argument. The std::invalid_argument thrown by the helpers is not
// one of those and passes through with its own message.
SharePackPayload payloadFromJson(std::string_view text) {
    try {
        const Json json = Json::parse(text);
        SharePackPayload payload;
        payload.chatTitle = json.at("chatTitle").get<std::string>();
        // The key is left out when the title is empty, so a missing one gives back an empty
        // string. A value of another type still throws.
        payload.displayTitle = json.value("displayTitle", std::string());
        payload.totalMessages = json.at("totalMessages").get<int64_t>();
        payload.totalReactions = json.at("totalReactions").get<int64_t>();
        for (const auto& row : json.at("messageShare")) {
            ShareRow share;
            share.id = row.at("id").get<std::string>();
            share.name = row.at("name").get<std::string>();
            share.messages = row.at("messages").get<int64_t>();
            share.share = row.at("share").get<double>();
            payload.messageShare.push_back(std::move(share));
        }
        payload.givenRatiosByKind = rankingsFromJson(json.at("givenRatiosByKind"));
        payload.receivedRatiosByKind = rankingsFromJson(json.at("receivedRatiosByKind"));
        for (const auto& row : json.at("premiumStats")) {
            PremiumStat stat;
            stat.id = row.at("id").get<std::string>();
            stat.kind = advancedKindNamed(row.at("kind").get<std::string>());
            stat.title = row.at("title").get<std::string>();
            stat.subtitle = row.at("subtitle").get<std::string>();
            stat.score = row.at("score").get<double>();
            payload.premiumStats.push_back(std::move(stat));
        }
        payload.advancedStatsLoaded = json.at("advancedStatsLoaded").get<bool>();
        // Without the key the period keeps its default, which stands for all time.
        if (json.contains("period"))
            payload.period = periodFromJson(json.at("period"));
        return payload;
    } catch (const nlohmann::json::exception& e) {
        throw std::invalid_argument(std::string("Not a story pack payload: ") + e.what());
    }
}

}  // namespace vibeloom::inline storypack
