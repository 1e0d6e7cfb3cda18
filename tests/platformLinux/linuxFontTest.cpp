// The platform font over FreeType and fontconfig, against FreeType's own
// figures for DejaVu glyphs (tests/fixtures/fonts/dejavu-figures.txt, made by
// tests/tools/fontFigures.c).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/stringTable.h"
#include "platform/platformFont.h"
#include "platformLinux/fontTestUtil.h"
#include "testUtil.h"

namespace {

// One glyph's expected values, taken from a "glyph" line. An empty grey means the line had "-" in
// place of pixels, and the font must then hand back a null bitmap.
struct GlyphFigures {
  U32 code, width, rows;
  S32 left, top, advance;
  std::vector<U8> grey;
};
struct FaceFigures {
  std::string family;
  U32 size, ascent, descent;
  std::vector<GlyphFigures> glyphs;
};

// Line order matters: a "glyph" line belongs to the last "face" line before it, so a face line
// must come first. Lines of another kind are skipped, and a fixture that cannot be opened gives an
// empty list.
std::vector<FaceFigures> loadFigures() {
  std::ifstream in(std::string(CORVEX_TEST_FIXTURES) + "/fonts/dejavu-figures.txt");
  std::vector<FaceFigures> faces;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "face") {
      FaceFigures f;
      // Drops the five characters of "face ". The rest is split at '|' and not at blanks, because
      // family names contain spaces: "DejaVu Sans|14|..." keeps "DejaVu Sans" whole.
      std::string rest = line.substr(5);
      std::vector<std::string> parts;
      std::stringstream ss(rest);
      for (std::string p; std::getline(ss, p, '|');) parts.push_back(p);
      // at() throws on a line with too few fields, so a damaged fixture fails the test instead of
      // reading past the end.
      f.family = parts.at(0);
      f.size = U32(std::stoul(parts.at(1)));
      f.ascent = U32(std::stoul(parts.at(2)));
      f.descent = U32(std::stoul(parts.at(3)));
      faces.push_back(f);
    } else if (kind == "glyph") {
      GlyphFigures g;
      std::string hex;
      words >> g.code >> g.width >> g.rows >> g.left >> g.top >> g.advance >> hex;
      // Two hex digits make one byte: "00ff" gives 0 and 255. A single digit left over at the end
      // is ignored.
      for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        g.grey.push_back(U8(std::stoul(hex.substr(i, 2), nullptr, 16)));
      faces.back().glyphs.push_back(g);
    }
  }
  return faces;
}

class PlatformFontTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the capture is in place for as
  // long as the pinned fonts are.
  corvex::test::ConsoleCapture console;
  corvex::test::PinnedFonts fonts;

  // Looks for the text inside each captured line, so whatever precedes it on the line does not
  // matter; text split over two lines is not found.
  bool saw(const std::string& text) {
    for (const std::string& l : console.lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PlatformFontTest, MetricsAndCoverageMatchFreeType) {
  std::vector<FaceFigures> faces = loadFigures();
  // Without this, an unreadable fixture would leave nothing to loop over and the test would pass
  // unchecked.
  ASSERT_EQ(faces.size(), 4u);
  for (const FaceFigures& f : faces) {
    SCOPED_TRACE(f.family + " " + std::to_string(f.size));
    std::unique_ptr<PlatformFont> font(createPlatformFont(f.family.c_str(), f.size));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFontBaseline(), f.ascent);
    EXPECT_EQ(font->getFontHeight(), f.ascent + f.descent);
    for (const GlyphFigures& g : f.glyphs) {
      SCOPED_TRACE("char " + std::to_string(g.code));
      ASSERT_TRUE(font->isValidChar(UTF16(g.code)));
      CharInfo& ci = font->getCharInfo(UTF16(g.code));
      // The caller owns the bitmap and must free it with delete[], which the array form of
      // unique_ptr does even when an assertion below returns early.
      std::unique_ptr<U8[]> pixels(ci.bitmapData);
      EXPECT_EQ(ci.bitmapIndex, -1);
      EXPECT_EQ(ci.width, g.width);
      EXPECT_EQ(ci.height, g.rows);
      EXPECT_EQ(ci.xOrigin, g.left);
      EXPECT_EQ(ci.yOrigin, g.top);
      EXPECT_EQ(ci.xIncrement, g.advance);
      // This has to be an ASSERT, since the loop below indexes pixels without testing it again.
      ASSERT_EQ(pixels != nullptr, !g.grey.empty());
      // 65 levels scaled by 4: every value a multiple of 4 or full, within
      // one level of FreeType's grey, and the extremes kept.
      for (size_t i = 0; i < g.grey.size(); ++i) {
        U8 c = pixels[i];
        ASSERT_TRUE(c % 4 == 0 || c == 255) << i;
        // For a grey of 130 both 128 and 132 pass, while 124 is six away and fails.
        ASSERT_LE(std::abs(int(c) - int(g.grey[i])), 3) << i;
        if (g.grey[i] == 0) {
          ASSERT_EQ(c, 0) << i;
        }
        // The checks above would accept 252 for a grey of 255, leaving a solid pixel slightly
        // transparent, so full coverage is demanded exactly.
        if (g.grey[i] == 255) {
          ASSERT_EQ(c, 255) << i;
        }
      }
    }
  }
}

