#pragma once
// Penalties that peers' addresses earn (wrong passwords), in a table of fixed
// size. An entry goes only once its penalty has run out, never to make room:
// while every entry is live a newcomer finds no room and must wait, so no
// number of other addresses can make a penalised one forgotten.
#include <unordered_map>

#include "platform/types.h"

class PenaltyTable {
 public:
  struct Entry {
    U32 count = 0;  // failures, as the owner counts them
    U32 mark = 0;   // a time of the owner's: a window's start, a ready time

   private:
    friend class PenaltyTable;
    U64 until = 0;  // on the table's clock: live while later than now
  };

  explicit PenaltyTable(U32 capacity) : mCapacity(capacity) { mEntries.reserve(capacity); }

  // The live entry of `key`, or null; an entry whose penalty has run out is
  // dropped here. `now` is the owner's millisecond clock (it may wrap).
  Entry* find(U32 key, U32 now);
  // The live entry of `key`, or a new one (zeroed, live for `holdMs`); null
  // when the table is full of live entries.
  Entry* findOrAdd(U32 key, U32 now, U32 holdMs);
  // Keeps the entry live for at least `holdMs` from now.
  void hold(Entry& entry, U32 now, U32 holdMs);
  // Whether a new entry fits now (dropping the ones that have run out).
  bool hasRoom(U32 now);
  // Milliseconds until an entry may have run out: 0 when there is room.
  U32 msUntilRoom(U32 now);
  void erase(U32 key) { mEntries.erase(key); }
  void clear();

  U32 size() const { return U32(mEntries.size()); }
  U32 capacity() const { return mCapacity; }

 private:
  // The owner's wrapping clock, widened: entries are compared without wrap.
  U64 clock(U32 now);
  // Drops the entries that have run out once one may have.
  void dropExpired(U64 now);

  U32 mCapacity;
  std::unordered_map<U32, Entry> mEntries;
  bool mClockStarted = false;
  U32 mLastNow = 0;
  U64 mNow = 0;
  // No entry runs out before this (a lower bound: holds only lengthen).
  U64 mEarliest = ~U64(0);
};
