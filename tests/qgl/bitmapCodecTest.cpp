// The PNG, JPEG and BMP codecs against files ImageMagick made
// (tests/fixtures/bitmap/make-fixtures) and against what ImageMagick reads
// from the files they write.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "platform/platform.h"
#include "qgl/gBitmap.h"
#include "qgl/gPalette.h"
#include "testUtil.h"

namespace {

using corvex::test::ConsoleCapture;
using corvex::test::readFile;
using corvex::test::runCommand;

enum class Codec { Png, Jpeg, Bmp };

std::string bitmapFixture(const std::string& name) { return std::string(CORVEX_TEST_FIXTURES) + "/bitmap/" + name; }

// Takes the bytes by value because the stream works directly on the string's buffer: the copy is
// writable and lives until the read has returned.
bool readBytes(GBitmap& b, Codec codec, std::string bytes) {
  MemStream in(U32(bytes.size()), bytes.data(), true, false);
  switch (codec) {
    case Codec::Png:
      return b.readPNG(in);
    case Codec::Jpeg:
      return b.readJPEG(in);
    case Codec::Bmp:
      return b.readBMP(in);
  }
  return false;
}

// What ImageMagick reads from the file, as 8-bit RGBA.
std::string magickPixels(const std::string& path) {
  std::string out;
  // convert writes bare pixels, four bytes each, rows from the top down. The path sits in single
  // quotes and so must not contain one. A failed run is recorded, but the test goes on with
  // whatever was captured.
  EXPECT_EQ(runCommand("convert '" + path + "' -depth 8 rgba:- 2>/dev/null", &out), 0) << path;
  return out;
}

std::string magickIdentify(const std::string& path, const char* format) {
  std::string out;
  runCommand("identify -format '" + std::string(format) + "' '" + path + "' 2>/dev/null", &out);
  return out;
}

// Largest and mean channel difference between the bitmap and ImageMagick's
// RGBA bytes, over the channels the format carries.
struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference compare(const GBitmap& b, const std::string& rgba) {
  Difference d;
  const U32 w = b.getWidth(), h = b.getHeight();
  EXPECT_EQ(rgba.size(), size_t(w) * h * 4);
  // Stops the loop below from reading outside the string. 999 lies above the largest real
  // difference, 255, so it fails the callers' limits too.
  if (rgba.size() != size_t(w) * h * 4) return {999, 999};
  // getColor repeats an Alpha bitmap's one byte in all four channels, while ImageMagick reports
  // such a file as opaque grey, so only the first channel can be compared.
  const bool grey = b.getFormat() == GBitmap::Alpha;
  const bool opaque = b.getFormat() == GBitmap::RGB;
  long total = 0, count = 0;
  for (U32 y = 0; y < h; ++y)
    for (U32 x = 0; x < w; ++x) {
      ColorI c;
      EXPECT_TRUE(b.getColor(x, y, c));
      const U8* m = reinterpret_cast<const U8*>(rgba.data()) + (size_t(y) * w + x) * 4;
      const int ours[4] = {c.red, c.green, c.blue, c.alpha};
      const int channels = grey ? 1 : 4;
      for (int i = 0; i < channels; ++i) {
        if (opaque && i == 3) {
          EXPECT_EQ(m[3], 255);
        }
        const int diff = std::abs(ours[i] - int(m[i]));
        d.largest = std::max(d.largest, diff);
        total += diff;
        ++count;
      }
    }
  d.mean = count ? double(total) / count : 0;
  return d;
}

// A smooth test picture with every channel used.
void paint(GBitmap& b) {
  // The casts wrap above 255, but not for pictures up to 64 pixels a side: x * 4 ends at 252, 255
  // - x * 2 at 129. A wrap would draw a hard edge, which JPEG reproduces badly, and the limits for
  // the JPEG cases would no longer fit.
  for (U32 y = 0; y < b.getHeight(); ++y)
    for (U32 x = 0; x < b.getWidth(); ++x)
      b.setColor(x, y, ColorI(U8(x * 4), U8(y * 4), U8((x + y) * 2), U8(255 - x * 2)));
}

class BitmapFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = corvex::test::makeTempDir("bitmap"); }
  void TearDown() override { corvex::test::removeTree(dir); }
  std::string dir;
};

}  // namespace

