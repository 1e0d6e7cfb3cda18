// What the text control, the grid, the text list and the bitmap control
// draw, read through the recording GL table: the bound variable followed
// each frame, the grid's default cells and pinned header strip, the text
// list's highlight box and colours per row state, and the tiles of a
// wrapped picture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiArrayCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiControlsDrawTest {
using namespace corvex::test;

// The cases run in order on one label. The first differs from the start text only in letter case
// and must still count as a change. The last empties the variable, and the label keeps "ABd" from
// the case before it.
TEST_F(ControlsDraw, TextControlFollowsItsVariableExactly) {
  Con::setVariable("$CaseVar", "abc");
  Con::evaluate("new GuiTextCtrl(Label) { profile = \"PlainProfile\"; variable = \"$CaseVar\"; };");
  auto* label = object<GuiTextCtrl>("Label");
  content->addObject(label);
  EXPECT_STREQ(label->getText(), "abc");
  struct Case {
    const char* value;
    const char* shown;
  } cases[] = {{"ABC", "ABC"}, {"ABd", "ABd"}, {"", "ABd"}};
  // The label is compared only after preRender, the step in which it picks up the variable's new
  // value.
  for (const Case& c : cases) {
    Con::setVariable("$CaseVar", c.value);
    content->preRender();
    EXPECT_STREQ(label->getText(), c.shown) << c.value;
  }
}

// The grid is 2 columns of 20 by 6 rows of 10 under a header 5 high, so 65 pixels tall in a view
// of 30, and scrolling has room to move it.
TEST_F(ControlsDraw, GridDefaultCellsAndPinnedHeader) {
  pieceProfile("HeaderProfile", 0, "border = 1; borderColor = \"9 8 7 255\";");
  GuiScrollCtrl* scroll = nullptr;
  Con::evaluate("new GuiScrollCtrl(Scroll) { profile = \"PlainProfile\"; position = \"100 50\"; extent = \"40 30\";"
                " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; };"
                "new GuiArrayCtrl(Grid) { profile = \"HeaderProfile\"; };");
  scroll = object<GuiScrollCtrl>("Scroll");
  auto* grid = object<GuiArrayCtrl>("Grid");
  content->addObject(scroll);
  scroll->addObject(grid);
  grid->setCellSizeDirect({20, 10});
  grid->setHeaderDim({0, 5});
  grid->setSize({2, 6});
  grid->selectCell(1, 1);
  const RectI view(100, 50, 40, 30);
  // Writes a rectangle in the text form of fills(), with the far corner as position plus extent:
  // colour 9,8,7 at (100, 50) sized 40 x 5 gives "9,8,7: 100,50-140,55".
  auto rect = [](const char* colour, Point2I at, Point2I ext) {
    return std::string(colour) + ": " + std::to_string(at.x) + "," + std::to_string(at.y) + "-" +
           std::to_string(at.x + ext.x) + "," + std::to_string(at.y + ext.y);
  };

  rec->clear();
  Point2I g = grid->localToGlobalCoord({0, 0});
  grid->onRender(g, view);
  Lines f = fills();
  // The strip plus three rows of two cells: rows start 5, 15 and 25 pixels down, and the third is
  // still partly inside the 30-pixel view.
  ASSERT_GE(f.size(), 7u);
  EXPECT_EQ(f[0], rect("9,8,7", {g.x, 50}, {40, 5}));  // the header strip, at the scroll area's top
  // Cell (x, y): red for odd x, green for odd y, blue for odd x + y; the
  // selected cell (1, 1) red.
  EXPECT_EQ(f[1], rect("0,0,0", {g.x, g.y + 5}, {20, 10}));
  EXPECT_EQ(f[2], rect("255,0,255", {g.x + 20, g.y + 5}, {20, 10}));
  EXPECT_EQ(f[3], rect("0,255,255", {g.x, g.y + 15}, {20, 10}));
  EXPECT_EQ(f[4], rect("255,0,0", {g.x + 20, g.y + 15}, {20, 10}));

  // Scrolled down by 30: the strip stays at the top of the scroll area and
  // the first rows, now above it, are not drawn.
  scroll->scrollTo(0, 30);
  rec->clear();
  // Scrolling moves the grid itself, so its global origin has to be read again before it is passed
  // to onRender.
  g = grid->localToGlobalCoord({0, 0});
  ASSERT_LT(g.y, 50 - 20);
  grid->onRender(g, view);
  f = fills();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f[0], rect("9,8,7", {g.x, 50}, {40, 5}));
  // First row expected to be drawn. With the grid's top at y = 20 the cells begin at 25, so 25 /
  // 10 - 1 + 1 = 2: row 2 spans 45 to 55 and crosses the view's top at 50. When the division
  // leaves no remainder, the row whose bottom edge just touches 50 is the one expected.
  const S32 firstRow = (50 - (g.y + 5)) / 10 - 1 + ((50 - (g.y + 5)) % 10 ? 1 : 0);
  EXPECT_EQ(f[1], rect(firstRow % 2 ? "0,255,255" : "0,0,0", {g.x, g.y + 5 + firstRow * 10}, {20, 10}));
}

