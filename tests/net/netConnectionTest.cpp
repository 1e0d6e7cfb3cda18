// Connections and the network interface in process: the header and the six
// handshake layouts against a Python writer, the challenge digest against a
// Python MD5 transform, local connections, simulated loss, rate negotiation
// and hooks that delete their connection.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/manifest.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "net/netDriverTestUtil.h"
#include "net/netTestConnection.h"
#include "platform/platform.h"
#include "sim/netInterface.h"
#include "testUtil.h"

using namespace corvex::test;

namespace netConnectionTest {

// Compares bytes from the C++ writers with lines from the Python driver, and steps connections by
// hand without a socket. The wire tests collect hex strings, describe the same cases as JSON in
// the same order and compare the two lists. The behaviour tests call checkPacketSend themselves:
// halves joined by connectLocal hand packets straight to each other, while CapturingConnection
// keeps the bytes so that the test picks what reaches processRawPacket. The packet preferences,
// the handshake state of GNet and the virtual clock are shared by the whole process, so tests that
// depend on them reset or restore them.
std::string hex(const U8* data, U32 size) { return hexBytes(data, size); }
std::vector<std::string> runDriver(const char* mode, const std::string& input) { return runNetDriver(mode, input); }

std::string huffmanCodes() { return huffmanCodeTable(); }

// The empty overrides leave just the header code of ConnectionProtocol at work, so a header can be
// built and read with no connection behind it. The set method writes the sequence state directly
// instead of reaching it through traffic.
struct HeaderEnd : ConnectionProtocol {
  void sendPacket(BitStream*) override {}
  void keepAlive() override {}
  void handleConnectionEstablished() override {}
  void handleNotify(bool) override {}
  void handlePacket(BitStream*) override {}
  void set(U32 connectSeq, U32 lastSend, U32 lastRecvd, U32 ackAck, U32 mask) {
    mConnectSequence = connectSeq;
    mLastSendSeq = lastSend;
    // With the highest acknowledged sequence equal to the last one sent, no packet is outstanding,
    // so reading a header reports no deliveries.
    mHighestAckedSeq = lastSend;
    mLastSeqRecvd = lastRecvd;
    mLastRecvAckAck = ackAck;
    mLastSeqRecvdAckMask = mask;
  }
};

TEST(NetWire, HeaderMatchesThePythonWriterBothWays) {
  struct State {
    U32 connectSeq, lastSend, lastRecvd, ackAck, mask, type;
  };
  // The gap between lastRecvd and ackAck sets how many mask bytes travel. These rows have gaps of
  // 0, 3, 10, 32, 40 and 0, which give 0, 1, 2, 4, 4 and 0 bytes, the fifth through the cap.
  const State states[] = {
      {0, 0, 0, 0, 0, 0},           {1, 5, 3, 0, 0x7, 0},         {6, 511, 600, 590, 0x3FF, 1},
      {7, 1000, 40, 8, 0xFFFFFFFF, 2}, {2, 77, 100, 60, 0xDEADBEEF, 0}, {3, 12, 31, 31, 1, 1},
  };
  std::string json = "{\"cases\": [";
  std::vector<std::string> ours;
  for (const State& s : states) {
    HeaderEnd e;
    e.set(s.connectSeq, s.lastSend, s.lastRecvd, s.ackAck, s.mask);
    U8 buffer[16] = {};
    BitStream out(buffer, sizeof buffer);
    e.buildPacketHeader(&out, s.type);
    ours.push_back(hex(buffer, out.getPosition()));
    // A packet of type 0 takes a new sequence, the other types repeat the last one: the second
    // state goes from 5 to 6, the third stays at 511.
    U32 seq = s.lastSend + (s.type == 0 ? 1 : 0);
    // One bit for each sequence since ackAck, rounded up to bytes: 600 - 590 = 10 gives (10 + 7) /
    // 8 = 2.
    U32 ackBytes = std::min<U32>(4, (s.lastRecvd - s.ackAck + 7) / 8);
    // Bits beyond the bytes sent are cut from the expected mask, so with 0 bytes the last state's
    // mask of 1 becomes 0. Four bytes need their own branch because shifting a 32-bit value by 32
    // is undefined.
    U32 mask = ackBytes == 4 ? s.mask : (s.mask & ((1u << (8 * ackBytes)) - 1));
    char c[160];
    // Just the lowest bit of the connect sequence is in the header, so 7 is written as 1. The
    // address test leaves out the comma before the first case.
    snprintf(c, sizeof c, "%s{\"header\": [%u, %u, %u, %u, %u, %u]}", &s == states ? "" : ", ", s.connectSeq & 1,
             seq, s.lastRecvd, s.type, ackBytes, mask);
    json += c;

    // The reader takes the Python form back: a peer one packet behind.
    std::vector<U8> bytes(buffer, buffer + out.getPosition());
    HeaderEnd reader;
    // The reader's last sent sequence is the one this header acknowledges, so nothing is newly
    // acknowledged. Its last received one is seq - 1, so accepting the packet must move it to
    // exactly seq.
    reader.set(s.connectSeq, s.lastRecvd, (seq - 1), 0, 0);
    BitStream in(bytes.data(), S32(bytes.size()));
    reader.processRawPacket(&in);
    EXPECT_EQ(reader.getLastSeqRecvd(), seq) << "state " << (&s - states);
  }
  json += "]}";
  EXPECT_EQ(runDriver("golden", json), ours);
}

class NetHandshakeWire : public SimTest {};

// The six messages are made in the order of the JSON cases below, since the driver's lines are
// compared by position.
TEST_F(NetHandshakeWire, SixLayoutsMatchThePythonWriter) {
  BitStream* packet = BitStream::getPacketStream();
  // The handshake senders write into one shared packet stream, so the bytes must be taken right
  // after each send, before the next one replaces them.
  auto sent = [&] { return hex(packet->getBuffer(), packet->getPosition()); };
  auto* conn = make<NetTestConnection>();
  // Four different byte values make a wrong byte order show in the hex text.
  conn->setSequence(0x12345678);
  NetAddress addr{};
  addr.type = 0;
  addr.netNum[0] = 127;
  addr.netNum[3] = 1;
  addr.port = 9;
  conn->setNetAddress(&addr);
  std::vector<std::string> ours;

  GNet->sendConnectChallengeRequest(conn);
  ours.push_back(sent());
  // A challenge request in, its response out.
  GNet->resetHandshakeState();
  // The type byte 26, then the sequence 0x12345678 with its lowest byte first.
  U8 req[5] = {26, 0x78, 0x56, 0x34, 0x12};
  BitStream reqStream(req, 5);
  // The handler expects the stream behind the type byte, so the test steps over it.
  reqStream.setPosition(1);
  GNet->handleConnectChallengeRequest(&addr, &reqStream);
  ours.push_back(sent());
  U32 digest[4];
  // Computed after the request was handled, with the same address and sequence, so it must equal
  // the digest in the response just captured. It becomes the expected value of the second case.
  GNet->computeChallengeDigest(&addr, 0x12345678, digest);
  GNet->sendConnectRequest(conn);  // echoes the connection's (zero) challenge
  ours.push_back(sent());
  GNet->sendConnectReject(conn, "CHR_INVALID");
  ours.push_back(sent());
  GNet->sendConnectAccept(conn);
  ours.push_back(sent());
  GNet->sendDisconnectPacket(conn, "Server is shutting down.");
  ours.push_back(sent());

  // Room for the Huffman table as well as the cases. Were it too small, snprintf would cut the
  // JSON short and the driver could not parse it.
  std::vector<char> json(4096 + 2600);
  snprintf(json.data(), json.size(),
           "{\"huffman\": \"%s\", \"cases\": [{\"handshake\": 26, \"seq\": %u},"
           "{\"handshake\": 30, \"seq\": %u, \"digest\": [%u, %u, %u, %u]},"
           "{\"handshake\": 32, \"seq\": %u, \"digest\": [0, 0, 0, 0], \"class\": \"NetTestConnection\", "
           "\"group\": 0, \"crc\": %u},"
           "{\"handshake\": 34, \"seq\": %u, \"reason\": \"CHR_INVALID\"},"
           "{\"handshake\": 36, \"seq\": %u},"
           "{\"handshake\": 38, \"seq\": %u, \"reason\": \"Server is shutting down.\"}]}",
           huffmanCodes().c_str(), 0x12345678u, 0x12345678u, digest[0], digest[1], digest[2], digest[3], 0x12345678u,
           AbstractClassRep::getClassCRC(0), 0x12345678u, 0x12345678u, 0x12345678u);
  EXPECT_EQ(runDriver("golden", json.data()), ours);
  GNet->resetHandshakeState();
  conn->deleteObject();
}

// The first block is all zeros and the other seven come from a fixed seed, so a failure repeats.
// Each block is one input line of 16 decimal words, and the answer is one line of four.
TEST(NetDigest, BlockTransformMatchesPythonsCheckedAgainstHashlib) {
  std::mt19937 rng(11);
  std::string input;
  std::vector<std::string> ours;
  for (int n = 0; n < 8; ++n) {
    U32 block[16];
    for (U32& w : block) w = n == 0 ? 0 : U32(rng());
    U32 out[4];
    NetInterface::md5Block(block, out);
    for (int i = 0; i < 16; ++i) input += std::to_string(block[i]) + (i == 15 ? "\n" : " ");
    ours.push_back(std::to_string(out[0]) + " " + std::to_string(out[1]) + " " + std::to_string(out[2]) + " " +
                   std::to_string(out[3]));
  }
  EXPECT_EQ(runDriver("md5", input), ours);
}

// The digests d1 to d4 come from one interface after a single request, so the secret words stay
// the same and a difference can come just from the sequence or the port. A second interface then
// repeats the inputs of d1 with its own secret.
TEST(NetDigest, DependsOnAddressPortSequenceAndSecret) {
  NetInterface net;
  NetAddress a{};
  a.netNum[0] = 127;
  a.netNum[3] = 1;
  a.port = 5000;
  U8 req[5] = {26, 1, 0, 0, 0};
  BitStream s(req, 5);
  s.setPosition(1);
  net.handleConnectChallengeRequest(&a, &s);  // draws the secret words
  U32 d1[4], d2[4], d3[4], d4[4];
  net.computeChallengeDigest(&a, 1, d1);
  net.computeChallengeDigest(&a, 1, d2);
  net.computeChallengeDigest(&a, 2, d3);
  NetAddress b = a;
  b.port = 5001;
  net.computeChallengeDigest(&b, 1, d4);
  EXPECT_EQ(memcmp(d1, d2, 16), 0);
  EXPECT_NE(memcmp(d1, d3, 16), 0);
  EXPECT_NE(memcmp(d1, d4, 16), 0);
  NetInterface other;
  BitStream s2(req, 5);
  s2.setPosition(1);
  other.handleConnectChallengeRequest(&a, &s2);
  U32 d5[4];
  other.computeChallengeDigest(&a, 1, d5);
  EXPECT_NE(memcmp(d1, d5, 16), 0) << "another run draws other secret words";
}

class NetLocal : public SimTest {};

TEST_F(NetLocal, ConnectLocalPairsTwoHalvesWithoutAnyPort) {
  auto* client = make<NetTestConnection>();
  client->queuePayloads(1, 20);
  EXPECT_EQ(call(client, "connectLocal"), "");
  NetConnection* server = NetConnection::getLocalClientConnection();
  ASSERT_NE(server, nullptr);
  EXPECT_STREQ(server->getName(), "LocalClientConnection");
  EXPECT_TRUE(client->isEstablished());
  EXPECT_TRUE(server->isEstablished());
  EXPECT_EQ(call(client, "getAddress"), "local");
  auto* serverHalf = dynamic_cast<NetTestConnection*>(server);
  ASSERT_NE(serverHalf, nullptr);
  // Each packet goes straight into the peer; acknowledgements come back
  // inside the peer's own packets.
  for (int i = 0; i < 6; ++i) {
    // The client sends first, so that the server's packet in the same round can already
    // acknowledge what has just arrived.
    client->checkPacketSend(true);
    server->checkPacketSend(true);
  }
  // All 20 payloads must arrive, and the client's list of delivered ones must match in content and
  // order, which needs the acknowledgements to have come back too.
  EXPECT_EQ(serverHalf->arrivals.size(), 20u);
  EXPECT_EQ(client->delivered, serverHalf->arrivals);
  client->deleteObject();
  server->deleteObject();
  EXPECT_EQ(NetConnection::getLocalClientConnection(), nullptr);
}

TEST_F(NetLocal, ConnectLocalRefusedDeletesItselfAndAnswersUnknownError) {
  auto* plain = make<NetConnection>();
  // Taken beforehand, because a refused connection deletes itself and the pointer can't be used
  // after the call.
  SimObjectId id = plain->getId();
  EXPECT_EQ(call(plain, "connectLocal"), "Unknown Error");
  EXPECT_EQ(Sim::findObject(id), nullptr);
}

TEST_F(NetLocal, ReadersErrorTextIsTheAnswer) {
  // The server half reads a request for another class group: CHR_INVALID.
  auto* client = make<NetTestConnection>();
  client->setNetClassGroup(1);
  SimObjectId id = client->getId();
  EXPECT_EQ(call(client, "connectLocal"), "CHR_INVALID");
  EXPECT_EQ(Sim::findObject(id), nullptr);
  EXPECT_EQ(NetConnection::getLocalClientConnection(), nullptr);
}

// A network connection whose datagrams are kept instead of sent.
struct CapturingConnection : NetTestConnection {
  std::vector<std::vector<U8>> sent;
  // The bytes are copied up to the write position, so later writes to the stream don't change what
  // was captured.
  void sendPacket(BitStream* s) override { sent.emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition()); }
};

