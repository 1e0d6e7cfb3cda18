#pragma once
// Hands out small integer ids and takes freed ones back, reusing the most
// recently freed first.
#include "core/tVector.h"
#include "platform/types.h"

class IdGenerator {
 public:
  explicit IdGenerator(U32 firstId = 1) : mFirstId(firstId), mNextId(firstId) {}

  U32 alloc();
  // Ids never handed out, or already free, are ignored, so one id cannot be
  // handed out twice.
  void free(U32 id);
  U32 getNextId() const { return mNextId; }
  U32 numFree() const { return mFreeIds.size(); }

 private:
  // Drops freed ids from the top: while the last freed id is next id - 1, the
  // next id steps back.
  void reclaim();

  U32 mFirstId;
  U32 mNextId;
  Vector<U32> mFreeIds;
};
