/*
 * Checks a polygon shape object through its C++ setters, a binary record reader and console
 * script. The cases compare the local polygon, which holds the vertices as given, with the world
 * polygon derived from it by size, scale and flip. Refused input must leave the earlier polygon
 * and scale in place, so those cases first set a good state, then send the bad value and read the
 * state again. Console errors are counted from the captured log, which is cleared just before the
 * calls under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "C2D/sprites/c2dShapeVector.h"
#include "console/console.h"
#include "console/simTestUtil.h"
#include "core/memStream.h"

namespace c2dShapeVectorTest {

using corvex::test::SimTest;

class C2DShapeVector : public SimTest {};

// A "2DSV" version 1 body (after the header) with the given vertices.
std::string shapeBody(const std::vector<Point2F>& points, Point2F scale) {
  // Fields are packed without padding in host byte order: 12 bytes of count and scale, 9 single
  // bytes, then 8 bytes a vertex. The count must stay first, as a later case overwrites it in
  // place.
  std::string out;
  auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
  const U32 count = U32(points.size());
  put(&count, 4);
  put(&scale.x, 4);
  put(&scale.y, 4);
  const U8 bytes[9] = {1, 255, 0, 0, 255, 0, 255, 0, 255};
  put(bytes, sizeof bytes);
  for (const Point2F& p : points) {
    put(&p.x, 4);
    put(&p.y, 4);
  }
  return out;
}

TEST_F(C2DShapeVector, WorldPolygonFollowsSizeScaleAndFlip) {
  auto* shape = make<c2dShapeVector>();
  shape->setSize(Point2F(20, 10));
  shape->setPolyPrimitive(4);
  ASSERT_EQ(shape->getWorldPoly().size(), 4u);
  // Local vertex 1 is (1, -1), and the world value is local times half the size times the scale: 1
  // x 20 / 2 = 10 and -1 x 10 / 2 = -5.
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].x, 10.0f);
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].y, -5.0f);
  shape->setPolyScale(Point2F(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].x, 5.0f);
  shape->setFlipX(true);
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].x, -5.0f);
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].y, -5.0f);
  EXPECT_FLOAT_EQ(shape->getLocalPoly()[1].x, 1.0f);  // the local polygon is untouched
  shape->setSize(Point2F(40, 10));
  // Resizing keeps the scale and the flip: -(1 x 40 / 2 x 0.5) = -10.
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].x, -10.0f);
  // A refused scale changes nothing.
  shape->setPolyScale(Point2F(0.5f, 2.0f));
  EXPECT_FLOAT_EQ(shape->getPolyScale().y, 1.0f);
  EXPECT_FLOAT_EQ(shape->getWorldPoly()[1].x, -10.0f);
}

TEST_F(C2DShapeVector, CopyKeepsFiveDecimalsAndNotTheScale) {
  auto* shape = make<c2dShapeVector>();
  auto* copy = make<c2dShapeVector>();
  shape->setPolyCustom(3, "0.123456789 -1 1 0.5 -0.333333333 0");
  shape->setPolyScale(Point2F(0.25f, 0.5f));
  shape->setFillMode(true);
  shape->setFillColour(ColorF(0.1f, 0.2f, 0.3f, 0.4f));
  shape->copyTo(copy);
  ASSERT_EQ(copy->getLocalPoly().size(), 3u);
  EXPECT_FLOAT_EQ(copy->getLocalPoly()[0].x, 0.12346f);
  EXPECT_FLOAT_EQ(copy->getLocalPoly()[2].x, -0.33333f);
  EXPECT_FLOAT_EQ(copy->getPolyScale().x, 1.0f);
  EXPECT_TRUE(copy->getFillMode());
  EXPECT_FLOAT_EQ(copy->getFillColour().alpha, 0.4f);
}

TEST_F(C2DShapeVector, RecordValuesOutsideTheSquareAreKeptAndGetPolyStaysInItsBuffer) {
  auto* shape = make<c2dShapeVector>();
  std::string body = shapeBody({{12345.678f, -1.0f}, {-98765.4f, 1.0f}}, Point2F(1, 1));
  MemStream in(U32(body.size()), body.data(), true, false);
  c2dLoadedObjects loaded;
  ASSERT_TRUE(shape->readRecordV1(in, c2dRecordLoad{nullptr, loaded, false}));
  EXPECT_FLOAT_EQ(shape->getLocalPoly()[0].x, 12345.678f);
  capture.clear();
  // 37 characters hold the first pair only.
  const std::string text = shape->getPoly();
  // Each pair takes 21 characters with its spaces, so two would need 42. The pair that does not
  // fit is dropped whole, not cut mid-number.
  EXPECT_EQ(text, "12345.67773 -1.00000 ");
  EXPECT_EQ(linesWith("c2dShapeVector::getPoly() - Error writing to buffer!").size(), 1u);

  // A count beyond the bytes fails before anything is kept.
  body = shapeBody({{0, 0}}, Point2F(0.5f, 0.5f));
  const U32 huge = 0x7FFFFFFF;
  std::memcpy(body.data(), &huge, 4);
  MemStream cut(U32(body.size()), body.data(), true, false);
  EXPECT_FALSE(shape->readRecordV1(cut, c2dRecordLoad{nullptr, loaded, false}));
  EXPECT_EQ(shape->getLocalPoly().size(), 2u);
  // The failed record carried 0.5, so 1 shows that its scale was not taken either.
  EXPECT_FLOAT_EQ(shape->getPolyScale().x, 1.0f);
}

TEST_F(C2DShapeVector, NegativeCountsAreRefusedAsZero) {
  auto* shape = make<c2dShapeVector>();
  shape->setPolyPrimitive(3);
  capture.clear();
  // Read as unsigned, -1 would be 4294967295 vertices. The last call passes the lowest 32-bit
  // value as a string.
  Con::evaluate(("$s = " + std::to_string(shape->getId()) +
                 "; $s.setPolyPrimitive(-1); $s.setPolyCustom(-1, \"0 0\"); $s.setPolyPrimitive(\"-2147483648\");")
                    .c_str());
  EXPECT_EQ(linesWith("Vertex count must be greater than zero!").size(), 3u);
  EXPECT_EQ(shape->getLocalPoly().size(), 3u);
}

}  // namespace c2dShapeVectorTest
