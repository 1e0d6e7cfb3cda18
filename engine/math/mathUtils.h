#pragma once
// Geometric utilities on the math types: orientation from a direction,
// random directions in a cone, yaw and pitch, and a triangle-box test.
#include "math/mMatrix.h"
#include "math/mPoint.h"

namespace MathUtils {
// A rotation whose column 1 is `direction`, column 0 direction x (0, 0, 1)
// (or (0, -1, 0) when that is degenerate) and column 2 column 0 x direction.
Matrix4F createOrientFromDir(const Point3F& direction);
// `axis` turned by theta about an axis normal to it, then by phi about
// itself; both angles in degrees, drawn from the math utilities' generator.
Point3F randomDir(const Point3F& axis, F32 thetaAngleMin, F32 thetaAngleMax, F32 phiAngleMin = 0.0f,
                  F32 phiAngleMax = 360.0f);
// Yaw (0 to 2 pi, from +y towards +x) and pitch (towards +z) of a vector.
void getAnglesFromVector(const Point3F& vec, F32& yawAng, F32& pitchAng);
// The unit vector of a yaw and pitch.
void getVectorFromAngles(Point3F& vec, F32 yawAng, F32 pitchAng);
// Whether the triangle touches the box of that centre and half sizes.
bool triangleOverlapsBox(const Point3F& boxCenter, const Point3F& boxHalfSize, const Point3F& v0,
                         const Point3F& v1, const Point3F& v2);
}  // namespace MathUtils

// The processor routines: rounding, 64-bit multiply-divide, remainder and
// sine and cosine together.
F32 mRoundUp(F32 x);
F64 mRoundUp(F64 x);
F32 mRoundDown(F32 x);
F64 mRoundDown(F64 x);
// (a x b) / c with a 64-bit product; see Math::mulDivS for the edge cases.
S32 mulDiv64S32(S32 a, S32 b, S32 c);
U32 mulDiv64U32(U32 a, U32 b, U32 c);
// |x| - |y| floor(|x| / |y|), negated when x is negative.
F32 mRemainder(F32 x, F32 y);
F64 mRemainder(F64 x, F64 y);
void mSinCos(F32 angle, F32& s, F32& c);
void mSinCos(F64 angle, F64& s, F64& c);

// F32 forms of the C library's F64 functions.
inline F32 mAsin(F32 x) { return F32(std::asin(F64(x))); }
inline F32 mLog(F32 x) { return F32(std::log(F64(x))); }
inline F32 mTan(F32 x) { return F32(std::tan(F64(x))); }

// The processor identification probe: vendor text (12 characters and a
// terminator), family and model bits, feature bits with the extended 3DNow!
// bit. Writes nothing when the processor has no identification instruction.
void detectX86CPUInfo(char* vendor, U32* processor, U32* properties);
