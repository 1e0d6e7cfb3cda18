// Network events and tagged strings between two in-process connections: a
// seeded lossy, reordering channel checked against a model at every step;
// the edge cases of the event section as a table; the event section and the
// string packing against a Python writer; the connection string table and
// the memory it lets a peer hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "net/netDriverTestUtil.h"
#include "net/netTestConnection.h"
#include "net/netTestEvent.h"
#include "platform/platform.h"
#include "sim/connectionStringTable.h"
#include "sim/fileDownload.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netStringTable.h"
#include "sim/remoteCommandEvent.h"
#include "sim/simpleMessageEvent.h"
#include "sim/simpleNetObject.h"
#include "testUtil.h"

using namespace corvex::test;

namespace netEventTest {

// Moves events between two Wire connections in memory and checks what arrives and what the sender
// is told. A call to checkPacketSend makes a datagram, sendPacket copies it into a Channel, and
// deliver or the model test's pump passes it to the peer's receive, so clearing the queue loses a
// packet. Processed events show in the receiver's eventArrivals, their fate in the sender's
// eventNotices. Some tests bypass datagrams with writeSection and readSection, and report a note's
// fate themselves where the sender must learn it. TearDown expects no event or note left, so tests
// delete their connections.
typedef std::deque<std::vector<U8>> Channel;

// A connection whose datagrams go into a channel, with the event section's
// hooks reachable.
struct Wire : NetTestConnection {
  // Set by pair(). While it is null, packets are dropped, as for a connection that only reads.
  Channel* out = nullptr;
  // Filled in two ways: by connectionError when a whole packet is processed, and by readSection
  // from the stored error text.
  std::string lastError;
  // One entry of message, sequence and ghost count for each call of handleGhostMessage.
  std::vector<std::vector<U32>> ghostMessages;

  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  void connectionError(const char* error) override { lastError = error; }
  void handleGhostMessage(S32 message, U32 sequence, U32 ghostCount) override {
    ghostMessages.push_back({U32(message), sequence, ghostCount});
  }
  void receive(const std::vector<U8>& bytes) {
    // BitStream needs writable memory, and the caller may deliver the same bytes again as a
    // duplicate, so the reading is done on a copy.
    std::vector<U8> copy = bytes;
    BitStream s(copy.data(), S32(copy.size()));
    processRawPacket(&s);
  }
  // Reads bytes as an event section.
  void readSection(const std::vector<U8>& bytes) {
    std::vector<U8> copy = bytes;
    BitStream s(copy.data(), S32(copy.size()));
    // Cleared first, so that lastError afterwards belongs to this section and not to an earlier
    // one.
    setLastError("%s", "");
    readEventSection(&s);
    lastError = getLastError();
  }
  // The event section of a new packet note, as bytes.
  std::vector<U8> writeSection(PacketNotify* note, U32 size = 1500) {
    std::vector<U8> buffer(1500, 0);
    // The size is where packing should stop and 1500 is the hard limit of the buffer, so the last
    // event may run past a smaller size.
    BitStream s(buffer.data(), S32(size), 1500);
    writeEventSection(&s, note);
    buffer.resize(s.getPosition());
    return buffer;
  }
  using NetConnection::eventsDelivered;
  using NetConnection::eventsLost;
  using NetConnection::readEventSection;
  using NetConnection::writeEventSection;
  using NetConnection::readEventStartBlock;
  using NetConnection::writeEventStartBlock;
};

// The packet leaves the queue before it is handed over. The receiver is used again for each
// packet, so one that makes it delete itself must be the last in the queue.
void deliver(Channel& q, Wire* to) {
  while (!q.empty()) {
    std::vector<U8> p = q.front();
    q.pop_front();
    to->receive(p);
  }
}

class NetEvents : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The global string table is created once and then shared by the tests that follow, which is
    // why some of them measure against its size on entry.
    if (!gNetStringTable) NetStringTable::create();
    Platform::resetVirtualMilliseconds();
    // Both counters start at zero together, so TearDown can compare them for this test alone.
    NetTestEvent::sCreated = NetTestEvent::sDestroyed = 0;
    NetTestEvent::sPrint = false;
  }
  void TearDown() override {
    // The base class cleans up first, so that the checks below see just what outlives it.
    SimTest::TearDown();
    NetTestEvent::sPrint = true;
    EXPECT_EQ(NetTestEvent::sCreated, NetTestEvent::sDestroyed) << "every test event deleted";
    EXPECT_EQ(NetEventNote::getLiveCount(), 0u);
    EXPECT_EQ(NetEventNote::getBlockCount(), 0u) << "the pool lets go of its blocks";
  }
  // A client (a) and server (b) pair over two channels.
  void pair() {
    a = make<Wire>();
    b = make<Wire>();
    // Makes a the client end. Which event classes each end accepts depends on this.
    a->setIsConnectionToServer();
    a->out = &aToB;
    b->out = &bToA;
  }
  // Both sides send until nothing is left in flight.
  void settle(int rounds = 8) {
    // A round is one packet each way, with b's packet after the delivery of a's, so it can
    // acknowledge that one at once. The number of rounds is fixed and the queues are not looked
    // at.
    for (int i = 0; i < rounds; ++i) {
      a->checkPacketSend(true);
      deliver(aToB, b);
      b->checkPacketSend(true);
      deliver(bToA, a);
    }
  }
  // Drops the guarantee type and keeps the order of processing, which the tests compare directly.
  std::vector<U32> numbers(const Wire* w) const {
    std::vector<U32> out;
    for (auto& e : w->eventArrivals) out.push_back(e.second);
    return out;
  }

  Wire* a = nullptr;
  Wire* b = nullptr;
  Channel aToB, bToA;
};

//-----------------------------------------------------------------------------
// The model-checked channel

struct ChannelCase {
  // The seed fixes the whole run. The other three are probabilities from 0 to 1, drawn for each
  // packet.
  U32 seed;
  double loss;
  double reorder;
  double duplicate;
};

// What one side posted and what the other side did with it.
struct Model {
  std::map<U32, S32> type;        // number -> guarantee type
  std::vector<U32> ordered;       // ordered numbers in posting order
  std::map<U32, int> processed;   // number -> times processed by the peer
  std::map<U32, int> notices;     // number -> delivery notices
  std::map<U32, bool> madeIt;     // number -> the notice's verdict
  // Positions up to which the connections' lists have been checked, so check() can run after each
  // step and look at new entries alone.
  size_t orderedSeen = 0, arrivalsSeen = 0, noticesSeen = 0;
};

// Compares new arrivals and notices with the model. A failed ASSERT leaves just this function, so
// the caller has to ask HasFatalFailure afterwards.
void check(Model& m, const Wire* sender, const Wire* receiver) {
  for (; m.arrivalsSeen < receiver->eventArrivals.size(); ++m.arrivalsSeen) {
    auto [type, number] = receiver->eventArrivals[m.arrivalsSeen];
    // Asked with count first, because indexing the map would add an unknown number and hide the
    // mistake.
    ASSERT_EQ(m.type.count(number), 1u) << "event " << number << " was never posted";
    ASSERT_EQ(m.type[number], type);
    ASSERT_EQ(m.processed[number]++, 0) << "event " << number << " processed twice";
    if (type == NetEvent::GuaranteedOrdered) {
      ASSERT_LT(m.orderedSeen, m.ordered.size());
      ASSERT_EQ(number, m.ordered[m.orderedSeen++]) << "ordered events out of order";
    }
  }
  // Notices come after the arrivals because a positive one requires the event to be counted as
  // processed already. For ordered events that holds because an acknowledged event's notice waits
  // until those before it are acknowledged too.
  for (; m.noticesSeen < sender->eventNotices.size(); ++m.noticesSeen) {
    auto [number, madeIt] = sender->eventNotices[m.noticesSeen];
    ASSERT_EQ(m.notices[number]++, 0) << "event " << number << " notified twice";
    m.madeIt[number] = madeIt;
    if (madeIt) {
      ASSERT_EQ(m.processed[number], 1) << "event " << number << " reported arrived, never processed";
    }
    // Both connections stay alive while this runs, so a guaranteed event has to be sent again
    // rather than reported lost. Just removal may report one as not delivered.
    if (m.type[number] != NetEvent::Unguaranteed) {
      ASSERT_TRUE(madeIt) << "a guaranteed event reported lost";
    }
  }
}

