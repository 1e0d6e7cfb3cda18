#pragma once
// Closed-form real roots of polynomials of degree 1 to 4 (Cardano with the
// trigonometric case, Ferrari through a resolvent cubic). Coefficients run
// from the highest power down; the result is the number of real roots,
// written to x in ascending order.
#include "platform/types.h"

U32 mSolveLinear(F32 a, F32 b, F32* x);
U32 mSolveQuadraticC(F32 a, F32 b, F32 c, F32* x);
U32 mSolveCubicC(F32 a, F32 b, F32 c, F32 d, F32* x);
U32 mSolveQuarticC(F32 a, F32 b, F32 c, F32 d, F32 e, F32* x);

// The solvers the script functions, and the cubic and quartic themselves,
// call through.
extern U32 (*mSolveQuadratic)(F32 a, F32 b, F32 c, F32* x);
extern U32 (*mSolveCubic)(F32 a, F32 b, F32 c, F32 d, F32* x);
extern U32 (*mSolveQuartic)(F32 a, F32 b, F32 c, F32 d, F32 e, F32* x);
