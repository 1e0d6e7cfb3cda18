/*
 * Runs the life of a connection: linking it for lookup by address, pacing and sending its data
 * packets, settling each packet's fate, and tearing everything down. checkPacketSend queues one
 * PacketNotify per data packet, and handleNotify takes them off oldest first, so the queue must
 * stay in step with the protocol's packet order. Payload callbacks may delete the connection,
 * which is why an alive token is checked before members are touched again. Rates, the error text,
 * the established list and the address hash include static state shared by all connections. A
 * local connection takes the same path, except that sendPacket hands the bytes straight to the
 * peer object.
 */
#include "sim/netConnection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "console/consoleObject.h"
#include "console/peerLog.h"
#include "console/simEvents.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "sim/connectionStringTable.h"
#include "sim/netEvent.h"
#include "sim/netInterface.h"
#include "sim/netObject.h"

IMPLEMENT_CO_NETCLASS(NetConnection, NetClassGroupGameMask, NetClassTypeNone, NetEventDirAny);

NetConnection* NetConnection::mConnectionList = nullptr;
NetConnection* NetConnection::mHashTable[NetConnection::HashTableSize] = {};
SimObjectPtr<NetConnection> NetConnection::mLocalClientConnection;
char NetConnection::mErrorBuffer[256] = {};
// One value for all connections to a server, in ms; checkMaxRate recomputes it from
// PacketRateToServer.
U32 NetConnection::mDelayToServer = 1024 / 32;

S32 NetConnection::PacketRateToServer = 32;
S32 NetConnection::PacketRateToClient = 10;
S32 NetConnection::PacketSize = 1200;

namespace {
NetConnection* gConnectionToServer = nullptr;

// A packet held back by the simulated ping: a copy of its bytes, sent when
// the event comes due.
class NetDelayEvent : public SimEvent {
 public:
  NetDelayEvent(const U8* data, U32 size) : mSize(std::min(size, U32(MaxPacketDataSize))) {
    memcpy(mBuffer, data, mSize);
  }
  void process(SimObject* object) override {
    // The target is given as a plain SimObject, so one that is not a connection is ignored.
    auto* connection = dynamic_cast<NetConnection*>(object);
    if (!connection) return;
    BitStream stream(mBuffer, S32(mSize));
    // sendPacket takes the length from the stream position, not from the buffer size; left at 0,
    // the packet would go out empty.
    stream.setPosition(mSize);
    connection->sendPacket(&stream);
  }

