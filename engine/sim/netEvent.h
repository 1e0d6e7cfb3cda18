#pragma once
// Network events: small message objects that one side posts on a connection
// and the other side re-creates by class id and processes. They ride in the
// data packets ahead of the ghost updates, guaranteed and ordered,
// guaranteed but unordered, or unguaranteed.
#include "console/consoleObject.h"
#include "platform/types.h"

class BitStream;
class NetConnection;

class NetEvent : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  enum GuaranteeType : S32 {
    GuaranteedOrdered = 0,
    Guaranteed = 1,
    Unguaranteed = 2,
  };

  DECLARE_CONOBJECT(NetEvent);
  ~NetEvent() override;

  // ---- virtual operations, in slot order (after getClassRep and the destructor)
  // Writes the event into a recording.
  virtual void write(NetConnection* connection, BitStream* stream) = 0;
  virtual void pack(NetConnection* connection, BitStream* stream) = 0;
  virtual void unpack(NetConnection* connection, BitStream* stream) = 0;
  virtual void process(NetConnection* connection) = 0;
  virtual void notifySent(NetConnection* connection);
  // Whether the event reached the peer; unguaranteed events learn of losses.
  virtual void notifyDelivered(NetConnection* connection, bool madeIt);

  // Every queue entry holds one reference; the release that drops the last
  // one deletes the event.
  void incRef() { ++mRefCount; }
  void decRef() {
    if (--mRefCount == 0) delete this;
  }
  S32 getRefCount() const { return mRefCount; }

  // Class id in a network class group (-1 when the class has none there).
  S32 getClassId(U32 group) const;

  S32 mRefCount = 0;
  S32 mGuaranteeType = GuaranteedOrdered;
  // On the receiving side, the id of the connection it arrived on.
  S32 mSourceId = -1;
};

// One queue entry of an event: the event (one reference), its ordered
// sequence (-1 for unordered events) and the next entry. Entries come from a
// process-wide pool of fixed-size records.
struct NetEventNote {
  NetEvent* mEvent = nullptr;
  S32 mSeqCount = -1;
  NetEventNote* mNextEvent = nullptr;

  static NetEventNote* alloc();
  static void free(NetEventNote* note);
  // Releases the event of every note of a list and frees the notes.
  static void releaseList(NetEventNote* list);
  // Notes alive and pool blocks held (the pool lets go of its blocks when
  // the last note is freed).
  static U32 getLiveCount();
  static U32 getBlockCount();
};

// Tells the peer's connection about ghosting steps (the ghosting layer
// defines the messages).
class ConnectionMessageEvent : public NetEvent {
  typedef NetEvent Parent;

 public:
  DECLARE_CONOBJECT(ConnectionMessageEvent);
  ConnectionMessageEvent() = default;
  ConnectionMessageEvent(U32 sequence, U32 message, U32 ghostCount)
      : mSequence(sequence), mMessage(message), mGhostCount(ghostCount) {}

  void write(NetConnection* connection, BitStream* stream) override;
  void pack(NetConnection* connection, BitStream* stream) override;
  void unpack(NetConnection* connection, BitStream* stream) override;
  void process(NetConnection* connection) override;

  static constexpr S32 MessageBits = 3;
  static constexpr S32 GhostCountBits = 13;

  U32 mSequence = 0;
  U32 mMessage = 0;
  U32 mGhostCount = 0;
};
