#pragma once
// The math back-end: which kernels of the math function table run, chosen
// from the processor's properties at start-up (or by the script's mathInit).
#include "platform/types.h"

namespace Math {
// Installs the plain routines, then the processor's own for the extensions
// in `properties` (CPU_PROP_* bits) that the processor has; 0 = all it has.
void init(U32 properties = 0);
// a x b / c with a 64-bit product, truncated toward zero. A zero divisor or
// a quotient beyond 32 bits gives the nearest representable value (0 for
// 0 / 0) instead of a trap.
S32 mulDivS(S32 a, S32 b, S32 c);
U32 mulDivU(U32 a, U32 b, U32 c);
}  // namespace Math
