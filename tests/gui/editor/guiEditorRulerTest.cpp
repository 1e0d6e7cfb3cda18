// The editor's ruler read through the recording GL table (ticks, their
// lengths, following a scrolled control, a square ruler, a reference that is
// no scroll control) and the control-class list's entries.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/editor/guiControlListPopUp.h"
#include "gui/editor/guiEditorRuler.h"

namespace guiEditorRulerTest {
using namespace corvex::test;

// One drawn line: where it starts (relative to the offset) and its length.
struct Tick {
  // For a vertical tick `at` is the column and `from` the row it starts in; for a horizontal one
  // the two swap roles.
  int at, from, length;
  bool vertical;
  bool operator==(const Tick&) const = default;
};

class RulerDraw : public ControlsDraw {
 protected:
  GuiEditorRuler* ruler(const char* name, Point2I extent, const char* refCtrl = "") {
    // Made through script so that refCtrl is set by name as a GUI file would set it. The ruler is
    // then found by its own name, so a test that makes several gives each a different one.
    Con::evaluate((std::string("new GuiEditorRuler(") + name + ") { profile = \"PlainProfile\"; extent = \"" +
                   std::to_string(extent.x) + " " + std::to_string(extent.y) + "\"; refCtrl = \"" + refCtrl + "\"; };")
                      .c_str());
    auto* r = object<GuiEditorRuler>(name);
    content->addObject(r);
    return r;
  }
  // Draws at (20, 30) and reads back the black lines.
  std::vector<Tick> ticks(GuiEditorRuler* r) {
    // Dropping the earlier calls leaves only this draw to be read back.
    rec->clear();
    const Point2I at(20, 30);
    r->onRender(at, RectI(at, r->getExtent()));
    std::vector<Tick> out;
    std::vector<std::pair<float, float>> verts;
    for (const std::string& c : rec->calls()) {
      float x, y;
      if (c == "glBegin(1)") verts.clear();
      // Lines are drawn through pixel centres, so half a pixel and the offset come off again: a
      // vertex at x 30.5 is column 10 when the ruler is drawn at 20.
      if (sscanf(c.c_str(), "glVertex2f(%f, %f)", &x, &y) == 2) verts.emplace_back(x - 0.5f - at.x, y - 0.5f - at.y);
      // Each tick has to come in its own glBegin(1), which is GL_LINES, with exactly two vertices;
      // a batch of any other size is not counted.
      if (c == "glEnd()" && verts.size() == 2) {
        const bool vertical = verts[0].first == verts[1].first;
        if (vertical)
          out.push_back({int(verts[0].first), int(verts[0].second), int(verts[1].second - verts[0].second), true});
        else
          out.push_back({int(verts[0].second), int(verts[0].first), int(verts[1].first - verts[0].first), false});
        verts.clear();
      }
    }
    return out;
  }
  // Length of the first tick at that place, or 0 when none is drawn there.
  static int lengthAt(const std::vector<Tick>& ts, int at) {
    for (const Tick& t : ts)
      if (t.at == at) return t.length;
    return 0;
  }
};

TEST_F(RulerDraw, UnscrolledTicksEveryTenWithThreeLengths) {
  const std::vector<Tick> got = ticks(ruler("Ruler", Point2I(200, 20)));
  std::vector<Tick> want;
  // Every tick ends at row 10 and only its start varies: column 100 runs from 1 for 9 pixels,
  // column 20 from 4 for 6, column 10 from 6 for 4.
  for (int c = 0; c < 200; c += 10)
    want.push_back({c, c % 100 == 0 ? 1 : c % 20 == 0 ? 4 : 6, c % 100 == 0 ? 9 : c % 20 == 0 ? 6 : 4, true});
  EXPECT_EQ(got, want);
  const Lines fill = fills();
  ASSERT_FALSE(fill.empty());
  EXPECT_EQ(fill[0], "255,255,255: 20,30-220,50") << "white behind the ticks";
}

TEST_F(RulerDraw, FollowsTheScrolledContent) {
  Con::evaluate(
      "new GuiScrollCtrl(RulerScroll) { profile = \"PlainProfile\"; extent = \"200 100\";"
      " hScrollBar = \"alwaysOff\"; vScrollBar = \"alwaysOff\";"
      " new GuiControl(RulerScrolled) { profile = \"PlainProfile\"; extent = \"1000 1000\"; }; };");
  auto* scroll = object<GuiScrollCtrl>("RulerScroll");
  content->addObject(scroll);
  // Column c now shows content position 35 + c, so ticks move to the columns where that sum is a
  // multiple of ten.
  scroll->scrollTo(35, 0);
  ASSERT_EQ(scroll->getScrollPosition().x, 35);
  const std::vector<Tick> got = ticks(ruler("Ruler", Point2I(200, 20), "RulerScroll"));
  EXPECT_EQ(lengthAt(got, 5), 6) << "column 5 shows 40";
  EXPECT_EQ(lengthAt(got, 65), 9) << "column 65 shows 100";
  EXPECT_EQ(lengthAt(got, 15), 4) << "column 15 shows 50";
  // Column 0 shows 35, which is no multiple of ten.
  EXPECT_EQ(lengthAt(got, 0), 0);
}

TEST_F(RulerDraw, ASquareRulerIsVerticalAndABadReferenceIsUnscrolled) {
  Con::evaluate("new GuiControl(NotAScroll) { profile = \"PlainProfile\"; };");
  content->addObject(object<GuiControl>("NotAScroll"));
  const char* refs[] = {"", "NotAScroll", "NoSuchControl"};
  for (const char* ref : refs) {
    // The empty reference gives the name SquarePlain, so the three rulers do not share a name.
    const std::string name = std::string("Square") + (*ref ? ref : "Plain");
    const std::vector<Tick> got = ticks(ruler(name.c_str(), Point2I(30, 30), ref));
    // The lengths are those of the horizontal ruler, turned to run along x; the ticks stop before
    // row 30, the ruler's far edge.
    const std::vector<Tick> want{{0, 1, 9, false}, {10, 6, 4, false}, {20, 4, 6, false}};
    EXPECT_EQ(got, want) << ref;
  }
}

TEST_F(RulerDraw, ClassListHoldsEditableControlClassesSorted) {
  Con::evaluate("new GuiControlListPopUp(ClassList) { profile = \"PlainProfile\"; };");
  auto* list = object<GuiControlListPopUp>("ClassList");
  std::vector<std::string> names;
  for (U32 i = 0; i < list->getNumEntries(); i++) names.push_back(list->getEntry(S32(i))->text);
  auto has = [&](const char* n) {
    for (const std::string& s : names)
      if (s == n) return true;
    return false;
  };
  EXPECT_TRUE(has("GuiControl"));
  EXPECT_TRUE(has("GuiButtonCtrl"));
  EXPECT_TRUE(has("GuiControlListPopUp"));
  for (const char* gone : {"GuiCanvas", "GuiEffectCanvas", "GuiInputCtrl", "SimObject", "GuiControlProfile"})
    EXPECT_FALSE(has(gone)) << gone;
  // Comparing neighbours is enough to prove the whole order. Names equal but for case would pass.
  for (size_t i = 1; i < names.size(); i++)
    EXPECT_LE(strcasecmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " before " << names[i];
  EXPECT_EQ(list->getEntry(0)->id, 0);
}

}  // namespace guiEditorRulerTest
