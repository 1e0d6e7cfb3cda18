/*
 * Supplies the steps of drawing a frame: texture coordinates for a source rectangle, a matrix tilt
 * that lasts as long as its c2dMode7Tilt object, and the textured quad itself. The tilt has to be
 * constructed before the quad is drawn and must outlive the drawing, because its destructor
 * restores the matrix.
 */
#include "C2D/imagemaps/c2dFrameQuad.h"

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObject.h"
#include "qgl/glBinding.h"

void c2dSourceRectArea(const c2dImageMapDatablock& map, const RectF& rect, F32 area[4]) {
  area[0] = area[1] = area[2] = area[3] = 0.0f;
  const Vector<PackedFrame>& frames = map.getPackedFrames();
  if (frames.empty()) return;
  const U32 page = frames[0].page;
  if (page >= map.getTexturePages().size()) return;
  const TextureObject* texture = map.getTexturePages()[page].texture.getObject();
  // A page whose build failed has no texture and so no size to divide by.
  if (!texture || texture->bitmapWidth == 0 || texture->bitmapHeight == 0) return;
  const F32 w = F32(texture->bitmapWidth), h = F32(texture->bitmapHeight);
  // On a 256 x 128 texture, a rectangle at (64, 32) sized 64 x 32 gives (0.25, 0.25, 0.5, 0.5).
  area[0] = rect.point.x / w;
  area[1] = rect.point.y / h;
  area[2] = (rect.point.x + rect.extent.x) / w;
  area[3] = (rect.point.y + rect.extent.y) / h;
}

c2dMode7Tilt::c2dMode7Tilt(c2dSceneObject& object) {
  const c2dSceneObject::Mode7Block& mode7 = object.getMode7();
  if (!mode7.mode7) return;
  const Point2F& p = object.getPhysics().getPosition();
  const Point2F& o = mode7.offset;
  glPushMatrix();
  // OpenGL applies the last call first: a vertex is moved by offset minus position, tilted about
  // the origin, then moved back by the position.
  glTranslatef(p.x, p.y, 0.0f);
  glRotatef(45.0f, 1.0f, 0.0f, 0.0f);
  glTranslatef(o.x - p.x, o.y - p.y, 0.0f);
  mPushed = true;
}

c2dMode7Tilt::~c2dMode7Tilt() {
  if (mPushed) glPopMatrix();
}

void c2dDrawFrameQuad(const Point2F corners[4], F32 s0, F32 t0, F32 s1, F32 t1) {
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t0);
  glVertex3f(corners[0].x, corners[0].y, 0.0f);
  glTexCoord2f(s1, t0);
  glVertex3f(corners[1].x, corners[1].y, 0.0f);
  glTexCoord2f(s1, t1);
  glVertex3f(corners[2].x, corners[2].y, 0.0f);
  glTexCoord2f(s0, t1);
  glVertex3f(corners[3].x, corners[3].y, 0.0f);
  glEnd();
}
