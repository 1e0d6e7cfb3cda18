// The cell grid and the text list driven through the canvas without a
// window: hit tests, mouse-over update regions, double clicks, the key
// tables with their page size and scroll deltas, and callbacks that delete
// the control or empty the list.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiArrayCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "platform/platform.h"

namespace guiGridListTest {
using namespace corvex::test;

// Reads the canvas's pending update rectangle.
struct CanvasPeek : GuiCanvas {
  static RectI GuiCanvas::*cur() { return &CanvasPeek::mCurUpdateRect; }
};

class GridList : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    pieceProfile("GridProfile", 0, "canKeyFocus = 1;");
    Con::setVariable("$log", "");
    Con::evaluate(
        "function GridCb::onSelect(%this, %a, %b) { $log = $log @ \"sel \" @ %a @ \",\" @ %b @ \";\"; }"
        "function GridCb::onRightMouseDown(%this, %x, %y, %m) { $log = $log @ \"right \" @ %x @ \",\" @ %y @ \" \" @ %m @ \";\"; }"
        "function GridCb::onDeleteKey(%this, %id) { $log = $log @ \"delete \" @ %id @ \";\"; }");
    canvas->setDoubleClickTime(500);
  }
  static std::string takeLog() {
    std::string s = Con::getVariable("$log");
    Con::setVariable("$log", "");
    return s;
  }
  // A grid of `cells` (columns, rows) at `pos` in `parent`.
  GuiArrayCtrl* grid(GuiControl* parent, Point2I pos, Point2I cells, Point2I cellSize, Point2I header) {
    Con::evaluatef(
        "new GuiArrayCtrl(Grid) { class = \"GridCb\"; profile = \"GridProfile\"; position = \"%d %d\";"
        " Command = \"$log = $log @ \\\"cmd;\\\";\"; AltCommand = \"$log = $log @ \\\"alt;\\\";\"; };",
        pos.x, pos.y);
    auto* g = object<GuiArrayCtrl>("Grid");
    g->setCellSizeDirect(cellSize);
    g->setHeaderDim(header);
    g->setSize(cells);
    parent->addObject(g);
    return g;
  }
  GuiScrollCtrl* scroll(Point2I pos, Point2I ext) {
    Con::evaluatef("new GuiScrollCtrl(Scroll) { profile = \"PlainProfile\"; position = \"%d %d\"; extent = \"%d %d\";"
                   " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\"; };",
                   pos.x, pos.y, ext.x, ext.y);
    auto* s = object<GuiScrollCtrl>("Scroll");
    content->addObject(s);
    return s;
  }
  GuiTextListCtrl* list(GuiControl* parent, int rows) {
    Con::evaluate(
        "new GuiTextListCtrl(List) { class = \"GridCb\"; profile = \"GridProfile\";"
        " AltCommand = \"$log = $log @ \\\"alt;\\\";\"; };");
    auto* l = object<GuiTextListCtrl>("List");
    parent->addObject(l);
    for (int i = 0; i < rows; i++) l->addEntry(100 + i, ("row " + std::to_string(i)).c_str());
    return l;
  }
  void click(S32 x, S32 y) {
    pressAt(x, y);
    releaseAt(x, y);
  }
};

TEST_F(GridList, HitTestWithAndWithoutHeaders) {
  struct Case {
    Point2I header, point, cell;
  } cases[] = {
      {{0, 0}, {10, 20}, {0, 0}},   {{0, 0}, {29, 29}, {0, 0}},   {{0, 0}, {30, 20}, {1, 0}},
      {{0, 0}, {69, 59}, {2, 3}},   {{0, 0}, {9, 19}, {-1, -1}},  {{15, 12}, {10, 20}, {-1, -1}},
      {{15, 12}, {25, 32}, {0, 0}}, {{15, 12}, {45, 42}, {1, 1}}, {{15, 12}, {24, 50}, {-1, 1}},
  };
  for (const Case& c : cases) {
    GuiArrayCtrl* g = grid(content, {10, 20}, {3, 4}, {20, 10}, c.header);
    EXPECT_EQ(g->hitCell(c.point), c.cell) << c.point.x << "," << c.point.y << " header " << c.header.x;
    g->deleteObject();
  }
  // Clicks: a cell selects it; the row header strip selects nothing.
  GuiArrayCtrl* g = grid(content, {10, 20}, {3, 4}, {20, 10}, {15, 12});
  EXPECT_EQ(g->getExtent(), Point2I(75, 52));
  click(46, 43);
  EXPECT_EQ(takeLog(), "sel 1,1;cmd;");
  Platform::advanceTime(600);
  click(15, 43);
  EXPECT_EQ(takeLog(), "");
  EXPECT_EQ(g->getSelectedCell(), Point2I(1, 1));
  // A right click reports the cell and the canvas point.
  moveTo(84, 43);
  canvas->processInputEvent([] {
    InputEvent e = mouseButton(true);
    e.objInst = KEY_BUTTON1;
    return e;
  }());
  EXPECT_EQ(takeLog(), "right 2,1 84 43;");
}

