/*
 * Checks bitmaps and palettes in memory: mip chain layout, pixel access, filtering, format
 * conversion, copying and the binary stream form. Tests fill a level with chosen bytes, run an
 * operation and compare the raw result with values worked out by hand, which pins down rounding
 * and bit layout. The mip filters and the RGB to 5551 conversion are reached through global
 * pointers in BitmapRoutines; tests that switch these to the Processor versions must put the
 * portable set back, because the pointers outlast the test. Streams run over memory buffers, and
 * the palette file test works in a temporary folder.
 */
#include "qgl/gBitmap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "math/mRect.h"
#include "platform/platform.h"
#include "platform/platformCPU.h"
#include "qgl/gPalette.h"
#include "testUtil.h"

namespace {

using Fmt = GBitmap::BitmapFormat;

std::vector<U8> levelBytes(const GBitmap& b, U32 level) {
  const U8* p = b.getBits(level);
  return std::vector<U8>(p, p + size_t(b.getWidth(level)) * b.getHeight(level) * b.getBytesPerPixel());
}

// The size check keeps the copy inside the level. Its ASSERT leaves only this helper, so the
// calling test runs on after a mismatch.
void fill(GBitmap& b, const std::vector<U8>& bytes, U32 level = 0) {
  ASSERT_EQ(bytes.size(), size_t(b.getWidth(level)) * b.getHeight(level) * b.getBytesPerPixel());
  std::copy(bytes.begin(), bytes.end(), b.getWritableBits(level));
}

// The stream position after writing is the length of the result, which has to fit the 64 KiB
// buffer.
std::string saveToString(const GBitmap& b) {
  std::vector<U8> buf(1 << 16);
  MemStream out(U32(buf.size()), buf.data());
  EXPECT_TRUE(b.writeBitmap(out));
  return std::string(reinterpret_cast<char*>(buf.data()), out.getPosition());
}

}  // namespace

TEST(GBitmap, MipChainsRunDownToOnePixelAndStopAtTwelveLevels) {
  // Each level halves both sides, not going below 1, until both are 1: 3 x 5 gives 3 x 5, 1 x 2
  // and 1 x 1. The longer side decides, so 256 x 64 has 9 levels, and an empty bitmap still counts
  // one.
  struct Case {
    U32 w, h, levels;
  } cases[] = {{1, 1, 1}, {2, 1, 2}, {256, 64, 9}, {1024, 1024, 11}, {2048, 2048, 12}, {3, 5, 3}, {0, 0, 1}};
  for (const Case& c : cases) {
    GBitmap b(c.w, c.h, true, GBitmap::RGB);
    EXPECT_EQ(b.getNumMipLevels(), c.levels) << c.w << "x" << c.h;
  }
  GBitmap chain(256, 64, true, GBitmap::RGBA);
  U32 expected = 0;
  for (U32 i = 0; i < chain.getNumMipLevels(); ++i) {
    EXPECT_EQ(chain.getMipLevelOffset(i), expected);
    expected += chain.getWidth(i) * chain.getHeight(i) * 4;
  }
  EXPECT_EQ(chain.getByteSize(), expected);
  EXPECT_EQ(chain.getWidth(8), 1u);
  EXPECT_EQ(chain.getBits()[0], 0xFF);

  // A chain longer than the level array, and a size whose bytes overflow,
  // are refused and leave the bitmap as it was.
  corvex::test::ConsoleCapture console;
  GBitmap big;
  // 4096 halves down to 1 in 13 levels, one more than the array holds.
  EXPECT_FALSE(big.allocateBitmap(4096, 16, true, GBitmap::RGB));
  // 2^16 x 2^16 x 4 bytes are 2^34, which would wrap to 0 in 32 bits and look like a tiny bitmap.
  EXPECT_FALSE(big.allocateBitmap(0x10000, 0x10000, false, GBitmap::RGBA));
  EXPECT_EQ(big.getByteSize(), 0u);
  EXPECT_EQ(console.lines().size(), 2u);
  // Without a chain this width is allowed; the refusal comes only when the 13 levels are asked
  // for.
  GBitmap wide(4096, 16, false, GBitmap::RGB);
  EXPECT_FALSE(wide.extrudeMipLevels());
  EXPECT_EQ(wide.getNumMipLevels(), 1u);
}

