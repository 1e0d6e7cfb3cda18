// The numeric spin edit: arrow clicks, the repeat on the simulation clock,
// the drag rates, Command on release outside, the formats it takes and
// refuses, texts that are no number, callbacks that delete it, and the arrow
// column it draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simEvents.h"
#include "gui/controls/guiTextEditSliderCtrl.h"
#include "gui/window/windowTestUtil.h"
#include "qgl/glBinding.h"
#include "qgl/glRecorder.h"

namespace guiTextEditSliderCtrlTest {
using namespace corvex::test;

std::vector<float> gTriangleVerts;

class SpinTest : public GuiWindowTest {
 protected:
  void SetUp() override {
    GuiWindowTest::SetUp();
    rec = std::make_unique<GLRecorder>();
    gTriangleVerts.clear();
    glVertex2fv = [](const GLfloat* v) {
      gTriangleVerts.push_back(v[0]);
      gTriangleVerts.push_back(v[1]);
    };
    pieceProfile("SpinProfile", 0, "canKeyFocus = 1; fillColor = \"1 2 3 255\"; fontColor = \"4 5 6 255\";");
    Con::evaluate("function logCb(%what) { $log = $log @ %what @ \" \"; }");
  }
  void TearDown() override {
    rec.reset();
    GuiWindowTest::TearDown();
  }
  GuiTextEditSliderCtrl* makeSpin(const char* fields, Point2I at = {100, 300}) {
    Con::evaluatef(
        "new GuiTextEditSliderCtrl(Spin) { profile = SpinProfile; position = \"%d %d\"; extent = \"100 20\"; %s };",
        at.x, at.y, fields);
    auto* s = object<GuiTextEditSliderCtrl>("Spin");
    EXPECT_TRUE(s);
    if (s) content->addObject(s);
    Con::setVariable("$log", "");
    return s;
  }
  // One frame of the control: its own stepping and drawing.
  void frame(GuiTextEditSliderCtrl* s) { s->onRender(s->localToGlobalCoord({0, 0}), RectI(0, 0, 640, 480)); }
  Point2I upArrow(GuiTextEditSliderCtrl* s) { return s->localToGlobalCoord({93, 4}); }
  Point2I downArrow(GuiTextEditSliderCtrl* s) { return s->localToGlobalCoord({93, 16}); }
  std::string text(GuiTextEditSliderCtrl* s) { return s->getTextUTF8(); }

