#pragma once
// The per-connection map of tagged strings to 5-bit slots shared with the
// peer. The first time a string is sent a NetStringEvent tells the peer its
// text and slot; afterwards the slot number is enough. Slots are reused
// least recently used first.
#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class NetConnection;

// The two-bit kind that leads a packed string on the wire.
enum StringPackKind : S32 {
  PackEmpty = 0,
  PackPlain = 1,
  PackTagged = 2,
  PackInteger = 3,
};
constexpr S32 PackKindBits = 2;

class ConnectionStringTable {
 public:
  static constexpr U32 EntryCount = 32;
  static constexpr S32 EntryBitSize = 5;

  explicit ConnectionStringTable(NetConnection* owner);
  ConnectionStringTable(const ConnectionStringTable&) = delete;
  ConnectionStringTable& operator=(const ConnectionStringTable&) = delete;

  // The slot of the string, taking the least recently used one (and
  // announcing it to the peer) when the string has none; onPeer tells
  // whether the peer has confirmed it.
  U32 slotForString(const NetStringHandle& string, bool* onPeer = nullptr);
  // The slot of the string, 0 when it has none; changes nothing.
  U32 lookupString(const NetStringHandle& string) const;
  // What the peer's slot means from now on.
  void setRemoteString(U32 slot, const NetStringHandle& string);
  NetStringHandle lookupRemoteString(U32 slot) const;
  // The announcement of the slot arrived (ignored when the slot has moved on).
  void confirmSlot(const NetStringHandle& string, U32 slot);

  // Recording form: each remote string as a flag and its text.
  void writeDemoStartBlock(BitStream* stream) const;
  void readDemoStartBlock(BitStream* stream);

  // The slots' strings, for tests and tools.
  const NetStringHandle& getSlotString(U32 slot) const { return mEntries[slot % EntryCount].string; }
  bool isSlotConfirmed(U32 slot) const { return mEntries[slot % EntryCount].receiveConfirmed; }

 private:
  struct Entry {
    NetStringHandle string;
    U32 index = 0;
    Entry* nextHash = nullptr;
    Entry* prevLink = nullptr;
    Entry* nextLink = nullptr;
    bool receiveConfirmed = false;
  };

  Entry* findEntry(U32 id) const;
  void unlinkUse(Entry* e);
  void pushUseTail(Entry* e);
  void unlinkHash(Entry* e);

  NetConnection* mParent;
  Entry mEntries[EntryCount];
  Entry* mHashTable[EntryCount] = {};
  Entry mLRUHead;
  Entry mLRUTail;
  NetStringHandle mRemoteStringTable[EntryCount];
};

// Announces a slot's text to the peer.
class NetStringEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(NetStringEvent);
  NetStringEvent() = default;
  NetStringEvent(U32 slot, const NetStringHandle& string) : mIndex(slot), mString(string) {}

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;
  void notifyDelivered(NetConnection* connection, bool madeIt) override;

  U32 mIndex = 0;
  NetStringHandle mString;
};