class NetEventChannel : public NetEvents, public ::testing::WithParamInterface<ChannelCase> {};

// For 1200 steps both sides post events over the faulty channel. The last 300 steps post nothing
// and lose nothing, so by the end each event must have been told its fate.
TEST_P(NetEventChannel, OrderedOnceInOrderGuaranteedOnceUnguaranteedAtMostOnce) {
  const ChannelCase c = GetParam();
  std::mt19937 rng(c.seed);
  std::uniform_real_distribution<double> u(0, 1);
  pair();
  Model aModel, bModel;
  // Shared by both directions, so a number identifies one event in the whole run.
  U32 next = 1;

  auto post = [&](Wire* from, Model& m) {
    // Covers the three guarantee types: 0 is ordered, 1 guaranteed and 2 unguaranteed.
    S32 type = S32(rng() % 3);
    U32 number = next++;
    ASSERT_TRUE(from->postTestEvent(type, number));
    m.type[number] = type;
    if (type == NetEvent::GuaranteedOrdered) m.ordered.push_back(number);
  };
  auto pump = [&](Channel& q, Wire* to, bool lossy) {
    while (!q.empty()) {
      // Swapping the front two needs two packets in the queue. They pile up because the steps
      // below skip some deliveries.
      if (lossy && q.size() > 1 && u(rng) < c.reorder) std::swap(q[0], q[1]);
      std::vector<U8> p = q.front();
      q.pop_front();
      if (lossy && u(rng) < c.loss) continue;
      to->receive(p);
      // The duplicate follows right behind its original, and processing it must not run any event
      // a second time.
      if (lossy && u(rng) < c.duplicate) to->receive(p);
    }
  };

  for (int step = 0; step < 1500; ++step) {
    bool lossy = step < 1200;
    if (lossy) {
      for (int k = int(rng() % 3); k > 0; --k) post(a, aModel);
      for (int k = int(rng() % 2); k > 0; --k) post(b, bModel);
    }
    if (!lossy || u(rng) < 0.7) a->checkPacketSend(true);
    if (!lossy || u(rng) < 0.6) b->checkPacketSend(true);
    if (!lossy || u(rng) < 0.6) pump(aToB, b, lossy);
    if (!lossy || u(rng) < 0.6) pump(bToA, a, lossy);
    check(aModel, a, b);
    check(bModel, b, a);
    // Stops at the first broken rule, as later steps would just repeat the failure.
    if (HasFatalFailure()) return;
  }

  for (Model* m : {&aModel, &bModel}) {
    for (auto [number, type] : m->type) {
      ASSERT_EQ(m->notices[number], 1) << "event " << number << " of type " << type << " never told its fate";
      // A guaranteed event must have been processed exactly once. For an unguaranteed one the
      // verdict must agree with what happened: reported arrived if it was processed, reported lost
      // if not.
      if (type != NetEvent::Unguaranteed) ASSERT_EQ(m->processed[number], 1) << "event " << number;
      else ASSERT_EQ(m->madeIt[number], m->processed[number] == 1) << "event " << number;
    }
    EXPECT_EQ(m->orderedSeen, m->ordered.size());
  }
  // Nothing may be left waiting to be sent, to be acknowledged or, at b, to be processed.
  EXPECT_EQ(a->getOrderedSendQueueLength() + a->getUnorderedSendQueueLength() + a->getWaitingAckCount(), 0u);
  EXPECT_EQ(b->getWaitingReceiveCount(), 0u);
  // Shows that the lossy runs really exercised the lost case. The first seed has no loss and is
  // left out.
  if (c.loss > 0) {
    EXPECT_GT(std::count_if(aModel.madeIt.begin(), aModel.madeIt.end(), [](auto& p) { return !p.second; }), 0)
        << "the channel lost some unguaranteed events";
  }
  a->deleteObject();
  b->deleteObject();
}

// The first run is a perfect channel, the third loses half the packets, and the fourth loses few
// but reorders and repeats many.
INSTANTIATE_TEST_SUITE_P(Seeds, NetEventChannel,
                         ::testing::Values(ChannelCase{1, 0.0, 0.0, 0.0}, ChannelCase{2, 0.2, 0.2, 0.1},
                                           ChannelCase{3, 0.5, 0.3, 0.2}, ChannelCase{4, 0.1, 0.6, 0.5}));

//-----------------------------------------------------------------------------
// Edge cases of the event section

