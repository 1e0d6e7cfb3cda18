// The filter curve: values against a Catmull-Rom computed independently in
// Python, drags through the canvas (above, below, a narrow control's right
// edge), controlPoints reset at the next frame, the red point squares, and
// the diagonal and the curve strip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/controls/guiFilterCtrl.h"

namespace guiFilterCtrlTest {
using namespace corvex::test;

class FilterCurve : public ControlsDraw {
 protected:
  GuiFilterCtrl* make(const char* extent) {
    Con::evaluatef("new GuiFilterCtrl(Curve) { profile = \"PlainProfile\"; position = \"100 100\"; extent = \"%s\"; };",
                   extent);
    auto* f = object<GuiFilterCtrl>("Curve");
    content->addObject(f);
    return f;
  }
};

TEST_F(FilterCurve, CatmullRomValues) {
  GuiFilterCtrl* f = make("100 100");
  const float xs[] = {-0.5f, 0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 1.0f, 1.5f};
  struct Case {
    const char* points;
    float expected[8];
  };
  // From the uniform Catmull-Rom with mirrored end points, clamped to 0..1.
  const Case cases[] = {
      {"0 1 0", {0.000000f, 0.000000f, 0.232000f, 0.808104f, 1.000000f, 0.574264f, 0.000000f, 0.000000f}},
      {"0 0.2 0.9 1", {0.000000f, 0.000000f, 0.044250f, 0.195550f, 0.556250f, 0.975277f, 1.000000f, 1.000000f}},
      {"1 0.5 0.5 0 1", {1.000000f, 1.000000f, 0.776000f, 0.480416f, 0.500000f, 0.029216f, 1.000000f, 1.000000f}},
      {"0.3 0.3", {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f}},
  };
  for (const Case& c : cases) {
    Con::evaluatef("Curve.setValue(\"%s\");", c.points);
    for (int i = 0; i < 8; i++) EXPECT_NEAR(f->curveValue(xs[i]), c.expected[i], 1e-4) << c.points << " x " << xs[i];
  }
}

TEST_F(FilterCurve, DragsAndPointCount) {
  GuiFilterCtrl* f = make("104 104");
  // Point 3 of 7 sits at x = 3 * 100 / 6 = 50.
  drag(Point2I(150, 150), Point2I(150, 40));
  EXPECT_FLOAT_EQ(f->value(3), 1.0f);
  drag(Point2I(150, 150), Point2I(150, 400));
  EXPECT_FLOAT_EQ(f->value(3), 0.0f);
  pressAt(150, 126);
  releaseAt(150, 126);
  EXPECT_FLOAT_EQ(f->value(3), 1.0f - 26.0f / 104.0f);

  // A click at the right edge of a narrow control moves the last point.
  Con::evaluate("Curve.extent = \"10 50\";");
  Con::evaluate("Curve.setValue(\"0 0 0 0 0 0 0\");");
  pressAt(109, 100);
  releaseAt(109, 100);
  EXPECT_EQ(std::string(Con::evaluate("Curve.getValue();")),
            "0.00000 0.00000 0.00000 0.00000 0.00000 0.00000 1.00000 ");

  // A new count takes effect, as the identity, at the next frame.
  Con::evaluate("Curve.controlPoints = 4;");
  EXPECT_EQ(f->pointCount(), 7u);
  canvas->renderFrame(true);
  EXPECT_EQ(std::string(Con::evaluate("Curve.getValue();")), "0.00000 0.33333 0.66667 1.00000 ");
}

TEST_F(FilterCurve, PointSquares) {
  GuiFilterCtrl* f = make("64 44");
  fills();
  f->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
  Lines red;
  for (const std::string& s : fills())
    if (s.rfind("255,0,0:", 0) == 0) red.push_back(s.substr(9));
  // W = 60, H = 40: point k at (trunc(10 k), trunc(40 - 40 k / 6)).
  EXPECT_EQ(red, (Lines{"0,40-5,45", "10,33-15,38", "20,26-25,31", "30,20-35,25", "40,13-45,18", "50,6-55,11",
                        "60,0-65,5"}));
}

TEST_F(FilterCurve, DiagonalAndCurveStrip) {
  GuiFilterCtrl* f = make("64 44");
  Con::evaluate("Curve.setValue(\"0 1 0\");");
  rec->clear();
  f->onRender(Point2I(0, 0), RectI(0, 0, 640, 480));
  // The runs of vertices after each glBegin in a glColor4f colour.
  std::vector<std::string> runs;
  std::string colour;
  for (const std::string& c : rec->calls()) {
    int a, b;
    if (c.rfind("glColor4f(", 0) == 0) colour = c;
    else if (c.rfind("glColor4ub(", 0) == 0) colour.clear();  // the frame and squares
    else if (sscanf(c.c_str(), "glBegin(%d)", &a) == 1 && !colour.empty())
      runs.push_back(colour + " " + std::to_string(a) + ":");
    else if (sscanf(c.c_str(), "glVertex2i(%d, %d)", &a, &b) == 2 && !runs.empty())
      runs.back() += " " + std::to_string(a) + "," + std::to_string(b);
  }
  ASSERT_EQ(runs.size(), 2u);
  // The light grey diagonal across the inner area (2 pixels in, 60 x 40).
  EXPECT_EQ(runs[0], "glColor4f(0.9, 0.9, 0.9, 1) 1: 2,42 62,2");
  // The darker curve: one vertex per inner column, at 2 + trunc((1 - c(x)) H).
  std::string strip = "glColor4f(0.4, 0.4, 0.4, 1) 3:";
  for (int i = 0; i < 60; i++)
    strip += " " + std::to_string(2 + i) + "," +
             std::to_string(2 + int(std::trunc((1.0f - f->curveValue(float(i) / 60.0f)) * 40.0f)));
  EXPECT_EQ(runs[1], strip);
  EXPECT_NE(runs[1].find(" 32,2"), std::string::npos) << "the middle point at the top";
}

}  // namespace guiFilterCtrlTest
