// The text edit drawn on a real GL context, read back from the back buffer
// before any swap: a long text scrolled so that the cursor at its end shows
// and its first characters are cut, the selection box, and password masks.
// Needs an X display; Tests.cmake runs each case on its own Xvfb server.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/glWindowUnderX.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace guiTextEditXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;
using RGB = std::vector<int>;

class TextEditUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "text edit");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
    pieceProfile("RedEdit", 0,
                 "canKeyFocus = 1; fontColor = \"255 0 0 255\"; fontColorHL = \"255 255 255 255\";"
                 " fillColorHL = \"0 0 255 255\"; cursorColor = \"0 255 0 255\";");
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }
  GuiTextEditCtrl* makeEdit(const char* name, const char* fields) {
    Con::evaluatef("new GuiTextEditCtrl(%s) { profile = RedEdit; position = \"50 50\"; extent = \"80 24\"; %s };",
                   name, fields);
    auto* e = object<GuiTextEditCtrl>(name);
    EXPECT_TRUE(e);
    if (e) content->addObject(e);
    return e;
  }
  // Draws the content's children as the canvas does (each clipped to its
  // box) on black.
  void draw() {
    qglSetClipRect(RectI(0, 0, kW, kH));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    content->renderChildControls(Point2I(0, 0), RectI(0, 0, kW, kH));
    qglFlushBitmaps();
  }
  // The back buffer's RGB under a rectangle, rows from the top.
  std::vector<RGB> read(const RectI& r) {
    std::vector<U8> rgba(size_t(r.extent.x) * r.extent.y * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.point.x, kH - r.point.y - r.extent.y, r.extent.x, r.extent.y, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    std::vector<RGB> out;
    for (S32 row = r.extent.y - 1; row >= 0; --row)
      for (S32 x = 0; x < r.extent.x; ++x) {
        const U8* p = &rgba[(size_t(row) * r.extent.x + x) * 4];
        out.push_back({p[0], p[1], p[2]});
      }
    return out;
  }
  template <typename Test>
  int count(const RectI& r, Test test) {
    int n = 0;
    for (const RGB& p : read(r)) n += test(p[0], p[1], p[2]) ? 1 : 0;
    return n;
  }
  static bool reddish(int r, int g, int b) { return r > 100 && g < 60 && b < 60; }

  GLWindowUnderX mGL;
  bool mReady = false;
};

TEST_F(TextEditUnderX, LongTextScrollsToShowTheCursorAtItsEnd) {
  auto* e = makeEdit("Long", "");
  ASSERT_TRUE(e);
  e->setText("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  e->setFirstResponder();
  // Show the cursor: more than 500 ms and more than three frames.
  Platform::resetVirtualMilliseconds();
  Platform::advanceTime(1000);
  for (int i = 0; i < 4; i++) content->preRender();
  ASSERT_TRUE(e->isCursorShown());
  draw();
  EXPECT_LT(e->getTextOrigin().x, 50) << "the first characters lie left of the box";
  // Text near the right end of the box, none outside it.
  EXPECT_GT(count(RectI(105, 50, 25, 24), reddish), 10);
  EXPECT_EQ(count(RectI(0, 40, 50, 40), reddish), 0);
  EXPECT_EQ(count(RectI(130, 40, 60, 40), reddish), 0);
  // The cursor line stands inside the box.
  EXPECT_GT(count(RectI(50, 50, 80, 24), [](int r, int g, int b) { return g > 200 && r < 60 && b < 60; }), 5);
  Platform::resetVirtualMilliseconds();

  // Home brings the start back: the origin at the inset.
  key(KEY_HOME, 0);
  draw();
  EXPECT_EQ(e->getTextOrigin().x, 53);
}

TEST_F(TextEditUnderX, SelectionBoxInFillColorHL) {
  auto* e = makeEdit("Sel", "");
  ASSERT_TRUE(e);
  e->setText("abcdef");
  e->setFirstResponder();
  e->setSelection(1, 4);
  draw();
  GFont* font = e->getFont();
  ASSERT_TRUE(font);
  const S32 left = e->getTextOrigin().x + S32(font->getStrWidth("a"));
  const S32 right = e->getTextOrigin().x + S32(font->getStrWidth("abcd"));
  auto blue = [](int r, int g, int b) { return b > 200 && r < 60 && g < 60; };
  EXPECT_EQ(read(RectI(left + 1, 50, 1, 1))[0], (RGB{0, 0, 255}));
  EXPECT_EQ(read(RectI(right - 1, 50 + 24 - 2, 1, 1))[0], (RGB{0, 0, 255}));
  EXPECT_EQ(count(RectI(left, 50 + 23, right - left, 1), blue), 0) << "the box stops one row above the bottom";
  EXPECT_EQ(count(RectI(50, 50, left - 50 - 1, 24), blue), 0);
  // Selected text in fontColorHL over it, the rest in fontColor.
  EXPECT_GT(count(RectI(left, 50, right - left, 24), [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }),
            5);
  EXPECT_EQ(count(RectI(left, 50, right - left, 24), reddish), 0);
  EXPECT_GT(count(RectI(right, 50, 20, 24), reddish), 5);

  // Without focus the selection is dropped.
  e->clearFirstResponder();
  draw();
  EXPECT_EQ(count(RectI(50, 50, 80, 24), blue), 0);
}

TEST_F(TextEditUnderX, PasswordDrawsOneMaskPerCharacter) {
  struct Case {
    const char* mask;
    const char* plain;
  } cases[] = {{"*", "***"}, {"\xE2\x80\xA2", "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    auto* secret = makeEdit("Secret", ("password = 1; passwordMask = \"" + std::string(c.mask) + "\";").c_str());
    ASSERT_TRUE(secret);
    secret->setText("abc");
    draw();
    const std::vector<RGB> masked = read(RectI(50, 50, 80, 24));
    secret->deleteObject();
    auto* plain = makeEdit("Plain", "");
    ASSERT_TRUE(plain);
    plain->setText(c.plain);
    draw();
    EXPECT_GT(count(RectI(50, 50, 80, 24), reddish), 5);
    EXPECT_TRUE(masked == read(RectI(50, 50, 80, 24)));
    plain->deleteObject();
  }
  // A click lands by the width of the mask's first character.
  auto* secret = makeEdit("Secret", "password = 1; passwordMask = \"\xE2\x80\xA2\";");
  ASSERT_TRUE(secret);
  secret->setText("abcdef");
  draw();
  GFont* font = secret->getFont();
  const S32 dot = S32(font->getCharInfo(0x2022).xIncrement);
  ASSERT_GT(dot, 0);
  const Point2I at(secret->getTextOrigin().x + dot * 2 + dot / 2, 60);
  EXPECT_EQ(secret->cursorIndexAtPoint(at), 2);
}

}  // namespace guiTextEditXvfbTest
