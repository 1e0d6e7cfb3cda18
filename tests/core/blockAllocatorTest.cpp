#include <gtest/gtest.h>

#include <cstring>

#include "core/blockAllocator.h"

TEST(BlockAllocator, PiecesFillABlockThenOpenTheNext) {
  BlockAllocator pool(16);
  EXPECT_EQ(pool.getBlockCount(), 1u);
  U8* a = static_cast<U8*>(pool.alloc(5));
  U8* b = static_cast<U8*>(pool.alloc(8));
  EXPECT_EQ(b, a + 8);  // 5 rounds up to 8; 8 + 8 = 16 still fits
  EXPECT_EQ(pool.getBlockCount(), 1u);
  U8* c = static_cast<U8*>(pool.alloc(1));
  EXPECT_EQ(pool.getBlockCount(), 2u);
  EXPECT_TRUE(c < a || c >= a + 16);
  // Pieces hold pointers safely.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(c) % alignof(void*), 0u);
}

TEST(BlockAllocator, OversizedRequestGetsItsOwnBlockAndKeepsTheCurrentOne) {
  BlockAllocator pool(64);
  U8* small = static_cast<U8*>(pool.alloc(8));
  U8* big = static_cast<U8*>(pool.alloc(1000));
  ASSERT_NE(big, nullptr);
  memset(big, 0xAB, 1000);  // the sanitizer build catches any overrun
  EXPECT_EQ(pool.getBlockCount(), 2u);
  // The room left in the current block is still used.
  EXPECT_EQ(static_cast<U8*>(pool.alloc(8)), small + 8);
  EXPECT_EQ(pool.getBlockCount(), 2u);
  EXPECT_EQ(pool.alloc(-1), nullptr);
}

TEST(BlockAllocator, FreeBlocksEmptiesAndStaysUsable) {
  BlockAllocator pool(32);
  for (int i = 0; i < 10; ++i) pool.alloc(12);
  EXPECT_GT(pool.getBlockCount(), 1u);
  pool.freeBlocks();
  EXPECT_EQ(pool.getBlockCount(), 0u);
  memset(pool.alloc(40), 1, 40);  // oversized into an empty allocator
  memset(pool.alloc(32), 2, 32);
  EXPECT_EQ(pool.getBlockCount(), 2u);
}
