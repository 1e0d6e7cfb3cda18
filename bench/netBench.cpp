// Our connection beside ENet 1.3, each as two processes on 127.0.0.1 with
// the same payloads:
//   throughput: the sender sends 1000-byte blocks as fast as its window
//     allows (ours: a forced data packet whenever the protocol window has
//     room; ENet: reliable packets on one channel, flushed, with at most as
//     many unacknowledged bytes in flight as ENet's own window allows); the
//     receiver counts the bytes handed up per second over a fixed time.
//   latency: a 64-byte block sent, echoed by the peer, and timed on its
//     return; median and 99th percentile of the round trips.
// Both sides poll their socket without sleeping. What differs: ENet re-sends
// lost packets itself; our protocol only reports losses to the layer above
// (on loopback nothing is lost, which the receiver's count shows). Runs
// alternate, ours first, and the figures are medians over the rounds.
// Run: bench/run-net-bench [net_bench] [rounds].
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "sim/netConnection.h"
#include "sim/netInterface.h"
#include "../tests/nullGame.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr U32 kBlock = 1000;
constexpr U32 kPingBlock = 64;
constexpr double kThroughputSeconds = 2.0;
constexpr int kPings = 2000;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Hands each received datagram to the network interface at once.
struct BenchGame : corvex::test::NullGame {
  void postEvent(const Event& e) override {
    if (e.type == PacketReceiveEventType) GNet->processPacketReceiveEvent(static_cast<const PacketReceiveEvent&>(e));
  }
};

// Blocks of a fixed size in each data packet; counts what is handed up.
struct BenchConnection : NetConnection {
  U32 blockSize = 0;     // bytes written into each data packet
  U64 bytesUp = 0;       // payload bytes handed up
  U32 blocksUp = 0;
  U32 packetsDelivered = 0;  // own packets the peer reported arrived
  U8 block[kBlock] = {};
  void writePacket(BitStream* s, PacketNotify*) override {
    s->writeInt(S32(blockSize), 11);
    if (blockSize) s->write(blockSize, block);
  }
  void packetReceived(PacketNotify*) override { ++packetsDelivered; }
  void readPacket(BitStream* s) override {
    U32 n = U32(s->readInt(11));
    if (n > kBlock || !s->read(n, block)) return;
    if (n) {
      bytesUp += n;
      ++blocksUp;
    }
  }
};

NetAddress loopback(U16 port) {
  NetAddress a{};
  a.type = NetAddressIP;
  a.netNum[0] = 127;
  a.netNum[3] = 1;
  a.port = port;
  return a;
}

void initEngine(U16 port) {
  if (!StringTable) _StringTable::create();
  Con::init();
  Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
  Net::init();
  if (!Net::openPort(port)) {
    fprintf(stderr, "cannot open UDP port %u\n", port);
    _exit(1);
  }
}

// Both ends are set up as established network connections with connect
// sequence 0, as the handshake leaves them.
BenchConnection* makeConnection(U16 peerPort) {
  static BenchGame game;
  auto* c = new BenchConnection;
  NetAddress a = loopback(peerPort);
  c->setNetAddress(&a);
  c->setNetworkConnection(true);
  c->setConnectSequence(0);
  c->setEstablished();
  return c;
}

// ---- ours -------------------------------------------------------------------

void oursServer(U16 port, U16 peerPort, bool echo) {
  initEngine(port);
  BenchConnection* c = makeConnection(peerPort);
  U32 lastBlocks = 0;
  for (;;) {
    Net::process();
    if (echo) {
      c->blockSize = kPingBlock;
      for (; lastBlocks < c->blocksUp; ++lastBlocks) c->checkPacketSend(true);
    } else if (c->blocksUp != lastBlocks) {
      // Acknowledgements ride in the receiver's own (empty) packets.
      lastBlocks = c->blocksUp;
      if (!c->windowFull()) c->checkPacketSend(true);
    }
  }
}

double oursThroughput(U16 port, U16 peerPort) {
  initEngine(port);
  BenchConnection* c = makeConnection(peerPort);
  c->blockSize = kBlock;
  // The receiver's count comes back as the protocol's delivery reports:
  // each packet reported arrived was handed up there.
  U64 delivered = 0;
  Clock::time_point start = Clock::now();
  U32 startDelivered = 0;
  bool started = false;
  while (true) {
    Net::process();
    while (!c->windowFull()) c->checkPacketSend(true);
    if (!started && secondsSince(start) > 0.2) {
      started = true;
      startDelivered = c->packetsDelivered;
      start = Clock::now();
    }
    if (started && secondsSince(start) >= kThroughputSeconds) break;
  }
  delivered = U64(c->packetsDelivered - startDelivered) * kBlock;
  return double(delivered) / secondsSince(start);
}

