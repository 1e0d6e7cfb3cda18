#pragma once
// The engine's one lock type: re-entrant, so the owning thread may lock it
// again and must unlock it as often. Usable with std::lock_guard.
#include "platform/types.h"

class Mutex {
 public:
  Mutex();
  virtual ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Waits without limit when block is true, not at all when false; true when
  // the mutex was obtained.
  virtual bool lock(bool block = true);
  // Unlocking a mutex this thread does not hold does nothing.
  virtual void unlock();

 private:
  struct Data;
  Data* mData;
};
