#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "TreeItemPool.h"

namespace {

constexpr size_t kBlock = 136;
constexpr size_t kAlign = 8;

// Enough blocks to use several slabs, the later ones made ready by the helper.
constexpr size_t kBlocks = 3 * CTreeItemPool::kSlabBytes / kBlock + 17;

std::vector<char*> AllocateMany(CTreeItemPool& pool, size_t count) {
  std::vector<char*> blocks;
  for (size_t i = 0; i < count; ++i) blocks.push_back(static_cast<char*>(pool.Allocate()));
  return blocks;
}

TEST(TreeItemPoolTest, BlocksAcrossSlabsAreAlignedAndApart) {
  CTreeItemPool pool(kBlock, kAlign);
  std::vector<char*> blocks = AllocateMany(pool, kBlocks);
  for (char* block : blocks) {
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % kAlign);
    std::fill(block, block + kBlock, '\x5a');  // every byte of a block is its own
  }
  std::sort(blocks.begin(), blocks.end());
  for (size_t i = 1; i < blocks.size(); ++i) ASSERT_GE(blocks[i] - blocks[i - 1], static_cast<ptrdiff_t>(kBlock));
}

TEST(TreeItemPoolTest, FreedBlocksAreHandedOutAgain) {
  CTreeItemPool pool(kBlock, kAlign);
  std::vector<char*> blocks = AllocateMany(pool, kBlocks);
  std::set<char*> freed;
  for (size_t i = 0; i < blocks.size(); i += 3) {
    pool.Free(blocks[i]);
    freed.insert(blocks[i]);
  }
  pool.Free(nullptr);
  const std::vector<char*> again = AllocateMany(pool, freed.size());
  EXPECT_EQ(freed, std::set<char*>(again.begin(), again.end()));
}

}  // namespace
