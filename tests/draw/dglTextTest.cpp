// Text drawing through the recording GL table: the vertex arrays handed to
// glDrawArrays, colour codes, sheets, chunks and UTF-8 counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "qgl/dgl.h"
#include "qgl/gFont.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"
#include "qgl/textureManager.h"

using corvex::test::GLRecorder;

namespace {

// Glyphs of a fixed size: w x h, advancing by w, standing on the baseline.
class BoxFont : public PlatformFont {
 public:
  BoxFont(U32 height, U32 w, U32 h) : mHeight(height), mW(w), mH(h) {}
  bool isValidChar(UTF16 ch) const override { return ch != 0 && ch != 'X'; }
  U32 getFontHeight() const override { return mHeight; }
  U32 getFontBaseline() const override { return mHeight * 3 / 4; }
  CharInfo& getCharInfo(UTF16 ch) const override {
    mInfo = CharInfo();
    const bool blank = ch == ' ';
    mInfo.width = blank ? 0 : mW;
    mInfo.height = blank ? 0 : mH;
    mInfo.xIncrement = S32(mW) + (blank ? 2 : 0);
    mInfo.yOrigin = S32(mH);
    mInfo.bitmapData = new U8[mW * mH]();
    return mInfo;
  }
  bool create(const char*, U32, U32) override { return true; }

 private:
  U32 mHeight, mW, mH;
  mutable CharInfo mInfo;
};

// What one glDrawArrays drew.
struct Batch {
  GLuint texture;
  std::vector<TextVertex> verts;
};
std::vector<Batch> gBatches;
const TextVertex* gTextArray;
GLuint gTextBound;

class DglText : public ::testing::Test {
 protected:
  void SetUp() override {
    ResManager::create();
    TextureManager::create();
    qglSetModulationColor(ColorF(1, 1, 1, 1));  // modulation and anchor
    gBatches.clear();
    gTextArray = nullptr;
    glVertexPointer = [](GLint, GLenum, GLsizei, const void* p) { gTextArray = static_cast<const TextVertex*>(p); };
    glBindTexture = [](GLenum, GLuint name) { gTextBound = name; };
    glDrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      EXPECT_EQ(mode, GLenum(GL_QUADS));
      gBatches.push_back({gTextBound, std::vector<TextVertex>(gTextArray + first, gTextArray + first + count)});
    };
  }
  void TearDown() override {
    qglClearModulationColor();
    TextureManager::destroy();
    ResManager::destroy();
  }
  GLuint sheetName(GFont& font, UTF16 ch) { return font.getTextureSheet(U32(font.getCharInfo(ch).bitmapIndex)).getGLName(); }

  corvex::test::ConsoleCapture console;
  GLRecorder rec;  // before the overrides: it puts everything back
};

bool sameColor(const ColorI& a, const ColorI& b) { return a == b; }

TEST_F(DglText, QuadsPositionsTextureCoordinatesAndColourCodes) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 10, 8));  // baseline 15
  const ColorI table[2] = {ColorI(255, 0, 0, 255), ColorI(0, 255, 0, 255)};
  const UTF16 text[] = {'A', 2, 'B', 0};
  const CharInfo a = font.getCharInfo('A');
  const CharInfo b = font.getCharInfo('B');
  const TextureObject* sheet = font.getTextureSheet(0).getObject();
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(a.bitmapIndex, b.bitmapIndex);
  rec.clear();

  EXPECT_EQ(qglDrawTextUTF16(&font, Point2I(100, 50), text, table, 1), 20u);
  ASSERT_EQ(gBatches.size(), 1u);
  ASSERT_EQ(gBatches[0].verts.size(), 8u);
  EXPECT_EQ(gBatches[0].texture, sheet->glName);
  const F32 tw = F32(sheet->texWidth), th = F32(sheet->texHeight);
  // (x, y, u, v) per vertex: lower left, lower right, upper right, upper left.
  const CharInfo* glyph[2] = {&a, &b};
  for (int g = 0; g < 2; ++g) {
    const CharInfo& c = *glyph[g];
    const F32 x0 = 100.0f + 10.0f * g, x1 = x0 + 10, top = 50 + 15 - 8, bottom = top + 8;
    const F32 l = c.xOffset / tw, r = (c.xOffset + 10) / tw, t = c.yOffset / th, bt = (c.yOffset + 8) / th;
    const F32 want[4][4] = {{x0, bottom, l, bt}, {x1, bottom, r, bt}, {x1, top, r, t}, {x0, top, l, t}};
    for (int k = 0; k < 4; ++k) {
      const TextVertex& v = gBatches[0].verts[g * 4 + k];
      EXPECT_EQ((std::vector<F32>{v.x, v.y, v.u, v.v}),
                (std::vector<F32>{want[k][0], want[k][1], want[k][2], want[k][3]}))
          << "glyph " << g << " corner " << k;
      EXPECT_TRUE(sameColor(v.color, g == 0 ? ColorI(255, 255, 255, 255) : table[1])) << g;
    }
  }
  ColorI mod;
  qglGetModulationColorI(&mod);
  EXPECT_EQ(mod, table[1]);  // the code's colour outlives the call
  // State around the arrays.
  EXPECT_EQ(rec.callsTo("glEnableClientState").size(), 3u);
  EXPECT_EQ(rec.callsTo("glDisableClientState").size(), 3u);
  EXPECT_EQ(rec.callsTo("glTexEnvi"), std::vector<std::string>{"glTexEnvi(8960, 8704, 8448)"});
}

