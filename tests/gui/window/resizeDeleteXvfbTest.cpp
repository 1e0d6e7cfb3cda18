// Every container class, awake in a real window, with children whose
// "onResize" deletes the child itself, its parent or a sibling: once while
// the child is being added and once while the parent resizes. The
// containers go on laying out and drawing what is left (the sanitizer build
// stops on any read of a deleted control). Needs an X display; Tests.cmake
// runs the case on its own Xvfb server.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/simEvents.h"
#include "draw/glWindowUnderX.h"
#include "gui/core/guiCanvas.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/dgl.h"
#include "qgl/textureManager.h"

namespace resizeDeleteXvfbTest {
using namespace corvex::test;

constexpr S32 kW = 640, kH = 480;

struct Box {
  const char* name;
  const char* className;
  const char* fields;
  // Adding a child places it (so its "onResize" runs while it is added).
  bool placesOnAdd;
  // The box sits on a page of a tab book, which is what gets resized.
  bool inBook = false;
  // Run before the resize: what a box of fixed cells changes for its
  // children to change with it.
  const char* beforeResize = "";
};

const Box kBoxes[] = {
    {"vertical stack", "GuiStackControl", "StackingType = \"Vertical\";", true},
    {"horizontal stack", "GuiStackControl", "StackingType = \"Horizontal\";", true},
    {"dynamic array", "GuiDynamicCtrlArrayControl", "colSize = 50; rowSize = 45;", true, false,
     "RDBox.colSize = 60; RDBox.rowSize = 50;"},
    {"control array", "GuiControlArrayControl", "colCount = 2; colSizes = \"100 -1\"; rowSize = 45;", false, false,
     "RDBox.colSizes = \"120 -1\"; RDBox.rowSize = 50;"},
    {"auto-scroll", "GuiAutoScrollCtrl", "childBorder = 7;", true},
    {"form", "GuiFormCtrl", "HasMenu = 1; Caption = \"Form\";", false},
    {"scroll", "GuiScrollCtrl", "hScrollBar = \"dynamic\"; vScrollBar = \"dynamic\";", false},
    {"frame set", "GuiFrameSetCtrl", "columns = \"0 150\";", true},
    {"pane", "GuiPaneControl", "caption = \"Pane\";", false},
    {"rollout", "GuiRolloutCtrl", "caption = \"Rollout\";", false},
    {"tab page", "GuiTabPageCtrl", "", false},
    {"tab page in a book", "GuiTabPageCtrl", "", false, true},
    {"window", "GuiWindowCtrl", "profile = WindowProfile; text = \"Window\";", false},
    {"plain control", "GuiControl", "", false},
};

const char* const kVictims[] = {"self", "parent", "sibling"};

// The children's callback: the first "onResize" after arming deletes the
// victim; the sibling is the next child, or the one before for the last.
const char* const kScript = R"(
function ResizeVictim::onResize(%this) {
  $RD::fired++;
  if (!$RD::armed)
    return;
  $RD::armed = false;
  %p = %this.getParent();
  if ($RD::victim $= "self")
    %v = %this;
  else if ($RD::victim $= "parent")
    %v = %p;
  else if (isObject(%p)) {
    for (%i = 0; %i < %p.getCount(); %i++)
      if (%p.getObject(%i) == %this)
        break;
    %v = %i + 1 < %p.getCount() ? %p.getObject(%i + 1) : %p.getObject(%i - 1);
  }
  $RD::deleted = isObject(%v) ? %v.getId() : 0;
  if (isObject(%v))
    %v.delete();
}
function rdChild(%name) {
  return new GuiScriptNotifyCtrl(%name) { class = "ResizeVictim"; onResize = 1; profile = PlainProfile;
    horizSizing = "width"; vertSizing = "height"; position = "3 4"; extent = "40 30"; };
}
)";

