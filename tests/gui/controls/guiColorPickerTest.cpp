// The colour picker without a window: the selector's limits per mode, the
// segments of a hue bar and the pixel read back (recording GL table), the
// pallet mode, the mouse per mode and the action posted out of drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simEvents.h"
#include "gui/controls/guiColorPickerCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiColorPickerTest {
using namespace corvex::test;

// Where in the recorded calls the pixel was read (the stand-in records it).
GLRecorder* gRec = nullptr;
size_t gReadAt = 0;
std::string gReadArgs;

class ColorPicker : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    Con::evaluate("function logCb(%what) { $log = $log @ %what @ \" \"; }");
    Con::setVariable("$log", "");
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  GuiColorPickerCtrl* picker(const char* mode, const char* fields = "") {
    Con::evaluatef("new GuiColorPickerCtrl(Picker) { profile = \"PlainProfile\"; position = \"20 30\";"
                   " DisplayMode = \"%s\"; command = \"logCb(cmd);\"; altCommand = \"logCb(alt);\"; %s };",
                   mode, fields);
    auto* p = object<GuiColorPickerCtrl>("Picker");
    EXPECT_TRUE(p);
    content->addObject(p);
    return p;
  }
  void render(GuiColorPickerCtrl* p) { p->onRender(p->localToGlobalCoord({0, 0}), RectI(0, 0, 640, 480)); }
  std::string log() { return Con::getVariable("$log"); }
  std::unique_ptr<GLRecorder> rec;
};

TEST_F(ColorPicker, SelectorLimitsPerMode) {
  const struct {
    const char* mode;
    const char* to;
    const char* stored;
  } cases[] = {
      {"HorizColor", "500 500", "137 28"}, {"Dropper", "500 500", "139 29"},
      {"HorizColor", "-5 -5", "1 1"},      {"Dropper", "-5 -5", "0 0"},
      {"BlendColor", "40 12", "40 12"},
  };
  for (const auto& c : cases) {
    GuiColorPickerCtrl* p = picker(c.mode);
    EXPECT_EQ(p->getExtent(), Point2I(140, 30));
    call(p, "setSelectorPos", c.to);
    EXPECT_EQ(call(p, "getSelectorPos"), c.stored) << c.mode << " " << c.to;
    p->deleteObject();
  }
  // Too small for its range: held inside the control.
  GuiColorPickerCtrl* small = picker("HorizColor", "minExtent = \"1 1\"; extent = \"2 2\";");
  ASSERT_EQ(small->getExtent(), Point2I(2, 2));
  call(small, "setSelectorPos", "9 9");
  EXPECT_EQ(small->getSelectorPos(), Point2I(1, 1));
  call(small, "setSelectorPos", "-9 -9");
  EXPECT_EQ(small->getSelectorPos(), Point2I(1, 1));
}

TEST_F(ColorPicker, HueBarSegmentsOf23Pixels) {
  GuiColorPickerCtrl* p = picker("HorizColor");
  rec->clear();
  render(p);
  // Vertex x positions of the quads: segments start at 21 + 23 i (offset 20,
  // picker one pixel in), the last ends at the right edge 20 + 1 + 139 - 1.
  std::vector<int> xs;
  bool inQuads = false;
  for (const std::string& c : rec->calls()) {
    if (c == "glBegin(7)") inQuads = true;  // GL_QUADS
    if (c == "glEnd()") inQuads = false;
    int x, y;
    if (inQuads && sscanf(c.c_str(), "glVertex2i(%d, %d)", &x, &y) == 2) xs.push_back(x);
  }
  ASSERT_EQ(xs.size(), 24u);
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(xs[size_t(i * 4)], 21 + 23 * i) << i;
    EXPECT_EQ(xs[size_t(i * 4 + 1)], i == 5 ? 159 : 21 + 23 * (i + 1)) << i;
  }
}

