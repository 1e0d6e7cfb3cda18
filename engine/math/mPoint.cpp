/*
 * Passes the address of x to the MathFn kernels, which work on the components as an array, so x, y
 * and z must stay adjacent and in order.
 */
#include "math/mPoint.h"

#include "math/mMathFn.h"

void Point2F::normalize() { MathFn::normalize2F(&x); }
void Point2F::normalize(F32 length) { MathFn::normalize2FTo(&x, length); }
void Point2D::normalize() { MathFn::normalize2D(&x); }
void Point2D::normalize(F64 length) { MathFn::normalize2DTo(&x, length); }
void Point3F::normalize() { MathFn::normalize3F(&x); }
void Point3F::normalize(F32 length) { MathFn::normalize3FTo(&x, length); }
void Point3F::interpolate(const Point3F& a, const Point3F& b, F32 t) { MathFn::interpolate3F(&a.x, &b.x, t, &x); }
void Point3D::normalize() { MathFn::normalize3D(&x); }
void Point3D::interpolate(const Point3D& a, const Point3D& b, F64 t) { MathFn::interpolate3D(&a.x, &b.x, t, &x); }

void Point3F::normalizeSafe() {
  const F32 tiny = 1e-4f;
  // The squares are compared with 1e-4, so each component may reach 0.01 and still count as tiny.
  if (x * x <= tiny && y * y <= tiny && z * z <= tiny) return;
  const F32 l = len();
  if (l > tiny) *this /= l;
}
