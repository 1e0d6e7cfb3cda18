// The collision overlays (shapes and contact history) drawn on a real GL
// context and read back from the back buffer. Needs an X display;
// tests/C2D/Tests.cmake runs each case on its own Xvfb server.
#include <gtest/gtest.h>

#include <vector>

#include "C2D/physics/c2dPhysics.h"
#include "console/console.h"
#include "qgl/glBinding.h"
#include "C2D/worldViewUnderX.h"

namespace c2dCollisionXvfbTest {

using RGB = std::vector<int>;
const RGB kBlack{0, 0, 0}, kGreen{0, 255, 0}, kYellow{255, 255, 0}, kRed{255, 0, 0};

class C2DCollisionUnderX : public corvex::test::WorldViewUnderX {
 protected:
  C2DCollisionUnderX() : WorldViewUnderX("collision overlays") {}
  RGB pixel(F32 x, F32 y) { return worldPixel(x, y); }
};

TEST_F(C2DCollisionUnderX, CollisionBoundsShowGreenEdgesAndYellowVertices) {
  c2dPhysics body;
  body.initialise(nullptr);
  body.setSize(Point2F(8, 6));
  // Offset by half a pixel so that the edges run through pixel centres.
  body.setPosition(Point2F(8.125f, 6.125f));
  body.setCollisionDetection(c2dPhysics::POLYGON_DETECTION);
  glColor3f(0, 1, 0);
  body.renderCollisionBounds();
  // Vertices at (4, 3), (12, 3), (12, 9), (4, 9) (plus the offset): a yellow square on each.
  EXPECT_EQ(pixel(4.125f, 3.125f), kYellow);
  EXPECT_EQ(pixel(12.125f, 9.125f), kYellow);
  // Edges are green; inside and outside stay clear.
  EXPECT_EQ(pixel(8.125f, 3.125f), kGreen);
  EXPECT_EQ(pixel(4.125f, 6.125f), kGreen);
  EXPECT_EQ(pixel(8.125f, 6.125f), kBlack);
  EXPECT_EQ(pixel(14.125f, 6.125f), kBlack);
}

TEST_F(C2DCollisionUnderX, ContactHistoryShowsArrowsInTheRecordsColour) {
  c2dPhysics a, b;
  a.initialise(nullptr);
  b.initialise(nullptr);
  a.setContactHistoryOn(true);
  Con::setVariable("$pref::C2D::contactHistoryMax", "2");
  Con::setVariable("$pref::C2D::contactHistoryArrowLength", "6");
  c2dCollisionStatus st;
  st.collided = true;
  st.srcPhysics = &a;
  st.dstPhysics = &b;
  st.contactCount = 1;
  // A clean contact pointing left from (10, 3), an overlap pointing down from
  // (3, 4), both half a pixel in.
  st.collisionNormal.set(-1, 0);
  st.srcContacts[0].set(10.125f, 3.125f);
  st.dstContacts[0].set(14.125f, 9.125f);
  a.addContactHistory(st);
  st.overlapped = true;
  st.collisionNormal.set(0, 1);
  st.srcContacts[0].set(3.125f, 4.125f);
  st.dstContacts[0].set(3.125f, 4.125f);
  a.addContactHistory(st);
  a.renderContactHistory();
  EXPECT_EQ(pixel(7.125f, 3.125f), kGreen);  // the shaft of the first arrow
  EXPECT_EQ(pixel(3.125f, 7.625f), kRed);    // the shaft of the second
  EXPECT_EQ(pixel(1, 1), kBlack);
  Con::setVariable("$pref::C2D::contactHistoryMax", "");
  Con::setVariable("$pref::C2D::contactHistoryArrowLength", "");
}

}  // namespace c2dCollisionXvfbTest
