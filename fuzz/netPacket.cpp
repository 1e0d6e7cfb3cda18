// Datagrams of any bytes into the network interface, with one established
// and one pending connection: the first byte picks the sender (the
// established peer, the pending one's server, or a stranger), the rest is
// the datagram. Nothing may crash, and the connections end as either alive
// or cleanly deleted.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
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
}  // namespace

FUZZ_TARGET(netPacket) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  if (size < 1 || size > MaxPacketDataSize + 1) return 0;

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
  switch (data[0] % 3) {
    case 0: event.sourceAddress = peer; break;
    case 1: event.sourceAddress = server; break;
    default: event.sourceAddress = stranger; break;
  }
  memcpy(event.data, data + 1, size - 1);
  event.size = U16(20 + size - 1);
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
  if (NetConnection::lookup(&peer) || !GNet->getPendingConnections().empty()) std::abort();
  return 0;
}
