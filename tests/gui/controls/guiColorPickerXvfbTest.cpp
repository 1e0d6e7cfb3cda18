// The colour picker drawn on a real GL context: the colour it picks is the
// pixel its own surface drew under the selector in the same frame, read from
// the back buffer (the front buffer of a frame not yet presented holds
// something else). Needs an X display; Tests.cmake runs each case on its own
// Xvfb server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "draw/glWindowUnderX.h"
#include "gui/controls/guiColorPickerCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/textureManager.h"

namespace guiColorPickerXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;

struct RGB {
  int r, g, b;
  bool operator==(const RGB&) const = default;
};
std::ostream& operator<<(std::ostream& o, const RGB& c) { return o << c.r << " " << c.g << " " << c.b; }

class ColorPickerUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "colour picker");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }
  // One frame as the canvas draws it, on a green no surface shows, left
  // unpresented.
  void draw() {
    qglSetClipRect(RectI(0, 0, kW, kH));
    glClearColor(0.2f, 0.6f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    content->renderChildControls(Point2I(0, 0), RectI(0, 0, kW, kH));
    qglFlushBitmaps();
  }
  // The back buffer at a window point (rows from the top).
  RGB pixel(S32 x, S32 y) {
    U8 rgb[3] = {0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, kH - y - 1, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }
  GLWindowUnderX mGL;
  bool mReady = false;
};

RGB bytes(const ColorF& c) {
  return {int(c.red * 255.0f + 0.5f), int(c.green * 255.0f + 0.5f), int(c.blue * 255.0f + 0.5f)};
}
bool near(const RGB& a, const RGB& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

TEST_F(ColorPickerUnderX, PicksItsOwnPixelUnderTheSelectorInTheSameFrame) {
  // The picker at (20, 30), 140 x 30: its surface starts one pixel in; the
  // selector (x, y) reads window column 21 + x, row 30 + y.
  const struct {
    const char* mode;
    const char* selector;
    RGB roughly;  // what the surface shows there
    int tolerance;
  } cases[] = {
      // Hue bar: segments of 23 pixels from magenta through blue, cyan,
      // green, yellow and red to black.
      {"HorizColor", "1 10", {255, 0, 255}, 30},
      {"HorizColor", "23 3", {0, 0, 255}, 20},
      {"HorizColor", "80 20", {130, 255, 0}, 30},
      {"HorizColor", "137 28", {0, 0, 0}, 20},
      // Brightness rows (white, then the hue range) darkened to the right.
      {"VertBrightnessColor", "1 1", {255, 255, 255}, 30},
      {"VertBrightnessColor", "130 14", {0, 0, 0}, 30},
      {"VertBrightnessColor", "60 25", {60, 0, 0}, 60},
      // White top-left, the base colour (red) top-right, black at the bottom.
      {"BlendColor", "1 1", {255, 255, 255}, 30},
      {"BlendColor", "137 1", {255, 0, 0}, 30},
      {"BlendColor", "70 28", {0, 0, 0}, 20},
      {"BlendColor", "100 10", {190, 50, 50}, 60},
  };
  for (const auto& c : cases) {
    Con::evaluatef("new GuiColorPickerCtrl(Picker) { profile = \"PlainProfile\"; position = \"20 30\";"
                   " DisplayMode = \"%s\"; BaseColor = \"1 0 0 1\"; };",
                   c.mode);
    auto* p = object<GuiColorPickerCtrl>("Picker");
    ASSERT_TRUE(p);
    content->addObject(p);
    call(p, "setSelectorPos", c.selector);
    const Point2I s = p->getSelectorPos();
    draw();
    const RGB own = pixel(21 + s.x, 30 + s.y);
    EXPECT_EQ(bytes(p->getPickColor()), own) << c.mode << " at " << c.selector;
    EXPECT_TRUE(near(own, c.roughly, c.tolerance)) << c.mode << " at " << c.selector << ": " << own;
    EXPECT_FALSE(near(own, {51, 153, 77}, 2)) << c.mode << " at " << c.selector << ": inside the surface";
    p->deleteObject();
  }
}

TEST_F(ColorPickerUnderX, TheSelectorLeavesThePickedPixelOpen) {
  // Selector lines on both sides of the picked pixel, and updateColor reading
  // the same pixel again in a later frame.
  Con::evaluate("new GuiColorPickerCtrl(Picker) { profile = \"PlainProfile\"; position = \"20 30\";"
                " DisplayMode = \"BlendColor\"; BaseColor = \"0 0 1 1\"; };");
  auto* p = object<GuiColorPickerCtrl>("Picker");
  ASSERT_TRUE(p);
  content->addObject(p);
  // Up and to the right, where the base colour tints the surface.
  call(p, "setSelectorPos", "100 8");
  draw();
  const RGB picked = bytes(p->getPickColor());
  EXPECT_EQ(pixel(121, 38), picked);
  const auto whiteish = [](const RGB& c) { return c.r > 180 && c.g > 180 && c.b > 180; };
  EXPECT_TRUE(whiteish(pixel(100, 38)) && whiteish(pixel(140, 38))) << "the selector line through the row";

  // BaseColor changes the surface; nothing is read until updateColor.
  p->setDataField(StringTable->insert("BaseColor"), nullptr, "1 1 0 1");
  draw();
  EXPECT_EQ(bytes(p->getPickColor()), picked);
  call(p, "updateColor");
  draw();
  EXPECT_EQ(bytes(p->getPickColor()), pixel(121, 38));
  EXPECT_NE(bytes(p->getPickColor()), picked);
}

}  // namespace guiColorPickerXvfbTest
