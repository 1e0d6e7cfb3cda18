#include "C2D/imagemaps/c2dImageMapPacker.h"

#include <algorithm>

#include "core/bitUtil.h"

namespace {

// The free space of a page as the free leaves of a guillotine tree, kept in
// the tree's depth-first order. A rectangle goes into the first free leaf
// (in that order) at least as wide and high as it; the leaf is cut down to
// an exact fit and its remainders take its place. Used leaves are never
// looked at again, so only free ones are kept.
//
// The leaves live in a treap ordered by position, each node holding the
// largest free width and height below it, so finding the first fitting leaf
// skips whole runs of small ones and a page of n rectangles costs about
// n log n, however long the runs of cuts grow.
struct PlacedArea {
  U32 x, y, width, height;
};

class PackTree {
 public:
  void reset(U32 width, U32 height) {
    mNodes.clear();
    mFailed.clear();
    mNextFailed = 0;
    mRoot = -1;
    mSeed = 0x9E3779B9u;
    mRoot = makeNode({0, 0, width, height});
  }

  // Where the rectangle went; false when no free leaf holds it.
  bool insert(U32 w, U32 h, PlacedArea& placed) {
    if (mRoot < 0 || mNodes[size_t(mRoot)].maxWidth < w || mNodes[size_t(mRoot)].maxHeight < h) return false;
    // Free space only shrinks: a rectangle at least as large as one that
    // found no leaf finds none either, without a search (the many equal
    // frames left over when a page is full).
    for (const Size& f : mFailed)
      if (w >= f.width && h >= f.height) return false;
    const U32 rank = firstFit(w, h);
    if (rank == NotFound) {
      if (mFailed.size() < MaxFailed)
        mFailed.push_back({w, h});
      else
        mFailed[mNextFailed++ % MaxFailed] = {w, h};
      return false;
    }
    // Cut the leaf at that rank out, then put its remainders in its place.
    S32 left, middle, right;
    split(mRoot, rank, left, right);
    split(right, 1, middle, right);
    const PlacedArea leaf = mNodes[size_t(middle)].area;
    placed = {leaf.x, leaf.y, w, h};
    const U32 dw = leaf.width - w, dh = leaf.height - h;
    PlacedArea inner{}, outer{};
    bool hasInner = false, hasOuter = false;
    if (dw > dh) {
      // A column w wide, then what is right of it.
      outer = {leaf.x + w, leaf.y, dw, leaf.height};
      hasOuter = true;
      if (dh > 0) {
        inner = {leaf.x, leaf.y + h, w, dh};
        hasInner = true;
      }
    } else if (dh > 0) {
      // A row h high, then what is below it.
      outer = {leaf.x, leaf.y + h, leaf.width, dh};
      hasOuter = true;
      if (dw > 0) {
        inner = {leaf.x + w, leaf.y, dw, h};
        hasInner = true;
      }
    }
    // The node of the used leaf is reused for the first remainder.
    S32 cut = -1;
    if (hasInner || hasOuter) {
      const PlacedArea first = hasInner ? inner : outer;
      Node& reused = mNodes[size_t(middle)];
      reused.area = first;
      reused.left = reused.right = -1;
      pull(middle);
      cut = middle;
      if (hasInner && hasOuter) cut = merge(cut, makeNode(outer));
    }
    mRoot = merge(merge(left, cut), right);
    return true;
  }

 private:
  struct Node {
    PlacedArea area;
    U32 maxWidth, maxHeight;
    U32 size;
    U32 priority;
    S32 left, right;
  };

  S32 makeNode(const PlacedArea& area) {
    // xorshift: a fixed sequence keeps every run's shape the same.
    mSeed ^= mSeed << 13;
    mSeed ^= mSeed >> 17;
    mSeed ^= mSeed << 5;
    mNodes.push_back({area, area.width, area.height, 1, mSeed, -1, -1});
    return S32(mNodes.size() - 1);
  }

  void pull(S32 id) {
    Node& n = mNodes[size_t(id)];
    n.maxWidth = n.area.width;
    n.maxHeight = n.area.height;
    n.size = 1;
    for (S32 child : {n.left, n.right}) {
      if (child < 0) continue;
      const Node& c = mNodes[size_t(child)];
      n.maxWidth = std::max(n.maxWidth, c.maxWidth);
      n.maxHeight = std::max(n.maxHeight, c.maxHeight);
      n.size += c.size;
    }
  }

  U32 sizeOf(S32 id) const { return id < 0 ? 0 : mNodes[size_t(id)].size; }

