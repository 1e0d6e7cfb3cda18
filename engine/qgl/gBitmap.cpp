/*
 * Holds a picture as one block of bytes, the full-size level first and each half-size level behind
 * it, and finds, reads, writes, edits and shrinks it. Allocation lays out the level offsets that
 * the pixel access, mip building and stream code all address through, so pixel bytes, offsets,
 * format and bytes per pixel must change together. The bitmap owns its bytes and its palette. Mip
 * building goes through replaceable kernel pointers at the end, each making one level from the
 * level above, so levels must be built in ascending order.
 */
#include "qgl/gBitmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/bitUtil.h"
#include "core/stringTable.h"
#include "core/stream.h"
#include "math/mRect.h"
#include "platform/platformFile.h"
#include "qgl/gPalette.h"

namespace {

// Built byte by byte, low byte first, so the stored 16-bit pixels do not depend on the host's byte
// order or on alignment.
U32 readU16(const U8* p) { return U32(p[0]) | U32(p[1]) << 8; }
void writeU16(U8* p, U32 v) {
  p[0] = U8(v);
  p[1] = U8(v >> 8);
}

// Byte offsets of each level of a chain, and the total; false on overflow.
bool layoutChain(U32 width, U32 height, U32 bpp, U32 levels, U32* offsets, U32& total) {
  // Levels are packed without row padding or gaps, and a side stops shrinking at 1. A 4x2 RGB
  // chain of three levels takes 24, 6 and 3 bytes: offsets 0, 24, 30 and total 33.
  U64 offset = 0;
  for (U32 i = 0; i < levels; ++i) {
    offsets[i] = U32(offset);
    const U64 w = std::max<U32>(1, width >> i), h = std::max<U32>(1, height >> i);
    offset += w * h * bpp;
    // Returning here keeps an offset beyond 32 bits from being narrowed on the next pass; total is
    // then left unset.
    if (offset > U64(U32_MAX)) return false;
  }
  total = U32(offset);
  return true;
}

}  // namespace

U32 GBitmap::sJpegQuality = 90;

// 0xFFFFFFFF marks the slot of a level that does not exist; allocateBitmap and deleteImage refill
// the table the same way.
GBitmap::GBitmap() { std::fill(std::begin(mipLevelOffsets), std::end(mipLevelOffsets), 0xFFFFFFFFu); }

// A deep copy: both bitmaps delete their own bytes and palette, so neither pointer may be shared.
// The resource base starts fresh instead of being copied from the source.
GBitmap::GBitmap(const GBitmap& source) : ResourceInstance() {
  format = source.format;
  byteSize = source.byteSize;
  width = source.width;
  height = source.height;
  bytesPerPixel = source.bytesPerPixel;
  numMipLevels = source.numMipLevels;
  force16Bit = source.force16Bit;
  std::copy(std::begin(source.mipLevelOffsets), std::end(source.mipLevelOffsets), mipLevelOffsets);
  if (source.bits) {
    // At least one byte is allocated, because a non-null bits pointer is what the other methods
    // test to see whether there is an image.
    bits = new U8[byteSize ? byteSize : 1];
    memcpy(bits, source.bits, byteSize);
  }
  if (source.format == Palettized && source.mPalette) {
    mPalette = new GPalette;
    mPalette->paletteType = source.mPalette->paletteType;
    std::copy(std::begin(source.mPalette->colors), std::end(source.mPalette->colors), mPalette->colors);
  }
}

// A constructor cannot return the failure of allocateBitmap; it shows only as a bitmap that still
// has no pixels.
GBitmap::GBitmap(U32 w, U32 h, bool extrudeMips, BitmapFormat f) : GBitmap() { allocateBitmap(w, h, extrudeMips, f); }

GBitmap::~GBitmap() { deleteImage(); }

U32 GBitmap::bytesPerPixelOf(U32 f) {
  switch (f) {
    case RGB:
      return 3;
    case RGBA:
      return 4;
    case RGB16:
    case RGB5551:
      return 2;
    default:
      return 1;
  }
}

