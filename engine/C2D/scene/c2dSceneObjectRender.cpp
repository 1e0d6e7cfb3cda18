// Blending and the debug overlay of c2dSceneObject.
#include <algorithm>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "qgl/dgl.h"
#include "qgl/glBinding.h"

namespace {

// Colours are given in 0..255 steps as the overlay lists them; GL saturates
// anything above 1, which is done here so no driver differs.
void overlayColour(F32 r, F32 g, F32 b) { glColor3f(std::min(r, 1.0f), std::min(g, 1.0f), std::min(b, 1.0f)); }

// Draws one segment in the current GL colour, so the caller sets overlayColour first. Each call
// has its own begin and end pair, which leaves colour changes between lines outside a primitive.
void overlayLine(const Point2F& a, const Point2F& b) {
  glBegin(GL_LINES);
  glVertex2f(a.x, a.y);
  glVertex2f(b.x, b.y);
  glEnd();
}

// GL_LINE_LOOP joins the last point back to the first, so four corners make a closed box without
// repeating one. The points must come in order around the outline, or the edges cross.
void overlayLoop(const Point2F* points, U32 count) {
  glBegin(GL_LINE_LOOP);
  for (U32 i = 0; i < count; ++i) glVertex2f(points[i].x, points[i].y);
  glEnd();
}

}  // namespace

void c2dSceneObject::setBlendOptions() {
  if (!isGLContextCurrent()) return;
  if (mBlendingEnabled) {
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(mSrcBlendFactor), GLenum(mDstBlendFactor));
    const GLfloat colour[4] = {mBlendColour.red, mBlendColour.green, mBlendColour.blue, mBlendColour.alpha};
    glColor4fv(colour);
  } else {
    glDisable(GL_BLEND);
    // Plain white leaves textures untinted, so a colour set for an earlier object does not carry
    // over into this one.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  }
}

// Gives the same choice as setBlendOptions as plain data, without touching GL, so it needs no
// current context. The factors are filled in even when blending is off; only the colour then falls
// back to white.
void c2dSceneObject::getBlendOptions(QglQuadBlend& blend) const {
  blend.enabled = mBlendingEnabled;
  blend.srcFactor = U32(mSrcBlendFactor);
  blend.dstFactor = U32(mDstBlendFactor);
  if (mBlendingEnabled) {
    blend.colour[0] = mBlendColour.red;
    blend.colour[1] = mBlendColour.green;
    blend.colour[2] = mBlendColour.blue;
    blend.colour[3] = mBlendColour.alpha;
  } else {
    blend.colour[0] = blend.colour[1] = blend.colour[2] = blend.colour[3] = 1.0f;
  }
}

void c2dSceneObject::resetBlendOptions() {
  if (!isGLContextCurrent()) return;
  glDisable(GL_BLEND);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void c2dSceneObject::renderObject(const RectF& /*viewArea*/, const RectF& /*clipRect*/) {
  if (!mSceneGraph) return;
  // The object's own bits and those of the whole scene add up, so either can turn an overlay on.
  // Bit 1 alone draws nothing here, hence the test for a mask above 1.
  const U32 mask = mDebugMask | mSceneGraph->getDebugMask();
  // Asked only when there is something to draw: the question is a GL call,
  // which would draw the quads batched so far.
  if (mask <= 1 || !isGLContextCurrent()) return;
  glDisable(GL_BLEND);

  if (mask & 2) {
    overlayColour(0, 255, 255);
    overlayLoop(mWorldCorners, 4);
    overlayColour(0, 128, 128);
    const RectF& a = mWorldArea;
    const Point2F box[4] = {a.point, Point2F(a.point.x + a.extent.x, a.point.y),
                            Point2F(a.point.x + a.extent.x, a.point.y + a.extent.y),
                            Point2F(a.point.x, a.point.y + a.extent.y)};
    overlayLoop(box, 4);
  }
  const Point2F& size = mPhysics.getSize();
  // Arm length of the sort and link point markers, a fifth of the shorter side: a 10 by 4 object
  // gets 0.8.
  const F32 e = 0.2f * std::min(size.x, size.y);
  if (mask & 128) {
    const Point2F& half = mPhysics.getHalfSize();
    // The sort point counts in half sizes from the centre: position (100, 50), half size (10, 5)
    // and sort point (0, 1) give (100, 55).
    const Point2F c(mPhysics.getPosition().x + half.x * mSortPoint.x, mPhysics.getPosition().y + half.y * mSortPoint.y);
    overlayColour(128, 0, 128);
    overlayLine(Point2F(c.x - e, c.y - e), Point2F(c.x + e, c.y + e));
    overlayLine(Point2F(c.x - e, c.y + e), Point2F(c.x + e, c.y - e));
  }
  if ((mask & 32) && (mCollisionActiveSend || mCollisionActiveReceive) && !mCollisionSuppress) {
    overlayColour(0, 255, 0);
    mPhysics.renderCollisionBounds();
  }
  // The body keeps contacts only while they are shown.
  if (mask & 64) {
    mPhysics.setContactHistoryOn(true);
    mPhysics.renderContactHistory();
  } else if (mPhysics.getContactHistoryOn()) {
    mPhysics.setContactHistoryOn(false);
    mPhysics.clearContactHistory();
  }
  if ((mask & 4) && !mLinkPoints.empty()) {
    overlayColour(255, 255, 0);
    for (const LinkPoint& point : mLinkPoints) {
      const Point2F& p = point.worldPosition;
      overlayLine(Point2F(p.x - e, p.y), Point2F(p.x + e, p.y));
      overlayLine(Point2F(p.x, p.y - e), Point2F(p.x, p.y + e));
    }
  }
  if ((mask & 8) && mMountParent) {
    c2dSceneObject* parent = mMountParent;
    const LinkPoint* node = parent->findLinkPoint(mMountNodeId);
    // The link point may not be found on the parent; the line then ends at the parent's position,
    // and the second line shrinks to nothing.
    const Point2F nodePosition = node ? node->worldPosition : parent->getPhysics().getPosition();
    overlayColour(255, 0, 0);
    overlayLine(mPhysics.getPosition(), nodePosition);
    overlayColour(255, 0, 128);
    overlayLine(parent->getPhysics().getPosition(), nodePosition);
  }
  if ((mask & 16) && mWorldLimitMode != WORLD_LIMIT_OFF) {
    overlayColour(255, 255, 255);
    // Minimum and maximum are opposite corners; the other two mix their coordinates, in loop
    // order.
    const Point2F limit[4] = {mWorldLimitMin, Point2F(mWorldLimitMax.x, mWorldLimitMin.y), mWorldLimitMax,
                              Point2F(mWorldLimitMin.x, mWorldLimitMax.y)};
    overlayLoop(limit, 4);
  }
}
