// The text object's model on the pinned DejaVu faces: font list, layout and
// wrap rules for every alignment (expected boxes from the font's advances),
// auto-sizing, stretching, editing, the text's UTF-8 round trip and the
// choice of font size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/sprites/c2dTextObject.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"
#include "testUtil.h"

namespace c2dTextObjectTest {

namespace fs = std::filesystem;
using corvex::test::SimTest;

class C2DTextObject : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    root = fs::canonical(corvex::test::makeTempDir("textobject")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ResManager::create();
    registerBitmapLoaders();
    registerFontLoader();
    Con::setVariable("$GUI::fontCacheDirectory", "cache");
  }
  void TearDown() override {
    Sim::shutdown();
    if (const char* prefs = getPrefsPath("cache")) corvex::test::removeTree(prefs);
    ResManager::destroy();
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
    SimTest::TearDown();
  }
  // A text object on a face at one size, with its text.
  c2dTextObject* text(const char* face, S32 size, const char* content) {
    auto* t = make<c2dTextObject>();
    t->setFont(face);
    EXPECT_TRUE(t->addFontSize(size));
    t->setText(content);
    return t;
  }
  static F32 adv(c2dTextObject* t, UTF16 c) { return F32(t->getFonts()[0].font->getCharInfo(c).xIncrement); }
  // World units per pixel of the layout font along x.
  static F32 sx(c2dTextObject* t) {
    return t->getAspectRatio() * t->effectiveLineHeight() / F32(t->getFonts()[0].font->getHeight());
  }

  corvex::test::PinnedFonts fonts;
  std::string root, oldCwd;
};

TEST_F(C2DTextObject, DefaultsAndFontList) {
  auto* t = make<c2dTextObject>();
  EXPECT_EQ(t->getLineHeight(), 12.0f);
  EXPECT_EQ(t->getAspectRatio(), 1.0f);
  EXPECT_TRUE(t->getHideOverflow());
  EXPECT_TRUE(t->getAutoSize());
  EXPECT_EQ(t->getTextAlign(), c2dTextObject::Left);
  EXPECT_EQ(t->getCursor(), 0);
  EXPECT_EQ(t->getSelectionEnd(), -1);

  EXPECT_FALSE(t->addFontSize(12));
  EXPECT_EQ(linesWith("The font name hasn't been set yet.").size(), 1u);
  // A name with no sizes: false, the name stays.
  EXPECT_FALSE(t->setFont("DejaVu Sans"));
  EXPECT_STREQ(t->getFontName(), "DejaVu Sans");

  for (S32 s : {12, 24, 48}) EXPECT_TRUE(t->addFontSize(s));
  EXPECT_FALSE(t->addFontSize(24));
  EXPECT_EQ(linesWith("Unable to create font at size 24. The font size already exists.").size(), 1u);
  EXPECT_FALSE(t->addFontSize(0));
  EXPECT_EQ(linesWith("Unable to create font DejaVu Sans at size 0. Font generation failed.").size(), 1u);
  // The glyphs of units 32 to 127 are made at once.
  for (UTF16 c = 32; c < 127; ++c) EXPECT_NE(t->getFonts()[0].font->getRemap(c), -1) << c;

  t->removeFontSize(12);
  EXPECT_STREQ(t->getFontSizesText(), "48 24");
  t->removeFontSize(7);
  EXPECT_EQ(linesWith("Unable to remove font size 7. This size doesn't exist.").size(), 1u);

  // setFont makes the sizes again; a face that makes none empties the name.
  EXPECT_TRUE(t->setFont("DejaVu Sans Mono"));
  EXPECT_STREQ(t->getFontSizesText(), "48 24");
  EXPECT_FALSE(t->setFont("../bad"));
  EXPECT_STREQ(t->getFontName(), "");
  EXPECT_TRUE(t->getFonts().empty());
}

