// Script function of the math start-up.
#include "platform/platformMath.h"

#include <strings.h>

#include "console/console.h"
#include "platform/platformCPU.h"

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
