/*
 * Checks how the text by which a reaction names its target is cut into candidate guids, and how
 * those candidates find the target's sender. The candidates run from the whole trimmed text to the
 * most stripped form. Registering a message stores its sender under its candidates without
 * replacing a name already there, so messages must be added newest first. A lookup tries the
 * candidates in order and returns the first one known.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/reaction_stats_repository.h"
#include "stats/target_guid.h"

namespace vibeloom {
namespace {

using Candidates = std::vector<std::string>;

TEST(TargetGuidCandidates, FollowThePrefixRulesInOrder) {
    const std::string longGuid(100'000, 'A');
    // The text is trimmed, then cut after a leading "p:" or "bp:", then after its last slash;
    // empty and repeated results are left out. So "p:1/" gives itself and "1/", because nothing
    // follows the slash.
    const struct {
        std::string associatedGuid;
        Candidates expected;
    } cases[] = {
        {"p:0/AB12-CD", {"p:0/AB12-CD", "0/AB12-CD", "AB12-CD"}},
        {"bp:AB12-CD", {"bp:AB12-CD", "AB12-CD"}},
        {"AB12-CD", {"AB12-CD"}},
        {"p:1/", {"p:1/", "1/"}},
        {"   ", {}},
        {"", {}},
        {"p:", {"p:"}},
        {"bp:", {"bp:"}},
        {"bp:p:2/X", {"bp:p:2/X", "p:2/X", "X"}},
        {"a/b/c", {"a/b/c", "c"}},
        {"p:0/ X ", {"p:0/ X", "0/ X", "X"}},
        // Trimming covers Unicode spaces and newlines, before and after cutting.
        {"\n\t p:0/G1 \u00A0\u3000", {"p:0/G1", "0/G1", "G1"}},
        {"p:\u2028G", {"p:\u2028G", "G"}},
        {"P:0/G", {"P:0/G", "G"}},  // prefixes are case-sensitive
        {"p:0/" + longGuid, {"p:0/" + longGuid, "0/" + longGuid, longGuid}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReactionStatsRepository::targetGuidCandidates(c.associatedGuid), c.expected)
            << "[" << c.associatedGuid.substr(0, 40) << "]";
    }
}

TEST(TargetGuidCandidates, IllFormedBytesAreNeitherTrimmedNorFatal) {
    // The stray first byte hides the "p:" prefix, so the slash is the one cut that applies. The
    // space before the last byte stays, because that byte ends the text and is not a space.
    const std::string broken = "\xFF p:0/G \xC3";
    EXPECT_EQ(ReactionStatsRepository::targetGuidCandidates(broken),
              Candidates({broken, "G \xC3"}));
}

TEST(TargetGuidSenders, NewestMessageWinsASharedCandidateAndLookupTakesTheFirstFound) {
    SendersByGuid senders;
    // Newest first: "G" from Ann, then an older message whose guid also yields "G".
    target_guid::addSender(senders, "G", "Ann");
    // This yields "p:0/G", "0/G" and "G". The last is already Ann's and stays hers; the other two
    // become Bob's.
    target_guid::addSender(senders, "p:0/G", "Bob");
    EXPECT_EQ(senders.at("G"), "Ann");
    EXPECT_EQ(senders.at("p:0/G"), "Bob");

    // "p:7/G" shows the fallback: neither it nor "7/G" is known, so the lookup ends at "G" and
    // finds Ann.
    const struct {
        const char* associatedGuid;
        const char* sender;  // nullptr: not attributed
    } cases[] = {
        {"p:0/G", "Bob"},  // the whole text is tried before the stripped guid
        {"bp:G", "Ann"},   {"p:7/G", "Ann"}, {" G\n", "Ann"},  {"p:", nullptr}, {"bp:", nullptr},
        {"p:1/", nullptr}, {"", nullptr},    {"   ", nullptr}, {"H", nullptr},
    };
    for (const auto& c : cases) {
        const std::string* found = target_guid::findSender(senders, c.associatedGuid);
        if (c.sender) {
            ASSERT_NE(found, nullptr) << c.associatedGuid;
            EXPECT_EQ(*found, c.sender) << c.associatedGuid;
        } else {
            EXPECT_EQ(found, nullptr) << c.associatedGuid;
        }
    }
}

}  // namespace
}  // namespace vibeloom