TEST_F(DglText, CodesThatSelectNothingAndTabs) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 10, 8));
  const ColorI table[2] = {ColorI(255, 0, 0, 255), ColorI(0, 255, 0, 255)};
  struct Case {
    std::vector<UTF16> text;
    const ColorI* table;
    U32 maxIndex;
    U32 advance;
    ColorI lastColour;
  };
  const ColorI white(255, 255, 255, 255);
  const Case cases[] = {
      {{2, 'A'}, nullptr, 9, 10, white},             // no table: skipped
      {{2, 'A'}, table, 0, 10, white},               // above the maximum index
      {{1, 'A', 16, 2, 'B', 17, 'C'}, table, 1, 30, table[0]},  // save, change, restore
      {{2, 15, 'A'}, table, 1, 10, white},           // back to the anchor colour
      {{'\t', 'A'}, table, 1, 3 * 12 + 10, white},   // a tab is three space advances
      {{'X', 'A'}, table, 1, 10, white},             // a character the font lacks: no advance
  };
  for (const Case& c : cases) {
    gBatches.clear();
    qglClearModulationColor();
    std::vector<UTF16> text = c.text;
    text.push_back(0);
    EXPECT_EQ(qglDrawTextUTF16(&font, Point2I(0, 0), text.data(), c.table, c.maxIndex), c.advance);
    ASSERT_FALSE(gBatches.empty());
    EXPECT_TRUE(sameColor(gBatches.back().verts.back().color, c.lastColour));
  }
}

TEST_F(DglText, OneDrawPerRunOfGlyphsOnOneSheet) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 200, 20));  // one glyph a row: 12 a sheet
  for (UTF16 ch = 'a'; ch <= 'm'; ++ch) font.getCharInfo(ch);
  ASSERT_EQ(font.getSheetCount(), 2u);
  const UTF16 text[] = {'a', 'm', 'a', 0};
  EXPECT_EQ(qglDrawTextUTF16(&font, Point2I(0, 0), text), 600u);
  ASSERT_EQ(gBatches.size(), 3u);
  EXPECT_EQ(gBatches[0].texture, sheetName(font, 'a'));
  EXPECT_EQ(gBatches[1].texture, sheetName(font, 'm'));
  EXPECT_NE(gBatches[0].texture, gBatches[1].texture);
}

TEST_F(DglText, LongTextIsDrawnInChunks) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 10, 8));
  // 100,000 glyphs would need 8 MB of vertices in one piece.
  std::vector<UTF16> text(100000, 'A');
  text.push_back(0);
  const U32 mark = FrameAllocator::getWaterMark();
  EXPECT_EQ(qglDrawTextUTF16(&font, Point2I(0, 0), text.data()), 1000000u);
  EXPECT_EQ(FrameAllocator::getWaterMark(), mark);
  U64 vertices = 0;
  size_t biggest = 0;
  for (const Batch& b : gBatches) {
    vertices += b.verts.size();
    biggest = std::max(biggest, b.verts.size());
  }
  EXPECT_EQ(vertices, 400000u);
  EXPECT_LE(biggest, 1024u);
  // The last glyph sits where 100,000 advances put it.
  EXPECT_EQ(gBatches.back().verts.back().x, 999990.0f);
  for (const std::string& l : console.lines()) EXPECT_EQ(l.find("FrameAllocator"), std::string::npos) << l;
}

TEST_F(DglText, Utf8CountsCharactersNotBytes) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 10, 8));
  const UTF8* text = reinterpret_cast<const UTF8*>("\xC3\xA9\xE2\x82\xAC" "A");  // e-acute, euro, A
  EXPECT_EQ(qglDrawText(&font, Point2I(0, 0), text), 30u);
  // Five bytes hold the first two characters.
  EXPECT_EQ(qglDrawTextNUTF8(&font, Point2I(0, 0), text, 5), 20u);
  // A cut sequence still counts as the character it starts.
  EXPECT_EQ(qglDrawTextNUTF8(&font, Point2I(0, 0), text, 3), 20u);
  // Invalid bytes become the replacement character; nothing crashes.
  EXPECT_EQ(qglDrawText(&font, Point2I(0, 0), reinterpret_cast<const UTF8*>("\xFF\xFE")), 20u);
  EXPECT_TRUE(font.isValidChar(0xFFFD));
}

TEST_F(DglText, NullFontOrEmptyTextDrawsNothing) {
  GFont font;
  font.setPlatformFont(new BoxFont(20, 10, 8));
  rec.clear();
  EXPECT_EQ(qglDrawText(nullptr, Point2I(0, 0), reinterpret_cast<const UTF8*>("abc")), 0u);
  EXPECT_EQ(qglDrawText(&font, Point2I(0, 0), nullptr), 0u);
  EXPECT_EQ(qglDrawText(&font, Point2I(0, 0), reinterpret_cast<const UTF8*>("")), 0u);
  EXPECT_TRUE(rec.calls().empty());
}

}  // namespace