TEST_F(NetEvents, EdgeCasesOfTheEventSection) {
  // The width of a class id in the event section, asked for at run time because it depends on the
  // registered event classes.
  const U32 classBits = AbstractClassRep::getClassBitSize(NetClassGroupGame, NetClassTypeEvent);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // Each entry runs on a fresh pair made by the loop below, so sequence numbers start at 0 and no
  // case sees the events of another.
  const Case cases[] = {
      {"consecutive sequences cost one flag; the first carries its number",
       [&] {
         for (U32 n = 1; n <= 3; ++n) a->postTestEvent(NetEvent::GuaranteedOrdered, n);
         NetConnection::PacketNotify note;
         std::vector<U8> bytes = a->writeSection(&note);
         BitStream s(bytes.data(), S32(bytes.size()));
         EXPECT_FALSE(s.readFlag()) << "no unordered events";
         // Each ordered event opens with a 1 flag and a flag for following directly on the one
         // before. Just sequence 0 adds its seven-bit number here, then come the class id, a
         // two-bit type of 0 and the event's number.
         for (S32 seq = 0; seq < 3; ++seq) {
           EXPECT_TRUE(s.readFlag());
           bool consecutive = s.readFlag();
           EXPECT_EQ(consecutive, seq > 0);
           if (!consecutive) {
             EXPECT_EQ(s.readInt(7), seq);
           }
           s.readInt(S32(classBits));
           EXPECT_EQ(s.readInt(2), 0);
           U32 number = 0;
           s.read(&number);
           EXPECT_EQ(number, U32(seq + 1));
         }
         EXPECT_FALSE(s.readFlag());
         EXPECT_FALSE(s.hasError());
         // Tells the sender that the packet arrived, so the three events are finished with and
         // released.
         a->eventsDelivered(&note);
       }},
      {"ordered events more than 126 ahead of the last acknowledged wait",
       [&] {
         // Sequences 0 to 125 may go while none is acknowledged, so 126 events leave and 200 - 126
         // = 74 stay queued however many packets are sent. Acknowledgements then move the limit
         // on, up to sequence 199.
         for (U32 n = 1; n <= 200; ++n) a->postTestEvent(NetEvent::GuaranteedOrdered, n);
         for (int i = 0; i < 10; ++i) a->checkPacketSend(true);
         deliver(aToB, b);
         EXPECT_EQ(b->eventArrivals.size(), 126u) << "sequences 0 to 125 while none is acknowledged";
         EXPECT_EQ(a->getOrderedSendQueueLength(), 74u);
         settle();
         EXPECT_EQ(b->eventArrivals.size(), 200u);
         EXPECT_EQ(a->getLastAckedEventSeq(), 199);
       }},
      {"a lost packet's events go again ahead of newer ones; its unguaranteed one is reported lost",
       [&] {
         a->postTestEvent(NetEvent::GuaranteedOrdered, 1);
         a->postTestEvent(NetEvent::GuaranteedOrdered, 2);
         a->postTestEvent(NetEvent::Unguaranteed, 3);
         a->postTestEvent(NetEvent::Guaranteed, 4);
         a->checkPacketSend(true);
         aToB.clear();  // lost
         a->postTestEvent(NetEvent::GuaranteedOrdered, 5);
         a->checkPacketSend(true);
         deliver(aToB, b);
         EXPECT_TRUE(b->eventArrivals.empty()) << "5 waits for 1 and 2";
         EXPECT_EQ(b->getWaitingReceiveCount(), 1u);
         b->checkPacketSend(true);
         deliver(bToA, a);  // a learns: the first packet lost, the second arrived
         // Just the unguaranteed event has met its fate. Events 1, 2 and 4 are queued again
         // without a notice, and 5 is held back until 1 and 2 are acknowledged.
         EXPECT_EQ(a->eventNotices, (std::vector<std::pair<U32, bool>>{{3, false}}));
         a->postTestEvent(NetEvent::GuaranteedOrdered, 6);
         a->checkPacketSend(true);
         deliver(aToB, b);
         // The unordered part of a packet comes first, so 4 leads. Then 1 and 2 fill the gap,
         // which releases the waiting 5, and 6 follows.
         EXPECT_EQ(numbers(b), (std::vector<U32>{4, 1, 2, 5, 6}));
       }},
      {"with sending off nothing is queued and the event is deleted",
       [&] {
         a->setSendingEvents(false);
         U32 destroyed = NetTestEvent::sDestroyed;
         EXPECT_FALSE(a->postTestEvent(NetEvent::GuaranteedOrdered, 1));
         EXPECT_FALSE(a->postTestEvent(NetEvent::Unguaranteed, 2));
         EXPECT_EQ(NetTestEvent::sDestroyed, destroyed + 2);
         EXPECT_EQ(a->getOrderedSendQueueLength() + a->getUnorderedSendQueueLength(), 0u);
         // A refused event must use up no sequence number. Otherwise the next ordered event would
         // leave a gap, and the peer would wait for it without end.
         EXPECT_EQ(a->getNextSendEventSeq(), 0);
         a->setSendingEvents(true);
         EXPECT_TRUE(a->postTestEvent(NetEvent::GuaranteedOrdered, 3));
         settle(2);
         EXPECT_EQ(numbers(b), std::vector<U32>{3});
       }},
      {"a wrong-direction event ends the section and keeps what was processed",
       [&] {
         a->postTestEvent(NetEvent::Guaranteed, 1);
         a->postTestEvent(NetEvent::GuaranteedOrdered, 2);
         a->postNetEvent(new NetTestServerEvent(3));
         a->checkPacketSend(true);
         deliver(aToB, b);
         // Event 1 was processed as it was read. The refused event ends the section before the
         // ordered event 2 is processed.
         EXPECT_EQ(numbers(b), std::vector<U32>{1});
         EXPECT_EQ(b->lastError, "Invalid Packet.");
         // The same class the other way is fine.
         b->postNetEvent(new NetTestServerEvent(4));
         b->checkPacketSend(true);
         deliver(bToA, a);
         EXPECT_EQ(numbers(a), std::vector<U32>{4});
         EXPECT_EQ(a->lastError, "");
       }},
      {"a client's ghost-always event is refused before anything is unpacked",
       [&] {
         // Its object exists on the client, so the event carries a whole
         // object update that a server must never make.
         auto* object = new SimpleNetObject;
         ASSERT_TRUE(object->registerObject());
         a->postNetEvent(new GhostAlwaysObjectEvent(S32(object->getId()), 7));
         a->checkPacketSend(true);
         deliver(aToB, b);
         EXPECT_EQ(b->lastError, "Invalid Packet.");
         EXPECT_EQ(b->getGhostAlwaysSaveCount(), 0u);
         object->deleteObject();
       }},
      {"a server's file request and a client's file chunk are refused",
       [&] {
         // Posted by the server end, though a request may travel from client to server alone. The
         // chunk below is the reverse case, posted by the client end.
         b->postNetEvent(new FileDownloadRequestEvent);
         b->checkPacketSend(true);
         deliver(bToA, a);
         EXPECT_EQ(a->lastError, "Invalid Packet.");
         a->postNetEvent(new FileChunkEvent(nullptr, 0));
         a->checkPacketSend(true);
         deliver(aToB, b);
         EXPECT_EQ(b->lastError, "Invalid Packet.");
       }},
      {"a second copy of a waiting sequence is dropped and later events still flow",
       [&] {
         // Writes an ordered section by hand, with no unordered events and an explicit number for
         // each event. A real sender would not produce the repeats and gaps needed here.
         auto section = [&](std::vector<std::pair<S32, U32>> events) {
           std::vector<U8> buffer(256, 0);
           BitStream s(buffer.data(), 256);
           s.writeFlag(false);
           for (auto [seq, number] : events) {
             s.writeFlag(true);
             s.writeFlag(false);
             s.writeInt(seq, 7);
             s.writeClassId(U32(NetTestEvent::dynClassRep.getClassId(0)), NetClassTypeEvent, 0);
             NetTestEvent(0, number).pack(b, &s);
           }
           s.writeFlag(false);
           buffer.resize(s.getPosition());
           return buffer;
         };
         // Sequence 0 is still missing, so the first event numbered 1 waits and the second, with
         // the same number, is dropped. When 0 arrives, 10 and 11 are processed, and 2 follows
         // normally with 13.
         b->readSection(section({{1, 11}, {1, 12}}));
         EXPECT_EQ(b->getWaitingReceiveCount(), 1u);
         b->readSection(section({{0, 10}}));
         b->readSection(section({{2, 13}}));
         EXPECT_EQ(numbers(b), (std::vector<U32>{10, 11, 13}));
         EXPECT_EQ(b->getNextRecvEventSeq(), 3);
         // 128 sequences ahead at most can wait.
         std::vector<std::pair<S32, U32>> many;
         // Adding 7, an odd step, modulo 128 visits each seven-bit number once before any repeats:
         // 4, 11, 18 and so on. With one number due next, at most 127 others can wait.
         for (S32 i = 0; i < 300; ++i) many.push_back({(i * 7 + 4) & 0x7F, U32(100 + i)});
         b->readSection(section(many));
         EXPECT_LE(b->getWaitingReceiveCount(), 127u);
       }},
      {"bad class id, short event",
       [&] {
         std::vector<U8> buffer(16, 0);
         BitStream s(buffer.data(), 16);
         s.writeFlag(true);
         // The largest id that fits in the field, with all its bits set, and one that no event
         // class has.
         s.writeInt(S32((1u << classBits) - 1), S32(classBits));
         buffer.resize(s.getPosition());
         b->readSection(buffer);
         // This text and the one for a wrong direction differ in a capital letter, so the
         // comparison also tells which check refused the packet.
         EXPECT_EQ(b->lastError, "Invalid packet.");

         a->postTestEvent(NetEvent::Guaranteed, 7);
         NetConnection::PacketNotify note;
         std::vector<U8> bytes = a->writeSection(&note);
         // The cut falls inside the event's 32-bit number. The class id is still readable, so the
         // failure shows while unpacking, and the half-read event must not be processed.
         bytes.resize(bytes.size() - 3);
         b->readSection(bytes);
         EXPECT_EQ(b->lastError, "Invalid packet.");
         EXPECT_TRUE(b->eventArrivals.empty());
       }},
      {"removal: arrived events made it, queued ones did not",
       [&] {
         a->postTestEvent(NetEvent::GuaranteedOrdered, 1);
         a->checkPacketSend(true);
         aToB.clear();
         a->postTestEvent(NetEvent::GuaranteedOrdered, 2);
         a->checkPacketSend(true);
         deliver(aToB, b);
         b->checkPacketSend(true);
         deliver(bToA, a);
         EXPECT_EQ(a->getWaitingAckCount(), 1u) << "2 arrived and waits for 1";
         a->postTestEvent(NetEvent::Guaranteed, 3);
         a->postTestEvent(NetEvent::GuaranteedOrdered, 4);
         a->checkPacketSend(true);  // in flight when the connection goes
         a->postTestEvent(NetEvent::Unguaranteed, 5);
         // Removal reports the packet in flight lost first, then the queues.
         a->unregisterObject();
         // Five notices for five events, so each was told once. Event 2 had been acknowledged and
         // was just waiting for 1, hence true. Events 1, 3 and 4 were in flight and 5 was queued,
         // hence false.
         std::vector<std::pair<U32, bool>> seen = a->eventNotices;
         std::map<U32, bool> fate(seen.begin(), seen.end());
         EXPECT_EQ(seen.size(), 5u);
         EXPECT_TRUE(fate[2]);
         EXPECT_FALSE(fate[1]);
         EXPECT_FALSE(fate[3]);
         EXPECT_FALSE(fate[4]);
         EXPECT_FALSE(fate[5]);
         // Already unregistered, so it is deleted directly. The null pointer tells the loop below
         // not to delete it again.
         delete a;
         a = nullptr;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pair();
    c.run();
    if (a) a->deleteObject();
    b->deleteObject();
    // Packets left over from this case must not reach the next pair, whose connections would take
    // them for their own.
    aToB.clear();
    bToA.clear();
  }
}

// Events 5 and 6 wait at b for four lost ones. A fresh connection that reads b's start block must
// hold the same two, or it could not continue from the packets that follow.
TEST_F(NetEvents, WaitingEventsSurviveTheRecordingStartBlock) {
  pair();
  for (U32 n = 1; n <= 4; ++n) a->postTestEvent(NetEvent::GuaranteedOrdered, n);
  a->checkPacketSend(true);
  aToB.clear();  // 1 to 4 lost
  a->postTestEvent(NetEvent::GuaranteedOrdered, 5);
  a->postTestEvent(NetEvent::GuaranteedOrdered, 6);
  a->checkPacketSend(true);
  deliver(aToB, b);
  ASSERT_EQ(b->getWaitingReceiveCount(), 2u);

  U8 buffer[256] = {};
  BitStream out(buffer, sizeof buffer);
  b->writeEventStartBlock(&out);
  Wire* copy = make<Wire>();
  BitStream in(buffer, S32(out.getPosition()));
  EXPECT_TRUE(copy->readEventStartBlock(&in));
  EXPECT_EQ(copy->getWaitingReceiveCount(), 2u);
  // The lost events, sent again, reach the copy: all six in order.
  b->checkPacketSend(true);
  deliver(bToA, a);
  NetConnection::PacketNotify note;
  // By now a knows that its first packet was lost and its second arrived, so this section holds 1
  // to 4 alone. Events 5 and 6 can come just from the start block.
  copy->readSection(a->writeSection(&note));
  EXPECT_EQ(copy->lastError, "");
  EXPECT_EQ(numbers(copy), (std::vector<U32>{1, 2, 3, 4, 5, 6}));
  copy->deleteObject();
  a->deleteObject();
  b->deleteObject();
}

TEST_F(NetEvents, ConnectionMessageReachesThePeersGhostHandler) {
  pair();
  b->sendConnectionMessage(5, 0x12345678, 4095);
  settle(1);
  ASSERT_EQ(a->ghostMessages.size(), 1u);
  EXPECT_EQ(a->ghostMessages[0], (std::vector<U32>{5, 0x12345678, 4095}));
  a->deleteObject();
  b->deleteObject();
}

// Events packed until the stream passes its size may run past the end of the
// buffer: that event must wait for the next packet whole, and the strings
// written after it must not be packed against its text.
TEST_F(NetEvents, AnEventPastThePacketsEndLeadsTheNextOneAndOneNoPacketHoldsEndsTheConnection) {
  pair();
  std::mt19937 rng(11);
  auto randomText = [&](size_t n) {
    std::string text;
    // Characters from '!' to 'z' from a fixed seed. Random texts share little with each other, so
    // packing one against the last saves hardly any room.
    for (size_t i = 0; i < n; ++i) text += char('!' + rng() % 90);
    return text;
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 24; ++i) texts.push_back(randomText(250));
  for (const std::string& text : texts) a->postNetEvent(new NetTestStringEvent(text.c_str()));
  int packets = 0;
  while (b->stringArrivals.size() < texts.size() && packets < 24) {
    ++packets;
    // Nominal size and write limit alike: the last event packed always
    // runs past the end.
    std::vector<U8> buffer(BitStream::MaxPacketSize, 0);
    // Each stream packs a string against the one before it, kept in such a buffer. Writer and
    // reader start empty and must hold the same text at each step.
    char written[256] = {}, read[256] = {};
    BitStream out(buffer.data(), S32(buffer.size()), S32(buffer.size()));
    out.setStringBuffer(written);
    NetConnection::PacketNotify note;
    a->writeEventSection(&out, &note);
    // The event that ran past the end was taken back and its error cleared with it, so the packet
    // itself is sound.
    ASSERT_FALSE(out.hasError()) << "packet " << packets;
    BitStream in(buffer.data(), S32(buffer.size()));
    in.setStringBuffer(read);
    const size_t before = b->stringArrivals.size();
    b->readEventSection(&in);
    ASSERT_STREQ(b->getLastError(), "") << "packet " << packets;
    ASSERT_GT(b->stringArrivals.size(), before) << "every packet carries something";
    // Reported by hand because no datagram was sent. It finishes the events of this packet, and
    // the one taken back leads the next section.
    a->eventsDelivered(&note);
    // Leaves before the check below, which would otherwise index one past the last text.
    if (b->stringArrivals.size() == texts.size()) break;
    // A string written after the section (as the ghost section might) is
    // packed against the last one the peer read, not the one taken back.
    std::vector<U8> tail(BitStream::MaxPacketSize, 0);
    char tailWritten[256] = {}, tailRead[256] = {};
    // Copies of both buffers as they stand after the section. The text written next is that of the
    // event taken back: had it stayed in the writer's buffer, the string would be packed against a
    // text that the reader does not have.
    memcpy(tailWritten, written, sizeof written);
    memcpy(tailRead, read, sizeof read);
    BitStream tailOut(tail.data(), S32(tail.size()));
    tailOut.setStringBuffer(tailWritten);
    tailOut.writeString(texts[b->stringArrivals.size()].c_str());
    BitStream tailIn(tail.data(), S32(tail.size()));
    tailIn.setStringBuffer(tailRead);
    char got[256] = {};
    tailIn.readString(got);
    EXPECT_EQ(std::string(got), texts[b->stringArrivals.size()]) << "packet " << packets;
  }
  EXPECT_EQ(b->stringArrivals, texts);
  EXPECT_GT(packets, 2);

  // A command of twenty long arguments fits no packet: the sender ends the
  // connection with the reason; the peer reads only whole packets.
  SimObjectPtr<Wire> sender = a;
  a->setTranslatesStrings(true);
  b->setTranslatesStrings(true);
  b->stringArrivals.clear();
  a->postNetEvent(new NetTestStringEvent("before"));
  NetStringHandle command("bigCommand");
  // A tagged string is the character 1 followed by the string's id in the global table as decimal
  // digits.
  std::string tag(1, '\x01');
  tag += std::to_string(command.getIndex());
  std::vector<std::string> args = {tag};
  for (int i = 1; i < RemoteCommandEvent::MaxArgs; ++i) args.push_back(randomText(255));
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  RemoteCommandEvent::sendRemoteCommand(a, S32(argv.size()), argv.data());
  a->postNetEvent(new NetTestStringEvent("after"));
  // The body uses a after the send, so sender is asked before each turn and a scheduled deletion
  // gets its chance in advanceTime at the end of one.
  for (int i = 0; i < 4 && sender; ++i) {
    a->checkPacketSend(true);
    deliver(aToB, b);
    EXPECT_STREQ(b->getLastError(), "");
    b->checkPacketSend(true);
    deliver(bToA, a);
    Sim::advanceTime(1);
  }
  EXPECT_FALSE(sender) << "the connection is gone";
  EXPECT_EQ(linesWith("RemoteCommandEvent is larger than a packet; connection dropped.").size(), 1u);
  EXPECT_EQ(b->stringArrivals, (std::vector<std::string>{"before"}));
  b->deleteObject();
}

// An ordered event is judged by the room of an empty event section: under
// steady unordered traffic one of 1.1 to 1.4 kB still goes (its packet
// leaves the unordered events to the next), and one that no empty section
// holds ends the connection with the reason instead of stalling the queue.
TEST_F(NetEvents, ALargeOrderedEventGoesUnderSteadyUnorderedTraffic) {
  // Prints the joined length of its seven text arguments, so the line shows whether the whole
  // command arrived and not just that one did.
  Con::evaluate("function serverCmdNevBig(%c, %a, %b, %d, %e, %f, %g, %h) {"
                "  echo(\"BIG\" SPC strlen(%a @ %b @ %d @ %e @ %f @ %g @ %h)); }");
  struct Case {
    U32 chars;  // raw bytes of text in the command's arguments
    bool fits;
  } cases[] = {{1100, true}, {1250, true}, {1400, true}, {1560, false}};
  // The agreed packet size is 1200 and the hard limit 1500. So 1100 fits normally, 1250 and 1400
  // go past the agreed size but still into the buffer, and 1560 fits nowhere.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    pair();
    a->setTranslatesStrings(true);
    b->setTranslatesStrings(true);
    // Lets both ends exchange their rates first, so the packet size of 1200 is in force before the
    // command is queued.
    settle(2);
    ASSERT_EQ(a->getCurRate().packetSize, 1200u) << "the rates are agreed";
    SimObjectPtr<Wire> sender = a;
    // The line counts below are for one case, so output of the earlier ones is dropped.
    capture.clear();

    // 'Z' has a long code, so the texts go as raw bytes.
    NetStringHandle command("NevBig");
    std::vector<std::string> args = {std::string(1, '\x01') + std::to_string(command.getIndex())};
    // Splits the text into arguments of at most 255 characters: 1100 gives four of 255 and one of
    // 80, and 1560 gives six of 255 and one of 30, which fills the seven parameters.
    for (U32 left = c.chars; left; left -= U32(args.back().size())) args.push_back(std::string(std::min(left, 255u), 'Z'));
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    RemoteCommandEvent::sendRemoteCommand(a, S32(argv.size()), argv.data());
    // Queued behind the command. It arrives just if the command does not block the ordered queue.
    a->postTestEvent(NetEvent::GuaranteedOrdered, 1);

    // About 450 bytes of unguaranteed events before every packet.
    U32 posted = 0;
    size_t largest = 0;
    for (int packet = 0; packet < 12 && sender; ++packet) {
      // Numbers from 1000 up keep these apart from the ordered event 1.
      for (int i = 0; i < 90; ++i) a->postTestEvent(NetEvent::Unguaranteed, 1000 + posted++);
      a->checkPacketSend(true);
      // Measured before deliver empties the queue. A datagram larger than the text proves that the
      // command was not spread over several packets.
      for (const std::vector<U8>& datagram : aToB) largest = std::max(largest, datagram.size());
      deliver(aToB, b);
      b->checkPacketSend(true);
      deliver(bToA, a);
      Sim::advanceTime(1);
    }
    if (c.fits) {
      ASSERT_TRUE(sender);
      EXPECT_EQ(linesWith("BIG"), (std::vector<std::string>{"0 BIG " + std::to_string(c.chars)}));
      EXPECT_GT(largest, size_t(c.chars)) << "the command went in one packet";
      size_t unordered = 0;
      bool orderedAfter = false;
      for (auto& e : b->eventArrivals) {
        unordered += e.first == NetEvent::Unguaranteed;
        orderedAfter |= e.first == NetEvent::GuaranteedOrdered && e.second == 1;
      }
      EXPECT_TRUE(orderedAfter) << "the ordered event behind it followed";
      // Unordered traffic keeps flowing: the packet that carried the
      // command only put its unordered events off to the next one.
      EXPECT_GE(unordered + 90, size_t(posted));
      // In the other branch the connection has deleted itself, so a is deleted here alone, while b
      // is left over in both.
      a->deleteObject();
    } else {
      EXPECT_FALSE(sender) << "the connection is dropped";
      EXPECT_EQ(linesWith("RemoteCommandEvent is larger than a packet; connection dropped.").size(), 1u);
      EXPECT_TRUE(linesWith("BIG").empty());
    }
    b->deleteObject();
    aToB.clear();
    bToA.clear();
  }
}

// A write that failed before the event section is no event's fault: the
// events stay queued and go in the next sound packet.
TEST_F(NetEvents, AnOverrunBeforeTheSectionIsNotBlamedOnAnEvent) {
  pair();
  SimObjectPtr<Wire> sender = a;
  a->postTestEvent(NetEvent::Guaranteed, 1);
  a->postTestEvent(NetEvent::GuaranteedOrdered, 2);
  std::vector<U8> buffer(BitStream::MaxPacketSize, 0);
  BitStream damaged(buffer.data(), 200, S32(buffer.size()));
  const U8 tooMuch[1600] = {};
  // One bit more than the 12000 that 1500 bytes hold, so the stream is in error before any event
  // is written.
  damaged.writeBits(12001, tooMuch);
  ASSERT_TRUE(damaged.hasError());
  NetConnection::PacketNotify note;
  a->writeEventSection(&damaged, &note);
  // No event was attached to the note, so both remain in their queues, as the lengths below
  // confirm.
  EXPECT_EQ(note.eventList, nullptr);
  EXPECT_TRUE(damaged.hasError()) << "the damage stays";
  // Gives a deletion scheduled by mistake the chance to run, so that the check of sender means
  // something.
  Sim::advanceTime(1);
  ASSERT_TRUE(sender) << "no event is blamed";
  EXPECT_EQ(a->getUnorderedSendQueueLength(), 1u);
  EXPECT_EQ(a->getOrderedSendQueueLength(), 1u);
  settle(2);
  std::vector<U32> got = numbers(b);
  // The unordered event may come before the ordered one. Just the arrival of both matters here, so
  // they are sorted.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<U32>{1, 2}));
  EXPECT_TRUE(linesWith("larger than a packet").empty());
  a->deleteObject();
  b->deleteObject();
}

TEST_F(NetEvents, CallbacksThatDeleteTheConnectionStopTheWalk) {
  Con::evaluate(
      "function NetTestConnection::onTestEvent(%this, %n) { echo(\"seen\" SPC %n); if (%n == 2) %this.delete(); }"
      "function NetTestConnection::onTestNotice(%this, %n, %ok) { echo(\"notice\" SPC %n); if (%n == 3) %this.delete(); }");
  // Arrivals: the second processed event deletes the receiver.
  pair();
  // Set on the receiver alone, so the sender's notices print nothing in this half of the test.
  b->eventCallbacks = true;
  a->postTestEvent(NetEvent::Guaranteed, 1);
  a->postTestEvent(NetEvent::Guaranteed, 2);
  for (U32 n = 3; n <= 5; ++n) a->postTestEvent(NetEvent::GuaranteedOrdered, n);
  a->checkPacketSend(true);
  // The id is kept because the pointer is useless once the script has deleted the connection.
  SimObjectId id = b->getId();
  deliver(aToB, b);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  // Events 1 and 2 are unordered and processed first. The deletion at 2 must keep the ordered
  // events 3 to 5 from being processed.
  EXPECT_EQ(linesWith("seen").size(), 2u);

  // Notices: the third delivered event deletes the sender.
  a->deleteObject();
  pair();
  a->eventCallbacks = true;
  for (U32 n = 1; n <= 5; ++n) a->postTestEvent(NetEvent::GuaranteedOrdered, n);
  a->checkPacketSend(true);
  deliver(aToB, b);
  id = a->getId();
  b->checkPacketSend(true);
  deliver(bToA, a);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  // The walk stops at the third; removal tells the two that arrived after it.
  EXPECT_EQ(linesWith("notice").size(), 5u);
  b->deleteObject();
}

//-----------------------------------------------------------------------------
// Golden bits from the Python writer

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  char b[8];
  for (unsigned char ch : text) {
    if (ch < 0x20 || ch == '"' || ch == '\\') {
      snprintf(b, sizeof b, "\\u%04x", ch);
      out += b;
    } else {
      out += char(ch);
    }
  }
  return out + "\"";
}

