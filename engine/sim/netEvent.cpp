#include "sim/netEvent.h"

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"

IMPLEMENT_CONOBJECT(NetEvent);
IMPLEMENT_CO_NETEVENT_V1(ConnectionMessageEvent);

NetEvent::~NetEvent() = default;
void NetEvent::notifySent(NetConnection*) {}
void NetEvent::notifyDelivered(NetConnection*, bool) {}

S32 NetEvent::getClassId(U32 group) const {
  AbstractClassRep* rep = getClassRep();
  return rep ? rep->getClassId(group) : -1;
}

//-----------------------------------------------------------------------------
// The note pool

namespace {
struct NotePool {
  static constexpr U32 BlockSize = 256;
  std::vector<std::unique_ptr<NetEventNote[]>> blocks;
  NetEventNote* freeList = nullptr;
  U32 live = 0;
};
NotePool& pool() {
  static NotePool p;
  return p;
}
}  // namespace

NetEventNote* NetEventNote::alloc() {
  NotePool& p = pool();
  if (!p.freeList) {
    p.blocks.push_back(std::make_unique<NetEventNote[]>(NotePool::BlockSize));
    NetEventNote* block = p.blocks.back().get();
    for (U32 i = 0; i < NotePool::BlockSize; ++i) block[i].mNextEvent = i + 1 < NotePool::BlockSize ? &block[i + 1] : nullptr;
    p.freeList = block;
  }
  NetEventNote* note = p.freeList;
  p.freeList = note->mNextEvent;
  *note = NetEventNote();
  ++p.live;
  return note;
}

void NetEventNote::free(NetEventNote* note) {
  NotePool& p = pool();
  note->mEvent = nullptr;
  note->mNextEvent = p.freeList;
  p.freeList = note;
  if (--p.live == 0) {
    // The last note: give every block back.
    p.freeList = nullptr;
    p.blocks.clear();
  }
}

void NetEventNote::releaseList(NetEventNote* list) {
  while (list) {
    NetEventNote* next = list->mNextEvent;
    NetEvent* event = list->mEvent;
    free(list);
    if (event) event->decRef();
    list = next;
  }
}

U32 NetEventNote::getLiveCount() { return pool().live; }
U32 NetEventNote::getBlockCount() { return U32(pool().blocks.size()); }

namespace {
// Takes the head off a list.
NetEventNote* popHead(NetEventNote** head, NetEventNote** tail = nullptr) {
  NetEventNote* note = *head;
  if (!note) return nullptr;
  *head = note->mNextEvent;
  if (tail && !*head) *tail = nullptr;
  note->mNextEvent = nullptr;
  return note;
}

// Inserts by sequence, after every entry with a lower or equal one.
void insertBySequence(NetEventNote** head, NetEventNote* note) {
  NetEventNote** link = head;
  while (*link && (*link)->mSeqCount <= note->mSeqCount) link = &(*link)->mNextEvent;
  note->mNextEvent = *link;
  *link = note;
}

// A received ordered event joins the waiting list; false (nothing linked)
// when its sequence is already waiting: a second copy would sit at the head
// below the next sequence and stall every later event.
bool insertWaiting(NetEventNote** head, NetEventNote* note) {
  NetEventNote** link = head;
  while (*link && (*link)->mSeqCount < note->mSeqCount) link = &(*link)->mNextEvent;
  if (*link && (*link)->mSeqCount == note->mSeqCount) return false;
  note->mNextEvent = *link;
  *link = note;
  return true;
}

U32 listLength(const NetEventNote* list) {
  U32 n = 0;
  for (; list; list = list->mNextEvent) ++n;
  return n;
}

// Frees the note and drops its reference.
void releaseNote(NetEventNote* note) {
  NetEvent* event = note->mEvent;
  NetEventNote::free(note);
  event->decRef();
}
}  // namespace

//-----------------------------------------------------------------------------
// Posting

namespace {
// Drops a connection whose events cannot all be sent, outside the code
// that posted or packed the last one.
class EventOverflowEvent : public SimEvent {
 public:
  // An event class name, when that event fits no packet; else the queue
  // held too many.
  explicit EventOverflowEvent(const char* tooLarge = nullptr) : mTooLarge(tooLarge ? tooLarge : "") {}

