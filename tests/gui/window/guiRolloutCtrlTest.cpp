// Rollouts collapsed and expanded at once and over ticks, with their child's
// layout; panes collapsed by the header and restored; forms with one content
// child, a shortened caption and a movable title.
#include <gtest/gtest.h>

#include <vector>

#include "gui/containers/guiFormCtrl.h"
#include "gui/containers/guiPaneControl.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "qgl/gFont.h"
#include "windowTestUtil.h"

using namespace corvex::test;

namespace {

class GuiRollout : public GuiWindowTest {
 protected:
  // The value of a script expression.
  static std::string eval(const char* expr) {
    Con::evaluatef("$evalResult = %s;", expr);
    return Con::getVariable("$evalResult");
  }
  // A rollout with a child `childHeight` high (none when 0), in the content.
  GuiRolloutCtrl* rollout(const char* name, S32 childHeight, const char* fields = "") {
    std::string child;
    if (childHeight > 0)
      child = "new GuiControl(" + std::string(name) + "Child) { profile = \"PlainProfile\"; extent = \"50 " +
              std::to_string(childHeight) + "\"; };";
    Con::evaluatef("new GuiRolloutCtrl(%s) { profile = \"PlainProfile\"; position = \"10 10\"; extent = \"200 20\"; "
                   "%s %s };",
                   name, fields, child.c_str());
    GuiRolloutCtrl* r = object<GuiRolloutCtrl>(name);
    EXPECT_TRUE(r) << name;
    if (r) content->addObject(r);
    return r;
  }
  // Heights after each tick until the animation ends (at most 20 ticks).
  static std::vector<S32> tickHeights(GuiRolloutCtrl* r) {
    std::vector<S32> out;
    for (int i = 0; i < 20 && r->isAnimating(); i++) {
      r->processTick();
      out.push_back(r->getHeight());
    }
    return out;
  }
};

TEST_F(GuiRollout, CollapsesAndExpandsOverTicks) {
  Con::evaluate("function RollEvents::onCollapsed(%this) { $events = $events @ \"collapsed \"; }"
                "function RollEvents::onExpanded(%this) { $events = $events @ \"expanded \"; }");
  Con::setVariable("$events", "");
  GuiRolloutCtrl* r = rollout("R", 100, "class = \"RollEvents\";");
  GuiControl* child = object<GuiControl>("RChild");
  // Header 20 without a bitmap array, frame 20, content 100 + 2 x 2.
  EXPECT_EQ(rectText(r), "10 10 200 124");
  EXPECT_EQ(rectText(child), "2 22 196 100");
  EXPECT_TRUE(r->isExpanded());

  r->collapse();
  EXPECT_EQ(tickHeights(r), (std::vector<S32>{72, 20, 20}));
  EXPECT_STREQ(Con::getVariable("$events"), "collapsed ");
  EXPECT_FALSE(r->isExpanded());
  EXPECT_EQ(eval("R.Collapsed"), "1");

  r->expand();
  EXPECT_EQ(tickHeights(r), (std::vector<S32>{72, 124, 124}));
  EXPECT_STREQ(Con::getVariable("$events"), "collapsed expanded ");
  EXPECT_TRUE(r->isExpanded());

  // Asking for the height it has already: no animation, and a rollout at its
  // header height stays collapsed.
  r->instantCollapse();
  r->collapse();
  EXPECT_FALSE(r->isAnimating());
  EXPECT_FALSE(r->isExpanded());

  // The real tick list drives it too: one tick per 16 ms.
  r->expand();
  ITickable::advanceTime(U32(16 * 4));
  EXPECT_FALSE(r->isAnimating());
  EXPECT_EQ(r->getHeight(), 124);
}

TEST_F(GuiRollout, InstantStatesAndTheCollapsedField) {
  struct Case {
    const char* script;
    const char* rect;
    bool expanded;
  };
  const Case cases[] = {
      {"S.Collapsed = 1;", "10 10 200 20", false},
      {"S.Collapsed = 0;", "10 10 200 84", true},
      {"S.instantCollapse();", "10 10 200 20", false},
      {"S.instantExpand();", "10 10 200 84", true},
      {"S.Margin = \"5 10\"; S.sizeToContents();", "10 10 200 100", true},
  };
  GuiRolloutCtrl* r = rollout("S", 60);
  for (const Case& c : cases) {
    Con::evaluate(c.script);
    EXPECT_EQ(rectText(r), c.rect) << c.script;
    EXPECT_EQ(r->isExpanded(), c.expanded) << c.script;
    EXPECT_EQ(eval("S.isExpanded()"), c.expanded ? "1" : "0") << c.script;
  }
  // Without a child the content is DefaultHeight, and sizeToContents collapses.
  GuiRolloutCtrl* empty = rollout("Empty", 0, "DefaultHeight = 30;");
  EXPECT_EQ(rectText(empty), "10 10 200 20");
  EXPECT_EQ(empty->getExpandedRect(), RectI(0, 0, 200, 50));
}

TEST_F(GuiRollout, ResizingKeepsTheChildsOwnHeight) {
  GuiRolloutCtrl* r = rollout("K", 100);
  GuiControl* child = object<GuiControl>("KChild");
  const S32 widths[] = {300, 250, 400, 180};
  for (S32 width : widths) {
    r->resize(r->getPosition(), Point2I(width, r->getHeight()));
    EXPECT_EQ(rectText(child), "2 22 " + std::to_string(width - 4) + " 100") << width;
    EXPECT_EQ(r->getExpandedRect().extent.y, 124) << width;
  }
}

TEST_F(GuiRollout, HeaderClickToggles) {
  GuiRolloutCtrl* r = rollout("Click", 40);
  const Point2I header = r->localToGlobalCoord(Point2I(20, 5));
  pressAt(header.x, header.y);
  releaseAt(header.x, header.y);
  ASSERT_TRUE(r->isAnimating());
  tickHeights(r);
  EXPECT_EQ(r->getHeight(), 20);

  // Not when the release is outside the header, nor with ClickCollapse off.
  pressAt(header.x, header.y);
  releaseAt(header.x, header.y + 40);
  EXPECT_FALSE(r->isAnimating());
  Con::evaluate("Click.ClickCollapse = 0;");
  pressAt(header.x, header.y);
  releaseAt(header.x, header.y);
  EXPECT_FALSE(r->isAnimating());
}

TEST_F(GuiRollout, BadMarginAndExtentGiveErrorsAndAUsableLayout) {
  GuiRolloutCtrl* r = rollout("Bad", 30, "Margin = \"-3 -3\";");
  EXPECT_EQ(rectText(r), "10 10 200 50");
  EXPECT_EQ(rectText(object<GuiControl>("BadChild")), "0 20 200 30");
  EXPECT_EQ(linesWith("GuiRolloutCtrl - invalid Margin -3 -3").size(), 1u) << "said once";
  r->resize(r->getPosition(), Point2I(0, -1));
  EXPECT_GT(r->getWidth(), 0);
  EXPECT_FALSE(linesWith("GuiRolloutCtrl::resize - invalid extent 0 -1").empty());
}

// ---------------------------------------------------------------------------
// Pane

TEST_F(GuiRollout, PaneCollapsesToItsHeaderAndBack) {
  Con::evaluate("new GuiPaneControl(P) { profile = \"PlainProfile\"; position = \"0 0\"; extent = \"150 120\";"
                "  new GuiControl(PChild) { profile = \"PlainProfile\"; }; };");
  GuiPaneControl* p = object<GuiPaneControl>("P");
  GuiControl* child = object<GuiControl>("PChild");
  ASSERT_TRUE(p && child);
  content->addObject(p);
  // No bitmap: a 20 x 20 header cell.
  p->resize(Point2I(0, 0), Point2I(150, 120));
  EXPECT_EQ(rectText(child), "0 20 150 100");

  Con::evaluate("P.setCollapsed(1);");
  EXPECT_EQ(rectText(p), "0 0 150 20");
  EXPECT_FALSE(child->isVisible());
  Con::evaluate("P.setCollapsed(1);");  // already collapsed: nothing
  EXPECT_EQ(rectText(p), "0 0 150 20");
  Con::evaluate("P.setCollapsed(0);");
  EXPECT_EQ(rectText(p), "0 0 150 120");
  EXPECT_TRUE(child->isVisible());

  // A click on the header toggles; one below it does not.
  pressAt(30, 5);
  releaseAt(30, 5);
  EXPECT_TRUE(p->isCollapsed());
  pressAt(30, 5);
  releaseAt(30, 5);
  EXPECT_FALSE(p->isCollapsed());
  pressAt(30, 60);
  releaseAt(30, 60);
  EXPECT_FALSE(p->isCollapsed());

  // Not collapsable, or without children: nothing.
  Con::evaluate("P.collapsable = 0; P.setCollapsed(1);");
  EXPECT_FALSE(p->isCollapsed());
  Con::evaluate("new GuiPaneControl(Bare) {}; Bare.setCollapsed(1);");
  EXPECT_FALSE(object<GuiPaneControl>("Bare")->isCollapsed());
}

// ---------------------------------------------------------------------------
// Form

TEST_F(GuiRollout, FormTakesOneContentChildAndSaysSoForMore) {
  Con::evaluate("new GuiControl(Holder) { profile = \"PlainProfile\"; extent = \"300 300\"; };"
                "new GuiFormCtrl(F) { profile = \"PlainProfile\"; HasMenu = 1; extent = \"200 150\"; };"
                "Holder.addGuiControl(F);"
                "new GuiControl(One) {}; new GuiFormCtrl(Two) {}; new GuiControl(Three) {};"
                "F.addGuiControl(One); F.addGuiControl(Two); F.addGuiControl(Three);");
  GuiFormCtrl* f = object<GuiFormCtrl>("F");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 2u) << "the menu bar and one content child";
  EXPECT_EQ(object<GuiControl>("One")->getParent(), f);
  EXPECT_EQ(object<GuiControl>("Two")->getParent(), object<GuiControl>("Holder"));
  EXPECT_EQ(object<GuiControl>("Three")->getParent(), object<GuiControl>("Holder"));
  EXPECT_EQ(linesWith("Forms may only have one *direct* child - Placing on Parent!").size(), 2u);
  // Only a form inside a form is saved with it.
  EXPECT_FALSE(object<GuiControl>("One")->getCanSave());
  // The menu bar is the form's child and goes with it.
  const std::string bar = eval("F.getMenuID()");
  EXPECT_EQ(eval(("(" + bar + ").getClassName()").c_str()), "GuiMenuBar");
  EXPECT_EQ(eval(("(" + bar + ").getGroup() == F.getId()").c_str()), "1");
  Con::evaluate("F.delete();");
  EXPECT_EQ(eval(("isObject(" + bar + ")").c_str()), "0");
}

