#include "demo/demo_data.h"

#include <algorithm>
#include <numeric>

#include "text/uuid.h"

namespace vibeloom::demo {
namespace {

constexpr std::string_view M1 = "President Bradley Stone";
constexpr std::string_view M2 = "Prime Minister Nigel Ashcombe";
constexpr std::string_view M3 = "Premier Dmitri Volkhov";
constexpr std::string_view M4 = "Chairman Wei Tanlin";
constexpr std::string_view M5 = "Senator Walt Harmon";
constexpr std::string_view M6 = "Chancellor Greta Lindqvist";
constexpr std::string_view M7 = "President Amara Okonjo";
constexpr std::string_view M8 = "Prime Minister Rohan Mehra";
constexpr std::string_view M9 = "President Lucia Ferrante";
constexpr std::string_view M10 = "Prime Minister Aiko Tanabe";
constexpr std::string_view M11 = "Governor General Isla Murrow";
constexpr std::string_view M12 = "Queen Mireille of Valdoria";

struct DemoProfileRow {
    std::string_view name;
    double warmth, expressiveness, verbosity, curiosity, enthusiasm, lexicalRichness;
    std::string_view descriptor;
};

}  // namespace

const std::vector<std::string_view>& demoRoster() {
    static const std::vector<std::string_view> roster = {M1, M2, M3, M4, M5, M6, M7, M8, M9, M10, M11, M12};
    return roster;
}

const std::vector<std::pair<std::string_view, std::string_view>>& demoHandleMap() {
    static const std::vector<std::pair<std::string_view, std::string_view>> handles = {
        {"+12025550101", M1},  {"+442079460102", M2}, {"+74955550103", M3},
        {"+861055501040", M4}, {"+13125550105", M5},  {"+493055501060", M6},
        {"+234155501070", M7}, {"+912255501080", M8}, {"+390655501090", M9},
        {"+81355501100", M10}, {"+61255501110", M11}, {"+33155501120", M12},
    };
    return handles;
}

std::optional<std::string_view> demoNameForHandle(std::string_view handle) {
    for (const auto& [demoHandle, name] : demoHandleMap()) {
        if (demoHandle == handle) return name;
    }
    return std::nullopt;
}

const std::vector<std::pair<std::string_view, int>>& demoMessageCounts() {
    static const std::vector<std::pair<std::string_view, int>> counts = {
        {M1, 156}, {M2, 134}, {M3, 89}, {M4, 112}, {M5, 98}, {M6, 76},
        {M7, 54},  {M8, 43},  {M9, 38}, {M10, 29}, {M11, 12}, {M12, 6},
    };
    return counts;
}

const std::vector<DemoReaction>& demoReactions() {
    using K = ReactionKind;
    static const std::vector<DemoReaction> reactions = {
        {M1, M2, K::laughed, 300},   {M1, M5, K::laughed, 2},    {M1, M4, K::laughed, 1},
        {M1, M3, K::laughed, 1},     {M3, M4, K::laughed, 20},   {M4, M3, K::laughed, 22},
        {M2, M1, K::laughed, 80},    {M2, M5, K::laughed, 5},    {M2, M4, K::laughed, 2},
        {M4, M1, K::laughed, 3},     {M4, M2, K::laughed, 1},    {M3, M1, K::laughed, 15},
        {M3, M2, K::laughed, 2},     {M5, M1, K::laughed, 25},   {M5, M2, K::laughed, 3},
        {M6, M1, K::laughed, 12},    {M6, M8, K::laughed, 1},    {M8, M1, K::laughed, 8},
        {M8, M6, K::laughed, 1},     {M7, M1, K::laughed, 6},    {M7, M5, K::laughed, 1},
        {M11, M1, K::laughed, 4},    {M11, M5, K::laughed, 1},   {M10, M1, K::laughed, 10},
        {M10, M5, K::laughed, 1},    {M12, M4, K::laughed, 1},   {M12, M1, K::laughed, 3},
        {M9, M1, K::laughed, 7},     {M9, M8, K::laughed, 1},    {M1, M2, K::loved, 40},
        {M2, M1, K::loved, 35},      {M4, M3, K::loved, 15},     {M3, M4, K::loved, 12},
        {M1, M4, K::liked, 20},      {M4, M1, K::liked, 8},      {M3, M2, K::liked, 15},
        {M2, M3, K::liked, 10},      {M1, M5, K::emphasized, 12}, {M5, M1, K::emphasized, 8},
        {M3, M6, K::emphasized, 6},  {M5, M9, K::liked, 2},      {M6, M5, K::liked, 2},
        {M7, M5, K::liked, 1},       {M11, M5, K::liked, 1},     {M10, M1, K::emphasized, 3},
        {M12, M1, K::questioned, 2}, {M5, M1, K::disliked, 2},   {M1, M5, K::disliked, 1},
    };
    return reactions;
}

const std::vector<DemoLaughLink>& demoLaughLinks() {
    static const std::vector<DemoLaughLink> links = [] {
        std::vector<DemoLaughLink> out;
        for (const auto& r : demoReactions()) {
            if (r.kind == ReactionKind::laughed) out.push_back({r.reactor, r.target, r.count});
        }
        return out;
    }();
    return links;
}

int demoTotalMessages() {
    int total = 0;
    for (const auto& entry : demoMessageCounts()) total += entry.second;
    return total;
}

int demoTotalReactions() {
    int total = 0;
    for (const auto& r : demoReactions()) total += r.count;
    return total;
}

ChatThread demoChatThread() {
    std::vector<std::string> handles;
    for (const auto& entry : demoHandleMap()) handles.emplace_back(entry.first);
    return makeChatThread(kDemoChatId, std::string(kDemoChatIdentifier), std::string(kDemoDisplayName),
                          847, static_cast<int>(demoRoster().size()), std::move(handles));
}

std::vector<PersonalityProfile> demoPersonalityProfiles() {
    static const DemoProfileRow rows[] = {
        {M1, 0.52, 0.72, 0.42, 0.12, 0.65, 0.44,
         "Communicates in bold, declarative bursts \u2014 everything is the best, the biggest, the most "
         "incredible. Rarely asks questions because he already has the answers. The group chat "
         "equivalent of a press conference that somehow becomes about him."},
        {M3, 0.32, 0.08, 0.15, 0.06, 0.04, 0.58,
         "Says almost nothing, but when he does, the whole chat stops scrolling. His silence carries "
         "more weight than most people's paragraphs. You're never sure if he's reading everything or "
         "nothing."},
        {M6, 0.63, 0.18, 0.72, 0.38, 0.18, 0.82,
         "Writes long, carefully structured messages that feel like policy memos with better lighting. "
         "Asks probing questions that make everyone else feel slightly underprepared. The one who "
         "follows up with a three-paragraph correction if something was phrased imprecisely."},
        {M4, 0.38, 0.09, 0.19, 0.09, 0.06, 0.60,
         "Economical to the point of being cryptic \u2014 short messages that could mean anything. "
         "Doesn't react to things, but you get the sense he's tracking every thread. The group chat "
         "reads differently knowing he's in it."},
        {M11, 0.78, 0.38, 0.44, 0.22, 0.38, 0.67,
         "Consistently the warmest presence in the chat \u2014 responds to everything, validates "
         "everyone, and somehow makes a logistics discussion feel meaningful. Uses exclamation marks "
         "sincerely, which is rarer than it sounds."},
        {M5, 0.68, 0.26, 0.81, 0.28, 0.27, 0.74,
         "Writes the longest messages by a wide margin, usually because he starts with a story from "
         "1987 before getting to the point. Genuinely means well and the warmth comes through, even "
         "when the message could have been half as long."},
    };
    std::vector<PersonalityProfile> profiles;
    for (const auto& row : rows) {
        PersonalityProfile p;
        p.id = text::makeUuid();
        p.name = std::string(row.name);
        p.messageCount = static_cast<int>(text::randomInteger(50, 500));
        p.warmth = row.warmth;
        p.expressiveness = row.expressiveness;
        p.verbosity = row.verbosity;
        p.curiosity = row.curiosity;
        p.enthusiasm = row.enthusiasm;
        p.lexicalRichness = row.lexicalRichness;
        p.descriptor = std::string(row.descriptor);
        profiles.push_back(std::move(p));
    }
    return profiles;
}

}  // namespace vibeloom::demo
