// The frame set: balanced grids, dividers dragged by mouse events within the
// neighbours' minimum sizes, the cursor over dividers, and bad offsets.
#include "gui/containers/guiFrameCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "platform/platformInput.h"

using corvex::test::SimTest;

namespace {
// Drives a frame set through script calls, fields and mouse events, then compares its offsets and
// child rectangles as short texts. The fixture builds the grid, adds the children in frame order
// and lays them out, and the tests then change that state and read it back. An offset is where a
// cell begins, and the divider takes up the border width just before it. Tables of cases cover
// balancing and dragging, while single tests cover the cursor, resizing, refused input and the
// per-frame details.
std::string frameRectText(const GuiControl* c) {
  return std::to_string(c->getLeft()) + " " + std::to_string(c->getTop()) + " " + std::to_string(c->getWidth()) +
         " " + std::to_string(c->getHeight());
}

std::string offsetsText(const Vector<S32>& v) {
  std::string out;
  for (S32 x : v) out += (out.empty() ? "" : " ") + std::to_string(x);
  return out;
}

// The frame set sits at (10, 20) so that event points (canvas coordinates)
// differ from local ones.
class FrameSetTest : public SimTest {
 protected:
  // A new frame set already has one column and one row, so the loops start at 1. The closing
  // layout call places the children, which are added after the grid is complete.
  GuiFrameSetCtrl* makeFrameSet(S32 cols, S32 rows, S32 childCount, Point2I extent = {400, 300}) {
    frames = make<GuiFrameSetCtrl>();
    frames->resize(Point2I(10, 20), extent);
    for (S32 i = 1; i < cols; ++i) frames->addColumn();
    for (S32 i = 1; i < rows; ++i) frames->addRow();
    for (S32 i = 0; i < childCount; ++i) {
      GuiControl* child = make<GuiControl>();
      frames->addObject(child);
      children.push_back(child);
    }
    frames->computeSizes(false);
    return frames;
  }
  std::vector<std::string> layout() const {
    std::vector<std::string> out;
    for (const GuiControl* c : children) out.push_back(frameRectText(c));
    return out;
  }
  // Turns local coordinates into canvas ones. The 10 and 20 must match the position given to every
  // resize, or the events miss the dividers.
  GuiEvent at(S32 x, S32 y) const {
    GuiEvent e;
    e.mousePoint = Point2I(x + 10, y + 20);
    e.mouseClickCount = 1;
    return e;
  }
  // Goes through the midpoint first, so a divider that added up moves wrongly would end in the
  // wrong place: 200 to 225 to 250 must move it by 50 in total.
  void drag(Point2I from, Point2I to) {
    frames->onMouseDown(at(from.x, from.y));
    frames->onMouseDragged(at((from.x + to.x) / 2, (from.y + to.y) / 2));
    frames->onMouseDragged(at(to.x, to.y));
    frames->onMouseUp(at(to.x, to.y));
  }
  // Keeps level 2 entries only, in the order logged, so tests can match a whole sequence of
  // refusals.
  std::vector<std::string> errors() const {
    std::vector<std::string> out;
    for (const auto& line : capture.entries())
      if (line.level == 2) out.push_back(line.text);
    return out;
  }
  GuiFrameSetCtrl* frames = nullptr;
  // Holds the children in frame order. A test that deletes one must also erase it here, or
  // layout() reads a dead pointer.
  std::vector<GuiControl*> children;
};

struct GridCase {
  const char* name;
  S32 cols, rows, children;
  const char* columns;
  const char* rowOffsets;
  std::vector<std::string> expected;
};

// Balanced offsets come to i * (extent + border) / count, rounded down. With a border of 4, three
// columns in 400 give 404 / 3 = 134 and 808 / 3 = 269. The first child is then 134 - 4 = 130 wide
// and the second 269 - 134 - 4 = 131. A child without a cell is placed at the frame set's far
// corner with its size unchanged.
const GridCase kGrids[] = {
    {"one column", 1, 1, 1, "0", "0", {"0 0 400 300"}},
    {"two columns", 2, 1, 2, "0 202", "0", {"0 0 198 300", "202 0 198 300"}},
    {"three columns", 3, 1, 3, "0 134 269", "0", {"0 0 130 300", "134 0 131 300", "269 0 131 300"}},
    {"two by two", 2, 2, 4, "0 202", "0 152", {"0 0 198 148", "202 0 198 148", "0 152 198 148", "202 152 198 148"}},
    {"children past the grid are out of sight", 2, 1, 3, "0 202", "0",
     {"0 0 198 300", "202 0 198 300", "400 300 64 64"}},
};

class FrameGrid : public FrameSetTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(FrameGrid, BalancesAndFillsCells) {
  const GridCase& tc = GetParam();
  makeFrameSet(tc.cols, tc.rows, tc.children);
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), tc.columns);
  EXPECT_EQ(offsetsText(frames->getRowOffsets()), tc.rowOffsets);
  EXPECT_EQ(layout(), tc.expected);
}

