// GFont: glyph packing, measuring, the ".uft" cache file and picture strips,
// on the pinned DejaVu faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "testUtil.h"
#include <zlib.h>
#include <cstring>

namespace fs = std::filesystem;

namespace {

// Glyphs of a fixed size from a stand-in rasteriser, for packing cases.
class GlyphBoxFont : public PlatformFont {
 public:
  // The sizes fix each glyph's box. 'T' is the odd one, half as wide and twice as high:
  // GlyphBoxFont(20, 60, 20) gives 60 by 20 for 'a' and 30 by 40 for 'T'.
  GlyphBoxFont(U32 height, U32 glyphW, U32 glyphH) : mHeight(height), mW(glyphW), mH(glyphH) {}
  bool isValidChar(UTF16 ch) const override { return ch != 0; }
  U32 getFontHeight() const override { return mHeight; }
  U32 getFontBaseline() const override { return mHeight * 3 / 4; }
  // Returns a reference to the one mutable record, which the next call overwrites, so a caller
  // that wants to keep a glyph copies it. Each call allocates its own pixel buffer.
  CharInfo& getCharInfo(UTF16 ch) const override {
    mInfo = CharInfo();
    mInfo.width = ch == 'T' ? mW / 2 : mW;
    mInfo.height = ch == 'T' ? mH * 2 : mH;
    mInfo.xIncrement = S32(mInfo.width);
    mInfo.yOrigin = S32(mInfo.height);
    mInfo.bitmapData = new U8[mInfo.width * mInfo.height];
    // Every pixel holds the character's code, so a sheet shows which glyph wrote each byte.
    memset(mInfo.bitmapData, U8(ch), mInfo.width * mInfo.height);
    return mInfo;
  }
  bool create(const char*, U32, U32) override { return true; }