TEST_F(PlatformFontTest, CreateRefusesMissingNameAndZeroHeight) {
  EXPECT_EQ(createPlatformFont(nullptr, 14), nullptr);
  EXPECT_EQ(createPlatformFont("", 14), nullptr);
  EXPECT_EQ(createPlatformFont("DejaVu Sans", 0), nullptr);
  // An absurdly large height is refused like zero, so the height is bounded at both ends.
  EXPECT_EQ(createPlatformFont("DejaVu Sans", 100000), nullptr);
}

TEST_F(PlatformFontTest, FaceNotInstalledGetsSubstituteAndSaysWhich) {
  std::unique_ptr<PlatformFont> font(createPlatformFont("Arial", 14));
  ASSERT_TRUE(font);
  EXPECT_TRUE(saw("face 'Arial' is not installed, using 'DejaVu Sans' instead"));
  // The substitute's metrics are DejaVu Sans's.
  std::unique_ptr<PlatformFont> sans(createPlatformFont("dejavu sans", 14));
  EXPECT_EQ(font->getFontHeight(), sans->getFontHeight());
  // The message about Arial also contains "not installed" and would make the check below fail if
  // it stayed in the capture.
  console.clear();
  std::unique_ptr<PlatformFont> again(createPlatformFont("DEJAVU SANS", 14));
  EXPECT_FALSE(saw("not installed")) << "family names match without regard to case";
}

TEST_F(PlatformFontTest, CharacterTheFaceLacksGivesErrorEveryTime) {
  std::unique_ptr<PlatformFont> font(createPlatformFont("DejaVu Sans", 14));
  ASSERT_TRUE(font);
  const UTF16 cjk = 0x4E00;
  EXPECT_FALSE(font->isValidChar(cjk));
  EXPECT_FALSE(font->isValidChar(UTF16(0)));
  // Clearing before each request means the second pass needs a message of its own; a lookup that
  // failed silently after the first time would be caught.
  for (int i = 0; i < 2; ++i) {
    console.clear();
    CharInfo& ci = font->getCharInfo(cjk);
    EXPECT_EQ(ci.width, 0u);
    EXPECT_EQ(ci.height, 0u);
    EXPECT_EQ(ci.bitmapData, nullptr);
    EXPECT_EQ(ci.bitmapIndex, -1);
    EXPECT_TRUE(saw("Couldn't create character data for DejaVu Sans_14"));
  }
}

TEST_F(PlatformFontTest, Utf8FormsDecodeTheFirstCharacter) {
  std::unique_ptr<PlatformFont> font(createPlatformFont("DejaVu Sans", 14));
  ASSERT_TRUE(font);
  // The bytes c3 a9 are U+00E9, and e4 b8 80 below are U+4E00, which the face lacks. The x after
  // \xa9 also ends the escape, as a hex digit there would be read as part of it.
  EXPECT_TRUE(font->isValidChar("\xc3\xa9xyz"));
  EXPECT_FALSE(font->isValidChar("\xe4\xb8\x80"));
  CharInfo& wide = font->getCharInfo(UTF16(0xE9));
  // The width is copied before the second request, so the comparison holds even if both calls
  // return a reference to the same record.
  U32 w = wide.width;
  delete[] wide.bitmapData;
  CharInfo& fromText = font->getCharInfo("\xc3\xa9xyz");
  EXPECT_EQ(fromText.width, w);
  delete[] fromText.bitmapData;
}

TEST_F(PlatformFontTest, CharsetNames) {
  const std::pair<U32, const char*> cases[] = {
      {0, "ansi"}, {7, "oem"}, {17, "mac"}, {18, "baltic"}, {5, "gb2312"}, {15, "easteurope"}};
  for (auto& [index, name] : cases) {
    EXPECT_STREQ(getFontCharSetName(index), name);
    EXPECT_STREQ(getCharSetName(index), name);
  }
}

TEST_F(PlatformFontTest, InstalledFacesListedOnce) {
  Vector<StringTableEntry> list;
  Platform::enumeratePlatformFonts(list);
  std::set<std::string> names;
  for (StringTableEntry n : list) names.insert(n);
  // The set folds duplicates together, so equal sizes mean that no family was listed twice.
  EXPECT_EQ(list.size(), names.size());
  EXPECT_EQ(names, (std::set<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}));
  // Compares pointers, not text: the listed names must be the string table's own entries, which
  // callers can then compare by address.
  EXPECT_EQ(list[0], StringTable->insert(list[0]));
}

TEST_F(PlatformFontTest, NoFontsAtAllGivesNullNotACrash) {
  std::string dir = corvex::test::makeTempDir("nofonts");
  corvex::test::writeFile(dir + "/fonts.conf",
                          "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir + "/none</dir></fontconfig>\n");
  {
    // Takes the place of the fixture's fonts for this block only. The block ends before the
    // directory is removed, so the configuration is released while its file still exists. The
    // "none" directory it names is not created here.
    corvex::test::PinnedFonts empty((dir + "/fonts.conf").c_str());
    EXPECT_EQ(createPlatformFont("DejaVu Sans", 14), nullptr);
    Vector<StringTableEntry> list;
    Platform::enumeratePlatformFonts(list);
    EXPECT_EQ(list.size(), 0u);
  }
  corvex::test::removeTree(dir);
}

}  // namespace
