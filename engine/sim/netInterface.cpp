/*
 * Routes incoming packets and runs both ends of the connection handshake. A client asks for a
 * challenge, receives a digest, returns it in a connect request and is then accepted or rejected;
 * a sequence word chosen by the client ties these packets to one attempt. The server creates no
 * connection until the digest comes back, because it can compute it again from the address, the
 * word and its random data. Client attempts wait in mPendingConnections, where checkTimeouts
 * resends or drops them. Callbacks may delete a connection, so code that goes on using one
 * afterwards holds it in a SimObjectPtr and tests it again.
 */
#include "sim/netInterface.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/consoleObject.h"
#include "core/bitStream.h"
#include "platform/journal.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "platform/platformRandom.h"
#include "sim/netConnection.h"
#include "console/peerLog.h"
#include "sim/netObject.h"

namespace {
// Connections still alive after a walk's callbacks, in list order.
Vector<SimObjectPtr<NetConnection>> snapshot(const Vector<NetConnection*>& list) {
  // The copy lets a callback change the live list during the walk. An entry whose connection has
  // been deleted since then reads as null, so callers test each one.
  Vector<SimObjectPtr<NetConnection>> out;
  for (NetConnection* c : list) out.push_back(c);
  return out;
}

// The same for the linked list of connections, where deleting the current one would lose the way
// to the next.
Vector<SimObjectPtr<NetConnection>> snapshotEstablished() {
  Vector<SimObjectPtr<NetConnection>> out;
  for (NetConnection* c = NetConnection::getConnectionList(); c; c = c->getNext()) out.push_back(c);
  return out;
}

U32 ipv4Number(const NetAddress* address) {
  return (U32(address->netNum[0]) << 24) | (U32(address->netNum[1]) << 16) | (U32(address->netNum[2]) << 8) |
         U32(address->netNum[3]);
}

// ---- MD5 block transform (RFC 1321)
inline U32 rotl(U32 x, U32 c) { return (x << c) | (x >> (32 - c)); }

// One row for each sixteen steps of md5Block, indexed by the step itself: step 17 rotates by 9.
const U32 kMd5Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
// floor(abs(sin(i + 1)) * 2^32)
const U32 kMd5Table[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
}  // namespace

// GNet is the server query layer's DemoNetInterface (engine/game/net).

NetInterface::NetInterface() = default;
NetInterface::~NetInterface() = default;

// Runs the transform on exactly one block of sixteen words. No padding or length is added, so the
// result differs from the MD5 of the same 64 bytes as a message.
void NetInterface::md5Block(const U32 block[16], U32 out[4]) {
  const U32 init[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  U32 a = init[0], b = init[1], c = init[2], d = init[3];
  // Each group of sixteen steps has its own mixing function and its own order of reading the
  // block. Step 16 reads word (5 * 16 + 1) & 15 = 1, step 17 word 6, step 32 word 5 and step 48
  // word 0.
  for (U32 i = 0; i < 64; ++i) {
    U32 f, g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    // The old d is kept because it becomes the next a, while a itself is still needed for the sum
    // below.
    U32 next = d;
    d = c;
    c = b;
    b = b + rotl(a + f + kMd5Table[i] + block[g], kMd5Shift[i]);
    a = next;
  }
  out[0] = init[0] + a;
  out[1] = init[1] + b;
  out[2] = init[2] + c;
  out[3] = init[3] + d;
}

// Fills the sixteen words with four that describe the request and twelve of random data. The
// digest thus holds only for this address, port and sequence word, and only while the random data
// stays the same. Sending and checking must both build the block here.
void NetInterface::computeChallengeDigest(const NetAddress* address, U32 sequence, U32 digest[4]) {
  U32 block[16];
  block[0] = address->type;
  block[1] = ipv4Number(address);
  block[2] = address->port;
  block[3] = sequence;
  for (U32 i = 0; i < 12; ++i) block[4 + i] = mRandomHashData[i];
  md5Block(block, digest);
}

// Fills the random data on first need and remembers either outcome until resetHandshakeState.
// During journal playback the recorded bytes are read back, so the digests come out as they did in
// the recorded run.
bool NetInterface::initRandomData() {
  if (mRandomDataInitialized) return true;
  if (mRandomDataFailed) return false;
  bool ok;
  if (Journal::isPlaying()) {
    ok = Journal::read(sizeof mRandomHashData, mRandomHashData);
  } else {
    // getRandomBytes reports its own failure, once: it is not asked again.
    ok = Platform::getRandomBytes(mRandomHashData, sizeof mRandomHashData);
    if (ok && Journal::isRecording()) Journal::write(sizeof mRandomHashData, mRandomHashData);
  }
  if (!ok) {
    mRandomDataFailed = true;
    return false;
  }
  mRandomDataInitialized = true;
  return true;
}

// The next challenge draws new random data, so digests handed out before this call no longer
// match.
void NetInterface::resetHandshakeState() {
  mRandomDataInitialized = false;
  mRandomDataFailed = false;
  memset(mRandomHashData, 0, sizeof mRandomHashData);
  mChallengeLimiter.clear();
  mLastTimeoutCheckTime = 0;
  mAllowConnections = true;
}

// Words rise from one attempt to the next, because handleConnectRequest uses them to tell a newer
// attempt from an older one.
U32 NetInterface::nextHandshakeSequence() {
  U32 word = 0;
  if (Journal::isPlaying()) {
    if (!Journal::readU32(word)) word = 0;
  } else {
    // Time since the system started outlives this program, so a client
    // restarted on the same port still takes a word above its last run's.
    word = Platform::getSystemMilliseconds();
    // Two attempts within the same millisecond still differ: if the last word was 5000 and the
    // clock also reads 5000, this one is 5001. The next line skips 0, which the increment gives
    // after 0xFFFFFFFF.
    if (word <= mLastHandshakeSequence) word = mLastHandshakeSequence + 1;
    if (word == 0) word = 1;
    if (Journal::isRecording()) Journal::writeU32(word);
  }
  mLastHandshakeSequence = word;
  return word;
}

void NetInterface::logHandshake(const NetAddress* address, const char* fmt, ...) {
  // A share of its own beside the connection's lines from the same address,
  // so a handshake does not use up what the connection may print; a line
  // about a peer with no connection yet.
  char from[256];
  Net::addressToString(address, from);
  std::string key = std::string(from) + " handshake";
  char line[512];
  va_list args;
  va_start(args, fmt);
  vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  // The text is already formatted, so it goes through %s to keep a percent sign in it from being
  // read as a format.
  PeerLog::unconnectedf(key.c_str(), PeerLog::Info, "%s", line);
}

// A token bucket for each IPv4 address, counted in thousandths of a token so that milliseconds
// times tokens per second needs no division. At 5 per second, 200 ms bring 200 * 5 = 1000, which
// is one packet. All ports of an address share one bucket.
bool SourceRateLimiter::take(const NetAddress* address, U32 now) {
  const U32 full = mBurst * 1000;
  U32 key = ipv4Number(address);
  // The table is tidied only once it has outgrown MaxSources. If too many sources are still short
  // of a full burst, all are forgotten and start again with a full one, which bounds the memory
  // used.
  if (mBuckets.size() > MaxSources) {
    // Forget the sources that are back to a full burst.
    for (auto it = mBuckets.begin(); it != mBuckets.end();) {
      U64 refilled = U64(it->second.tokensMilli) + U64(now - it->second.lastTime) * mPerSecond;
      it = refilled >= full ? mBuckets.erase(it) : std::next(it);
    }
    if (mBuckets.size() > MaxSources) mBuckets.clear();
  }
  // A new source starts with a full burst and the current time, so the refill below adds nothing
  // to it.
  auto [it, added] = mBuckets.try_emplace(key, Bucket{full, now});
  Bucket& b = it->second;
  // The product can pass 32 bits after a long silence, hence the 64-bit sum and the cap. The
  // unsigned time difference stays right when the clock wraps.
  U64 tokens = U64(b.tokensMilli) + U64(now - b.lastTime) * mPerSecond;
  b.tokensMilli = U32(std::min<U64>(tokens, full));
  b.lastTime = now;
  // A refused packet costs nothing and the part token is kept. At 5 per second, a bucket at 800 is
  // refused now and passes 40 ms later with 800 + 200 = 1000.
  if (b.tokensMilli < 1000) return false;
  b.tokensMilli -= 1000;
  return true;
}

bool NetInterface::takeChallengeToken(const NetAddress* address) {
  // Uses real time, whereas retries and timeouts run on the virtual clock.
  return mChallengeLimiter.take(address, Platform::getRealMilliseconds());
}

//-----------------------------------------------------------------------------
// Dispatch

void NetInterface::processPacketReceiveEvent(const PacketReceiveEvent& event) {
  U32 size = event.dataSize();
  // Empty packets must go before data[0] is read, and larger ones would not fit the local buffer.
  if (size == 0 || size > MaxPacketDataSize) return;
  U8 data[MaxPacketDataSize];
  memcpy(data, event.data, size);
  BitStream stream(data, S32(size));
  const NetAddress* address = &event.sourceAddress;

  U8 kind = data[0];
  // An odd first byte means traffic of an existing connection, which gets the stream from its
  // start with that byte included. From an address without a connection it is dropped.
  if (kind & 1) {
    if (NetConnection* connection = NetConnection::lookup(address)) connection->processRawPacket(&stream);
    return;
  }
  // The handlers below begin after the kind byte.
  stream.setPosition(1);
  if (kind <= MaxInfoPacketKind) {
    handleInfoPacket(address, kind, &stream);
    return;
  }
  switch (kind) {
    case ConnectChallengeRequest: handleConnectChallengeRequest(address, &stream); break;
    case ConnectChallengeResponse: handleConnectChallengeResponse(address, &stream); break;
    case ConnectRequest: handleConnectRequest(address, &stream); break;
    case ConnectReject: handleConnectReject(address, &stream); break;
    case ConnectAccept: handleConnectAccept(address, &stream); break;
    case Disconnect: handleDisconnect(address, &stream); break;
    default: break;
  }
}

// Info packets are dropped at this level.
void NetInterface::handleInfoPacket(const NetAddress*, U8, BitStream*) {}

//-----------------------------------------------------------------------------
// The pending list

void NetInterface::addPendingConnection(NetConnection* connection) { mPendingConnections.push_back(connection); }

// Address and word must both match, so a late answer to an earlier attempt at the same server
// finds nothing.
NetConnection* NetInterface::findPendingConnection(const NetAddress* address, U32 sequence) {
  for (NetConnection* c : mPendingConnections)
    if (Net::compareAddresses(address, &c->getNetAddress()) && c->getSequence() == sequence) return c;
  return nullptr;
}

// Compares pointers without following them, so it may be called with a connection that has already
// been deleted. The index stays put after an erase, because the next entry has moved into that
// place.
void NetInterface::removePendingConnection(NetConnection* connection) {
  for (U32 i = 0; i < mPendingConnections.size();) {
    if (mPendingConnections[i] == connection) mPendingConnections.erase(mPendingConnections.begin() + i);
    else ++i;
  }
}

//-----------------------------------------------------------------------------
// Client side of the handshake

void NetInterface::startConnection(NetConnection* connection) {
  Con::printf("Adding a pending connection");
  addPendingConnection(connection);
  connection->mConnectSendCount = 0;
  connection->setConnectSequence(Platform::getVirtualMilliseconds());
  connection->mConnectionState = NetConnection::AwaitingChallengeResponse;
  connection->setIsConnectionToServer();
  // Has to be set before the send, as the request carries it and the answer is matched by it.
  connection->setSequence(nextHandshakeSequence());
  sendConnectChallengeRequest(connection);
}

// Serves for the first request and for repeats. The count and time noted here are what
// checkTimeouts goes by.
void NetInterface::sendConnectChallengeRequest(NetConnection* connection) {
  Con::printf("Sending Connect challenge Request");
  BitStream* out = BitStream::getPacketStream();
  out->write(U8(ConnectChallengeRequest));
  out->write(connection->getSequence());
  BitStream::sendPacketStream(&connection->getNetAddress());
  ++connection->mConnectSendCount;
  connection->mConnectLastSendTime = Platform::getVirtualMilliseconds();
}

void NetInterface::handleConnectChallengeResponse(const NetAddress* address, BitStream* stream) {
  logHandshake(address, "Got Connect challenge Response");
  U32 sequence = 0;
  U32 digest[4];
  stream->read(&sequence);
  for (U32& word : digest) stream->read(&word);
  if (stream->hasError()) return;

  NetConnection* connection = findPendingConnection(address, sequence);
  // A repeated request can bring a second answer; by then the state has moved on and the answer is
  // dropped.
  if (!connection || connection->mConnectionState != NetConnection::AwaitingChallengeResponse) return;
  // The client does not interpret the digest; sendConnectRequest hands it back as it came.
  memcpy(connection->mConnectChallenge, digest, sizeof digest);
  connection->mConnectionState = NetConnection::AwaitingConnectResponse;
  // The connect request gets its own full number of tries.
  connection->mConnectSendCount = 0;
  Con::printf("Sending Connect Request");
  sendConnectRequest(connection);
}

// The order of fields is the one handleConnectRequest reads: sequence, four digest words, class
// name, then whatever the connection adds for itself.
void NetInterface::sendConnectRequest(NetConnection* connection) {
  BitStream* out = BitStream::getPacketStream();
  out->write(U8(ConnectRequest));
  out->write(connection->getSequence());
  for (U32 word : connection->mConnectChallenge) out->write(word);
  out->writeString(connection->getClassName());
  connection->writeConnectRequest(out);
  BitStream::sendPacketStream(&connection->getNetAddress());
  ++connection->mConnectSendCount;
  connection->mConnectLastSendTime = Platform::getVirtualMilliseconds();
}

void NetInterface::handleConnectAccept(const NetAddress* address, BitStream* stream) {
  U32 sequence = 0;
  if (!stream->read(&sequence)) return;
  NetConnection* found = findPendingConnection(address, sequence);
  if (!found || found->mConnectionState != NetConnection::AwaitingConnectResponse) return;
  // Reading the accept and the callbacks below may delete the connection. After that, found serves
  // only as a value to take off the pending list.
  SimObjectPtr<NetConnection> connection = found;

  const char* error = nullptr;
  if (!connection->readConnectAccept(stream, &error)) {
    if (connection) connection->handleStartupError(error ? error : "");
    removePendingConnection(found);
    if (connection) connection->deleteObject();
    return;
  }
  if (!connection) return;
  // Taken off the list before the callback, so that checkTimeouts cannot treat it as an attempt
  // still waiting.
  removePendingConnection(found);
  connection->setNetworkConnection(true);
  connection->onConnectionEstablished(true);
  if (!connection) return;
  connection->setEstablished();
  // Replaces the time set by startConnection with the handshake word, the same value the server
  // sets on its side.
  connection->setConnectSequence(sequence);
}

void NetInterface::handleConnectReject(const NetAddress* address, BitStream* stream) {
  U32 sequence = 0;
  if (!stream->read(&sequence)) return;
  NetConnection* found = findPendingConnection(address, sequence);
  // A refusal may come at either stage of the wait; in any other state it is ignored.
  if (!found || (found->mConnectionState != NetConnection::AwaitingChallengeResponse &&
                 found->mConnectionState != NetConnection::AwaitingConnectResponse))
    return;
  char reason[256];
  stream->readString(reason);
  removePendingConnection(found);
  SimObjectPtr<NetConnection> connection = found;
  connection->onConnectionRejected(reason);
  if (connection) connection->deleteObject();
}

//-----------------------------------------------------------------------------
// Server side of the handshake

void NetInterface::sendChallengeResponse(const NetAddress* address, U32 sequence, const U32 digest[4]) {
  BitStream* out = BitStream::getPacketStream();
  // One kind byte, the word and four digest words make 21 bytes, in answer to a request that needs
  // only 5.
  out->write(U8(ConnectChallengeResponse));
  out->write(sequence);
  for (U32 i = 0; i < 4; ++i) out->write(digest[i]);
  BitStream::sendPacketStream(address);
}

// Answers without creating a connection. The tests run before the digest is computed, and without
// random data no answer is sent.
void NetInterface::handleConnectChallengeRequest(const NetAddress* address, BitStream* stream) {
  char text[256];
  Net::addressToString(address, text);
  logHandshake(address, "Got Connect challenge Request from %s", text);
  if (!mAllowConnections) return;
  U32 sequence = 0;
  if (!stream->read(&sequence)) return;
  if (!initRandomData()) return;
  // Forged sources must not turn this port into an amplifier.
  if (!takeChallengeToken(address)) return;
  U32 digest[4];
  computeChallengeDigest(address, sequence, digest);
  sendChallengeResponse(address, sequence, digest);
}

void NetInterface::handleConnectRequest(const NetAddress* address, BitStream* stream) {
  if (!mAllowConnections) return;
  logHandshake(address, "Got Connect Request");
  U32 sequence = 0;
  if (!stream->read(&sequence)) return;

  NetConnection* existing = NetConnection::lookup(address);
  // The client repeats its request when the accept was lost. The same word means the same attempt,
  // so the accept is sent again and no second connection is made.
  if (existing && existing->getSequence() == sequence) {
    sendConnectAccept(existing);
    return;
  }

  U32 digest[4];
  for (U32& word : digest) stream->read(&word);
  // No challenge goes out before the random data exists, so an earlier request cannot carry a
  // digest from here.
  if (stream->hasError() || !mRandomDataInitialized) return;
  U32 expected[4];
  computeChallengeDigest(address, sequence, expected);
  // A match shows that the digest was issued here for this address, port and word, though nothing
  // was stored when it was sent.
  if (memcmp(digest, expected, sizeof digest) != 0) return;

  if (existing) {
    // Attempts from one address are ordered by their word: an older one
    // never replaces a newer connection.
    if (existing->getSequence() > sequence) return;
    existing->deleteObject();
  }

  char className[256];
  stream->readString(className);
  if (stream->hasError()) return;
  AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
  // The peer names the class to create, so it must derive from NetConnection and, further down,
  // agree to remote creation.
  if (!rep || !rep->isClass(NetConnection::getStaticClassRep())) return;
  ConsoleObject* object = rep->create();
  auto* created = dynamic_cast<NetConnection*>(object);
  if (!created) {
    delete object;
    return;
  }
  if (!created->canRemoteCreate()) {
    // Not registered yet, so plain delete is right; once registered, the object goes through
    // deleteObject.
    delete created;
    return;
  }
  if (!created->registerObject()) {
    delete created;
    return;
  }
  SimObjectPtr<NetConnection> connection = created;
  connection->setNetAddress(address);
  connection->setNetworkConnection(true);
  // Set before the request is read, since both the accept and the reject carry this word.
  connection->setSequence(sequence);

  const char* error = nullptr;
  if (!connection->readConnectRequest(stream, &error)) {
    if (!connection) return;
    sendConnectReject(connection, error);
    connection->deleteObject();
    return;
  }
  if (!connection) return;
  connection->setNetworkConnection(true);
  connection->onConnectionEstablished(false);
  if (!connection) return;
  connection->setEstablished();
  connection->setConnectSequence(sequence);
  // Sent last, when this side is established and ready for the client's traffic.
  sendConnectAccept(connection);
}

// Used for the first accept and for repeats. The word lets the client find its pending connection.
void NetInterface::sendConnectAccept(NetConnection* connection) {
  BitStream* out = BitStream::getPacketStream();
  out->write(U8(ConnectAccept));
  out->write(connection->getSequence());
  connection->writeConnectAccept(out);
  BitStream::sendPacketStream(&connection->getNetAddress());
}

void NetInterface::sendConnectReject(NetConnection* connection, const char* reason) {
  // With no reason nothing is sent, and the client keeps repeating its request until it gives up.
  if (!reason) return;
  BitStream* out = BitStream::getPacketStream();
  out->write(U8(ConnectReject));
  out->write(connection->getSequence());
  out->writeString(reason);
  BitStream::sendPacketStream(&connection->getNetAddress());
}

// Only tells the peer: the packet is sent once, and the connection itself is neither changed nor
// deleted here.
void NetInterface::sendDisconnectPacket(NetConnection* connection, const char* reason) {
  // Churn makes one a leave: the line is the peer's. A join refused before
  // the player was in (any reason, the password's among them) is a
  // stranger's line, so a flood of refusals leaves the share of those who
  // are in to their joins and leaves.
  const PeerLog::Kind kind = connection->isEstablished() ? PeerLog::Connection : PeerLog::WrongPassword;
  PeerLog::printf(kind, connection->getPeerText().c_str(), PeerLog::Info, "Issuing Disconnect packet.");
  BitStream* out = BitStream::getPacketStream();
  out->write(U8(Disconnect));
  out->write(connection->getSequence());
  out->writeString(reason);
  BitStream::sendPacketStream(&connection->getNetAddress());
}

void NetInterface::handleDisconnect(const NetAddress* address, BitStream* stream) {
  NetConnection* found = NetConnection::lookup(address);
  if (!found) return;
  U32 sequence = 0;
  char reason[256];
  stream->read(&sequence);
  stream->readString(reason);
  // The word must match too, so a late packet from an earlier connection at this address cannot
  // end the current one.
  if (stream->hasError() || sequence != found->getSequence()) return;
  SimObjectPtr<NetConnection> connection = found;
  connection->onDisconnect(reason);
  if (connection) connection->deleteObject();
}

//-----------------------------------------------------------------------------
// Per-frame passes

void NetInterface::processClient() {
  // Runs before the sends, so that changes marked since the last pass can go out in this one.
  NetObject::flushDirtyObjects();
  for (NetConnection* c : snapshotEstablished()) {
    if (c && c->isConnectionToServer() && (c->isLocalConnection() || c->isNetworkConnection()))
      c->checkPacketSend(false);
  }
}

// The counterpart of processClient: the isConnectionToServer test gives each connection to just
// one of the two, even when a process runs both.
void NetInterface::processServer() {
  NetObject::flushDirtyObjects();
  for (NetConnection* c : snapshotEstablished()) {
    if (c && !c->isConnectionToServer() && (c->isLocalConnection() || c->isNetworkConnection()))
      c->checkPacketSend(false);
  }
}

void NetInterface::checkTimeouts() {
  U32 time = Platform::getVirtualMilliseconds();
  // The unsigned difference stays right when the clock wraps.
  if (time - mLastTimeoutCheckTime <= TimeoutCheckInterval) return;
  // Lines held back from chatty peers are told once their second is over.
  PeerLog::flush();

  for (NetConnection* c : snapshot(mPendingConnections)) {
    if (!c) continue;
    SimObjectPtr<NetConnection> pending = c;
    if (pending->mConnectionState != NetConnection::AwaitingChallengeResponse &&
        pending->mConnectionState != NetConnection::AwaitingConnectResponse)
      continue;
    if (time - pending->mConnectLastSendTime <= ConnectRetryTime) continue;
    // The first send already counts as one, so an attempt gets ConnectRetryCount repeats at each
    // stage. If that were 4, counts 1 to 4 would resend and a count of 5 would time out.
    if (pending->mConnectSendCount <= ConnectRetryCount) {
      if (pending->mConnectionState == NetConnection::AwaitingChallengeResponse) sendConnectChallengeRequest(pending);
      else sendConnectRequest(pending);
    } else {
      pending->onConnectTimedOut();
      // The callback may have deleted the connection, so it is removed by address alone.
      removePendingConnection(c);
      if (pending) pending->deleteObject();
    }
  }
  mLastTimeoutCheckTime = time;

  for (NetConnection* c : snapshotEstablished()) {
    if (!c) continue;
    SimObjectPtr<NetConnection> walk = c;
    // Established connections judge their own silence; only the callback and the deletion happen
    // here.
    if (walk->checkTimeout(time)) {
      walk->onTimedOut();
      if (walk) walk->deleteObject();
    }
  }
}

// Tells how many milliseconds may pass before a send, a retry or a timeout check is due: 0 when
// one is overdue, 0xFFFFFFFF when there is nothing to wait for.
U32 NetInterface::getTimeUntilDue() const {
  U32 now = Platform::getVirtualMilliseconds();
  U32 wait = 0xFFFFFFFFu;
  bool any = false;
  for (NetConnection* c = NetConnection::getConnectionList(); c; c = c->getNext()) {
    if (!c->isLocalConnection() && !c->isNetworkConnection()) continue;
    wait = std::min(wait, c->getTimeUntilDue(now));
    any = true;
  }
  for (NetConnection* c : mPendingConnections) {
    // The extra 1 matches checkTimeouts, which acts only when more than the retry time has passed.
    // If that were 2500, a packet sent at 1000 would be due at 3501. The signed test turns a
    // moment already past into 0, even across a clock wrap.
    U32 at = c->mConnectLastSendTime + ConnectRetryTime + 1;
    wait = std::min(wait, S32(at - now) > 0 ? at - now : 0u);
    any = true;
  }
  // The periodic check matters only while there is a connection it could act on.
  if (any) {
    U32 at = mLastTimeoutCheckTime + TimeoutCheckInterval + 1;
    wait = std::min(wait, S32(at - now) > 0 ? at - now : 0u);
  }
  return wait;
}
