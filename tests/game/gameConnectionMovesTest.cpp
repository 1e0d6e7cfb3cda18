// The move queues of a client/server pair with chosen packets lost, hostile
// game parts, and the control-object exchange over a whole connection.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/bitStream.h"
#include "game/gameWorldTest.h"
#include "platform/platform.h"
#include "sim/gameConnection.h"

using namespace corvex::test;

// A control object whose state is one byte and whose checksum is that byte.
class GameMovesTestObject : public GameBase {
  typedef GameBase Parent;

 public:
  DECLARE_CONOBJECT(GameMovesTestObject);
  // Travels in 8 bits, so only values from 0 to 255 arrive unchanged.
  U32 state = 0;
  // Ids of the moves run, in order. Ticks without a move leave no entry.
  std::vector<U32> processed;
  void processTick(const Move* move) override {
    Parent::processTick(move);
    if (move) processed.push_back(move->id);
  }
  // Using the state itself lets a test decide whether both ends agree just by setting one number.
  U32 getPacketDataChecksum(GameConnection*) override { return state; }
  void writePacketData(GameConnection*, BitStream* stream) override { stream->writeInt(S32(state), 8); }
  void readPacketData(GameConnection*, BitStream* stream) override { state = U32(stream->readInt(8)); }
};
IMPLEMENT_CO_NETOBJECT_V1(GameMovesTestObject);

