// Stack and array containers: exact child rectangles for each direction and
// mode, growth and shrinking of the container, and refused settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "gui/containers/guiCtrlArrayCtrl.h"
#include "gui/containers/guiDynamicCtrlArrayCtrl.h"
#include "gui/containers/guiStackCtrl.h"

using corvex::test::SimTest;

namespace {
// Gives "left top width height", so a whole layout compares as a list of strings and a failed
// check prints the rectangles.
std::string stackRectText(const GuiControl* c) {
  return std::to_string(c->getLeft()) + " " + std::to_string(c->getTop()) + " " + std::to_string(c->getWidth()) +
         " " + std::to_string(c->getHeight());
}

// Shared by the stack and array tests below. `children` records the controls in the order the test
// made them, and `layout()` reads them in that order, whatever order the container holds them in.
class ContainerTest : public SimTest {
 protected:
  template <typename T>
  T* makeContainer(Point2I extent) {
    T* c = make<T>();
    c->resize(Point2I(0, 0), extent);
    return c;
  }
  // A child of the given extent, added to the container.
  GuiControl* addChild(GuiControl* parent, Point2I extent, bool visible = true) {
    GuiControl* child = make<GuiControl>();
    // The position (7, 7) is a mark: no layout in these tests puts a child there, so "7 7" in an
    // expected rectangle means that the container left the child alone. It has to be set before
    // the child is added, as adding may lay it out.
    child->resize(Point2I(7, 7), extent);
    // Visibility is also settled before `addObject`, so a hidden child is already hidden when the
    // container first sees it.
    child->setVisible(visible);
    parent->addObject(child);
    children.push_back(child);
    return child;
  }
  std::vector<std::string> layout() const {
    std::vector<std::string> out;
    for (const GuiControl* c : children) out.push_back(stackRectText(c));
    return out;
  }
  // Plain pointers that nothing here drops when a child leaves its container. A removed child
  // therefore still shows up in `layout()`, and a test must not call `layout()` after deleting
  // one.
  std::vector<GuiControl*> children;
};

struct StackCase {
  const char* name;
  const char* type;
  const char* horiz;
  const char* vert;
  S32 padding;
  Point2I extent;
  std::vector<Point2I> childExtents;
  // The test compares this with the child's index, so -1 matches no child and all of them stay
  // visible.
  S32 hidden;  // index of a hidden child, -1 for none
  std::vector<std::string> expected;  // child rectangles in list order
  const char* stackExtent;
};

// Padding follows each visible child, the last one too: 20 + 30 + 40 plus 3 x 5 gives the height
// 105, though the last child ends at 100. A hidden child takes neither room nor padding, so 20 + 5
// + 40 + 5 = 70. Children stretch across the stack. A vertical stack also shrinks to its children,
// while a horizontal one 200 wide stays so when they need only 105. "Dynamic" goes by the longer
// side, so a square stack has no direction and moves nothing.
const StackCase kStackCases[] = {
    {"vertical grows", "Vertical", "Left to Right", "Top to Bottom", 5, {100, 64}, {{10, 20}, {10, 30}, {10, 40}}, -1,
     {"0 0 100 20", "0 25 100 30", "0 60 100 40"}, "100 105"},
    {"vertical skips hidden", "Vertical", "Left to Right", "Top to Bottom", 5, {100, 64}, {{10, 20}, {10, 30}, {10, 40}},
     1, {"0 0 100 20", "7 7 10 30", "0 25 100 40"}, "100 70"},
    {"vertical shrinks to its children", "Vertical", "Left to Right", "Top to Bottom", 0, {50, 300},
     {{10, 20}, {10, 30}}, -1, {"0 0 50 20", "0 20 50 30"}, "50 50"},
    {"vertical shrinks no further than MinExtent", "Vertical", "Left to Right", "Top to Bottom", 0, {50, 300},
     {{10, 10}}, -1, {"0 0 50 10"}, "50 24"},
    {"bottom to top stacks in reverse", "Vertical", "Left to Right", "Bottom to Top", 5, {100, 64},
     {{10, 20}, {10, 30}, {10, 40}}, -1, {"0 80 100 20", "0 45 100 30", "0 0 100 40"}, "100 105"},
    {"horizontal keeps a wider stack", "Horizontal", "Left to Right", "Top to Bottom", 5, {200, 50},
     {{20, 10}, {30, 10}, {40, 10}}, -1, {"0 0 20 50", "25 0 30 50", "60 0 40 50"}, "200 50"},
    {"horizontal grows", "Horizontal", "Left to Right", "Top to Bottom", 5, {50, 40}, {{20, 10}, {30, 10}, {40, 10}},
     -1, {"0 0 20 40", "25 0 30 40", "60 0 40 40"}, "105 40"},
    {"right to left stacks in reverse", "Horizontal", "Right to Left", "Top to Bottom", 0, {200, 50},
     {{20, 10}, {30, 10}}, -1, {"30 0 20 50", "0 0 30 50"}, "200 50"},
    {"dynamic wide is horizontal", "Dynamic", "Left to Right", "Top to Bottom", 0, {200, 50}, {{20, 10}, {30, 10}},
     -1, {"0 0 20 50", "20 0 30 50"}, "200 50"},
    {"dynamic tall is vertical", "Dynamic", "Left to Right", "Top to Bottom", 0, {50, 200}, {{20, 10}, {30, 30}}, -1,
     {"0 0 50 10", "0 10 50 30"}, "50 40"},
    {"dynamic square lays out nothing", "Dynamic", "Left to Right", "Top to Bottom", 0, {100, 100},
     {{20, 10}, {30, 30}}, -1, {"7 7 20 10", "7 7 30 30"}, "100 100"},
};

class StackLayout : public ContainerTest, public ::testing::WithParamInterface<StackCase> {};

// Runs one row of `kStackCases` as a single whole layout, in contrast to the tests below that lay
// out after each change.
TEST_P(StackLayout, PlacesChildren) {
  const StackCase& tc = GetParam();
  auto* stack = make<GuiStackControl>();
  stack->setFieldByName("StackingType", tc.type);
  stack->setFieldByName("HorizStacking", tc.horiz);
  stack->setFieldByName("VertStacking", tc.vert);
  stack->setFieldByName("Padding", std::to_string(tc.padding).c_str());
  // Frozen while it is filled, so the stack still has the row's own extent when `updatePanes`
  // runs. Otherwise each added child could already resize it, and the dynamic rows depend on the
  // starting proportions.
  stack->freeze(true);
  stack->resize(Point2I(3, 4), tc.extent);
  for (size_t i = 0; i < tc.childExtents.size(); ++i) addChild(stack, tc.childExtents[i], S32(i) != tc.hidden);
  stack->freeze(false);
  stack->updatePanes();
  EXPECT_EQ(layout(), tc.expected);
  EXPECT_EQ(std::to_string(stack->getWidth()) + " " + std::to_string(stack->getHeight()), tc.stackExtent);
  // Laying out may change the extent but must leave the stack's own position as it was.
  EXPECT_EQ(stack->getPosition(), Point2I(3, 4));
}

INSTANTIATE_TEST_SUITE_P(Cases, StackLayout, ::testing::ValuesIn(kStackCases),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // gtest allows only letters, digits and underscores in these names, so
                           // "vertical grows" becomes "vertical_grows". The cast is needed because
                           // `isalnum` is undefined for negative char values.
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The stack is not frozen here, so each change must show in the rectangles with no explicit layout
// call. With default fields it stacks downwards without padding: 20 + 30 = 50.
TEST_F(ContainerTest, StackRelaysOnAddRemoveReorderAndChildResize) {
  auto* stack = makeContainer<GuiStackControl>({100, 64});
  GuiControl* a = addChild(stack, {10, 20});
  GuiControl* b = addChild(stack, {10, 30});
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 100 20", "0 20 100 30"}));
  EXPECT_EQ(stack->getHeight(), 50);

  // Moves b in front of a. The expected list still names a first, because `layout()` follows the
  // test's order: b is now at 0 and a below it at 30.
  ASSERT_TRUE(stack->reOrder(b, a));
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 30 100 20", "0 0 100 30"}));

  // Only the child is resized, so the stack has to learn of it from the child: a still starts at
  // 30 and ends at 70, the new height.
  a->resize(a->getPosition(), Point2I(100, 40));
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 30 100 40", "0 0 100 30"}));
  EXPECT_EQ(stack->getHeight(), 70);

  stack->removeObject(b);
  EXPECT_EQ(stackRectText(a), "0 0 100 40");
  EXPECT_EQ(stack->getHeight(), 40);
  // b is no longer in the stack, so the test deletes it itself.
  b->deleteObject();
}

// Children added one at a time, some hidden or resized on the way, end
// where a whole layout of the finished container puts them.
struct AppendCase {
  const char* name;
  const char* containerClass;
  // Script text pasted between the braces of the `new` statement, so each setting needs its own
  // semicolon.
  const char* fields;
};

const AppendCase kAppendCases[] = {
    {"vertical", "GuiStackControl", "StackingType = Vertical; Padding = 3;"},
    {"horizontal", "GuiStackControl", "StackingType = Horizontal; Padding = 3;"},
    {"bottom to top", "GuiStackControl", "StackingType = Vertical; VertStacking = \"Bottom to Top\";"},
    {"dynamic", "GuiStackControl", "StackingType = Dynamic;"},
    {"cells", "GuiDynamicCtrlArrayControl", "colSize = 30; rowSize = 20; colSpacing = 2; rowSpacing = 1;"},
};

class AppendedChildren : public ContainerTest, public ::testing::WithParamInterface<AppendCase> {};

// Compares two ways to the same layout: the one built up by twelve single additions with changes
// in between, and the one made by laying out the finished container again. No rectangles are
// written down; the two must simply agree.
TEST_P(AppendedChildren, EndWhereAWholeLayoutPutsThem) {
  const AppendCase& c = GetParam();
  Con::evaluatef("new %s(Box) { extent = \"100 60\"; %s };", c.containerClass, c.fields);
  GuiControl* box = nullptr;
  ASSERT_TRUE(Sim::findObject("Box", box));
  for (S32 i = 0; i < 12; ++i) {
    // Each child has its own size, from 10 x 12 to 21 x 34, so a child placed with a neighbour's
    // size would show. Child 4 is hidden from the start.
    GuiControl* child = addChild(box, Point2I(10 + i, 12 + 2 * i), i != 4);
    // Through the fields, which tell the container nothing.
    if (i == 6) child->setFieldByName("extent", "33 44");
    // Children 6 and 8 are changed right after their own addition, while they are last in the
    // container. Child 7 or 9 must then be placed after the changed child, not after its old size
    // or visibility.
    if (i == 8) child->setFieldByName("visible", "0");
    // Through the methods, which do.
    if (i == 9) children[2]->setVisible(false);
    // Children 2, 3 and 5 have others behind them, so these changes must move children already
    // placed, before child 11 is added after them.
    if (i == 10) children[3]->resize(children[3]->getPosition(), Point2I(25, 25));
    if (i == 10) box->removeObject(children[5]);
  }
  // Must be read before the calls below, which move the children if the two layouts differ.
  const std::vector<std::string> appended = layout();
  const Point2I extent = box->getExtent();
  // The children as the whole layout leaves them, from where they stand.
  if (auto* stack = dynamic_cast<GuiStackControl*>(box)) stack->updatePanes();
  // Just one of the two casts succeeds for a given row, so each kind of container gets its own
  // whole layout.
  if (auto* cells = dynamic_cast<GuiDynamicCtrlArrayControl*>(box)) cells->refresh();
  EXPECT_EQ(appended, layout());
  EXPECT_EQ(extent, box->getExtent());
  // Child 5 was taken out in the loop but kept until now, because both `layout()` calls read it.
  children[5]->deleteObject();
}

INSTANTIATE_TEST_SUITE_P(Cases, AppendedChildren, ::testing::ValuesIn(kAppendCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST_F(ContainerTest, FrozenStackWaitsForUpdateStack) {
  auto* stack = makeContainer<GuiStackControl>({100, 64});
  stack->freeze(true);
  addChild(stack, {10, 20});
  addChild(stack, {10, 30});
  EXPECT_EQ(layout(), (std::vector<std::string>{"7 7 10 20", "7 7 10 30"}));
  stack->freeze(false);
  call(stack, "updateStack");
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 100 20", "0 20 100 30"}));
}

// The stack becomes 60 wider. The child must stay at 0 0 and stretch to 160, the same result as
// for a child with default sizing.
TEST_F(ContainerTest, StackResizeDoesNotPassParentResizeToChildren) {
  auto* stack = makeContainer<GuiStackControl>({100, 64});
  GuiControl* child = addChild(stack, {10, 20});
  child->setSizing(GuiControl::horizResizeLeft, GuiControl::vertResizeTop);
  stack->resize(Point2I(0, 0), Point2I(160, 64));
  // "left"/"top" sizing would move it; the layout alone places it.
  EXPECT_EQ(stackRectText(child), "0 0 160 20");
}

// ---- fixed array

struct ArrayCase {
  const char* name;
  const char* colCount;
  const char* colSizes;
  const char* colSpacing;
  S32 count;
  std::vector<std::string> expected;
};

// A size of -1 takes what is left: 300 - 100 - 10 = 190, starting at 110. It also lets the list be
// shorter than the column count; later columns then start at 300, the right edge. Rows are 30 high
// and 32 apart, so the fourth child of the three-column row wraps to y 32.
const ArrayCase kArrayCases[] = {
    {"rest of the width", "2", "100 -1", "10", 5,
     {"0 0 100 30", "110 0 190 30", "0 32 100 30", "110 32 190 30", "0 64 100 30"}},
    {"fixed widths", "3", "50 60 70", "0", 4, {"0 0 50 30", "50 0 60 30", "110 0 70 30", "0 32 50 30"}},
    {"columns past the rest sit at the right edge", "3", "100 -1", "0", 3, {"0 0 100 30", "100 0 200 30", "300 0 8 30"}},
    {"no columns lays out nothing", "0", "100", "0", 2, {"7 7 20 20", "7 7 20 20"}},
};

class ArrayLayout : public ContainerTest, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(ArrayLayout, PlacesChildrenInColumns) {
  const ArrayCase& tc = GetParam();
  auto* array = makeContainer<GuiControlArrayControl>({300, 200});
  array->setFieldByName("colCount", tc.colCount);
  array->setFieldByName("colSizes", tc.colSizes);
  array->setFieldByName("colSpacing", tc.colSpacing);
  // Child 1 is hidden, yet the expected rectangles give it a cell. Unlike the stack, this array
  // keeps room for hidden children.
  for (S32 i = 0; i < tc.count; ++i) addChild(array, {20, 20}, i != 1);
  // The extent is unchanged; the call is there to have the array lay out with its fields and
  // children in place.
  array->resize(Point2I(0, 0), Point2I(300, 200));
  EXPECT_EQ(layout(), tc.expected);
  EXPECT_TRUE(linesWith("colSizes").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayLayout, ::testing::ValuesIn(kArrayCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Two sizes for three columns and no -1 to cover the rest, so the children keep their marks. The
// exact list also demands that the message comes once, although two children were added before the
// resize.
TEST_F(ContainerTest, ArrayRefusesTooFewColumnSizes) {
  auto* array = makeContainer<GuiControlArrayControl>({300, 200});
  array->setFieldByName("colCount", "3");
  array->setFieldByName("colSizes", "100 50");
  addChild(array, {20, 20});
  addChild(array, {20, 20});
  array->resize(Point2I(0, 0), Point2I(300, 200));
  EXPECT_EQ(layout(), (std::vector<std::string>{"7 7 20 20", "7 7 20 20"}));
  EXPECT_EQ(linesWith("colSizes"),
            (std::vector<std::string>{"2 GuiControlArrayControl::resize - colSizes holds 2 sizes for 3 columns"}));
}

// ---- dynamic array

TEST_F(ContainerTest, DynamicArrayFillsRowsAndTakesTheirHeight) {
  auto* array = makeContainer<GuiDynamicCtrlArrayControl>({200, 50});
  array->setFieldByName("rowSpacing", "4");
  array->setFieldByName("colSpacing", "2");
  for (S32 i = 0; i < 8; ++i) addChild(array, {10, 10}, i != 3);
  // Cells are 64 x 64 by default. Three need 3 x 64 + 2 x 2 = 196 of the 200 pixels; a fourth
  // would need 262.
  EXPECT_EQ(array->getColCount(), 3);
  // Seven visible children: three rows; the hidden one keeps its place.
  EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 64 64", "66 0 64 64", "132 0 64 64", "7 7 10 10", "0 68 64 64",
                                                "66 68 64 64", "132 68 64 64", "0 136 64 64"}));
  // The spacing below the last row counts too, so the height is 3 x 68 = 204 and not 200.
  EXPECT_EQ(array->getExtent(), Point2I(200, 3 * 68));

  // Two cells need 130 of 140, so seven visible children take four rows. The height of 10 asked
  // for gives way to the height of the rows.
  array->resize(Point2I(0, 0), Point2I(140, 10));
  EXPECT_EQ(array->getColCount(), 2);
  EXPECT_EQ(array->getHeight(), 4 * 68);
  // Child 7 is the seventh visible one, as child 3 is hidden, so it opens the fourth row at 3 x 68
  // = 204.
  EXPECT_EQ(stackRectText(children[7]), "0 204 64 64");

  // Narrower than one cell: still one column.
  array->resize(Point2I(0, 0), Point2I(30, 10));
  EXPECT_EQ(array->getColCount(), 1);
  EXPECT_EQ(array->getHeight(), 7 * 68);
}

TEST_F(ContainerTest, DynamicArrayRefusesEmptyCells) {
  for (const char* field : {"colSize", "rowSize"}) {
    for (const char* value : {"0", "-5"}) {
      capture.clear();
      // Each round builds a new array, so children and messages of the round before must not count
      // in `layout()` or `linesWith`. This only forgets the pointers; it deletes nothing.
      children.clear();
      auto* array = makeContainer<GuiDynamicCtrlArrayControl>({200, 50});
      array->setFieldByName(field, value);
      addChild(array, {10, 10});
      call(array, "refresh");
      EXPECT_EQ(layout(), (std::vector<std::string>{"7 7 10 10"})) << field << " " << value;
      // One addition and one refresh, and exactly two messages: a refused layout is reported again
      // on the next attempt.
      EXPECT_EQ(linesWith("must be above 0").size(), 2u) << field << " " << value;
      // A valid size must be enough to recover, with the same child still in place. `colSize` sets
      // the width and `rowSize` the height, hence "32 64" or "64 32".
      array->setFieldByName(field, "32");
      call(array, "refresh");
      EXPECT_EQ(layout(), (std::vector<std::string>{"0 0 " + std::string(field[0] == 'c' ? "32 64" : "64 32")}));
    }
  }
}
}  // namespace