TEST_F(GridList, MouseOverMarksOldAndNewCellsForRedraw) {
  GuiArrayCtrl* g = grid(content, {100, 50}, {2, 5}, {40, 10}, {0, 0});
  moveTo(105, 55);
  EXPECT_EQ(g->getMouseOverCell(), Point2I(0, 0));
  canvas->*CanvasPeek::cur() = RectI(0, 0, 0, 0);
  moveTo(145, 75);  // cell (1, 2)
  EXPECT_EQ(g->getMouseOverCell(), Point2I(1, 2));
  EXPECT_EQ(canvas->*CanvasPeek::cur(), RectI(100, 50, 80, 30));
  // Within the same cell nothing is marked.
  canvas->*CanvasPeek::cur() = RectI(0, 0, 0, 0);
  moveTo(150, 76);
  EXPECT_EQ(canvas->*CanvasPeek::cur(), RectI(0, 0, 0, 0));
  // Leaving the grid marks the old cell and clears the mouse-over cell.
  moveTo(400, 400);
  EXPECT_EQ(g->getMouseOverCell(), Point2I(-1, -1));
  EXPECT_EQ(canvas->*CanvasPeek::cur(), RectI(140, 70, 40, 10));
}

TEST_F(GridList, DoubleClickRunsAltCommandOnlyOnTheSameCell) {
  grid(content, {0, 0}, {2, 2}, {50, 20}, {0, 0});
  click(10, 10);
  click(12, 10);
  EXPECT_EQ(takeLog(), "sel 0,0;cmd;sel 0,0;cmd;alt;");
  Platform::advanceTime(600);
  click(10, 30);
  click(60, 30);  // second click of a double click, on another cell
  EXPECT_EQ(takeLog(), "sel 0,1;cmd;sel 1,1;cmd;");
}

TEST_F(GridList, KeyTableWithPageSize) {
  GuiControl* holder = screen("Holder", plain);
  holder->resize({0, 0}, {100, 200});
  content->addObject(holder);
  GuiArrayCtrl* g = grid(holder, {0, 0}, {1, 100}, {100, 20}, {0, 0});
  g->setFirstResponder();
  ASSERT_TRUE(g->isFirstResponder());
  key(KEY_DOWN, 0);  // nothing selected: the first cell
  EXPECT_EQ(g->getSelectedCell(), Point2I(0, 0));
  key(KEY_PAGE_DOWN, 0);
  EXPECT_EQ(g->getSelectedCell(), Point2I(0, 9));
  key(KEY_END, 0);
  key(KEY_UP, 0);
  key(KEY_PAGE_DOWN, 0);  // stops at the last row
  EXPECT_EQ(g->getSelectedCell(), Point2I(0, 99));
  key(KEY_PAGE_UP, 0);
  EXPECT_EQ(g->getSelectedCell(), Point2I(0, 90));
  key(KEY_HOME, 0);
  key(KEY_LEFT, 0);
  EXPECT_EQ(g->getSelectedCell(), Point2I(0, 0));
  takeLog();

  // Right arrow with nothing selected selects (0, 0).
  g->setSelectedCell({-1, -1});
  key(KEY_RIGHT, 0);
  EXPECT_EQ(takeLog(), "sel 0,0;cmd;");

  // An inactive grid swallows keys: the parent sees none.
  g->setActive(false);
  GuiEvent e;
  e.keyCode = KEY_TAB;
  EXPECT_TRUE(g->onKeyDown(e));
  g->setActive(true);
  EXPECT_FALSE(g->onKeyDown(e));  // an active one passes unknown keys up
  EXPECT_EQ(takeLog(), "");
}

TEST_F(GridList, SelectOutOfRangeClearsWithoutCallback) {
  GuiArrayCtrl* g = grid(content, {0, 0}, {5, 3}, {10, 10}, {0, 0});
  EXPECT_TRUE(g->selectCell(4, 2));
  takeLog();
  EXPECT_FALSE(g->selectCell(5, 0));
  EXPECT_EQ(g->getSelectedCell(), Point2I(-1, -1));
  EXPECT_EQ(takeLog(), "");
}