TEST_F(NetEvents, EventSectionsMatchThePythonWriter) {
  pair();
  const U32 bits = AbstractClassRep::getClassBitSize(NetClassGroupGame, NetClassTypeEvent);
  auto id = [](AbstractClassRep& rep) { return std::to_string(rep.getClassId(NetClassGroupGame)); };
  // Ids are looked up rather than written into the expected data, since they depend on which
  // classes are registered.
  const std::string test = id(NetTestEvent::dynClassRep), message = id(ConnectionMessageEvent::dynClassRep),
                    string = id(NetStringEvent::dynClassRep), simple = id(SimpleMessageEvent::dynClassRep);

  a->postTestEvent(NetEvent::Guaranteed, 7);
  a->postTestEvent(NetEvent::Unguaranteed, 0xCAFEBABE);
  a->sendConnectionMessage(5, 0x01020304, 1000);
  a->postNetEvent(new NetStringEvent(3, NetStringHandle("hello")));
  a->postNetEvent(new SimpleMessageEvent("hi there, peer"));
  NetConnection::PacketNotify first, second, third;
  std::vector<std::string> ours;
  std::vector<U8> bytes = a->writeSection(&first);
  ours.push_back(hexBytes(bytes.data(), U32(bytes.size())));
  // Kept for the peer to read at the end, since the next writeSection result replaces bytes.
  const std::vector<U8> firstBytes = bytes;
  // The first packet is lost after a newer one went out: its guaranteed
  // event goes again, its ordered events ahead of a newer one, which then
  // needs its own number.
  a->postTestEvent(NetEvent::GuaranteedOrdered, 11);
  a->writeSection(&second);
  // The sequences so far are 0 to 2 in the first packet and 3 for event 11. Events 7 and 0 to 2
  // are queued again, while the unguaranteed event is given up.
  a->eventsLost(&first);
  a->eventsDelivered(&second);
  a->postTestEvent(NetEvent::GuaranteedOrdered, 12);
  // Event 12 has sequence 4. As 3 has arrived and is not repeated, 4 does not follow directly on 2
  // and must carry its own number.
  bytes = a->writeSection(&third);
  ours.push_back(hexBytes(bytes.data(), U32(bytes.size())));
  // An empty section is two 0 flags.
  NetConnection::PacketNotify empty;
  bytes = b->writeSection(&empty);
  ours.push_back(hexBytes(bytes.data(), U32(bytes.size())));

  // Both cases share these three events. The decimal 16909060 is 0x01020304, since JSON has no
  // hexadecimal numbers.
  const std::string orderedHead = "{\"seq\": 0, \"id\": " + message +
                                  ", \"kind\": \"message\", \"sequence\": 16909060, \"message\": 5, \"ghosts\": 1000},"
                                  "{\"seq\": 1, \"id\": " + string +
                                  ", \"kind\": \"string\", \"slot\": 3, \"text\": \"hello\"},"
                                  "{\"seq\": 2, \"id\": " + simple +
                                  ", \"kind\": \"simple\", \"text\": \"hi there, peer\"}";
  std::string json = "{\"huffman\": \"" + huffmanCodeTable() + "\", \"cases\": [" +
                     "{\"events\": {\"classBits\": " + std::to_string(bits) + ", \"unordered\": [" +
                     "{\"id\": " + test + ", \"kind\": \"test\", \"type\": 1, \"number\": 7}," +
                     "{\"id\": " + test + ", \"kind\": \"test\", \"type\": 2, \"number\": 3405691582}]," +
                     "\"ordered\": [" + orderedHead + "]}}," +
                     "{\"events\": {\"classBits\": " + std::to_string(bits) + ", \"unordered\": [" +
                     "{\"id\": " + test + ", \"kind\": \"test\", \"type\": 1, \"number\": 7}], \"ordered\": [" +
                     orderedHead + ", {\"seq\": 4, \"id\": " + test +
                     ", \"kind\": \"test\", \"type\": 0, \"number\": 12}]}}," +
                     "{\"events\": {\"classBits\": " + std::to_string(bits) + ", \"unordered\": [], \"ordered\": []}}]}";
  EXPECT_EQ(runNetDriver("golden", json), ours);

  // The peer reads the first section: the message reaches its ghost
  // handler, the announcement its remote strings, the text the console.
  b->setTranslatesStrings(true);
  b->readSection(firstBytes);
  EXPECT_EQ(b->lastError, "");
  EXPECT_EQ(numbers(b), (std::vector<U32>{7, 0xCAFEBABE}));
  EXPECT_EQ(b->ghostMessages, (std::vector<std::vector<U32>>{{5, 0x01020304, 1000}}));
  EXPECT_STREQ(b->getStringTable()->lookupRemoteString(3).getString(), "hello");
  EXPECT_EQ(linesWith("Mapping string: hello to index: 3").size(), 1u);
  EXPECT_EQ(linesWith("RMSG " + std::to_string(b->getId()) + "  hi there, peer").size(), 1u);
  a->deleteObject();
  b->deleteObject();
}