 private:
  U32 mHeight, mW, mH;
  mutable CharInfo mInfo;
};

class GFontTest : public ::testing::Test {
 protected:
  // The manager starts with the fresh directory as the current one, and the loaders are registered
  // once it exists. The path is made canonical because one test looks for it in a console message.
  void SetUp() override {
    root = fs::canonical(corvex::test::makeTempDir("gfont")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
  }
  void TearDown() override {
    // New cache files go to the process's preferences folder: none outlives its test.
    if (const char* prefs = getPrefsPath("cache")) corvex::test::removeTree(prefs);
    ResManager::destroy();
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
  }
  bool saw(const std::string& text) {
    for (const std::string& l : console.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Writes into a 4 MiB buffer and cuts the result at the stream's position, so the string holds
  // just what write produced. A failed write is reported but still returns the bytes so far.
  static std::string bytesOf(GFont& font) {
    std::vector<U8> buf(4 << 20);
    MemStream out(U32(buf.size()), buf.data());
    EXPECT_TRUE(font.write(out));
    return std::string(reinterpret_cast<char*>(buf.data()), out.getPosition());
  }
  static bool readBytes(GFont& font, std::string bytes) {
    MemStream in(U32(bytes.size()), bytes.data(), true, false);
    return font.read(in);
  }
  // The glyph's pixels as they lie on its sheet.
  static std::vector<U8> sheetPixels(const GFont& font, const CharInfo& c) {
    // Rows run top to bottom, one byte per pixel, in the same layout as bitmapData. The glyph must
    // be on a sheet: a bitmapIndex of -1 would turn into a huge sheet number.
    std::vector<U8> out;
    const GBitmap* sheet = font.getSheetBitmap(U32(c.bitmapIndex));
    for (U32 y = 0; y < c.height; ++y)
      for (U32 x = 0; x < c.width; ++x) out.push_back(*sheet->getAddress(S32(c.xOffset + x), S32(c.yOffset + y)));
    return out;
  }

  corvex::test::ConsoleCapture console;
  corvex::test::PinnedFonts fonts;
  std::string root, oldCwd;
};

TEST_F(GFontTest, CacheFileNameAndHostileFaceNames) {
  char path[256];
  ASSERT_TRUE(GFont::getCacheFileName(path, sizeof path, "cache", "Arial", 14, CharsetAnsi));
  EXPECT_STREQ(path, "cache/Arial 14 (ansi).uft");
  // A separator of either kind or two dots anywhere refuse the name, even in "x..y", because the
  // face name becomes part of a file path. create then gives a null resource.
  for (const char* face : {"../../etc/x", "a/b", "a\\b", "..", "x..y"}) {
    SCOPED_TRACE(face);
    console.clear();
    EXPECT_FALSE(GFont::getCacheFileName(path, sizeof path, "cache", face, 14, CharsetAnsi));
    EXPECT_TRUE(saw("refused face name"));
    EXPECT_TRUE(GFont::create(face, 14, "cache").isNull());
  }
  // A 300 character name cannot fit the 256 byte buffer, so the call fails instead of giving a
  // shortened path.
  EXPECT_FALSE(GFont::getCacheFileName(path, sizeof path, "cache", std::string(300, 'a').c_str(), 14, 0));
}

TEST_F(GFontTest, NewFontLivesInThePreferencesFolderAndPacksGlyphs) {
  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  EXPECT_STREQ(font->getFileName(), getPrefsPath("cache/DejaVu Sans 14 (ansi).uft"));
  EXPECT_EQ(font->getSheetCount(), 1u);
  EXPECT_EQ(font->getHeight(), 14u);
  EXPECT_EQ(font->getBaseline(), 11u);
  EXPECT_EQ(font->getDescent(), 3u);
  const CharInfo a = font->getCharInfo('A');
  EXPECT_EQ(a.bitmapIndex, 0);
  EXPECT_EQ(a.xOffset, 0u);
  EXPECT_EQ(a.yOffset, 0u);
  ASSERT_NE(a.bitmapData, nullptr);
  EXPECT_EQ(sheetPixels(*font, a), std::vector<U8>(a.bitmapData, a.bitmapData + a.width * a.height));
  const CharInfo b = font->getCharInfo('B');
  EXPECT_EQ(b.xOffset, a.width);
  const CharInfo space = font->getCharInfo(' ');
  // A blank glyph takes no room on a sheet and has index -1, but it still has an advance and
  // counts as a glyph: 'A', 'B' and the space make 3.
  EXPECT_EQ(space.bitmapIndex, -1);
  EXPECT_GT(space.xIncrement, 0);
  EXPECT_EQ(font->getGlyphCount(), 3u);
  // A character the face lacks gives the default record.
  EXPECT_EQ(font->getCharInfo(0x4E00).width, 0u);
  EXPECT_EQ(font->getGlyphCount(), 3u);
}

TEST_F(GFontTest, ShelvesFillASheetThenStartANewOne) {
  GFont font;
  // A glyph 200 wide leaves no room for a second beside it, so each takes a row of 20. Twelve rows
  // end at 240; the thirteenth would end at 260, past the sheet, and opens sheet 1 at the top.
  font.setPlatformFont(new GlyphBoxFont(20, 200, 20));
  for (UTF16 c = 'a'; c < 'a' + 13; ++c) font.getCharInfo(c);
  for (UTF16 c = 'a'; c < 'a' + 12; ++c) {
    EXPECT_EQ(font.getCharInfo(c).bitmapIndex, 0);
    EXPECT_EQ(font.getCharInfo(c).yOffset, U32(c - 'a') * 20);
  }
  EXPECT_EQ(font.getCharInfo('a' + 12).bitmapIndex, 1);
  EXPECT_EQ(font.getCharInfo('a' + 12).yOffset, 0u);
}

TEST_F(GFontTest, GlyphTallerThanItsRowNeverCrossesIntoTheNext) {
  GFont font;
  font.setPlatformFont(new GlyphBoxFont(20, 60, 20));
  // 'T' is 40 high on rows of 20.
  const char* text = "abTcdefghijk";
  for (const char* p = text; *p; ++p) font.getCharInfo(UTF16(*p));
  std::vector<CharInfo> placed;
  for (const char* p = text; *p; ++p) placed.push_back(font.getCharInfo(UTF16(*p)));
  for (size_t i = 0; i < placed.size(); ++i)
    for (size_t j = i + 1; j < placed.size(); ++j) {
      const CharInfo &p = placed[i], &q = placed[j];
      if (p.bitmapIndex != q.bitmapIndex) continue;
      // Two boxes are apart when one ends at or before the other's start in x or y, so touching
      // edges are allowed. A 'T' at y 0 reaches down to y 40, and a glyph in the same columns at y
      // 20 would fail here.
      bool apart = p.xOffset + p.width <= q.xOffset || q.xOffset + q.width <= p.xOffset ||
                   p.yOffset + p.height <= q.yOffset || q.yOffset + q.height <= p.yOffset;
      EXPECT_TRUE(apart) << text[i] << " and " << text[j] << " overlap";
    }
  // Each glyph's pixels are intact on its sheet.
  for (size_t i = 0; i < placed.size(); ++i)
    EXPECT_EQ(sheetPixels(font, placed[i]), std::vector<U8>(placed[i].width * placed[i].height, U8(text[i])));
}

TEST_F(GFontTest, MeasuringText) {
  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  S32 a = font->getCharInfo('a').xIncrement, b = font->getCharInfo('b').xIncrement;
  S32 space = font->getCharInfo(' ').xIncrement;
  // The tab must be missing from the face, or the width below would measure its own glyph and not
  // the rule of three spaces.
  ASSERT_FALSE(font->isValidChar('\t'));
  const UTF16 tabbed[] = {'a', '\t', 'b', 0};
  EXPECT_EQ(font->getStrNWidth(tabbed, 3), U32(a + 3 * space + b));
  EXPECT_EQ(font->getStrNWidth(tabbed, 0), 0u);
  EXPECT_EQ(font->getStrWidth(""), 0u);
  EXPECT_EQ(font->getStrWidth(nullptr), 0u);
  EXPECT_EQ(font->getStrWidth("ab"), U32(a + b));

  const UTF16 hello[] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', 0};
  // Width of "hello wo", which ends inside the second word. Breaking on whitespace goes back to 6,
  // just after the space, so the space stays on the first line; otherwise all 8 characters that
  // fit are taken.
  U32 upToWo = font->getStrNWidth(hello, 8);
  EXPECT_EQ(font->getBreakPos(hello, 11, upToWo, true), 6u);
  EXPECT_EQ(font->getBreakPos(hello, 11, upToWo, false), 8u);
  EXPECT_EQ(font->getBreakPos(hello, 11, 100000, true), 11u);

  // The precise width adds the overhang of the last glyph only.
  const CharInfo c = font->getCharInfo('c');
  // A glyph may be wider than its advance. The excess counts, while a narrower glyph adds 0 and
  // not a negative amount.
  S32 over = std::max<S32>(S32(c.width) - c.xIncrement, 0);
  EXPECT_EQ(font->getStrNWidthPreciseUTF8("abc", 3), font->getStrWidth("abc") + U32(over));

  Vector<U32> starts, lengths;
  // The limit is exactly the width of "one two ", yet the first line has length 7: the space at
  // index 7 belongs to neither line, and the next starts at 8.
  font->wrapString("one two three four", font->getStrWidth("one two "), starts, lengths);
  ASSERT_GE(starts.size(), 2u);
  EXPECT_EQ(starts[0], 0u);
  EXPECT_EQ(lengths[0], 7u);
  EXPECT_EQ(starts[1], 8u);
  EXPECT_TRUE(saw("GFont::wrapString(): Not yet converted to be UTF-8 safe"));
  // A newline breaks the line even when the width would hold it all. The vectors are reused, so a
  // count of 2 also shows that old results are dropped.
  font->wrapString("a\nb", 1000, starts, lengths);
  EXPECT_EQ(starts.size(), 2u);
}

TEST_F(GFontTest, CacheFileRoundTrip) {
  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  for (const char* p = "Hello, World"; *p; ++p) font->getCharInfo(UTF16(*p));
  // 0xE9 stretches the range of codes, which now runs from the space, 32, to 233. 'a', 97, was
  // never asked for but lies inside, so write adds it; that is why its remap is checked after
  // bytesOf.
  font->getCharInfo(0xE9);
  const std::string bytes = bytesOf(*font);
  // Everything between the lowest and highest code is mapped before writing.
  EXPECT_NE(font->getRemap('a'), -1);

  GFont back;
  ASSERT_TRUE(readBytes(back, bytes));
  EXPECT_STREQ(back.getFaceName(), "DejaVu Sans");
  EXPECT_EQ(back.getSize(), 14u);
  EXPECT_EQ(back.getHeight(), font->getHeight());
  EXPECT_EQ(back.getBaseline(), font->getBaseline());
  ASSERT_EQ(back.getGlyphCount(), font->getGlyphCount());
  ASSERT_EQ(back.getSheetCount(), font->getSheetCount());
  for (U32 code = 0; code < 65536; ++code) ASSERT_EQ(back.getRemap(UTF16(code)), font->getRemap(UTF16(code)));
  for (U32 i = 0; i < back.getGlyphCount(); ++i) {
    const CharInfo &x = back.getGlyph(i), &y = font->getGlyph(i);
    EXPECT_EQ(x.bitmapIndex, y.bitmapIndex);
    EXPECT_EQ(x.xOffset, y.xOffset);
    EXPECT_EQ(x.yOffset, y.yOffset);
    EXPECT_EQ(x.width, y.width);
    EXPECT_EQ(x.height, y.height);
    EXPECT_EQ(x.xOrigin, y.xOrigin);
    EXPECT_EQ(x.yOrigin, y.yOrigin);
    EXPECT_EQ(x.xIncrement, y.xIncrement);
    // The file holds pixels only on the sheets, so a glyph read back has no bitmap of its own.
    EXPECT_EQ(x.bitmapData, nullptr);
    if (x.bitmapIndex >= 0) {
      EXPECT_EQ(sheetPixels(back, x), sheetPixels(*font, y));
    }
  }
  // The packing position is saved as well: without it a reopened font could place new glyphs over
  // old ones.
  EXPECT_EQ(back.getCurrentX(), font->getCurrentX());
  EXPECT_EQ(back.getCurrentY(), font->getCurrentY());
  EXPECT_EQ(back.getCurrentSheet(), font->getCurrentSheet());
  EXPECT_EQ(bytesOf(back), bytes);
}

TEST_F(GFontTest, SecondRunFindsGlyphsInTheCacheFile) {
  const char* path = nullptr;
  {
    // The inner scope drops the font handle and closes the stream before the manager is purged and
    // destroyed, so the second create has to go to the file and cannot find the first font in
    // memory.
    Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
    ASSERT_TRUE(font);
    for (const char* p = "Skid"; *p; ++p) font->getCharInfo(UTF16(*p));
    path = font->getFileName();
    FileStream out;
    ASSERT_TRUE(ResourceManager->openFileForWrite(out, path));
    ASSERT_TRUE(font->write(out));
  }
  ResourceManager->purge();
  ResManager::destroy();
  ResManager::create();
  registerBitmapLoaders();
  registerFontLoader();

  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  EXPECT_STREQ(font->getFileName(), path);
  const U32 glyphs = font->getGlyphCount();
  ASSERT_GT(glyphs, 0u);
  const CharInfo s = font->getCharInfo('S');
  EXPECT_EQ(s.bitmapData, nullptr) << "read from the file, not rasterised";
  EXPECT_GT(s.width, 0u);
  EXPECT_EQ(font->getGlyphCount(), glyphs);
  // New characters continue on the last sheet where packing stopped.
  S32 x = font->getCurrentX();
  const CharInfo z = font->getCharInfo('z');
  EXPECT_EQ(z.xOffset, U32(x));
  EXPECT_EQ(font->getGlyphCount(), glyphs + 1);
}

TEST_F(GFontTest, EmptyFontWritesNoMap) {
  GFont font;
  font.setPlatformFont(new GlyphBoxFont(20, 10, 10));
  font.setNames(nullptr, StringTable->insert("Box"), 20, 0);
  std::string bytes = bytesOf(font);
  // F = 0x7fffffff and L = 0 close the file.
  ASSERT_GE(bytes.size(), 8u);
  // The length 8 is given because the text has zero bytes, at which a plain C string would end. F
  // above L marks an empty range, so no compressed map follows.
  EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("\xff\xff\xff\x7f\x00\x00\x00\x00", 8));
  GFont back;
  ASSERT_TRUE(readBytes(back, bytes));
  EXPECT_EQ(back.getRemap('a'), -1);
  EXPECT_EQ(back.getGlyphCount(), 0u);
}

// A small valid file, then damaged copies of it.
TEST_F(GFontTest, DamagedCacheFilesRefused) {
  GFont font;
  font.setPlatformFont(new GlyphBoxFont(20, 10, 10));
  font.setNames(nullptr, StringTable->insert("Box"), 20, 0);
  font.getCharInfo('a');
  font.getCharInfo('b');
  const std::string good = bytesOf(font);
  {
    // The undamaged bytes must load, or the refusals below would prove nothing.
    GFont ok;
    ASSERT_TRUE(readBytes(ok, good));
  }
  const size_t n = 3;  // "Box"
  // With n = 3 the glyph count lies at 36, the first record at 40 and, after two records of 30
  // bytes, the sheet count at 100.
  const size_t glyphs = 33 + n, firstGlyph = glyphs + 4;
  const size_t sheets = firstGlyph + 2 * 30;
  const size_t tailStart = good.size() - 8 - 4;  // before F, L and C ... found below
  (void)tailStart;
  // Position of F: after the sheets' PNG data; find it from the end: the map of
  // 'a'..'b' compresses to C bytes, and F, L, C precede them.
  auto u32at = [&](const std::string& s, size_t at) {
    U32 v;
    memcpy(&v, s.data() + at, 4);
    return v;
  };
  // 0 means not found. A match needs 97, then 98, then a size that ends exactly at the end of the
  // file, so chance values in the PNG data are unlikely to pass.
  size_t fPos = 0;
  for (size_t at = sheets + 4; at + 12 <= good.size(); ++at)
    if (u32at(good, at) == 'a' && u32at(good, at + 4) == 'b' && at + 12 + u32at(good, at + 8) == good.size()) fPos = at;
  ASSERT_NE(fPos, 0u);

  auto put32 = [](std::string& s, size_t at, U32 v) { memcpy(s.data() + at, &v, 4); };
  // Rebuilds the end of the file with an edited map: everything through F and L stays, then a new
  // size and compressed block follow. The block is still valid zlib data, so the refusal must come
  // from the checks on the map itself.
  auto remapWith = [&](std::function<void(std::vector<U8>&)> edit) {
    // Two 4-byte entries with the high byte first: 'a' is glyph 0 and 'b' is glyph 1. Setting the
    // last byte to 9 names a glyph that a font of two does not have.
    std::vector<U8> table = {0, 0, 0, 0, 0, 0, 0, 1};
    edit(table);
    // size goes in as the buffer's capacity and comes back as the compressed length, which is then
    // written as C.
    uLongf size = compressBound(uLong(table.size()));
    std::vector<U8> packed(size);
    compress2(packed.data(), &size, table.data(), uLong(table.size()), 9);
    std::string s = good.substr(0, fPos + 8);
    std::string c(4, '\0');
    put32(c, 0, U32(size));
    return s + c + std::string(reinterpret_cast<char*>(packed.data()), size);
  };

  struct Case {
    const char* what;
    std::function<std::string()> make;
  };
  // Each entry damages a fresh copy of good in one way, so one check at a time is tested. For
  // example, an offset of 250 plus the glyph's 10 pixels gives 260, past the sheet's edge, and
  // 70000 is above the last 16-bit code, 65535.
  const Case cases[] = {
      {"wrong version", [&] { std::string s = good; put32(s, 0, 4); return s; }},
      {"unknown charset", [&] { std::string s = good; put32(s, 9 + n, 99); return s; }},
      {"zero height", [&] { std::string s = good; put32(s, 13 + n, 0); return s; }},
      {"glyph count past the file", [&] { std::string s = good; put32(s, glyphs, 0x10000000); return s; }},
      {"glyph on a missing sheet", [&] { std::string s = good; s[firstGlyph] = 7; return s; }},
      {"glyph off its sheet", [&] { std::string s = good; put32(s, firstGlyph + 2, 250); return s; }},
      {"sheet count past the file", [&] { std::string s = good; put32(s, sheets, 0x7fffffff); return s; }},
      {"sheet not a PNG", [&] { std::string s = good; s[sheets + 5] ^= 0x55; return s; }},
      {"packing sheet out of range", [&] { std::string s = good; put32(s, fPos - 4, 9); return s; }},
      {"map past 16 bits", [&] { std::string s = good; put32(s, fPos + 4, 70000); return s; }},
      {"compressed size past the file", [&] { std::string s = good; put32(s, fPos + 8, 0x7fffffff); return s; }},
      {"map of the wrong size", [&] { return remapWith([](std::vector<U8>& t) { t.resize(4); }); }},
      {"map entry past the glyphs", [&] { return remapWith([](std::vector<U8>& t) { t[7] = 9; }); }},
      {"map bytes damaged", [&] { std::string s = good; s[s.size() - 3] ^= 0xff; return s; }},
      {"truncated in the header", [&] { return good.substr(0, 20); }},
      {"truncated in the glyphs", [&] { return good.substr(0, firstGlyph + 40); }},
      {"truncated in a sheet", [&] { return good.substr(0, sheets + 60); }},
      {"truncated in the map", [&] { return good.substr(0, good.size() - 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that an earlier error cannot satisfy the check for this one.
    console.clear();
    GFont bad;
    EXPECT_FALSE(readBytes(bad, c.make()));
    EXPECT_FALSE(console.lines().empty()) << "a console error says why";
  }
}

TEST_F(GFontTest, CorruptCacheFileIsRebuilt) {
  std::string dir = getPrefsPath("cache");
  fs::create_directories(dir);
  corvex::test::writeFile(dir + "/DejaVu Sans 14 (ansi).uft", "\x03\x00\x00\x00garbage");
  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  // A platform font shows that glyphs can come from the face again, not from the damaged file.
  EXPECT_TRUE(font->hasPlatformFont());
  EXPECT_GT(font->getCharInfo('Q').width, 0u);
}

// The cache only saves time: with no user data folder (XDG_DATA_HOME a
// file) the font is made in memory, shared by later requests, and has no
// file for writeFontCache to write.
TEST_F(GFontTest, WithoutAUserDataFolderTheFontLivesInMemory) {
  // A plain file can have no folders below it, so the cache folder cannot be made there.
  const std::string xdg = root + "/xdg-file";
  corvex::test::writeFile(xdg, "");
  // Copied into a string at once, because setenv may invalidate the pointer that getenv returned.
  const std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  {
    Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFileName(), nullptr);
    EXPECT_GT(font->getCharInfo('Q').width, 0u);
    Resource<GFont> again = GFont::create("DejaVu Sans", 14, "cache");
    // Compares the objects behind the two handles: the second request must find the font in
    // memory, as there is no file to load.
    EXPECT_EQ(&*again, &*font);
    EXPECT_EQ(again->getFileName(), nullptr);
    console.clear();
    Con::executefGlobal(1, "writeFontCache");
    EXPECT_TRUE(saw("Could not open '" + root + "/cache/DejaVu Sans 14 (ansi).uft' for write!"));
  }
  setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  EXPECT_EQ(corvex::test::readFile(xdg), "");
  EXPECT_FALSE(fs::exists(root + "/cache"));
}

TEST_F(GFontTest, StripExportAndImportKeepTheGlyphs) {
  Resource<GFont> font = GFont::create("DejaVu Sans", 14, "cache");
  ASSERT_TRUE(font);
  // Capitals with accents rise above the cell: the strip must hold them.
  const UTF16 chars[] = {'A', 'g', 0xC9, 0xC5, 'j', ' '};
  // The pixels are copied before the import, which gives the glyphs new cells. The space has none
  // and gets an empty entry, which the comparison later skips.
  std::vector<std::vector<U8>> before;
  for (UTF16 c : chars) {
    const CharInfo info = font->getCharInfo(c);
    before.push_back(info.bitmapIndex >= 0 ? sheetPixels(*font, info) : std::vector<U8>());
  }
  // Makes sure the face really gives the tall case; otherwise the test would pass without trying
  // it.
  ASSERT_GT(font->getCharInfo(0xC5).yOrigin, S32(font->getBaseline()));
  std::string strip = root + "/strip.png";
  font->exportStrip(strip.c_str(), 1, 2);
  ASSERT_TRUE(fs::exists(strip));
  std::string info;
  ASSERT_EQ(corvex::test::runCommand("identify -format '%w %h' '" + strip + "'", &info), 0);

  console.clear();
  font->importStrip(strip.c_str(), 1, 2);
  ASSERT_TRUE(console.lines().empty());
  for (size_t i = 0; i < std::size(chars); ++i) {
    const CharInfo c = font->getCharInfo(chars[i]);
    if (before[i].empty()) continue;
    SCOPED_TRACE(i);
    // The cell holds the glyph with 1 pixel of padding on each side and 2 of
    // kerning on the left.
    std::vector<U8> cell = sheetPixels(*font, c);
    // With padding 1 and kerning 2 the cell is 1 + 1 + 2 = 4 wider and 2 higher than the glyph,
    // whose first pixel lies at x = 3, y = 1.
    U32 w = c.width - 4, h = c.height - 2;
    std::vector<U8> inner;
    for (U32 y = 1; y < 1 + h; ++y)
      for (U32 x = 3; x < 3 + w; ++x) inner.push_back(cell[y * c.width + x]);
    EXPECT_EQ(inner, before[i]);
  }
  // New glyphs do not overwrite the imported ones.
  const CharInfo a = font->getCharInfo('A');
  // Taken before 'Z' is packed: if the packing position did not account for the strip, 'Z' could
  // be drawn over these pixels.
  std::vector<U8> aCell = sheetPixels(*font, a);
  font->getCharInfo('Z');
  EXPECT_EQ(sheetPixels(*font, a), aCell);

  console.clear();
  font->importStrip((root + "/missing.png").c_str(), 0, 0);
  EXPECT_TRUE(saw("could not load file"));
}

}  // namespace
