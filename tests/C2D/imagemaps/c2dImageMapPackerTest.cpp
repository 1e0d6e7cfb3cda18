/*
 * Feeds hand-made and random frame sets to packImageMapFrames and checks the pages, placements and
 * texel counts that come back. Small builders make the frames and options, and shared helpers
 * compare page sizes and the list of sizes tried. The fixed cases pin exact numbers for padding,
 * the performance preference, source-position layout and overflow onto further pages. The seeded
 * random cases check rules that hold for any layout, then rebuild the first page with a simple
 * reference tree and demand the same positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "C2D/imagemaps/c2dImageMapPacker.h"
#include "core/bitUtil.h"

namespace c2dImageMapPackerTest {

// Padding enlarges only the padded size, never the padded position: a 64 x 64 frame becomes 66 x
// 66, one texel on each side. The packer is therefore expected to report the picture one texel
// inside the area it reserved.
AcquiredFrame frameOf(U32 n, S32 x, S32 y, S32 w, S32 h, bool pad) {
  AcquiredFrame f;
  f.frame = n;
  f.x = f.paddedX = x;
  f.y = f.paddedY = y;
  f.width = f.paddedWidth = w;
  f.height = f.paddedHeight = h;
  if (pad) {
    f.paddedWidth += 2;
    f.paddedHeight += 2;
  }
  return f;
}

// Each frame's number is its index, and the source positions form a single row, so frame 2 of side
// 64 starts at x 128.
std::vector<AcquiredFrame> squares(U32 count, S32 side, bool pad) {
  std::vector<AcquiredFrame> frames;
  for (U32 i = 0; i < count; ++i) frames.push_back(frameOf(i, S32(i) * side, 0, side, side, pad));
  return frames;
}

// The pad flag must match the one given to the frame builder. The frames carry their enlarged
// sizes themselves, while the packer learns about the border from this option.
ImageMapPackOptions options(U32 max, bool pad, bool preferPerf) {
  ImageMapPackOptions o;
  o.maxTextureSize = max;
  o.filterPad = pad;
  o.preferPerf = preferPerf;
  return o;
}

struct PageWant {
  S32 width, height, frameCount;
};

// The count is asserted first, which leaves this helper before the loop can index a page that does
// not exist.
void expectPages(const ImageMapPackResult& r, const std::vector<PageWant>& want) {
  ASSERT_EQ(r.pages.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    // A page's number must equal its position, because the frames refer to pages by that index.
    EXPECT_EQ(r.pages[i].number, S32(i));
    EXPECT_EQ(r.pages[i].width, want[i].width);
    EXPECT_EQ(r.pages[i].height, want[i].height);
    EXPECT_EQ(r.pages[i].frameCount, want[i].frameCount);
  }
}

// Width and height pairs can be compared as a whole vector, so the order of the tries is checked
// as well as their sizes.
std::vector<std::pair<U32, U32>> triedSizes(const ImageMapPackedPage& page) {
  std::vector<std::pair<U32, U32>> sizes;
  for (const ImageMapPackTry& t : page.tries) sizes.push_back({t.width, t.height});
  return sizes;
}

// Four times 64 x 64 is 16384 texels, exactly 128 x 128. With nothing wasted, both preferences
// have to agree on the same page.
TEST(C2DImageMapPacker, FourUnpaddedSquaresFillOnePage) {
  for (bool preferPerf : {true, false}) {
    SCOPED_TRACE(preferPerf);
    const ImageMapPackResult r = packImageMapFrames(squares(4, 64, false), options(1024, false, preferPerf));
    ASSERT_TRUE(r.ok);
    expectPages(r, {{128, 128, 4}});
    EXPECT_EQ(r.unusedTexels, 0u);
    EXPECT_EQ(r.totalTexels, 128u * 128u);
    ASSERT_EQ(r.frames.size(), 4u);
    for (U32 i = 0; i < 4; ++i) {
      EXPECT_EQ(r.frames[i].frame, i);
      EXPECT_EQ(r.frames[i].pixelArea.width, 64);
      EXPECT_FLOAT_EQ(r.frames[i].textureArea.width, 0.5f);
      EXPECT_FLOAT_EQ(r.frames[i].textureArea.x2, r.frames[i].textureArea.x + 0.5f);
    }
  }
}

TEST(C2DImageMapPacker, PaddedSquaresFollowThePerformancePreference) {
  // 66 x 66 each: favouring fewer pages takes one square page.
  ImageMapPackResult r = packImageMapFrames(squares(4, 64, true), options(1024, true, true));
  ASSERT_TRUE(r.ok);
  // Two padded frames side by side need 132 texels, just over 128, so a two by two block needs 256
  // in both directions.
  expectPages(r, {{256, 256, 4}});
  const std::vector<std::pair<U32, U32>> tries = {{1024, 128}, {512, 128}, {256, 256}, {128, 256}};
  EXPECT_EQ(triedSizes(r.pages[0]), tries);
  // Iterations are not the same as recorded tries: four tries go with 5 here, and the eight tries
  // of the two-page result below go with 9.
  EXPECT_EQ(r.iterations, 5u);
  // The padding border counts as used, so each frame takes 66 x 66 from the total. That leaves
  // 65536 - 17424 = 48112 texels.
  EXPECT_EQ(r.unusedTexels, 256u * 256u - 4u * 66u * 66u);
  for (const PackedFrame& f : r.frames) {
    EXPECT_EQ(f.pixelArea.width, 64);
    EXPECT_EQ((f.pixelArea.x - 1) % 66, 0);  // inset by one from its node
    EXPECT_EQ((f.pixelArea.y - 1) % 66, 0);
  }

  // Favouring fewer unused texels takes the tallest narrow page, then one more.
  r = packImageMapFrames(squares(4, 64, true), options(1024, true, false));
  ASSERT_TRUE(r.ok);
  // A 128 wide page holds one column of 66 texel frames, and 256 of height takes three of them
  // (198). The fourth gets its own page.
  expectPages(r, {{128, 256, 3}, {128, 128, 1}});
  EXPECT_EQ(triedSizes(r.pages[0]), tries);
  const std::vector<std::pair<U32, U32>> second = {{1024, 128}, {512, 128}, {256, 128}, {128, 128}};
  EXPECT_EQ(triedSizes(r.pages[1]), second);
  EXPECT_EQ(r.iterations, 9u);
  EXPECT_EQ(r.totalTexels, 128u * 256u + 128u * 128u);
  // The two pages total 49152 texels and leave 31728 unused, against 48112 for the single square
  // page.
  EXPECT_EQ(r.unusedTexels, r.totalTexels - 4u * 66u * 66u);
  // Equal heights keep acquisition order; the smallest-first insert leaves
  // the first frame over for the second page.
  ASSERT_EQ(r.frames.size(), 4u);
  EXPECT_EQ(r.frames[0].page, 1u);
  for (U32 i = 1; i < 4; ++i) EXPECT_EQ(r.frames[i].page, 0u);
}

// The grid is five by two cells of 20 x 30, filling the 100 x 60 source. The page is that source
// size rounded up to powers of two, 128 x 64.
TEST(C2DImageMapPacker, OptimisedKeepsFramesAtTheirSourcePosition) {
  std::vector<AcquiredFrame> cells;
  for (S32 r = 0; r < 2; ++r)
    for (S32 c = 0; c < 5; ++c) cells.push_back(frameOf(U32(r * 5 + c), c * 20, r * 30, 20, 30, false));
  ImageMapPackOptions o = options(2048, false, true);
  o.optimised = true;
  o.sourceWidth = 100;
  o.sourceHeight = 60;
  const ImageMapPackResult r = packImageMapFrames(cells, o);
  ASSERT_TRUE(r.ok);
  expectPages(r, {{128, 64, 10}});
  // The page size follows from the source size, so no search is recorded.
  EXPECT_TRUE(r.pages[0].tries.empty());
  ASSERT_EQ(r.frames.size(), 10u);
  for (const PackedFrame& f : r.frames) {
    // The lookup works because each cell was numbered r * 5 + c, the same as its index in the
    // vector.
    const AcquiredFrame& c = cells[f.frame];
    EXPECT_EQ(f.pixelArea.x, c.x);
    EXPECT_EQ(f.pixelArea.y, c.y);
    EXPECT_EQ(f.pixelArea.width, 20);
    EXPECT_EQ(f.pixelArea.height, 30);
    EXPECT_FLOAT_EQ(f.textureArea.x, F32(c.x) / 128.0f);
    EXPECT_FLOAT_EQ(f.textureArea.y2, F32(c.y + 30) / 64.0f);
  }
}

TEST(C2DImageMapPacker, FramesBeyondOnePageSpreadOverSeveral) {
  // Five 64 x 64 frames under a 128 limit: no size can hold them all, so the
  // first page is the largest and a second takes the rest.
  const ImageMapPackResult r = packImageMapFrames(squares(5, 64, false), options(128, false, true));
  ASSERT_TRUE(r.ok);
  // Four frames fill 128 x 128 completely, and the fifth then fits a 64 x 64 page with no waste.
  expectPages(r, {{128, 128, 4}, {64, 64, 1}});
  EXPECT_TRUE(r.pages[0].tries.empty());
  EXPECT_EQ(r.iterations, 4u);
  EXPECT_EQ(r.unusedTexels, 0u);
  EXPECT_EQ(r.totalTexels, 128u * 128u + 64u * 64u);
  ASSERT_EQ(r.frames.size(), 5u);
  // Frames of equal height are inserted from the back, so frame 4 goes in first and frame 0 is the
  // one left over.
  EXPECT_EQ(r.frames[0].page, 1u);
  EXPECT_EQ(r.frames[4].page, 0u);
}

TEST(C2DImageMapPacker, TallFramesThatCannotStackAreStillPlaced) {
  // Two frames taller than half the limit and wider than half: no size is
  // ever tried, and each page still reports the frame it holds.
  std::vector<AcquiredFrame> frames = {frameOf(0, 0, 0, 80, 80, false), frameOf(1, 0, 0, 70, 90, false)};
  const ImageMapPackResult r = packImageMapFrames(frames, options(128, false, true));
  ASSERT_TRUE(r.ok);
  // Side by side they need 150 texels and stacked 170, both over 128, so one page can never hold
  // the two.
  ASSERT_EQ(r.pages.size(), 2u);
  EXPECT_EQ(r.pages[0].frameCount, 1);
  EXPECT_EQ(r.pages[1].frameCount, 1);
  // A sum of 1 means one frame is on page 0 and the other on page 1, without fixing which is
  // which.
  EXPECT_EQ(r.frames[0].page + r.frames[1].page, 1u);
}

// Random frame sets: every structural promise of a layout.
TEST(C2DImageMapPacker, RandomFrameSetsGiveConsistentLayouts) {
  // The fixed seed makes a failing round reproducible, and the trace names that round.
  std::mt19937 rng(20261215);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    // The limit is a power of two from 64 to 1024.
    const U32 max = 1u << std::uniform_int_distribution<int>(6, 10)(rng);
    const bool pad = rng() & 1, preferPerf = rng() & 1;
    const int count = std::uniform_int_distribution<int>(1, 120)(rng);
    // Sides stop two short of the limit so that a padded frame still fits: with a limit of 64 the
    // largest side is 62, or 64 with its border. A larger one could not be placed on any page.
    const int spread = std::uniform_int_distribution<int>(1, int(max) - 2)(rng);
    std::uniform_int_distribution<int> side(1, spread);
    std::vector<AcquiredFrame> frames;
    U64 paddedTotal = 0;
    for (int i = 0; i < count; ++i) {
      // The source positions i and 2 * i differ for each frame and between the axes, so mixed-up
      // frames or swapped coordinates show in the checks below.
      frames.push_back(frameOf(U32(i), i, 2 * i, side(rng), side(rng), pad));
      paddedTotal += U64(frames.back().paddedWidth) * U64(frames.back().paddedHeight);
    }
    const ImageMapPackResult r = packImageMapFrames(frames, options(max, pad, preferPerf));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.frames.size(), frames.size());

    U64 total = 0;
    S32 framesOnPages = 0;
    for (const ImageMapPackedPage& page : r.pages) {
      // A size that is already a power of two comes back unchanged, so equality tests for exactly
      // that.
      EXPECT_EQ(getNextPow2(U32(page.width)), U32(page.width));
      EXPECT_EQ(getNextPow2(U32(page.height)), U32(page.height));
      EXPECT_LE(U32(page.width), max);
      EXPECT_LE(U32(page.height), max);
      total += U64(U32(page.width)) * U32(page.height);
      framesOnPages += page.frameCount;
    }
    EXPECT_EQ(framesOnPages, count);
    EXPECT_EQ(r.totalTexels, total);
    EXPECT_EQ(r.unusedTexels, total - paddedTotal);
    // The search must stay proportional to the logarithm of the limit: at most 14 iterations per
    // page for 64 and 22 for 1024.
    EXPECT_LE(r.iterations, r.pages.size() * (2u * U32(getBinLog2(max)) + 2u));

    std::vector<std::vector<PixelArea>> byPage(r.pages.size());
    for (U32 n = 0; n < r.frames.size(); ++n) {
      const PackedFrame& f = r.frames[n];
      const AcquiredFrame& a = frames[n];
      // Results come back in input order although insertion follows height, so frames[n] is the
      // right one to compare with.
      ASSERT_EQ(f.frame, n);
      ASSERT_LT(f.page, r.pages.size());
      EXPECT_EQ(f.sourceX, a.x);
      EXPECT_EQ(f.sourceY, a.y);
      EXPECT_EQ(f.pixelArea.width, a.width);
      EXPECT_EQ(f.pixelArea.height, a.height);
      const S32 inset = pad ? 1 : 0;
      // Undoing the inset restores the whole reserved area, so the bounds and overlap checks cover
      // the border too and not just the picture.
      const PixelArea padded{f.pixelArea.x - inset, f.pixelArea.y - inset, a.paddedWidth, a.paddedHeight};
      const ImageMapPackedPage& page = r.pages[f.page];
      EXPECT_GE(padded.x, 0);
      EXPECT_GE(padded.y, 0);
      EXPECT_LE(padded.x + padded.width, page.width);
      EXPECT_LE(padded.y + padded.height, page.height);
      EXPECT_FLOAT_EQ(f.textureArea.x, F32(f.pixelArea.x) * (1.0f / F32(page.width)));
      EXPECT_FLOAT_EQ(f.textureArea.y2 - f.textureArea.y, f.textureArea.height);
      byPage[f.page].push_back(padded);
    }
    for (const std::vector<PixelArea>& rects : byPage) {
      for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
          const PixelArea &p = rects[i], &q = rects[j];
          // Touching edges are allowed: an area from 0 with width 66 and another starting at 66
          // are apart.
          const bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y ||
                             q.y + q.height <= p.y;
          ASSERT_TRUE(apart) << p.x << "," << p.y << " and " << q.x << "," << q.y;
        }
    }
  }
}

// The plain guillotine tree, searched depth first without shortcuts: the
// packer's layout of a page must be exactly this tree's.
struct GuillotineNode {
  U32 x, y, width, height;
  // Set only on a leaf that matches a frame exactly; a node that has been cut is never marked.
  bool used = false;
  // Both children exist or neither does, so testing the first is enough to tell a cut node from a
  // leaf.
  std::unique_ptr<GuillotineNode> a, b;
  GuillotineNode(U32 x0, U32 y0, U32 w0, U32 h0) : x(x0), y(y0), width(w0), height(h0) {}

  // Returns the node that took the rectangle, or null if none can. Cuts are made only in a leaf
  // large enough to hold it, so a failed insert leaves the tree unchanged.
  GuillotineNode* insert(U32 w, U32 h) {
    if (a) {
      if (GuillotineNode* placed = a->insert(w, h)) return placed;
      return b->insert(w, h);
    }
    if (used || width < w || height < h) return nullptr;
    if (width == w && height == h) {
      used = true;
      return this;
    }
    // The cut goes across the direction with more room left, and a tie takes the horizontal cut.
    // Placing 66 x 66 in 128 x 128 leaves 62 both ways, so the first child is 128 x 66; its own
    // insert then cuts off 66 x 66. The subtractions cannot wrap because smaller leaves were
    // refused above.
    if (width - w > height - h) {
      a = std::make_unique<GuillotineNode>(x, y, w, height);
      b = std::make_unique<GuillotineNode>(x + w, y, width - w, height);
    } else {
      a = std::make_unique<GuillotineNode>(x, y, width, h);
      b = std::make_unique<GuillotineNode>(x, y + h, width, height - h);
    }
    // The first child matches in one direction and is large enough in the other, so this insert
    // succeeds after at most one more cut.
    return a->insert(w, h);
  }
};

TEST(C2DImageMapPacker, FirstPageIsThePlainGuillotineTreesLayout) {
  std::mt19937 rng(70);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const U32 max = 1u << std::uniform_int_distribution<int>(5, 9)(rng);
    const bool pad = rng() & 1;
    // Runs of equal tiny frames (long chains of cuts) and mixed sizes.
    const int count = std::uniform_int_distribution<int>(1, 600)(rng);
    // Every third round uses only 1 x 1 frames, 3 x 3 when padded; the others go up to a quarter
    // of the limit.
    const int spread = round % 3 == 0 ? 1 : std::uniform_int_distribution<int>(1, int(max) / 4)(rng);
    std::uniform_int_distribution<int> side(1, spread);
    std::vector<AcquiredFrame> frames;
    for (int i = 0; i < count; ++i) frames.push_back(frameOf(U32(i), 0, 0, side(rng), side(rng), pad));
    const ImageMapPackResult r = packImageMapFrames(frames, options(max, pad, true));
    ASSERT_TRUE(r.ok);

    // The packer's insertion order: by padded height, highest first (equal
    // ones in frame order), inserted from the back.
    std::vector<AcquiredFrame> order = frames;
    std::stable_sort(order.begin(), order.end(),
                     [](const AcquiredFrame& a, const AcquiredFrame& b) { return a.paddedHeight > b.paddedHeight; });
    // The reference takes over the page size the packer chose, so only the positions are compared,
    // not the choice of size.
    GuillotineNode page(0, 0, U32(r.pages[0].width), U32(r.pages[0].height));
    const S32 inset = pad ? 1 : 0;
    // Testing before decrementing lets the unsigned index reach 0 without wrapping. The lowest
    // frames go in first.
    for (size_t i = order.size(); i-- > 0;) {
      const AcquiredFrame& f = order[i];
      const GuillotineNode* placed = page.insert(U32(f.paddedWidth), U32(f.paddedHeight));
      const PackedFrame& got = r.frames[f.frame];
      ASSERT_EQ(placed != nullptr, got.page == 0) << "frame " << f.frame;
      // A frame that does not fit is left for a later page, and the following frames are still
      // offered to this one.
      if (!placed) continue;
      EXPECT_EQ(got.pixelArea.x, S32(placed->x) + inset) << "frame " << f.frame;
      EXPECT_EQ(got.pixelArea.y, S32(placed->y) + inset) << "frame " << f.frame;
    }
  }
}

}  // namespace c2dImageMapPackerTest
