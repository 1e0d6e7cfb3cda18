// The spline beam's triangle strip through the recording GL table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/mSplinePatch.h"
#include "qgl/glRecorder.h"
#include "qgl/splineBeam.h"
#include "testUtil.h"

using corvex::test::GLRecorder;

namespace {

// A straight curve from a to b.
class LinePatch : public SplinePatch {
 public:
  LinePatch(Point3F a, Point3F b) : mA(a), mB(b) {}
  // The control points are ignored; the curve depends only on the two ends.
  void calc(const Point3F*, F32 t, Point3F& r) override { calc(t, r); }
  void calc(F32 t, Point3F& r) override { r = mA + (mB - mA) * t; }

 private:
  Point3F mA, mB;
};

// Three samples fall at t = 0, 0.5 and 1, so x is 0, 5 and 10. Each pair lies half the width, 1,
// to either side, at right angles to both the curve and the view direction, which here means along
// z.
TEST(SplineBeam, StripFacesTheViewer) {
  LinePatch line({0, 0, 0}, {10, 0, 0});
  GLRecorder rec;
  renderSplineBeam({5, -10, 0}, 3, 2, line, 0, 1);
  EXPECT_EQ(rec.calls(), (Lines{"glBegin(5)",
                                "glTexCoord2f(0, 0)", "glVertex3f(0, 0, -1)",
                                "glTexCoord2f(0, 1)", "glVertex3f(0, 0, 1)",
                                "glTexCoord2f(5, 0)", "glVertex3f(5, 0, -1)",
                                "glTexCoord2f(5, 1)", "glVertex3f(5, 0, 1)",
                                "glTexCoord2f(10, 0)", "glVertex3f(10, 0, -1)",
                                "glTexCoord2f(10, 1)", "glVertex3f(10, 0, 1)",
                                "glEnd()"}));
}

// The begin and end pair is still issued. The count is unsigned, so subtracting 1 from 0 would
// wrap to a huge number.
TEST(SplineBeam, FewerThanTwoSamplesDrawNothing) {
  LinePatch line({0, 0, 0}, {10, 0, 0});
  GLRecorder rec;
  for (U32 n : {0u, 1u}) {
    rec.clear();
    renderSplineBeam({5, -10, 0}, n, 2, line, 0, 1);
    EXPECT_EQ(rec.calls(), (Lines{"glBegin(5)", "glEnd()"})) << n;
  }
}

TEST(SplineBeam, ClosedCurveKeepsTheOffsetAndAStillCurveDrawsNoPairs) {
  // End points coincide: u stays at the offset.
  class Loop : public SplinePatch {
   public:
    void calc(const Point3F*, F32 t, Point3F& r) override { calc(t, r); }
    // With five samples x runs 0, 7.5, 10, 7.5, 0: the curve moves although its ends meet, which
    // shows that u follows the distance between the ends and not the path length.
    void calc(F32 t, Point3F& r) override { r.set(t * (1 - t) * 40, 0, 0); }
  } loop;
  GLRecorder rec;
  renderSplineBeam({0, -10, 0}, 5, 2, loop, 0.25f, 3);
  // The 19 characters cover the name and u; v differs within a pair and is left out.
  for (const std::string& l : rec.callsTo("glTexCoord2f")) EXPECT_EQ(l.substr(0, 19), "glTexCoord2f(0.25, ") << l;

  // A curve that does not move skips every sample.
  LinePatch still({1, 1, 1}, {1, 1, 1});
  // Without movement there is no direction to build a side vector from.
  rec.clear();
  renderSplineBeam({0, 0, 0}, 4, 2, still, 0, 1);
  EXPECT_EQ(rec.calls(), (Lines{"glBegin(5)", "glEnd()"}));
}

TEST(SplineBeam, RecordFadesOnlyTheFirstPair) {
  LinePatch line({0, 0, 0}, {10, 0, 0});
  Point3F eye(5, -10, 0);
  SplineBeam beam;
  beam.segments = 3;
  beam.width = 2;
  // The beam holds pointers to the curve and the eye, so both must outlive render().
  beam.spline = &line;
  beam.color = ColorF(1, 0.5f, 0, 0.75f);
  beam.fadeStart = true;
  GLRecorder rec;
  beam.render();  // no viewer: nothing at all
  EXPECT_TRUE(rec.calls().empty());
  beam.cameraPosition = &eye;
  beam.render();
  // One colour call serves both vertices of a pair: three colours for six vertices. Fading sets
  // only the first alpha to 0.
  EXPECT_EQ(rec.callsTo("glColor4f"),
            (Lines{"glColor4f(1, 0.5, 0, 0)", "glColor4f(1, 0.5, 0, 0.75)", "glColor4f(1, 0.5, 0, 0.75)"}));
  EXPECT_EQ(rec.callsTo("glVertex3f").size(), 6u);
}

}  // namespace
