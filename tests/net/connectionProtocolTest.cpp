// The packet protocol in process: two ends over a seeded channel that drops,
// reorders and duplicates, checked at every step; the edge cases of the
// header reader as a table; malformed headers change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <set>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/bitStream.h"
#include "sim/connectionProtocol.h"

namespace connectionProtocolTest {

// One end: data packets carry their own sequence number as payload.
struct End : ConnectionProtocol {
  // Where sent packets go. Left null, they are discarded, which suits tests that only receive.
  std::deque<std::vector<U8>>* out = nullptr;
  // Parallel to notified: entry i of both lists is about the same packet.
  std::vector<U32> sentData;          // sequence numbers of data packets sent
  std::vector<std::pair<U32, bool>> notified;  // (sequence, delivered)
  std::vector<U32> handedUp;          // payloads handed up
  U32 keepAlives = 0;
  U32 established = 0;

  // The header has to be built first, because that step advances mLastSendSeq. On a fresh end the
  // first payload is therefore 1, the number the header carries.
  void sendData() {
    U8 buffer[64];
    BitStream s(buffer, sizeof buffer);
    buildPacketHeader(&s, DataPacket);
    s.write(mLastSendSeq);
    sentData.push_back(mLastSendSeq);
    sendPacket(&s);
  }
  // Copies the written bytes, since the stream's buffer is a local of the caller and is gone once
  // the send returns.
  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  void keepAlive() override { ++keepAlives; }
  void handleConnectionEstablished() override { ++established; }
  // The protocol passes only a flag, not a number, so the nth notification is matched with the nth
  // data packet sent. The assertion comes before the index, which would otherwise run past
  // sentData.
  void handleNotify(bool delivered) override {
    ASSERT_LT(notified.size(), sentData.size()) << "a notify for a packet never sent";
    notified.emplace_back(sentData[notified.size()], delivered);
  }
  void handlePacket(BitStream* s) override {
    U32 payload = 0;
    ASSERT_TRUE(s->read(&payload));
    handedUp.push_back(payload);
  }
  // The stream needs a writable buffer, so it works on a copy. The original stays intact and can
  // be delivered a second time.
  void receive(const std::vector<U8>& bytes) {
    std::vector<U8> copy = bytes;
    BitStream s(copy.data(), S32(copy.size()));
    processRawPacket(&s);
  }
  // Direct access to the state the edge cases start from.
  void setState(U32 lastRecvd, U32 highestAcked, U32 lastSend, U32 mask, U32 ackAck) {
    mLastSeqRecvd = lastRecvd;
    mHighestAckedSeq = highestAcked;
    mLastSendSeq = lastSend;
    mLastSeqRecvdAckMask = mask;
    mLastRecvAckAck = ackAck;
    // Packets above highestAcked count as in flight, so handleNotify needs entries for them: with
    // 3 acknowledged and 5 sent, 4 and 5 are added.
    for (U32 i = highestAcked + 1; i <= lastSend; ++i) sentData.push_back(i);
  }
};

// A header written field by field, as a peer would.
std::vector<U8> header(U32 parity, U32 seq, U32 ack, U32 type, U32 ackBytes, U32 mask, U32 payload = 0,
                       bool withPayload = false) {
  // The fixed part is 1 + 1 + 9 + 9 + 2 + 3 = 25 bits, followed by 8 bits per ack byte. Only the
  // low 9 bits of both sequence numbers travel, so 514 is sent as 2.
  std::vector<U8> buffer(32, 0);
  BitStream s(buffer.data(), S32(buffer.size()));
  s.writeFlag(true);
  s.writeInt(S32(parity), 1);
  s.writeInt(S32(seq & 0x1FF), 9);
  s.writeInt(S32(ack & 0x1FF), 9);
  s.writeInt(S32(type), 2);
  s.writeInt(S32(ackBytes), 3);
  if (ackBytes) s.writeInt(S32(mask), S32(ackBytes * 8));
  if (withPayload) s.write(payload);
  buffer.resize(s.getPosition());
  return buffer;
}

// Checks the contract after every step of a lossy exchange, looking only at
// what is new since the last check.
struct Checker {
  Checker(const End& s, const End& r) : sender(s), receiver(r) {}
  // Both ends are held by reference and must outlive the checker.
  const End& sender;
  const End& receiver;
  size_t notifiedSeen = 0;
  size_t handedSeen = 0;
  std::set<U32> up;

