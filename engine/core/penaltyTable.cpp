#include "core/penaltyTable.h"

#include <algorithm>

U64 PenaltyTable::clock(U32 now) {
  if (!mClockStarted) {
    mClockStarted = true;
    mLastNow = now;
  }
  // A clock that steps back stands still until it has caught up.
  const U32 step = now - mLastNow;
  if (S32(step) > 0) {
    mNow += step;
    mLastNow = now;
  }
  return mNow;
}

void PenaltyTable::dropExpired(U64 now) {
  if (now < mEarliest) return;
  mEarliest = ~U64(0);
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    if (it->second.until <= now) {
      it = mEntries.erase(it);
    } else {
      mEarliest = std::min(mEarliest, it->second.until);
      ++it;
    }
  }
}

PenaltyTable::Entry* PenaltyTable::find(U32 key, U32 now) {
  const U64 t = clock(now);
  auto it = mEntries.find(key);
  if (it == mEntries.end()) return nullptr;
  if (it->second.until <= t) {
    mEntries.erase(it);
    return nullptr;
  }
  return &it->second;
}

PenaltyTable::Entry* PenaltyTable::findOrAdd(U32 key, U32 now, U32 holdMs) {
  if (Entry* entry = find(key, now)) return entry;
  if (!hasRoom(now)) return nullptr;
  Entry& entry = mEntries[key];
  entry.until = mNow + holdMs;
  mEarliest = std::min(mEarliest, entry.until);
  return &entry;
}

void PenaltyTable::hold(Entry& entry, U32 now, U32 holdMs) {
  entry.until = std::max(entry.until, clock(now) + holdMs);
}

bool PenaltyTable::hasRoom(U32 now) {
  if (mEntries.size() < mCapacity) return true;
  dropExpired(clock(now));
  return mEntries.size() < mCapacity;
}

U32 PenaltyTable::msUntilRoom(U32 now) {
  if (hasRoom(now)) return 0;
  return U32(std::min<U64>(mEarliest - mNow, 0xFFFFFFFFu));
}

void PenaltyTable::clear() {
  mEntries.clear();
  mClockStarted = false;
  mNow = 0;
  mEarliest = ~U64(0);
}