  void process(SimObject* object) override {
    auto* connection = dynamic_cast<NetConnection*>(object);
    if (!connection || connection->isRemoved()) return;
    const char* reason = "Too many events waiting to be sent.";
    if (mTooLarge.empty()) {
      Con::errorf("NetConnection %u: more than %u events waiting for the peer; connection dropped.",
                  U32(connection->getId()), NetConnection::MaxPendingEvents);
    } else {
      reason = "An event too large to be sent.";
      Con::errorf("NetConnection %u: a %s is larger than a packet; connection dropped.", U32(connection->getId()),
                  mTooLarge.c_str());
    }
    connection->dropForSendFailure(reason);
  }

 private:
  std::string mTooLarge;
};

// Bits kept free after the events for the section's end flags and the ghost
// section's own.
constexpr S32 EventSectionReserveBits = 64;
}  // namespace

void NetConnection::dropForSendFailure(const char* reason) {
  mSendFailure = reason;
  SimObjectPtr<NetConnection> alive = this;
  connectionError(reason);
  if (!alive || alive->isRemoved()) return;
  if (alive->isNetworkConnection()) alive->sendDisconnectPacket(reason);
  if (alive) alive->deleteObject();
}

bool NetConnection::postNetEvent(NetEvent* event) {
  if (!event) return false;
  bool accepted = mSendingEvents && !mEventOverflow;
  if (accepted && event->getClassId(mNetClassGroup) < 0) {
    Con::errorf("NetConnection::postNetEvent - %s is no event of class group %u", event->getClassName(),
                mNetClassGroup);
    accepted = false;
  }
  if (accepted && mPendingEvents >= MaxPendingEvents) {
    mEventOverflow = true;
    accepted = false;
    Sim::postEvent(this, new EventOverflowEvent, Sim::getCurrentTime());
  }
  if (!accepted) {
    // An event no queue holds would never be released.
    if (event->getRefCount() == 0) delete event;
    return false;
  }

  NetEventNote* note = NetEventNote::alloc();
  note->mEvent = event;
  event->incRef();
  ++mPendingEvents;
  if (event->mGuaranteeType == NetEvent::GuaranteedOrdered) {
    note->mSeqCount = mNextSendEventSeq++;
    if (mSendEventQueueTail) mSendEventQueueTail->mNextEvent = note;
    else mSendEventQueueHead = note;
    mSendEventQueueTail = note;
  } else {
    note->mSeqCount = -1;
    if (mUnorderedSendEventQueueTail) mUnorderedSendEventQueueTail->mNextEvent = note;
    else mUnorderedSendEventQueueHead = note;
    mUnorderedSendEventQueueTail = note;
  }
  return true;
}

void NetConnection::sendConnectionMessage(U32 message, U32 sequence, U32 ghostCount) {
  postNetEvent(new ConnectionMessageEvent(sequence, message, ghostCount));
}

U32 NetConnection::getOrderedSendQueueLength() const { return listLength(mSendEventQueueHead); }
U32 NetConnection::getUnorderedSendQueueLength() const { return listLength(mUnorderedSendEventQueueHead); }
U32 NetConnection::getWaitingReceiveCount() const { return listLength(mWaitSeqEvents); }
U32 NetConnection::getWaitingAckCount() const { return listLength(mNotifyEventList); }

//-----------------------------------------------------------------------------
// The event section of a data packet

