/*
 * Checks how ForEachBlock cuts a count into consecutive ranges, by recording the first index and
 * length of each call.
 */
#include "EntryBlocks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace VelKjfConv {
namespace {

using Blocks = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(EntryBlocksTest, EntriesReachTheCollectionInBlocksOfAtMostTheSizeAsked)
{
    struct Case {
        std::size_t count, perAdd;
        Blocks blocks;
    };
    // 250 by 100 ends with a short block of 50, 200 gets no empty third block, and 0 makes no
    // call.
    const Case cases[] = {
        {250, 100, {{0, 100}, {100, 100}, {200, 50}}},
        {200, 100, {{0, 100}, {100, 100}}},
        {99, 100, {{0, 99}}},
        {0, 100, {}},
        {3, 1, {{0, 1}, {1, 1}, {2, 1}}},
    };
    for (const Case& c : cases) {
        Blocks seen;
        ForEachBlock(c.count, c.perAdd, [&](std::size_t first, std::size_t n) { seen.emplace_back(first, n); });
        EXPECT_EQ(seen, c.blocks) << c.count << " by " << c.perAdd;
    }
}

} // namespace
} // namespace VelKjfConv