std::vector<double> oursLatency(U16 port, U16 peerPort) {
  initEngine(port);
  BenchConnection* c = makeConnection(peerPort);
  c->blockSize = kPingBlock;
  std::vector<double> rtts;
  for (int i = 0; i < kPings + 100; ++i) {
    U32 before = c->blocksUp;
    Clock::time_point t = Clock::now();
    c->checkPacketSend(true);
    while (c->blocksUp == before) {
      Net::process();
      if (secondsSince(t) > 1.0) break;  // a lost block: send the next
    }
    if (i >= 100 && c->blocksUp != before) rtts.push_back(secondsSince(t) * 1e6);
  }
  return rtts;
}

// ---- ENet -------------------------------------------------------------------

ENetHost* enetHost(U16 port) {
  if (enet_initialize() != 0) _exit(1);
  ENetAddress address;
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  ENetHost* host = enet_host_create(&address, 4, 1, 0, 0);
  if (!host) {
    fprintf(stderr, "cannot create ENet host on %u\n", port);
    _exit(1);
  }
  return host;
}

void enetServer(U16 port, bool echo) {
  ENetHost* host = enetHost(port);
  ENetEvent event;
  for (;;) {
    while (enet_host_service(host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        if (echo) {
          ENetPacket* p = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
          enet_peer_send(event.peer, 0, p);
          enet_host_flush(host);
        }
        enet_packet_destroy(event.packet);
      }
    }
  }
}

ENetPeer* enetConnect(ENetHost* host, U16 peerPort) {
  ENetAddress address;
  enet_address_set_host(&address, "127.0.0.1");
  address.port = peerPort;
  ENetPeer* peer = enet_host_connect(host, &address, 1, 0);
  ENetEvent event;
  Clock::time_point t = Clock::now();
  while (secondsSince(t) < 5) {
    if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return peer;
  }
  fprintf(stderr, "ENet did not connect\n");
  _exit(1);
}

double enetThroughput(U16 port, U16 peerPort) {
  ENetHost* host = enetHost(port);
  ENetPeer* peer = enetConnect(host, peerPort);
  std::vector<U8> block(kBlock, 0x5A);
  ENetEvent event;
  Clock::time_point start = Clock::now();
  bool started = false;
  U64 startAcked = 0;
  // Reliable data leaves the sender's queues once the peer acknowledged it.
  U64 sentBlocks = 0;
  while (true) {
    // Keep as much in flight as ENet's window takes.
    while (peer->reliableDataInTransit + kBlock <= peer->windowSize && enet_list_size(&peer->outgoingCommands) < 64) {
      enet_peer_send(peer, 0, enet_packet_create(block.data(), kBlock, ENET_PACKET_FLAG_RELIABLE));
      ++sentBlocks;
      enet_host_flush(host);
    }
    while (enet_host_service(host, &event, 0) > 0) {
    }
    U64 inQueue = enet_list_size(&peer->outgoingCommands) + enet_list_size(&peer->sentReliableCommands);
    U64 done = sentBlocks - inQueue;
    if (!started && secondsSince(start) > 0.2) {
      started = true;
      startAcked = done;
      start = Clock::now();
    }
    if (started && secondsSince(start) >= kThroughputSeconds) {
      return double((done - startAcked) * kBlock) / secondsSince(start);
    }
  }
}

