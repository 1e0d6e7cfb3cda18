// What the graph control draws, read through the recording GL table: the
// translucent background, six flat lines on a new control, a value's height
// against the running maximum, the x positions with fewer samples than
// pixels, the Bar and Filled quads (never past the held samples), and an
// auto plot sampled at most once per interval of simulation time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "gui/controls/controlsDrawUtil.h"
#include "gui/controls/guiGraphCtrl.h"

namespace guiGraphCtrlDrawTest {
using namespace corvex::test;

// One glBegin .. glEnd run: its mode, colour and vertices.
struct Shape {
  int mode = -1;
  std::string colour;
  std::vector<Point2I> v;
};

class GraphDraw : public ControlsDraw {
 protected:
  GuiGraphCtrl* make(const char* extent) {
    Con::evaluatef("new GuiGraphCtrl(Gd) { profile = \"PlainProfile\"; position = \"100 50\"; extent = \"%s\"; };",
                   extent);
    auto* g = object<GuiGraphCtrl>("Gd");
    content->addObject(g);
    return g;
  }
  std::vector<Shape> draw(GuiGraphCtrl* g) {
    rec->clear();
    g->onRender(g->localToGlobalCoord(Point2I(0, 0)), RectI(g->localToGlobalCoord(Point2I(0, 0)), g->getExtent()));
    std::vector<Shape> out;
    std::string colour;
    Shape cur;
    bool open = false;
    background.clear();
    for (const std::string& c : rec->calls()) {
      float r, gr, b, a;
      int m, x, y, x2, y2;
      if (sscanf(c.c_str(), "glColor4f(%g, %g, %g, %g)", &r, &gr, &b, &a) == 4) {
        char buf[64];
        snprintf(buf, sizeof buf, "%g,%g,%g,%g", r, gr, b, a);
        colour = buf;
      } else if (sscanf(c.c_str(), "glColor4ub(%d, %d, %d, %d)", &m, &x, &y, &x2) == 4) {
        colour = std::to_string(m) + "," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x2);
      } else if (sscanf(c.c_str(), "glRecti(%d, %d, %d, %d)", &x, &y, &x2, &y2) == 4) {
        background = colour + ": " + std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(x2) + "," +
                     std::to_string(y2);
      } else if (sscanf(c.c_str(), "glBegin(%d)", &m) == 1) {
        cur = Shape{m, colour, {}};
        open = true;
      } else if (open && sscanf(c.c_str(), "glVertex2i(%d, %d)", &x, &y) == 2) {
        cur.v.push_back(Point2I(x, y));
      } else if (c == "glEnd()" && open) {
        out.push_back(cur);
        open = false;
      }
    }
    return out;
  }
  std::string background;
};

TEST_F(GraphDraw, NewControlBackgroundAndFlatLines) {
  GuiGraphCtrl* g = make("200 100");
  std::vector<Shape> shapes = draw(g);
  EXPECT_EQ(background, "255,255,255,128: 100,50-300,150") << "white at alpha 128 over the update rectangle";
  ASSERT_EQ(shapes.size(), 6u);
  const char* colours[] = {"1,1,1,1", "1,0,0,1", "0,1,0,1", "0,0,1,1", "0,1,1,1", "0,0,0,1"};
  for (size_t k = 0; k < 6; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shapes[k].mode, GL_LINE_STRIP);
    EXPECT_EQ(shapes[k].colour, colours[k]);
    ASSERT_EQ(shapes[k].v.size(), 200u);
    for (size_t j = 0; j < 200; j++) EXPECT_EQ(shapes[k].v[j], Point2I(100 + S32(j), 150)) << j;
  }
}

TEST_F(GraphDraw, HeightsAgainstTheMaximumAndXPositions) {
  GuiGraphCtrl* g = make("300 100");
  Con::evaluate("Gd.addDatum(0, 5); Gd.addDatum(0, 2.5);");
  std::vector<Shape> shapes = draw(g);
  ASSERT_EQ(shapes.size(), 6u);
  const std::vector<Point2I>& v = shapes[0].v;
  ASSERT_EQ(v.size(), 200u);
  // Scale 100 / 5.25: 2.5 at 150 - trunc(47.6), 5 at 150 - trunc(95.2).
  EXPECT_EQ(v[0], Point2I(100, 103));
  // 300 pixels for 200 samples: x = trunc(1.5 j).
  EXPECT_EQ(v[1], Point2I(101, 55));
  EXPECT_EQ(v[2], Point2I(103, 150));
  EXPECT_EQ(v[3], Point2I(104, 150));
  EXPECT_EQ(v[199], Point2I(398, 150));

  // A value below 0 is drawn under the bottom line.
  Con::evaluate("Gd.addDatum(1, -0.5);");
  shapes = draw(g);
  EXPECT_EQ(shapes[1].v[0], Point2I(100, 150 + 47));  // trunc(-0.5 x 100 / 1.05)
}