void NetConnection::writeEventSection(BitStream* stream, PacketNotify* note) {
  // Each note joins the packet's list as soon as it leaves its queue, so
  // that a packet note freed early releases it.
  NetEventNote** tail = &note->eventList;
  while (*tail) tail = &(*tail)->mNextEvent;
  NetEventNote** const packetEvents = tail;

  // An event that would run past the end of the packet is taken back and
  // leads the next one: cut short, it would reach the peer as a bad packet
  // and be lost with it. One that fits no packet ends the connection.
  const S32 sectionStart = stream->getBitPosition();
  BitStream::Mark section;
  stream->mark(section);
  // A write that failed before the section is no event's fault: the events
  // wait for a sound packet.
  const bool damaged = stream->hasError();
  // The event that had an empty section to itself and still did not fit.
  const NetEvent* tooLarge = nullptr;
  BitStream::Mark start;
  auto overran = [&](const NetEventNote* ev, bool alone) {
    if (!stream->hasError() && stream->getWriteRoomBits() >= EventSectionReserveBits) return false;
    stream->rewindTo(start);
    if (alone) tooLarge = ev->mEvent;
    return true;
  };
  auto putBack = [](NetEventNote* ev, NetEventNote** head, NetEventNote** queueTail) {
    ev->mNextEvent = *head;
    *head = ev;
    if (!*queueTail) *queueTail = ev;
  };

  while (!damaged && mUnorderedSendEventQueueHead && !stream->isFull()) {
    NetEventNote* ev = popHead(&mUnorderedSendEventQueueHead, &mUnorderedSendEventQueueTail);
    stream->mark(start);
    stream->writeFlag(true);
    stream->writeClassId(U32(ev->mEvent->getClassId(mNetClassGroup)), NetClassTypeEvent, mNetClassGroup);
    ev->mEvent->pack(this, stream);
    if (overran(ev, start.bit == sectionStart)) {
      putBack(ev, &mUnorderedSendEventQueueHead, &mUnorderedSendEventQueueTail);
      break;
    }
    *tail = ev;
    tail = &ev->mNextEvent;
  }
  stream->writeFlag(false);

  S32 prevSeq = -2;
  while (!damaged && mSendEventQueueHead && !stream->isFull() && !tooLarge) {
    // The peer widens 7-bit numbers within 128 of what it expects next.
    if (mSendEventQueueHead->mSeqCount > mLastAckedEventSeq + 126) break;
    NetEventNote* ev = popHead(&mSendEventQueueHead, &mSendEventQueueTail);
    stream->mark(start);
    stream->writeFlag(true);
    if (!stream->writeFlag(ev->mSeqCount == prevSeq + 1)) stream->writeInt(ev->mSeqCount & 0x7F, 7);
    stream->writeClassId(U32(ev->mEvent->getClassId(mNetClassGroup)), NetClassTypeEvent, mNetClassGroup);
    ev->mEvent->pack(this, stream);
    if (!overran(ev, start.bit == sectionStart + 1)) {
      prevSeq = ev->mSeqCount;
      *tail = ev;
      tail = &ev->mNextEvent;
      continue;
    }
    putBack(ev, &mSendEventQueueHead, &mSendEventQueueTail);
    if (prevSeq != -2 || !*packetEvents) break;
    // The packet's first ordered event does not fit behind its unordered
    // ones: they wait for the next packet and it is tried in the empty
    // section, else steady unordered traffic would take it back in every
    // packet and stall the ordered queue.
    NetEventNote* unordered = *packetEvents;
    NetEventNote* last = unordered;
    while (last->mNextEvent) last = last->mNextEvent;
    last->mNextEvent = mUnorderedSendEventQueueHead;
    mUnorderedSendEventQueueHead = unordered;
    if (!mUnorderedSendEventQueueTail) mUnorderedSendEventQueueTail = last;
    *packetEvents = nullptr;
    tail = packetEvents;
    stream->rewindTo(section);
    stream->writeFlag(false);
  }
  stream->writeFlag(false);
  if (tooLarge && !mEventOverflow) {
    mEventOverflow = true;
    Sim::postEvent(this, new EventOverflowEvent(tooLarge->getClassName()), Sim::getCurrentTime());
  }

  // A hook that removes the connection frees the packet note with it.
  std::shared_ptr<bool> alive = getAliveToken();
  for (NetEventNote* ev = note->eventList; ev; ev = ev->mNextEvent) {
    ev->mEvent->notifySent(this);
    if (!*alive || isRemoved()) return;
  }
}