TEST_F(C2DTextObject, ChooseFontTable) {
  auto* t = make<c2dTextObject>();
  t->setFont("DejaVu Sans");
  for (S32 s : {12, 24, 48}) ASSERT_TRUE(t->addFontSize(s));
  const struct {
    S32 pixels, size;
  } cases[] = {{20, 24}, {60, 48}, {8, 12}, {0, 12}, {-5, 12}, {24, 24}, {25, 48}, {12, 12}};
  for (const auto& c : cases) EXPECT_EQ(t->chooseFont(c.pixels)->size, c.size) << c.pixels;
}

// Layout on the monospaced face, where every advance is one unit u: the
// expected boxes are multiples of u from the left edge and rows 12 apart.
struct LayoutCase {
  const char* name;
  const char* text;
  bool wrap;
  F32 widthU;  // object width in u
  S32 align;
  std::vector<std::pair<F32, S32>> boxes;  // x in u from the left edge, row; the end-of-text box last
};

const LayoutCase kLayoutCases[] = {
    {"lines, left", "ab\ncd", false, 4, c2dTextObject::Left, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {"lines, center", "ab\ncd", false, 4, c2dTextObject::Center, {{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}},
    {"lines, right", "ab\ncd", false, 4, c2dTextObject::Right, {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}}},
    // A line ended by a newline and the last line keep their places.
    {"lines, justify", "ab\ncd", false, 4, c2dTextObject::Justify, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {"lines wrapping nothing, right", "ab\ncd", true, 4, c2dTextObject::Right,
     {{2, 0}, {3, 0}, {4, 0}, {2, 1}, {3, 1}, {4, 1}}},
    // "ef" does not fit after "ab cd ": the line breaks at the second space.
    {"words, left", "ab cd ef", true, 6, c2dTextObject::Left,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}}},
    {"words, center", "ab cd ef", true, 6, c2dTextObject::Center,
     {{0.5f, 0}, {1.5f, 0}, {2.5f, 0}, {3.5f, 0}, {4.5f, 0}, {5.5f, 0}, {2, 1}, {3, 1}, {4, 1}}},
    {"words, right", "ab cd ef", true, 6, c2dTextObject::Right,
     {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {4, 1}, {5, 1}, {6, 1}}},
    // The slack goes after the space; the breaking space stays put.
    {"words, justify", "ab cd ef", true, 6, c2dTextObject::Justify,
     {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}, {5, 0}, {0, 1}, {1, 1}, {2, 1}}},
    // A word longer than the line breaks between characters; the character
    // at the break ends its line but is not measured with it.
    {"long word, left", "abcdefghij", true, 3.5f, c2dTextObject::Left,
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}}},
    {"long word, center", "abcdefghij", true, 3.5f, c2dTextObject::Center,
     {{0.75f, 0}, {1.75f, 0}, {2.75f, 0}, {0.75f, 1}, {1.75f, 1}, {2.75f, 1}, {0.75f, 2}, {1.75f, 2}, {2.75f, 2},
      {1.25f, 3}, {2.25f, 3}}},
    {"long word, right", "abcdefghij", true, 3.5f, c2dTextObject::Right,
     {{1.5f, 0}, {2.5f, 0}, {3.5f, 0}, {1.5f, 1}, {2.5f, 1}, {3.5f, 1}, {1.5f, 2}, {2.5f, 2}, {3.5f, 2}, {2.5f, 3},
      {3.5f, 3}}},
    {"long word, justify", "abcdefghij", true, 3.5f, c2dTextObject::Justify,
     {{0, 0}, {2.5f, 0}, {2, 0}, {0, 1}, {2.5f, 1}, {2, 1}, {0, 2}, {2.5f, 2}, {2, 2}, {0, 3}, {1, 3}}},
    // A tab advances by three spaces.
    {"tab", "a\tb", false, 10, c2dTextObject::Left, {{0, 0}, {1, 0}, {4, 0}, {5, 0}}},
    // A space before a second space measures the whole rest of the text:
    // " cdefgh" does not fit after "ab ", so the line breaks at once.
    {"two spaces", "ab  cdefgh", true, 6.5f, c2dTextObject::Left,
     {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
    {"two spaces, room for the rest", "ab  cdefgh", true, 10.5f, c2dTextObject::Left,
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
};

TEST_F(C2DTextObject, LayoutTable) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.name);
    auto* t = text("DejaVu Sans Mono", 12, c.text);
    ASSERT_EQ(adv(t, 'a'), adv(t, ' '));
    const F32 u = adv(t, 'a') * sx(t);
    t->setWordWrap(c.wrap);
    t->setTextAlign(c.align);
    t->c2dSceneObject::setSize(Point2F(c.widthU * u, 48.0f));
    t->layoutText();
    const auto& boxes = t->getCharacterBoxes();
    ASSERT_EQ(c.boxes.size(), t->getCharCount() + 1);
    ASSERT_GE(boxes.size(), t->getCharCount() + 2);
    const F32 left = -c.widthU * u / 2.0f, top = -24.0f;
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_NEAR(boxes[i].x, left + c.boxes[i].first * u, 1e-3f) << "box " << i;
      EXPECT_NEAR(boxes[i].y, top + 12.0f * F32(c.boxes[i].second), 1e-3f) << "box " << i;
      EXPECT_EQ(boxes[i].height, 12.0f);
    }
    t->deleteObject();
  }
}

