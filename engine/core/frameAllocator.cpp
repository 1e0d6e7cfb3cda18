/*
 * Hands out pieces of one static buffer by raising a watermark, and frees them by lowering it
 * again. The buffer and watermark are shared by the whole process without locking, so callers must
 * restore marks in reverse order.
 */
#include "core/frameAllocator.h"

#include "platform/logSink.h"

U8* FrameAllocator::smBuffer = nullptr;
U32 FrameAllocator::smSize = 0;
U32 FrameAllocator::smWaterMark = 0;
bool FrameAllocator::smShutDown = false;

void FrameAllocator::init() {
  // Clears the shutdown flag first, as ensureBuffer would otherwise refuse after a destroy.
  smShutDown = false;
  ensureBuffer();
}

void FrameAllocator::destroy() {
  std::free(smBuffer);
  smBuffer = nullptr;
  smSize = 0;
  smWaterMark = 0;
  smShutDown = true;
}

// Code run before start-up (tools, tests) gets the buffer on first use; after
// shutdown nothing is allocated again.
bool FrameAllocator::ensureBuffer() {
  if (smBuffer) return true;
  if (smShutDown) return false;
  smBuffer = static_cast<U8*>(std::malloc(kFrameSize));
  if (!smBuffer) return false;
  smSize = kFrameSize;
  smWaterMark = 0;
  return true;
}

void* FrameAllocator::tryAlloc(U32 size, U32 align) {
  if (!ensureBuffer()) return nullptr;
  if (align == 0 || (align & (align - 1))) align = kAlign;
  // Align the address itself, so alignments above malloc's also hold.
  const uintptr_t base = reinterpret_cast<uintptr_t>(smBuffer);
  // Rounds the address up, then turns it back into an offset. With a base divisible by 8,
  // watermark 5 and align 8, start is 8.
  const U64 start = ((U64(base) + smWaterMark + align - 1) & ~U64(align - 1)) - base;
  // The 64-bit sum cannot wrap, and a refusal leaves the watermark unchanged.
  if (start + size > smSize) return nullptr;
  smWaterMark = U32(start + size);
  return smBuffer + start;
}

void* FrameAllocator::alloc(U32 size, U32 align) {
  void* p = tryAlloc(size, align);
  if (!p) {
    if (!smBuffer)
      Log::errorf("FrameAllocator::alloc - no frame memory (%u bytes requested)", size);
    else
      Log::errorf("FrameAllocator::alloc - out of frame memory: %u bytes requested, %u of %u in use", size,
                  smWaterMark, smSize);
  }
  return p;
}

void FrameAllocator::setWaterMark(U32 waterMark) {
  if (waterMark > smSize) {
    Log::errorf("FrameAllocator::setWaterMark - %u is past the end of the buffer (%u)", waterMark, smSize);
    return;
  }
  smWaterMark = waterMark;
}
