// Datagrams of any bytes into the network interface, with one established
// and one pending connection: the first byte picks the sender (the
// established peer, the pending one's server, or a stranger) and, with bit
// 7, gives a connect request the digest that the interface's challenge
// would have handed that sender (no datagram could guess its secret); the
// rest is the datagram. Every input starts from a fresh handshake state, so
// the per-address challenge limit of real time turns none away. Nothing may
// crash, and the connections end as either alive or cleanly deleted.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"

namespace {
NetAddress fuzzAddress(U8 last, U16 port) {
  NetAddress a{};
  a.type = 0;
  a.netNum[0] = 127;
  a.netNum[3] = last;
  a.port = port;
  return a;
}

// The connect request's digest words replaced by the right ones.
void signConnectRequest(U8* datagram, size_t size, const NetAddress& from) {
  if (size < 21 || datagram[0] != NetInterface::ConnectRequest) return;
  // The challenge draws the secret words.
  PacketReceiveEvent challenge;
  challenge.sourceAddress = fuzzAddress(4, 28004);
  challenge.data[0] = NetInterface::ConnectChallengeRequest;
  memset(challenge.data + 1, 0, 4);
  challenge.size = U16(20 + 5);
  GNet->processPacketReceiveEvent(challenge);
  BitStream stream(datagram, S32(size));
  stream.setPosition(1);
  U32 sequence = 0;
  stream.read(&sequence);
  U32 digest[4];
  GNet->computeChallengeDigest(&from, sequence, digest);
  for (U32 word : digest) stream.write(word);
}
}  // namespace

FUZZ_TARGET(netPacket) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  if (size < 1 || size > MaxPacketDataSize + 1) return 0;
  GNet->resetHandshakeState();

  NetAddress peer = fuzzAddress(1, 28001);
  NetAddress server = fuzzAddress(2, 28002);
  NetAddress stranger = fuzzAddress(3, 28003);

  auto* established = new NetConnection;
  if (!established->registerObject()) std::abort();
  established->setNetAddress(&peer);
  established->setNetworkConnection(true);
  established->setSequence(7);
  established->setConnectSequence(7);
  established->setEstablished();
  SimObjectPtr<NetConnection> establishedPtr(established);

  auto* pending = new NetConnection;
  if (!pending->registerObject()) std::abort();
  pending->connect(&server);
  // A fixed word, so that the seeds' handshake answers match it.
  pending->setSequence(0);
  SimObjectPtr<NetConnection> pendingPtr(pending);

  PacketReceiveEvent event;
  switch ((data[0] & 0x7F) % 3) {
    case 0: event.sourceAddress = peer; break;
    case 1: event.sourceAddress = server; break;
    default: event.sourceAddress = stranger; break;
  }
  memcpy(event.data, data + 1, size - 1);
  event.size = U16(20 + size - 1);
  if (data[0] & 0x80) signConnectRequest(event.data, size - 1, event.sourceAddress);
  const U32 lastSeq = established->getLastSeqRecvd();
  const U32 pendingState = pending->getConnectState();
  GNet->processPacketReceiveEvent(event);
  // Taken by a connection or by the handshake: a packet received, the
  // pending connection moved on, or a connection made or ended.
  if (!establishedPtr || established->getLastSeqRecvd() != lastSeq || !pendingPtr ||
      pending->getConnectState() != pendingState || NetConnection::lookup(&server) || NetConnection::lookup(&stranger))
    corvex::fuzz::reached();
  // And once more, as a repeated datagram.
  GNet->processPacketReceiveEvent(event);

  if (NetConnection* c = establishedPtr) c->deleteObject();
  if (NetConnection* c = pendingPtr) c->deleteObject();
  // Those a connect request made.
  for (const NetAddress* address : {&peer, &server, &stranger})
    if (NetConnection* c = NetConnection::lookup(address)) c->deleteObject();
  if (NetConnection::lookup(&peer) || !GNet->getPendingConnections().empty()) std::abort();
  return 0;
}
