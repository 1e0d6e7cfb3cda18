#pragma once
// Helpers the frame drawables share: the texture area of a source rectangle
// on frame 0's page, the Mode7 tilt and the textured quad over four corners.
#include "math/mPoint.h"
#include "math/mRect.h"

class c2dImageMapDatablock;
class c2dSceneObject;

// (x / W, y / H, (x + w) / W, (y + h) / H) with W x H the bitmap size of the
// texture of the page holding frame 0; zero when that page has no texture.
void c2dSourceRectArea(const c2dImageMapDatablock& map, const RectF& rect, F32 area[4]);

// While the object's Mode7 flag is set, its quads are shifted by its Mode7
// offset and tilted 45 degrees about the x axis through its position.
class c2dMode7Tilt {
 public:
  explicit c2dMode7Tilt(c2dSceneObject& object);
  ~c2dMode7Tilt();
  c2dMode7Tilt(const c2dMode7Tilt&) = delete;
  c2dMode7Tilt& operator=(const c2dMode7Tilt&) = delete;

 private:
  bool mPushed = false;
};

// One GL_QUADS quad: corner 0 with (s0, t0), 1 with (s1, t0), 2 with (s1, t1),
// 3 with (s0, t1).
void c2dDrawFrameQuad(const Point2F corners[4], F32 s0, F32 t0, F32 s1, F32 t1);