TEST_F(C2DTextObject, BoxWidthsTabAndZeroLineHeight) {
  auto* t = text("DejaVu Sans Mono", 12, "a\tb");
  const F32 u = adv(t, 'a') * sx(t);
  const auto& boxes = t->getCharacterBoxes();
  EXPECT_NEAR(boxes[0].width, u, 1e-4f);
  EXPECT_NEAR(boxes[1].width, 3.0f * u, 1e-4f);
  EXPECT_EQ(boxes[3].width, 0.0f);

  // With lineHeight 0 the glyphs scale from the height per line and the
  // lines fall onto one another.
  auto* z = text("DejaVu Sans Mono", 12, "ab\ncd");
  z->setWordWrap(true);
  z->setLineHeight(0.0f);
  z->c2dSceneObject::setSize(Point2F(100.0f, 24.0f));
  z->layoutText();
  EXPECT_EQ(z->lineCount(), 2u);
  EXPECT_NEAR(z->effectiveLineHeight(), 12.0f, 1e-5f);
  const auto& zb = z->getCharacterBoxes();
  EXPECT_EQ(zb[3].y, zb[0].y);
  EXPECT_NEAR(zb[1].x - zb[0].x, adv(z, 'a') * 12.0f / F32(z->getFonts()[0].font->getHeight()), 1e-4f);
}

TEST_F(C2DTextObject, LinesTwelveApartOnTheProportionalFace) {
  auto* t = text("DejaVu Sans", 24, "ab\ncd");
  EXPECT_EQ(t->lineCount(), 2u);
  const auto& b = t->getCharacterBoxes();
  EXPECT_NEAR(b[3].y - b[0].y, 12.0f, 1e-4f);
  EXPECT_NEAR(b[4].y - b[1].y, 12.0f, 1e-4f);
  EXPECT_NEAR(b[3].x, b[0].x, 1e-4f);
  EXPECT_NEAR(b[1].x - b[0].x, adv(t, 'a') * sx(t), 1e-4f);
}