void NetConnection::readEventSection(BitStream* stream) {
  std::shared_ptr<bool> alive = getAliveToken();
  bool unorderedPhase = true;
  S32 prevSeq = -2;

  for (;;) {
    bool more = stream->readFlag();
    if (unorderedPhase && !more) {
      unorderedPhase = false;
      more = stream->readFlag();
    }
    if (stream->hasError()) {
      setLastError("Invalid packet.");
      return;
    }
    if (!more) break;

    S32 seq = -1;
    if (!unorderedPhase) {
      if (stream->readFlag()) seq = (prevSeq + 1) & 0x7F;
      else seq = stream->readInt(7);
      prevSeq = seq;
    }

    S32 classId = stream->readClassId(NetClassTypeEvent, mNetClassGroup);
    if (stream->hasError() || classId == -1) {
      setLastError("Invalid packet.");
      return;
    }
    ConsoleObject* object = ConsoleObject::createByClassId(mNetClassGroup, NetClassTypeEvent, classId);
    auto* event = dynamic_cast<NetEvent*>(object);
    if (!event) {
      delete object;
      setLastError("Invalid packet.");
      return;
    }
    S32 dir = event->getClassRep()->getNetEventDir();
    if ((dir == NetEventDirServerToClient && !isConnectionToServer()) ||
        (dir == NetEventDirClientToServer && isConnectionToServer())) {
      delete event;
      setLastError("Invalid Packet.");
      return;
    }

    event->mSourceId = S32(getId());
    event->incRef();
    event->unpack(this, stream);
    // Unpacking a ghost may run script that deletes this connection.
    if (!*alive || isRemoved()) {
      event->decRef();
      return;
    }
    // An event that reads past the packet's end is as bad as a bad id.
    if (stream->hasError() && !mErrorBuffer[0]) setLastError("Invalid packet.");
    if (mErrorBuffer[0]) {
      event->decRef();
      return;
    }

    if (unorderedPhase) {
      event->process(this);
      event->decRef();
      if (!*alive || isRemoved() || mErrorBuffer[0]) return;
      continue;
    }

    // Widen the 7-bit number to the window that starts at the next
    // sequence expected.
    seq |= mNextRecvEventSeq & ~0x7F;
    if (seq < mNextRecvEventSeq) seq += 128;

    NetEventNote* note = NetEventNote::alloc();
    note->mEvent = event;
    note->mSeqCount = seq;
    if (!insertWaiting(&mWaitSeqEvents, note)) releaseNote(note);
  }

  while (mWaitSeqEvents && mWaitSeqEvents->mSeqCount == mNextRecvEventSeq) {
    ++mNextRecvEventSeq;
    NetEventNote* note = popHead(&mWaitSeqEvents);
    NetEvent* event = note->mEvent;
    NetEventNote::free(note);
    event->process(this);
    event->decRef();
    if (!*alive || isRemoved() || mErrorBuffer[0]) return;
  }
}

//-----------------------------------------------------------------------------
// Fates of the packets that carried events

void NetConnection::eventsDelivered(PacketNotify* note) {
  std::shared_ptr<bool> alive = getAliveToken();
  while (NetEventNote* ev = note->eventList) {
    note->eventList = ev->mNextEvent;
    ev->mNextEvent = nullptr;
    if (ev->mSeqCount == -1) {
      NetEvent* event = ev->mEvent;
      NetEventNote::free(ev);
      if (mPendingEvents) --mPendingEvents;
      event->notifyDelivered(this, true);
      event->decRef();
      if (!*alive) return;
    } else {
      insertBySequence(&mNotifyEventList, ev);
    }
  }
  // Ordered events are acknowledged in sequence: one that arrived waits for
  // every earlier one.
  while (mNotifyEventList && mNotifyEventList->mSeqCount == mLastAckedEventSeq + 1) {
    ++mLastAckedEventSeq;
    NetEventNote* ev = popHead(&mNotifyEventList);
    NetEvent* event = ev->mEvent;
    NetEventNote::free(ev);
    if (mPendingEvents) --mPendingEvents;
    event->notifyDelivered(this, true);
    event->decRef();
    if (!*alive) return;
  }
}

void NetConnection::eventsLost(PacketNotify* note) {
  std::shared_ptr<bool> alive = getAliveToken();
  // Guaranteed unordered events go back to the head in their packet order;
  // ordered ones into the ordered queue by sequence, ahead of newer ones.
  NetEventNote* resend = nullptr;
  NetEventNote* resendLast = nullptr;
  while (NetEventNote* ev = note->eventList) {
    note->eventList = ev->mNextEvent;
    ev->mNextEvent = nullptr;
    if (ev->mSeqCount != -1) {
      insertBySequence(&mSendEventQueueHead, ev);
      if (!ev->mNextEvent) mSendEventQueueTail = ev;
    } else if (ev->mEvent->mGuaranteeType == NetEvent::Guaranteed) {
      if (resendLast) resendLast->mNextEvent = ev;
      else resend = ev;
      resendLast = ev;
    } else {
      NetEvent* event = ev->mEvent;
      NetEventNote::free(ev);
      if (mPendingEvents) --mPendingEvents;
      event->notifyDelivered(this, false);
      event->decRef();
      if (!*alive) {
        NetEventNote::releaseList(resend);
        return;
      }
    }
  }
  if (resend) {
    if (!mUnorderedSendEventQueueHead) mUnorderedSendEventQueueTail = resendLast;
    resendLast->mNextEvent = mUnorderedSendEventQueueHead;
    mUnorderedSendEventQueueHead = resend;
  }
}

