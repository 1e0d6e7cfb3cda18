/*
 * Keeps a quadratic curve's coefficients in step with its control points: storing a point or a
 * whole list goes through the base class first and then rebuilds a, b and c, which evaluation at t
 * only reads. Evaluating from a caller's points overwrites those same coefficients, so a later
 * call without points follows the caller's curve until the coefficients are rebuilt.
 */
#include "math/mSplinePatch.h"

void SplCtrlPts::setPoint(const Point3F& p, U32 i) {
  if (i >= mPoints.size()) mPoints.setSize(i + 1);
  mPoints[i] = p;
}

void SplCtrlPts::submitPoints(const Point3F* points, U32 count) {
  mPoints.clear();
  for (U32 i = 0; i < count; ++i) mPoints.push_back(points[i]);
}

void SplinePatch::setControlPoint(const Point3F& point, S32 index) {
  if (index >= 0) mControlPoints.setPoint(point, U32(index));
}

void SplinePatch::submitControlPoints(const SplCtrlPts& points) { mControlPoints = points; }

// At t = 0.5 these coefficients give 0.5 p0 + 0.25 p1 + 0.25 p2.
void QuadPatch::calcABC(const Point3F* p) {
  a = p[2] - p[1];
  b = p[1] - p[0];
  c = p[0];
}

// Until three points are there the missing ones count as the origin.
void QuadPatch::calcABCFromStored() {
  Point3F p[3];
  for (U32 i = 0; i < 3; ++i)
    if (const Point3F* q = mControlPoints.getPoint(i)) p[i] = *q;
  calcABC(p);
}

void QuadPatch::setControlPoint(const Point3F& point, S32 index) {
  SplinePatch::setControlPoint(point, index);
  calcABCFromStored();
}

void QuadPatch::submitControlPoints(const SplCtrlPts& points) {
  SplinePatch::submitControlPoints(points);
  calcABCFromStored();
}

void QuadPatch::calc(const Point3F* points, F32 t, Point3F& result) {
  calcABC(points);
  calc(t, result);
}

void QuadPatch::calc(F32 t, Point3F& result) { result = a * (t * t) + b * t + c; }
