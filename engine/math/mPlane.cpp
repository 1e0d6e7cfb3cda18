/*
 * Builds planes from a point and a normal, and carries them through a scaled transform by moving
 * the normal and one point on the plane separately, then working out d again.
 */
#include "math/mPlane.h"

void Plane4F::set(const Point3F& point, const Point3F& n) {
  Point3F unit = n;
  unit.normalize();
  x = unit.x;
  y = unit.y;
  z = unit.z;
  d = -mDot(point, unit);
}

void ScaledPlaneTransform::set(const Matrix4F& xform, const Point3F& s) {
  transform = xform;
  scale = s;
  Matrix4F scaled(true);
  scaled.scale(s);
  normalTransform.mul(xform, scaled);
  normalTransform.transpose();
  normalTransform.inverse();
}

void ScaledPlaneTransform::transformPlane(const Plane4F& plane, Plane4F* out) const {
  Point3F n;
  normalTransform.mulV(plane.normal(), &n);
  n.normalize();
  // The plane's point nearest the origin, given a unit normal: d = -5 lies 5 along it.
  Point3F p = plane.normal() * -plane.d;
  p.convolve(scale);
  transform.mulP(p);
  out->x = n.x;
  out->y = n.y;
  out->z = n.z;
  out->d = -mDot(n, p);
}

const ScaledPlaneTransform& ScaledPlaneTransform::getDefault() {
  static const ScaledPlaneTransform instance;
  return instance;
}