class NetLoss : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The tests here compare ping and timeout times with the virtual clock, so each starts from a
    // reset one.
    Platform::resetVirtualMilliseconds();
  }
};

// Simulated loss drops a data packet but still queues its note, so the window fills as if the
// packet had been sent: 40 attempts leave 30 notes. Without a reply, 4501 ms later checkTimeout
// sends one ping and does not yet give up.
TEST_F(NetLoss, FullLossFillsTheWindowWhilePingsStillGo) {
  CapturingConnection c;
  c.setNetworkConnection(true);
  c.setSimulatedNetParams(1.0f, 0);
  for (int i = 0; i < 40; ++i) c.checkPacketSend(true);
  EXPECT_TRUE(c.sent.empty()) << "no data packet leaves";
  EXPECT_EQ(c.getNotifyQueueLength(), 30u);
  EXPECT_TRUE(c.windowFull());
  Platform::advanceTime(4501);
  EXPECT_FALSE(c.checkTimeout(Platform::getVirtualMilliseconds()));
  ASSERT_EQ(c.sent.size(), 1u);
  BitStream s(c.sent[0].data(), S32(c.sent[0].size()));
  // One flag and 19 more bits come before the two-bit packet type.
  s.readFlag();
  s.readInt(19);
  EXPECT_EQ(s.readInt(2), S32(ConnectionProtocol::PingPacket));
}

