/*
 * Freed ids are served before the counter moves, and freeing the highest id lowers the counter
 * again; alloc never checks for overflow.
 */
#include "core/idGenerator.h"

U32 IdGenerator::alloc() {
  if (!mFreeIds.empty()) {
    U32 id = mFreeIds.last();
    mFreeIds.pop_back();
    return id;
  }
  return mNextId++;
}

void IdGenerator::free(U32 id) {
  if (id < mFirstId || id >= mNextId || mFreeIds.contains(id)) return;
  mFreeIds.push_back(id);
  reclaim();
}

void IdGenerator::reclaim() {
  while (!mFreeIds.empty() && mFreeIds.last() == mNextId - 1) {
    mNextId--;
    mFreeIds.pop_back();
  }
}
