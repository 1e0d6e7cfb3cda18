// The menu bar drawn in a real window on the test's own X server
// (tests/gui/controls/Tests.cmake runs each case on a fresh Xvfb), pixels read
// from the back buffer before the swap: the pressed menu's frame, the open
// drop-down's row under the pointer filled in the highlight colour while the
// others are not filled, and the separator's grey and white lines.
#include <gtest/gtest.h>

#include "gui/controls/guiMenuBar.h"
#include "platformLinux/fontTestUtil.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "gui/canvas/canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

namespace guiMenuBarXvfbTest {
using namespace corvex::test;

const RGB kScreen{20, 20, 20}, kBar{60, 60, 60}, kHighlight{0, 0, 200}, kGrey{128, 128, 128}, kWhite{255, 255, 255};

class MenuBarUnderX : public CanvasUnderX {
 protected:
  void SetUp() override {
    CanvasUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fonts = std::make_unique<PinnedFonts>();
    eval("new GuiControlProfile(ScreenProfile) { border = 5; fillColor = \"20 20 20 255\";"
         "  borderColor = \"20 20 20 255\"; modal = true; };"
         "new GuiControlProfile(MenuXProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = 1;"
         "  modal = true; opaque = true; mouseOverSelected = true; fillColor = \"60 60 60 255\";"
         "  fillColorHL = \"0 0 200 255\"; borderColor = \"60 60 60 255\"; borderColorHL = \"0 0 200 255\";"
         "  fontColor = \"255 255 0 255\"; fontColorHL = \"255 255 255 255\"; };"
         "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };"
         "Canvas.setContent(Screen);"
         "Canvas.setCursorPos(600, 450);"
         "new GuiMenuBar(MbX) { profile = MenuXProfile; position = \"0 0\"; extent = \"640 24\"; };"
         "Screen.add(MbX);"
         "MbX.addMenu(\"File\", 1); MbX.addMenu(\"Edit\", 2);"
         "MbX.addMenuItem(File, \"Open\", 10); MbX.addMenuItem(File, \"Save\", 11);"
         "MbX.addMenuItem(File, \"-\", 12); MbX.addMenuItem(File, \"Quit\", 13);");
    ASSERT_TRUE(Sim::findObject("MbX", bar));
  }
  void TearDown() override {
    CanvasUnderX::TearDown();
    fonts.reset();
  }
  void moveTo(S32 x, S32 y) {
    MouseMoveEvent e;
    e.xPos = x;
    e.yPos = y;
    canvas->processMouseMoveEvent(e);
  }
  void button(bool down) {
    InputEvent e;
    e.deviceType = MouseDeviceType;
    e.objType = SI_BUTTON;
    e.objInst = KEY_BUTTON0;
    e.action = down ? SI_MAKE : SI_BREAK;
    e.fValue = down ? 1.0f : 0.0f;
    canvas->processInputEvent(e);
  }
  GuiMenuBar* bar = nullptr;
  std::unique_ptr<PinnedFonts> fonts;
};

TEST_F(MenuBarUnderX, OpenMenuHighlightsTheRowUnderThePointer) {
  pixel(0, 0);  // lays the bar out
  const RectI file = bar->findMenu("File")->bounds;
  ASSERT_EQ(file.extent.y, 22);
  // The closed bar in its fill colour.
  EXPECT_EQ(pixel(file.point.x + 3, 4), kBar);

  moveTo(file.point.x + file.extent.x / 2, 11);
  button(true);
  button(false);
  GuiMenuTextListCtrl* list = bar->getOpenList();
  ASSERT_TRUE(list);
  // The pressed menu: a frame in the highlight colours, one pixel inside.
  EXPECT_EQ(pixel(file.point.x + 3, 4), kHighlight);
  EXPECT_EQ(pixel(file.point.x, 4, false), kBar);

  const Point2I at = list->localToGlobalCoord(Point2I(0, 0));
  const Point2I cell = list->getCellDim();
  const S32 inRow = at.x + 2;  // left of the text column
  auto rowMiddle = [&](S32 row) { return at.y + row * cell.y + cell.y / 2; };
  // Nothing under the pointer yet: no row is highlighted.
  EXPECT_NE(pixel(inRow, rowMiddle(1)), kHighlight);
  // The pointer on row 1 ("Save"): its fill is the highlight colour; rows
  // 0 and 3 are not filled (the screen shows through; the drop-down's
  // container has no border, so no fill).
  moveTo(at.x + 10, rowMiddle(1));
  EXPECT_EQ(pixel(inRow, rowMiddle(1)), kHighlight);
  EXPECT_EQ(pixel(inRow, rowMiddle(0), false), kScreen);
  EXPECT_EQ(pixel(inRow, rowMiddle(3), false), kScreen);
  // The separator row: grey at half height, white a pixel lower.
  const S32 sepY = at.y + 2 * cell.y + cell.y / 2;
  EXPECT_EQ(pixel(inRow, sepY, false), kGrey);
  EXPECT_EQ(pixel(inRow, sepY + 1, false), kWhite);
  // Moving to row 3 moves the highlight.
  moveTo(at.x + 10, rowMiddle(3));
  EXPECT_EQ(pixel(inRow, rowMiddle(3)), kHighlight);
  EXPECT_EQ(pixel(inRow, rowMiddle(1), false), kScreen);
  // A click outside closes it without a choice; the bar is plain again.
  moveTo(600, 400);
  button(true);
  button(false);
  Sim::advanceTime(1);
  EXPECT_FALSE(bar->getOpenList());
  EXPECT_EQ(pixel(file.point.x + 3, 4), kBar);
}

}  // namespace guiMenuBarXvfbTest
