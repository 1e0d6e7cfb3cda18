// Every registered GUI control class, awake in a real window, loses its
// profile, its tooltip profile and its profile's "profileForChildren" to a
// script's delete while it draws: each falls back to GuiDefaultProfile and
// goes on drawing, laying out and taking input; then GuiDefaultProfile goes
// too, and each is woken again and made anew with no profile at all (the
// sanitizer build stops on any read of the freed or missing profile). Needs an X display; Tests.cmake runs each
// case on its own Xvfb server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "draw/glWindowUnderX.h"
#include "gui/core/guiCanvas.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/textureManager.h"

namespace guiProfileDeletedXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;

// Content that makes a class draw (and use its child profile) at all.
struct Content {
  const char* className;
  const char* script;
};
const Content kContent[] = {
    {"GuiTextListCtrl", "Doomed.addRow(1, \"one\ttwo\"); Doomed.addRow(2, \"three\"); Doomed.setSelectedRow(0);"},
    {"GuiListBoxCtrl", "Doomed.addItem(\"one\"); Doomed.addItem(\"two\"); Doomed.setSelected(0);"},
    {"GuiTreeViewCtrl", "%r = Doomed.insertItem(0, \"root\", \"\", \"\", 0, 0);"
                        "Doomed.insertItem(%r, \"leaf\", \"\", \"\", 0, 0); Doomed.expandItem(%r);"},
    {"GuiMLTextCtrl", "Doomed.setText(\"line one\nline two <spush><font:DejaVu Sans:14>big<spop>\");"},
    {"GuiPopUpMenuCtrl", "Doomed.add(\"one\", 1); Doomed.add(\"two\", 2); Doomed.setSelected(1);"},
    {"GuiPopUpMenuCtrlEx", "Doomed.add(\"one\", 1); Doomed.add(\"two\", 2); Doomed.setSelected(1);"},
    {"GuiMenuBar", "Doomed.addMenu(\"File\", 1); Doomed.addMenuItem(\"File\", \"Open\", 1);"},
    {"GuiTabBookCtrl", "Doomed.add(new GuiTabPageCtrl() { profile = DoomedProfile; text = \"Page\"; });"},
    {"GuiInspector", "Doomed.inspect(DoomedKid);"},
    {"GuiEditCtrl", "Doomed.setRoot(DoomedKid); Doomed.select(DoomedKid);"},
};

class ProfileDeletedUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "profile deleted");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
    Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; };");
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }
  void frame() {
    canvas->renderFrame(false, false);
    qglFlushBitmaps();
  }
  // Fresh doomed profiles: one drawn with (bitmap pieces, border, fill), one
  // for tooltips, one its children get.
  void makeProfiles() {
    pieceProfile("DoomedKids", 24, "opaque = 1; border = -2; fontSize = 14;");
    pieceProfile("DoomedProfile", 24,
                 "opaque = 1; border = 2; fillColor = \"200 200 200\"; hasBitmapArray = 1; "
                 "profileForChildren = DoomedKids;");
    pieceProfile("DoomedTips", 0, "fontSize = 10; border = 1;");
  }
  GuiControl* place(AbstractClassRep* rep) {
    Con::evaluatef(
        "new %s(Doomed) { profile = DoomedProfile; tooltipProfile = DoomedTips; tooltip = \"tip\";"
        " position = \"20 20\"; extent = \"300 200\"; };",
        rep->getClassName());
    GuiControl* c = object<GuiControl>("Doomed");
    if (!c) return nullptr;
    Con::evaluate(
        "Doomed.add(new GuiControl(DoomedKid) { profile = DoomedProfile; extent = \"40 30\"; });"
        "Doomed.add(new GuiTextCtrl() { profile = DoomedKids; text = \"kid\"; position = \"50 40\"; extent = \"60 20\"; });");
    for (const char* field : {"text", "caption"})
      if (rep->findField(StringTable->insert(field))) Con::evaluatef("Doomed.%s = \"Some text\";", field);
    for (const Content& f : kContent)
      if (rep->isClass(AbstractClassRep::findClassRep(f.className))) Con::evaluate(f.script);
    content->addObject(c);
    return object<GuiControl>("Doomed");  // a failed wake deletes it
  }
  // Draws, lays out, moves the mouse over and clicks the control, and shows
  // its tooltip.
  void use(GuiControl* c, const char* name = "Doomed") {
    frame();
    content->resize(Point2I(0, 0), Point2I(kW - 10, kH - 10));
    content->resize(Point2I(0, 0), Point2I(kW, kH));
    frame();
    if (!object<GuiControl>(name)) return;
    const Point2I at = c->localToGlobalCoord(Point2I(30, 30));
    moveTo(at.x, at.y);
    if (!object<GuiControl>(name)) return;
    c->renderTooltip(at, nullptr);
    pressAt(at.x, at.y);
    releaseAt(at.x, at.y);
    frame();
  }

  // With GuiDefaultProfile gone too, the control holds no profile: it is
  // put to sleep and woken again, and one more of its class is made and
  // woken, and each draws and takes input (a class that cannot wake without
  // a profile refuses, and the failed wake deletes it).
  void withoutAnyProfile(AbstractClassRep* rep) {
    Con::evaluate("GuiDefaultProfile.delete();");
    if (GuiControl* c = object<GuiControl>("Doomed")) {
      EXPECT_EQ(c->getControlProfile(), nullptr);
      use(c);
    }
    if (GuiControl* c = object<GuiControl>("Doomed")) {
      content->removeObject(c);
      content->addObject(c);
      if (object<GuiControl>("Doomed")) use(c);
    }
    Con::evaluatef("new %s(Fresh) { position = \"40 40\"; extent = \"200 100\"; };", rep->getClassName());
    if (GuiControl* fresh = object<GuiControl>("Fresh")) {
      content->addObject(fresh);
      if (object<GuiControl>("Fresh")) use(fresh, "Fresh");
    }
    Con::evaluate("if (isObject(Fresh)) Fresh.delete();");
    Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 12; };");
  }

  GLWindowUnderX mGL;
  bool mReady = false;
};