class ResizeDeleteUnderX : public GuiWindowTest {
 protected:
  void SetUp() override {
    mGL.open(kW, kH, "resize delete");
    if (IsSkipped() || HasFatalFailure()) return;
    GuiWindowTest::SetUp();
    mReady = true;
    TextureManager::setDrawingEnabled(true);
    pieceProfile("WindowProfile", 23);
    pieceProfile("GuiDefaultProfile", 12);
    Con::evaluate(kScript);
  }
  void TearDown() override {
    if (mReady) GuiWindowTest::TearDown();
    mGL.close();
  }
  void frame() {
    Sim::advanceTime(1);
    canvas->renderFrame(false, false);
    qglFlushBitmaps();
  }
  // The box awake on the screen, holding the named children; with a book,
  // the box is the book's page and the book the outer control.
  void build(const Box& box, const char* children) {
    Con::evaluatef("new %s(RDBox) { profile = PlainProfile; position = \"10 10\"; extent = \"300 200\"; %s };",
                   box.className, box.fields);
    Con::evaluatef("%s", children);
    if (box.inBook)
      Con::evaluate(
          "new GuiTabBookCtrl(RDOuter) { profile = PlainProfile; position = \"10 10\"; extent = \"320 240\"; };"
          "RDOuter.add(RDBox); Content.add(RDOuter);");
    else
      Con::evaluate("Content.add(RDBox);");
    frame();
  }
  static bool exists(const char* name) { return Sim::findObject(name) != nullptr; }
  void clearUp() {
    Con::evaluate(
        "if (isObject(RDOuter)) RDOuter.delete(); if (isObject(RDBox)) RDBox.delete();"
        "if (isObject(RDFirst)) RDFirst.delete(); if (isObject(RDSecond)) RDSecond.delete();");
    frame();
  }
  // Draws and lays out what is left, twice over.
  void useWhatIsLeft() {
    frame();
    content->resize(Point2I(0, 0), Point2I(kW - 30, kH - 20));
    frame();
    content->resize(Point2I(0, 0), Point2I(kW, kH));
    Con::evaluate("if (isObject(RDOuter)) RDOuter.resize(5, 5, 280, 190); else if (isObject(RDBox)) RDBox.resize(5, 5, 280, 190);");
    frame();
  }

  GLWindowUnderX mGL;
  bool mReady = false;
};

TEST_F(ResizeDeleteUnderX, EveryContainerVictimAndMoment) {
  for (const Box& box : kBoxes) {
    for (const char* victim : kVictims) {
      for (const bool whileAdded : {true, false}) {
        SCOPED_TRACE(std::string(box.name) + ", deleting " + victim + (whileAdded ? ", while added" : ", on resize"));
        std::fprintf(stderr, "%s / %s / %s\n", box.name, victim, whileAdded ? "added" : "resized");
        Con::evaluatef("$RD::armed = false; $RD::fired = 0; $RD::deleted = 0; $RD::victim = \"%s\";", victim);
        if (whileAdded) {
          // One child there already; the one added second deletes.
          build(box, "RDBox.add(rdChild(RDFirst));");
          ASSERT_TRUE(exists("RDBox"));
          Con::evaluate("rdChild(RDSecond); $RD::armed = true; RDBox.add(RDSecond);");
        } else {
          // Both children there; the container resized, each child with it.
          build(box, "RDBox.add(rdChild(RDFirst)); RDBox.add(rdChild(RDSecond));");
          ASSERT_TRUE(exists("RDBox"));
          Con::evaluatef("%s $RD::armed = true;", box.beforeResize);
          if (box.inBook)
            Con::evaluate("RDOuter.resize(20, 15, 360, 270);");
          else
            Con::evaluate("RDBox.resize(20, 15, 360, 270);");
        }
        Con::evaluate("$RD::armed = false;");
        const S32 deleted = Con::getIntVariable("$RD::deleted");
        if (whileAdded ? box.placesOnAdd : true) {
          EXPECT_GT(Con::getIntVariable("$RD::fired"), 0);
          EXPECT_NE(deleted, 0);
        }
        if (deleted) {
          EXPECT_EQ(Sim::findObject(SimObjectId(deleted)), nullptr);
        }
        // What is left still hangs together.
        if (auto* holder = dynamic_cast<GuiControl*>(Sim::findObject("RDBox"))) {
          for (SimObject* obj : *holder) {
            if (auto* child = dynamic_cast<GuiControl*>(obj)) {
              EXPECT_EQ(child->getParent(), holder);
            }
          }
        }
        useWhatIsLeft();
        clearUp();
      }
    }
  }
}

}  // namespace resizeDeleteXvfbTest