TEST(BitmapCodecs, FixturesLoadAsImageMagickReadsThem) {
  // Widths 7 and 3 bring in the row padding of BMP: 7 pixels of 24 bits are 21 bytes padded to 24.
  // Paletted PNGs must come out expanded, as RGB or, with transparency, as RGBA, whereas the
  // paletted BMP stays Palettized.
  struct Case {
    const char* file;
    Codec codec;
    GBitmap::BitmapFormat format;
    U32 w, h;
    int tolerance;  // 16-bit strips where ImageMagick rounds; JPEG decoders may differ slightly
  } cases[] = {
      {"grey.png", Codec::Png, GBitmap::Alpha, 7, 5, 0},
      {"greyAlpha.png", Codec::Png, GBitmap::RGBA, 7, 5, 0},
      {"greyTrns.png", Codec::Png, GBitmap::RGBA, 5, 3, 0},
      {"rgb.png", Codec::Png, GBitmap::RGB, 7, 5, 0},
      {"rgba.png", Codec::Png, GBitmap::RGBA, 7, 5, 0},
      {"palette.png", Codec::Png, GBitmap::RGB, 7, 5, 0},
      {"paletteTrns.png", Codec::Png, GBitmap::RGBA, 7, 5, 0},
      {"rgb16.png", Codec::Png, GBitmap::RGB, 7, 5, 1},
      {"interlaced.png", Codec::Png, GBitmap::RGBA, 7, 5, 0},
      {"onePixel.png", Codec::Png, GBitmap::RGB, 1, 1, 0},
      {"width3.png", Codec::Png, GBitmap::RGB, 3, 4, 0},
      {"tall2048.png", Codec::Png, GBitmap::Alpha, 2, 2048, 0},
      {"rgb.jpg", Codec::Jpeg, GBitmap::RGB, 7, 5, 2},
      {"grey.jpg", Codec::Jpeg, GBitmap::Alpha, 7, 5, 2},
      {"palette8.bmp", Codec::Bmp, GBitmap::Palettized, 7, 5, 0},
      {"rgb24.bmp", Codec::Bmp, GBitmap::RGB, 7, 5, 0},
      {"width3.bmp", Codec::Bmp, GBitmap::RGB, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    GBitmap b;
    ConsoleCapture console;
    ASSERT_TRUE(readBytes(b, c.codec, readFile(bitmapFixture(c.file)))) << ::testing::PrintToString(console.lines());
    EXPECT_EQ(b.getFormat(), c.format);
    EXPECT_EQ(b.getWidth(), c.w);
    EXPECT_EQ(b.getHeight(), c.h);
    EXPECT_EQ(b.getNumMipLevels(), 1u);
    EXPECT_LE(compare(b, magickPixels(bitmapFixture(c.file))).largest, c.tolerance);
  }
}

TEST(BitmapCodecs, ReadersRefuseWhatTheyCannotHold) {
  ConsoleCapture console;
  GBitmap b;
  // CMYK is not turned into RGB: the read fails.
  EXPECT_FALSE(readBytes(b, Codec::Jpeg, readFile(bitmapFixture("cmyk.jpg"))));
  EXPECT_EQ(b.getByteSize(), 0u);
  EXPECT_FALSE(readBytes(b, Codec::Png, readFile(bitmapFixture("tall2049.png"))));
  EXPECT_EQ(console.lines().back(), "2 Error, cannot load pngs taller than 2048 pixels!");
}

TEST(BitmapCodecs, PalettedFilesFollowTheSixteenBitPreferences) {
  ConsoleCapture console;
  GBitmap b;
  // With PNG on and BMP off, a reader that looked at the other format's variable would set the
  // wrong flag. One bitmap serves all the reads, so each read also has to overwrite the flag left
  // by the one before.
  Con::setVariable("$pref::iPhone::ForcePalletedPNGsTo16Bit", "true");
  Con::setVariable("$pref::iPhone::ForcePalletedBMPsTo16Bit", "0");
  ASSERT_TRUE(readBytes(b, Codec::Png, readFile(bitmapFixture("palette.png"))));
  EXPECT_TRUE(b.force16Bit);
  ASSERT_TRUE(readBytes(b, Codec::Png, readFile(bitmapFixture("rgb.png"))));
  EXPECT_FALSE(b.force16Bit);
  ASSERT_TRUE(readBytes(b, Codec::Bmp, readFile(bitmapFixture("palette8.bmp"))));
  EXPECT_FALSE(b.force16Bit);
  Con::setVariable("$pref::iPhone::ForcePalletedBMPsTo16Bit", "1");
  ASSERT_TRUE(readBytes(b, Codec::Bmp, readFile(bitmapFixture("palette8.bmp"))));
  EXPECT_TRUE(b.force16Bit);
  Con::setVariable("$pref::iPhone::ForcePalletedPNGsTo16Bit", "");
  Con::setVariable("$pref::iPhone::ForcePalletedBMPsTo16Bit", "");
}

TEST_F(BitmapFiles, WrittenFilesReadBackInImageMagick) {
  struct Case {
    const char* name;
    GBitmap::BitmapFormat format;
    U32 w, h;
    const char* identify;  // ImageMagick's channels and depth
    int largest;           // JPEG: quality 90 on a smooth picture
    double mean;
  } cases[] = {
      {"rgb.png", GBitmap::RGB, 33, 17, "srgb 8", 0, 0},
      {"rgba.png", GBitmap::RGBA, 33, 17, "srgba 8", 0, 0},
      {"alpha.png", GBitmap::Alpha, 33, 17, "gray 8", 0, 0},
      {"rgb-optimised.png", GBitmap::RGB, 33, 17, "srgb 8", 0, 0},
      {"rgb.jpg", GBitmap::RGB, 64, 48, "srgb 8", 24, 2.0},
      {"alpha.jpg", GBitmap::Alpha, 64, 48, "gray 8", 8, 1.0},
      {"rgb.bmp", GBitmap::RGB, 3, 5, "srgb 8", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GBitmap b(c.w, c.h, false, c.format);
    paint(b);
    const std::string path = dir + "/" + c.name;
    const std::string ext = std::filesystem::path(path).extension();
    {
      // The inner scope ends the stream before ImageMagick opens the file, so no bytes are still
      // held back by an open stream.
      FileStream out;
      ASSERT_TRUE(out.open(path.c_str(), File::Write));
      bool ok = ext == ".png"   ? b.writePNG(out, std::string(c.name).find("optimised") != std::string::npos)
                : ext == ".jpg" ? b.writeJPEG(out)
                                : b.writeBMP(out);
      ASSERT_TRUE(ok);
    }
    EXPECT_EQ(magickIdentify(path, "%wx%h %[channels] %z"),
              std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.identify);
    // An outside decoder is set against the bitmap in memory, so a mistake shared by this
    // library's reader and writer cannot hide.
    Difference d = compare(b, magickPixels(path));
    EXPECT_LE(d.largest, c.largest);
    EXPECT_LE(d.mean, c.mean);
  }
  // A 24-bit BMP 3 pixels wide has rows of 12 bytes.
  EXPECT_EQ(readFile(dir + "/rgb.bmp").size(), 54u + 12u * 5u);
  // Optimising never makes the file larger.
  EXPECT_LE(readFile(dir + "/rgb-optimised.png").size(), readFile(dir + "/rgb.png").size());

  // A palettized BMP keeps its palette.
  GBitmap p(5, 2, false, GBitmap::Palettized);
  auto* palette = new GPalette;
  for (U32 i = 0; i < 256; ++i) palette->colors[i].set(U8(i), U8(i * 3), U8(255 - i), 255);
  p.setPalette(palette);
  for (U32 i = 0; i < 10; ++i) p.getWritableBits()[i] = U8(i * 20);
  FileStream out;
  ASSERT_TRUE(out.open((dir + "/p.bmp").c_str(), File::Write));
  ASSERT_TRUE(p.writeBMP(out));
  out.close();
  EXPECT_EQ(compare(p, magickPixels(dir + "/p.bmp")).largest, 0);
  GBitmap back;
  ASSERT_TRUE(readBytes(back, Codec::Bmp, readFile(dir + "/p.bmp")));
  // Compares the indices themselves; the colour check above would also pass if indices and palette
  // had been renumbered together.
  EXPECT_EQ(std::vector<U8>(back.getBits(), back.getBits() + 10), std::vector<U8>(p.getBits(), p.getBits() + 10));
}

TEST(BitmapCodecs, WritersRefuseOtherFormatsAndSizes) {
  std::vector<U8> buf(1 << 20);
  auto write = [&](const GBitmap& b, Codec codec) {
    MemStream out(U32(buf.size()), buf.data());
    return codec == Codec::Png ? b.writePNG(out) : codec == Codec::Jpeg ? b.writeJPEG(out) : b.writeBMP(out);
  };
  EXPECT_FALSE(write(GBitmap(2, 2, false, GBitmap::RGB5551), Codec::Png));
  EXPECT_FALSE(write(GBitmap(2, 2, false, GBitmap::Palettized), Codec::Png));
  EXPECT_FALSE(write(GBitmap(2, 2, false, GBitmap::RGBA), Codec::Jpeg));
  EXPECT_FALSE(write(GBitmap(2, 2, false, GBitmap::Alpha), Codec::Bmp));
  // Writing stops at 4095 rows but readPNG at 2048, so a PNG that can be written cannot always be
  // read back.
  EXPECT_FALSE(write(GBitmap(1, 4096, false, GBitmap::Alpha), Codec::Png));
  EXPECT_TRUE(write(GBitmap(1, 4095, false, GBitmap::Alpha), Codec::Png));
  EXPECT_FALSE(write(GBitmap(1, 4096, false, GBitmap::Alpha), Codec::Jpeg));
  EXPECT_TRUE(write(GBitmap(1, 4095, false, GBitmap::Alpha), Codec::Jpeg));

  // A stream that fills up fails the write through the library's error path.
  ConsoleCapture console;
  GBitmap big(64, 64, false, GBitmap::RGB);
  paint(big);
  std::vector<U8> small(100);
  MemStream png(U32(small.size()), small.data());
  EXPECT_FALSE(big.writePNG(png));
  MemStream jpeg(U32(small.size()), small.data());
  EXPECT_FALSE(big.writeJPEG(jpeg));
  // The error path leaves the writers early, and the frame memory they took must be given back all
  // the same.
  EXPECT_EQ(FrameAllocator::getWaterMark(), 0u);
}

namespace {
// Big-endian, as PNG stores its numbers: 0x01020304 becomes 01 02 03 04. Works on a copy; at + 4
// must not pass its end, since operator[] does not check.
std::string put32be(std::string s, size_t at, U32 v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
  return s;
}
// Little-endian, as BMP stores its numbers: 300 is 0x12C and becomes 2C 01 00 00.
std::string put32le(std::string s, size_t at, U32 v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
  return s;
}
// The PNG's IHDR with a changed field and a fresh CRC, so the library reaches
// the value.
std::string withIhdr(std::string png, size_t offset, U32 value, int bytes = 4) {
  for (int i = 0; i < bytes; ++i) png[16 + offset + i] = char(value >> (8 * (bytes - 1 - i)));
  // A chunk's CRC covers type and data but not the length: 4 + 13 = 17 bytes from byte 12, which
  // puts the CRC itself at 12 + 17 = 29.
  const U32 crc = U32(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
  return put32be(png, 29, crc);
}
}  // namespace

TEST(BitmapCodecs, DamagedFilesGiveAnErrorAndNoPicture) {
  const std::string png = readFile(bitmapFixture("rgb.png"));
  const std::string jpg = readFile(bitmapFixture("rgb.jpg"));
  const std::string bmp = readFile(bitmapFixture("rgb24.bmp"));
  const std::string bmp8 = readFile(bitmapFixture("palette8.bmp"));
  // With an empty fixture, png.size() - 12 would wrap and the index writes below would land
  // outside the strings.
  ASSERT_FALSE(png.empty() || jpg.empty() || bmp.empty() || bmp8.empty());
  std::string badIdat = png;
  // The position of the chunk type: the length is in the four bytes before it, and the compressed
  // data starts four bytes after.
  const size_t idat = png.find("IDAT");
  badIdat[idat + 8] ^= 0x5A;
  badIdat[idat + 9] ^= 0x3C;
  // Within the 31 bits PNG allows for a chunk length, yet far past the end of the file.
  std::string bigIdat = put32be(png, idat - 4, 0x7FFFFFF0);
  std::string badCrc = png;
  // Byte 30 lies in the IHDR's CRC, bytes 29 to 32, so the fields stay right and only the checksum
  // is wrong.
  badCrc[30] ^= 1;
  std::string jpgZeroWidth = jpg;
  // FF C0 marks a baseline frame header. Marker (2 bytes), length (2), precision (1) and height
  // (2) come first, which puts the width at offsets 7 and 8.
  const size_t sof = jpg.find("\xFF\xC0");
  // npos + 7 would wrap round to 6 and damage some other byte.
  ASSERT_NE(sof, std::string::npos);
  jpgZeroWidth[sof + 7] = 0;
  jpgZeroWidth[sof + 8] = 0;
  // The cuts follow the formats: 8 bytes are the PNG signature, the last 12 the IEND chunk, the
  // first 2 of a JPEG its SOI marker. The BMP offsets 14, 18, 22, 28 and 46 hold the info header's
  // size, width, height, bits per pixel and number of colours; 300 colours are more than an 8-bit
  // index can reach.
  struct Case {
    const char* what;
    Codec codec;
    std::string bytes;
  } cases[] = {
      {"png: not a png", Codec::Png, "plain text, not a picture"},
      {"png: empty", Codec::Png, ""},
      {"png: signature only", Codec::Png, png.substr(0, 8)},
      {"png: cut in IHDR", Codec::Png, png.substr(0, 20)},
      {"png: cut in IDAT", Codec::Png, png.substr(0, idat + 20)},
      {"png: no IEND", Codec::Png, png.substr(0, png.size() - 12)},
      {"png: bad IHDR CRC", Codec::Png, badCrc},
      {"png: zero width", Codec::Png, withIhdr(png, 0, 0)},
      {"png: huge width", Codec::Png, withIhdr(png, 0, 0x7FFFFFFF)},
      {"png: wide beyond frame memory", Codec::Png, withIhdr(png, 0, 900000)},
      {"png: bad bit depth", Codec::Png, withIhdr(png, 8, 7, 1)},
      {"png: bad colour type", Codec::Png, withIhdr(png, 9, 5, 1)},
      {"png: damaged IDAT", Codec::Png, badIdat},
      {"png: IDAT length past the end", Codec::Png, bigIdat},
      {"jpeg: empty", Codec::Jpeg, ""},
      {"jpeg: not a jpeg", Codec::Jpeg, "plain text, not a picture"},
      {"jpeg: SOI only", Codec::Jpeg, jpg.substr(0, 2)},
      {"jpeg: cut in the header", Codec::Jpeg, jpg.substr(0, 30)},
      {"jpeg: zero width", Codec::Jpeg, jpgZeroWidth},
      {"jpeg: png bytes", Codec::Jpeg, png},
      {"bmp: cut in the header", Codec::Bmp, bmp.substr(0, 30)},
      {"bmp: cut in the pixels", Codec::Bmp, bmp.substr(0, bmp.size() - 5)},
      {"bmp: cut in the palette", Codec::Bmp, bmp8.substr(0, 300)},
      {"bmp: negative height", Codec::Bmp, put32le(bmp, 22, U32(-5))},
      {"bmp: zero width", Codec::Bmp, put32le(bmp, 18, 0)},
      {"bmp: huge width", Codec::Bmp, put32le(bmp, 18, 0x7FFFFFFF)},
      {"bmp: 300 palette colours", Codec::Bmp, put32le(bmp8, 46, 300)},
      {"bmp: run-length coded", Codec::Bmp, readFile(bitmapFixture("rle8.bmp"))},
      {"bmp: 32 bits", Codec::Bmp, put32le(bmp, 28, 32)},
      {"bmp: small header size", Codec::Bmp, put32le(bmp, 14, 12)},
  };
  ConsoleCapture console;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, an error printed for one case would satisfy the check for the next.
    console.clear();
    GBitmap b;
    EXPECT_FALSE(readBytes(b, c.codec, c.bytes));
    EXPECT_EQ(b.getByteSize(), 0u);
    bool error = false;
    // rfind with position 0 can match only at the start of the line, so this tests for the prefix.
    for (const std::string& line : console.lines()) error = error || line.rfind("2 ", 0) == 0;
    EXPECT_TRUE(error) << "no console error";
    EXPECT_EQ(FrameAllocator::getWaterMark(), 0u);
  }
}

TEST(BitmapCodecs, JpegCutInItsScanLoadsWithAWarning) {
  // The library's own behaviour: the missing rest becomes an end marker.
  ConsoleCapture console;
  GBitmap picture(64, 64, false, GBitmap::RGB);
  paint(picture);
  std::vector<U8> buf(1 << 16);
  MemStream out(U32(buf.size()), buf.data());
  ASSERT_TRUE(picture.writeJPEG(out));
  std::string jpg(reinterpret_cast<char*>(buf.data()), out.getPosition());
  // FF DA starts the scan. The frame header comes before it and survives the cut below, so the
  // size is still known.
  const size_t scan = jpg.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  jpg.resize(scan + (jpg.size() - scan) / 2);
  GBitmap b;
  EXPECT_TRUE(readBytes(b, Codec::Jpeg, jpg));
  EXPECT_EQ(b.getWidth(), 64u);
  bool warned = false;
  // Level 1 where the errors above have 2: the read counts as a success and only the console tells
  // of the loss.
  for (const std::string& line : console.lines()) warned = warned || line.rfind("1 JPEG warning", 0) == 0;
  EXPECT_TRUE(warned);
}

TEST(BitmapCodecs, PngReadFailsCleanlyWhenFrameMemoryIsFull) {
  ConsoleCapture console;
  const U32 mark = FrameAllocator::getWaterMark();
  // Leaves the reader at most 4096 bytes of frame memory, too little even for a 7 x 5 picture.
  ASSERT_NE(FrameAllocator::alloc(FrameAllocator::kFrameSize - 4096), nullptr);
  GBitmap b;
  EXPECT_FALSE(readBytes(b, Codec::Png, readFile(bitmapFixture("rgb.png"))));
  FrameAllocator::setWaterMark(mark);
  // Same bitmap, same file: the failed read must have left both the bitmap and the allocator
  // usable.
  EXPECT_TRUE(readBytes(b, Codec::Png, readFile(bitmapFixture("rgb.png"))));
}

TEST_F(BitmapFiles, ResourceManagerBuildsBitmapsAndLoadWalksUpTheFolders) {
  namespace fs = std::filesystem;
  const std::string root = fs::canonical(dir).string();
  const std::string oldCwd = Platform::getCurrentDirectory();
  ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
  // The manager has to exist before the loaders are registered, since it keeps the create
  // functions.
  ResManager::create();
  registerBitmapLoaders();
  fs::create_directories(root + "/ui/skin");
  fs::create_directories(root + "/art/deep/er");
  fs::copy_file(bitmapFixture("rgba.png"), root + "/ui/button.png");
  fs::copy_file(bitmapFixture("rgb.jpg"), root + "/ui/skin/photo.jpeg");
  fs::copy_file(bitmapFixture("palette8.bmp"), root + "/ui/skin/old.bmp");
  corvex::test::writeFile(root + "/art/deep/pic.png", "damaged");
  fs::copy_file(bitmapFixture("rgb.png"), root + "/art/pic.png");
  ResourceManager->addPath(root.c_str());

  {
    // These handles live in a scope of their own, so they let go of their bitmaps before the
    // manager is destroyed.
    Resource<GBitmap> button("ui/button.png");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->getFormat(), GBitmap::RGBA);
    Resource<GBitmap> photo("ui/skin/photo.jpeg");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->getFormat(), GBitmap::RGB);
    // No extension reaches the BMP reader.
    EXPECT_EQ(ResourceManager->getCreateFunction("old.bmp"), nullptr);
  }

  // ui/skin holds no button, so the search moves up to ui and finds button.png, trying the
  // extension by itself. The caller owns the bitmap that load returns.
  std::unique_ptr<GBitmap> found(GBitmap::load("ui/skin/button"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getWidth(), 7u);
  EXPECT_EQ(GBitmap::load("ui/skin/nothing"), nullptr);
  // A candidate that cannot be decoded ends the search.
  ConsoleCapture console;
  // er has no pic, so the search reaches the damaged one in art/deep. The good art/pic.png one
  // folder higher must not be used in its place.
  EXPECT_EQ(GBitmap::load("art/deep/er/pic"), nullptr);

  ResManager::destroy();
  Platform::setCurrentDirectory(oldCwd.c_str());
}

// A picture read from outside the game's folders (a data block may name any
// path) is named by its full path when it is refused.
TEST_F(BitmapFiles, SizeErrorsNameAPictureOutsideTheGameFolders) {
  const std::string root = std::filesystem::canonical(dir).string();
  std::filesystem::create_directories(root + "/game");
  std::filesystem::create_directories(root + "/elsewhere");
  corvex::test::MainDirScope game(root + "/game");
  ResManager::create();
  registerBitmapLoaders();
  const std::string path = root + "/elsewhere/huge.png";
  // The inner call sets the width at offset 0, the outer one the height at offset 4, each with a
  // new CRC. 1000 rows stay under the 2048 limit, so it is the size that gets refused: 100000 x
  // 1000 pixels of 3 bytes are 300 million bytes.
  corvex::test::writeFile(path, withIhdr(withIhdr(readFile(bitmapFixture("rgb.png")), 0, 100000), 4, 1000));
  ConsoleCapture console;
  EXPECT_EQ(ResourceManager->loadInstance(path.c_str()), nullptr);
  std::string errors;
  for (const std::string& line : console.lines()) errors += line + "\n";
  EXPECT_NE(errors.find("2 GBitmap::readPNG - " + path + ": a 100000x1000 picture needs"), std::string::npos)
      << errors;
  ResManager::destroy();
}