TEST_F(NetEvents, PackStringMatchesThePythonWriterAndReadsBack) {
  pair();
  struct Case {
    const char* text;
    // Differs from the text in one row: a tag is sent as a slot number below 32, so 40 comes back
    // as 40 - 32 = 8.
    const char* back;  // what unpackString gives
    // The first two bits on the wire: 0 for empty, 1 for text, 2 for a tag and 3 for an integer.
    U32 kind;
  };
  // A number goes as an integer just if it reads back as the same text, so 012, +12 and -0 go as
  // text, as do numbers out of range. The tag literals are split because the hex escape would
  // otherwise swallow the digits.
  const Case cases[] = {
      {"", "", 0},
      {"12", "12", 3},
      {"012", "012", 1},
      {"+12", "+12", 1},
      {"-40000", "-40000", 3},
      {"-2147483648", "-2147483648", 1},
      {"2147483648", "2147483648", 1},
      {"2147483647", "2147483647", 3},
      {"-0", "-0", 1},
      {"300", "300", 3},
      {"\x01" "17", "\x01" "17", 2},
      {"\x01" "40", "\x01" "8", 2},
      {"a plain text", "a plain text", 1},
      {"99999999999999999999", "99999999999999999999", 1},
  };
  std::vector<std::string> ours;
  std::string json = "{\"huffman\": \"" + huffmanCodeTable() + "\", \"cases\": [";
  for (const Case& c : cases) {
    U8 buffer[300] = {};
    BitStream out(buffer, sizeof buffer);
    a->packString(&out, c.text);
    ours.push_back(hexBytes(buffer, out.getPosition()));
    json += std::string(&c == cases ? "" : ", ") + "{\"pack\": " + jsonText(c.text) + "}";
  }
  json += "]}";
  std::vector<std::string> python = runNetDriver("golden", json);
  ASSERT_EQ(python, ours);
  for (size_t i = 0; i < python.size(); ++i) {
    SCOPED_TRACE(cases[i].text);
    std::vector<U8> bytes;
    // Turns each pair of hex digits of the Python line back into a byte, so what is unpacked below
    // is the Python writer's output.
    for (size_t k = 0; k + 1 < python[i].size(); k += 2) bytes.push_back(U8(std::stoi(python[i].substr(k, 2), nullptr, 16)));
    bytes.push_back(0);
    BitStream in(bytes.data(), S32(bytes.size()));
    EXPECT_EQ(U32(in.readInt(2)), cases[i].kind);
    // A second stream over the same bytes, since reading the kind has already moved the first one
    // on and unpackString starts with the kind.
    BitStream again(bytes.data(), S32(bytes.size()));
    char text[1024];
    b->unpackString(&again, text);
    EXPECT_STREQ(text, cases[i].back);
  }
  // A damaged stream reads as an empty text.
  U8 one = 0x03;
  BitStream cut(&one, 1);
  // Filled beforehand, so an empty result shows that unpackString ended the text itself even
  // though the read failed.
  char text[1024] = "x";
  b->unpackString(&cut, text);
  EXPECT_STREQ(text, "");
  a->deleteObject();
  b->deleteObject();
}

