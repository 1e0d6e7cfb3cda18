// The tree view drawn in a real window on the test's own X server
// (tests/gui/controls/Tests.cmake runs each case on a fresh Xvfb), pixels read
// from the back buffer before the swap: the selected row's text box in
// fillColorHL, the hovered row's in fontColorNA, and rows without either.
#include <gtest/gtest.h>

#include <string>

#include "core/resManager.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "platformLinux/fontTestUtil.h"
#include "testUtil.h"

// Last: it brings Xlib, which defines names that other headers use.
#include "gui/canvas/canvasUnderX.h"
#include <SDL2/SDL_syswm.h>

namespace guiTreeViewXvfbTest {
using namespace corvex::test;

const RGB kSelected{0, 0, 200}, kHover{200, 0, 0};

class TreeViewUnderX : public CanvasUnderX {
 protected:
  void SetUp() override {
    CanvasUnderX::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fonts = std::make_unique<PinnedFonts>();
    dir = makeTempDir("treeviewxvfb");
    // Thirteen 16 x 16 glyph pieces on magenta.
    std::string cmd = "convert -size 221x18 xc:magenta +antialias";
    for (int i = 0; i < 13; i++)
      cmd += " -fill 'rgb(" + std::to_string(i * 10) + ",120,40)' -draw 'rectangle " + std::to_string(i * 17) +
             ",1 " + std::to_string(i * 17 + 15) + ",16'";
    cmd += " PNG24:'" + dir + "/treeglyphs.png'";
    ASSERT_EQ(runCommand(cmd), 0);
    ResourceManager->addPath(dir.c_str());
    eval("new GuiControlProfile(ScreenProfile) { border = 5; fillColor = \"20 20 20 255\";"
         "  borderColor = \"20 20 20 255\"; modal = true; };"
         "new GuiControl(Screen) { profile = ScreenProfile; extent = \"640 480\"; };"
         "Canvas.setContent(Screen);"
         "Canvas.setCursorPos(630, 470);");
    Con::evaluatef(
        "new GuiControlProfile(TreeXProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; modal = true;"
        "  canKeyFocus = true; bitmap = \"%s/treeglyphs\"; fillColorHL = \"0 0 200 255\";"
        "  fontColorNA = \"200 0 0 255\"; fontColor = \"255 255 255 255\"; fontColorSEL = \"255 255 255 255\"; };"
        "new GuiScrollCtrl(TreeScroll) { profile = ScreenProfile; position = \"40 40\"; extent = \"400 400\";"
        "  hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; childMargin = \"0 0\"; };"
        "new GuiTreeViewCtrl(TreeX) { profile = TreeXProfile; itemHeight = 20; };"
        "Screen.add(TreeScroll); TreeScroll.add(TreeX);",
        dir.c_str());
    ASSERT_TRUE(Sim::findObject("TreeX", tree));
    ASSERT_TRUE(tree->isAwake());
  }
  void TearDown() override {
    CanvasUnderX::TearDown();
    fonts.reset();
    if (!dir.empty()) removeTree(dir);
  }
  void moveTo(S32 x, S32 y) {
    MouseMoveEvent e;
    e.xPos = x;
    e.yPos = y;
    canvas->processMouseMoveEvent(e);
  }
  // How many pixels of the colour the row's top line (one below the row's
  // top, above the text) holds across the tree.
  S32 countInRow(S32 row, const RGB& colour) {
    const Point2I at = tree->localToGlobalCoord(Point2I(0, row * 20 + 1));
    S32 n = 0;
    for (S32 x = at.x; x < at.x + 300; x++) n += pixel(x, at.y, false) == colour;
    return n;
  }
  std::string dir;
  GuiTreeViewCtrl* tree = nullptr;
  std::unique_ptr<PinnedFonts> fonts;
};

TEST_F(TreeViewUnderX, SelectedAndHoverFills) {
  eval("$ta = TreeX.insertItem(0, \"alpha\"); $tb = TreeX.insertItem(0, \"beta\");"
       "$tc = TreeX.insertItem(0, \"gamma\"); TreeX.buildVisibleTree();"
       "TreeX.selectItem($tb);");
  ASSERT_EQ(tree->getVisibleItems().size(), 3u);
  pixel(0, 0);
  // The selected row's text box is filled; the others are not.
  EXPECT_GT(countInRow(1, kSelected), 20);
  EXPECT_EQ(countInRow(0, kSelected), 0);
  EXPECT_EQ(countInRow(2, kSelected), 0);
  EXPECT_EQ(countInRow(2, kHover), 0);

  // The pointer on gamma's text: its box in the hover colour; beta stays.
  const Point2I text = tree->localToGlobalCoord(Point2I(30, 2 * 20 + 10));
  moveTo(text.x, text.y);
  pixel(0, 0);
  EXPECT_GT(countInRow(2, kHover), 20);
  EXPECT_GT(countInRow(1, kSelected), 20);
  EXPECT_EQ(countInRow(1, kHover), 0);
  // Off the tree: no hover.
  moveTo(600, 460);
  pixel(0, 0);
  EXPECT_EQ(countInRow(2, kHover), 0);
  EXPECT_GT(countInRow(1, kSelected), 20);
}

}  // namespace guiTreeViewXvfbTest
