#include "core/tVector.h"

#include <cstdlib>

bool VectorResize(U32* count, U32* capacity, void** array, U32 newCount, U32 elemSize) {
  if (newCount == 0) {
    free(*array);
    *array = nullptr;
    *count = 0;
    *capacity = 0;
    return true;
  }
  if (newCount > U32_MAX - 15) abort();  // the rounded capacity would wrap
  U32 cap = (newCount + 15) & ~15u;
  if (cap != *capacity) {
    void* p = realloc(*array, size_t(cap) * elemSize);
    if (!p) abort();  // out of memory: nothing sensible to continue with
    *array = p;
    *capacity = cap;
  }
  *count = newCount;
  return true;
}