 private:
  U8 mBuffer[MaxPacketDataSize];
  U32 mSize;
};

template <typename T>
T clampValue(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

NetConnection* NetConnection::getConnectionToServer() { return gConnectionToServer; }
void NetConnection::setConnectionToServer(NetConnection* connection) { gConnectionToServer = connection; }

NetConnection::NetConnection() {
  // Silence is measured from construction. Left at 0, the first checkTimeout could find the peer
  // overdue at once.
  mLastPingSendTime = Platform::getVirtualMilliseconds();
  // With the default preferences this gives 102 ms and 1200 bytes. The size differs from the
  // initial 200, so the limits are marked changed and travel in the first data packet.
  checkMaxRate();
}

NetConnection::PacketNotify::~PacketNotify() {
  NetEventNote::releaseList(eventList);
  while (GhostRef* ref = ghostList) {
    ghostList = ref->nextRef;
    delete ref;
  }
}

// Notes still queued are deleted without handleNotify: in a destructor, virtual calls such as
// packetDropped no longer reach a subclass. After a normal removal the queue is already empty and
// the link flags are off, so those steps do nothing.
NetConnection::~NetConnection() {
  // A connection destroyed without being removed (never registered) may
  // still be pending.
  GNet->removePendingConnection(this);
  unlinkEstablished();
  while (PacketNotify* note = popNotify()) delete note;
  stopRecording();
  closePlayback();
  releaseGhostTables();
  // Nothing is told at this point: removal has told what it could.
  NetEventNote::releaseList(mSendEventQueueHead);
  NetEventNote::releaseList(mUnorderedSendEventQueueHead);
  NetEventNote::releaseList(mWaitSeqEvents);
  NetEventNote::releaseList(mNotifyEventList);
  // Compared first, so that destroying one connection does not clear the pointer to another.
  if (gConnectionToServer == this) gConnectionToServer = nullptr;
}

// Scripts write these preferences directly; a new value is bounded and takes effect at the next
// checkMaxRate.
void NetConnection::consoleInit() {
  Con::addVariable("pref::Net::PacketRateToServer", TypeS32, &PacketRateToServer);
  Con::addVariable("pref::Net::PacketRateToClient", TypeS32, &PacketRateToClient);
  Con::addVariable("pref::Net::PacketSize", TypeS32, &PacketSize);
  Con::addVariable("Stats::netBitsSent", TypeS32, &Stats::netBitsSent);
  Con::addVariable("Stats::netBitsReceived", TypeS32, &Stats::netBitsReceived);
  Con::addVariable("Stats::netGhostUpdates", TypeS32, &Stats::netGhostUpdates);
}

//-----------------------------------------------------------------------------
// The established list and the address hash

U32 NetConnection::hashAddress(const NetAddress* address) {
  // Just the four netNum bytes choose the bucket. Addresses that differ elsewhere share it, and
  // lookup tells them apart with compareAddresses.
  U32 n = U32(address->netNum[0]) | (U32(address->netNum[1]) << 8) | (U32(address->netNum[2]) << 16) |
          (U32(address->netNum[3]) << 24);
  return n % HashTableSize;
}

NetConnection* NetConnection::lookup(const NetAddress* address) {
  for (NetConnection* walk = mHashTable[hashAddress(address)]; walk; walk = walk->mNextTableHash)
    if (Net::compareAddresses(&walk->mNetAddress, address)) return walk;
  return nullptr;
}

std::string NetConnection::getPeerText() const {
  char text[256];
  if (isNetworkConnection()) Net::addressToString(&mNetAddress, text);
  else snprintf(text, sizeof text, "connection %u", U32(getId()));
  return text;
}

void NetConnection::setNetAddress(const NetAddress* address) {
  // The hash is keyed by the address: move with it.
  bool hashed = mInHash;
  // Must come before the address is overwritten, since unlinking hashes the old address to find
  // the bucket. Linking again also moves the connection to the head of the established list.
  if (hashed) unlinkEstablished();
  mNetAddress = *address;
  if (hashed) linkEstablished();
}

void NetConnection::linkEstablished() {
  // The two flags make repeated calls harmless and are tested separately: a connection already
  // listed can still be added to the hash once it is marked as a network connection.
  if (!mInList) {
    mPrevConnection = nullptr;
    mNextConnection = mConnectionList;
    if (mConnectionList) mConnectionList->mPrevConnection = this;
    mConnectionList = this;
    mInList = true;
  }
  if (isNetworkConnection() && !mInHash) {
    U32 bucket = hashAddress(&mNetAddress);
    mNextTableHash = mHashTable[bucket];
    mHashTable[bucket] = this;
    mInHash = true;
  }
}

void NetConnection::unlinkEstablished() {
  if (mInList) {
    if (mPrevConnection) mPrevConnection->mNextConnection = mNextConnection;
    else mConnectionList = mNextConnection;
    if (mNextConnection) mNextConnection->mPrevConnection = mPrevConnection;
    mNextConnection = mPrevConnection = nullptr;
    mInList = false;
  }
  if (mInHash) {
    // Walking by the address of each link lets the bucket head and a later entry be removed the
    // same way. mNetAddress must still be the one it was linked under, or the wrong bucket is
    // searched and a stale pointer stays behind.
    for (NetConnection** walk = &mHashTable[hashAddress(&mNetAddress)]; *walk; walk = &(*walk)->mNextTableHash) {
      if (*walk == this) {
        *walk = mNextTableHash;
        break;
      }
    }
    mNextTableHash = nullptr;
    mInHash = false;
  }
}

void NetConnection::setEstablished() {
  mEstablished = true;
  linkEstablished();
}

//-----------------------------------------------------------------------------
// Removal

void NetConnection::onRemove() {
  // The order matters. Unlinking comes first, so lookups no longer find the connection while
  // callbacks run. Packets in flight are settled next, while the event queues and ghost tables
  // their notes refer to still exist.
  GNet->removePendingConnection(this);
  unlinkEstablished();
  // Every packet still in flight is lost to this side.
  while (mNotifyQueueHead) handleNotify(false);
  stopRecording();
  closePlayback();
  releaseGhostTables();
  releaseEventQueues();
  if (gConnectionToServer == this) gConnectionToServer = nullptr;
  // Lines held back from this peer are told now that it is gone.
  PeerLog::forget(getPeerText().c_str());
  Parent::onRemove();
  markRemoved();
}

//-----------------------------------------------------------------------------
// Rates and sending

void NetConnection::checkMaxRate() {
  // The bounded values are written back to the preferences themselves. A rate of 8 to 32 packets
  // gives a delay of 128 to 32 ms.
  PacketRateToServer = clampValue<S32>(PacketRateToServer, 8, 32);
  PacketRateToClient = clampValue<S32>(PacketRateToClient, 1, 32);
  PacketSize = clampValue<S32>(PacketSize, 200, 8960);
  mDelayToServer = 1024 / U32(PacketRateToServer);

  // The packet stream holds 1500 bytes, and so does a receive event.
  U32 delay = 1024 / U32(PacketRateToClient);
  U32 size = std::min(U32(PacketSize), MaxPacketSize);
  // Marked only on a real difference, so calling this repeatedly does not put the limits in every
  // packet.
  if (delay != mMaxRate.updateDelay || size != mMaxRate.packetSize) {
    mMaxRate.updateDelay = delay;
    mMaxRate.packetSize = size;
    mMaxRate.changed = true;
  }
}

// A subclass can return a larger note here; it is freed through the virtual destructor.
NetConnection::PacketNotify* NetConnection::allocNotify() { return new PacketNotify; }

// The caller owns the note returned. It is fully detached, so freeing it leaves the rest of the
// queue alone.
NetConnection::PacketNotify* NetConnection::popNotify() {
  PacketNotify* note = mNotifyQueueHead;
  if (!note) return nullptr;
  mNotifyQueueHead = note->nextPacket;
  if (!mNotifyQueueHead) mNotifyQueueTail = nullptr;
  note->nextPacket = nullptr;
  return note;
}

U32 NetConnection::getNotifyQueueLength() const {
  U32 n = 0;
  for (PacketNotify* walk = mNotifyQueueHead; walk; walk = walk->nextPacket) ++n;
  return n;
}

U32 NetConnection::getTimeUntilDue(U32 now) const {
  U32 delay = isConnectionToServer() ? mDelayToServer : mCurRate.updateDelay;
  // The same due time as in checkPacketSend: a last send at 1000, a delay of 102 and a credit of
  // 20 give 1082, so at 1050 there are 32 ms left. The signed difference treats a time already
  // past as due now.
  U32 sendAt = mLastUpdateTime + delay - mSendDelayCredit;
  U32 untilSend = S32(sendAt - now) > 0 ? sendAt - now : 0;
  if (!isNetworkConnection()) return untilSend;
  // One more than PingTimeout, because checkTimeout acts only once the silence exceeds it.
  U32 pingAt = mLastPingSendTime + PingTimeout + 1;
  U32 untilPing = S32(pingAt - now) > 0 ? pingAt - now : 0;
  return std::min(untilSend, untilPing);
}

void NetConnection::writeRateFields(BitStream* stream, PacketNotify* note) {
  // The note must copy the flags before they are cleared below; if the packet is lost,
  // handleNotify uses the copies to set them again.
  note->rateChanged = mCurRate.changed;
  note->maxRateChanged = mMaxRate.changed;
  if (stream->writeFlag(mCurRate.changed)) {
    stream->writeInt(S32(mCurRate.updateDelay), RateFieldBits);
    stream->writeInt(S32(mCurRate.packetSize), RateFieldBits);
    mCurRate.changed = false;
  }
  if (stream->writeFlag(mMaxRate.changed)) {
    stream->writeInt(S32(mMaxRate.updateDelay), RateFieldBits);
    stream->writeInt(S32(mMaxRate.packetSize), RateFieldBits);
    mMaxRate.changed = false;
  }
}

void NetConnection::checkPacketSend(bool force) {
  U32 now = Platform::getVirtualMilliseconds();
  U32 delay = isConnectionToServer() ? mDelayToServer : mCurRate.updateDelay;

  if (!force) {
    // Lateness is credited to the next send, so the average rate holds. With a delay of 102 and a
    // send due at 1102 but made at 1110, the credit is 8 and the next is due at 1110 + 102 - 8 =
    // 1204. The cap bounds the burst after a long stall.
    U32 due = mLastUpdateTime + delay - mSendDelayCredit;
    if (now < due) return;
    mSendDelayCredit = std::min(now - due, 1000u);
  }

  // Tested before the header is built, so a full window neither starts a packet nor queues a note.
  if (windowFull()) return;
  // A recording notes each send the connection decided on itself; playback
  // replays them as forced sends.
  if (!force) writeRecordBlock(BlockTypeSendPacket, 0, nullptr);

  BitStream* stream = BitStream::getPacketStream(mCurRate.packetSize);
  buildPacketHeader(stream, DataPacket);

  mLastUpdateTime = now;
  // Queued before the payload is written, so if writing it removes the connection, onRemove finds
  // this note and settles it with the others.
  PacketNotify* note = allocNotify();
  if (mNotifyQueueTail) mNotifyQueueTail->nextPacket = note;
  else mNotifyQueueHead = note;
  mNotifyQueueTail = note;
  note->sendTime = now;

  writeRateFields(stream, note);

  std::shared_ptr<bool> alive = getAliveToken();
  // May delete the connection and with it the note, so neither is touched afterwards unless the
  // token still says alive.
  writePacket(stream, note);
  if (!*alive) return;

  // Playback keeps the acknowledgement state in step and sends nothing.
  if (mPlaybackStream) return;
  // Simulated loss: the packet counts as sent but never leaves.
  if (mSimulatedPacketLoss != 0 && mSimulatedPacketLoss > Platform::getRandom()) return;

  if (mSimulatedPing == 0) {
    sendPacket(stream);
  } else {
    // The packet stream is shared and will be reused before the event comes due, hence the event's
    // own copy.
    Sim::postEvent(this, new NetDelayEvent(stream->getBuffer(), stream->getPosition()),
                   Sim::getCurrentTime() + mSimulatedPing);
  }
}

void NetConnection::sendPacket(BitStream* stream) {
  Stats::netBitsSent = S32(stream->getStreamSize());
  U32 size = std::min(stream->getPosition(), U32(MaxPacketDataSize));
  // A local peer handles the packet inside this call, so its replies and callbacks run before
  // sendPacket returns.
  if (NetConnection* peer = mRemoteConnection) {
    // The peer may send in turn through the shared packet stream: it reads a
    // copy of the bytes.
    U8 copy[MaxPacketDataSize];
    memcpy(copy, stream->getBuffer(), size);
    BitStream in(copy, S32(size));
    peer->processRawPacket(&in);
    return;
  }
  Net::sendto(&mNetAddress, stream->getBuffer(), S32(size));
}

//-----------------------------------------------------------------------------
// Receiving

void NetConnection::processRawPacket(BitStream* stream) {
  // The packet's callbacks may delete this connection; it stays readable
  // until the packet is done, and the alive checks stop the reading.
  Hold hold(this);
  // Datagrams too large for a block header are processed but not recorded.
  U32 size = stream->getStreamSize();
  // Recorded before processing, so that sends the packet causes come after it in the recording.
  if (size <= MaxBlockSize) writeRecordBlock(BlockTypePacket, size, stream->getBuffer());
  ConnectionProtocol::processRawPacket(stream);
}

void NetConnection::keepAlive() {
  mLastPingSendTime = Platform::getVirtualMilliseconds();
  // Any sign of life restores the full number of ping retries.
  mPingSendCount = 0;
}

void NetConnection::handleConnectionEstablished() {}

void NetConnection::handleNotify(bool delivered) {
  // Off the queue and owned here before any callback runs: if a callback removes the connection,
  // this note is neither settled twice nor freed twice.
  std::unique_ptr<PacketNotify> note(popNotify());
  if (!note) return;
  if (!delivered) {
    // The rate fields it carried must travel again.
    if (note->rateChanged) mCurRate.changed = true;
    // Only the flag comes back. The next packet carries the limits as they are then, not the
    // values that were lost.
    if (note->maxRateChanged) mMaxRate.changed = true;
    packetDropped(note.get());
  } else {
    U32 now = Platform::getVirtualMilliseconds();
    // Each sample weighs half: an average of 100 ms and a new trip of 60 give 80. The average
    // starts at 0, so the first sample counts at half its value.
    mRoundTripTime = (mRoundTripTime + F32(now - note->sendTime)) * 0.5f;
    packetReceived(note.get());
  }
}

void NetConnection::readRateFields(BitStream* stream) {
  if (stream->readFlag()) {
    U32 delay = U32(stream->readInt(RateFieldBits));
    U32 size = U32(stream->readInt(RateFieldBits));
    if (!stream->hasError()) {
      // The peer's current rate is adopted without being marked changed, which ends the exchange
      // instead of echoing it back and forth.
      mCurRate.updateDelay = clampValue(delay, MinUpdateDelay, MaxUpdateDelay);
      mCurRate.packetSize = clampValue(size, MinPacketSize, MaxPacketSize);
    }
  }
  if (stream->readFlag()) {
    U32 delay = clampValue(U32(stream->readInt(RateFieldBits)), MinUpdateDelay, MaxUpdateDelay);
    U32 size = clampValue(U32(stream->readInt(RateFieldBits)), MinPacketSize, MaxPacketSize);
    if (!stream->hasError()) {
      // The slower delay and the smaller size win: a peer limit of 64 ms and 1400 bytes against
      // 102 and 1200 here gives 102 and 1200. A new result is marked changed so that the peer
      // hears of it.
      delay = std::max(delay, mMaxRate.updateDelay);
      size = std::min(size, mMaxRate.packetSize);
      if (delay != mCurRate.updateDelay || size != mCurRate.packetSize) {
        mCurRate.updateDelay = delay;
        mCurRate.packetSize = size;
        mCurRate.changed = true;
      }
    }
  }
}

void NetConnection::handlePacket(BitStream* stream) {
  // The buffer is shared by all connections, so text left from an earlier failure would otherwise
  // be blamed on this packet.
  mErrorBuffer[0] = 0;
  readRateFields(stream);
  if (stream->hasError()) {
    setLastError("Invalid packet.");
  } else {
    std::shared_ptr<bool> alive = getAliveToken();
    readPacket(stream);
    if (!*alive) return;
  }
  // Comes last because a handler may delete the connection.
  if (mErrorBuffer[0]) connectionError(mErrorBuffer);
}

bool NetConnection::checkTimeout(U32 time) {
  if (!isNetworkConnection()) return false;
  // Unsigned subtraction gives the right span even when the clock wraps.
  if (time - mLastPingSendTime <= PingTimeout) return false;
  // With 15 retries, a ping goes out after each 4.5 s of silence, and the peer is given up after
  // about 72 s (16 times 4.5).
  if (mPingSendCount >= mPingRetryCount) return true;
  ++mPingSendCount;
  mLastPingSendTime = time;
  sendPingPacket();
  return false;
}

// Only stores the text, cut to 255 characters. Reading code must still return by itself;
// handlePacket reports the error afterwards.
void NetConnection::setLastError(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vsnprintf(mErrorBuffer, sizeof mErrorBuffer, fmt, args);
  va_end(args);
}

//-----------------------------------------------------------------------------
// Payload: events, then ghosts (when the ghosting layer exists)

void NetConnection::readPacket(BitStream* stream) {
  std::shared_ptr<bool> alive = getAliveToken();
  readEventSection(stream);
  // After an error in the events the read position can't be relied on, so the ghost section is not
  // attempted.
  if (!*alive || mErrorBuffer[0]) return;
  readGhostSection(stream);
}

void NetConnection::writePacket(BitStream* stream, PacketNotify* note) {
  // The order must match readPacket, which reads events first.
  writeEventSection(stream, note);
  writeGhostSection(stream, note);
}

void NetConnection::packetReceived(PacketNotify* note) {
  // Delivery callbacks may delete the connection. The note stays valid because handleNotify owns
  // it.
  std::shared_ptr<bool> alive = getAliveToken();
  eventsDelivered(note);
  if (*alive) ghostUpdatesDelivered(note);
}

void NetConnection::packetDropped(PacketNotify* note) {
  std::shared_ptr<bool> alive = getAliveToken();
  eventsLost(note);
  if (*alive) ghostUpdatesLost(note);
}

//-----------------------------------------------------------------------------
// Hooks with nothing to do at this level

bool NetConnection::canRemoteCreate() { return false; }
void NetConnection::onTimedOut() {}
void NetConnection::onConnectTimedOut() {}
void NetConnection::onDisconnect(const char*) {}
void NetConnection::onConnectionRejected(const char*) {}
void NetConnection::onConnectionEstablished(bool) {}
void NetConnection::handleStartupError(const char*) {}
void NetConnection::connectionError(const char*) {}
void NetConnection::demoPlaybackComplete() {}

void NetConnection::writeConnectRequest(BitStream* stream) {
  stream->write(mNetClassGroup);
  stream->write(AbstractClassRep::getClassCRC(mNetClassGroup));
}

bool NetConnection::readConnectRequest(BitStream* stream, const char** errorString) {
  U32 group = 0;
  U32 crc = 0;
  bool ok = stream->read(&group) && stream->read(&crc);
  // The range test stands before the checksum lookup, so an out-of-range group is refused without
  // being looked up.
  if (!ok || group != mNetClassGroup || group >= NetClassGroupsCount ||
      crc != AbstractClassRep::getClassCRC(group)) {
    *errorString = "CHR_INVALID";
    return false;
  }
  return true;
}

void NetConnection::writeConnectAccept(BitStream*) {}
bool NetConnection::readConnectAccept(BitStream*, const char**) { return true; }

//-----------------------------------------------------------------------------
// Connecting

void NetConnection::connect(const NetAddress* address) {
  mNetAddress = *address;
  GNet->startConnection(this);
}

void NetConnection::sendDisconnectPacket(const char* reason) { GNet->sendDisconnectPacket(this, reason); }

bool NetConnection::connectLocal(const char** errorString) {
  // Static, so the text outlives this call and the deletion of both halves; the next call
  // overwrites it.
  static char error[256];
  error[0] = 0;
  *errorString = error;
  // Any handler below may delete either half. These pointers then test as null, which is why both
  // are checked again after each step.
  SimObjectPtr<NetConnection> self = this;
  SimObjectPtr<NetConnection> server;
  const char* failure = nullptr;

  ConsoleObject* object = ConsoleObject::create(getClassName());
  auto* created = dynamic_cast<NetConnection*>(object);
  BitStream* stream = BitStream::getPacketStream();
  bool ok = false;

  // The base class answers false, so only a subclass that allows remote creation can be connected
  // this way.
  if (!created || !created->canRemoteCreate()) {
    delete object;
  } else if (!created->registerObject()) {
    // A refused add has already destroyed nothing: the object is ours.
    delete created;
  } else {
    server = created;
    created->setIsLocalClientConnection();
    created->setSequence(0);
    setSequence(0);
    setIsConnectionToServer();
    // The halves are joined before the handshake callbacks, so that a packet sent from one of them
    // already reaches the peer in-process.
    setRemoteConnectionObject(created);
    created->setRemoteConnectionObject(this);

    // One stream serves both directions: each message is written from position 0, then rewound for
    // the other half to read.
    stream->setPosition(0);
    writeConnectRequest(stream);
    stream->setPosition(0);
    if (self && server && server->readConnectRequest(stream, &failure) && self && server) {
      stream->setPosition(0);
      server->writeConnectAccept(stream);
      stream->setPosition(0);
      // Drops any text the request step set despite succeeding, so that a later failure is not
      // reported with it.
      failure = nullptr;
      if (self && server && readConnectAccept(stream, &failure) && self && server) {
        onConnectionEstablished(true);
        if (self && server) server->onConnectionEstablished(false);
        if (self && server) {
          // Both halves enter the established list only after both callbacks have run and left
          // them alive.
          setEstablished();
          server->setEstablished();
          setConnectSequence(0);
          server->setConnectSequence(0);
          setLocalClientConnection(server);
          server->assignName("LocalClientConnection");
          ok = true;
        }
      }
    }
  }
  if (ok) return true;

  // The text is copied before the halves are deleted, since it may belong to one of them.
  snprintf(error, sizeof error, "%s", failure ? failure : "Unknown Error");
  if (NetConnection* s = server) s->deleteObject();
  // Failure deletes this connection too, so the caller must not use it after a false result.
  if (NetConnection* c = self) c->deleteObject();
  return false;
}