// Time is passed to checkTimeout in steps of 1500 ms, and no data is sent, so the captured packets
// are all pings. The limit of 100 steps ends the loop even if the timeout does not come.
TEST_F(NetLoss, SilentPeerTimesOutAfterFifteenPings) {
  CapturingConnection c;
  c.setNetworkConnection(true);
  U32 now = Platform::getVirtualMilliseconds();
  int pings = 0;
  bool timedOut = false;
  for (int step = 0; step < 100 && !timedOut; ++step) {
    now += 1500;
    timedOut = c.checkTimeout(now);
    pings = int(c.sent.size());
  }
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(pings, 15);
}

TEST(NetRates, MaxRateFromThePreferences) {
  struct Case {
    S32 rateToClient, size;
    U32 delay, expectedSize;
    S32 clampedRate;
  };
  // The delay is 1024 divided by the clamped rate: 1024 / 10 = 102, a rate of 0 becomes 1 and
  // gives 1024, and 40 becomes 32 and gives 32. Sizes are held between 200 and 1500, so 100
  // becomes 200 and 9000 becomes 1500.
  const Case cases[] = {{10, 1200, 102, 1200, 10}, {0, 1200, 1024, 1200, 1}, {40, 1200, 32, 1200, 32},
                        {10, 100, 102, 200, 10},   {10, 9000, 102, 1500, 10}};
  S32 savedRate = NetConnection::PacketRateToClient, savedSize = NetConnection::PacketSize;
  for (const Case& c : cases) {
    NetConnection::PacketRateToClient = c.rateToClient;
    NetConnection::PacketSize = c.size;
    CapturingConnection conn;
    EXPECT_EQ(conn.getMaxRate().updateDelay, c.delay);
    EXPECT_EQ(conn.getMaxRate().packetSize, c.expectedSize);
    // The clamped rate is written back to the preference itself, which is why both values are
    // saved before the loop and restored after it.
    EXPECT_EQ(NetConnection::PacketRateToClient, c.clampedRate);
  }
  NetConnection::PacketRateToClient = savedRate;
  NetConnection::PacketSize = savedSize;
}

