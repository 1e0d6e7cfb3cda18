#include "C2D/imagemaps/c2dImageMapPacker.h"

#include <algorithm>

#include "core/bitUtil.h"

namespace {

// A node of the packing tree. Besides its own rectangle each node keeps the
// largest free width and height found in its subtree, so an insert skips
// subtrees that cannot hold the rectangle; the first fitting leaf in
// childA-before-childB order is the same as without the skip.
struct PackNode {
  U32 x, y, width, height;
  S32 childA, childB, parent;
  bool used;
  U32 freeWidth, freeHeight;
};

class PackTree {
 public:
  void reset(U32 width, U32 height) {
    mNodes.clear();
    mNodes.push_back({0, 0, width, height, -1, -1, -1, false, width, height});
  }

  // The node the rectangle was placed in, or -1.
  S32 insert(U32 w, U32 h) {
    if (mNodes[0].freeWidth < w || mNodes[0].freeHeight < h) return -1;
    mStack.clear();
    mStack.push_back(0);
    while (!mStack.empty()) {
      const S32 id = mStack.back();
      mStack.pop_back();
      const PackNode& node = mNodes[size_t(id)];
      if (node.freeWidth < w || node.freeHeight < h) continue;
      if (node.childA >= 0) {
        mStack.push_back(node.childB);
        mStack.push_back(node.childA);
        continue;
      }
      // A free leaf at least w x h: split it down to an exact fit.
      const S32 placed = place(id, w, h);
      refresh(placed);
      return placed;
    }
    return -1;
  }

  const PackNode& node(S32 id) const { return mNodes[size_t(id)]; }

 private:
  S32 place(S32 id, U32 w, U32 h) {
    for (;;) {
      PackNode& node = mNodes[size_t(id)];
      if (node.width == w && node.height == h) {
        node.used = true;
        return id;
      }
      const U32 dw = node.width - w, dh = node.height - h;
      const PackNode n = node;
      PackNode a, b;
      if (dw > dh) {
        a = {n.x, n.y, w, n.height, -1, -1, id, false, w, n.height};
        b = {n.x + w, n.y, n.width - w, n.height, -1, -1, id, false, n.width - w, n.height};
      } else {
        a = {n.x, n.y, n.width, h, -1, -1, id, false, n.width, h};
        b = {n.x, n.y + h, n.width, n.height - h, -1, -1, id, false, n.width, n.height - h};
      }
      const S32 ia = S32(mNodes.size());
      mNodes.push_back(a);
      mNodes.push_back(b);
      mNodes[size_t(id)].childA = ia;
      mNodes[size_t(id)].childB = ia + 1;
      id = ia;
    }
  }

  // Recomputes the free extents from a changed leaf up to the root.
  void refresh(S32 id) {
    while (id >= 0) {
      PackNode& node = mNodes[size_t(id)];
      if (node.childA < 0) {
        node.freeWidth = node.used ? 0 : node.width;
        node.freeHeight = node.used ? 0 : node.height;
      } else {
        const PackNode& a = mNodes[size_t(node.childA)];
        const PackNode& b = mNodes[size_t(node.childB)];
        node.freeWidth = std::max(a.freeWidth, b.freeWidth);
        node.freeHeight = std::max(a.freeHeight, b.freeHeight);
      }
      id = node.parent;
    }
  }

  std::vector<PackNode> mNodes;
  std::vector<S32> mStack;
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
      if (mTree.insert(U32(f.paddedWidth), U32(f.paddedHeight)) < 0) continue;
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
      const S32 id = mTree.insert(U32(f.paddedWidth), U32(f.paddedHeight));
      if (id < 0) {
        leftover.push_back(f);
        continue;
      }
      const PackNode& n = mTree.node(id);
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
