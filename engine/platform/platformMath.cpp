/*
 * Picks the math kernels for the processor and supplies multiply-divide routines that clamp
 * instead of trapping. init installs the C routines first and the processor-specific ones after
 * them, so a later install can replace an earlier one.
 */
#include "platform/platformMath.h"

#include <string>
#include <strings.h>

#include "math/mMathFn.h"
#include "platform/logSink.h"
#include "platform/platformCPU.h"

namespace Math {

S32 mulDivS(S32 a, S32 b, S32 c) {
  const S64 product = S64(a) * S64(b);
  if (c == 0) return product == 0 ? 0 : (product > 0 ? S32_MAX : S32_MIN);
  const S64 q = product / c;  // |product| < 2^62: no overflow for c = -1
  if (q > S32_MAX) return S32_MAX;
  if (q < S32_MIN) return S32_MIN;
  return S32(q);
}

U32 mulDivU(U32 a, U32 b, U32 c) {
  const U64 product = U64(a) * U64(b);
  if (c == 0) return product == 0 ? 0 : U32_MAX;
  const U64 q = product / c;
  // For example, 4000000000 * 2 / 1 is 8000000000, which clamps to 4294967295.
  return q > U32_MAX ? U32_MAX : U32(q);
}

void init(U32 properties) {
  const U32 detected = Platform::SystemInfo.processor.properties;
  // The mask drops requested extensions the processor lacks; only a request of exactly 0 means
  // full detection.
  const U32 set = properties == 0 ? detected : (properties & detected);

  Log::printf("%s", std::string(81, '-').c_str());
  Log::printf("Math Initialization:");
  Log::printf("   Installing Standard C extensions");
  installMathLibraryC();
  Log::printf("   Installing Assembly extensions");
  MathFn::mulDivS32 = mulDivS;
  MathFn::mulDivU32 = mulDivU;
  if (set & CPU_PROP_FPU) Log::printf("   Installing FPU extensions");
  if (set & CPU_PROP_MMX) {
    Log::printf("   Installing MMX extensions");
    // 3DNow is considered only when MMX is in the set too.
    if (set & CPU_PROP_3DNOW) {
      Log::printf("   Installing 3DNow extensions");
      installMath3DNow();
    }
  }
  if (set & CPU_PROP_SSE) {
    Log::printf("   Installing SSE extensions");
    installMathSSE();
  }
  Log::printf(" ");
}

}  // namespace Math
