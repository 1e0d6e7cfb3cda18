#include "core/penaltyTable.h"

#include <algorithm>

#include "core/hashAvalanche.h"
#include "platform/platformRandom.h"

namespace {
// Slots start few and grow to half again the capacity, so a full table
// keeps its probes short.
constexpr U32 kFirstSlots = 16;
}  // namespace

PenaltyTable::PenaltyTable(U32 capacity) : mCapacity(capacity) {}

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

U32 PenaltyTable::home(U32 key) const {
  return U32((U64(hashAvalanche(key ^ mSalt)) * mSlots.size()) >> 32);
}

U32 PenaltyTable::slotOf(U32 key) const {
  if (mSlots.empty()) return Empty;
  for (U32 s = home(key);; s = next(s)) {
    const Entry& e = mSlots[s];
    if (e.heapIndex == Empty) return Empty;
    if (e.key == key) return s;
  }
}

void PenaltyTable::setHeap(U32 at, U32 slot) {
  mHeap[at] = slot;
  mSlots[slot].heapIndex = at;
}

void PenaltyTable::siftUp(U32 at) {
  while (at > 0) {
    const U32 parent = (at - 1) / 2;
    if (!earlier(at, parent)) break;
    const U32 a = mHeap[at], p = mHeap[parent];
    setHeap(at, p);
    setHeap(parent, a);
    at = parent;
  }
}

void PenaltyTable::siftDown(U32 at) {
  const U32 n = U32(mHeap.size());
  for (;;) {
    U32 first = at;
    const U32 left = 2 * at + 1, right = left + 1;
    if (left < n && earlier(left, first)) first = left;
    if (right < n && earlier(right, first)) first = right;
    if (first == at) break;
    const U32 a = mHeap[at], f = mHeap[first];
    setHeap(at, f);
    setHeap(first, a);
    at = first;
  }
}

void PenaltyTable::place(U32 slot, const Entry& entry) {
  mSlots[slot] = entry;
  mSlots[slot].heapIndex = Empty;
}

void PenaltyTable::grow() {
  const U32 most = mCapacity + mCapacity / 2 + 1;
  const U32 size = mSlots.empty() ? std::min(kFirstSlots, most) : std::min(U32(mSlots.size()) * 2, most);
  std::vector<Entry> old;
  old.swap(mSlots);
  mSlots.assign(size, Entry());
  // The heap keeps its order: each of its entries is moved to its new slot.
  for (U32 at = 0; at < mHeap.size(); at++) {
    const Entry& e = old[mHeap[at]];
    U32 s = home(e.key);
    while (mSlots[s].heapIndex != Empty) s = next(s);
    place(s, e);
    setHeap(at, s);
  }
}

void PenaltyTable::eraseSlot(U32 slot) {
  // Out of the heap: the last one takes its place and moves up or down.
  const U32 at = mSlots[slot].heapIndex;
  const U32 last = U32(mHeap.size()) - 1;
  if (at != last) {
    setHeap(at, mHeap[last]);
    mHeap.pop_back();
    siftDown(at);
    siftUp(at);
  } else {
    mHeap.pop_back();
  }
  mSlots[slot].heapIndex = Empty;
  mCount--;
  // Out of the probe runs: later entries that may sit here move back, so no
  // run is broken by the hole.
  const U32 size = U32(mSlots.size());
  U32 hole = slot;
  for (U32 s = next(hole); mSlots[s].heapIndex != Empty; s = next(s)) {
    const U32 h = home(mSlots[s].key);
    const U32 fromHome = (s + size - h) % size;
    const U32 fromHole = (s + size - hole) % size;
    if (fromHome < fromHole) continue;
    mSlots[hole] = mSlots[s];
    mHeap[mSlots[hole].heapIndex] = hole;
    mSlots[s].heapIndex = Empty;
    hole = s;
  }
}

void PenaltyTable::dropExpired(U64 now) {
  while (!mHeap.empty() && mSlots[mHeap[0]].until <= now) eraseSlot(mHeap[0]);
}

PenaltyTable::Entry* PenaltyTable::find(U32 key, U32 now) {
  const U64 t = clock(now);
  const U32 s = slotOf(key);
  if (s == Empty) return nullptr;
  if (mSlots[s].until <= t) {
    eraseSlot(s);
    return nullptr;
  }
  return &mSlots[s];
}

PenaltyTable::Entry* PenaltyTable::findOrAdd(U32 key, U32 now, U32 holdMs) {
  if (Entry* entry = find(key, now)) return entry;
  if (!hasRoom(now)) return nullptr;
  if (!mSalted) {
    // Fixed when the first entry is made; a failed draw leaves the mix alone.
    mSalted = true;
    if (!Platform::getRandomBytes(&mSalt, sizeof mSalt)) mSalt = 0;
  }
  if ((U64(mCount) + 1) * 3 > U64(mSlots.size()) * 2) grow();
  U32 s = home(key);
  while (mSlots[s].heapIndex != Empty) s = next(s);
  Entry fresh;
  fresh.key = key;
  fresh.until = mNow + holdMs;
  place(s, fresh);
  mHeap.push_back(s);
  mSlots[s].heapIndex = U32(mHeap.size()) - 1;
  mCount++;
  siftUp(mSlots[s].heapIndex);
  return &mSlots[s];
}

void PenaltyTable::hold(Entry& entry, U32 now, U32 holdMs) {
  const U64 until = clock(now) + holdMs;
  if (until <= entry.until) return;
  entry.until = until;
  siftDown(entry.heapIndex);
}

bool PenaltyTable::hasRoom(U32 now) {
  if (mCount < mCapacity) return true;
  dropExpired(clock(now));
  return mCount < mCapacity;
}

void PenaltyTable::erase(U32 key) {
  const U32 s = slotOf(key);
  if (s != Empty) eraseSlot(s);
}

void PenaltyTable::clear() {
  mSlots.clear();
  mSlots.shrink_to_fit();
  mHeap.clear();
  mHeap.shrink_to_fit();
  mCount = 0;
  mClockStarted = false;
  mNow = 0;
}

size_t PenaltyTable::memoryBytes() const {
  return mSlots.capacity() * sizeof(Entry) + mHeap.capacity() * sizeof(U32);
}
