/*
 * Turns message, laugh and reaction counts into chat statistics, giving the winner a sentence and
 * a score. The rules skip members or pairs below fixed minimums and score the rest; keepBest holds
 * the leader, and verdict builds the result or a fallback text with score 0. Lift compares an
 * observed share or rate with the expected one. The laugh rules subtract 1, so 0 means as
 * expected, while reactionKingStat and reactionPersonalityStat use the plain ratio, where 1 does.
 */
#include "stats/advanced_stat_rules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "stats/name_order.h"
#include "stats/reaction_kind.h"
#include "stats/stat_text_format.h"

namespace vibeloom::inline stats::advanced_stat_rules {
namespace {

using Kind = PremiumStat::Kind;

const std::string kLaugh(reaction_kind::emoji(ReactionKind::laughed));
constexpr const char* kRightArrow = "\u2192";
constexpr const char* kBothArrow = "\u2194";
constexpr const char* kDash = "\u2014";
constexpr const char* kTimes = "\u00D7";

// Keeps divisors away from zero. A laugh share of 0.5 aimed at someone with no counted messages
// gives a lift of 0.5 / 0.0005 - 1 = 999 rather than infinity.
constexpr double kSharedFloor = 0.0005;

double atLeastOne(int64_t value) {
    return value < 1 ? 1.0 : static_cast<double>(value);
}

// Tells a missing name from a stored zero; countOrZero below treats the two alike.
std::optional<int64_t> lookup(const CountsByName& counts, const std::string& name) {
    const auto found = counts.find(name);
    if (found == counts.end())
        return std::nullopt;
    return found->second;
}

int64_t countOrZero(const CountsByName& counts, const std::string& name) {
    return lookup(counts, name).value_or(0);
}

double fraction(int64_t part, double whole) {
    return static_cast<double>(part) / whole;
}

std::string number(int64_t value) {
    return std::to_string(value);
}

std::string percentText(double fractionValue) {
    return number(stat_text::percent(fractionValue)) + "%";
}

// A member's expected share of anyone's laughs: their share of the messages, floored.
double expectedShare(const CountsByName& messages, const std::string& name, double total) {
    return std::max(fraction(countOrZero(messages, name), total), kSharedFloor);
}

CountsByName laughsGivenByMember(const std::vector<DirectedEdge>& laughs) {
    CountsByName out;
    for (const auto& edge : laughs) out[edge.fromName] += edge.count;
    return out;
}

PremiumStat notEnoughLaughs(Kind kind) {
    return PremiumStat::make(kind, "Not enough " + kLaugh + " reactions in this chat yet.", 0);
}

// Needs a non-empty list, since it starts from front(). On equal counts the earlier edge stays.
PremiumStat topLaughLink(const std::vector<DirectedEdge>& laughs, text::NameInsertion insert) {
    const DirectedEdge* top = &laughs.front();
    for (const auto& edge : laughs) {
        if (edge.count > top->count)
            top = &edge;
    }
    return PremiumStat::make(Kind::biggestGlazer,
                             "Not enough data yet. Top " + kLaugh +
                                 " link: " + insert(top->fromName) + " " + kRightArrow + " " +
                                 insert(top->toName) + " (" + number(top->count) + ").",
                             0);
}

struct Candidate {
    double score = 0;
    std::string subtitle;
};

// Keeps the first candidate and replaces it only by a strictly greater score.
void keepBest(std::optional<Candidate>& best, double score, auto&& makeSubtitle) {
    // The subtitle is built only for a score that takes the lead, so losing candidates cost no
    // text. The first candidate is kept even at score 0.
    if (!best || score > best->score)
        best = Candidate{score, makeSubtitle()};
}

PremiumStat verdict(Kind kind, std::optional<Candidate> best, std::string notEnough) {
    if (!best)
        return PremiumStat::make(kind, std::move(notEnough), 0);
    return PremiumStat::make(kind, std::move(best->subtitle), best->score);
}

// Each pair is examined once, from the member whose NFC name sorts first.
class PairOrder {
  public:
    bool examinedFrom(const std::string& from, const std::string& to) {
        return !name_order::codePointLess(nfcOf(to), nfcOf(from));
    }