TEST_F(ControlsDraw, TextListHighlightAndColoursPerRowState) {
  const char* colours =
      "fontColor = \"1 1 1 255\"; fontColorHL = \"2 2 2 255\"; fontColorNA = \"3 3 3 255\";"
      " fillColorHL = \"40 50 60 255\"; borderColorHL = \"70 80 90 255\";";
  // Both passes use the same rows; the flag changes only whether hovering draws a box. The
  // highlight font colour appears on hover either way, and an inactive row takes fontColorNA
  // without a box even when selected and hovered.
  for (bool mouseOverSelected : {false, true}) {
    SCOPED_TRACE(mouseOverSelected);
    std::string fields = std::string(colours) + (mouseOverSelected ? " mouseOverSelected = 1;" : "");
    std::string name = std::string("ListProfile") + (mouseOverSelected ? "1" : "0");
    pieceProfile(name.c_str(), 0, fields.c_str());
    Con::evaluatef("new GuiTextListCtrl(List) { profile = \"%s\"; fitParentWidth = 0; };", name.c_str());
    auto* l = object<GuiTextListCtrl>("List");
    content->addObject(l);
    l->addEntry(1, "one");
    l->addEntry(2, "two");
    const Point2I cs = l->getCellDim();
    struct Case {
      bool active, selected, over;
      bool box;
      ColorI colour;
    } cases[] = {
        {true, false, false, false, {1, 1, 1, 255}},
        {true, true, false, true, {2, 2, 2, 255}},
        {true, false, true, mouseOverSelected, {2, 2, 2, 255}},
        {false, true, true, false, {3, 3, 3, 255}},
    };
    for (const Case& c : cases) {
      // The 1 is the entry's id, while the render call below names the same entry by its cell, row
      // 0.
      l->setEntryActive(1, c.active);
      rec->clear();
      l->onRenderCell({10, 20}, {0, 0}, c.selected, c.over);
      ColorI mod;
      // The text colour is set as the modulation colour and stays set after the cell is drawn, so
      // it can be read back here.
      qglGetModulationColorI(&mod);
      EXPECT_EQ(mod, c.colour) << c.active << c.selected << c.over;
      // The box is as wide as the cell but reaches one pixel above and below it: drawn at y = 20,
      // a cell 12 high gives 19 to 33.
      const std::string box = "40,50,60: 10,19-" + std::to_string(10 + cs.x) + "," + std::to_string(21 + cs.y);
      EXPECT_EQ(fills(), c.box ? Lines{box} : Lines{}) << c.active << c.selected << c.over;
    }
    // Frees the name List, so the next pass finds its own control under it.
    l->deleteObject();
  }
}

TEST_F(ControlsDraw, TextListHiddenColumnIsNotDrawn) {
  // The offset -1 hides the middle column, which would hold "bb" of the tab-separated entry below.
  Con::evaluate("new GuiTextListCtrl(List) { profile = \"PlainProfile\"; columns = \"0 -1 100\"; };");
  auto* l = object<GuiTextListCtrl>("List");
  content->addObject(l);
  l->addEntry(1, "a\tbb\tc");
  // Glyphs are batched until a flush. This one gets rid of pending ones before the recorder is
  // cleared; the one after the cell forces its glyphs out so that they are counted.
  qglFlushBitmaps();
  gVerts.clear();
  rec->clear();
  l->onRenderCell({0, 0}, {0, 0}, false, false);
  qglFlushBitmaps();
  // Glyph quads of "a" and "c" only: two, not four.
  int glyphs = 0;
  for (const std::string& c : rec->callsTo("glDrawArrays")) {
    int mode, first, count;
    // Four vertices make one glyph; counts are added up because the text may go out in more than
    // one draw call.
    if (sscanf(c.c_str(), "glDrawArrays(%d, %d, %d)", &mode, &first, &count) == 3) glyphs += count / 4;
  }
  EXPECT_EQ(glyphs, 2);
}

