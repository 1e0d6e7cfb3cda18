/*
 * Converts math values to and from the space-separated text scripts use. The scanners read numbers
 * from the front of a text and move a pointer past each one, and setInts and setFloats use them to
 * fill an array. The set handlers for points, rectangles and boxes load that array with the
 * current value first and write it back afterwards, so components the text leaves out are kept.
 * The get handlers print through mFormatResult. The two matrix types each change one part of a
 * Matrix4F and leave the rest alone.
 */
#include "console/mathTypes.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRect.h"

//-----------------------------------------------------------------------------
// Text to numbers

namespace {
// The range from '\t' to '\r' takes in newline, vertical tab and form feed, the same blanks
// isspace accepts in the C locale.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One decimal integer (blanks, sign, digits); values beyond 32 bits keep
// their low 32 bits.
bool scanInt(const char*& p, S32& out) {
  // Works on a copy, so a failed scan leaves both the caller's pointer and out unchanged.
  const char* s = p;
  while (isBlank(*s)) ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') neg = (*s++ == '-');
  // A sign needs a digit right after it: "-5" is read, "- 5" is refused.
  if (*s < '0' || *s > '9') return false;
  // Unsigned arithmetic wraps where signed overflow would be undefined, so 4294967297 ends up as
  // 1. Negating while still unsigned also lets -2147483648 through without overflow.
  U32 v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + U32(*s++ - '0');
  out = S32(neg ? 0u - v : v);
  p = s;
  return true;
}

// One float as strtod reads it, narrowed to F32 without overflow.
bool scanFloat(const char*& p, F32& out) {
  char* end = nullptr;
  // strtod skips leading blanks itself and leaves end at p when it finds no number.
  const double d = std::strtod(p, &end);
  if (end == p) return false;
  // Converting a double beyond the F32 range is undefined, so such values become infinities first:
  // 1e39 gives HUGE_VALF and -1e39 its negative.
  if (std::isnan(d))
    out = F32(d);
  else if (d > F32_MAX)
    out = HUGE_VALF;
  else if (d < -F32_MAX)
    out = -HUGE_VALF;
  else
    out = F32(d);
  p = end;
  return true;
}
}  // namespace

const char* mFormatResult(const char* fmt, ...) {
  char* buf = Con::getConversionBuffer(256);
  va_list ap;
  va_start(ap, fmt);
  // Longer output is cut to fit and still ends in a zero; the limit must match the buffer
  // requested above.
  vsnprintf(buf, 256, fmt, ap);
  va_end(ap);
  return buf;
}

// Each successful scan moves text on, so the next starts where the last stopped. "3 4 x" with
// count 4 fills two values and returns 2; "1.5 2" returns 1, because the '.' is not the start of
// an integer.
S32 mScanInts(const char* text, S32* out, S32 count) {
  if (!text) return 0;
  S32 n = 0;
  while (n < count && scanInt(text, out[n])) ++n;
  return n;
}

// Only blanks separate numbers: "1,2" yields 1 and then stops at the comma.
S32 mScanFloats(const char* text, F32* out, S32 count) {
  if (!text) return 0;
  S32 n = 0;
  while (n < count && scanFloat(text, out[n])) ++n;
  return n;
}

// Text after the number is ignored, so "12abc" gives 12. Null gives 0.
S32 mTextToInt(const char* text) {
  S32 v = 0;
  return text && scanInt(text, v) ? v : 0;
}

F32 mTextToFloat(const char* text) {
  F32 v = 0.0f;
  return text && scanFloat(text, v) ? v : 0.0f;
}

//-----------------------------------------------------------------------------
// Points, rectangles and boxes: one string fills as many components as it
// holds; exactly `count` separate arguments fill all of them.

namespace {
// A single argument is a list and may be partial; separate arguments must match count exactly, and
// one that is not a number becomes 0 instead of keeping the old value. With a wrong count v is
// untouched, so the handler writes back what was there.
void setInts(S32* v, S32 count, S32 argc, const char** argv, const char* error) {
  if (argc == 1) {
    mScanInts(argv[0], v, count);
  } else if (argc == count) {
    for (S32 i = 0; i < count; ++i) v[i] = mTextToInt(argv[i]);
  } else {
    Con::printf("%s", error);
  }
}

// Follows the rules of setInts. With separateOk false only the one-string form is accepted, and
// even a matching number of arguments prints the error.
void setFloats(F32* v, S32 count, S32 argc, const char** argv, const char* error, bool separateOk = true) {
  if (argc == 1) {
    mScanFloats(argv[0], v, count);
  } else if (separateOk && argc == count) {
    for (S32 i = 0; i < count; ++i) v[i] = mTextToFloat(argv[i]);
  } else {
    Con::printf("%s", error);
  }
}
}  // namespace