  private:
    // Composes a name once and reuses it. The comparison holds two of these references at once,
    // which works because unordered_map references survive a rehash.
    const std::string& nfcOf(const std::string& name) {
        auto found = composed_.find(name);
        if (found == composed_.end())
            found = composed_.emplace(name, name_order::nfc(name)).first;
        return found->second;
    }
    std::unordered_map<std::string, std::string> composed_;
};

using LinkTable = std::unordered_map<std::string, CountsByName>;

LinkTable linkTable(const std::vector<DirectedEdge>& laughs) {
    LinkTable links;
    // Relies on one edge per pair of names: assignment keeps the last count of a repeated pair,
    // whereas laughsGivenByMember would add them up.
    for (const auto& edge : laughs) links[edge.fromName][edge.toName] = edge.count;
    return links;
}

std::optional<int64_t> reverseCount(const LinkTable& links, const DirectedEdge& edge) {
    const auto from = links.find(edge.toName);
    if (from == links.end())
        return std::nullopt;
    return lookup(from->second, edge.fromName);
}

}  // namespace

// Looks for the member whose laughs go to one person far more than that person's share of the
// messages would predict. With 6 of 10 laughs going to someone who wrote 200 of 1000 messages,
// share is 0.6, lift is 0.6 / 0.2 - 1 = 2, and the score is ln(7) * 2, about 3.89.
PremiumStat glazerStat(const std::vector<DirectedEdge>& laughs, const CountsByName& messages,
                       int64_t totalMessages, text::NameInsertion insert) {
    if (laughs.empty())
        return notEnoughLaughs(Kind::biggestGlazer);
    const double total = atLeastOne(totalMessages);
    const CountsByName out = laughsGivenByMember(laughs);
    std::optional<Candidate> best;
    for (const auto& edge : laughs) {
        const int64_t laughsGiven = countOrZero(out, edge.fromName);
        if (edge.count < 3 || laughsGiven < 1)
            continue;
        const double share = fraction(edge.count, static_cast<double>(laughsGiven));
        if (share < 0.3)
            continue;
        const double lift = share / expectedShare(messages, edge.toName, total) - 1.0;
        // The logarithm lets volume count without drowning the lift. A lift below zero scores 0,
        // but the subtitle still shows the unclamped value.
        const double score = std::log(static_cast<double>(edge.count) + 1.0) * std::max(lift, 0.0);
        keepBest(best, score, [&] {
            return insert(edge.fromName) + " " + kLaugh + kRightArrow + " " + insert(edge.toName) +
                   " (" + number(edge.count) + " times, " + percentText(share) + " of their " +
                   kLaugh + " reactions, " + stat_text::longAdjustment(stat_text::percent(lift)) +
                   ")";
        });
    }
    // Laughs exist but no edge passed the minimums, so the strongest raw link is named instead,
    // with score 0.
    if (!best)
        return topLaughLink(laughs, insert);
    return verdict(Kind::biggestGlazer, std::move(best), {});
}

// Scores a pair by how far both sides exceed expectation, examining it from one side and fetching
// the other side's count from the link table. A pair with laughs in one direction only is dropped.
PremiumStat mutualGlazerStat(const std::vector<DirectedEdge>& laughs, const CountsByName& messages,
                             int64_t totalMessages, text::NameInsertion insert) {
    if (laughs.empty())
        return notEnoughLaughs(Kind::biggestMutualGlazer);
    const double total = atLeastOne(totalMessages);
    const CountsByName out = laughsGivenByMember(laughs);
    const LinkTable links = linkTable(laughs);
    PairOrder order;
    std::optional<Candidate> best;
    for (const auto& edge : laughs) {
        if (!order.examinedFrom(edge.fromName, edge.toName))
            continue;
        const std::optional<int64_t> back = reverseCount(links, edge);
        if (!back)
            continue;
        const int64_t outA = countOrZero(out, edge.fromName);
        const int64_t outB = countOrZero(out, edge.toName);
        if (edge.count < 2 || *back < 2 || outA < 1 || outB < 1)
            continue;
        const double shareA = fraction(edge.count, static_cast<double>(outA));
        const double shareB = fraction(*back, static_cast<double>(outB));
        const double liftA = shareA / expectedShare(messages, edge.toName, total) - 1.0;
        const double liftB = shareB / expectedShare(messages, edge.fromName, total) - 1.0;
        // The mean lets a weak side pull the pair down: lifts of 1.0 and -0.5 give 0.25.
        const double lift = (liftA + liftB) * 0.5;
        const double score =
            std::log(static_cast<double>(edge.count + *back) + 1.0) * std::max(lift, 0.0);
        keepBest(best, score, [&] {
            return insert(edge.fromName) + " " + kBothArrow + " " + insert(edge.toName) + " (" +
                   kLaugh + " " + number(edge.count) + "/" + number(*back) + ", " +
                   percentText(shareA) + "/" + percentText(shareB) + " of their " + kLaugh +
                   " reactions, " + stat_text::longAdjustment(stat_text::percent(lift)) + ")";
        });
    }
    return verdict(Kind::biggestMutualGlazer, std::move(best),
                   "Not enough two-way " + kLaugh + " yet.");
}

// Compares a member's reactions received per message with the chat's average. With 500 reactions
// on 1000 messages the average is 0.5; a member with 150 reactions on 100 messages has 1.5, a lift
// of 3.
PremiumStat reactionKingStat(const CountsByName& messages, int64_t totalMessages,
                             const CountsByName& received, int64_t totalReactions,
                             text::NameInsertion insert) {
    if (totalReactions < 1)
        return PremiumStat::make(Kind::reactionKing, "Not enough data yet.", 0);
    const double average = fraction(totalReactions, atLeastOne(totalMessages));
    // Limits the lift in a chat with hardly any reactions: 1 on 20000 messages averages 0.00005
    // and is raised to 0.0001.
    const double base = average >= 0.0001 ? average : 0.0001;
    std::optional<Candidate> best;
    for (const auto& member : messages) {
        // Plain names: clang before 16 cannot capture structured bindings in the lambdas.
        const std::string& name = member.first;
        const int64_t written = member.second;
        const std::optional<int64_t> reactions = lookup(received, name);
        if (written < 10 || !reactions || *reactions < 5)
            continue;
        const double lift = fraction(*reactions, static_cast<double>(written)) / base;
        keepBest(best, lift, [&] {
            return insert(name) + " (" + stat_text::factor(lift) + kTimes +
                   " reactions received per msg vs avg, " + number(*reactions) + " reacts / " +
                   number(written) + " msgs)";
        });
    }
    return verdict(Kind::reactionKing, std::move(best), "Not enough consistent reactions yet.");
}

// Measures how far a member's share of the reactions falls short of their share of the messages.
// Someone with 400 of 1000 messages and 50 of 500 reactions has a gap of 0.4 - 0.1 = 0.3 and
// scores ln(401) * 0.3, about 1.80.
PremiumStat mostIgnoredStat(const CountsByName& messages, int64_t totalMessages,
                            const CountsByName& received, int64_t totalReactions,
                            text::NameInsertion insert) {
    if (totalReactions < 1) {
        return PremiumStat::make(Kind::mostIgnored, "Not enough reactions in this chat yet.", 0);
    }
    const double total = atLeastOne(totalMessages);
    std::optional<Candidate> best;
    for (const auto& member : messages) {
        const std::string& name = member.first;
        const int64_t written = member.second;
        if (written < 20)
            continue;
        const double messageShare = fraction(written, total);
        if (messageShare < 0.1)
            continue;
        // A member absent from received counts as 0 here, not skipped as in reactionKingStat,
        // since no reactions at all is the strongest case.
        const double reactionShare =
            fraction(countOrZero(received, name), static_cast<double>(totalReactions));
        const double score = std::log(static_cast<double>(written) + 1.0) *
                             std::max(messageShare - reactionShare, 0.0);
        keepBest(best, score, [&] {
            const int64_t adjustment =
                stat_text::percent(reactionShare / std::max(messageShare, kSharedFloor) - 1.0);
            return insert(name) + " (" + percentText(messageShare) + " of msgs, " +
                   percentText(reactionShare) + " of reactions, " +
                   stat_text::shortAdjustment(adjustment) + ")";
        });
    }
    return verdict(Kind::mostIgnored, std::move(best), "Not enough message volume to call it.");
}

// Finds the member whose favourite kind of reaction stands out most from the average habit. A
// first pass turns counts into shares per kind, a second averages those shares, and a third
// divides a member's top share by the average for that kind.
PremiumStat reactionPersonalityStat(const KindCountsByName& givenByPersonAndKind,
                                    text::NameInsertion insert) {
    using Mix = std::array<double, reaction_kind::displayOrder.size()>;
    struct Reactor {
        const std::string* name;
        Mix mix;
    };
    std::vector<Reactor> reactors;
    for (const auto& [name, byKind] : givenByPersonAndKind) {
        int64_t given = 0;
        for (const auto& entry : byKind) given += entry.second;
        if (given < 12)
            continue;
        Reactor reactor{&name, {}};
        for (size_t i = 0; i < reactor.mix.size(); ++i) {
            const auto found = byKind.find(reaction_kind::displayOrder[i]);
            reactor.mix[i] =
                fraction(found == byKind.end() ? 0 : found->second, static_cast<double>(given));
        }
        reactors.push_back(reactor);
    }
    if (reactors.empty()) {
        return PremiumStat::make(Kind::reactionPersonality, "Not enough reactions yet.", 0);
    }
    Mix average{};
    for (const auto& reactor : reactors) {
        for (size_t i = 0; i < average.size(); ++i) average[i] += reactor.mix[i];
    }
    // Members weigh the same however many reactions they gave: shares of 0.6 and 0.2 average 0.4.
    // The early return above guarantees a non-zero size.
    for (double& value : average) value /= static_cast<double>(reactors.size());

    std::optional<Candidate> best;
    for (const auto& reactor : reactors) {
        // max_element returns the first maximum, so on a tie the kind earlier in displayOrder
        // wins.
        const size_t top = static_cast<size_t>(
            std::max_element(reactor.mix.begin(), reactor.mix.end()) - reactor.mix.begin());
        const double topShare = reactor.mix[top];
        if (topShare < 0.45)
            continue;
        // The member is part of the average, so a lone reactor gets a lift of 1 and, among n
        // reactors, nobody can exceed n.
        const double baseline = std::max(average[top], kSharedFloor);
        const double lift = topShare / baseline;
        keepBest(best, lift, [&] {
            return insert(*reactor.name) + " (known for " +
                   std::string(reaction_kind::emoji(reaction_kind::displayOrder[top])) + " " +
                   kDash + " " + percentText(topShare) + " of their reactions, avg " +
                   percentText(baseline) + " " + kRightArrow + " " + stat_text::factor(lift) +
                   kTimes + ")";
        });
    }
    return verdict(Kind::reactionPersonality, std::move(best),
                   "No strong reaction personality yet.");
}

// Looks for members who write little but react often. The cap on messages is half the average per
// member, but at least 8: 1000 messages among 10 members give 50, while 100 give 5, raised to 8.
PremiumStat silentWatcherStat(const CountsByName& messages, int64_t totalMessages,
                              int64_t memberCount, const CountsByName& given,
                              text::NameInsertion insert) {
    int64_t cap = stat_text::nearest(atLeastOne(totalMessages) / atLeastOne(memberCount) * 0.5);
    if (cap <= 8)
        cap = 8;
    std::optional<Candidate> best;
    for (const auto& member : messages) {
        const std::string& name = member.first;
        const int64_t written = member.second;
        const std::optional<int64_t> reactions = lookup(given, name);
        if (written > cap || !reactions || *reactions < 12)
            continue;
        // Zero messages divide as one, so 15 reactions and no messages rate 15.
        const double rate =
            fraction(*reactions, static_cast<double>(std::max<int64_t>(written, 1)));
        keepBest(best, rate, [&] {
            return insert(name) + " (" + number(written) + " msgs, " + number(*reactions) +
                   " reactions)";
        });
    }
    return verdict(Kind::silentWatcher, std::move(best), "No true silent watchers yet.");
}

}  // namespace vibeloom::inline stats::advanced_stat_rules
