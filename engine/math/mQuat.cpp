/*
 * Converts Euler angles, matrices and axis-angle values to quaternions and back to matrices, and
 * composes, blends and applies them. Points rotate as inverse(q) p q, so in a product a * b the
 * rotation a acts first. The axis-angle form reaches matrices through the quaternion.
 */
#include "math/mQuat.h"

#include <cmath>

#include "math/mMatrix.h"

namespace {
constexpr F32 kSmallVector = 1e-19f;  // below this squared length a rotation is none
}

QuaternionF& QuaternionF::set(const Point3F& e) {
  // The negated half angles offset the inverse on the left in mulP: a positive turn about x
  // carries y towards z.
  const F32 cx = std::cos(-e.x * 0.5f), sx = std::sin(-e.x * 0.5f);
  const F32 cy = std::cos(-e.y * 0.5f), sy = std::sin(-e.y * 0.5f);
  const F32 cz = std::cos(-e.z * 0.5f), sz = std::sin(-e.z * 0.5f);
  w = sz * sy * sx + cz * cy * cx;
  x = cz * cy * sx + sz * sy * cx;
  y = cz * sy * cx - sz * cy * sx;
  z = sz * cy * cx - cz * sy * sx;
  return *this;
}

QuaternionF& QuaternionF::set(const Matrix4F& mat) {
  const F32* m = mat.m;
  const F32 trace = m[0] + m[5] + m[10];
  if (trace > 0.0f) {
    // A rotation's trace is 4 * w * w - 1, so s is twice w: the identity has trace 3, giving s = 2
    // and w = 1.
    const F32 s = std::sqrt(trace + 1.0f);
    w = s * 0.5f;
    const F32 f = 0.5f / s;
    x = (m[6] - m[9]) * f;
    y = (m[8] - m[2]) * f;
    z = (m[1] - m[4]) * f;
  } else {
    F32* q[3] = {&x, &y, &z};
    // With w small, the largest vector component is solved first, which keeps the divisor s well
    // away from zero. A half turn about z has diagonal -1, -1, 1: i = 2, s = 2, z = 1, w = 0.
    int i = 0;
    if (m[5] > m[0]) i = 1;
    if (m[10] > m[i * 5]) i = 2;
    const int j = (i + 1) % 3, k = (j + 1) % 3;
    const F32 s = std::sqrt(m[5 * i] - (m[5 * j] + m[5 * k]) + 1.0f);
    *q[i] = s * 0.5f;
    const F32 f = 0.5f / s;
    *q[j] = (m[i + 4 * j] + m[j + 4 * i]) * f;
    *q[k] = (m[i + 4 * k] + m[k + 4 * i]) * f;
    w = (m[4 * j + k] - m[j + 4 * k]) * f;
  }
  return *this;
}

QuaternionF& QuaternionF::set(const AxisAngleF& a) {
  // Not negated, unlike the Euler form, so mulP turns the other way: 90 degrees about x takes y to
  // -z. A unit axis gives a unit quaternion.
  const F32 half = a.angle * 0.5f;
  const F32 s = std::sin(half);
  x = a.axis.x * s;
  y = a.axis.y * s;
  z = a.axis.z * s;
  w = std::cos(half);
  return *this;
}

Matrix4F* QuaternionF::setMatrix(Matrix4F* out) const {
  if (x * x + y * y + z * z < kSmallVector)
    out->identity();
  else
    MathFn::quaternionToMatrix(x, y, z, w, out->m);
  return out;
}

F32 QuaternionF::len() const { return std::sqrt(lenSquared()); }

QuaternionF& QuaternionF::normalize() {
  const F32 l = len();
  if (l == 0.0f) return identity();
  return *this = *this / l;
}

QuaternionF& QuaternionF::inverse() {
  const F32 sq = lenSquared();
  // Unit quaternions need just the sign flips below. Others are divided by the squared length: (0,
  // 0, 0, 2) has sq 4 and becomes w = 0.5.
  if (sq != 1.0f) {
    const F32 f = sq == 0.0f ? 1.0f : 1.0f / sq;
    *this = *this * f;
  }
  x = -x;
  y = -y;
  z = -z;
  return *this;
}