TEST(GBitmap, ReallocationKeepsTheFirstBytesAndFillsTheRestWithFF) {
  GBitmap b(2, 1, false, GBitmap::RGB);
  fill(b, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(b.allocateBitmap(3, 1, false, GBitmap::RGB));
  EXPECT_EQ(levelBytes(b, 0), (std::vector<U8>{1, 2, 3, 4, 5, 6, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(b.allocateBitmap(1, 1, false, GBitmap::RGB));
  EXPECT_EQ(levelBytes(b, 0), (std::vector<U8>{1, 2, 3}));
}

TEST(GBitmap, PixelAccessByFormat) {
  GBitmap rgb5551(2, 2, false, GBitmap::RGB5551);
  ColorI c;
  // New pixels are 0xFFFF. The five-bit channels come back unscaled, 31 and not 255, while the
  // single alpha bit is widened to 255.
  ASSERT_TRUE(rgb5551.getColor(0, 0, c));  // 0xFFFF
  EXPECT_EQ(c, ColorI(31, 31, 31, 255));
  // Stored unscaled as well: red from bit 11, green from bit 6, blue from bit 1, alpha in bit 0.
  // The pixel is 2048 + 128 + 6 = 2182, low byte first.
  ASSERT_TRUE(rgb5551.setColor(1, 0, ColorI(1, 2, 3, 0)));
  const U8* p = rgb5551.getAddress(1, 0);
  EXPECT_EQ(U32(p[0]) | U32(p[1]) << 8, (1u << 11) | (2u << 6) | (3u << 1));

  GBitmap alpha(1, 1, false, GBitmap::Alpha);
  ASSERT_TRUE(alpha.setColor(0, 0, ColorI(10, 20, 30, 200)));
  EXPECT_EQ(alpha.getBits()[0], 200);
  ASSERT_TRUE(alpha.getColor(0, 0, c));
  EXPECT_EQ(c, ColorI(200, 200, 200, 200));

  GBitmap rgb(2, 1, false, GBitmap::RGB);
  // The BGR calls swap red and blue, so red 1 is stored as blue. The alpha of 4 has no place in
  // RGB and reads back as 255.
  ASSERT_TRUE(rgb.setColorBGR(1, 0, ColorI(1, 2, 3, 4)));
  ASSERT_TRUE(rgb.getColor(1, 0, c));
  EXPECT_EQ(c, ColorI(3, 2, 1, 255));
  ASSERT_TRUE(rgb.getColorBGR(1, 0, c));
  EXPECT_EQ(c, ColorI(1, 2, 3, 255));
  EXPECT_FALSE(rgb.getColor(2, 0, c));
  EXPECT_FALSE(rgb.setColor(0, 1, c));

  GBitmap rgb16(1, 1, false, GBitmap::RGB16);
  EXPECT_FALSE(rgb16.getColor(0, 0, c));

  GBitmap paletted(2, 1, false, GBitmap::Palettized);
  EXPECT_FALSE(paletted.getColor(0, 0, c));
  EXPECT_FALSE(paletted.setColor(0, 0, c));
  auto* palette = new GPalette;
  // Only red varies, so red 77 has exactly one matching entry and setColor must find index 77.
  for (U32 i = 0; i < 256; ++i) palette->colors[i].set(U8(i), 0, 0, 255);
  paletted.setPalette(palette);
  ASSERT_TRUE(paletted.setColor(1, 0, ColorI(77, 0, 0, 255)));
  EXPECT_EQ(*paletted.getAddress(1, 0), 77);
  ASSERT_TRUE(paletted.getColor(1, 0, c));
  EXPECT_EQ(c, ColorI(77, 0, 0, 255));
}

TEST(GBitmap, RgbKernelRoundsAndTheProcessorFilterTruncates) {
  // A 1 x 4 column: rows (0,1) and (2,3), then those two.
  GBitmap column(1, 4, true, GBitmap::RGB);
  // Halves round up: (0 + 1) / 2 gives 1 and (10 + 20) / 2 is 15. Level 2 is made from level 1,
  // not from the source: (1 + 15) / 2 = 8.
  fill(column, {0, 0, 0, 1, 1, 1, 10, 10, 10, 20, 20, 20});
  BitmapRoutines::installPortable();
  ASSERT_TRUE(column.extrudeMipLevels());
  EXPECT_EQ(levelBytes(column, 1), (std::vector<U8>{1, 1, 1, 15, 15, 15}));
  EXPECT_EQ(levelBytes(column, 2), (std::vector<U8>{8, 8, 8}));

  // 4 x 2 blocks summing 7 and 11 per channel: the portable kernel gives 2
  // and 3, the processor filter 1 and 2.
  const std::vector<U8> src = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2, 2};
  U8 out[6];
  // The last two arguments are height and width, here 2 rows of 4 pixels. Adding 2 before dividing
  // by 4 rounds: (7 + 2) >> 2 = 2 and (11 + 2) >> 2 = 3.
  BitmapRoutines::extrudeRGBC(src.data(), out, 2, 4);
  EXPECT_EQ(std::vector<U8>(out, out + 6), (std::vector<U8>{2, 2, 2, 3, 3, 3}));
  // No rounding term here: 7 >> 2 = 1 and 11 >> 2 = 2.
  Processor::extrudeRGB(src.data(), out, 2, 4);
  EXPECT_EQ(std::vector<U8>(out, out + 6), (std::vector<U8>{1, 1, 1, 2, 2, 2}));
  // Too narrow for the processor filter: the portable one runs (sums 9, 9).
  Processor::extrudeRGB(src.data(), out, 4, 2);
  EXPECT_EQ(std::vector<U8>(out, out + 6), (std::vector<U8>{2, 2, 2, 2, 2, 2}));

  // Rows of one pixel height average with themselves.
  GBitmap row(4, 1, true, GBitmap::RGBA);
  // The first pair averages 1.5 and rounds to 2.
  fill(row, {0, 0, 0, 0, 3, 3, 3, 3, 8, 8, 8, 8, 8, 8, 8, 8});
  ASSERT_TRUE(row.extrudeMipLevels());
  EXPECT_EQ(levelBytes(row, 1), (std::vector<U8>{2, 2, 2, 2, 8, 8, 8, 8}));
}

TEST(GBitmap, Rgb5551MipsLoseTheirAlphaBit) {
  for (auto filter : {BitmapRoutines::extrude5551C, Processor::extrude5551}) {
    BitmapRoutines::extrude5551 = filter;
    GBitmap b(2, 2, true, GBitmap::RGB5551);  // every pixel 0xFFFF: white, opaque
    ASSERT_TRUE(b.extrudeMipLevels());
    ColorI c;
    const U8* p = b.getBits(1);
    EXPECT_EQ(U32(p[0]) | U32(p[1]) << 8, 0xFFFEu);
    GBitmap column(1, 2, true, GBitmap::RGB5551);
    // Each five-bit channel is averaged by itself and truncated: (2 + 5) / 2 = 3, (4 + 8) / 2 = 6,
    // (6 + 9) / 2 = 7.
    column.setColor(0, 0, ColorI(2, 4, 6, 1));
    column.setColor(0, 1, ColorI(5, 8, 9, 1));
    ASSERT_TRUE(column.extrudeMipLevels());
    p = column.getBits(1);
    EXPECT_EQ(U32(p[0]) | U32(p[1]) << 8, (3u << 11) | (6u << 6) | (7u << 1));
  }
  BitmapRoutines::installPortable();
}

TEST(GBitmap, OtherFormatsKeepTheirLowerLevelsAndBordersClear) {
  GBitmap alpha(4, 4, true, GBitmap::Alpha);
  ASSERT_TRUE(alpha.extrudeMipLevels());
  EXPECT_EQ(levelBytes(alpha, 1), std::vector<U8>(4, 0xFF));

  GBitmap paletted(4, 4, false, GBitmap::Palettized);
  // The bitmap was made without a chain, so this call also has to add the levels; the new ones are
  // zero.
  ASSERT_TRUE(paletted.extrudeMipLevels());
  EXPECT_EQ(levelBytes(paletted, 1), std::vector<U8>(4, 0));

  GBitmap framed(8, 8, false, GBitmap::Alpha);
  ASSERT_TRUE(framed.extrudeMipLevels(true));
  // Level 1 (4 x 4): a zero frame around a 2 x 2 centre.
  const std::vector<U8> level1 = levelBytes(framed, 1);
  for (U32 y = 0; y < 4; ++y)
    for (U32 x = 0; x < 4; ++x)
      EXPECT_EQ(level1[y * 4 + x], (x == 0 || y == 0 || x == 3 || y == 3) ? 0 : 0xFF) << x << "," << y;
  EXPECT_EQ(levelBytes(framed, 2), std::vector<U8>(4, 0));  // 2 x 2: all cleared
  EXPECT_EQ(levelBytes(framed, 0), std::vector<U8>(64, 0xFF));
}

TEST(GBitmap, DetailLevelsPullTowardsGrey) {
  GBitmap b(4, 4, false, GBitmap::RGB);
  std::fill(b.getWritableBits(), b.getWritableBits() + 48, U8(0));
  ASSERT_TRUE(b.extrudeDetailLevels());
  ASSERT_EQ(b.getNumMipLevels(), 3u);
  EXPECT_EQ(levelBytes(b, 1), std::vector<U8>(12, 64));  // (0 + 128) >> 1
  // The pull grows with the level: level 1 goes half way to 128, and the last level is plain grey.
  EXPECT_EQ(levelBytes(b, 2), (std::vector<U8>{128, 128, 128}));
}

TEST(GBitmap, FormatChanges) {
  GBitmap rgba(2, 2, false, GBitmap::RGBA);
  EXPECT_FALSE(rgba.setFormat(GBitmap::RGB5551));
  EXPECT_TRUE(rgba.setFormat(GBitmap::RGBA));

  GBitmap rgb(2, 2, false, GBitmap::RGB);
  // The call returns true although the format stays RGB, so the result alone does not tell a
  // caller that pixels were converted.
  EXPECT_TRUE(rgb.setFormat(GBitmap::Alpha));
  EXPECT_EQ(rgb.getFormat(), GBitmap::RGB);

  for (auto convert : {BitmapRoutines::convertRGBTo5551C, Processor::convertRGBTo5551}) {
    BitmapRoutines::convertRGBTo5551 = convert;
    GBitmap chain(3, 2, true, GBitmap::RGB);
    fill(chain, {255, 0, 0, 0, 255, 0, 0, 0, 255, 8, 16, 24, 7, 7, 7, 255, 255, 255});
    fill(chain, {40, 80, 120}, 1);
    const U32 size = chain.getByteSize();
    ASSERT_TRUE(chain.setFormat(GBitmap::RGB5551));
    // Seven pixels took 21 bytes as RGB and need only 14 now, but the byte count stays. The
    // offsets do change: level 1 moves from 18 to 3 * 2 * 2 = 12.
    EXPECT_EQ(chain.getByteSize(), size);
    EXPECT_EQ(chain.getBytesPerPixel(), 2u);
    EXPECT_EQ(chain.getMipLevelOffset(1), 12u);
    ColorI c;
    // Conversion drops the low three bits of each channel: 8, 16, 24 become 1, 2, 3.
    ASSERT_TRUE(chain.getColor(0, 1, c));
    EXPECT_EQ(c, ColorI(1, 2, 3, 255));
    ASSERT_TRUE(chain.getColor(2, 1, c));
    EXPECT_EQ(c, ColorI(31, 31, 31, 255));
    const U8* p = chain.getBits(1);
    EXPECT_EQ(U32(p[0]) | U32(p[1]) << 8, (5u << 11) | (10u << 6) | (15u << 1) | 1u);
  }
  BitmapRoutines::installPortable();
}

TEST(GBitmap, PowerOfTwoCopiesRepeatTheLastColumnAndRow) {
  GBitmap square(4, 2, false, GBitmap::Alpha);
  // Both sides are powers of two already, and null says that no copy was needed.
  EXPECT_EQ(square.createPow2Copy(), nullptr);
  GBitmap b(3, 3, false, GBitmap::Alpha);
  fill(b, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  std::unique_ptr<GBitmap> copy(b.createPow2Copy());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->getWidth(), 4u);
  EXPECT_EQ(copy->getHeight(), 4u);
  EXPECT_EQ(levelBytes(*copy, 0), (std::vector<U8>{1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 7, 8, 9, 9}));
}

TEST(GBitmap, CopiesAreDeepAndKeepThePalette) {
  GBitmap b(2, 2, true, GBitmap::Palettized);
  auto* palette = new GPalette;
  palette->paletteType = 3;
  palette->colors[5].set(1, 2, 3, 4);
  b.setPalette(palette);
  b.force16Bit = true;
  GBitmap copy(b);
  ASSERT_NE(copy.getPalette(), nullptr);
  EXPECT_NE(copy.getPalette(), b.getPalette());
  EXPECT_EQ(copy.getPalette()->paletteType, 3u);
  EXPECT_EQ(copy.getPalette()->colors[5], ColorI(1, 2, 3, 4));
  EXPECT_NE(copy.getBits(), b.getBits());
  EXPECT_EQ(copy.getNumMipLevels(), 2u);
  EXPECT_TRUE(copy.force16Bit);
}

TEST(GBitmapStream, RoundTripsEveryLevelAndThePalette) {
  GBitmap b(4, 2, true, GBitmap::Palettized);
  for (U32 i = 0; i < b.getByteSize(); ++i) b.getWritableBits()[i] = U8(i * 7);
  auto* palette = new GPalette;
  for (U32 i = 0; i < 256; ++i) palette->colors[i].set(U8(i), U8(255 - i), U8(i / 2), U8(i ^ 0x55));
  b.setPalette(palette);
  std::string bytes = saveToString(b);
  // 72 bytes of header fields and offsets, 8 + 2 + 1 = 11 bytes of pixels, and a palette of 8 +
  // 256 * 4 = 1032.
  ASSERT_EQ(bytes.size(), 72u + b.getByteSize() + 1032u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\0\0\0", 4));

  GBitmap back;
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  ASSERT_TRUE(back.readBitmap(in));
  EXPECT_EQ(back.getFormat(), GBitmap::Palettized);
  EXPECT_EQ(back.getNumMipLevels(), 3u);
  // Saving the copy again compares the levels, the offsets and the palette in one go.
  EXPECT_EQ(saveToString(back), bytes);
}

TEST(GBitmapStream, DamagedStreamsAreRefused) {
  GBitmap b(4, 4, true, GBitmap::RGB);
  const std::string good = saveToString(b);
  // The cases patch by position. The format is at byte 4, the byte count at 8 and the pixels at
  // 12; behind the n pixel bytes follow width, height at 16 + n, level count at 20 + n and twelve
  // offsets from 24 + n. Here n is 48 + 12 + 3 = 63 with 3 levels, so a count of 4 is already too
  // many.
  const U32 n = b.getByteSize();
  auto put32 = [](std::string s, size_t at, U32 v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the pixels", good.substr(0, 40)},
      {"cut in the offsets", good.substr(0, 12 + n + 20)},
      {"byte count past the end", put32(good, 8, 0x7FFFFFF0)},
      {"zero width", put32(good, 12 + n, 0)},
      {"more levels than the array", put32(good, 20 + n, 13)},
      {"more levels than the size has", put32(good, 20 + n, 4)},
      {"no levels", put32(good, 20 + n, 0)},
      {"offset past the bytes", put32(good, 24 + n + 4, n - 2)},
      {"width larger than the bytes", put32(good, 12 + n, 400)},
      {"palettized without a palette", put32(good, 4, GBitmap::Palettized).substr(0, 72 + n) + "\1\0"},
  };
  corvex::test::ConsoleCapture console;
  for (Case& c : cases) {
    GBitmap back;
    MemStream in(U32(c.bytes.size()), c.bytes.data(), true, false);
    EXPECT_FALSE(back.readBitmap(in)) << c.what;
  }
}

TEST(GPalette, RiffFilesRoundTripWithoutAlpha) {
  std::string dir = corvex::test::makeTempDir("palette");
  corvex::test::MainDirScope mainDir(dir);
  GPalette p;
  p.paletteType = 7;
  for (U32 i = 0; i < 256; ++i) p.colors[i].set(U8(i), U8(i + 1), U8(i + 2), U8(i + 3));
  const std::string file = dir + "/test.pal";
  ASSERT_TRUE(p.writeMSPalette(file.c_str()));
  const std::string bytes = corvex::test::readFile(file);
  ASSERT_EQ(bytes.size(), 24u + 1024u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "PAL data");
  EXPECT_EQ(bytes.substr(20, 4), std::string("\x00\x03\x00\x01", 4));
  EXPECT_EQ(U8(bytes[24 + 4 * 9 + 3]), 12);  // alpha written as the flags

  GPalette q;
  // The file has no place for paletteType, so the 7 is lost, and the flags byte is not taken back
  // as alpha.
  ASSERT_TRUE(q.readMSPalette(file.c_str()));
  EXPECT_EQ(q.paletteType, 0u);
  EXPECT_EQ(q.colors[9], ColorI(9, 10, 11, 0));

  // A bare "PAL " form without the RIFF wrapper reads too; other forms do not.
  std::string bare = bytes.substr(8);
  MemStream bareIn(U32(bare.size()), bare.data(), true, false);
  EXPECT_TRUE(q.readMSPalette(bareIn));
  std::string other = bytes;
  other.replace(8, 4, "WAVE");
  MemStream otherIn(U32(other.size()), other.data(), true, false);
  EXPECT_FALSE(q.readMSPalette(otherIn));
  std::string cut = bytes.substr(0, 500);
  MemStream cutIn(U32(cut.size()), cut.data(), true, false);
  EXPECT_FALSE(q.readMSPalette(cutIn));
  EXPECT_FALSE(q.readMSPalette((dir + "/missing.pal").c_str()));
  corvex::test::removeTree(dir);
}

TEST(GBitmap, CopyRectCopiesOnlyWhatFitsBothBitmaps) {
  GBitmap source(4, 3, false, GBitmap::Alpha);
  for (U32 i = 0; i < 12; ++i) source.getWritableBits()[i] = U8(i);
  auto copy = [&](const RectI& r, const Point2I& at, GBitmap::BitmapFormat format = GBitmap::Alpha) {
    GBitmap dest(3, 3, false, format);
    std::fill(dest.getWritableBits(), dest.getWritableBits() + dest.getByteSize(), U8(0xEE));
    dest.copyRect(&source, r, at);
    return levelBytes(dest, 0);
  };
  const std::vector<U8> untouched(9, 0xEE);
  // The source rows are 0 to 3, 4 to 7 and 8 to 11, so the rectangle holds 5, 6 and 9, 10. It
  // lands one column in, and the 0xEE bytes around it show that nothing else was written.
  EXPECT_EQ(copy(RectI(1, 1, 2, 2), Point2I(1, 0)),
            (std::vector<U8>{0xEE, 5, 6, 0xEE, 9, 10, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(copy(RectI(1, 1, 2, 0), Point2I(0, 0)), untouched);         // height 0
  // Columns 3 and 4 of a source 4 wide: the copy is dropped as a whole, not clipped to the column
  // that exists.
  EXPECT_EQ(copy(RectI(3, 0, 2, 1), Point2I(0, 0)), untouched);         // past the source
  EXPECT_EQ(copy(RectI(-1, 0, 2, 1), Point2I(0, 0)), untouched);        // before the source
  EXPECT_EQ(copy(RectI(0, 0, 2, 2), Point2I(2, 0)), untouched);         // past the destination
  // Adding the width of 2 to this position would overflow a 32-bit int and could pass a plain
  // bounds test as a negative number.
  EXPECT_EQ(copy(RectI(0, 0, 2, 2), Point2I(0x7FFFFFFF, 0)), untouched);  // no wrap
  GBitmap rgb(3, 3, false, GBitmap::RGB);
  const std::vector<U8> before = levelBytes(rgb, 0);
  // The source byte here is 0 and a new bitmap is 0xFF throughout, so even one copied byte would
  // show.
  rgb.copyRect(&source, RectI(0, 0, 1, 1), Point2I(0, 0));  // formats differ
  EXPECT_EQ(levelBytes(rgb, 0), before);
}
