#pragma once
// Process-wide scratch memory for short-lived buffers. Allocations nest like a
// stack: a scope saves the watermark before its first allocation and restores
// it before it returns (FrameAllocatorMarker, FrameTemp), so the watermark is
// 0 between frames. A request that does not fit is refused with a console
// error and a null result; nothing ever runs past the end of the buffer.
#include <cstdlib>
#include <new>
#include <type_traits>

#include "platform/types.h"

class FrameAllocator {
 public:
  static constexpr U32 kFrameSize = 0x300000;  // 3 MiB

  // Allocates the buffer (library start-up); nothing happens when it exists.
  static void init();
  // Frees the buffer (shutdown); later requests are refused.
  static void destroy();

  // Pieces are aligned for pointers (the 4 bytes of a 32-bit build).
  static constexpr U32 kAlign = sizeof(void*);

  // `size` bytes at the watermark rounded up to `align` (a power of two), or
  // null (with a console error) when they do not fit.
  static void* alloc(U32 size, U32 align = kAlign);
  // As alloc, without the console error: for callers with a fallback.
  static void* tryAlloc(U32 size, U32 align = kAlign);

  static U32 getWaterMark() { return smWaterMark; }
  // Only values inside the buffer are accepted.
  static void setWaterMark(U32 waterMark);
  static U32 getSize() { return smSize; }

 private:
  static bool ensureBuffer();
  static U8* smBuffer;
  static U32 smSize;
  static U32 smWaterMark;
  static bool smShutDown;
};

// Restores the watermark it found when the scope ends.
class FrameAllocatorMarker {
 public:
  FrameAllocatorMarker() : mWaterMark(FrameAllocator::getWaterMark()) {}
  ~FrameAllocatorMarker() { FrameAllocator::setWaterMark(mWaterMark); }
  FrameAllocatorMarker(const FrameAllocatorMarker&) = delete;
  FrameAllocatorMarker& operator=(const FrameAllocatorMarker&) = delete;

  void* alloc(U32 size, U32 align = FrameAllocator::kAlign) { return FrameAllocator::alloc(size, align); }

 private:
  U32 mWaterMark;
};

// Scratch array of `count` elements of T for the current scope. When the frame
// allocator cannot hold it, the array comes from the heap instead, so the
// caller always gets its memory.
template <class T>
class FrameTemp {
 public:
  explicit FrameTemp(U32 count = 1) : mWaterMark(FrameAllocator::getWaterMark()), mCount(count) {
    const U64 bytes = U64(count) * sizeof(T);
    constexpr U32 align = alignof(T) > FrameAllocator::kAlign ? U32(alignof(T)) : FrameAllocator::kAlign;
    if (bytes <= U64(U32_MAX)) mMemory = static_cast<T*>(FrameAllocator::tryAlloc(U32(bytes), align));
    if (!mMemory) {
      mHeap = true;
      mMemory = static_cast<T*>(std::malloc(bytes ? size_t(bytes) : 1));
      if (!mMemory) throw std::bad_alloc();
    }
    if constexpr (!std::is_trivially_default_constructible_v<T>)
      for (U32 i = 0; i < mCount; ++i) new (&mMemory[i]) T();
  }
  ~FrameTemp() {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (U32 i = 0; i < mCount; ++i) mMemory[i].~T();
    if (mHeap) std::free(mMemory);
    FrameAllocator::setWaterMark(mWaterMark);
  }
  FrameTemp(const FrameTemp&) = delete;
  FrameTemp& operator=(const FrameTemp&) = delete;

  T* address() const { return mMemory; }
  operator T*() { return mMemory; }
  operator const T*() const { return mMemory; }
  T& operator[](U32 i) { return mMemory[i]; }
  const T& operator[](U32 i) const { return mMemory[i]; }
  U32 size() const { return mCount; }
  // True when the frame allocator was full and the heap stood in.
  bool onHeap() const { return mHeap; }

 private:
  U32 mWaterMark;
  U32 mCount;
  T* mMemory = nullptr;
  bool mHeap = false;
};