namespace gameConnectionMovesTest {

typedef std::vector<U8> Packet;

// The game part alone, from one side's writer to the other side's reader.
Packet clientPart(GameConnection* c) {
  Packet buffer(1500, 0);
  BitStream s(buffer.data(), 1500);
  // Writing raises the send count of the moves it includes, so a caller that throws the result
  // away has simulated a lost packet.
  c->writeClientPacketPart(&s);
  buffer.resize(s.getPosition());
  return buffer;
}

// Takes the packet by value: the padding stays local, and the same packet can be delivered again
// as a duplicate.
void toServer(GameConnection* s, Packet p) {
  p.resize(p.size() + 8, 0);
  BitStream in(p.data(), S32(p.size()));
  s->readServerPacketPart(&in);
}

// The cases below are lambdas outside the class, so the base members they use are made public
// here.
class GameMoveQueues : public GameWorldTest {
 public:
  using GameWorldTest::own;
  using GameWorldTest::serverList;
  using GameWorldTest::clientList;
  GameConnection* clientSide() {
    auto* c = own<GameConnection>();
    c->setIsConnectionToServer();
    return c;
  }
  // A server-side connection in ClientGroup with a control object.
  GameConnection* serverSide(GameMovesTestObject** control = nullptr) {
    // Membership in ClientGroup and a control object are both set up here, so that server ticks
    // have moves to run and something to run them on. The optional argument hands the object back.
    auto* s = own<GameConnection>();
    Sim::getClientGroup()->addObject(s);
    auto* object = own<GameMovesTestObject>();
    s->setControlObject(object);
    if (control) *control = object;
    return s;
  }

};

TEST_F(GameMoveQueues, QueueEdgeCases) {
  struct Case {
    const char* name;
    std::function<void(GameMoveQueues*)> run;
  };
  const std::vector<Case> cases = {
      {"each move goes out four times, then the server skips the abandoned one",
       [](GameMoveQueues* t) {
         // Move 0 has used up its sends by the time move 1 exists, so the next packet starts at 1.
         // The acknowledgement is the next id expected, here 2, and move 0 is never run.
         GameConnection* c = t->clientSide();
         GameConnection* s = t->serverSide();
         c->collectMove(0);
         for (int i = 0; i < 4; ++i) clientPart(c);  // all lost
         EXPECT_EQ(c->getMoves()[0].sendCount, 4u);
         // Alone in the list it still goes out, as the last move.
         clientPart(c);
         EXPECT_EQ(c->getMoves()[0].sendCount, 5u);
         c->collectMove(0);
         toServer(s, clientPart(c));
         EXPECT_EQ(s->getLastMoveAck(), 2u);
         ASSERT_EQ(s->getMoves().size(), 1u);
         EXPECT_EQ(s->getMoves()[0].id, 1u);
       }},
      {"a packet repeating moves already received appends only the new ones",
       [](GameMoveQueues* t) {
         GameConnection* c = t->clientSide();
         GameConnection* s = t->serverSide();
         // The first packet holds moves 0 to 2 and the second 0 to 3, since nothing was
         // acknowledged in between. The server adds three, then one, then none.
         for (int i = 0; i < 3; ++i) c->collectMove(0);
         Packet first = clientPart(c);
         c->collectMove(0);
         Packet second = clientPart(c);
         toServer(s, first);
         toServer(s, second);
         toServer(s, first);  // a late duplicate
         EXPECT_EQ(s->getLastMoveAck(), 4u);
         ASSERT_EQ(s->getMoves().size(), 4u);
         for (U32 i = 0; i < 4; ++i) EXPECT_EQ(s->getMoves()[i].id, i);
       }},
      {"credit 30 with 40 queued: one tick runs 30, then one more per tick",
       [](GameMoveQueues* t) {
         GameMovesTestObject* car = nullptr;
         GameConnection* c = t->clientSide();
         GameConnection* s = t->serverSide(&car);
         for (int i = 0; i < 40; ++i) c->collectMove(0);
         // Unacknowledged, the first 30 go out four times before the rest.
         for (int i = 0; i < 5; ++i) toServer(s, clientPart(c));
         // The acknowledgement counts moves received, including those dropped for lack of room, so
         // the client will not send them again.
         EXPECT_EQ(s->getLastMoveAck(), 40u);
         EXPECT_EQ(s->getMoves().size(), 30u);  // the other 10 are dropped
         t->serverList.advanceServerTime(32);
         EXPECT_EQ(car->processed.size(), 30u);
         // The tick spends all 30 credits and then earns one.
         EXPECT_EQ(s->getMoveCredit(), 1u);
         for (int i = 0; i < 5; ++i) c->collectMove(0);
         c->clearMoves(0);
         // The server's acknowledgement lets the client drop what it holds.
         Packet down(64, 0);
         BitStream out(down.data(), 64);
         s->writeServerPacketPart(&out);
         BitStream in(down.data(), 64);
         c->readClientPacketPart(&in);
         // Moves 0 to 39 are released, leaving the five new ones, 40 to 44.
         EXPECT_EQ(c->getFirstMoveIndex(), 40u);
         toServer(s, clientPart(c));
         EXPECT_EQ(s->getMoves().size(), 5u);
         // One credit: one move runs and the list is cut to it.
         t->serverList.advanceServerTime(64);
         // 64 ms are two ticks. The first runs move 40 on the single credit and discards 41 to 44;
         // the second finds nothing to run.
         EXPECT_EQ(car->processed.size(), 31u);
         EXPECT_EQ(car->processed.back(), 40u);
         EXPECT_EQ(s->getMoves().size(), 0u);
         // Credit goes from 1 to 0 and back to 1 in the first tick, then to 2 in the idle one.
         EXPECT_EQ(s->getMoveCredit(), 2u);
       }},
      {"the client stops collecting above 45 queued moves",
       [](GameMoveQueues* t) {
         GameConnection* c = t->clientSide();
         for (int i = 0; i < 60; ++i) c->collectMove(0);
         // Collecting is refused once more than 45 are queued, so the 46th still gets in. The 14
         // refused attempts use up no ids.
         EXPECT_EQ(c->getMoves().size(), 46u);
         EXPECT_EQ(c->getMoves().back().id, 45u);
       }},
      {"backlog: 30 unacknowledged moves all applied freeze the client",
       [](GameMoveQueues* t) {
         GameConnection* c = t->clientSide();
         for (int i = 0; i < 30; ++i) c->collectMove(0);
         EXPECT_FALSE(c->isBacklogged());
         // 29 of the 30 moves are applied, so one is still left to run. The next call brings the
         // total to 30.
         c->clearMoves(29);
         EXPECT_FALSE(c->isBacklogged());
         c->clearMoves(1);
         EXPECT_TRUE(c->isBacklogged());
         // Nothing is left to apply, although all 30 moves still wait for an acknowledgement.
         EXPECT_FALSE(c->areMovesPending());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run(this);
    // Otherwise an earlier case's server connection would still be in ClientGroup and tick along
    // with the next one.
    deleteOwned();
  }
}

TEST_F(GameMoveQueues, HostileGameParts) {
  // An acknowledgement beyond the last move sent.
  GameConnection* c = clientSide();
  for (int i = 0; i < 3; ++i) c->collectMove(0);
  // With moves 0 to 2 collected, 3 is the highest valid acknowledgement. The values run from one
  // past it to the largest that still counts as ahead in signed 32-bit arithmetic.
  for (U32 ack : {4u, 1000u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(ack);
    U8 bytes[16] = {};
    BitStream out(bytes, sizeof bytes);
    out.write(ack);
    out.writeFlag(false);
    BitStream in(bytes, sizeof bytes);
    // Clears the message, so one left by the previous round cannot satisfy the check.
    c->setLastError("%s", "");
    c->readClientPacketPart(&in);
    EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
    // A rejected acknowledgement must not release moves.
    EXPECT_EQ(c->getMoves().size(), 3u);
  }
  // An older acknowledgement (ids wrap) changes nothing.
  {
    U8 bytes[16] = {};
    BitStream out(bytes, sizeof bytes);
    // Seen from first index 0 this is minus 1 as a signed difference, so it counts as old and not
    // as far ahead.
    out.write(0xFFFFFFFFu);
    out.writeFlag(false);
    BitStream in(bytes, sizeof bytes);
    c->setLastError("%s", "");
    c->readClientPacketPart(&in);
    EXPECT_STREQ(NetConnection::getLastError(), "");
    EXPECT_EQ(c->getFirstMoveIndex(), 0u);
    EXPECT_EQ(c->getMoves().size(), 3u);
  }
  // A control-object index that names no ghost.
  c->setGhostTo(true);
  U8 bytes[16] = {};
  BitStream out(bytes, sizeof bytes);
  // A valid acknowledgement, so the error can come only from the index that follows.
  out.write(U32(0));
  out.writeFlag(true);
  // The first flag announces control-object data, the second that a ghost index and full state
  // follow.
  out.writeFlag(true);
  out.writeInt(7, 12);
  BitStream in(bytes, sizeof bytes);
  c->setLastError("%s", "");
  c->readClientPacketPart(&in);
  EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
  EXPECT_EQ(c->getControlObject(), nullptr);

  // 100 packets of 31 moves between two server ticks keep at most 30.
  GameMovesTestObject* car = nullptr;
  GameConnection* s = serverSide(&car);
  // Each packet continues where the last one ended: ids 0 to 30, then 31 to 61, and so on.
  for (U32 p = 0; p < 100; ++p) {
    Packet buffer(1500, 0);
    BitStream w(buffer.data(), 1500);
    w.write(U32(0));
    w.write(U32(p * 31));
    // 31 is the largest count that fits in 5 bits.
    w.writeInt(31, 5);
    for (int i = 0; i < 31; ++i) NullMove.pack(&w);
    buffer.resize(w.getPosition());
    toServer(s, buffer);
  }
  // 100 times 31. The acknowledgement keeps up with what arrived even though the queue does not.
  EXPECT_EQ(s->getLastMoveAck(), 3100u);
  EXPECT_EQ(s->getMoves().size(), 30u);
  serverList.advanceServerTime(32);
  EXPECT_EQ(car->processed.size(), 30u);
  // The oldest 30 moves, ids 0 to 29, are the ones kept; later arrivals are dropped.
  EXPECT_EQ(car->processed.back(), 29u);
}

// Both ends of a real connection in process, packets through queues.
struct GameWire : GameConnection {
  std::deque<Packet>* out = nullptr;
  // Stays empty as long as neither end reports a connection error.
  std::string lastError;
  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  void connectionError(const char* error) override { lastError = error; }
};

TEST_F(GameMoveQueues, ControlObjectStateFollowsTheChecksums) {
  Con::evaluate("function GameConnection::initialControlSet(%this) { echo(\"INITIAL CONTROL\"); }");
  std::deque<Packet> sToC, cToS;
  auto* s = own<GameWire>();
  auto* c = own<GameWire>();
  Sim::getRootGroup()->addObject(s);
  c->setIsConnectionToServer();
  NetConnection::setConnectionToServer(c);
  s->out = &sToC;
  c->out = &cToS;
  s->setGhostFrom(true);
  c->setGhostTo(true);
  auto* car = own<GameMovesTestObject>();
  Sim::getRootGroup()->addObject(car);
  // A client without a control object also sends checksum 0, so the server sees no difference and
  // sends no state. This is what keeps the control object null in the first half.
  car->state = 0;
  s->setControlObject(car);
  s->activateGhosting();
  auto deliver = [](std::deque<Packet>& q, GameWire* to) {
    while (!q.empty()) {
      Packet p = q.front();
      q.pop_front();
      BitStream in(p.data(), S32(p.size()));
      to->processRawPacket(&in);
    }
  };
  // In each round the server's packet goes down before the client's goes up, so the client's
  // packet can already acknowledge it.
  auto settle = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      NetObject::flushDirtyObjects();
      s->checkPacketSend(true);
      deliver(sToC, c);
      c->checkPacketSend(true);
      deliver(cToS, s);
    }
  };
  settle(8);
  // The server names the control object by its ghost index, so the object has to be ghosted before
  // its state can be sent.
  ASSERT_GE(s->getGhostIndex(car), 0);
  // Equal checksums (both 0): flag, flag clear, then 96 zero bits.
  U8 bytes[32];
  // A nonzero fill proves that the zero bits read back were written and not merely left over.
  memset(bytes, 0xAA, sizeof bytes);
  BitStream out(bytes, sizeof bytes);
  s->writeServerPacketPart(&out);
  // 32 bits of acknowledgement, two flags and three zero words make 130 bits.
  EXPECT_EQ(out.getBitPosition(), 32 + 2 + 96);
  BitStream in(bytes, sizeof bytes);
  in.readInt(32);
  EXPECT_TRUE(in.readFlag());
  EXPECT_FALSE(in.readFlag());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(in.readInt(32), 0);
  EXPECT_EQ(c->getControlObject(), nullptr);

  // A state the client has not seen: the ghost becomes its control object.
  car->state = 77;
  settle(3);
  auto* ghost = dynamic_cast<GameMovesTestObject*>(c->getControlObject());
  ASSERT_NE(ghost, nullptr);
  // Both ends share one process; this rules out that the client was given the server's own object.
  EXPECT_TRUE(ghost->isClientObject());
  EXPECT_EQ(ghost->state, 77u);
  // Further packets in the same three rounds must not raise the callback again.
  EXPECT_EQ(linesWith("INITIAL CONTROL").size(), 1u);
  EXPECT_EQ(c->lastError, "");
  EXPECT_EQ(s->lastError, "");

  // Moves collected on the client reach the server's object once each.
  for (int tick = 0; tick < 10; ++tick) {
    // The client collects first, the packets cross, and only then does the server tick, so each
    // new move can be there when the server wants it.
    clientList.advanceClientTime(32);
    settle(1);
    serverList.advanceServerTime(32);
  }
  ASSERT_FALSE(car->processed.empty());
  // Ids from 0 without gaps or repeats, although moves are resent until acknowledged.
  for (size_t i = 0; i < car->processed.size(); ++i) EXPECT_EQ(car->processed[i], U32(i));
  // The client runs its moves on the ghost ahead of the server, so the ghost may have run more but
  // not fewer.
  EXPECT_GE(ghost->processed.size(), car->processed.size());
}

}  // namespace gameConnectionMovesTest