ConsoleType(TypePoint2I, sizeof(Point2I), "Point2I")
ConsoleSetType(TypePoint2I) {
  Point2I& p = *static_cast<Point2I*>(dptr);
  // Setting "7" on a point holding 3 4 gives 7 4.
  S32 v[2] = {p.x, p.y};
  setInts(v, 2, argc, argv, "Point2I must be set as { x, y } or \"x y\"");
  p.set(v[0], v[1]);
}
ConsoleGetType(TypePoint2I) {
  const Point2I& p = *static_cast<Point2I*>(dptr);
  return mFormatResult("%d %d", p.x, p.y);
}

ConsoleType(TypePoint2F, sizeof(Point2F), "Point2F")
ConsoleSetType(TypePoint2F) {
  Point2F& p = *static_cast<Point2F*>(dptr);
  F32 v[2] = {p.x, p.y};
  setFloats(v, 2, argc, argv, "Point2F must be set as { x, y } or \"x y\"");
  p.set(v[0], v[1]);
}
ConsoleGetType(TypePoint2F) {
  const Point2F& p = *static_cast<Point2F*>(dptr);
  // Fixed at three decimals, unlike the other float types here: 1 prints as 1.000, and 0.12345 as
  // 0.123, so finer detail is lost when the text is read back.
  return mFormatResult("%.3f %.3f", double(p.x), double(p.y));
}

ConsoleType(TypePoint3F, sizeof(Point3F), "Point3F")
ConsoleSetType(TypePoint3F) {
  Point3F& p = *static_cast<Point3F*>(dptr);
  F32 v[3] = {p.x, p.y, p.z};
  setFloats(v, 3, argc, argv, "Point3F must be set as { x, y, z } or \"x y z\"");
  p.set(v[0], v[1], v[2]);
}
ConsoleGetType(TypePoint3F) {
  const Point3F& p = *static_cast<Point3F*>(dptr);
  // "%g" keeps six significant digits: 1234567 prints as 1.23457e+06, a form scanFloat can read
  // again.
  return mFormatResult("%g %g %g", double(p.x), double(p.y), double(p.z));
}

ConsoleType(TypePoint4F, sizeof(Point4F), "Point4F")
ConsoleSetType(TypePoint4F) {
  Point4F& p = *static_cast<Point4F*>(dptr);
  F32 v[4] = {p.x, p.y, p.z, p.w};
  setFloats(v, 4, argc, argv, "Point4F must be set as { x, y, z, w } or \"x y z w\"");
  p.set(v[0], v[1], v[2], v[3]);
}
ConsoleGetType(TypePoint4F) {
  const Point4F& p = *static_cast<Point4F*>(dptr);
  return mFormatResult("%g %g %g %g", double(p.x), double(p.y), double(p.z), double(p.w));
}

ConsoleType(TypeRectI, sizeof(RectI), "RectI")
ConsoleSetType(TypeRectI) {
  RectI& r = *static_cast<RectI*>(dptr);
  S32 v[4] = {r.point.x, r.point.y, r.extent.x, r.extent.y};
  setInts(v, 4, argc, argv, "RectI must be set as { x, y, w, h } or \"x y w h\"");
  // The last two numbers are width and height, not the far corner.
  r.set(v[0], v[1], v[2], v[3]);
}
ConsoleGetType(TypeRectI) {
  const RectI& r = *static_cast<RectI*>(dptr);
  return mFormatResult("%d %d %d %d", r.point.x, r.point.y, r.extent.x, r.extent.y);
}

