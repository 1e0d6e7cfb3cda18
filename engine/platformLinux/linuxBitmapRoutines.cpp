// The bitmap routines processor start-up installs. On x86-64 every processor
// has MMX; these are plain C++ with the results of the vector versions: the
// RGB mip filter truncates its averages where the portable kernel rounds.
#include "platform/platformCPU.h"
#include "qgl/gBitmap.h"

namespace Processor {

void installBitmapRoutines(U32 properties) {
  BitmapRoutines::extrude5551 = extrude5551;
  if (properties & CPU_PROP_MMX) {
    BitmapRoutines::extrudeRGB = extrudeRGB;
    BitmapRoutines::convertRGBTo5551 = convertRGBTo5551;
  }
}

void extrude5551(const U8* src, U8* dst, U32 sh, U32 sw) {
  const U32 dw = sw > 1 ? sw / 2 : 1, dh = sh > 1 ? sh / 2 : 1;
  for (U32 y = 0; y < dh; ++y) {
    // A source one pixel wide or tall lends the block its existing pixels.
    const U32 y0 = sh > 1 ? 2 * y : 0, y1 = sh > 1 ? 2 * y + 1 : 0;
    for (U32 x = 0; x < dw; ++x) {
      const U32 x0 = sw > 1 ? 2 * x : 0, x1 = sw > 1 ? 2 * x + 1 : 0;
      const U32 at[4] = {y0 * sw + x0, y0 * sw + x1, y1 * sw + x0, y1 * sw + x1};
      U32 r = 0, g = 0, b = 0;
      for (U32 i : at) {
        const U32 v = U32(src[2 * size_t(i)]) | U32(src[2 * size_t(i) + 1]) << 8;
        r += (v >> 11) & 0x1F;
        g += (v >> 6) & 0x1F;
        b += (v >> 1) & 0x1F;
      }
      const U32 out = (r / 4) << 11 | (g / 4) << 6 | (b / 4) << 1;
      dst[0] = U8(out);
      dst[1] = U8(out >> 8);
      dst += 2;
    }
  }
}

void extrudeRGB(const U8* src, U8* dst, U32 sh, U32 sw) {
  if (sh == 1 || sw == 1 || sw / 2 <= 1) {
    BitmapRoutines::extrudeRGBC(src, dst, sh, sw);
    return;
  }
  const size_t stride = size_t(sw) * 3;
  for (U32 y = 0; y < sh / 2; ++y) {
    const U8* row0 = src + stride * 2 * y;
    const U8* row1 = row0 + stride;
    for (U32 x = 0; x < sw / 2; ++x) {
      const U8* a = row0 + 6 * size_t(x);
      const U8* b = row1 + 6 * size_t(x);
      for (U32 c = 0; c < 3; ++c) *dst++ = U8((a[c] + a[c + 3] + b[c] + b[c + 3]) / 4);
    }
  }
}

void convertRGBTo5551(U8* buffer, U32 pixelCount) {
  auto convert = [buffer](U32 i) {
    const U8* p = buffer + size_t(i) * 3;
    const U32 v = U32(p[0] / 8) << 11 | U32(p[1] / 8) << 6 | U32(p[2] / 8) << 1 | 1;
    buffer[2 * size_t(i)] = U8(v);
    buffer[2 * size_t(i) + 1] = U8(v >> 8);
  };
  // Pairs, then the odd last pixel alone; front to back, so each result lands
  // behind the bytes still to be read.
  U32 i = 0;
  for (; i + 1 < pixelCount; i += 2) {
    convert(i);
    convert(i + 1);
  }
  if (i < pixelCount) convert(i);
}

}  // namespace Processor