class NetRatePair : public SimTest {};

TEST_F(NetRatePair, PeerMaximumLimitsTheRateAndLostRateFieldsTravelAgain) {
  Platform::resetVirtualMilliseconds();
  S32 savedSize = NetConnection::PacketSize;
  // A connection takes its maximum rate from the preferences when it is built, so they are set
  // before each constructor and can be restored once both exist. The delay of 102 for a needs the
  // rate preference to be 10 on entry.
  NetConnection::PacketSize = 1200;
  CapturingConnection a;  // {102, 1200}
  NetConnection::PacketSize = 1023;
  S32 savedRate = NetConnection::PacketRateToClient;
  NetConnection::PacketRateToClient = 32;
  CapturingConnection b;  // {32, 1023}
  NetConnection::PacketSize = savedSize;
  NetConnection::PacketRateToClient = savedRate;
  a.setNetworkConnection(true);
  b.setNetworkConnection(true);

  // b's first packet, with its maximum rate, reaches a.
  b.checkPacketSend(true);
  ASSERT_EQ(b.sent.size(), 1u);
  BitStream in(b.sent[0].data(), S32(b.sent[0].size()));
  a.processRawPacket(&in);
  // The slower delay and the smaller size win: the larger of 102 and 32, and the smaller of 1200
  // and 1023.
  EXPECT_EQ(a.getCurRate().updateDelay, 102u);
  EXPECT_EQ(a.getCurRate().packetSize, 1023u);
  EXPECT_TRUE(a.getCurRate().changed);

  // a sends its new rate, and that packet is lost: the fields go again.
  a.checkPacketSend(true);
  EXPECT_FALSE(a.getCurRate().changed);
  // Reporting the packet lost must set the changed flag again, since sending it had cleared the
  // flag and b would otherwise not learn the rate.
  a.handleNotify(false);
  EXPECT_TRUE(a.getCurRate().changed);
  a.checkPacketSend(true);
  BitStream again(a.sent.back().data(), S32(a.sent.back().size()));
  b.processRawPacket(&again);
  EXPECT_EQ(b.getCurRate().updateDelay, 102u);
  EXPECT_EQ(b.getCurRate().packetSize, 1023u);
}

