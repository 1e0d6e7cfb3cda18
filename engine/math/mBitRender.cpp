/*
 * Fills integer triangles into a bit mask by scanline and turns the mask into byte images. The fan
 * and list walkers fetch index runs and pass each triangle to renderTriangle, which steps two Edge
 * walkers down the rows and lets span set the bits between them. Bits are only ever ORed in, so
 * triangles accumulate and the caller must clear the mask beforehand. expand and blur then read
 * the finished mask.
 */
#include "math/mBitRender.h"

#include <cstring>

namespace BitRender {

namespace {
bool validSize(S32 size) { return size > 0 && size % 32 == 0; }

// An edge's x per row in integer steps: the quotient of dx / dy each row and
// one more step in the edge's direction whenever the remainders add up to dy.
struct Edge {
  // err stays below dy between rows. For dx = -7, dy = 3: step -2, rem 1, dir -1, so x runs 0, -2,
  // -4, -7 and lands exactly on the end point.
  S32 x, step, rem, dy, err = 0, dir;
  Edge(const Point2I& from, const Point2I& to) : x(from.x), dy(to.y - from.y) {
    const S32 dx = to.x - from.x;
    if (dy > 0) {
      step = dx / dy;
      rem = dx % dy < 0 ? -(dx % dy) : dx % dy;
      dir = dx < 0 ? -1 : 1;
    } else {
      step = rem = dir = 0;
    }
  }
  void advance() {
    x += step;
    err += rem;
    if (err >= dy && dy > 0) {
      err -= dy;
      x += dir;
    }
  }
};

// Both ends are inclusive. Clipping comes before the word arithmetic, since a negative x would
// index outside the row.
void span(U32* bits, S32 size, S32 y, S32 x0, S32 x1) {
  if (y < 0 || y >= size) return;
  if (x0 > x1) mSwap(x0, x1);
  if (x1 < 0 || x0 >= size) return;
  if (x0 < 0) x0 = 0;
  if (x1 >= size) x1 = size - 1;
  U32* row = bits + size_t(y) * U32(size / 32);
  const S32 w0 = x0 >> 5, w1 = x1 >> 5;
  // For x0 = 30, x1 = 33 the left mask is 0xC0000000 in word 0 and the right mask 0x3 in word 1.
  const U32 leftMask = 0xFFFFFFFFu << (x0 & 31);
  const U32 rightMask = 0xFFFFFFFFu >> (31 - (x1 & 31));
  if (w0 == w1) {
    row[w0] |= leftMask & rightMask;
    return;
  }
  row[w0] |= leftMask;
  for (S32 w = w0 + 1; w < w1; ++w) row[w] = 0xFFFFFFFFu;
  row[w1] |= rightMask;
}

const Primitive& recordAt(const void* records, S32 i, S32 stride) {
  return *reinterpret_cast<const Primitive*>(static_cast<const U8*>(records) + size_t(i) * size_t(stride));
}
}  // namespace

bool renderTriangle(const Point2I& a, const Point2I& b, const Point2I& c, S32 size, U32* bits) {
  // Must use the caller's vertex order, so it precedes the sort. (0,0), (4,0), (0,4) is drawn;
  // swapping the last two gives -16 < 0 and is rejected.
  if (S64(a.y - b.y) * (c.x - b.x) < S64(c.y - b.y) * (a.x - b.x)) return false;
  if (!validSize(size) || !bits) return true;

  const Point2I* v[3] = {&a, &b, &c};
  if (v[1]->y < v[0]->y) mSwap(v[0], v[1]);
  if (v[2]->y < v[1]->y) mSwap(v[1], v[2]);
  if (v[1]->y < v[0]->y) mSwap(v[0], v[1]);
  const Point2I &top = *v[0], &mid = *v[1], &bottom = *v[2];

  Edge longEdge(top, bottom);
  Edge upper(top, mid);
  S32 y = top.y;
  for (; y < mid.y; ++y) {
    span(bits, size, y, longEdge.x, upper.x);
    longEdge.advance();
    upper.advance();
  }
  // Starts on row mid.y, which the first loop left undrawn, while longEdge carries on. With a flat
  // top the first loop runs zero times.
  Edge lower(mid, bottom);
  for (; y <= bottom.y; ++y) {
    span(bits, size, y, longEdge.x, lower.x);
    longEdge.advance();
    lower.advance();
  }
  return true;
}

void renderFans(const void* records, S32 count, S32 stride, const U16* indices, const Point2I* vertices, S32 size,
                U32* bits) {
  for (S32 i = 0; i < count; ++i) {
    const Primitive& p = recordAt(records, i, stride);
    const U16* idx = indices + p.first;
    for (S32 k = 1; k + 1 < p.count; ++k) {
      const U16 i0 = idx[0], i1 = idx[k], i2 = idx[k + 1];
      if (i0 == i1 || i1 == i2 || i0 == i2) continue;
      renderTriangle(vertices[i0], vertices[i1], vertices[i2], size, bits);
    }
  }
}

void renderList(const void* records, S32 count, S32 stride, const U16* indices, const Point2I* vertices, S32 size,
                U32* bits) {
  for (S32 i = 0; i < count; ++i) {
    const Primitive& p = recordAt(records, i, stride);
    const U16* idx = indices + p.first;
    // An incomplete last triple is ignored: a count of 7 draws two triangles.
    for (S32 k = 0; k + 2 < p.count; k += 3)
      if (!renderTriangle(vertices[idx[k]], vertices[idx[k + 1]], vertices[idx[k + 2]], size, bits)) return;
  }
}

void expand(const U32* bits, U8* out, S32 size) {
  if (!validSize(size)) return;
  const size_t words = size_t(size) * size_t(size) / 32;
  for (size_t w = 0; w < words; ++w)
    for (S32 b = 0; b < 32; ++b) *out++ = (bits[w] >> b) & 1 ? 0x3F : 0;
}

void blur(const U32* bits, U8* out, S32 size) {
  if (!validSize(size)) return;
  const S32 rowWords = size / 32;
  auto bit = [&](S32 x, S32 y) -> U32 {
    if (x < 0 || x >= size || y < 0 || y >= size) return 0;
    return (bits[size_t(y) * rowWords + (x >> 5)] >> (x & 31)) & 1;
  };
  std::memset(out, 0, size_t(size) * size_t(size));
  for (S32 y = 1; y + 1 < size; ++y)
    for (S32 x = 0; x < size; ++x) {
      // The x - 1 and x + 1 lookups may leave the mask, where bit gives 0: in a full mask an inner
      // row has 44 at x = 0 instead of 60.
      const U32 sum = 4 * (bit(x - 1, y - 1) + bit(x + 1, y - 1) + bit(x - 1, y + 1) + bit(x + 1, y + 1)) +
                      8 * (bit(x, y - 1) + bit(x - 1, y) + bit(x + 1, y) + bit(x, y + 1)) + 12 * bit(x, y);
      out[size_t(y) * size + x] = U8(sum);
    }
}

}  // namespace BitRender
