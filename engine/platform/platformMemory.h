#pragma once
// Heap and raw-memory routines. Every allocation in the engine goes through
// memAlloc/memFree/memRealloc so there is one place to change the heap.
#include <cstddef>

#include "platform/types.h"

// The caller's file and line are accepted for call-site compatibility with
// allocation tracking; the C runtime heap does not use them.
void* memAlloc(size_t size, const char* file = nullptr, U32 line = 0);
void memFree(void* block);  // null is allowed
void* memRealloc(void* block, size_t size);

namespace Platform {
void memCopy(void* dst, const void* src, size_t size);  // ranges must not overlap
void memMove(void* dst, const void* src, size_t size);  // ranges may overlap
void memSet(void* dst, S32 byte, size_t size);
// -1, 0 or 1 by the first differing byte, compared as unsigned.
S32 memCompare(const void* a, const void* b, size_t size);

// Reserves an address range that is committed page by page as it is first
// touched, so what lives in it never moves; null when the system refuses.
void* memReserve(size_t size);
// Gives back a range from memReserve, with the size it was reserved with.
void memRelease(void* block, size_t size);

// Prints the statistics of the page allocator's free blocks. The engine
// allocates from the C runtime heap, so only the (empty) total line appears.
void freeMemoryDump();
}  // namespace Platform
