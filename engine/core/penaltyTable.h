#pragma once
// Penalties that peers' addresses earn (wrong passwords), in a table of fixed
// size. An entry goes only once its penalty has run out, never to make room:
// while every entry is live a newcomer finds no room and is not recorded, so
// no number of other addresses can make a penalised one forgotten.
//
// The table is sized for an attacker (tens of thousands of addresses): the
// entries live in one flat array, found by a salted hash (so that chosen
// addresses cannot pile up on one spot), and a heap orders them by the end
// of their penalty, so a full table finds the next to run out without a scan.
#include <vector>

#include "platform/types.h"

class PenaltyTable {
  static constexpr U32 Empty = 0xFFFFFFFFu;

 public:
  struct Entry {
    U32 count = 0;  // failures, as the owner counts them
    U32 mark = 0;   // a time of the owner's: a window's start, a ready time

   private:
    friend class PenaltyTable;
    U32 key = 0;
    U32 heapIndex = Empty;  // Empty: a free slot
    U64 until = 0;      // on the table's clock: live while later than now
  };

  explicit PenaltyTable(U32 capacity);

  // The live entry of `key`, or null; an entry whose penalty has run out is
  // dropped here. `now` is the owner's millisecond clock (it may wrap).
  // A returned entry stays where it is until the next find, findOrAdd,
  // hasRoom, erase or clear.
  Entry* find(U32 key, U32 now);
  // The live entry of `key`, or a new one (zeroed, live for `holdMs`); null
  // when the table is full of live entries.
  Entry* findOrAdd(U32 key, U32 now, U32 holdMs);
  // Keeps the entry live for at least `holdMs` from now.
  void hold(Entry& entry, U32 now, U32 holdMs);
  // Whether a new entry fits now (dropping the ones that have run out).
  bool hasRoom(U32 now);
  void erase(U32 key);
  void clear();

  U32 size() const { return mCount; }
  U32 capacity() const { return mCapacity; }
  // Bytes the table holds now (its arrays; at most a few tens of bytes an entry).
  size_t memoryBytes() const;

 private:
  // The owner's wrapping clock, widened: entries are compared without wrap.
  U64 clock(U32 now);
  void dropExpired(U64 now);
  U32 home(U32 key) const;
  U32 next(U32 slot) const { return slot + 1 == mSlots.size() ? 0 : slot + 1; }
  // The slot holding `key`, or Empty.
  U32 slotOf(U32 key) const;
  void eraseSlot(U32 slot);
  void grow();
  void place(U32 slot, const Entry& entry);
  bool earlier(U32 heapA, U32 heapB) const { return mSlots[mHeap[heapA]].until < mSlots[mHeap[heapB]].until; }
  void setHeap(U32 at, U32 slot);
  void siftUp(U32 at);
  void siftDown(U32 at);

  U32 mCapacity;
  U32 mCount = 0;
  U32 mSalt = 0;
  bool mSalted = false;
  std::vector<Entry> mSlots;  // at most two thirds full
  std::vector<U32> mHeap;     // slots, the soonest to run out first
  bool mClockStarted = false;
  U32 mLastNow = 0;
  U64 mNow = 0;
};