// Counts levels until the longer side reaches 1, so 8x2 gives 4 levels (8x2, 4x1, 2x1, 1x1). A
// zero side counts as 1.
U32 GBitmap::chainLength(U32 w, U32 h) {
  U32 side = std::max(std::max<U32>(1, w), std::max<U32>(1, h));
  U32 levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

// All checks and the new allocation come before any member changes, so a false return leaves the
// old image intact.
bool GBitmap::allocateBitmap(U32 w, U32 h, bool extrudeMips, BitmapFormat f) {
  const U32 bpp = bytesPerPixelOf(f);
  U32 levels = 1;
  if (extrudeMips) {
    levels = chainLength(w, h);
    if (levels > c_maxMipLevels) {
      Con::errorf("GBitmap::allocateBitmap - a %ux%u bitmap needs %u mip levels; at most %u are kept", w, h,
                  levels, c_maxMipLevels);
      return false;
    }
  }
  U32 offsets[c_maxMipLevels];
  U32 total = 0;
  if (!layoutChain(w, h, bpp, levels, offsets, total)) {
    Con::errorf("GBitmap::allocateBitmap - a %ux%u bitmap of %u bytes per pixel is too large", w, h, bpp);
    return false;
  }
  U8* fresh = new (std::nothrow) U8[total ? total : 1];
  if (!fresh) {
    Con::errorf("GBitmap::allocateBitmap - out of memory for %u bytes", total);
    return false;
  }
  memset(fresh, 0xFF, total);
  // The old bytes move to the front of the new block. The mip builders rely on this: growing a
  // one-level bitmap to a full chain of the same size and format keeps level 0, and the added
  // levels hold 0xFF until they are computed.
  if (bits) {
    memcpy(fresh, bits, std::min(byteSize, total));
    delete[] bits;
  }
  bits = fresh;
  byteSize = total;
  format = f;
  bytesPerPixel = bpp;
  width = w;
  height = h;
  numMipLevels = levels;
  std::fill(std::begin(mipLevelOffsets), std::end(mipLevelOffsets), 0xFFFFFFFFu);
  std::copy(offsets, offsets + levels, mipLevelOffsets);
  return true;
}

// Gives an empty string, not null, when no resource is being constructed, so the result can go
// straight into a message.
const char* GBitmap::currentFileName() {
  const ResourceObject* obj = ResourceObject::getConstructing();
  if (!obj) return "";
  std::string full = obj->getFullPath();
  StringTableEntry rel = Platform::stripBasePath(full.c_str());
  // Outside the game's folders the path comes back as given, inside the
  // local string: the full path is interned instead.
  return rel && *rel && rel != full.c_str() ? rel : StringTable->insert(full.c_str(), true);
}

bool GBitmap::checkFileSize(const char* caller, U32 w, U32 h, U32 bpp, U64 workBytes) {
  // "caller - file: " when the resource manager is reading a file.
  const char* file = currentFileName();
  const char* colon = *file ? ": " : "";
  if (w == 0 || h == 0) {
    Con::errorf("%s - %s%sbad picture size %ux%u", caller, file, colon, w, h);
    return false;
  }
  // The sum is made in 64 bits; workBytes is what the caller needs on top of the decoded pixels.
  const U64 need = U64(w) * h * bpp + workBytes;
  if (need > c_maxFileBytes) {
    // The need is rounded up to whole MiB, so 3.2 MiB is reported as 4.
    Con::errorf("%s - %s%sa %ux%u picture needs %llu MiB to read, more than the %u MiB one picture may take", caller,
                file, colon, w, h, (unsigned long long)((need + (1u << 20) - 1) >> 20), U32(c_maxFileBytes >> 20));
    return false;
  }
  return true;
}

// Format and force16Bit keep their values. Pointers are nulled after deletion, so a second call,
// or the destructor after it, does nothing more.
void GBitmap::deleteImage() {
  delete[] bits;
  bits = nullptr;
  byteSize = 0;
  width = height = 0;
  bytesPerPixel = 0;
  numMipLevels = 0;
  std::fill(std::begin(mipLevelOffsets), std::end(mipLevelOffsets), 0xFFFFFFFFu);
  delete mPalette;
  mPalette = nullptr;
}

// Takes ownership of the palette; null just drops the present one. Without the early return,
// setting the same palette again would delete the one being kept.
void GBitmap::setPalette(GPalette* palette) {
  if (palette == mPalette) return;
  delete mPalette;
  mPalette = palette;
}

//-----------------------------------------------------------------------------
// Pixels

bool GBitmap::getColor(U32 x, U32 y, ColorI& c) const {
  // A false return, here or below, leaves c untouched.
  if (!bits || x >= getWidth() || y >= getHeight()) return false;
  const U8* p = getAddress(S32(x), S32(y));
  switch (format) {
    case Palettized:
      if (!mPalette) return false;
      c = mPalette->colors[p[0]];
      return true;
    case Intensity:
    case Alpha:
    case Luminance:
      // One-byte formats give their value in all four channels; setColor stores alpha, so a colour
      // read here writes back unchanged.
      c.set(p[0], p[0], p[0], p[0]);
      return true;
    case RGB:
      c.set(p[0], p[1], p[2], 255);
      return true;
    case RGBA:
      c.set(p[0], p[1], p[2], p[3]);
      return true;
    case RGB5551: {
      const U32 v = readU16(p);
      // Channels come back as raw 5-bit values, 0 to 31, not stretched to 255; setColor takes the
      // low five bits, so the pair round-trips. Only alpha is widened, to 0 or 255.
      c.set(U8((v >> 11) & 0x1F), U8((v >> 6) & 0x1F), U8((v >> 1) & 0x1F), (v & 1) ? 255 : 0);
      return true;
    }
    default:
      return false;
  }
}

bool GBitmap::setColor(U32 x, U32 y, const ColorI& c) {
  if (!bits || x >= getWidth() || y >= getHeight()) return false;
  U8* p = getAddress(S32(x), S32(y));
  switch (format) {
    case Palettized:
      if (!mPalette) return false;
      // The colour becomes an index into the existing palette, so reading the pixel back may give
      // a different, nearby colour.
      p[0] = mPalette->findClosest(c);
      return true;
    case Intensity:
    case Alpha:
    case Luminance:
      p[0] = c.alpha;
      return true;
    case RGB:
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
      return true;
    case RGBA:
      p[0] = c.red;
      p[1] = c.green;
      p[2] = c.blue;
      p[3] = c.alpha;
      return true;
    case RGB5551:
      writeU16(p, U32(c.red & 0x1F) << 11 | U32(c.green & 0x1F) << 6 | U32(c.blue & 0x1F) << 1 | (c.alpha ? 1 : 0));
      return true;
    default:
      return false;
  }
}

bool GBitmap::getColorBGR(U32 x, U32 y, ColorI& c) const {
  if (!getColor(x, y, c)) return false;
  std::swap(c.red, c.blue);
  return true;
}

bool GBitmap::setColorBGR(U32 x, U32 y, const ColorI& c) {
  // The caller's colour is const, so red and blue are exchanged in a copy.
  ColorI swapped(c.blue, c.green, c.red, c.alpha);
  return setColor(x, y, swapped);
}

//-----------------------------------------------------------------------------
// Mip levels

bool GBitmap::extrudeMipLevels(bool clearBorders) {
  if (!bits) return false;
  // Only a one-level bitmap is grown; with a chain already there, its lower levels are recomputed
  // in place.
  if (numMipLevels == 1 && !allocateBitmap(getWidth(), getHeight(), true, format)) return false;

  BitmapRoutines::ExtrudeFn kernel = nullptr;
  switch (format) {
    case Palettized:
      kernel = BitmapRoutines::extrudePalettized;
      break;
    case RGB:
      kernel = BitmapRoutines::extrudeRGB;
      break;
    case RGBA:
      kernel = BitmapRoutines::extrudeRGBA;
      break;
    case RGB5551:
      kernel = BitmapRoutines::extrude5551;
      break;
    default:
      break;  // no kernel: the lower levels keep their bytes
  }
  // Kernels take height before width. Level i is made from level i - 1, so the loop must run
  // upwards.
  if (kernel)
    for (U32 i = 1; i < numMipLevels; ++i) kernel(getBits(i - 1), getWritableBits(i), getHeight(i - 1), getWidth(i - 1));

  // Borders are cleared only after every level is made; doing it inside the loop above would
  // average the zeroed edges into the next level. Level 0 keeps its border.
  if (clearBorders) {
    for (U32 i = 1; i < numMipLevels; ++i) {
      const U32 w = getWidth(i), h = getHeight(i);
      U8* level = getWritableBits(i);
      const U32 row = w * bytesPerPixel;
      // With fewer than three pixels on a side, every pixel is an edge pixel, so the whole level
      // is zeroed.
      if (w < 3 || h < 3) {
        memset(level, 0, size_t(row) * h);
        continue;
      }
      memset(level, 0, row);
      memset(level + size_t(row) * (h - 1), 0, row);
      for (U32 y = 1; y + 1 < h; ++y) {
        memset(level + size_t(row) * y, 0, bytesPerPixel);
        memset(level + size_t(row) * y + row - bytesPerPixel, 0, bytesPerPixel);
      }
    }
  }
  return true;
}

bool GBitmap::extrudeDetailLevels() {
  if (!bits) return false;
  if (numMipLevels == 1 && !allocateBitmap(getWidth(), getHeight(), true, format)) return false;
  for (U32 i = 1; i < numMipLevels; ++i)
    BitmapRoutines::extrudeRGB(getBits(i - 1), getWritableBits(i), getHeight(i - 1), getWidth(i - 1));
  // Fades each level towards mid grey 128, halving the distance once per level. A byte of 200
  // becomes (200 + 128) >> 1 = 164 at level 1 and (200 + 384) >> 2 = 146 at level 2. It runs after
  // all levels are averaged, otherwise the fading of one level would be carried into the next.
  for (U32 i = 1; i + 1 < numMipLevels; ++i) {
    U8* level = getWritableBits(i);
    const size_t count = size_t(getWidth(i)) * getHeight(i) * bytesPerPixel;
    const U32 pull = ((1u << i) - 1) * 128;
    for (size_t b = 0; b < count; ++b) level[b] = U8((level[b] + pull) >> i);
  }
  if (numMipLevels > 1 && bytesPerPixel >= 3) {
    // The last level, left out of the loop above, is set to plain grey, where the fade leads.
    U8* last = getWritableBits(numMipLevels - 1);
    last[0] = last[1] = last[2] = 128;
  }
  return true;
}

// Null means no image, sides that are already powers of two, or a failed allocation, so a caller
// cannot tell these apart from the result. The caller owns the copy.
GBitmap* GBitmap::createPow2Copy() const {
  if (!bits) return nullptr;
  const U32 w = getWidth(), h = getHeight();
  const U32 pw = getNextPow2(w), ph = getNextPow2(h);
  if (pw == w && ph == h) return nullptr;
  if (!pw || !ph) return nullptr;
  GBitmap* copy = new GBitmap;
  if (!copy->allocateBitmap(pw, ph, false, format)) {
    delete copy;
    return nullptr;
  }
  const U32 bpp = bytesPerPixel;
  // The picture sits in the upper-left corner and its last row and column are repeated outwards.
  // For 5x3 grown to 8x4, row 3 repeats row 2 and columns 5 to 7 repeat column 4.
  for (U32 y = 0; y < ph; ++y) {
    const U8* src = getAddress(0, S32(std::min(y, h - 1)));
    U8* dst = copy->getAddress(0, S32(y));
    memcpy(dst, src, size_t(w) * bpp);
    for (U32 x = w; x < pw; ++x) memcpy(dst + size_t(x) * bpp, src + size_t(w - 1) * bpp, bpp);
  }
  return copy;
}

// Nothing is clipped: a rectangle that does not fit entirely in both bitmaps copies nothing,
// silently. Formats must match because raw bytes are copied.
void GBitmap::copyRect(const GBitmap* source, const RectI& rect, const Point2I& dest) {
  if (!source || !source->bits || !bits || source->format != format) return;
  if (rect.extent.y <= 0 || rect.extent.x <= 0) return;
  // Wide arithmetic: no sum of outside values may wrap.
  const S64 x = rect.point.x, y = rect.point.y, w = rect.extent.x, h = rect.extent.y;
  if (x < 0 || y < 0 || x + w > S64(source->getWidth()) || y + h > S64(source->getHeight())) return;
  if (dest.x < 0 || dest.y < 0 || dest.x + w > S64(getWidth()) || dest.y + h > S64(getHeight())) return;
  const size_t rowBytes = size_t(w) * bytesPerPixel;
  for (S64 row = 0; row < h; ++row)
    memcpy(getAddress(dest.x, S32(dest.y + row)), source->getAddress(S32(x), S32(y + row)), rowBytes);
}

bool GBitmap::setFormat(BitmapFormat f) {
  if (format == f) return true;
  if (format != RGB) return false;
  if (f != RGB5551) return true;  // other conversions are not made
  if (!bits) return false;
  // Converts the whole chain in one run, which needs the levels packed as layoutChain packs them.
  // A 2x2 picture with two levels has 15 bytes, so 5 pixels, and its offsets 0 and 12 become 0 and
  // 8. The block is not reallocated and byteSize keeps its value.
  BitmapRoutines::convertRGBTo5551(bits, byteSize / 3);
  U32 offsets[c_maxMipLevels];
  U32 total = 0;
  layoutChain(width, height, 2, numMipLevels, offsets, total);
  std::copy(offsets, offsets + numMipLevels, mipLevelOffsets);
  format = RGB5551;
  bytesPerPixel = 2;
  return true;
}

//-----------------------------------------------------------------------------
// The bitmap stream

bool GBitmap::writeBitmap(Stream& stream) const {
  stream.write(csFileVersion);
  stream.write(U32(format));
  stream.write(byteSize);
  if (byteSize) stream.write(byteSize, bits);
  stream.write(width);
  stream.write(height);
  stream.write(numMipLevels);
  // The whole table is written, unused slots included, so the record has a fixed number of offsets
  // whatever the level count.
  for (U32 offset : mipLevelOffsets) stream.write(offset);
  if (format == Palettized) {
    if (mPalette) {
      mPalette->write(stream);
    } else {
      // readBitmap reads a palette whenever the format is Palettized, so one has to be written
      // even when the bitmap has none.
      GPalette empty;
      empty.write(stream);
    }
  }
  return true;
}

bool GBitmap::readBitmap(Stream& stream) {
  // The old image goes first; any failure before the members are set below leaves the bitmap
  // empty.
  deleteImage();
  force16Bit = false;
  U32 version = 0, f = 0, size = 0;
  stream.read(&version);  // not checked
  stream.read(&f);
  if (!stream.read(&size)) return false;
  // The bytes must be there before they are allocated.
  const U32 pos = stream.getPosition(), total = stream.getStreamSize();
  if (total < pos || size > total - pos) {
    Con::errorf("GBitmap::readBitmap - %u bytes of pixels announced, %u left in the stream", size,
                total > pos ? total - pos : 0);
    return false;
  }
  U8* data = new (std::nothrow) U8[size ? size : 1];
  if (!data) {
    Con::errorf("GBitmap::readBitmap - out of memory for %u bytes", size);
    return false;
  }
  if (size && !stream.read(size, data)) {
    delete[] data;
    return false;
  }
  // Sizes and offsets stay in locals until they have been checked against the bytes read; each
  // return before that must free data itself.
  U32 w = 0, h = 0, levels = 0, offsets[c_maxMipLevels];
  stream.read(&w);
  stream.read(&h);
  stream.read(&levels);
  for (U32& offset : offsets) stream.read(&offset);
  if (stream.getStatus() != Stream::Ok) {
    delete[] data;
    return false;
  }

  // Every level must lie inside the bytes.
  const U32 bpp = bytesPerPixelOf(f);
  bool valid = w && h && levels >= 1 && levels <= c_maxMipLevels && levels <= chainLength(w, h);
  for (U32 i = 0; valid && i < levels; ++i) {
    // Computed in 64 bits, so an offset near the top of the 32-bit range cannot wrap round and
    // appear to fit.
    const U64 levelBytes = U64(std::max<U32>(1, w >> i)) * std::max<U32>(1, h >> i) * bpp;
    valid = U64(offsets[i]) + levelBytes <= size;
  }
  if (!valid) {
    Con::errorf("GBitmap::readBitmap - bad sizes: %ux%u, %u levels, %u bytes", w, h, levels, size);
    delete[] data;
    return false;
  }

  bits = data;
  byteSize = size;
  format = BitmapFormat(f);
  bytesPerPixel = bpp;
  width = w;
  height = h;
  numMipLevels = levels;
  std::copy(std::begin(offsets), std::end(offsets), mipLevelOffsets);
  if (format == Palettized) {
    GPalette* palette = new GPalette;
    // The bitmap takes the palette before it is read, so a failed read leaks nothing; pixels and
    // sizes are already set at that point.
    setPalette(palette);
    if (!palette->read(stream)) return false;
  }
  return stream.getStatus() == Stream::Ok;
}

//-----------------------------------------------------------------------------
// Finding a picture by name

GBitmap* GBitmap::load(const char* path) {
  if (!path || !ResourceManager) return nullptr;
  char buffer[512];
  if (strlen(path) >= sizeof buffer) return nullptr;
  strcpy(buffer, path);
  static const char* const kSuffixes[] = {"", ".jpg", ".png"};
  for (;;) {
    const size_t len = strlen(buffer);
    for (const char* suffix : kSuffixes) {
      char candidate[sizeof buffer + 8];
      memcpy(candidate, buffer, len);
      strcpy(candidate + len, suffix);
      ResourceObject* obj = ResourceManager->find(candidate);
      if (!obj) continue;
      // A candidate that cannot be decoded ends the search.
      ResourceInstance* instance = obj->construct(false);
      GBitmap* bitmap = dynamic_cast<GBitmap*>(instance);
      // The instance may be some other kind of resource; it is deleted here because nobody else
      // receives it. A null instance passes through harmlessly.
      if (!bitmap) delete instance;
      return bitmap;
    }
    // a/b/c/pic becomes a/b/pic.
    char* last = strrchr(buffer, '/');
    if (!last) return nullptr;
    *last = 0;
    char* previous = strrchr(buffer, '/');
    if (!previous) return nullptr;
    // Source and target lie in the same buffer and may overlap, hence memmove; the extra byte
    // carries the terminator.
    memmove(previous + 1, last + 1, strlen(last + 1) + 1);
  }
}

// Does nothing without a resource manager, so it has to be called once that exists.
void registerBitmapLoaders() {
  if (!ResourceManager) return;
  ResourceManager->registerExtension(".jpg", constructBitmapJPEG);
  ResourceManager->registerExtension(".jpeg", constructBitmapJPEG);
  ResourceManager->registerExtension(".png", constructBitmapPNG);
}

//-----------------------------------------------------------------------------
// Portable kernels

namespace BitmapRoutines {

// The bitmap methods call kernels through these pointers only, so a replacement must keep the same
// argument order, level sizes and rounding-down of odd sides. They start on the portable versions,
// usable before any install call.
ExtrudeFn extrudePalettized = extrudePalettizedC;
ExtrudeFn extrudeRGB = extrudeRGBC;
ExtrudeFn extrudeRGBA = extrudeRGBAC;
ExtrudeFn extrude5551 = extrude5551C;
ConvertFn convertRGBTo5551 = convertRGBTo5551C;

void installPortable() {
  extrudePalettized = extrudePalettizedC;
  extrudeRGB = extrudeRGBC;
  extrudeRGBA = extrudeRGBAC;
  extrude5551 = extrude5551C;
  convertRGBTo5551 = convertRGBTo5551C;
}

// Fills the lower level with index 0, whatever colour the palette has there.
void extrudePalettizedC(const U8*, U8* dst, U32 sh, U32 sw) {
  // Palette indices do not average.
  memset(dst, 0, size_t(std::max<U32>(1, sw / 2)) * std::max<U32>(1, sh / 2));
}

namespace {
template <U32 Bpp>
void extrudeBytes(const U8* src, U8* dst, U32 sh, U32 sw) {
  // Sides halve downwards but never below 1, which matches the sizes layoutChain reserves. For an
  // odd side the last row or column is left out: width 5 gives 2 pixels from columns 0 to 3, while
  // the stride still spans all 5.
  const U32 dw = std::max<U32>(1, sw / 2), dh = std::max<U32>(1, sh / 2);
  const size_t stride = size_t(sw) * Bpp;
  for (U32 y = 0; y < dh; ++y) {
    const U8* row0 = src + stride * (2 * size_t(y));
    // A single-row source is used as both rows, so nothing past its end is read.
    const U8* row1 = sh == 1 ? row0 : row0 + stride;
    if (sw == 1) {
      for (U32 c = 0; c < Bpp; ++c) *dst++ = U8((row0[c] + row1[c] + 1) >> 1);
      continue;
    }
    for (U32 x = 0; x < dw; ++x) {
      const U8* a = row0 + size_t(2 * x) * Bpp;
      const U8* b = row1 + size_t(2 * x) * Bpp;
      // Average of a 2x2 block, with 2 added to round to nearest: 10, 11, 12 and 14 give (47 + 2)
      // >> 2 = 12.
      for (U32 c = 0; c < Bpp; ++c) *dst++ = U8((a[c] + a[c + Bpp] + b[c] + b[c + Bpp] + 2) >> 2);
    }
  }
}
}  // namespace

void extrudeRGBC(const U8* src, U8* dst, U32 sh, U32 sw) { extrudeBytes<3>(src, dst, sh, sw); }
void extrudeRGBAC(const U8* src, U8* dst, U32 sh, U32 sw) { extrudeBytes<4>(src, dst, sh, sw); }

void extrude5551C(const U8* src, U8* dst, U32 sh, U32 sw) {
  const U32 dw = std::max<U32>(1, sw / 2), dh = std::max<U32>(1, sh / 2);
  const size_t stride = size_t(sw) * 2;
  auto channels = [](U32 v, U32& r, U32& g, U32& b) {
    r += (v >> 11) & 0x1F;
    g += (v >> 6) & 0x1F;
    b += (v >> 1) & 0x1F;
  };
  for (U32 y = 0; y < dh; ++y) {
    const U8* row0 = src + stride * (2 * size_t(y));
    const U8* row1 = sh == 1 ? row0 : row0 + stride;
    for (U32 x = 0; x < dw; ++x) {
      // Channels are summed unpacked so that carries cannot spill into a neighbouring channel. The
      // shift is 1 for two samples and 2 for four, and here the average is cut down, not rounded:
      // 31, 31, 30, 30 give 122 >> 2 = 30.
      U32 r = 0, g = 0, b = 0, shift = 1;
      if (sw == 1) {
        channels(readU16(row0), r, g, b);
        channels(readU16(row1), r, g, b);
      } else {
        channels(readU16(row0 + 4 * x), r, g, b);
        channels(readU16(row0 + 4 * x + 2), r, g, b);
        channels(readU16(row1 + 4 * x), r, g, b);
        channels(readU16(row1 + 4 * x + 2), r, g, b);
        shift = 2;
      }
      writeU16(dst, (r >> shift) << 11 | (g >> shift) << 6 | (b >> shift) << 1);
      dst += 2;
    }
  }
}

void convertRGBTo5551C(U8* buffer, U32 pixelCount) {
  // In place, front to back: each 2-byte result lands behind its source.
  for (U32 i = 0; i < pixelCount; ++i) {
    const U8* p = buffer + size_t(i) * 3;
    // Keeps the top five bits of each channel and sets the alpha bit. 255, 128, 8 become 31, 16,
    // 1, packed as 0xFC03. The value is complete before the write, which matters for pixel 0,
    // whose result overwrites its own source bytes.
    const U32 v = U32(p[0] >> 3) << 11 | U32(p[1] >> 3) << 6 | U32(p[2] >> 3) << 1 | 1;
    writeU16(buffer + size_t(i) * 2, v);
  }
}

}  // namespace BitmapRoutines
