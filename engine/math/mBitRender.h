#pragma once
// A software rasteriser of 2D triangles into a one-bit mask, and the mask as
// one byte per pixel (hard or blurred), for soft shadow masks.
//
// The mask is size x size bits (size a multiple of 32), row by row, size / 32
// words a row; pixel x of a row is bit x % 32 of word x / 32. Pixels outside
// the mask are never written.
#include "math/mPoint.h"

namespace BitRender {
// A run of indices in a fan or list: {first position, count}.
struct Primitive {
  S16 first;
  S16 count;
};

// Sets the bits the triangle covers; false (nothing drawn) when it faces away.
bool renderTriangle(const Point2I& a, const Point2I& b, const Point2I& c, S32 size, U32* bits);
// Each record is a fan around its first index; triangles with a repeated
// vertex are skipped. Records lie `stride` bytes apart.
void renderFans(const void* records, S32 count, S32 stride, const U16* indices, const Point2I* vertices,
                S32 size, U32* bits);
// Each record holds index triples; the whole call stops at the first
// triangle that faces away.
void renderList(const void* records, S32 count, S32 stride, const U16* indices, const Point2I* vertices,
                S32 size, U32* bits);
// One byte a pixel: 0x3F for a set bit, else 0.
void expand(const U32* bits, U8* out, S32 size);
// One byte a pixel: the 3x3 neighbourhood weighted 4 8 4 / 8 12 8 / 4 8 4
// (60 when all set; outside the mask counts as clear); first and last rows 0.
void blur(const U32* bits, U8* out, S32 size);
}  // namespace BitRender
