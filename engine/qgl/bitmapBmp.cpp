// The BMP reader and writer: uncompressed 8-bit (palettized) and 24-bit
// files with a 40-byte (or larger) information header.
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/stream.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"
#include "qgl/gPalette.h"

namespace {
// Reads BMP streams into a GBitmap and writes them back out. Both directions deal with the same
// differences between file and memory: rows are stored bottom first, padded to four bytes, with
// colours in blue, green, red order. The reader checks the header and the size of the pixel data
// against the stream before it allocates, then loads the palette, the rows and finally swaps the
// channels. The writer emits the header fields in the order in which the reader takes them.
// constructBitmapBMP wraps the reader for callers that want a new resource.
constexpr U32 kFileHeaderSize = 14;
constexpr U32 kInfoHeaderSize = 40;

// Rounds a row up to a multiple of four: 5 pixels of 3 bytes make 15, and (15 + 3) & ~3 is 16.
U32 paddedRow(U32 width, U32 bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3u; }

// Skips by reading into a scratch buffer: 600 bytes go as 256, 256 and 88. A count of 0 succeeds
// without touching the stream.
bool skipBmpBytes(Stream& stream, U32 count) {
  U8 scratch[256];
  while (count) {
    const U32 n = count < sizeof scratch ? count : U32(sizeof scratch);
    if (!stream.read(n, scratch)) return false;
    count -= n;
  }
  return true;
}
}  // namespace

bool GBitmap::readBMP(Stream& stream) {
  // The old image goes first, so a refused file leaves the bitmap empty.
  deleteImage();
  force16Bit = false;
  U16 type = 0, reserved1 = 0, reserved2 = 0, planes = 0, bitCount = 0;
  U32 fileSize = 0, pixelOffset = 0, headerSize = 0, compression = 0, imageSize = 0, xRes = 0, yRes = 0;
  U32 colorsUsed = 0, colorsImportant = 0;
  S32 w = 0, h = 0;
  stream.read(&type);
  stream.read(&fileSize);
  stream.read(&reserved1);
  stream.read(&reserved2);
  stream.read(&pixelOffset);
  stream.read(&headerSize);
  stream.read(&w);
  stream.read(&h);
  stream.read(&planes);
  stream.read(&bitCount);
  stream.read(&compression);
  stream.read(&imageSize);
  stream.read(&xRes);
  stream.read(&yRes);
  stream.read(&colorsUsed);
  // Testing the last field covers the whole 54-byte header, since a stream cut off earlier has
  // nothing left for it.
  if (!stream.read(&colorsImportant)) {
    Con::errorf("GBitmap::readBMP - the file ends inside its header");
    return false;
  }
  // A negative height, the BMP mark for rows stored top first, is refused here too.
  if (w <= 0 || h <= 0) {
    Con::errorf("GBitmap::readBMP - bad picture size %dx%d", w, h);
    return false;
  }
  // Also keeps headerSize - kInfoHeaderSize below from wrapping around.
  if (headerSize < kInfoHeaderSize) {
    Con::errorf("GBitmap::readBMP - an information header of %u bytes (at least 40)", headerSize);
    return false;
  }
  if ((bitCount != 8 && bitCount != 24) || compression != 0) {
    Con::errorf("GBitmap::readBMP - only uncompressed 8- and 24-bit files are read (%u bits, compression %u)",
                bitCount, compression);
    return false;
  }
  // Bounds the palette read below, whose buffer holds 256 entries of 4 bytes. A 24-bit file does
  // not use the count.
  if (bitCount == 8 && colorsUsed > GPalette::kColorCount) {
    Con::errorf("GBitmap::readBMP - %u palette colours (at most 256)", colorsUsed);
    return false;
  }
  // Larger (newer) information headers: their extra fields are not used.
  if (!skipBmpBytes(stream, headerSize - kInfoHeaderSize)) return false;

  const BitmapFormat f = bitCount == 8 ? Palettized : RGB;
  const U32 bpp = bitCount / 8;
  // The rows must be in the stream before their memory is taken.
  const U64 pixelBytes = U64(paddedRow(U32(w), bpp)) * U32(h);
  const U32 pos = stream.getPosition(), total = stream.getStreamSize();
  // total < pos is tested before the subtraction, which would wrap. A 100x50 24-bit picture needs
  // 300 * 50 = 15000 bytes after pos.
  if (!checkFileSize("GBitmap::readBMP", U32(w), U32(h), bpp) || total < pos || pixelBytes > total - pos) {
    Con::errorf("GBitmap::readBMP - a %dx%d picture does not fit the file", w, h);
    return false;
  }

  // Owned by this function until setPalette; each exit before that deletes it, which does nothing
  // for the null of an RGB file.
  GPalette* palette = nullptr;
  if (f == Palettized) {
    palette = new GPalette;
    // Pixels may index past a short palette, so the remaining entries are opaque black.
    for (ColorI& c : palette->colors) c.set(0, 0, 0, 255);
    // A stored count of 0 stands for the full 256.
    const U32 count = colorsUsed ? colorsUsed : GPalette::kColorCount;
    U8 entries[GPalette::kColorCount * 4];
    if (!stream.read(count * 4, entries)) {
      delete palette;
      Con::errorf("GBitmap::readBMP - the file ends inside its palette");
      return false;
    }
    // File entries are blue, green, red and an unused byte, so alpha is fixed at 255.
    for (U32 i = 0; i < count; ++i)
      palette->colors[i].set(entries[i * 4 + 2], entries[i * 4 + 1], entries[i * 4], 255);
  }
  // Pixels start at the stated offset when it lies further on.
  const U32 here = stream.getPosition();
  // An offset behind the current position or past the end of the stream is ignored, and the pixels
  // are read from here.
  if (pixelOffset > here && pixelOffset - here <= total - here && !skipBmpBytes(stream, pixelOffset - here)) {
    delete palette;
    return false;
  }

  if (!allocateBitmap(U32(w), U32(h), false, f)) {
    delete palette;
    return false;
  }
  setPalette(palette);
  const U32 rowBytes = U32(w) * bpp;
  const U32 padding = paddedRow(U32(w), bpp) - rowBytes;
  for (U32 y = 0; y < U32(h); ++y) {
    // The first row in the file is the bottom row.
    U8* row = getAddress(0, S32(U32(h) - 1 - y));
    // Padding is required after the last row as well.
    if (!stream.read(rowBytes, row) || (padding && !skipBmpBytes(stream, padding))) {
      Con::errorf("GBitmap::readBMP - the file ends inside its pixels");
      deleteImage();
      return false;
    }
  }
  if (f == RGB) {
    U8* p = getWritableBits();
    // Swaps blue and red in place; green already sits in the middle.
    for (size_t i = 0, n = size_t(w) * U32(h); i < n; ++i, p += 3) std::swap(p[0], p[2]);
  } else {
    force16Bit = Platform::atob(Con::getVariable("$pref::iPhone::ForcePalletedBMPsTo16Bit"));
  }
  return true;
}