//-----------------------------------------------------------------------------
// The connection string table

TEST_F(NetEvents, SlotsAreReusedLeastRecentlyUsedFirstAndRepeatsPostNothing) {
  pair();
  a->setTranslatesStrings(true);
  ConnectionStringTable* t = a->getStringTable();
  std::vector<NetStringHandle> s;
  for (int i = 0; i < 35; ++i) s.emplace_back(("text " + std::to_string(i)).c_str());
  // New strings take the free slots in order, and each one posts an announcement.
  for (U32 i = 0; i < 32; ++i) EXPECT_EQ(t->slotForString(s[i]), i);
  EXPECT_EQ(a->getOrderedSendQueueLength(), 32u);
  EXPECT_EQ(t->slotForString(s[32]), 0u) << "the 33rd takes slot 0 again";
  EXPECT_EQ(a->getOrderedSendQueueLength(), 33u) << "with a new announcement";
  bool onPeer = true;
  EXPECT_EQ(t->slotForString(s[1], &onPeer), 1u);
  // The slot is assigned, but nothing has been sent yet, so the peer can't know it.
  EXPECT_FALSE(onPeer);
  EXPECT_EQ(a->getOrderedSendQueueLength(), 33u) << "a repeat posts nothing";
  // Slot 0 was reused for s[32] and slot 1 was just asked for again, so 2 is now the one unused
  // for longest.
  EXPECT_EQ(t->slotForString(s[33]), 2u) << "slot 1 became the most recently used";
  // Here 0 means not found: s[0] has lost its slot, and slot 0 now belongs to s[32].
  EXPECT_EQ(t->lookupString(s[0]), 0u);
  EXPECT_EQ(t->lookupString(s[5]), 5u);
  EXPECT_EQ(gNetStringTable->getRefCount(s[0].getIndex()), 2u) << "ours and its queued announcement: the slot let go";

  // The peer learns each slot, in order; the sender sees them confirmed.
  b->setTranslatesStrings(true);
  settle();
  // Slot 0 was announced twice, first as text 0 and then as text 32. The announcements are
  // processed in order, so the later one stands.
  EXPECT_STREQ(b->getStringTable()->lookupRemoteString(0).getString(), "text 32");
  EXPECT_STREQ(b->getStringTable()->lookupRemoteString(2).getString(), "text 33");
  EXPECT_STREQ(b->getStringTable()->lookupRemoteString(5).getString(), "text 5");
  EXPECT_TRUE(t->slotForString(s[5], &onPeer) == 5 && onPeer);
  a->deleteObject();
  b->deleteObject();
}

