#pragma once
// Small helpers the whole 2D scene shares: words of "x y" texts, 2x2
// transforms, box tests, blend-factor names, and the point-list console type.
#include "console/consoleTypes.h"
#include "core/tVector.h"
#include "math/mPoint.h"

// 2x2 matrix stored row by row. A rotation by a degrees is
// (cos a, -sin a, sin a, cos a); its inverse is the transpose.
struct c2dMatrix {
  F32 m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;

  constexpr c2dMatrix() = default;
  constexpr c2dMatrix(F32 a, F32 b, F32 c, F32 d) : m00(a), m01(b), m10(c), m11(d) {}

  void identity() { *this = c2dMatrix(); }
  c2dMatrix transpose() const { return {m00, m10, m01, m11}; }

  // out = M v
  void mulVector(const Point2F& v, Point2F& out) const {
    out.set(m00 * v.x + m01 * v.y, m10 * v.x + m11 * v.y);
  }
  // out = transpose(M) v
  void mulVectorTranspose(const Point2F& v, Point2F& out) const {
    out.set(m00 * v.x + m10 * v.y, m01 * v.x + m11 * v.y);
  }
  void mulVector(Point2F& v) const {
    const Point2F in = v;
    mulVector(in, v);
  }
  void mulVectorTranspose(Point2F& v) const {
    const Point2F in = v;
    mulVectorTranspose(in, v);
  }
  Point2F operator*(const Point2F& v) const {
    Point2F out;
    mulVector(v, out);
    return out;
  }
  c2dMatrix operator*(const c2dMatrix& b) const {
    return {m00 * b.m00 + m01 * b.m10, m00 * b.m01 + m01 * b.m11,
            m10 * b.m00 + m11 * b.m10, m10 * b.m01 + m11 * b.m11};
  }
};

// ---- words of a text (separated by runs of space, tab or newline) ----------
U32 c2dGetStringElementCount(const char* text);
// Word `index` (0 first) in one shared buffer valid until the next call;
// " " when there is no such word. A word of any length comes back whole.
const char* c2dGetStringElement(const char* text, U32 index);
// Words index and index + 1 as floats; (0, 0) when the text lacks them.
Point2F c2dGetStringElementVector(const char* text, U32 index = 0);

// ---- transforms -------------------------------------------------------------
// m p + t
Point2F c2dTransformPoint(const c2dMatrix& m, const Point2F& p, const Point2F& t);
// m (p - t): with the transpose of a rotation this undoes c2dTransformPoint.
Point2F c2dInverseTransformPoint(const c2dMatrix& m, const Point2F& p, const Point2F& t);
// m (p - centre) + centre
Point2F c2dRotatePointAround(const c2dMatrix& m, const Point2F& p, const Point2F& centre);
void c2dTransformRectangle(const c2dMatrix& m, const Point2F in[4], const Point2F& t, Point2F out[4]);

// ---- box tests ----------------------------------------------------------------
// Borders count as inside; the corners may come in any order.
bool c2dPointInBox(const Point2F& p, const Point2F& corner1, const Point2F& corner2);
// True when the segment meets the box; *entry (when given) is the fraction
// along the segment where it enters (0 when it starts inside).
bool c2dLineRectangleIntersect(const Point2F& start, const Point2F& end, const Point2F& boxMin,
                               const Point2F& boxMax, F32* entry = nullptr);

// ---- blend factors ------------------------------------------------------------
// The scene object's "SrcBlendFactor" and "DstBlendFactor" enumerations.
extern const EnumTable gSrcBlendFactorTable;
extern const EnumTable gDstBlendFactorTable;
// Value of the first row of that name (no case); -1 when none.
S32 c2dGetSrcBlendFactorEnum(const char* name);
S32 c2dGetDstBlendFactorEnum(const char* name);
// Name of the first row of that value; "" when none.
const char* c2dGetSrcBlendFactorDescription(S32 value);
const char* c2dGetDstBlendFactorDescription(S32 value);

// ---- point lists ------------------------------------------------------------
// Storage is a Vector<Point2F>; texts are "x y x y ..." ("point2FList").
DefineConsoleType(TypePoint2FVector)