TEST_F(C2DTextObject, AutoSizeKeepsTheEdgeOfItsAlignment) {
  const struct {
    S32 align;
    int keep;  // -1 left edge, 0 centre, 1 right edge
  } cases[] = {{c2dTextObject::Left, -1}, {c2dTextObject::Justify, -1}, {c2dTextObject::Center, 0},
               {c2dTextObject::Right, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.align);
    auto* t = make<c2dTextObject>();
    t->setTextAlign(c.align);
    t->setPosition(Point2F(10.0f, 20.0f));
    t->c2dSceneObject::setSize(Point2F(4.0f, 4.0f));
    t->setFont("DejaVu Sans");
    ASSERT_TRUE(t->addFontSize(12));
    t->setText("Hello\nW");
    const Point2F size = t->getPhysics().getSize();
    const Point2F pos = t->getPhysics().getPosition();
    const F32 scale = 12.0f / F32(t->getFonts()[0].font->getHeight());
    F32 hello = 0;
    for (char ch : std::string("Hello")) hello += adv(t, UTF16(ch));
    EXPECT_NEAR(size.x, hello * scale, 1e-4f);
    EXPECT_NEAR(size.y, 24.0f, 1e-5f);
    EXPECT_NEAR(pos.y - size.y / 2.0f, 18.0f, 1e-4f);  // the top edge stays
    const F32 edge = c.keep < 0 ? pos.x - size.x / 2.0f : c.keep > 0 ? pos.x + size.x / 2.0f : pos.x;
    EXPECT_NEAR(edge, c.keep < 0 ? 8.0f : c.keep > 0 ? 12.0f : 10.0f, 1e-4f);
    t->deleteObject();
  }
}

TEST_F(C2DTextObject, ResizingStretchesTheText) {
  auto* t = text("DejaVu Sans", 12, "Hi");
  const Point2F size = t->getPhysics().getSize();
  t->setSize(Point2F(size.x, size.y * 2.0f));
  EXPECT_FLOAT_EQ(t->getLineHeight(), 24.0f);
  EXPECT_FLOAT_EQ(t->getAspectRatio(), 0.5f);
  t->setSize(Point2F(size.x * 3.0f, size.y * 2.0f));
  EXPECT_FLOAT_EQ(t->getLineHeight(), 24.0f);
  EXPECT_FLOAT_EQ(t->getAspectRatio(), 1.5f);
  EXPECT_TRUE(t->getLayoutDirty());
}

TEST_F(C2DTextObject, EditingOperations) {
  auto* t = text("DejaVu Sans Mono", 12, "ab\ncd");
  t->setWordWrap(true);
  const F32 u = adv(t, 'a') * sx(t);
  t->c2dSceneObject::setSize(Point2F(4.0f * u, 24.0f));
  // Render position and place at the origin.
  t->setPosition(Point2F(0.0f, 0.0f));
  c2dDebugStats stats;
  t->integrateObject(0.0f, 0.0f, stats);
  t->integrateObject(0.0f, 0.0f, stats);
  ASSERT_EQ(t->getPhysics().getRenderTickPosition().x, 0.0f);
  ASSERT_EQ(t->getPhysics().getRenderTickPosition().y, 0.0f);
  t->layoutText();
  const F32 left = -2.0f * u;
  // Halves of box 1 ("b") on row 1 (y from -12 to 0).
  EXPECT_EQ(t->charIndexAt(Point2F(left + 1.25f * u, -6.0f)), 1);
  EXPECT_EQ(t->charIndexAt(Point2F(left + 1.75f * u, -6.0f)), 2);
  EXPECT_EQ(t->charIndexAt(Point2F(left + 0.5f * u, -12.0f)), 0);  // on the top edge
  EXPECT_EQ(t->charIndexAt(Point2F(0.0f, -40.0f)), 0);
  EXPECT_EQ(t->charIndexAt(Point2F(0.0f, 40.0f)), 5);
  EXPECT_EQ(t->charIndexAt(Point2F(left - 5.0f, 6.0f)), 3);  // left of row 2
  EXPECT_EQ(t->charIndexAt(Point2F(left + 3.5f * u, 6.0f)), 5);  // right of row 2
  EXPECT_EQ(t->lineOf(0), 1);
  EXPECT_EQ(t->lineOf(2), 1);
  EXPECT_EQ(t->lineOf(3), 2);
  EXPECT_EQ(t->lineOf(5), 2);
  EXPECT_EQ(t->firstCharOfLine(0), 0);
  EXPECT_EQ(t->firstCharOfLine(1), 0);
  EXPECT_EQ(t->firstCharOfLine(2), 3);
  EXPECT_EQ(t->firstCharOfLine(9), 5);

  auto textOf = [&] { return std::string(t->getText().getPtr8()); };
  t->setCursor(0);
  t->deleteBackward();  // nothing before the first character
  EXPECT_EQ(textOf(), "ab\ncd");
  EXPECT_EQ(t->getCursor(), 0);
  t->setCursor(2);
  t->deleteBackward();
  EXPECT_EQ(textOf(), "a\ncd");
  EXPECT_EQ(t->getCursor(), 1);
  t->deleteForward();
  EXPECT_EQ(textOf(), "acd");
  t->setCursor(99);
  EXPECT_EQ(t->getCursor(), 3);
  t->deleteForward();
  EXPECT_EQ(textOf(), "acd");

  t->select(3, 1);
  EXPECT_EQ(t->getCursor(), 1);
  EXPECT_EQ(t->getSelectionEnd(), 3);
  t->select(2, -4);  // an end below 0 is no selection
  EXPECT_EQ(t->getCursor(), 2);
  EXPECT_EQ(t->getSelectionEnd(), -1);
  t->deleteSelection();
  EXPECT_EQ(textOf(), "acd");
  t->select(1, 1);
  EXPECT_EQ(t->getSelectionEnd(), -1);
  t->select(1, 50);
  EXPECT_EQ(t->getSelectionEnd(), 3);
  t->deleteSelection();
  EXPECT_EQ(textOf(), "a");
  EXPECT_EQ(t->getCursor(), 1);

  const UTF16 xy[] = {'X', 'Y', 0};
  t->setCursor(0);
  t->insertText(xy);
  EXPECT_EQ(textOf(), "XYa");
  EXPECT_EQ(t->getCursor(), 2);
}

