#include "platform/platformMath.h"

#include <string>
#include <strings.h>

#include "console/console.h"
#include "math/mMathFn.h"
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
  return q > U32_MAX ? U32_MAX : U32(q);
}

void init(U32 properties) {
  const U32 detected = Platform::SystemInfo.processor.properties;
  const U32 set = properties == 0 ? detected : (properties & detected);

  Con::printf("%s", std::string(81, '-').c_str());
  Con::printf("Math Initialization:");
  Con::printf("   Installing Standard C extensions");
  installMathLibraryC();
  Con::printf("   Installing Assembly extensions");
  MathFn::mulDivS32 = mulDivS;
  MathFn::mulDivU32 = mulDivU;
  if (set & CPU_PROP_FPU) Con::printf("   Installing FPU extensions");
  if (set & CPU_PROP_MMX) {
    Con::printf("   Installing MMX extensions");
    if (set & CPU_PROP_3DNOW) {
      Con::printf("   Installing 3DNow extensions");
      installMath3DNow();
    }
  }
  if (set & CPU_PROP_SSE) {
    Con::printf("   Installing SSE extensions");
    installMathSSE();
  }
  Con::printf(" ");
}

}  // namespace Math

// mathInit([extension, ...]): reinstalls the math routines for the named
// extensions ("C", "FPU", "MMX", "3DNOW", "SSE"); none or "DETECT" means
// every extension the processor has.
ConsoleFunction(mathInit, void, 0, 9, "") {
  if (argc == 1) {
    Math::init(0);
    return;
  }
  static const struct {
    const char* name;
    U32 bit;
  } kExtensions[] = {{"C", CPU_PROP_C}, {"FPU", CPU_PROP_FPU}, {"MMX", CPU_PROP_MMX},
                     {"3DNOW", CPU_PROP_3DNOW}, {"SSE", CPU_PROP_SSE}};
  U32 bits = CPU_PROP_C;
  for (S32 i = 1; i < argc; ++i) {
    if (strcasecmp(argv[i], "DETECT") == 0) {
      Math::init(0);
      return;
    }
    bool known = false;
    for (const auto& ext : kExtensions)
      if (strcasecmp(argv[i], ext.name) == 0) {
        bits |= ext.bit;
        known = true;
      }
    if (!known) Con::printf("Error: MathInit(): ignoring unknown math extension '%s'", argv[i]);
  }
  Math::init(bits);
}
