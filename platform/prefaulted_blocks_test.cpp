#include "platform/prefaulted_blocks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <vector>

namespace plat {
namespace {

// Blocks over several regions, taken both while the worker is ahead and
// while it is not: each is zeroed when handed out, page-aligned, apart from
// every other, and what was written into it stays whatever the worker
// writes into the others afterwards.
TEST(PrefaultedBlocks, HandsOutSeparateZeroedBlocksTheWorkerNeverWritesInto) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t bytes = 3 * page + 100;  // not whole pages: each still gets its own
  TPrefaultedBlocks blocks(bytes, 8 * page, 3);
  std::vector<uint8_t*> taken;
  for (int i = 0; i < 40; ++i) {
    if (i % 10 == 5) blocks.WaitAhead(3);
    uint8_t* block = blocks.Take();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % page, 0u);
    const std::vector<uint8_t> zero(bytes, 0);
    EXPECT_EQ(std::memcmp(block, zero.data(), bytes), 0) << "block " << i;
    std::memset(block, i + 1, bytes);
    taken.push_back(block);
  }
  EXPECT_EQ(blocks.Taken(), 40u);
  blocks.WaitAhead(3);
  EXPECT_LE(blocks.Ahead(), 3u);
  std::set<uintptr_t> pages;
  for (size_t i = 0; i < taken.size(); ++i) {
    for (size_t at = 0; at < bytes; at += page)
      EXPECT_TRUE(pages.insert(reinterpret_cast<uintptr_t>(taken[i] + at) / page).second)
          << "block " << i;
    for (size_t at = 0; at < bytes; ++at)
      if (taken[i][at] != i + 1) {
        ADD_FAILURE() << "block " << i << " changed at " << at;
        break;
      }
  }
}

// Nothing ahead: every block is faulted in by the caller, and none is
// written twice.
TEST(PrefaultedBlocks, WithoutAWorkerTakesBlocksInOrder) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  TPrefaultedBlocks blocks(page, 4 * page, 0);
  uint8_t* first = blocks.Take();
  EXPECT_EQ(blocks.Take(), first + page);
  blocks.WaitAhead(1);
  EXPECT_EQ(blocks.Ahead(), 0u);
}

}  // namespace
}  // namespace plat
