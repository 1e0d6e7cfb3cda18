#include <gtest/gtest.h>

#include "core/idGenerator.h"

TEST(IdGenerator, ReusesFreedIdsAndReclaimsTheTop) {
  IdGenerator gen(1);
  EXPECT_EQ(gen.alloc(), 1u);
  EXPECT_EQ(gen.alloc(), 2u);
  EXPECT_EQ(gen.alloc(), 3u);
  EXPECT_EQ(gen.alloc(), 4u);

  gen.free(2);
  EXPECT_EQ(gen.numFree(), 1u);
  EXPECT_EQ(gen.alloc(), 2u);  // freed ids come back first

  // Freeing the top lowers the next id, through every freed id below it.
  gen.free(2);
  gen.free(3);
  gen.free(4);
  EXPECT_EQ(gen.getNextId(), 2u);
  EXPECT_EQ(gen.numFree(), 0u);
  EXPECT_EQ(gen.alloc(), 2u);

  // Ids never handed out and double frees are ignored.
  gen.free(50);
  gen.free(0);
  gen.free(1);
  gen.free(1);
  EXPECT_EQ(gen.numFree(), 1u);
  EXPECT_EQ(gen.alloc(), 1u);
  EXPECT_EQ(gen.alloc(), 3u);
}