ConsoleType(TypeRectF, sizeof(RectF), "RectF")
ConsoleSetType(TypeRectF) {
  RectF& r = *static_cast<RectF*>(dptr);
  F32 v[4] = {r.point.x, r.point.y, r.extent.x, r.extent.y};
  setFloats(v, 4, argc, argv, "RectF must be set as { x, y, w, h } or \"x y w h\"");
  r.set(v[0], v[1], v[2], v[3]);
}
ConsoleGetType(TypeRectF) {
  const RectF& r = *static_cast<RectF*>(dptr);
  return mFormatResult("%g %g %g %g", double(r.point.x), double(r.point.y), double(r.extent.x), double(r.extent.y));
}

ConsoleType(TypeBox3F, sizeof(Box3F), "Box3F")
ConsoleSetType(TypeBox3F) {
  Box3F& b = *static_cast<Box3F*>(dptr);
  F32 v[6] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z};
  setFloats(v, 6, argc, argv, "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"", false);
  // The first three numbers form the min corner and the last three the max corner, the order the
  // get handler prints.
  b.set(Point3F(v[0], v[1], v[2]), Point3F(v[3], v[4], v[5]));
}
ConsoleGetType(TypeBox3F) {
  const Box3F& b = *static_cast<Box3F*>(dptr);
  return mFormatResult("%g %g %g %g %g %g", double(b.min.x), double(b.min.y), double(b.min.z), double(b.max.x),
                      double(b.max.y), double(b.max.z));
}

//-----------------------------------------------------------------------------
// Parts of a transform: its position column, its rotation

ConsoleType(TypeMatrixPosition, sizeof(Matrix4F), "MatrixPosition")
ConsoleSetType(TypeMatrixPosition) {
  Matrix4F& m = *static_cast<Matrix4F*>(dptr);
  if (argc == 1) {
    // The one-string form starts from these defaults and not from the current position, so "5"
    // sets 5 0 0 with a last element of 1. Elements 3, 7, 11 and 15 are the last column of the
    // row-by-row matrix.
    F32 v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    mScanFloats(argv[0], v, 4);
    m.m[3] = v[0];
    m.m[7] = v[1];
    m.m[11] = v[2];
    m.m[15] = v[3];
  } else if (argc > 4) {
    Con::printf("Matrix position must be set as { x, y, z, w } or \"x y z w\"");
  } else {
    // Separate arguments change only the elements they reach: two of them set m[3] and m[7] and
    // leave m[11] and m[15] as they were.
    for (S32 i = 0; i < argc; ++i) m.m[4 * i + 3] = mTextToFloat(argv[i]);
  }
}
ConsoleGetType(TypeMatrixPosition) {
  const Matrix4F& m = *static_cast<Matrix4F*>(dptr);
  // A last element of exactly 1 is left out; the set handler's default puts it back when the text
  // is read again.
  if (m.m[15] == 1.0f) return mFormatResult("%g %g %g", double(m.m[3]), double(m.m[7]), double(m.m[11]));
  return mFormatResult("%g %g %g %g", double(m.m[3]), double(m.m[7]), double(m.m[11]), double(m.m[15]));
}

ConsoleType(TypeMatrixRotation, sizeof(Matrix4F), "MatrixRotation")
ConsoleSetType(TypeMatrixRotation) {
  Matrix4F& m = *static_cast<Matrix4F*>(dptr);
  F32 v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (argc == 1) {
    mScanFloats(argv[0], v, 4);
  } else if (argc == 4) {
    for (S32 i = 0; i < 4; ++i) v[i] = mTextToFloat(argv[i]);
  } else {
    Con::printf("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");
  }
  // Scripts give the angle in degrees and AxisAngleF takes radians: "0 0 1 90" becomes about
  // 1.5708 around z.
  const AxisAngleF aa(Point3F(v[0], v[1], v[2]), v[3] * F32(M_PI / 180.0));
  Matrix4F rot;
  aa.setMatrix(&rot);
  // Only the upper-left 3 by 3 part is copied, so the position column and the bottom row keep
  // their values.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) m.m[row * 4 + col] = rot.m[row * 4 + col];
}
ConsoleGetType(TypeMatrixRotation) {
  const Matrix4F& m = *static_cast<Matrix4F*>(dptr);
  AxisAngleF aa(m);
  // The axis is printed at unit length and the angle in degrees, the unit the set handler reads.
  aa.axis.normalize();
  return mFormatResult("%g %g %g %g", double(aa.axis.x), double(aa.axis.y), double(aa.axis.z),
                      double(aa.angle * F32(180.0 / M_PI)));
}