TEST_F(ColorPicker, ReadsBackTheFrameBeingDrawnBeforeTheSelector) {
  GuiColorPickerCtrl* p = picker("BlendColor");
  call(p, "setSelectorPos", "10 5");
  gRec = rec.get();
  glReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, GLvoid* out) {
    gReadAt = gRec->calls().size();
    gReadArgs = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h) +
                " " + std::to_string(format) + " " + std::to_string(type);
    auto* rgb = static_cast<GLubyte*>(out);
    rgb[0] = 51;
    rgb[1] = 102;
    rgb[2] = 255;
  };
  rec->clear();
  gReadAt = 0;
  gReadArgs.clear();
  render(p);
  const auto& calls = rec->calls();
  size_t buffer = 0, line = 0;
  for (size_t i = 0; i < calls.size(); i++) {
    if (calls[i] == "glReadBuffer(1029)") buffer = i + 1;  // GL_BACK
    if (calls[i] == "glBegin(1)" && !line) line = i + 1;    // the selector's lines
  }
  ASSERT_TRUE(gReadAt && buffer && line) << gReadAt << " " << buffer << " " << line;
  EXPECT_LE(buffer, gReadAt);
  EXPECT_LT(gReadAt, line) << "read before the selector is drawn";
  // Window column 20 + 10 + 1, row counted from the bottom of 480.
  EXPECT_EQ(gReadArgs, "31 " + std::to_string(480 - 30 - 5 - 1) + " 1 1 6407 5121");
  EXPECT_EQ(p->getPickColor(), ColorF(0.2f, 0.4f, 1.0f, 1.0f));
  EXPECT_STREQ(p->getScriptValue(), "0.200000 0.400000 1.000000 1.000000");

  // Read once per change: the next frame reads nothing until updateColor.
  gReadAt = 0;
  render(p);
  EXPECT_EQ(gReadAt, 0u);
  call(p, "updateColor");
  render(p);
  EXPECT_NE(gReadAt, 0u);

  // Outside the window: nothing is read, the colour stays.
  p->resize(Point2I(600, 30), p->getExtent());
  call(p, "setSelectorPos", "100 5");
  gReadAt = 0;
  render(p);
  EXPECT_EQ(gReadAt, 0u);
  gRec = nullptr;
}

TEST_F(ColorPicker, PalletReportsBaseColorAndIgnoresClicks) {
  GuiColorPickerCtrl* p = picker("Pallet", "BaseColor = \"0.5 0.25 1 1\";");
  EXPECT_STREQ(p->getScriptValue(), "0.500000 0.250000 1.000000 1.000000");
  pressAt(60, 40);
  releaseAt(60, 40);
  EXPECT_EQ(p->getSelectorPos(), Point2I(0, 0));
  EXPECT_EQ(log(), "alt cmd ");  // the release's move is a drag
  // Fewer than four numbers keep the missing components.
  p->setScriptValue("0.1 0.2");
  EXPECT_EQ(p->getBaseColor(), ColorF(0.1f, 0.2f, 1.0f, 1.0f));
}

TEST_F(ColorPicker, MouseCommandsPerMode) {
  GuiColorPickerCtrl* p = picker("HorizColor");
  pressAt(40, 40);
  EXPECT_EQ(p->getSelectorPos(), Point2I(20, 10));
  moveTo(50, 41);
  moveTo(60, 42);
  EXPECT_EQ(p->getSelectorPos(), Point2I(40, 12));
  releaseAt(60, 42);
  EXPECT_EQ(log(), "alt alt alt cmd ") << "each drag, then the release once";
  p->deleteObject();

  Con::setVariable("$log", "");
  p = picker("Dropper");
  moveTo(40, 40);
  EXPECT_EQ(p->getSelectorPos(), Point2I(20, 10)) << "the selector follows the mouse";
  call(p, "setSelectorPos", "3 3");
  canvas->processInputEvent(mouseButton(true));
  EXPECT_EQ(p->getSelectorPos(), Point2I(3, 3)) << "a press does nothing";
  canvas->processInputEvent(mouseButton(false));
  EXPECT_EQ(log(), "alt ");
  moveTo(70, 45);
  EXPECT_EQ(p->getSelectorPos(), Point2I(50, 15));
}

TEST_F(ColorPicker, ActionOnMoveRunsAfterTheFrame) {
  GuiColorPickerCtrl* p = picker("HorizColor", "ActionOnMove = 1;");
  call(p, "setSelectorPos", "30 10");
  render(p);
  EXPECT_EQ(log(), "") << "not from inside the drawing";
  Sim::runEventsUntil(Sim::getCurrentTime());
  EXPECT_EQ(log(), "cmd ");

  // Dropped with the control.
  Con::setVariable("$log", "");
  call(p, "updateColor");
  render(p);
  p->deleteObject();
  Sim::runEventsUntil(Sim::getCurrentTime());
  EXPECT_EQ(log(), "");
}

}  // namespace guiColorPickerTest