TEST_F(GuiRollout, FormShortensItsCaptionToTheTitle) {
  pieceProfile("FormProfile", 5);
  Con::evaluate("function Resized::onResize(%this) { $resized++; }");
  Con::setVariable("$resized", "0");
  Con::evaluate("new GuiFormCtrl(Cap) { profile = \"FormProfile\"; class = \"Resized\"; extent = \"100 80\"; "
                "Movable = 1; };");
  GuiFormCtrl* f = object<GuiFormCtrl>("Cap");
  ASSERT_TRUE(f);
  content->addObject(f);
  GFont* font = f->getControlProfile()->mFont.getPointer();
  ASSERT_TRUE(font);
  EXPECT_EQ(f->getThumbSize(), Point2I(16, S32(std::max(16u, font->getHeight()))));

  auto width = [&](const std::string& s) { return S32(font->getStrWidth(reinterpret_cast<const UTF8*>(s.c_str()))); };
  const std::string caption = "A caption much too long for its title";
  Con::evaluatef("Cap.setCaption(\"%s\"); Cap.resize(0, 0, 100, 80);", caption.c_str());
  const S32 available = 100 - 16 - f->getThumbSize().x;
  const std::string shown = f->getShownCaption();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "...");
  const std::string prefix = shown.substr(0, shown.size() - 3);
  EXPECT_EQ(caption.compare(0, prefix.size(), prefix), 0);
  EXPECT_LT(width(shown), available);
  EXPECT_GE(width(caption.substr(0, prefix.size() + 1) + "..."), available) << "the longest prefix that fits";
  EXPECT_GE(Con::getIntVariable("$resized"), 1);

  // Wide enough: the whole caption.
  f->resize(Point2I(0, 0), Point2I(600, 80));
  EXPECT_EQ(std::string(f->getShownCaption()), caption);

  // Dragging the title moves the form, kept inside the parent.
  drag(Point2I(30, 5), Point2I(1000, 100));
  EXPECT_EQ(rectText(f), "40 95 600 80");
}

}  // namespace
