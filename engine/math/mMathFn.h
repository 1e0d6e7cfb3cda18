#pragma once
// The math function table: the vector and matrix kernels the engine calls
// through, so that a processor-specific routine chosen once at start-up
// replaces the plain one without a test at each call site. The table starts
// out holding the plain routines (so nothing calls an empty slot before
// start-up); Math::init reinstalls them and then the processor's own.
#include "platform/types.h"

namespace MathFn {
// 0-1: a x b / c.
extern S32 (*mulDivS32)(S32 a, S32 b, S32 c);
extern U32 (*mulDivU32)(U32 a, U32 b, U32 c);
// 2: Catmull-Rom interpolation of four values at t.
extern F32 (*catmullRom)(F32 t, F32 p0, F32 p1, F32 p2, F32 p3);
// 3-12: normalise (to unit length or to len) and interpolate, F32 and F64.
extern void (*normalize2F)(F32* v);
extern void (*normalize2FTo)(F32* v, F32 len);
extern void (*normalize2D)(F64* v);
extern void (*normalize2DTo)(F64* v, F64 len);
extern void (*normalize3F)(F32* v);
extern void (*normalize3FTo)(F32* v, F32 len);
extern void (*interpolate3F)(const F32* a, const F32* b, F32 t, F32* out);
extern void (*normalize3D)(F64* v);
extern void (*normalize3DTo)(F64* v, F64 len);  // slot 11: left empty by the installer
extern void (*interpolate3D)(const F64* a, const F64* b, F64 t, F64* out);
// 13-14: out[i] = v . point i (points `stride` bytes apart), plain or through indices.
extern void (*dotProducts3F)(const F32* v, const F32* points, U32 count, U32 stride, F32* out);
extern void (*dotProductsIndexed3F)(const F32* v, const F32* points, U32 count, U32 stride, const U32* indices,
                                    F32* out);
// 15-28: matrices (16 F32, row by row).
extern void (*quaternionToMatrix)(F32 x, F32 y, F32 z, F32 w, F32* out);
extern void (*eulerToMatrix)(const F32* euler, F32* out);
extern void (*eulerPointToMatrix)(const F32* euler, const F32* point, F32* out);
extern void (*identityMatrix)(F32* out);
extern void (*inverseMatrix)(F32* m);
extern void (*affineInverseMatrix)(F32* m);
extern void (*transposeMatrix)(F32* m);
extern void (*scaleMatrix)(F32* m, const F32* s);
extern void (*orthonormalizeMatrix)(F32* m);
extern F32 (*matrixDeterminant)(const F32* m);
extern void (*multiplyMatrices)(const F32* a, const F32* b, F32* out);
extern void (*matrixTimesPoint4F)(const F32* m, const F32* p, F32* out);
extern void (*transformPlane)(const F32* m, const F32* scale, const F32* plane, F32* out);
extern void (*transformBox)(const F32* m, const F32* box, F32* out);

// The plain and SSE 4x4 multiplies themselves (tests and benchmarks compare them).
void multiplyMatricesC(const F32* a, const F32* b, F32* out);
void multiplyMatricesSSE(const F32* a, const F32* b, F32* out);
}  // namespace MathFn

// Fills every slot but 11 with the plain routines.
void installMathLibraryC();
// Replaces the 4x4 multiply; x86-64 has no 3DNow!, so that slot keeps the
// plain multiply.
void installMath3DNow();
void installMathSSE();
// This build has no AltiVec; prints a warning.
void installMathAltivec();
