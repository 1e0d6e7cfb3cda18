// The drop-down selector and the list box drawn in a real window on the
// test's own X server (tests/gui/controls/Tests.cmake runs each case on a
// fresh Xvfb), pixels read from the back buffer before the swap: the closed
// selector's triangle and colour box, the open list's hovered and selected
// rows and colour boxes, and the list box's colour box and selected fill.
#include <gtest/gtest.h>

#include "gui/controls/guiListBoxCtrl.h"
#include "gui/controls/guiPopUpCtrl.h"
#include "platformLinux/fontTestUtil.h"
#include "qgl/gFont.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "gui/canvas/canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

namespace popUpListBoxXvfbTest {
using namespace corvex::test;

const RGB kBlack{0, 0, 0}, kGrey{128, 128, 128}, kRed{255, 0, 0}, kGreen{0, 255, 0};
const RGB kScreen{20, 20, 20}, kClosedFill{0, 0, 200}, kTriangle{255, 255, 0};

class PopUpUnderX : public CanvasUnderX {
 protected:
  void SetUp() override {
    CanvasUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fonts = std::make_unique<PinnedFonts>();
    eval("new GuiControlProfile(ScreenProfile) { border = 5; fillColor = \"20 20 20 255\";"
         "  borderColor = \"20 20 20 255\"; modal = true; };"
         "new GuiControlProfile(PopProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = 1;"
         "  modal = true; textOffset = \"4 0\"; fillColor = \"60 60 60 255\"; fillColorNA = \"0 0 200 255\";"
         "  borderColorNA = \"0 0 200 255\"; fontColor = \"255 255 0 255\"; fontColorNA = \"255 255 255 255\";"
         "  fontColorHL = \"255 255 255 255\"; fontColorSEL = \"255 255 255 255\"; };"
         "new GuiControlProfile(BoxProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true;"
         "  fillColor = \"0 255 0 255\"; fontColor = \"255 255 255 255\"; };"
         "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };"
         "Canvas.setContent(Screen);"
         "Canvas.setCursorPos(600, 450);");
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
  std::unique_ptr<PinnedFonts> fonts;
};

TEST_F(PopUpUnderX, ClosedControlAndOpenList) {
  eval("new GuiPopUpMenuCtrl(Pop) { profile = PopProfile; position = \"100 100\"; extent = \"150 24\"; };"
       "Screen.add(Pop);"
       "Pop.add(\"Red|255|0|0\", 1); Pop.add(\"Green|0|255|0\", 2); Pop.add(\"Plain\", 3);"
       "Pop.setSelected(1, false);");
  GuiPopUpMenuBase* pop = nullptr;
  ASSERT_TRUE(Sim::findObject("Pop", pop));

  // Closed: the 15 x 10 box of the selected entry at the text offset,
  // outlined in black; the triangle near the right edge in fontColor.
  EXPECT_EQ(pixel(104, 107), kBlack);
  EXPECT_EQ(pixel(112, 116, false), kBlack);
  EXPECT_EQ(pixel(118, 112, false), kBlack);
  EXPECT_EQ(pixel(110, 111, false), kRed);
  EXPECT_EQ(pixel(242, 109, false), kTriangle);
  EXPECT_EQ(pixel(240, 108, false), kTriangle);
  EXPECT_EQ(pixel(242, 118, false), kClosedFill);
  EXPECT_EQ(pixel(230, 120, false), kClosedFill);

  // Open below the control: the list's rows start inside the scroll
  // control's one-pixel border.
  eval("Pop.forceOnAction();");
  ASSERT_TRUE(pop->isOpen());
  const S32 rh = S32(pop->getFont()->getHeight()) + 2;
  const S32 top = 125;
  ASSERT_EQ(pop->getOpenList()->localToGlobalCoord(Point2I(0, 0)), Point2I(101, top));
  // Row 0 (selected) grey, with its red box at (105, top + 2).
  EXPECT_EQ(pixel(230, top + rh / 2), kGrey);
  EXPECT_EQ(pixel(105, top + 2, false), kBlack);
  EXPECT_EQ(pixel(112, top + 7, false), kRed);
  // Row 1's box is green; row 2 has none.
  EXPECT_EQ(pixel(112, top + rh + 7, false), kGreen);
  // The hovered row is black, the selected one stays grey.
  moveTo(200, top + 2 * rh + rh / 2);
  EXPECT_EQ(pixel(230, top + 2 * rh + rh / 2), kBlack);
  EXPECT_EQ(pixel(230, top + rh / 2, false), kGrey);
  EXPECT_NE(pixel(230, top + rh + rh / 2, false), kBlack);
  eval("Pop.forceClose();");
}

TEST_F(PopUpUnderX, ListBoxColourBoxAndSelectedFill) {
  eval("new GuiListBoxCtrl(Lb) { profile = BoxProfile; position = \"300 100\"; FitParentWidth = 0; };"
       "Screen.add(Lb);"
       "Lb.addItem(\"one\", \"1 0 0\"); Lb.addItem(\"two\"); Lb.addItem(\"three\", \"2 -1 0.5\");"
       "Lb.setCurSel(1);");
  GuiListBoxCtrl* lb = nullptr;
  ASSERT_TRUE(Sim::findObject("Lb", lb));
  const S32 rh = lb->getItemSize().y;
  const S32 w = lb->getItemSize().x;
  ASSERT_GT(rh, 8);
  // Row 0: a 5 x 5 box at (301, 106) in its colour, outlined one pixel
  // outside in black.
  EXPECT_EQ(pixel(303, 108), kRed);
  EXPECT_EQ(pixel(300, 105, false), kBlack);
  EXPECT_EQ(pixel(306, 111, false), kBlack);
  EXPECT_EQ(pixel(303, 112, false), kScreen);
  // Row 1 is selected: filled with the profile's fillColor.
  EXPECT_EQ(pixel(300 + w - 2, 100 + rh + rh / 2, false), kGreen);
  EXPECT_EQ(pixel(300 + w - 2, 100 + rh / 2, false), kScreen);
  // Components outside 0..1 are held there: (255, 0, 128).
  EXPECT_EQ(pixel(303, 100 + 2 * rh + 8, false), (RGB{255, 0, 128}));
}

}  // namespace popUpListBoxXvfbTest