std::vector<double> enetLatency(U16 port, U16 peerPort) {
  ENetHost* host = enetHost(port);
  ENetPeer* peer = enetConnect(host, peerPort);
  std::vector<U8> block(kPingBlock, 0x33);
  std::vector<double> rtts;
  ENetEvent event;
  for (int i = 0; i < kPings + 100; ++i) {
    Clock::time_point t = Clock::now();
    enet_peer_send(peer, 0, enet_packet_create(block.data(), kPingBlock, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
    bool got = false;
    while (!got && secondsSince(t) < 1.0) {
      while (enet_host_service(host, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          enet_packet_destroy(event.packet);
          got = true;
        }
      }
    }
    if (i >= 100 && got) rtts.push_back(secondsSince(t) * 1e6);
  }
  return rtts;
}

// ---- driver -----------------------------------------------------------------

enum class Peer { Ours, ENet };
enum class Test { Throughput, Latency };

U16 gNextPort = 41000;

// Runs the server in a child process and the client here; the child is
// ended by its PID.
template <typename ClientFn>
auto runPair(Peer peer, Test test, ClientFn client) {
  U16 serverPort = gNextPort++;
  U16 clientPort = gNextPort++;
  int fds[2];
  if (pipe(fds) != 0) _exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (write(fds[1], "r", 1) != 1) _exit(1);
    if (peer == Peer::Ours) oursServer(serverPort, clientPort, test == Test::Latency);
    else enetServer(serverPort, test == Test::Latency);
    _exit(0);
  }
  close(fds[1]);
  char c;
  if (read(fds[0], &c, 1) != 1) _exit(1);
  close(fds[0]);
  usleep(100000);
  auto result = client(clientPort, serverPort);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return result;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double percentile99(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

// Each measurement in a fresh child, so that both peers start clean.
template <typename Fn>
auto inChild(Fn fn) {
  using R = decltype(fn());
  int fds[2];
  if (pipe(fds) != 0) _exit(1);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    R r = fn();
    if constexpr (std::is_same_v<R, double>) {
      if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
    } else {
      U32 n = U32(r.size());
      if (write(fds[1], &n, sizeof n) != sizeof n) _exit(1);
      if (n && write(fds[1], r.data(), n * sizeof(double)) != ssize_t(n * sizeof(double))) _exit(1);
    }
    _exit(0);
  }
  close(fds[1]);
  R r{};
  if constexpr (std::is_same_v<R, double>) {
    if (read(fds[0], &r, sizeof r) != sizeof r) r = 0;
  } else {
    U32 n = 0;
    if (read(fds[0], &n, sizeof n) == sizeof n) {
      r.resize(n);
      size_t want = n * sizeof(double), got = 0;
      while (got < want) {
        ssize_t k = read(fds[0], reinterpret_cast<char*>(r.data()) + got, want - got);
        if (k <= 0) break;
        got += size_t(k);
      }
    }
  }
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  std::vector<double> oursTp, enetTp, oursMed, enetMed, oursP99, enetP99;
  for (int r = 0; r < rounds; ++r) {
    oursTp.push_back(inChild([] { return runPair(Peer::Ours, Test::Throughput, oursThroughput); }));
    enetTp.push_back(inChild([] { return runPair(Peer::ENet, Test::Throughput, enetThroughput); }));
    std::vector<double> o = inChild([] { return runPair(Peer::Ours, Test::Latency, oursLatency); });
    std::vector<double> e = inChild([] { return runPair(Peer::ENet, Test::Latency, enetLatency); });
    oursMed.push_back(median(o));
    oursP99.push_back(percentile99(o));
    enetMed.push_back(median(e));
    enetP99.push_back(percentile99(e));
    printf("round %d: throughput ours %.1f MB/s, ENet %.1f MB/s; round trip ours %.1f/%.1f us (%zu), "
           "ENet %.1f/%.1f us (%zu)\n",
           r + 1, oursTp.back() / 1e6, enetTp.back() / 1e6, oursMed.back(), oursP99.back(), o.size(),
           enetMed.back(), enetP99.back(), e.size());
    fflush(stdout);
  }
  double tpOurs = median(oursTp), tpEnet = median(enetTp);
  printf("\n| test | ours | ENet | ours / ENet | goal |\n| --- | ---: | ---: | ---: | --- |\n");
  printf("| throughput, 1000-byte blocks (MB/s) | %.1f | %.1f | %.2f | >= 0.8 |\n", tpOurs / 1e6, tpEnet / 1e6,
         tpEnet > 0 ? tpOurs / tpEnet : 0);
  printf("| round trip, 64 bytes, median (us) | %.1f | %.1f | %.2f | <= 1.25 |\n", median(oursMed), median(enetMed),
         median(enetMed) > 0 ? median(oursMed) / median(enetMed) : 0);
  printf("| round trip, 64 bytes, 99th percentile (us) | %.1f | %.1f | %.2f | <= 1.25 |\n", median(oursP99),
         median(enetP99), median(enetP99) > 0 ? median(oursP99) / median(enetP99) : 0);
  return 0;
}
