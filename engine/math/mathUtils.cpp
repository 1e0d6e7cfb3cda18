/*
 * Builds orientations, random directions and angle conversions from direction vectors, tests a
 * triangle against a box, and supplies rounding, remainder and processor routines. randomDir
 * relies on createOrientFromDir for a vector normal to its axis. The rounding and remainder
 * functions share one rounding step that follows the current floating-point rounding mode, so
 * their results hold only while that mode is the default.
 */
#include "math/mathUtils.h"

#include <cfenv>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "math/mQuat.h"
#include "math/mRandom.h"
#include "platform/platformMath.h"

namespace MathUtils {

Matrix4F createOrientFromDir(const Point3F& direction) {
  Point3F j = direction;
  Point3F i = mCross(j, Point3F(0.0f, 0.0f, 1.0f));
  const F32 tiny = 1e-4f;
  // The squares are compared with 1e-4, so components up to 0.01 count as zero: a unit direction
  // within about 0.57 degrees of the z axis takes the fixed column, where normalizing the tiny
  // cross product would be unstable.
  if ((i.x * i.x <= tiny && i.y * i.y <= tiny && i.z * i.z <= tiny) || i.len() == 0.0f)
    i.set(0.0f, -1.0f, 0.0f);
  else if (i.len() > tiny)
    i /= i.len();
  const Point3F k = mCross(i, j);
  Matrix4F m(true);
  m.setColumn(0, i);
  m.setColumn(1, j);
  m.setColumn(2, k);
  return m;
}

Point3F randomDir(const Point3F& axis, F32 thetaMin, F32 thetaMax, F32 phiMin, F32 phiMax) {
  const Matrix4F orient = createOrientFromDir(axis);
  Point3F normal;
  orient.getColumn(0, &normal);

  MRandomLCG& gen = MRandom::mathUtils();
  const F32 r1 = F32(gen.randI()) * (1.0f / 2147483648.0f);
  const F32 r2 = F32(gen.randI()) * (1.0f / 2147483648.0f);
  const F32 theta = (thetaMin + r1 * (thetaMax - thetaMin)) * F32(M_PI / 180.0);
  const F32 phi = (phiMin + r2 * (phiMax - phiMin)) * F32(M_PI / 180.0);

  Matrix4F rot;
  // The tilt by theta has to come first: turning the axis about itself by phi would leave it where
  // it is, while turning the tilted vector sweeps it round the cone.
  AxisAngleF(normal, theta).setMatrix(&rot);
  Point3F dir;
  rot.mulV(axis, &dir);
  AxisAngleF(axis, phi).setMatrix(&rot);
  Point3F out;
  rot.mulV(dir, &out);
  return out;
}

void getAnglesFromVector(const Point3F& vec, F32& yaw, F32& pitch) {
  yaw = std::atan2(vec.x, vec.y);
  if (yaw < 0.0f) yaw += F32(2.0 * M_PI);
  const F32 ax = std::fabs(vec.x), ay = std::fabs(vec.y);
  // Pitch is taken against the larger of |x| and |y|, so (1, 1, 1) gives 45 degrees; the sign of z
  // is put back afterwards.
  pitch = std::atan2(std::fabs(vec.z), ax > ay ? ax : ay);
  if (vec.z < 0.0f) pitch = -pitch;
}

void getVectorFromAngles(Point3F& vec, F32 yaw, F32 pitch) {
  Matrix4F yawM(Point3F(0.0f, 0.0f, yaw));
  const Matrix4F pitchM(Point3F(-pitch, 0.0f, 0.0f));
  yawM.mul(pitchM);
  yawM.mulV(Point3F(0.0f, 1.0f, 0.0f), &vec);
}

namespace {
// Projects the triangle and the box on `axis`; true when they are apart.
bool separated(const Point3F& axis, const Point3F& v0, const Point3F& v1, const Point3F& v2, const Point3F& half) {
  const F32 p0 = mDot(axis, v0), p1 = mDot(axis, v1), p2 = mDot(axis, v2);
  const F32 lo = std::fmin(p0, std::fmin(p1, p2)), hi = std::fmax(p0, std::fmax(p1, p2));
  // The box is centred on the origin here, so its projection runs from -r to r. Both tests are
  // strict, so mere contact counts as overlap, and the zero axis that parallel edges produce gives
  // 0 on both sides and never separates.
  const F32 r = half.x * std::fabs(axis.x) + half.y * std::fabs(axis.y) + half.z * std::fabs(axis.z);
  return lo > r || hi < -r;
}
}  // namespace

bool triangleOverlapsBox(const Point3F& center, const Point3F& half, const Point3F& a, const Point3F& b,
                         const Point3F& c) {
  // Separating axis test over 9 + 3 + 1 = 13 axes; one axis with a gap proves the shapes apart and
  // ends the search.
  const Point3F v0 = a - center, v1 = b - center, v2 = c - center;
  const Point3F e[3] = {v1 - v0, v2 - v1, v0 - v2};
  const Point3F boxAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  // The nine cross products of the box axes and the edges.
  for (const Point3F& edge : e)
    for (const Point3F& axis : boxAxes)
      if (separated(mCross(axis, edge), v0, v1, v2, half)) return false;
  // The box's own axes.
  for (const Point3F& axis : boxAxes)
    if (separated(axis, v0, v1, v2, half)) return false;
  // The triangle's plane.
  return !separated(mCross(e[0], e[1]), v0, v1, v2, half);
}

}  // namespace MathUtils