TEST_F(GridList, TextListKeyTableWithScrollDeltas) {
  GuiScrollCtrl* s = scroll({0, 0}, {200, 100});
  GuiTextListCtrl* l = list(s, 20);
  l->setFirstResponder();
  const S32 h = l->getCellDim().y;
  ASSERT_GT(h, 1);
  // Down with nothing selected names row 0 without onSelect; its column
  // stays -1, so it is not drawn as selected.
  key(KEY_DOWN, 0);
  EXPECT_EQ(l->getSelectedId(), 100);
  EXPECT_EQ(l->getSelectedCell(), Point2I(-1, 0));
  EXPECT_EQ(takeLog(), "");
  EXPECT_EQ(s->getScrollPosition().y, h);
  key(KEY_DOWN, 0);
  EXPECT_EQ(l->getSelectedRow(), 1);
  EXPECT_EQ(s->getScrollPosition().y, 2 * h);
  key(KEY_UP, 0);
  key(KEY_UP, 0);  // at the top: no move, no scroll
  EXPECT_EQ(l->getSelectedRow(), 0);
  EXPECT_EQ(s->getScrollPosition().y, h);
  key(KEY_END, 0);
  EXPECT_EQ(l->getSelectedRow(), 19);
  const S32 view = s->getContentExtent().y;
  EXPECT_EQ(s->getScrollPosition().y, 20 * h - view);
  key(KEY_DOWN, 0);
  EXPECT_EQ(l->getSelectedRow(), 19);
  key(KEY_HOME, 0);
  EXPECT_EQ(l->getSelectedRow(), 0);
  EXPECT_EQ(s->getScrollPosition().y, 0);
  key(KEY_DELETE, 0);
  key(KEY_RETURN, 0);
  EXPECT_EQ(takeLog(), "delete 100;alt;");
  // Page down falls to the grid's table, which selects through onSelect.
  key(KEY_PAGE_DOWN, 0);
  EXPECT_EQ(takeLog(), "sel 100,row 0;");
}

TEST_F(GridList, ScrollSelectionVisibleKeepsRowsClearOfTheHeader) {
  GuiScrollCtrl* s = scroll({0, 0}, {200, 100});
  GuiArrayCtrl* g = grid(s, {0, 0}, {1, 50}, {200, 20}, {0, 20});
  g->selectCell(0, 10);
  // The row's bottom (20 + 11 * 20) is at the scroll area's bottom.
  EXPECT_EQ(s->getScrollPosition().y, 240 - s->getContentExtent().y);
  g->selectCell(0, 3);
  // Its top lies just below the pinned 20-pixel header strip.
  EXPECT_EQ(s->getScrollPosition().y, 3 * 20);
}

// Callbacks that delete the grid or empty the list stop the handler cleanly
// (the sanitizer build checks the memory).
TEST_F(GridList, CallbacksThatDeleteOrClear) {
  struct Case {
    const char* setup;
    bool textList;
    bool doubleClick;
  } cases[] = {
      {"function GridCb::onSelect(%this) { %this.delete(); }", false, false},
      {"function GridCb::onSelect(%this) { %this.delete(); }", true, false},
      {"function GridCb::onSelect(%this) { %this.clear(); }", true, true},
      {"function GridCb::onSelect(%this) {} Grid.Command = \"Grid.delete();\";", false, false},
      {"function GridCb::onSelect(%this) {} List.Command = \"List.delete();\";", true, true},
      {"function GridCb::onSelect(%this) {} List.Command = \"List.clear();\";", true, true},
      {"function GridCb::onSelect(%this) {} Grid.AltCommand = \"Grid.delete();\";", false, true},
      {"function GridCb::onSelect(%this) {} List.AltCommand = \"List.clear();\";", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    if (c.textList) list(content, 5);
    else grid(content, {0, 0}, {2, 5}, {50, 20}, {0, 0});
    Con::evaluate(c.setup);
    Platform::advanceTime(600);
    click(5, 5);
    if (c.doubleClick) click(5, 5);
    if (auto* l = object<GuiTextListCtrl>("List")) {
      EXPECT_LE(l->getSelectedRow(), S32(l->getEntryCount()) - 1);
      l->deleteObject();
    }
    if (auto* g = object<GuiArrayCtrl>("Grid")) g->deleteObject();
  }
}

}  // namespace guiGridListTest