TEST_F(NetEvents, LostAnnouncementIsSentAgainAndConfirmedOnlyOnArrival) {
  pair();
  a->setTranslatesStrings(true);
  b->setTranslatesStrings(true);
  NetStringHandle hello("hello");
  bool onPeer = true;
  U32 slot = a->getStringTable()->slotForString(hello, &onPeer);
  EXPECT_FALSE(onPeer);
  a->checkPacketSend(true);
  aToB.clear();  // lost
  // This packet carries no announcement. Its arrival lets the peer's next packet show that the one
  // before it was lost.
  a->checkPacketSend(true);
  deliver(aToB, b);
  b->checkPacketSend(true);
  deliver(bToA, a);
  // The peer has acknowledged a packet by now, but not the one with the announcement. Confirming
  // here would let a tag be sent that the peer can't resolve.
  EXPECT_FALSE(a->getStringTable()->isSlotConfirmed(slot));
  a->checkPacketSend(true);
  deliver(aToB, b);
  EXPECT_FALSE(a->getStringTable()->isSlotConfirmed(slot)) << "arrived, not yet acknowledged";
  b->checkPacketSend(true);
  deliver(bToA, a);
  EXPECT_TRUE(a->getStringTable()->isSlotConfirmed(slot));
  EXPECT_EQ(linesWith("Mapping string: hello to index: " + std::to_string(slot)).size(), 1u);

  // A tagged argument travels as its slot and reads back as the text.
  std::string tag(1, '\x01');
  tag += std::to_string(hello.getIndex());
  a->sendString(tag.c_str());
  a->sendString("-40000");
  // Not yet in the connection's table, so sending it must announce it first. The announcement has
  // to be processed before the string that uses its slot.
  NetStringHandle fresh("never sent before");
  std::string freshTag(1, '\x01');
  freshTag += std::to_string(fresh.getIndex());
  a->sendString(freshTag.c_str());
  settle(3);
  EXPECT_EQ(b->stringArrivals, (std::vector<std::string>{"tag hello", "-40000", "tag never sent before"}));
  // An id the global table does not hold announces nothing.
  for (const char* text : {"\x01" "99999", "\x01", "\x01" "-3", "\x01" "0"}) a->validateSendString(text);
  EXPECT_EQ(a->getOrderedSendQueueLength(), 0u);
  a->deleteObject();
  b->deleteObject();
}