TEST_F(ProfileDeletedUnderX, EveryControlClass) {
  U32 placed = 0;
  for (AbstractClassRep* rep : guiControlClasses()) {
    SCOPED_TRACE(rep->getClassName());
    std::fprintf(stderr, "%s\n", rep->getClassName());
    makeProfiles();
    GuiControl* c = place(rep);
    if (c) {
      ++placed;
      use(c);
    }
    GuiControlProfile* fallback = object<GuiControlProfile>("GuiDefaultProfile");
    Con::evaluate("DoomedKids.delete(); DoomedTips.delete(); DoomedProfile.delete();");
    c = object<GuiControl>("Doomed");
    if (c) {
      EXPECT_EQ(c->getControlProfile(), fallback);
      EXPECT_EQ(c->getTooltipProfile(), fallback);
      use(c);
    }
    withoutAnyProfile(rep);
    Con::evaluate("if (isObject(Doomed)) Doomed.delete();");
  }
  EXPECT_GE(placed, 60u);
}

// A profile that names a deleted one as its children's profile hands out
// the default instead; deleting the default leaves controls with none, and
// they still draw.
TEST_F(ProfileDeletedUnderX, ChildrenProfileAndTheDefault) {
  makeProfiles();
  GuiControlProfile* doomed = object<GuiControlProfile>("DoomedProfile");
  ASSERT_TRUE(doomed);
  Con::evaluate("DoomedKids.delete();");
  EXPECT_EQ(doomed->mProfileForChildren, object<GuiControlProfile>("GuiDefaultProfile"));
  EXPECT_EQ(Con::evaluate("return DoomedProfile.profileForChildren;"), std::string("GuiDefaultProfile"));

  // A profile copied from the default takes its children's profile and
  // gives it up too.
  pieceProfile("Kids2", 0);
  Con::evaluate("GuiDefaultProfile.profileForChildren = Kids2; new GuiControlProfile(Copied);");
  GuiControlProfile* copied = object<GuiControlProfile>("Copied");
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->mProfileForChildren, object<GuiControlProfile>("Kids2"));
  Con::evaluate("Kids2.delete();");
  EXPECT_EQ(copied->mProfileForChildren, object<GuiControlProfile>("GuiDefaultProfile"));

  GuiControl* c = place(AbstractClassRep::findClassRep("GuiPopUpMenuCtrl"));
  ASSERT_TRUE(c);
  use(c);
  Con::evaluate("GuiDefaultProfile.delete(); DoomedProfile.delete(); DoomedTips.delete();");
  c = object<GuiControl>("Doomed");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->getControlProfile(), nullptr);
  EXPECT_EQ(copied->mProfileForChildren, nullptr);
  use(c);
}

}  // namespace guiProfileDeletedXvfbTest
