#pragma once
// Power-of-two helpers for texture, font and packet sizes.
#include "platform/types.h"

// Smallest power of two >= v. 0 gives 1 (an empty size still needs one unit);
// values above 2^31 have no 32-bit answer and give 0.
inline U32 getNextPow2(U32 v) {
  if (v <= 1) return 1;
  if (v > 0x80000000u) return 0;
  return 1u << (32 - __builtin_clz(v - 1));
}

// floor(log2 v); -1 for 0.
inline S32 getBinLog2(U32 v) {
  if (v == 0) return -1;
  return 31 - __builtin_clz(v);
}