// Test names may hold only letters, digits and underscores, so everything else becomes an
// underscore. Two case names that differ only in punctuation would therefore clash. The cast is
// needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Cases, FrameGrid, ::testing::ValuesIn(kGrids), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

struct DragCase {
  const char* name;
  S32 cols, rows;
  // Script-side setup on the frame set, as method calls "name a b c".
  std::vector<std::vector<const char*>> setup;
  Point2I from, to;
  const char* columns;
  const char* rowOffsets;
};

// The distance from the press to the offset is kept: pressing at 200 with the offset at 202 and
// releasing at 250 gives 252. A minimum width of 100 on the right stops the offset at 400 - 100 =
// 300, and 150 on the left stops it at 150 + 4 = 154. In the case of three rows, frame 4 is the
// left cell of the last row, so it touches the column divider but not the first row divider, and
// only the row moves, to 40 + 2 = 42.
const DragCase kDrags[] = {
    {"column follows the pointer", 2, 1, {}, {200, 150}, {250, 40}, "0 252", "0"},
    {"grab point on the divider is kept", 2, 1, {}, {198, 150}, {100, 150}, "0 104", "0"},
    {"stops at the right frame's minimum width", 2, 1, {{"frameMinExtent", "1", "100", "0"}}, {200, 10}, {390, 10},
     "0 300", "0"},
    {"stops at the left frame's minimum width", 2, 1, {{"frameMinExtent", "0", "150", "0"}}, {200, 10}, {5, 10},
     "0 154", "0"},
    {"fixed frame keeps the divider", 2, 1, {{"frameMovable", "0", "alwaysOff"}}, {200, 10}, {300, 10}, "0 202", "0"},
    {"unknown state text changes nothing", 2, 1, {{"frameMovable", "0", "ALWAYSOFF"}}, {200, 10}, {300, 10}, "0 302",
     "0"},
    {"row follows the pointer", 1, 2, {}, {100, 150}, {100, 60}, "0", "0 62"},
    {"crossing moves both", 2, 2, {}, {200, 150}, {100, 100}, "0 102", "0 102"},
    {"a fixed frame beside the crossing blocks both", 2, 2, {{"frameMovable", "0", "alwaysOff"}}, {200, 150},
     {100, 100}, "0 202", "0 152"},
    {"crossing with fixed frames in other rows moves the row", 2, 3, {{"frameMovable", "4", "alwaysOff"}},
     {200, 99}, {100, 40}, "0 202", "0 42 202"},
    {"press off the dividers does nothing", 2, 1, {}, {100, 150}, {250, 150}, "0 202", "0"},
    {"borderMovable alwaysOff ignores the press", 2, 1, {{"setFieldByName", "borderMovable", "alwaysOff"}},
     {200, 150}, {250, 150}, "0 202", "0"},
    {"borderEnable alwaysOff ignores the press", 2, 1, {{"setFieldByName", "borderEnable", "alwaysOff"}},
     {200, 150}, {250, 150}, "0 202", "0"},
};

class FrameDrag : public FrameSetTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(FrameDrag, MovesDividersWithinLimits) {
  const DragCase& tc = GetParam();
  makeFrameSet(tc.cols, tc.rows, tc.cols * tc.rows);
  for (const auto& step : tc.setup) {
    // The name has to be tested before the size, since a field step also has three strings. For
    // the other steps the size counts the method name, so 3 means two arguments and 4 means three.
    if (std::string(step[0]) == "setFieldByName") frames->setFieldByName(step[1], step[2]);
    else if (step.size() == 3) call(frames, step[0], step[1], step[2]);
    else call(frames, step[0], step[1], step[2], step[3]);
  }
  drag(tc.from, tc.to);
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), tc.columns);
  EXPECT_EQ(offsetsText(frames->getRowOffsets()), tc.rowOffsets);
  // The release must clear the region taken at the press, or later moves would still count as a
  // drag.
  EXPECT_EQ(frames->getCurHitRegion(), GuiFrameSetCtrl::NONE);
  // The children follow the dividers.
  EXPECT_EQ(children[0]->getWidth(), frames->getColumnCount() > 1 ? frames->getColumnOffsets()[1] - 4 : 400);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameDrag, ::testing::ValuesIn(kDrags), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(FrameSetTest, HitRegions) {
  makeFrameSet(2, 2, 0);
  // The divider covers x from 198 up to but not including the offset 202, which is already part of
  // the right cell. Rows work the same way, from 148 to 151.
  EXPECT_EQ(frames->findHitRegion({198, 10}), GuiFrameSetCtrl::VERTICAL_DIVIDER);
  EXPECT_EQ(frames->findHitRegion({201, 10}), GuiFrameSetCtrl::VERTICAL_DIVIDER);
  EXPECT_EQ(frames->findHitRegion({202, 10}), GuiFrameSetCtrl::NONE);
  EXPECT_EQ(frames->findHitRegion({197, 10}), GuiFrameSetCtrl::NONE);
  EXPECT_EQ(frames->findHitRegion({10, 148}), GuiFrameSetCtrl::HORIZONTAL_DIVIDER);
  EXPECT_EQ(frames->findHitRegion({200, 150}), GuiFrameSetCtrl::DIVIDER_INTERSECTION);
  // The extent is exclusive, so y = 300 lies outside although x is on a divider.
  EXPECT_EQ(frames->findHitRegion({200, 300}), GuiFrameSetCtrl::NONE);
}

