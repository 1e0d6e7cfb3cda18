// Resizing the outer control of a deep nest: each control class nested
// sixteen deep (every class a script can nest, containers above all) and
// resized must reach the innermost control a handful of times, not a number
// that grows with the depth. The innermost control counts its resizes; the
// bounds are far above what a layout that visits each level once needs, and
// far below what one that resizes a child twice per level does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "gui/window/windowTestUtil.h"

namespace nestedResizeTest {

// The innermost control: counts the resizes that reach it.
class NestedResizeLeafCtrl : public GuiControl {
  typedef GuiControl Parent;

 public:
  DECLARE_CONOBJECT(NestedResizeLeafCtrl);
  static U64 resizes;
  void resize(const Point2I& position, const Point2I& extent) override {
    ++resizes;
    Parent::resize(position, extent);
  }
};
U64 NestedResizeLeafCtrl::resizes = 0;
IMPLEMENT_CONOBJECT(NestedResizeLeafCtrl);

using corvex::test::GuiWindowTest;

// What goes between one level and the next: a tab book's pages hold its
// content, the others hold the next level directly.
std::string nest(const char* className, int depth, const char* leaf) {
  const bool book = std::string(className) == "GuiTabBookCtrl";
  std::string open, close;
  for (int i = 0; i < depth; i++) {
    open += std::string("new ") + className +
            "() { profile = PlainProfile; horizSizing = \"width\"; vertSizing = \"height\"; extent = \"400 300\";";
    if (book) open += "new GuiTabPageCtrl() { profile = PlainProfile; text = \"p\";";
    close = (book ? "};" : "") + std::string("};") + close;
  }
  return "$Nest = " + open + leaf + close;
}

class NestedResizeTest : public GuiWindowTest {
 protected:
  // Builds the nest awake on the content, resizes the outer control through
  // a few extents, and gives the innermost control's resizes per outer one.
  double resizesPerOuterResize(const char* className, int depth) {
    const std::string script =
        nest(className, depth,
             "new NestedResizeLeafCtrl(NestLeaf) { profile = PlainProfile; horizSizing = \"width\";"
             " vertSizing = \"height\"; extent = \"100 100\"; };");
    Con::evaluate(script.c_str());
    GuiControl* outer = nullptr;
    if (!Sim::findObject(Con::getVariable("$Nest"), outer)) return -1;
    content->addObject(outer);
    if (!object<GuiControl>("NestLeaf")) return -1;
    NestedResizeLeafCtrl::resizes = 0;
    const Point2I extents[] = {{500, 400}, {300, 200}, {620, 460}, {200, 150}, {400, 300}, {401, 299}};
    for (const Point2I& e : extents) outer->resize(Point2I(0, 0), e);
    const double perResize = double(NestedResizeLeafCtrl::resizes) / double(std::size(extents));
    outer->deleteObject();
    return perResize;
  }
};

TEST_F(NestedResizeTest, EveryClassSixteenDeep) {
  AbstractClassRep* control = AbstractClassRep::findClassRep("GuiControl");
  AbstractClassRep* canvasRep = AbstractClassRep::findClassRep("GuiCanvas");
  AbstractClassRep* leafRep = AbstractClassRep::findClassRep("NestedResizeLeafCtrl");
  U32 nested = 0;
  for (AbstractClassRep* r = AbstractClassRep::getClassList(); r; r = r->getNextClass()) {
    if (!r->isClass(control) || r->isClass(canvasRep) || r == leafRep) continue;
    std::fprintf(stderr, "%s\n", r->getClassName());
    const auto start = std::chrono::steady_clock::now();
    const double perResize = resizesPerOuterResize(r->getClassName(), 16);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "  %.1f innermost resizes per resize, %.3f s\n", perResize, seconds);
    if (perResize < 0) continue;  // a class that does not take children as given
    ++nested;
    EXPECT_LE(perResize, 64.0) << r->getClassName();
  }
  EXPECT_GE(nested, 60u);
}

// A thousand rollouts, each added into the one before it by a script, on the
// awake content or asleep and then added to it, the outer one resized. Each
// rollout sizes itself to its child as it wakes or takes the child: the
// levels below keep their heights, so the innermost control is reached a few
// times in all, not once per level above it.
TEST_F(NestedResizeTest, ThousandNestedRollouts) {
  Con::evaluate(
      "function buildRolloutNest(%into) {"
      "  %outer = new GuiRolloutCtrl() { profile = PlainProfile; horizSizing = \"width\"; vertSizing = \"height\";"
      "    Margin = \"0 0\"; };"
      "  if (isObject(%into)) %into.add(%outer);"
      "  %g = %outer;"
      "  for (%i = 1; %i < 1000; %i++) {"
      "    %n = new GuiRolloutCtrl() { profile = PlainProfile; horizSizing = \"width\"; vertSizing = \"height\";"
      "      Margin = \"0 0\"; };"
      "    %g.add(%n); %g = %n;"
      "  }"
      "  %g.add(new NestedResizeLeafCtrl(RollLeaf) { profile = PlainProfile; horizSizing = \"width\";"
      "    vertSizing = \"height\"; extent = \"100 100\"; });"
      "  return %outer;"
      "}");
  for (const bool awake : {true, false}) {
    SCOPED_TRACE(awake ? "built awake" : "built asleep, then woken");
    NestedResizeLeafCtrl::resizes = 0;
    Con::setVariable("$NestInto", awake ? content->getIdString() : "");
    GuiControl* outer = nullptr;
    Con::evaluate("$NestOuter = buildRolloutNest($NestInto);");
    ASSERT_TRUE(Sim::findObject(Con::getVariable("$NestOuter"), outer));
    if (!awake) content->addObject(outer);
    auto* leaf = object<NestedResizeLeafCtrl>("RollLeaf");
    ASSERT_TRUE(leaf && leaf->isAwake());
    EXPECT_LE(NestedResizeLeafCtrl::resizes, 8u);
    // The innermost rollout fits the leaf under its 20-pixel header.
    EXPECT_EQ(leaf->getHeight(), 100);
    EXPECT_EQ(static_cast<GuiControl*>(leaf->getParent())->getHeight(), 120);

    NestedResizeLeafCtrl::resizes = 0;
    const Point2I extents[] = {{500, 400}, {300, 200}, {620, 460}, {200, 150}};
    for (const Point2I& e : extents) outer->resize(Point2I(0, 0), e);
    EXPECT_LE(NestedResizeLeafCtrl::resizes, 2u * std::size(extents));
    // The last width reaches the leaf through every level.
    EXPECT_EQ(leaf->getWidth(), 200);
    outer->deleteObject();
  }
}

}  // namespace nestedResizeTest