  // Hand-ups are taken in before notifications: a packet may be handed up and reported within one
  // step, and its number has to be in the set before the delivered flag is compared with it.
  void check() {
    // Each packet handed up once, in increasing order.
    for (; handedSeen < receiver.handedUp.size(); ++handedSeen) {
      if (handedSeen) {
        ASSERT_LT(receiver.handedUp[handedSeen - 1], receiver.handedUp[handedSeen]);
      }
      up.insert(receiver.handedUp[handedSeen]);
    }
    // Notifications come in send order, one per data packet, and report
    // delivered exactly when the peer handed the packet up.
    for (; notifiedSeen < sender.notified.size(); ++notifiedSeen) {
      auto [seq, delivered] = sender.notified[notifiedSeen];
      ASSERT_EQ(seq, sender.sentData[notifiedSeen]);
      ASSERT_EQ(delivered, up.count(seq) == 1) << "packet " << seq;
    }
  }
};

// The last three fields are probabilities from 0 to 1, applied to each packet; the seed lets a
// failing run be repeated.
struct ChannelCase {
  U32 seed;
  double loss;
  double reorder;
  double duplicate;
};

class ProtocolChannel : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ProtocolChannel, EveryPacketNotifiedOnceInOrderAndDeliveredOnlyIfHandedUp) {
  const ChannelCase c = GetParam();
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<double> u(0, 1);
  std::deque<std::vector<U8>> aToB, bToA;
  End a, b;
  a.out = &aToB;
  b.out = &bToA;

  // Delivers what the channel holds, dropping, swapping and doubling some.
  auto pump = [&](std::deque<std::vector<U8>>& q, End& to, bool lossy) {
    // Answers from the receiving end go to the other queue, so this one only shrinks and the loop
    // ends. With lossy false no random number is drawn.
    while (!q.empty()) {
      // The swap puts the front packet one place back. It is tried again for the next packet, so
      // one packet can fall several places behind.
      if (lossy && q.size() > 1 && u(rng) < c.reorder) std::swap(q[0], q[1]);
      std::vector<U8> p = q.front();
      q.pop_front();
      if (lossy && u(rng) < c.loss) continue;
      to.receive(p);
      if (lossy && u(rng) < c.duplicate) to.receive(p);
    }
  };

