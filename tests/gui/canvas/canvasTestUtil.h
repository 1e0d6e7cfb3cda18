#pragma once
// A canvas in a running simulation, and probe controls that log what the
// canvas routes to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiTypes.h"
#include "platform/platformWindow.h"

namespace corvex::test {

// Everything the probes saw, as "tag what [detail]".
inline std::vector<std::string>& probeLog() {
  static std::vector<std::string> log;
  return log;
}

// A control that logs the input the canvas hands it. Keys listed in
// `takenKeys` (by character) are taken; others travel on to the parent.
class ProbeCtrl : public GuiControl {
 public:
  std::string tag;
  std::string takenKeys;
  bool wheelTaken = false;

  void log(const std::string& what) { probeLog().push_back(tag + " " + what); }
  static std::string clicks(const GuiEvent& e) { return std::to_string(int(e.mouseClickCount)); }
  static std::string at(const GuiEvent& e) {
    return std::to_string(e.mousePoint.x) + "," + std::to_string(e.mousePoint.y);
  }

  void onMouseDown(const GuiEvent& e) override { log("down " + clicks(e) + " " + at(e)); }
  void onMouseUp(const GuiEvent& e) override { log("up " + at(e)); }
  void onMouseMove(const GuiEvent& e) override { log("move " + at(e)); }
  void onMouseDragged(const GuiEvent& e) override { log("drag " + at(e)); }
  void onMouseEnter(const GuiEvent&) override { log("enter"); }
  void onMouseLeave(const GuiEvent&) override { log("leave"); }
  void onRightMouseDown(const GuiEvent& e) override { log("rdown " + clicks(e)); }
  void onRightMouseUp(const GuiEvent&) override { log("rup"); }
  void onMiddleMouseDown(const GuiEvent& e) override { log("mdown " + clicks(e)); }
  void onMiddleMouseUp(const GuiEvent&) override { log("mup"); }
  bool onMouseWheelUp(const GuiEvent&) override {
    log("wheelup");
    return wheelTaken;
  }
  bool onMouseWheelDown(const GuiEvent&) override {
    log("wheeldown");
    return wheelTaken;
  }
  bool onKeyDown(const GuiEvent& e) override {
    log(std::string("key ") + char(e.ascii ? e.ascii : '?'));
    return e.ascii && takenKeys.find(char(e.ascii)) != std::string::npos;
  }
  bool onKeyUp(const GuiEvent& e) override {
    log(std::string("keyup ") + char(e.ascii ? e.ascii : '?'));
    return e.ascii && takenKeys.find(char(e.ascii)) != std::string::npos;
  }
  bool onKeyRepeat(const GuiEvent& e) override {
    log(std::string("repeat ") + char(e.ascii ? e.ascii : '?'));
    return false;
  }
  void onLoseFirstResponder() override {
    log("lose");
    GuiControl::onLoseFirstResponder();
  }
  void acceleratorKeyPress(U32 index) override { log("accel " + std::to_string(index)); }
  void acceleratorKeyRelease(U32 index) override { log("accelup " + std::to_string(index)); }
};

// A simulation with the one canvas, sized like a 640 x 480 window.
class CanvasTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    probeLog().clear();
    Platform::getWindowSize(mOldW, mOldH);
    Platform::setWindowSize(640, 480);
    canvas = new GuiCanvas;
    ASSERT_TRUE(canvas->registerObjectNamed("Canvas"));
    Canvas = canvas;
    canvas->maintainSizing();
  }
  void TearDown() override {
    SimTest::TearDown();
    EXPECT_EQ(Canvas, nullptr) << "the canvas clears the pointer when it goes";
    Canvas = nullptr;
    Platform::setWindowSize(mOldW, mOldH);
  }

  // A registered profile; flags as the profile fields name them.
  GuiControlProfile* profile(const char* name, bool modal, bool tab = false, bool canKeyFocus = false) {
    auto* p = new GuiControlProfile;
    p->mModal = modal;
    p->mTabable = tab;
    p->mCanKeyFocus = canKeyFocus;
    EXPECT_TRUE(p->registerObjectNamed(name));
    return p;
  }
  // A registered probe at (x, y, w, h) in its parent.
  ProbeCtrl* probe(const char* tag, GuiControlProfile* prof, RectI bounds, GuiControl* parent = nullptr) {
    auto* c = new ProbeCtrl;
    c->tag = tag;
    c->setControlProfile(prof);
    c->setActive(true);
    EXPECT_TRUE(c->registerObjectNamed(tag));
    c->resize(bounds.point, bounds.extent);
    if (parent) parent->addObject(c);
    return c;
  }
  // A plain control filling a 640 x 480 canvas, for content and dialogs.
  GuiControl* screen(const char* name, GuiControlProfile* prof) {
    auto* c = new GuiControl;
    c->setControlProfile(prof);
    EXPECT_TRUE(c->registerObjectNamed(name));
    c->resize(Point2I(0, 0), Point2I(640, 480));
    return c;
  }
  // Names of the canvas's children in order.
  std::string children() const {
    std::string out;
    for (U32 i = 0; i < canvas->size(); ++i) {
      if (i) out += " ";
      const char* n = canvas->at(i)->getName();
      out += n ? n : "?";
    }
    return out;
  }
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(probeLog());
    return out;
  }

  GuiCanvas* canvas = nullptr;
  S32 mOldW = 0, mOldH = 0;
};

}  // namespace corvex::test
