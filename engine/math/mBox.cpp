/*
 * Tests a box against a segment and against a rotated box. Both tests look for a reason to report
 * a miss and return true only when none is found. Touching counts as contact in both.
 */
#include "math/mBox.h"

#include <cmath>

#include "math/mMatrix.h"

bool Box3F::collideLine(const Point3F& start, const Point3F& end, F32* t, Point3F* normal) const {
  F32 enter = 0.0f, exit = 1.0f;
  Point3F enterNormal(0.0f, 0.0f, 0.0f);
  for (int axis = 0; axis < 3; ++axis) {
    const F32 s = start[axis], e = end[axis], lo = min[axis], hi = max[axis];
    const F32 d = e - s;
    // A segment parallel to this pair of faces would divide by zero; it can only hit if it already
    // lies between them.
    if (d == 0.0f) {
      if (s < lo || s > hi) return false;
      continue;
    }
    // From x = 3 to -1 against 0..2, the values are 0.75 and 0.25; the swap makes entry 0.25,
    // through the maximum face.
    F32 tLo = (lo - s) / d, tHi = (hi - s) / d;
    F32 faceSign = -1.0f;  // entering through the minimum face
    if (tLo > tHi) {
      mSwap(tLo, tHi);
      faceSign = 1.0f;
    }
    if (tLo > 1.0f || tHi < 0.0f) return false;
    // A start inside never gets here, so its normal stays zero. On a tie the earlier axis keeps
    // the normal.
    if (tLo > enter) {
      enter = tLo;
      enterNormal.set(0.0f, 0.0f, 0.0f);
      enterNormal[axis] = faceSign;
    }
    if (tHi < exit) exit = tHi;
  }
  if (enter > exit) return false;
  if (t) *t = enter;
  if (normal) *normal = enterNormal;
  return true;
}

bool Box3F::overlapsOrientedBox(const Point3F& halfB, const Matrix4F& xform) const {
  // This box's frame: centre and half extents; the other box's centre and
  // axes relative to it.
  const Point3F center = getCenter();
  const Point3F halfA = (max - min) * 0.5f;
  const Point3F tr = xform.getPosition() - center;
  F32 R[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = xform.m[i * 4 + j];
      // The small margin covers nearly parallel edges, whose cross product is close to zero and
      // could otherwise separate the boxes through rounding alone.
      absR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  const F32 a[3] = {halfA.x, halfA.y, halfA.z};
  const F32 b[3] = {halfB.x, halfB.y, halfB.z};
  const F32 t[3] = {tr.x, tr.y, tr.z};

  for (int i = 0; i < 3; ++i) {
    const F32 rb = b[0] * absR[i][0] + b[1] * absR[i][1] + b[2] * absR[i][2];
    if (std::fabs(t[i]) > a[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const F32 ra = a[0] * absR[0][j] + a[1] * absR[1][j] + a[2] * absR[2][j];
    const F32 proj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(proj) > ra + b[j]) return false;
  }
  // The last nine candidate axes are the cross products of one edge from each box.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const F32 ra = a[i1] * absR[i2][j] + a[i2] * absR[i1][j];
      const F32 rb = b[j1] * absR[i][j2] + b[j2] * absR[i][j1];
      const F32 proj = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(proj) > ra + rb) return false;
    }
  }
  return true;
}