TEST_F(FrameSetTest, CursorOverDividers) {
  makeFrameSet(2, 2, 0);
  // The depth is taken as a baseline because the stack is shared by the platform, and only the
  // change from it matters.
  const U32 depth = Platform::getCursorStackDepth();
  GuiCursor* cursor = nullptr;
  bool show = true;
  frames->getCursor(cursor, show, at(200, 10));
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorResizeVert);
  frames->getCursor(cursor, show, at(199, 20));  // the same cursor is not pushed twice
  EXPECT_EQ(Platform::getCursorStackDepth(), depth + 1);
  frames->getCursor(cursor, show, at(10, 150));
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorResizeHorz);
  frames->getCursor(cursor, show, at(200, 150));
  EXPECT_EQ(Platform::getCurrentCursorId(), CursorResizeAll);
  // Moving from one divider kind to another replaces the pushed cursor. If each change added one,
  // a single pop on leaving could not restore the depth.
  EXPECT_EQ(Platform::getCursorStackDepth(), depth + 1);
  frames->getCursor(cursor, show, at(50, 50));
  EXPECT_EQ(Platform::getCursorStackDepth(), depth);
  // This static holds the id of the pushed cursor, and -1 means none, so it must be reset together
  // with the pop.
  EXPECT_EQ(GuiControl::smPlatformCursorId, -1);
}

TEST_F(FrameSetTest, ResizeBalancesOrScales) {
  makeFrameSet(2, 1, 2);
  // An uneven offset is needed here, since a balanced one would come out the same whether it was
  // spread again or scaled.
  ASSERT_TRUE(frames->setColumnOffset(1, 100));
  frames->resize(Point2I(10, 20), Point2I(800, 300));
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 402");

  // With this field on, a resize scales the offsets instead of spreading them evenly: 100 * 400 /
  // 800 = 50. With it off, as above, the 100 is dropped for 804 / 2 = 402.
  frames->setFieldByName("autoBalance", "1");
  ASSERT_TRUE(frames->setColumnOffset(1, 100));
  frames->resize(Point2I(10, 20), Point2I(400, 300));
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 50");
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 46 300", "50 0 350 300"}));
}

TEST_F(FrameSetTest, OffsetMethodsRefuseBadIndexesAndOffsets) {
  makeFrameSet(3, 1, 3);
  // A refused read returns 0, which is also the true offset of column 0, so only the logged error
  // tells the two apart.
  EXPECT_EQ(call(frames, "getColumnOffset", "3"), "0");
  EXPECT_EQ(call(frames, "getColumnOffset", "-1"), "0");
  EXPECT_EQ(call(frames, "getRowOffset", "1"), "0");
  EXPECT_EQ(call(frames, "getColumnOffset", "2"), "269");
  call(frames, "setColumnOffset", "3", "10");
  call(frames, "setColumnOffset", "1", "-5");
  call(frames, "setColumnOffset", "1", "300");  // past the next column
  call(frames, "setColumnOffset", "2", "401");  // past the right edge
  call(frames, "setRowOffset", "0", "-1");
  EXPECT_EQ(errors(), (std::vector<std::string>{"Column index out of range", "Column index out of range",
                                               "Row index out of range", "Column index out of range",
                                               "Invalid column offset", "Invalid column offset",
                                               "Invalid column offset", "Invalid row offset"}));
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 134 269");
  call(frames, "setColumnOffset", "1", "200");
  // The setter lays the children out itself; no computeSizes call comes between. The middle child
  // is now 269 - 200 - 4 = 65 wide.
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 196 300", "200 0 65 300", "269 0 131 300"}));
}