  std::unique_ptr<GLRecorder> rec;
};

TEST_F(SpinTest, ArrowsStepWithinTheRange) {
  auto* s = makeSpin("range = \"0 10\"; increment = 1; text = \"10\";");
  ASSERT_TRUE(s);
  EXPECT_EQ(text(s), "10.00");
  const Point2I up = upArrow(s), down = downArrow(s);
  pressAt(up.x, up.y);
  releaseAt(up.x, up.y);
  EXPECT_EQ(text(s), "10.00");
  pressAt(down.x, down.y);
  releaseAt(down.x, down.y);
  EXPECT_EQ(text(s), "9.00");
  // A typed number takes effect at the next click.
  s->setScriptValue("4.5");
  pressAt(up.x, up.y);
  releaseAt(up.x, up.y);
  EXPECT_EQ(text(s), "5.50");
}

TEST_F(SpinTest, TextsThatAreNoNumber) {
  auto* s = makeSpin("range = \"-5 5\";");
  ASSERT_TRUE(s);
  struct Case {
    const char* in;
    const char* shown;
  } cases[] = {{"abc", "0.00"}, {"nan", "0.00"}, {"inf", "0.00"}, {"-inf", "0.00"},
               {"1e30", "5.00"}, {"-7", "-5.00"}, {"2.345", "2.35"}, {"", "0.00"}};
  for (const Case& c : cases) {
    s->setText(c.in);
    EXPECT_EQ(text(s), c.shown) << c.in;
  }
  // A range that does not hold 0: a non-number shows the clamped 0.
  Con::evaluate("Spin.range = \"2 4\"; Spin.setText(\"x\");");
  EXPECT_EQ(text(s), "2.00");
}

TEST_F(SpinTest, Formats) {
  struct Case {
    const char* format;
    bool taken;
  } cases[] = {
      {"%1.0f", true},   {"%3.2f", true},  {"%e", true},       {"%G", true},        {"%+08.3F", true},
      {"%f %%", true},   {"%%%g%%", true}, {"x%-#5.1E", true}, {"%s", false},       {"%n", false},
      {"%d", false},     {"%*f", false},   {"%.*f", false},    {"%lf", false},      {"%Lf", false},
      {"%f%f", false},   {"plain", false}, {"%", false},       {"%5", false},       {"", false},
      {"%1$f", false},   {"%%", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GuiTextEditSliderCtrl::isValidFormat(c.format), c.taken) << c.format;

  auto* s = makeSpin("range = \"0 100\"; format = \"%1.0f\";");
  ASSERT_TRUE(s);
  s->setText("42.7");
  EXPECT_EQ(text(s), "43");
  // A refused format: a console error, and the one before stays.
  Con::evaluate("Spin.format = \"%s%n\";");
  Con::evaluate("$got = Spin.format;");
  EXPECT_STREQ(Con::getVariable("$got"), "%1.0f");
  s->setText("7");
  EXPECT_EQ(text(s), "7");
  // At most 19 bytes are shown.
  Con::evaluate("Spin.format = \"%020.1f\";");
  s->setText("5");
  EXPECT_EQ(text(s), std::string(17, '0') + "5.");
}

TEST_F(SpinTest, HeldArrowRepeatsFasterAndFaster) {
  auto* s = makeSpin("range = \"-1000 1000\"; increment = 1; text = \"0\";");
  ASSERT_TRUE(s);
  const Point2I down = downArrow(s);
  pressAt(down.x, down.y);
  EXPECT_EQ(s->getPressMode(), GuiTextEditSliderCtrl::PressDown);
  EXPECT_EQ(text(s), "-1.00");  // one step at the press
  auto value = [&] { return std::stof(text(s)); };
  // Nothing until 750 ms.
  for (int i = 0; i < 5; i++) {
    Sim::advanceTime(150);
    frame(s);
  }
  EXPECT_EQ(value(), -1.0f);
  // Then 0.15 steps a frame: 7 frames give one step.
  Sim::advanceTime(1);
  for (int i = 0; i < 7; i++) frame(s);
  EXPECT_FLOAT_EQ(s->getStepRate(), -0.15f);
  EXPECT_EQ(value(), -2.0f);
  // 0.30 a frame after 1500 ms.
  Sim::advanceTime(750);
  frame(s);
  EXPECT_FLOAT_EQ(s->getStepRate(), -0.30f);
  // One step a frame from 5250 ms on.
  Sim::advanceTime(5250 - 1501);
  frame(s);
  EXPECT_FLOAT_EQ(s->getStepRate(), -1.0f);
  const float before = value();
  frame(s);
  frame(s);
  EXPECT_EQ(value(), before - 2.0f);
  releaseAt(down.x, down.y);
  EXPECT_EQ(s->getStepRate(), 0.0f);
  EXPECT_EQ(s->getPressMode(), GuiTextEditSliderCtrl::PressNone);
}

TEST_F(SpinTest, DragRatesAboveAndBelow) {
  auto* s = makeSpin("range = \"-1000 1000\"; text = \"0\";", {100, 300});
  ASSERT_TRUE(s);
  const Point2I inText = s->localToGlobalCoord({20, 10});
  pressAt(inText.x, inText.y);
  struct Case {
    S32 y;
    F32 rate;
    S32 mode;
  } cases[] = {
      {250, 0.5f, GuiTextEditSliderCtrl::PressDrag}, {150, 1.0f, GuiTextEditSliderCtrl::PressDrag},
      {290, 0.1f, GuiTextEditSliderCtrl::PressDrag}, {330, -0.1f, GuiTextEditSliderCtrl::PressDrag},
      {420, -1.0f, GuiTextEditSliderCtrl::PressDrag},
  };
  for (const Case& c : cases) {
    moveTo(inText.x, c.y);
    EXPECT_NEAR(s->getStepRate(), c.rate, 1e-5) << c.y;
    EXPECT_EQ(s->getPressMode(), c.mode) << c.y;
  }
  // Beside the control the text edit's drag takes over.
  moveTo(inText.x, 310);
  EXPECT_EQ(s->getPressMode(), GuiTextEditSliderCtrl::PressNone);
  // Dragging steps every frame by the rate.
  moveTo(inText.x, 150);
  frame(s);
  frame(s);
  EXPECT_EQ(text(s), "2.00");
  releaseAt(inText.x, 150);
}

TEST_F(SpinTest, CommandOnlyWhenReleasedOutside) {
  auto* s = makeSpin("range = \"0 10\"; command = \"logCb(cmd);\";");
  ASSERT_TRUE(s);
  const Point2I up = upArrow(s);
  pressAt(up.x, up.y);
  releaseAt(up.x, up.y);
  EXPECT_EQ(Con::getVariable("$log"), std::string(""));
  pressAt(up.x, up.y);
  releaseAt(up.x, up.y + 100);
  EXPECT_EQ(Con::getVariable("$log"), std::string("cmd "));
}

TEST_F(SpinTest, UpAndDownKeysStepTheValue) {
  Con::setVariable("$spinValue", "");
  auto* s = makeSpin("range = \"1 5\"; increment = 1; format = \"%1.0f\"; text = \"4\"; "
                     "variable = \"$spinValue\"; command = \"logCb(cmd);\";");
  ASSERT_TRUE(s);
  s->setFirstResponder();
  key(KEY_UP, 0);
  EXPECT_EQ(text(s), "5");
  key(KEY_UP, 0);  // held at the top of the range
  EXPECT_EQ(text(s), "5");
  key(KEY_DOWN, 0);
  key(KEY_DOWN, 0);
  EXPECT_EQ(text(s), "3");
  EXPECT_EQ(Con::getVariable("$spinValue"), std::string("3"));
  EXPECT_EQ(Con::getVariable("$log"), std::string("cmd cmd cmd cmd "));
  // With shift the keys go on as a text edit's (to the parent).
  key(KEY_UP, SI_SHIFT);
  EXPECT_EQ(text(s), "3");
}

TEST_F(SpinTest, CallbacksThatDeleteTheSpinEdit) {
  // Command on release outside, and the bound text's own Command from keys.
  auto* s = makeSpin("command = \"Spin.delete();\";");
  ASSERT_TRUE(s);
  const Point2I up = upArrow(s);
  pressAt(up.x, up.y);
  releaseAt(up.x + 300, up.y);
  EXPECT_EQ(object<GuiTextEditSliderCtrl>("Spin"), nullptr);

  s = makeSpin("altCommand = \"Spin.delete();\";");
  ASSERT_TRUE(s);
  s->setFirstResponder();
  key(KEY_RETURN, 0);
  EXPECT_EQ(object<GuiTextEditSliderCtrl>("Spin"), nullptr);
}

TEST_F(SpinTest, ArrowColumn) {
  auto* s = makeSpin("range = \"0 10\";", {100, 300});
  ASSERT_TRUE(s);
  auto triangles = [] {
    std::vector<float> t;
    t.swap(gTriangleVerts);
    return t;
  };
  rec->clear();
  triangles();
  frame(s);
  // x0 = 100 + 100 - 14 = 186, y 300, h 20, mid 310.
  bool fill = false;
  for (const std::string& c : rec->calls()) fill |= c == "glRecti(187, 301, 199, 319)";
  EXPECT_TRUE(fill);
  EXPECT_EQ(triangles(), (std::vector<float>{193, 302, 197, 309, 189, 309, 193, 318, 197, 312, 189, 312}));
  const Point2I up = upArrow(s);
  pressAt(up.x, up.y);
  frame(s);
  EXPECT_EQ(triangles(), (std::vector<float>{193, 301, 197, 308, 189, 308, 193, 318, 197, 312, 189, 312}));
  releaseAt(up.x, up.y);
  const Point2I down = downArrow(s);
  pressAt(down.x, down.y);
  frame(s);
  EXPECT_EQ(triangles(), (std::vector<float>{193, 302, 197, 309, 189, 309, 193, 319, 197, 313, 189, 313}));
  releaseAt(down.x, down.y);
}

}  // namespace guiTextEditSliderCtrlTest