TEST_F(C2DTextObject, TextIsUtf8BothWays) {
  auto* t = make<c2dTextObject>();
  const struct {
    const char* in;
    const char* out;
    U32 units;
  } cases[] = {{"\xC3\xA9", "\xC3\xA9", 1},                       // é
               {"\xE6\xBC\xA2\xE5\xAD\x97", "\xE6\xBC\xA2\xE5\xAD\x97", 2},  // two CJK characters
               {"a\xFF" "b", "a\xEF\xBF\xBD" "b", 3}};             // a bad byte becomes U+FFFD
  for (const auto& c : cases) {
    t->setDataField(StringTable->insert("text"), nullptr, c.in);
    EXPECT_EQ(t->getCharCount(), c.units);
    EXPECT_STREQ(t->getDataField(StringTable->insert("text"), nullptr), c.out);
    // Written back, it stays the same.
    t->setDataField(StringTable->insert("text"), nullptr, c.out);
    EXPECT_STREQ(t->getDataField(StringTable->insert("text"), nullptr), c.out);
  }
}

TEST_F(C2DTextObject, CloneCopiesTextFontAndSizes) {
  auto* t = text("DejaVu Sans", 12, "Copy me");
  ASSERT_TRUE(t->addFontSize(30));
  t->setTextAlign(c2dTextObject::Center);
  t->setLineSpacing(2.0f);
  c2dSceneObject* copy = t->cloneWithBehaviors();
  auto* c = dynamic_cast<c2dTextObject*>(copy);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->getText().getPtr8(), "Copy me");
  EXPECT_STREQ(c->getFontName(), "DejaVu Sans");
  EXPECT_STREQ(c->getFontSizesText(), "12 30");
  EXPECT_EQ(c->getTextAlign(), c2dTextObject::Center);
  EXPECT_EQ(c->getLineSpacing(), 2.0f);
  EXPECT_EQ(c->getLineHeight(), t->getLineHeight());
  EXPECT_EQ(c->getAspectRatio(), t->getAspectRatio());
  EXPECT_TRUE(c->getLayoutDirty());
}

}  // namespace c2dTextObjectTest