bool GBitmap::writeBMP(Stream& stream) const {
  if ((format != Palettized && format != RGB) || !bits) return false;
  const U32 bpp = format == Palettized ? 1 : 3;
  const U32 w = getWidth(), h = getHeight();
  // Held in 64 bits so that the product below cannot wrap before it is compared with the 32-bit
  // size fields.
  const U64 rowSize = paddedRow(w, bpp);
  const U64 pixelBytes = rowSize * h;
  // 54 for RGB, 1078 with the 256-entry palette.
  const U32 pixelOffset = kFileHeaderSize + kInfoHeaderSize + (format == Palettized ? 1024 : 0);
  if (pixelBytes + pixelOffset > U64(U32_MAX)) return false;

  stream.write(U8('B'));
  stream.write(U8('M'));
  stream.write(U32(pixelOffset + pixelBytes));
  stream.write(U16(0));
  stream.write(U16(0));
  stream.write(pixelOffset);
  stream.write(kInfoHeaderSize);
  stream.write(w);
  stream.write(h);
  stream.write(U16(1));
  stream.write(U16(bpp * 8));
  stream.write(U32(0));
  stream.write(U32(pixelBytes));
  // Both resolutions and both colour counts. A zero count tells a reader that all 256 entries are
  // present.
  for (int i = 0; i < 4; ++i) stream.write(U32(0));
  if (format == Palettized) {
    // Zeroed, so a bitmap without a palette gets 256 black entries and the fourth byte of each
    // stays 0.
    U8 entries[GPalette::kColorCount * 4] = {};
    if (mPalette)
      for (U32 i = 0; i < GPalette::kColorCount; ++i) {
        entries[i * 4] = mPalette->colors[i].blue;
        entries[i * 4 + 1] = mPalette->colors[i].green;
        entries[i * 4 + 2] = mPalette->colors[i].red;
      }
    stream.write(sizeof entries, entries);
  }
  // One buffer serves all rows. The loops write only the pixel bytes, so the padding at its end
  // stays zero.
  std::vector<U8> row(rowSize, 0);
  // Counts from h - 1 down to 0 without the unsigned y going below zero inside the body.
  for (U32 y = h; y-- > 0;) {
    const U8* src = getAddress(0, S32(y));
    if (format == RGB) {
      for (U32 x = 0; x < w; ++x) {
        row[x * 3] = src[x * 3 + 2];
        row[x * 3 + 1] = src[x * 3 + 1];
        row[x * 3 + 2] = src[x * 3];
      }
    } else {
      memcpy(row.data(), src, w);
    }
    stream.write(U32(rowSize), row.data());
  }
  // The single writes are not tested; the stream's status at the end decides.
  return stream.getStatus() == Stream::Ok;
}

// The caller owns the returned bitmap; null means that the read failed.
ResourceInstance* constructBitmapBMP(Stream& stream) {
  GBitmap* bitmap = new GBitmap;
  if (bitmap->readBMP(stream)) return bitmap;
  delete bitmap;
  return nullptr;
}