  // Each checker compares one end's notifications with what the opposite end handed up.
  Checker aToBCheck(a, b), bToACheck(b, a);
  for (int step = 0; step < 3000; ++step) {
    if (!a.windowFull() && u(rng) < 0.7) a.sendData();
    if (!b.windowFull() && u(rng) < 0.5) b.sendData();
    // A full window stops further data, and if the acknowledgements were lost it could stay full.
    // The ping makes b answer with its current ack state, which opens the window again.
    if (a.windowFull() && u(rng) < 0.2) a.sendPingPacket();
    // Skipping some pumps lets packets pile up; swapping needs at least two in the queue.
    if (u(rng) < 0.6) pump(aToB, b, true);
    if (u(rng) < 0.6) pump(bToA, a, true);
    aToBCheck.check();
    bToACheck.check();
    // An ASSERT inside check() leaves only check(), so the test has to stop itself here.
    if (HasFatalFailure()) return;
  }
  // A clean channel settles every packet still in flight.
  for (int step = 0; step < 10; ++step) {
    a.sendData();
    b.sendData();
    pump(aToB, b, false);
    pump(bToA, a, false);
  }
  aToBCheck.check();
  bToACheck.check();
  // In the last round b builds its packet before it receives a's, so a's final data packet may
  // still be unacknowledged. All earlier ones must be settled.
  EXPECT_GE(a.notified.size(), a.sentData.size() - 1);
  // Guards against an empty pass: even with 80% loss a good number of packets must get through.
  EXPECT_GT(b.handedUp.size(), 100u);
  EXPECT_EQ(a.established, 1u);
  EXPECT_EQ(b.established, 1u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProtocolChannel,
                         ::testing::Values(ChannelCase{1, 0.0, 0.0, 0.0}, ChannelCase{2, 0.2, 0.2, 0.1},
                                           ChannelCase{3, 0.5, 0.3, 0.3}, ChannelCase{4, 0.05, 0.5, 0.5},
                                           ChannelCase{5, 0.8, 0.1, 0.0}));

TEST(ConnectionProtocol, RepeatedDataPacketIsAcknowledgedAgainButNotHandedUp) {
  End e;
  std::vector<U8> p = header(0, 1, 0, ConnectionProtocol::DataPacket, 0, 0, 77, true);
  e.receive(p);
  e.receive(p);
  EXPECT_EQ(e.handedUp, std::vector<U32>{77});
  // keepAlive runs for the repeat too, so the sender is told again that packet 1 arrived.
  EXPECT_EQ(e.keepAlives, 2u);
  EXPECT_EQ(e.getAckMask() & 1, 1u);
  EXPECT_EQ(e.getLastSeqRecvd(), 1u);
}

TEST(ConnectionProtocol, DataPacketOvertakenByAPingWithItsNumberIsStillHandedUp) {
  std::deque<std::vector<U8>> out;
  End e;
  e.out = &out;
  // The peer sent data 1 then a ping that carried the same number; the ping
  // arrived first.
  e.receive(header(0, 1, 0, ConnectionProtocol::PingPacket, 0, 0));
  EXPECT_EQ(e.getAckMask() & 1, 0u);
  // A number equal to the last one received is accepted while its mask bit is clear. Taking the
  // data sets the bit, and that is what turns the next copy away.
  e.receive(header(0, 1, 0, ConnectionProtocol::DataPacket, 0, 0, 5, true));
  EXPECT_EQ(e.handedUp, std::vector<U32>{5});
  EXPECT_EQ(e.getAckMask() & 1, 1u);
  e.receive(header(0, 1, 0, ConnectionProtocol::DataPacket, 0, 0, 5, true));
  EXPECT_EQ(e.handedUp, std::vector<U32>{5}) << "a third copy is a repeat";
}

TEST(ConnectionProtocol, PingAheadMarksSkippedPacketsNotReceivedAndIsAnswered) {
  std::deque<std::vector<U8>> out;
  End e;
  e.out = &out;
  e.receive(header(0, 1, 0, ConnectionProtocol::DataPacket, 0, 0, 1, true));
  e.receive(header(0, 4, 0, ConnectionProtocol::PingPacket, 0, 0));
  // Bit 3 is packet 1; 2 and 3 never came; the ping's own bit is clear.
  EXPECT_EQ(e.getAckMask(), 0x8u);
  EXPECT_EQ(e.getLastSeqRecvd(), 4u);
  // The answer carries the ping's number with the mask shifted to it.
  ASSERT_EQ(out.size(), 1u);
  BitStream s(out[0].data(), S32(out[0].size()));
  s.readFlag();
  // Skips the parity bit and the 9-bit send sequence in one read; the next field is the number
  // being acknowledged.
  s.readInt(1 + 9);
  EXPECT_EQ(s.readInt(9), 4);
  EXPECT_EQ(s.readInt(2), S32(ConnectionProtocol::AckPacket));
  // The mask 0x8 fits in 8 bits, so a single ack byte is sent.
  EXPECT_EQ(s.readInt(3), 1);
  EXPECT_EQ(s.readInt(8), 0x8);
}

TEST(ConnectionProtocol, WindowFillsAtThirtyUnacknowledgedPackets) {
  std::deque<std::vector<U8>> out;
  End e;
  e.out = &out;
  for (int i = 0; i < 29; ++i) e.sendData();
  EXPECT_FALSE(e.windowFull());
  e.sendData();
  EXPECT_TRUE(e.windowFull());
  // An acknowledgement of the first frees one slot.
  e.receive(header(0, 0, 1, ConnectionProtocol::AckPacket, 1, 1));
  // With packet 1 acknowledged, 2 to 30 remain in flight: 29, one below the limit.
  EXPECT_FALSE(e.windowFull());
  ASSERT_EQ(e.notified.size(), 1u);
  EXPECT_TRUE(e.notified[0].second);
}

TEST(ConnectionProtocol, OneAckNotifiesEachCoveredPacketOldestFirst) {
  End e;
  std::deque<std::vector<U8>> out;
  e.out = &out;
  for (int i = 0; i < 5; ++i) e.sendData();
  // Acknowledges up to 5: bits for 5,4,3,2,1 = 1,0,1,1,0.
  e.receive(header(0, 0, 5, ConnectionProtocol::AckPacket, 1, 0b01101));
  // Bit i stands for packet 5 - i. Bits 0, 2 and 3 are set, so 5, 3 and 2 were delivered, while 4
  // and 1 are reported lost.
  std::vector<std::pair<U32, bool>> expected = {{1, false}, {2, true}, {3, true}, {4, false}, {5, true}};
  EXPECT_EQ(e.notified, expected);
  EXPECT_EQ(e.established, 1u);
  EXPECT_EQ(e.getHighestAckedSeq(), 5u);
}

struct WidenCase {
  const char* name;
  U32 lastRecvd;
  U32 arriving;  // full sequence the peer sends (9 bits travel)
  bool accepted;
  U32 expectedLast;
  U32 expectedMask;
};

TEST(ConnectionProtocol, SequenceWideningTable) {
  // Only 9 bits arrive, so the receiver rebuilds the full number from its last one: after 511, a 2
  // on the wire means 514. The old mask 0x1 shifts by 3 to 0x8 and the new packet adds bit 0,
  // giving 0x9. A jump of 31 still keeps the old bit in the 32-bit mask; 32 would push it out.
  const WidenCase cases[] = {
      {"wraps past 511", 511, 514, true, 514, 0x9},
      {"31 ahead accepted, mask shifts 31", 40, 71, true, 71, (1u << 31) | 1u},
      {"32 ahead dropped", 40, 72, false, 40, 0x1},
      {"older than the last is dropped", 40, 35, false, 40, 0x1},
  };
  for (const WidenCase& c : cases) {
    SCOPED_TRACE(c.name);
    End e;
    // Starts with the last packet received as data (mask 0x1) and nothing sent, so the header's
    // ack of 0 is valid.
    e.setState(c.lastRecvd, 0, 0, 0x1, c.lastRecvd);
    e.receive(header(0, c.arriving, 0, ConnectionProtocol::DataPacket, 0, 0, 9, true));
    EXPECT_EQ(e.getLastSeqRecvd(), c.expectedLast);
    EXPECT_EQ(e.getAckMask(), c.expectedMask);
    EXPECT_EQ(e.handedUp.size(), c.accepted ? 1u : 0u);
  }
}

TEST(ConnectionProtocol, MalformedHeadersChangeNothing) {
  struct Bad {
    const char* name;
    std::vector<U8> bytes;
  };
  // A full header with four ack bytes takes 25 + 32 = 57 bits, or 8 bytes. Cut to 5 bytes, it
  // holds only 15 of the 32 mask bits.
  std::vector<U8> shortMask = header(0, 1, 0, ConnectionProtocol::DataPacket, 4, 0xFFFFFFFF);
  shortMask.resize(5);
  const Bad cases[] = {
      {"wrong parity", header(1, 1, 0, ConnectionProtocol::DataPacket, 0, 0, 1, true)},
      {"ack byte count above 4", header(0, 1, 0, ConnectionProtocol::DataPacket, 5, 0, 1, true)},
      {"type 3", header(0, 1, 0, 3, 0, 0, 1, true)},
      {"acknowledges a packet never sent", header(0, 1, 3, ConnectionProtocol::DataPacket, 0, 0, 1, true)},
      {"shorter than its header", std::vector<U8>{0x01, 0x02}},
      {"shorter than its ack mask", shortMask},
      {"one byte", std::vector<U8>{0x01}},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    End e;
    e.receive(c.bytes);
    EXPECT_EQ(e.getLastSeqRecvd(), 0u);
    EXPECT_EQ(e.getAckMask(), 0u);
    EXPECT_EQ(e.keepAlives, 0u);
    EXPECT_TRUE(e.handedUp.empty());
    // The counter moves even for a refused packet. It is compared with this packet's size in
    // bytes, not with a total over the cases.
    EXPECT_EQ(Stats::netBitsReceived, S32(c.bytes.size()));
  }
}

TEST(ConnectionProtocol, StartBlockRoundTripsAndLogsWhenAsked) {
  corvex::test::ConsoleCapture capture;
  std::deque<std::vector<U8>> out;
  End a;
  a.out = &out;
  ConnectionProtocol::setLogging(true);
  a.sendData();
  a.receive(header(0, 2, 1, ConnectionProtocol::PingPacket, 1, 1));
  // Logging is a static switch shared by all connections, so it goes off before any check can
  // fail.
  ConnectionProtocol::setLogging(false);
  std::vector<std::string> lines;
  for (const auto& l : capture.entries()) lines.push_back(l.text);
  // The ping numbered 2 shows that 1 never came, hence "Not recv 1". The answering ack is built
  // with sequence 1 again, because only data packets advance the send number.
  std::vector<std::string> expected = {"build hdr 1 0", "Not recv 1", "Recv 2 PingPacket", "Ack 1 1",
                                       "build hdr 1 2", "send ack 1"};
  EXPECT_EQ(lines, expected);

  U8 buffer[256];
  BitStream s(buffer, sizeof buffer);
  a.writeDemoStartBlock(&s);
  // 38 words and one byte: 152 + 1 = 153 bytes.
  EXPECT_EQ(s.getPosition(), 32u * 4 + 6 * 4 + 1);
  End b;
  // The reader gets only the bytes written, so a read beyond the block cannot pass unnoticed.
  BitStream r(buffer, S32(s.getPosition()));
  EXPECT_TRUE(b.readDemoStartBlock(&r));
  EXPECT_EQ(b.getLastSeqRecvd(), 2u);
  EXPECT_EQ(b.getLastSendSeq(), 1u);
  EXPECT_EQ(b.getHighestAckedSeq(), 1u);
  EXPECT_TRUE(b.isConnectionEstablished());
}

}  // namespace connectionProtocolTest