  // The first `count` leaves go to a, the rest to b.
  void split(S32 id, U32 count, S32& a, S32& b) {
    if (id < 0) {
      a = b = -1;
      return;
    }
    Node& n = mNodes[size_t(id)];
    if (sizeOf(n.left) >= count) {
      S32 l = n.left;
      split(l, count, a, l);
      mNodes[size_t(id)].left = l;
      b = id;
    } else {
      S32 r = n.right;
      split(r, count - sizeOf(n.left) - 1, r, b);
      mNodes[size_t(id)].right = r;
      a = id;
    }
    pull(id);
  }

  S32 merge(S32 a, S32 b) {
    if (a < 0) return b;
    if (b < 0) return a;
    if (mNodes[size_t(a)].priority > mNodes[size_t(b)].priority) {
      mNodes[size_t(a)].right = merge(mNodes[size_t(a)].right, b);
      pull(a);
      return a;
    }
    mNodes[size_t(b)].left = merge(a, mNodes[size_t(b)].left);
    pull(b);
    return b;
  }

  static constexpr U32 NotFound = ~0u;

  // The rank of the first leaf at least w x h (the widest and the highest
  // leaf below a node may be two leaves, so a node that seems to fit may not).
  U32 firstFit(U32 w, U32 h) {
    mStack.clear();
    mStack.push_back({mRoot, 0, false});
    while (!mStack.empty()) {
      const Visit v = mStack.back();
      mStack.pop_back();
      const Node& n = mNodes[size_t(v.id)];
      if (v.self) {
        if (n.area.width >= w && n.area.height >= h) return v.offset;
        continue;
      }
      if (n.maxWidth < w || n.maxHeight < h) continue;
      const U32 own = v.offset + sizeOf(n.left);
      if (n.right >= 0) mStack.push_back({n.right, own + 1, false});
      mStack.push_back({v.id, own, true});
      if (n.left >= 0) mStack.push_back({n.left, v.offset, false});
    }
    return NotFound;
  }

  struct Visit {
    S32 id;
    U32 offset;
    bool self;
  };

  struct Size {
    U32 width, height;
  };
  static constexpr size_t MaxFailed = 8;

  std::vector<Node> mNodes;
  std::vector<Visit> mStack;
  // The latest sizes that found no leaf.
  std::vector<Size> mFailed;
  size_t mNextFailed = 0;
  S32 mRoot = -1;
  U32 mSeed = 0;
};

U64 paddedArea(const AcquiredFrame& f) { return U64(U32(f.paddedWidth)) * U64(U32(f.paddedHeight)); }

class Packer {
 public:
  Packer(std::vector<AcquiredFrame> frames, const ImageMapPackOptions& options)
      : mFrames(std::move(frames)), mOptions(options) {}

  ImageMapPackResult run() {
    ImageMapPackResult result;
    S32 number = 0;
    while (!mFrames.empty()) {
      ImageMapPackedPage page;
      page.number = number;
      const size_t before = mFrames.size();
      packPage(page, result);
      // Validated frames always fit an empty page; anything else would loop.
      if (mFrames.size() == before) return result;
      result.totalTexels += U64(U32(page.width)) * U64(U32(page.height));
      result.pages.push_back(std::move(page));
      ++number;
    }
    std::stable_sort(result.frames.begin(), result.frames.end(),
                     [](const PackedFrame& a, const PackedFrame& b) { return a.frame < b.frame; });
    result.ok = true;
    return result;
  }

 private:
  void packPage(ImageMapPackedPage& page, ImageMapPackResult& result) {
    std::stable_sort(mFrames.begin(), mFrames.end(),
                     [](const AcquiredFrame& a, const AcquiredFrame& b) { return a.paddedHeight > b.paddedHeight; });
    if (mOptions.optimised) {
      page.width = S32(getNextPow2(U32(std::max(1, mOptions.sourceWidth))));
      page.height = S32(getNextPow2(U32(std::max(1, mOptions.sourceHeight))));
    } else {
      searchPageSize(page, result);
    }
    // A page's frame count is what the fill placed: when no size was tried
    // the search's own count is 0, yet the page still takes frames.
    const size_t placedBefore = result.frames.size();
    page.unusedTexels = fillPage(page, result);
    page.frameCount = S32(result.frames.size() - placedBefore);
    result.unusedTexels += page.unusedTexels;
  }

