#pragma once
// The last step of the engine's hashes: every input bit reaches every output
// bit, so keys that differ only in their low digits land far apart.
#include "platform/types.h"

inline U32 hashAvalanche(U32 h) {
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}