void NetConnection::releaseEventQueues() {
  std::shared_ptr<bool> alive = getAliveToken();
  // Sent-and-waiting events did arrive; queued ones never left.
  NetEventNote* arrived = mNotifyEventList;
  NetEventNote* unordered = mUnorderedSendEventQueueHead;
  NetEventNote* ordered = mSendEventQueueHead;
  NetEventNote* waiting = mWaitSeqEvents;
  mNotifyEventList = mUnorderedSendEventQueueHead = mUnorderedSendEventQueueTail = nullptr;
  mSendEventQueueHead = mSendEventQueueTail = mWaitSeqEvents = nullptr;
  mPendingEvents = 0;

  NetEventNote::releaseList(waiting);
  struct Batch {
    NetEventNote* list;
    bool madeIt;
  };
  Batch batches[] = {{arrived, true}, {unordered, false}, {ordered, false}};
  for (Batch& b : batches) {
    while (NetEventNote* ev = popHead(&b.list)) {
      NetEvent* event = ev->mEvent;
      NetEventNote::free(ev);
      if (*alive) event->notifyDelivered(this, b.madeIt);
      event->decRef();
    }
  }
}

//-----------------------------------------------------------------------------
// Recording start block: the next receive sequence and the events waiting
// for their turn, each with its 7-bit sequence.

void NetConnection::writeEventStartBlock(BitStream* stream) {
  stream->write(U32(mNextRecvEventSeq));
  for (NetEventNote* ev = mWaitSeqEvents; ev; ev = ev->mNextEvent) {
    stream->writeFlag(true);
    stream->writeInt(ev->mSeqCount & 0x7F, 7);
    stream->writeClassId(U32(ev->mEvent->getClassId(mNetClassGroup)), NetClassTypeEvent, mNetClassGroup);
    ev->mEvent->write(this, stream);
  }
  stream->writeFlag(false);
}

bool NetConnection::readEventStartBlock(BitStream* stream) {
  U32 next = 0;
  if (!stream->read(&next)) return false;
  // Only the low bits place the numbers that follow; the headroom keeps the
  // sums below from overflowing.
  mNextRecvEventSeq = S32(next & 0x3FFFFFFF);
  U32 count = 0;
  while (stream->readFlag()) {
    // More than the 7-bit sequence numbers can tell apart is damage.
    if (++count > MaxRecordedWaitingEvents) {
      setLastError("Invalid packet.");
      return false;
    }
    S32 seq = stream->readInt(7);
    S32 classId = stream->readClassId(NetClassTypeEvent, mNetClassGroup);
    if (stream->hasError() || classId == -1) {
      setLastError("Invalid packet.");
      return false;
    }
    ConsoleObject* object = ConsoleObject::createByClassId(mNetClassGroup, NetClassTypeEvent, classId);
    auto* event = dynamic_cast<NetEvent*>(object);
    if (!event) {
      delete object;
      setLastError("Invalid packet.");
      return false;
    }
    event->mSourceId = S32(getId());
    event->incRef();
    event->unpack(this, stream);
    if (stream->hasError()) {
      event->decRef();
      break;
    }
    seq |= mNextRecvEventSeq & ~0x7F;
    if (seq < mNextRecvEventSeq) seq += 128;
    NetEventNote* note = NetEventNote::alloc();
    note->mEvent = event;
    note->mSeqCount = seq;
    if (!insertWaiting(&mWaitSeqEvents, note)) releaseNote(note);
  }
  if (stream->hasError()) {
    setLastError("Invalid packet.");
    return false;
  }
  return true;
}

//-----------------------------------------------------------------------------
// Connection messages

void ConnectionMessageEvent::pack(NetConnection*, BitStream* stream) {
  stream->write(mSequence);
  stream->writeInt(S32(mMessage), MessageBits);
  stream->writeInt(S32(mGhostCount), GhostCountBits);
}

void ConnectionMessageEvent::write(NetConnection* connection, BitStream* stream) { pack(connection, stream); }

void ConnectionMessageEvent::unpack(NetConnection*, BitStream* stream) {
  stream->read(&mSequence);
  mMessage = U32(stream->readInt(MessageBits));
  mGhostCount = U32(stream->readInt(GhostCountBits));
}

void ConnectionMessageEvent::process(NetConnection* connection) {
  connection->handleGhostMessage(S32(mMessage), mSequence, mGhostCount);
}
