#include "qgl/splineBeam.h"

#include "math/mSplinePatch.h"
#include "qgl/glBinding.h"

namespace {

// Shared by both forms; a null colour leaves the current GL colour alone.
void drawBeam(const Point3F& camPos, U32 n, F32 width, SplinePatch& spline, F32 uvOffset, F32 texScale,
              const ColorF* color, bool fadeStart) {
  Point3F start, end;
  spline.calc(0.0f, start);
  spline.calc(1.0f, end);
  const F32 uLength = (end - start).len() * texScale;

  glBegin(GL_TRIANGLE_STRIP);
  // One sample has no step between samples to work with (the parameter step
  // would divide by zero): such a beam draws nothing.
  for (U32 i = 0; n >= 2 && i < n; ++i) {
    const F32 t = F32(i) / F32(n - 1);
    Point3F p;
    spline.calc(t, p);
    Point3F dir;
    if (i == n - 1) {
      Point3F before;
      spline.calc(F32(n - 1) / F32(n), before);
      dir = p - before;
    } else {
      Point3F next;
      spline.calc(t + 1.0f / F32(n), next);
      dir = next - p;
    }
    if (dir.x * dir.x <= 0.0001f && dir.y * dir.y <= 0.0001f && dir.z * dir.z <= 0.0001f) continue;
    dir.normalize();
    Point3F side = mCross(p - camPos, dir);
    side.normalize();
    side *= width * 0.5f;
    const F32 u = t * uLength + uvOffset;
    if (color) {
      const F32 alpha = (i == 0 && fadeStart) ? 0.0f : color->alpha;
      glColor4f(color->red, color->green, color->blue, alpha);
    }
    const Point3F a = p + side, b = p - side;
    glTexCoord2f(u, 0.0f);
    glVertex3f(a.x, a.y, a.z);
    glTexCoord2f(u, 1.0f);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();
}

}  // namespace

void renderSplineBeam(const Point3F& camPos, U32 numSegments, F32 width, SplinePatch& spline, F32 uvOffset,
                      F32 numTexRep) {
  drawBeam(camPos, numSegments, width, spline, uvOffset, numTexRep, nullptr, false);
}

void SplineBeam::render() {
  if (!cameraPosition || !spline) return;
  drawBeam(*cameraPosition, segments, width, *spline, textureOffset, textureScale, &color, fadeStart);
}