//-----------------------------------------------------------------------------
// Processor routines

// The x87 forms added and divided at extended precision: the F32 forms
// widen to double (exact for these sums) and the F64 forms to long double,
// so 3.0 + 0.49999994 does not round up to 3.5 before the rounding.
namespace {
// Round to nearest, even on ties: the processor's default rounding.
long double roundNearest(long double x) { return std::nearbyint(x); }
}  // namespace

// Adding just under one half and rounding to nearest acts as a ceiling: 2.0 becomes 2.49999994 and
// gives 2, 2.1 becomes 2.59999994 and gives 3. A fraction smaller than about 6e-8 is not rounded
// up.
F32 mRoundUp(F32 x) { return F32(roundNearest(F64(x) + F64(0.49999994f))); }
F64 mRoundUp(F64 x) { return F64(roundNearest((long double)x + (long double)0.4999999999995)); }
F32 mRoundDown(F32 x) { return F32(roundNearest(F64(x) - F64(0.49999994f))); }
F64 mRoundDown(F64 x) { return F64(roundNearest((long double)x - (long double)0.4999999999995)); }

S32 mulDiv64S32(S32 a, S32 b, S32 c) { return Math::mulDivS(a, b, c); }
U32 mulDiv64U32(U32 a, U32 b, U32 c) { return Math::mulDivU(a, b, c); }

namespace {
// The floor is taken the way roundDown takes it, with that form's constant.
long double remainderExtended(long double x, long double y, long double half) {
  const long double ax = std::fabs(x), ay = std::fabs(y);
  // For 7 and 3 the quotient 2.333 less the half rounds to 2, leaving 7 - 6 = 1; for -7 the result
  // is -1. The sign of y has no effect, and y = 0 gives NaN.
  const long double r = ax - ay * roundNearest(ax / ay - half);
  return (std::signbit(x) && x != 0.0L) ? -r : r;
}
}  // namespace

F32 mRemainder(F32 x, F32 y) { return F32(remainderExtended(x, y, 0.49999994f)); }
F64 mRemainder(F64 x, F64 y) { return F64(remainderExtended(x, y, 0.4999999999995)); }

void mSinCos(F32 angle, F32& s, F32& c) {
  s = std::sin(angle);
  c = std::cos(angle);
}

void mSinCos(F64 angle, F64& s, F64& c) {
  s = std::sin(angle);
  c = std::cos(angle);
}

void detectX86CPUInfo(char* vendor, U32* processor, U32* properties) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned a, b, c, d;
  if (!__get_cpuid(0, &a, &b, &c, &d)) return;
  // The vendor text comes in the register order b, d, c, four bytes each, so the buffer needs 13
  // bytes with the terminator.
  std::memcpy(vendor + 0, &b, 4);
  std::memcpy(vendor + 4, &d, 4);
  std::memcpy(vendor + 8, &c, 4);
  vendor[12] = 0;
  const unsigned maxLeaf = a;
  *processor = 0;
  *properties = 0;
  // The mask 0xFF0 drops the stepping in the low four bits, so 0x6A5 is reported as 0x6A0.
  if (maxLeaf >= 1 && __get_cpuid(1, &a, &b, &c, &d)) {
    *processor = a & 0xFF0;
    *properties = d;
  }
  // The extended leaf is queried only if the processor reports a highest extended leaf above
  // 0x80000000; only its bit 31 is merged in.
  if (__get_cpuid_max(0x80000000u, nullptr) > 0x80000000u && __get_cpuid(0x80000001u, &a, &b, &c, &d))
    *properties |= d & 0x80000000u;
#else
  (void)vendor;
  (void)processor;
  (void)properties;
#endif
}