// Ids in use in the global table whose text starts with the prefix.
U32 textsWithPrefix(const std::string& prefix) {
  U32 n = 0;
  for (U32 id = 1; id < gNetStringTable->getTableSize(); ++id) {
    const char* text = gNetStringTable->lookupString(id);
    if (text && std::string(text).rfind(prefix, 0) == 0) ++n;
  }
  return n;
}

TEST_F(NetEvents, APeersTextsLeaveTheGlobalTableWithTheConnection) {
  const size_t before = gNetStringTable->getTextStorageBytes();
  pair();
  a->setTranslatesStrings(true);
  b->setTranslatesStrings(true);
  for (int i = 0; i < 500; ++i) {
    std::string text = "peer text " + std::to_string(i) + std::string(100, 'x');
    // The handle is temporary, so afterwards just the slot and the queued announcement keep the
    // text alive.
    a->getStringTable()->slotForString(NetStringHandle(text.c_str()));
    if (i % 20 == 0) settle(1);
  }
  settle();
  // Makes the check after the deletion meaningful: texts are still held by the slots at this
  // point.
  EXPECT_GT(textsWithPrefix("peer text "), 0u);
  b->deleteObject();
  a->deleteObject();
  EXPECT_EQ(textsWithPrefix("peer text "), 0u);
  // Text bytes must go back as well as ids, so storage may not end above its size on entry.
  EXPECT_LE(gNetStringTable->getTextStorageBytes(), before);
}

TEST_F(NetEvents, RoundsOfNewTextsKeepTheStorageBoundedBySlotsAndEventsInFlight) {
  pair();
  a->setTranslatesStrings(true);
  b->setTranslatesStrings(true);
  const size_t base = gNetStringTable->getTextStorageBytes();
  const size_t textSize = 200;
  size_t most = 0;
  for (int round = 0; round < 20; ++round) {
    for (int i = 0; i < 500; ++i) {
      // The prefix is at most seven characters, as in "19/499 ", so with 190 more the text stays
      // below textSize and the limits below hold.
      std::string text = std::to_string(round) + "/" + std::to_string(i) + " " + std::string(textSize - 10, 'y');
      a->getStringTable()->slotForString(NetStringHandle(text.c_str()));
      a->checkPacketSend(true);
      deliver(aToB, b);
      b->checkPacketSend(true);
      deliver(bToA, a);
      // Taken after each exchange, since the peak falls between the rounds and not at their
      // settled ends.
      most = std::max(most, gNetStringTable->getTextStorageBytes());
    }
    settle();
    // 32 slots on each side once everything has arrived.
    EXPECT_LE(gNetStringTable->getTextStorageBytes(), base + 64 * (textSize + 1)) << "round " << round;
  }
  // Announcements in flight hold theirs as well.
  EXPECT_LE(most, base + (64 + 8) * (textSize + 1));
  a->deleteObject();
  b->deleteObject();
}

// Sets just the first and last slot, so the block must keep the positions of its entries, and an
// empty slot must read back as null rather than as an empty text.
TEST_F(NetEvents, RecordingFormOfTheRemoteStrings) {
  pair();
  b->setTranslatesStrings(true);
  b->getStringTable()->setRemoteString(0, NetStringHandle("zero"));
  b->getStringTable()->setRemoteString(31, NetStringHandle("last"));
  U8 buffer[600] = {};
  BitStream out(buffer, sizeof buffer);
  b->getStringTable()->writeDemoStartBlock(&out);
  a->setTranslatesStrings(true);
  BitStream in(buffer, S32(out.getPosition()));
  a->getStringTable()->readDemoStartBlock(&in);
  EXPECT_STREQ(a->getStringTable()->lookupRemoteString(0).getString(), "zero");
  EXPECT_STREQ(a->getStringTable()->lookupRemoteString(31).getString(), "last");
  EXPECT_EQ(a->getStringTable()->lookupRemoteString(5).getString(), nullptr);
  a->deleteObject();
  b->deleteObject();
}

TEST_F(NetEvents, StringHandlesCountTheirReferences) {
  U32 id;
  {
    NetStringHandle one("counted");
    id = one.getIndex();
    NetStringHandle two = one;
    EXPECT_EQ(gNetStringTable->getRefCount(id), 2u);
    // A handle made from an id counts as a reference just as a copied one does.
    NetStringHandle three(id);
    EXPECT_EQ(gNetStringTable->getRefCount(id), 3u);
    two = NetStringHandle();
    EXPECT_EQ(gNetStringTable->getRefCount(id), 2u);
    // An id that the table does not hold gives a null handle and takes no reference.
    EXPECT_TRUE(NetStringHandle(U32(999999)).isNull());
  }
  // When the block ends, the last references go, and the table must let go of the text at once.
  EXPECT_EQ(gNetStringTable->lookupString(id), nullptr);
}

//-----------------------------------------------------------------------------
// The message event and msg

TEST_F(NetEvents, MsgPrintsTheTextWithTheReceivingConnectionsId) {
  pair();
  callGlobal("msg", std::to_string(a->getId()).c_str(), "hello there");
  settle(1);
  EXPECT_EQ(linesWith("RMSG").size(), 1u);
  // The line names b, although msg was called with the id of a: the text is printed at the
  // receiving end.
  EXPECT_EQ(linesWith("RMSG " + std::to_string(b->getId()) + "  hello there").size(), 1u);

  // Not a connection: an error and nothing posted; unknown: nothing.
  SimObject* other = make<SimObject>();
  callGlobal("msg", std::to_string(other->getId()).c_str(), "x");
  EXPECT_EQ(linesWith("msg: ").size(), 1u);
  callGlobal("msg", "NoSuchObject", "x");
  // Earlier messages were acknowledged by settle, so a length of 0 shows that neither bad call
  // posted anything.
  EXPECT_EQ(a->getOrderedSendQueueLength(), 0u);
  other->deleteObject();
  a->deleteObject();
  b->deleteObject();
}

// Every event class a connection carries says which way it may travel; a
// new class must be placed here, so that nothing a client sends can make objects on a server.
TEST(NetEventDirections, EveryEventClassHasItsDirection) {
  const std::map<std::string, S32> expected = {
      {"ConnectionMessageEvent", NetEventDirAny},  // message 1 goes to the server, the rest to clients
      {"RemoteCommandEvent", NetEventDirAny},
      {"NetStringEvent", NetEventDirAny},
      {"SimpleMessageEvent", NetEventDirAny},
      {"GhostAlwaysObjectEvent", NetEventDirServerToClient},
      {"FileChunkEvent", NetEventDirServerToClient},
      {"FileDownloadRequestEvent", NetEventDirClientToServer},
      {"NetTestEvent", NetEventDirAny},
      {"NetTestServerEvent", NetEventDirServerToClient},
      {"NetTestStringEvent", NetEventDirAny},
  };
  std::set<std::string> seen;
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass()) {
    if (rep->getClassType() != NetClassTypeEvent || !(rep->getClassGroupMask() & NetClassGroupGameMask)) continue;
    auto it = expected.find(rep->getClassName());
    // An unlisted class fails the test but the walk goes on, so one run names all that are
    // missing.
    if (it == expected.end()) {
      ADD_FAILURE() << rep->getClassName() << " has no direction in this table";
      continue;
    }
    seen.insert(it->first);
    EXPECT_EQ(rep->getNetEventDir(), it->second) << rep->getClassName();
  }
  // Without this, a walk that found no classes at all would pass.
  EXPECT_TRUE(seen.count("GhostAlwaysObjectEvent"));
}

}  // namespace netEventTest
