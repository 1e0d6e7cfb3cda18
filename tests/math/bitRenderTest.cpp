// The bit-mask rasteriser: coverage of triangles, fans and lists, and the
// byte forms of the mask.
#include <gtest/gtest.h>

#include <vector>

#include "math/mBitRender.h"

namespace {
constexpr S32 kSize = 64;

struct Mask {
  std::vector<U32> words = std::vector<U32>(kSize * kSize / 32, 0);
  bool at(S32 x, S32 y) const { return (words[y * (kSize / 32) + x / 32] >> (x % 32)) & 1; }
  S32 count() const {
    S32 n = 0;
    for (S32 y = 0; y < kSize; ++y)
      for (S32 x = 0; x < kSize; ++x) n += at(x, y);
    return n;
  }
};

TEST(BitRender, TriangleCoverage) {
  Mask m;
  // A right triangle with legs along x and y (facing the drawn way).
  ASSERT_TRUE(BitRender::renderTriangle({0, 0}, {40, 0}, {0, 40}, kSize, m.words.data()));
  EXPECT_TRUE(m.at(0, 0));
  EXPECT_TRUE(m.at(39, 0) || m.at(38, 0));
  EXPECT_TRUE(m.at(0, 39));
  EXPECT_TRUE(m.at(10, 10));
  EXPECT_FALSE(m.at(30, 30));
  EXPECT_FALSE(m.at(50, 5));
  // About half of the 40 x 40 square.
  EXPECT_NEAR(m.count(), 41 * 42 / 2, 60);
  // Spans crossing a word boundary set whole words in between.
  for (S32 x = 0; x <= 32; ++x) EXPECT_TRUE(m.at(x, 2)) << x;

  // The same triangle wound the other way faces away.
  Mask back;
  EXPECT_FALSE(BitRender::renderTriangle({0, 0}, {0, 40}, {40, 0}, kSize, back.words.data()));
  EXPECT_EQ(back.count(), 0);
}

TEST(BitRender, OutsideTheMaskIsNeverWritten) {
  Mask m;
  BitRender::renderTriangle({-100, -100}, {500, -100}, {-100, 500}, kSize, m.words.data());
  EXPECT_EQ(m.count(), kSize * kSize);
  Mask none;
  BitRender::renderTriangle({100, 100}, {200, 100}, {100, 200}, kSize, none.words.data());
  EXPECT_EQ(none.count(), 0);
}

TEST(BitRender, FansAndLists) {
  const Point2I verts[] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
  // A quad as a fan around vertex 0, with a repeated index that is skipped.
  const U16 fanIdx[] = {0, 1, 1, 2, 3};
  const BitRender::Primitive fan = {0, 5};
  Mask f;
  BitRender::renderFans(&fan, 1, sizeof fan, fanIdx, verts, kSize, f.words.data());
  EXPECT_TRUE(f.at(20, 20));
  EXPECT_TRUE(f.at(12, 28));
  EXPECT_TRUE(f.at(28, 12));
  EXPECT_FALSE(f.at(5, 5));

  // Two triangles in a list; a back-facing third stops the call.
  const U16 listIdx[] = {0, 1, 2, 0, 2, 3};
  const U16 stopIdx[] = {0, 3, 2, 0, 1, 2};
  struct Record {
    BitRender::Primitive p;
    U32 padding;  // records lie `stride` bytes apart
  };
  const Record rec[] = {{{0, 6}, 0}};
  Mask l;
  BitRender::renderList(rec, 1, sizeof(Record), listIdx, verts, kSize, l.words.data());
  EXPECT_EQ(l.count(), f.count());
  Mask stopped;
  BitRender::renderList(rec, 1, sizeof(Record), stopIdx, verts, kSize, stopped.words.data());
  EXPECT_EQ(stopped.count(), 0);
}

TEST(BitRender, ExpandAndBlur) {
  Mask m;
  BitRender::renderTriangle({-100, -100}, {500, -100}, {-100, 500}, kSize, m.words.data());
  m.words[(20 * kSize + 33) / 32] &= ~(1u << 1);  // one clear pixel at (33, 20)
  std::vector<U8> hard(kSize * kSize), soft(kSize * kSize);
  BitRender::expand(m.words.data(), hard.data(), kSize);
  EXPECT_EQ(hard[20 * kSize + 32], 0x3F);
  EXPECT_EQ(hard[20 * kSize + 33], 0);
  BitRender::blur(m.words.data(), soft.data(), kSize);
  EXPECT_EQ(soft[10 * kSize + 10], 60);
  EXPECT_EQ(soft[20 * kSize + 33], 48);  // the centre weight missing
  EXPECT_EQ(soft[20 * kSize + 34], 52);  // a side neighbour missing
  EXPECT_EQ(soft[21 * kSize + 34], 56);  // a corner neighbour missing
  EXPECT_EQ(soft[0 * kSize + 10], 0);
  EXPECT_EQ(soft[(kSize - 1) * kSize + 10], 0);
}

}  // namespace
