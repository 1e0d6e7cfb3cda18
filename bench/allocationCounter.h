// Counts heap allocations made while `gCounting` is set. Include it in one
// source of a benchmark executable: it replaces the global operator new.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<bool> gCounting{false};
static std::atomic<unsigned long> gAllocations{0};
void* operator new(size_t size) {
  if (gCounting) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Kept out of line so callers never see malloc's memory reach a plain free.
[[gnu::noinline]] void releaseBlock(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { releaseBlock(p); }
void operator delete(void* p, size_t) noexcept { releaseBlock(p); }