TEST_F(FrameSetTest, BadOffsetListIsSpreadEvenly) {
  makeFrameSet(3, 1, 3);
  // One list for each broken rule: offsets out of order, a negative offset, and one past the width
  // of 400.
  for (const char* bad : {"0 300 100", "0 -4 100", "0 100 500"}) {
    capture.clear();
    frames->setFieldByName("columns", bad);
    // The layout finds the bad list, reports it once and stores the even spread in its place.
    frames->computeSizes(false);
    EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 134 269") << bad;
    EXPECT_EQ(linesWith("invalid column offsets").size(), 1u) << bad;
    EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 130 300", "134 0 131 300", "269 0 131 300"}));
  }
}

TEST_F(FrameSetTest, MinimumWidthsPullTheLastColumnsBack) {
  makeFrameSet(3, 1, 3);
  call(frames, "frameMinExtent", "2", "300", "0");
  frames->computeSizes(false);
  // The last offset is pulled from 269 to 400 - 300 = 100. That would leave it before the middle
  // one at 134, so the middle one moves back too.
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 92 100");
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 88 300", "92 0 8 300", "100 0 300 300"}));

  // Wider than the frame set: the offsets stop at the left edge and stay in
  // order, so the next layout finds nothing to mend.
  call(frames, "frameMinExtent", "2", "500", "0");
  frames->computeSizes(false);
  frames->computeSizes(false);
  // 400 - 500 would be -100, which stops at 0. Equal offsets count as being in order, so the
  // second layout logs nothing.
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 0 0");
  EXPECT_TRUE(errors().empty());
}

TEST_F(FrameSetTest, NegativeBorderWidthBecomesZero) {
  makeFrameSet(2, 1, 2);
  frames->setFieldByName("borderWidth", "-6");
  frames->resize(Point2I(10, 20), Point2I(300, 100));
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 150");
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 150 100", "150 0 150 100"}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"GuiFrameSetCtrl - borderWidth -6 is negative, using 0"}));
  // The corrected value is written back to the field, so script reads the width that is really in
  // use.
  EXPECT_EQ(std::string(frames->getDataField(StringTable->insert("borderWidth"), nullptr)), "0");
}

TEST_F(FrameSetTest, NoColumnsLeftKeepsOneCell) {
  makeFrameSet(2, 1, 2);
  call(frames, "removeColumn");
  call(frames, "removeColumn");
  EXPECT_EQ(call(frames, "getColumnCount"), "0");
  // The count is already 0, so this call changes nothing and only logs the message.
  call(frames, "removeColumn");
  // linesWith puts the level before the text, hence the leading 2.
  EXPECT_EQ(linesWith("No columns"), (std::vector<std::string>{"2 No columns exist to remove"}));
  // Laid out as one column: the first child fills the frame set.
  frames->resize(Point2I(10, 20), Point2I(300, 200));
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 300 200", "300 200 64 64"}));
  EXPECT_EQ(frames->findHitRegion({150, 100}), GuiFrameSetCtrl::NONE);
  call(frames, "addColumn");
  call(frames, "addColumn");
  // Both columns have to be added again because the count really was 0. The offsets are balanced
  // by addColumn itself, 304 / 2 = 152.
  EXPECT_EQ(offsetsText(frames->getColumnOffsets()), "0 152");

  call(frames, "removeRow");
  call(frames, "removeRow");
  EXPECT_EQ(linesWith("No rows"), (std::vector<std::string>{"2 No rows exist to remove"}));
  frames->resize(Point2I(10, 20), Point2I(300, 100));
  // With no rows left the cells still take the full height, just as with no columns they take the
  // full width.
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 148 100", "152 0 148 100"}));
}

TEST_F(FrameSetTest, RemovedChildTakesItsDetail) {
  makeFrameSet(2, 1, 3);
  // The negative minimum height is stored as 0, while the width of 120 is kept.
  call(frames, "frameMinExtent", "1", "120", "-3");
  ASSERT_NE(frames->getFrameDetail(1), nullptr);
  EXPECT_EQ(frames->getFrameDetail(1)->minExtent, Point2I(120, 0));
  children[0]->deleteObject();
  children.erase(children.begin());
  // The former second child is now frame 0 and keeps its own detail.
  EXPECT_EQ(frames->getFrameDetail(0)->minExtent, Point2I(120, 0));
  // Two children remain, so index 2 is past the end and gives null, not a new detail.
  EXPECT_EQ(frames->getFrameDetail(2), nullptr);
  // Moves the second child ahead of the first, which pushes the child with the 120 minimum to
  // index 1. Its detail must move with it, or the minimum would apply to the wrong frame.
  frames->reOrder(children[1], children[0]);
  EXPECT_EQ(frames->getFrameDetail(1)->minExtent, Point2I(120, 0));
}
}  // namespace
