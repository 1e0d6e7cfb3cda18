#pragma once
// Counting semaphore (maximum count 0x7fffffff).
#include "platform/types.h"

class Semaphore {
 public:
  static constexpr S32 MaxCount = 0x7fffffff;

  explicit Semaphore(S32 initialCount = 1);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  // Takes one from the count. Blocking: waits up to timeoutMs milliseconds
  // (negative waits without limit) and returns false when the time ran out.
  // Non-blocking: true only when the count could be taken at once.
  bool acquire(bool block = true, S32 timeoutMs = -1);
  // Adds one to the count (ignored at the maximum).
  void release();

 private:
  struct Data;
  Data* mData;
};