class NetHooks : public SimTest {};

TEST_F(NetHooks, ScriptDeletingTheConnectionInANotifyStopsTheWalk) {
  auto* client = make<NetTestConnection>();
  ASSERT_EQ(call(client, "connectLocal"), "");
  auto* server = dynamic_cast<NetTestConnection*>(NetConnection::getLocalClientConnection());
  ASSERT_NE(server, nullptr);
  client->notifyCallbacks = true;
  // The global variable lets just the first report delete the connection.
  Con::evaluate(
      "function NetTestConnection::onNotify(%this, %ok) {"
      "  echo(\"notify\" SPC %ok); if (!$netHookDeleted) { $netHookDeleted = 1; %this.delete(); } }");
  SimObjectId id = client->getId();
  client->setSimulatedNetParams(1.0f, 0);
  for (int i = 0; i < 3; ++i) client->checkPacketSend(true);
  client->setSimulatedNetParams(0.0f, 0);
  client->checkPacketSend(true);
  // The server's packet reports three lost packets and one arrived at once;
  // the first report deletes the client in the middle of the walk.
  server->checkPacketSend(true);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  // The fourth packet is the one that arrived, so a walk that went on after the deletion would
  // print this line for it.
  EXPECT_EQ(linesWith("notify 1").size(), 0u) << "no report after the deletion";
  server->deleteObject();
}

// A null class marks a global function. The counts leave out the object for methods, so getAddress
// has 0 and resolveGhostID has 1.
const ManifestRow kNetManifest[] = {
    {nullptr, "QNetSetLogging", 1, 1},
    {nullptr, "allowConnections", 1, 1},
    {nullptr, "msg", 2, 2},
    {"NetConnection", "getAddress", 0, 0},
    {"NetConnection", "setSimulatedNetParams", 2, 2},
    {"NetConnection", "getPing", 0, 0},
    {"NetConnection", "getPacketLoss", 0, 0},
    {"NetConnection", "checkMaxRate", 0, 0},
    {"NetConnection", "resolveGhostID", 1, 1},
    {"NetConnection", "resolveObjectFromGhostIndex", 1, 1},
    {"NetConnection", "getGhostID", 1, 1},
    {"NetConnection", "connect", 1, 1},
    {"NetConnection", "connectLocal", 0, 0},
    {"NetConnection", "getGhostsActive", 0, 0},
};

TEST(ManifestNet, RegistrationsAreFoundWithTheirArgumentCounts) { checkManifest(kNetManifest); }

}  // namespace netConnectionTest