TEST_F(ControlsDraw, WrappedBitmapTiles) {
  ASSERT_EQ(runCommand("convert -size 32x32 xc:red PNG24:'" + root + "/tile.png'"), 0);
  Con::evaluate("new GuiBitmapCtrl(Pic) { profile = \"PlainProfile\"; extent = \"100 50\"; wrap = 1; bitmap = \"tile\"; };");
  auto* pic = object<GuiBitmapCtrl>("Pic");
  content->addObject(pic);
  ASSERT_TRUE(pic->getTexture());
  // Half the 32-pixel picture is added to the value: -11 + 16 = 5 and -13 + 16 = 3.
  pic->setValue(-11, -13);  // start point (5, 3)
  EXPECT_EQ(pic->getStartPoint(), Point2I(5, 3));
  // The result is dropped on purpose: the call drains earlier quads, so the next one returns only
  // the tiles.
  quads();
  pic->onRender({0, 0}, RectI(0, 0, 640, 480));
  std::vector<Point2I> q = quads();
  // Columns start at x = -5, 27, 59, 91 and 123, rows at y = -3, 29 and 61. The last of each
  // begins past the 100 x 50 control and is still part of the count.
  ASSERT_EQ(q.size(), 15u);  // 5 columns, 3 rows
  EXPECT_EQ(q.front(), Point2I(-5, -3));
  EXPECT_EQ(q.back(), Point2I(4 * 32 - 5, 2 * 32 - 3));

  // A huge control draws only the tiles that meet the update rectangle.
  pic->resize({0, 0}, {100000, 100000});
  pic->onRender({0, 0}, RectI(64, 64, 64, 64));
  q = quads();
  EXPECT_GE(q.size(), 4u);
  // With the start point still (5, 3), the tiles meeting 64 to 128 begin at 59, 91 and 123 across
  // and at 61, 93 and 125 down, hence nine at most. Covering the whole control would take
  // millions.
  EXPECT_LE(q.size(), 9u);
}

TEST_F(ControlsDraw, BitmapSourceRectOfWidthZeroIsIgnored) {
  ASSERT_EQ(runCommand("convert -size 64x32 xc:blue PNG24:'" + root + "/wide.png'"), 0);
  Con::evaluate("new GuiBitmapCtrl(Pic) { profile = \"PlainProfile\"; extent = \"64 32\"; bitmap = \"wide\";"
                " useSourceRect = 1; sourceRect = \"10 0 0 32\"; };");
  auto* pic = object<GuiBitmapCtrl>("Pic");
  content->addObject(pic);
  quads();
  pic->onRender({0, 0}, RectI(0, 0, 640, 480));
  qglFlushBitmaps();
  ASSERT_EQ(gVerts.size(), 6u);
  // The limits start reversed so that the first vertex replaces them. A cut from x = 10 of the
  // 64-pixel picture would give a lowest u of about 0.16.
  float umin = 1, umax = 0;
  for (const TextVertex& v : gVerts) {
    umin = std::min(umin, v.u);
    umax = std::max(umax, v.u);
  }
  EXPECT_FLOAT_EQ(umin, 0.0f);  // the whole picture, not a cut from x = 10
  EXPECT_GT(umax, 0.9f);
  // The vertices were read directly above, so they are cleared by hand; otherwise the missing
  // picture would seem to have drawn quads.
  gVerts.clear();

  // A picture that does not load shows the outline in borderColor.
  rec->clear();
  Con::evaluate("Pic.setBitmap(\"nothere\");");
  // A failed load also drops the picture shown before, which is what leads to the outline.
  EXPECT_FALSE(pic->getTexture());
  pic->onRender({0, 0}, RectI(0, 0, 640, 480));
  EXPECT_TRUE(quads().empty());
  bool outline = false;
  for (const std::string& c : rec->calls()) outline |= c.rfind("glBegin(", 0) == 0;
  EXPECT_TRUE(outline);
}

// The start point is the value plus half the picture's size, wrapped into 0 to 255. For the
// 64-pixel square, -33 + 32 = -1 becomes 255 and 224 + 32 = 256 becomes 0; without a picture
// nothing is added.
TEST_F(ControlsDraw, BitmapSetValueTable) {
  ASSERT_EQ(runCommand("convert -size 64x64 xc:green PNG24:'" + root + "/square.png'"), 0);
  Con::evaluate("new GuiBitmapCtrl(Pic) { profile = \"PlainProfile\"; extent = \"64 64\"; };");
  auto* pic = object<GuiBitmapCtrl>("Pic");
  content->addObject(pic);
  struct Case {
    const char* bitmap;
    // Kept as text because the values go through the script call, and the last row does not fit 32
    // bits. Its results equal those of the 32-bit limits: wrapping -99999999999999 exactly would
    // give 1, not 0.
    const char* x;
    const char* y;
    Point2I start;
  } cases[] = {
      {"", "-1", "0", {255, 0}},
      {"", "256", "-256", {0, 0}},
      {"square", "0", "0", {32, 32}},
      {"square", "-33", "224", {255, 0}},
      // Extreme values: no overflow, no endless loop.
      {"", "-2147483648", "2147483647", {0, 255}},
      {"square", "2147483647", "-2147483648", {31, 32}},
      {"", "-99999999999999", "99999999999999", {0, 255}},
  };
  for (const Case& c : cases) {
    // The bitmap is set before the value because the start point depends on the picture's size. An
    // empty name removes the picture left by the previous row.
    Con::evaluatef("Pic.setBitmap(\"%s\"); Pic.setValue(\"%s\", \"%s\");", c.bitmap, c.x, c.y);
    EXPECT_EQ(pic->getStartPoint(), c.start) << c.bitmap << " " << c.x << " " << c.y;
  }
}

}  // namespace guiControlsDrawTest
