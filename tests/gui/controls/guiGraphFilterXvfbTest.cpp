// The graph and the filter curve drawn in a real window on the test's own X
// server, pixels read from the back buffer before the swap: the graph's white
// background at alpha 128 over a known colour and only inside the control,
// and the filter's red squares at its points on a white field.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/controls/guiFilterCtrl.h"
#include "gui/controls/guiGraphCtrl.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "gui/canvas/canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

namespace guiGraphFilterXvfbTest {
using namespace corvex::test;

const RGB kScreen{20, 20, 20}, kRed{255, 0, 0}, kWhite{255, 255, 255};

class GraphFilterUnderX : public CanvasUnderX {
 protected:
  void SetUp() override {
    CanvasUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    eval("new GuiControlProfile(ScreenProfile) { border = 5; fillColor = \"20 20 20 255\";"
         "  borderColor = \"20 20 20 255\"; modal = true; };"
         "new GuiControlProfile(BareProfile) { modal = true; };"
         "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };"
         "Canvas.setContent(Screen);"
         "Canvas.setCursorPos(630, 470);");
  }
  // Each channel within one step of the expected value (blending rounds).
  static bool near(const RGB& got, const RGB& want) {
    for (size_t i = 0; i < 3; i++)
      if (std::abs(got[i] - want[i]) > 1) return false;
    return true;
  }
};

TEST_F(GraphFilterUnderX, GraphBackgroundIsTranslucentWhite) {
  eval("new GuiGraphCtrl(GraphX) { profile = BareProfile; position = \"100 100\"; extent = \"200 100\"; };"
       "Screen.add(GraphX);"
       "GraphX.addDatum(1, 10);");
  // White at alpha 128 over (20, 20, 20): 20 + (255 - 20) x 128 / 255.
  const RGB blended{138, 138, 138};
  EXPECT_TRUE(near(pixel(150, 120), blended)) << pixel(150, 120, false)[0];
  EXPECT_TRUE(near(pixel(101, 101, false), blended));
  EXPECT_TRUE(near(pixel(298, 140, false), blended));
  // Outside the control the screen is untouched.
  EXPECT_EQ(pixel(99, 120, false), kScreen);
  EXPECT_EQ(pixel(150, 201, false), kScreen);
  EXPECT_EQ(pixel(301, 120, false), kScreen);
  // Plot 1's newest sample 10, its maximum, reaches 100 / 1.05 above the
  // bottom in red, at the left edge.
  bool red = false;
  for (S32 x = 99; x <= 101; x++)
    for (S32 y = 104; y <= 106; y++) red |= pixel(x, y, false) == kRed;
  EXPECT_TRUE(red);
}

TEST_F(GraphFilterUnderX, FilterSquaresAtItsPoints) {
  eval("new GuiFilterCtrl(FilterX) { profile = BareProfile; position = \"100 100\"; extent = \"64 44\";"
       "  controlPoints = 7; };"
       "Screen.add(FilterX);");
  // W = 60, H = 40: point k's 5 x 5 square at (100 + trunc(10 k), 100 +
  // trunc(40 - 40 k / 6)), on the identity.
  const S32 xs[] = {0, 10, 20, 30, 40, 50, 60};
  const S32 ys[] = {40, 33, 26, 20, 13, 6, 0};
  pixel(0, 0);
  for (int k = 0; k < 7; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pixel(100 + xs[k] + 2, 100 + ys[k] + 2, false), kRed);
  }
  // Between points, away from the diagonal and the curve: the white field.
  EXPECT_EQ(pixel(110, 130, false), kWhite);
  // A point dragged to the top moves its square there.
  eval("FilterX.setValue(\"0 0 0 1 0 0 0\");");
  pixel(0, 0);
  EXPECT_EQ(pixel(100 + 30 + 2, 100 + 2, false), kRed);
  EXPECT_EQ(pixel(100 + 20 + 2, 100 + 40 + 2, false), kRed) << "the points around it are at 0";
  EXPECT_NE(pixel(100 + 30 + 2, 100 + 20 + 2, false), kRed) << "its old place";
}

}  // namespace guiGraphFilterXvfbTest
