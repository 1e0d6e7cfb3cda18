/*
 * Forwards heap and raw-memory calls to the C runtime and gives comparison a fixed -1, 0 or 1
 * result.
 */
#include "platform/platformMemory.h"

#include <cstdlib>
#include <cstring>

#include "platform/logSink.h"

void* memAlloc(size_t size, const char*, U32) { return std::malloc(size); }

void memFree(void* block) { std::free(block); }

// When realloc fails it returns null and the old block stays allocated, so keep the old pointer
// until the result is checked.
void* memRealloc(void* block, size_t size) { return std::realloc(block, size); }

namespace Platform {

void memCopy(void* dst, const void* src, size_t size) {
  // Skipping a zero size lets an empty range come with null pointers.
  if (size) std::memcpy(dst, src, size);
}

void memMove(void* dst, const void* src, size_t size) {
  if (size) std::memmove(dst, src, size);
}

void memSet(void* dst, S32 byte, size_t size) {
  if (size) std::memset(dst, byte, size);
}

S32 memCompare(const void* a, const void* b, size_t size) {
  const U8* pa = static_cast<const U8*>(a);
  const U8* pb = static_cast<const U8*>(b);
  for (size_t i = 0; i < size; ++i) {
    if (pa[i] != pb[i]) return pa[i] < pb[i] ? -1 : 1;
  }
  return 0;
}

void freeMemoryDump() {
  // No page allocator is in use: no size class holds free blocks.
  Log::printf("Total free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g", 0, 0, 0, 0.0);
}

}  // namespace Platform
