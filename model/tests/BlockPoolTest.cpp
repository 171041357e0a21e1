#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BlockPool.h"

constexpr uintptr_t kPageBytes = 4096;

// Blocks over three slabs: each aligned and apart from every other, each slab
// starting on a page boundary and counted whole; freed blocks come back
// before a new slab is taken.
TEST(BlockPool, BlocksFillWholeAlignedSlabsAndFreedOnesComeBack) {
  struct Case {
    size_t size;
    size_t align;
    size_t blockSize;
  };
  const Case cases[] = {
      {1, 1, sizeof(void*)},
      {1160, 8, 1160},
      {1170, 16, 1184},
      {3u << 20, 64, 3u << 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    CBlockPool pool(c.size, c.align);
    ASSERT_EQ(c.blockSize, pool.GetBlockSize());
    const size_t huge = CBlockPool::kSlabBytes;
    const size_t slab = (c.blockSize * 16 + huge - 1) / huge * huge;
    const size_t perSlab = slab / c.blockSize;
    const size_t slabsBefore = CBlockPool::GetSlabBytes();
    std::vector<char*> blocks;
    for (size_t n = 0; n < 2 * perSlab + 1; ++n) {
      auto* block = static_cast<char*>(pool.Allocate());
      ASSERT_NE(nullptr, block);
      blocks.push_back(block);
    }
    EXPECT_EQ(3 * slab, CBlockPool::GetSlabBytes() - slabsBefore);
    for (size_t n = 0; n < blocks.size(); n += perSlab) {
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(blocks[n]) % kPageBytes) << "slab " << n / perSlab;
    }
    std::vector<char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (size_t n = 0; n < sorted.size(); ++n) {
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(sorted[n]) % c.align);
      if (n > 0) {
        EXPECT_GE(static_cast<size_t>(sorted[n] - sorted[n - 1]), c.blockSize);
      }
    }
    for (char* block : {blocks.front(), blocks.back()}) {
      EXPECT_EQ(0, block[0]) << "a slab's pages start zeroed";
      memset(block, 0x5A, c.blockSize);
    }
    pool.Free(blocks[1]);
    pool.Free(blocks[perSlab + 1]);
    EXPECT_EQ(blocks[perSlab + 1], pool.Allocate());
    EXPECT_EQ(blocks[1], pool.Allocate());
    EXPECT_EQ(3 * slab, CBlockPool::GetSlabBytes() - slabsBefore);
    pool.Free(nullptr);
  }
}