QuaternionF& QuaternionF::square() {
  const F32 tw = 2.0f * w;
  const F32 nw = w * w - (x * x + y * y + z * z);
  x *= tw;
  y *= tw;
  z *= tw;
  w = nw;
  return *this;
}

QuaternionF& QuaternionF::mul(const QuaternionF& a, const QuaternionF& b) {
  const QuaternionF r(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                      a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
  // r is complete before the assignment, so a or b may be this object.
  return *this = r;
}

QuaternionF& QuaternionF::div(const QuaternionF& q) {
  QuaternionF inv = q;
  inv.inverse();
  const QuaternionF a = *this;
  return mul(a, inv);
}

QuaternionF& QuaternionF::interpolate(const QuaternionF& q1, const QuaternionF& q2, F32 t) {
  F32 c = q1.dot(q2);
  F32 sign = 1.0f;
  // q and -q are the same rotation; flipping the sign takes the shorter arc.
  if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  F32 s1, s2;
  // Inputs within about 0.0045 radians would divide by a sine near zero, so linear weights take
  // over. A c rounded above 1 also goes there, and acos does not see it.
  if (1.0f - c > 1e-5f) {
    const F32 omega = std::acos(c);
    const F32 so = std::sin(omega);
    s1 = std::sin((1.0f - t) * omega) / so;
    s2 = sign * std::sin(t * omega) / so;
  } else {
    s1 = 1.0f - t;
    s2 = sign * t;
  }
  return *this = q1 * s1 + q2 * s2;
}

QuaternionF& QuaternionF::extrapolate(const QuaternionF& q1, const QuaternionF& q2, F32 t) {
  F32 c = q1.dot(q2);
  F32 sign = 1.0f;
  if (c < 0.0f) {
    c = -c;
    sign = -1.0f;
  }
  F32 s1, s2;
  if (1.0f - c > 1e-5f) {
    // Runs interpolate backwards, finding the end that blends with q1 at t to give q2. The q1 to
    // q2 angle is t times the whole, so t must not be zero. The linear case at t = 0.5 gives 2 *
    // q2 - q1.
    const F32 e = std::acos(c) / t;
    const F32 ste = std::sin(t * e);
    s1 = std::sin((1.0f - t) * e) / ste;
    s2 = sign * std::sin(e) / ste;
  } else {
    s1 = (1.0f - t) / t;
    s2 = sign / t;
  }
  return *this = q2 * s2 - q1 * s1;
}

Point3F& QuaternionF::mulP(const Point3F& p, Point3F* out) const {
  QuaternionF unit = *this;
  if (unit.lenSquared() != 1.0f) unit.normalize();
  QuaternionF inv = unit;
  inv.inverse();
  const QuaternionF r = inv * QuaternionF(p.x, p.y, p.z, 0.0f) * unit;
  out->set(r.x, r.y, r.z);
  return *out;
}

AxisAngleF& AxisAngleF::set(const QuaternionF& q) {
  // Rounding can put w just outside [-1, 1]; acos and sqrt must not see that.
  const F32 w = q.w > 1.0f ? 1.0f : (q.w < -1.0f ? -1.0f : q.w);
  angle = 2.0f * std::acos(w);
  // For a unit q this is the vector part's length: w = 0 gives angle pi and s = 1.
  const F32 s = std::sqrt(1.0f - w * w);
  if (s == 0.0f)
    axis.set(1.0f, 0.0f, 0.0f);
  else
    axis.set(q.x / s, q.y / s, q.z / s);
  return *this;
}

AxisAngleF& AxisAngleF::set(const Matrix4F& m) { return set(QuaternionF(m)); }

Matrix4F* AxisAngleF::setMatrix(Matrix4F* out) const { return QuaternionF(*this).setMatrix(out); }

Point3F mTransformPoint(const QuaternionF& rotation, const Point3F& translation, const Point3F& p) {
  QuaternionF inv = rotation;
  inv.inverse();
  const QuaternionF r = inv * QuaternionF(p.x, p.y, p.z, 0.0f) * rotation;
  const F32 l = r.len();
  Point3F out = l == 0.0f ? Point3F() : Point3F(r.x, r.y, r.z) / l;
  return out + translation;
}