TEST_F(GraphDraw, BarAndFilledQuads) {
  GuiGraphCtrl* g = make("400 105");
  Con::evaluate("Gd.setGraphType(0, \"Bar\"); Gd.setGraphType(1, \"filled\");"
                "Gd.addDatum(0, 10); Gd.addDatum(0, 5);"
                "Gd.addDatum(1, 10); Gd.addDatum(1, 5);");
  std::vector<Shape> shapes = draw(g);
  ASSERT_EQ(shapes.size(), 6u);
  // Scale 105 / 10.5 = 10; bottom 155; x = 2 j.
  const Shape& bar = shapes[0];
  EXPECT_EQ(bar.mode, GL_QUADS);
  ASSERT_EQ(bar.v.size(), 200u * 4);
  const std::vector<Point2I> firstBars = {{100, 105}, {100, 105}, {100, 155}, {100, 155},  // x 0 to 0
                                          {100, 55},  {102, 55},  {102, 155}, {100, 155}};
  EXPECT_EQ(std::vector<Point2I>(bar.v.begin(), bar.v.begin() + 8), firstBars);
  // Filled: one quad per neighbouring pair, top-left at sample j, top-right
  // at j + 1; 199 quads, the last from samples 198 and 199.
  const Shape& filled = shapes[1];
  EXPECT_EQ(filled.mode, GL_QUADS);
  ASSERT_EQ(filled.v.size(), 199u * 4);
  const std::vector<Point2I> firstFilled = {{100, 105}, {100, 55}, {100, 155}, {100, 155},
                                            {100, 55},  {102, 155}, {102, 155}, {100, 155}};
  EXPECT_EQ(std::vector<Point2I>(filled.v.begin(), filled.v.begin() + 8), firstFilled);
  const std::vector<Point2I> lastFilled = {{494, 155}, {496, 155}, {496, 155}, {494, 155}};
  EXPECT_EQ(std::vector<Point2I>(filled.v.end() - 4, filled.v.end()), lastFilled);
}

TEST_F(GraphDraw, AutoPlotSampledOncePerInterval) {
  GuiGraphCtrl* g = make("200 100");
  Sim::advanceTime(5000);
  Con::evaluate("Gd.addAutoPlot(2, \"$GraphTotal\", 1000);");
  EXPECT_STREQ(Con::getVariable("$GraphTotal"), "0");
  Con::setVariable("$GraphTotal", "4");
  draw(g);  // more than 1000 ms since time 0: sampled now
  EXPECT_EQ(g->getDatum(2, 0), 4.0f);
  EXPECT_STREQ(Con::getVariable("$GraphTotal"), "0");
  Con::setVariable("$GraphTotal", "3");
  Sim::advanceTime(1000);
  draw(g);
  EXPECT_EQ(g->getDatum(2, 0), 4.0f) << "not more than 1000 ms yet";
  EXPECT_STREQ(Con::getVariable("$GraphTotal"), "3");
  Sim::advanceTime(1);
  draw(g);
  EXPECT_EQ(g->getDatum(2, 0), 3.0f);
  EXPECT_EQ(g->getDatum(2, 1), 4.0f);
  Con::setVariable("$GraphTotal", "nan");
  Sim::advanceTime(1001);
  draw(g);
  EXPECT_EQ(g->getDatum(2, 0), 0.0f) << "a sample that is not finite counts as 0";
  Con::evaluate("Gd.removeAutoPlot(2);");
  Con::setVariable("$GraphTotal", "9");
  Sim::advanceTime(5000);
  draw(g);
  EXPECT_EQ(g->getDatum(2, 0), 0.0f);
}

}  // namespace guiGraphCtrlDrawTest
