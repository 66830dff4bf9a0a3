/*
 * Fills an index that maps lookup keys to contact names, then checks what comes back from it. A
 * contact goes in through add with its name and keys, finish closes the filling stage, and lookups
 * follow. The limits given at construction decide which contacts are turned away, and the counters
 * must agree with the results add returned along the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contacts/contact_name_index.h"

namespace vibeloom::inline contacts {
namespace {

// Copies a found name into an owned string, so that a hit compares with a literal and a miss with
// nullopt.
std::optional<std::string> found(const ContactNameIndex& index, std::string_view key) {
    const auto name = index.find(key);
    return name ? std::optional<std::string>(*name) : std::nullopt;
}

TEST(ContactNameIndex, FindsEachKeyAndTheLatestContactWinsAKey) {
    ContactNameIndex index;
    // Both contacts list 5550100. Bo is added second, so that key must give "Bo", while Ann stays
    // reachable through her address.
    const std::vector<std::string> ann = {"5550100", "ann@example.com"},
                                   bo = {"5550111", "5550100"};
    EXPECT_TRUE(index.add("Ann", ann));
    EXPECT_TRUE(index.add("Bo", bo));
    // A contact without keys is still accepted and does not count as left out.
    EXPECT_TRUE(index.add("Cy", {}));  // nothing to find Cy by
    index.finish();
    EXPECT_EQ(found(index, "ann@example.com"), "Ann");
    EXPECT_EQ(found(index, "5550100"), "Bo");
    EXPECT_EQ(found(index, "5550111"), "Bo");
    // A leading part of a stored key is no match: 555010 is one digit short of 5550100.
    EXPECT_EQ(found(index, "555010"), std::nullopt);
    EXPECT_EQ(found(index, ""), std::nullopt);
    EXPECT_EQ(index.contactsLeftOut(), 0u);
}

TEST(ContactNameIndex, ContactsBeyondEitherLimitAreLeftOutAndCounted) {
    struct Case {
        ContactNameLimits limits;
        // How many of the 100 contacts fit. Each has one key and so takes one entry: the second
        // case allows one mebibyte plus 480 bytes, and 480 / 12 gives 40.
        size_t kept;
    } cases[] = {
        {{3, std::size_t{64} << 20}, 3},  // the number of contacts
        {{1000, (std::size_t{1} << 20) + 40 * 12},
         40},  // the bytes: one text block and forty entries
    };
    for (const Case& c : cases) {
        ContactNameIndex index(c.limits);
        for (int i = 0; i < 100; ++i) {
            const std::vector<std::string> keys = {std::to_string(5550000 + i)};
            EXPECT_EQ(index.add("Person " + std::to_string(i), keys),
                      static_cast<size_t>(i) < c.kept)
                << i;
        }
        index.finish();
        EXPECT_EQ(index.contactsKept(), c.kept);
        EXPECT_EQ(index.contactsLeftOut(), 100 - c.kept);
        EXPECT_LE(index.bytesUsed(), c.limits.bytes);
        // Checks both sides of the cut. With 40 kept, 5550039 gives "Person 39" and 5550040 gives
        // nothing.
        EXPECT_EQ(found(index, std::to_string(5550000 + c.kept - 1)),
                  "Person " + std::to_string(c.kept - 1));
        EXPECT_EQ(found(index, std::to_string(5550000 + c.kept)), std::nullopt);
    }
}

}  // namespace
}  // namespace vibeloom::inline contacts