  void searchPageSize(ImageMapPackedPage& page, ImageMapPackResult& result) {
    const U64 M = mOptions.maxTextureSize;
    const U64 minH = getNextPow2(U32(mFrames.back().paddedHeight));
    U64 area = 0, maxW = 0;
    for (const AcquiredFrame& f : mFrames) {
      area += paddedArea(f);
      maxW = std::max<U64>(maxW, U32(f.paddedWidth));
    }
    struct Best {
      U64 width, height, count, unused, squareness;
    } best{M, M, 0, M * M, M};
    U32 tries = 0;
    U64 neededFor = 0, needed = 0;  // no height has 0: unknown at first

    U64 W = M, H = minH;
    while (H <= M && W >= maxW && W > 0) {
      ++result.iterations;
      if (W * H < area) {
        H *= 2;
        continue;
      }
      if (H != neededFor) {
        needed = 0;
        for (size_t i = mFrames.size(); i-- > 0;) {
          needed += U32(mFrames[i].paddedWidth);
          if (i == 0 || U64(U32(mFrames[i].paddedHeight)) + U32(mFrames[i - 1].paddedHeight) <= H) break;
        }
        neededFor = H;
      }
      if (W < needed || needed > M) {
        H *= 2;
        continue;
      }
      U32 count = 0;
      U64 unused = 0;
      tryPageSize(U32(W), U32(H), count, unused);
      page.tries.push_back({U32(W), U32(H), count, unused});
      const U64 squareness = W > H ? W - H : H - W;
      bool better;
      if (mOptions.preferPerf)
        better = tries == 0 || count > best.count ||
                 (count == best.count && (squareness < best.squareness || unused < best.unused));
      else
        better = tries == 0 || unused < best.unused ||
                 (unused == best.unused && (squareness < best.squareness || count > best.count));
      ++tries;
      if (better) best = {W, H, count, unused, squareness};
      W /= 2;
    }
    page.width = S32(best.width);
    page.height = S32(best.height);
  }

  void tryPageSize(U32 W, U32 H, U32& count, U64& unused) {
    mTree.reset(W, H);
    count = 0;
    unused = U64(W) * H;
    for (size_t i = mFrames.size(); i-- > 0;) {
      const AcquiredFrame& f = mFrames[i];
      PlacedArea placed;
      if (!mTree.insert(U32(f.paddedWidth), U32(f.paddedHeight), placed)) continue;
      ++count;
      unused -= paddedArea(f);
    }
  }

  U64 fillPage(const ImageMapPackedPage& page, ImageMapPackResult& result) {
    const U32 W = U32(page.width), H = U32(page.height);
    mTree.reset(W, H);
    U64 unused = U64(W) * H;
    const F32 invW = 1.0f / F32(W), invH = 1.0f / F32(H);
    std::vector<AcquiredFrame> leftover;
    for (size_t i = mFrames.size(); i-- > 0;) {
      const AcquiredFrame& f = mFrames[i];
      PlacedArea n;
      if (!mTree.insert(U32(f.paddedWidth), U32(f.paddedHeight), n)) {
        leftover.push_back(f);
        continue;
      }
      PackedFrame p;
      p.frame = f.frame;
      p.page = U32(page.number);
      p.sourceX = f.x;
      p.sourceY = f.y;
      p.sourceWidth = f.width;
      p.sourceHeight = f.height;
      if (mOptions.optimised)
        p.pixelArea = {f.x, f.y, f.width, f.height};
      else if (mOptions.filterPad)
        p.pixelArea = {S32(n.x) + 1, S32(n.y) + 1, S32(n.width) - 2, S32(n.height) - 2};
      else
        p.pixelArea = {S32(n.x), S32(n.y), S32(n.width), S32(n.height)};
      TextureArea& t = p.textureArea;
      t.x = F32(p.pixelArea.x) * invW;
      t.y = F32(p.pixelArea.y) * invH;
      t.width = F32(p.pixelArea.width) * invW;
      t.height = F32(p.pixelArea.height) * invH;
      t.x2 = t.x + t.width;
      t.y2 = t.y + t.height;
      result.frames.push_back(p);
      unused -= paddedArea(f);
    }
    mFrames.assign(leftover.rbegin(), leftover.rend());
    return unused;
  }

  std::vector<AcquiredFrame> mFrames;
  ImageMapPackOptions mOptions;
  PackTree mTree;
};

}  // namespace

ImageMapPackResult packImageMapFrames(std::vector<AcquiredFrame> frames, const ImageMapPackOptions& options) {
  return Packer(std::move(frames), options).run();
}
