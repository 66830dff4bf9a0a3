#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/guid_rank_table.h"

namespace vibeloom {
namespace {

// Grown from nothing well past its first size, with keys that differ only
// in their last bytes: every key keeps the first rank it was given, and keys
// never inserted (prefixes, extensions, the empty text) are not found.
TEST(GuidRankTable, KeepsTheFirstRankOfEveryKeyAcrossGrowth) {
    std::vector<std::string> keys;
    for (int i = 0; i < 5000; ++i) keys.push_back("GUID-" + std::to_string(i));
    GuidRankTable table;
    for (uint32_t rank = 0; rank < keys.size(); ++rank) table.insertIfAbsent(keys[rank], rank);
    for (uint32_t rank = 0; rank < keys.size(); ++rank)
        table.insertIfAbsent(keys[keys.size() - 1 - rank], 99'999);
    EXPECT_EQ(table.size(), keys.size());
    for (uint32_t rank = 0; rank < keys.size(); ++rank)
        EXPECT_EQ(table.find(keys[rank]), rank) << keys[rank];
    for (const std::string missing : {"GUID-", "GUID-50000", "GUID-1 ", "", "guid-1"})
        EXPECT_EQ(table.find(missing), std::nullopt) << missing;
}

}  // namespace
}  // namespace vibeloom
