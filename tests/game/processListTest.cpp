// Process lists and game objects: the tick arithmetic of both lists as one
// table, the ordering pass against a plain-vector model on random graphs with
// cycles, control-object callbacks, and objects or connections deleted from
// inside a tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "sim/gameBase.h"
#include "sim/gameConnection.h"
#include "sim/processList.h"

using namespace corvex::test;

namespace processListTest {

// Drives server and client process lists with recording objects, then checks which objects ran, in
// what order and with which time or move. Every Recorder appends to the shared gLog, which a test
// reads after advancing a list. Objects join a list when they register, so the two global list
// pointers must already aim at the test's own lists by then, and the objects must be gone before
// those lists are destroyed. The ordering tests set waits between objects, run the pass and
// compare the walk of the list with the expected order.
std::vector<std::string> gLog;

// Records each call with its name; an optional hook runs inside processTick.
struct Recorder : GameBase {
  std::string tag;
  std::function<void(Recorder*, const Move*)> onTick;
  void processTick(const Move* move) override {
    GameBase::processTick(move);
    gLog.push_back(tag + (move ? " move " + std::to_string(move->id) : " tick"));
    // The hook runs last because it may delete this very object: the tick is already logged by
    // then, and no member is touched after it returns.
    if (onTick) onTick(this, move);
  }
  void interpolateTick(F32 delta) override {
    GameBase::interpolateTick(delta);
    // The fraction of a tick is logged in 32nds, so a frame that ends 14 ms short of the next tick
    // reads as 14/32.
    gLog.push_back(tag + " interp " + std::to_string(S32(delta * 32.0f)) + "/32");
  }
  void advanceTime(F32 seconds) override { gLog.push_back(tag + " advance " + std::to_string(S32(seconds * 1000))); }
};

class ProcessLists : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gLog.clear();
    gServerProcessList = &server;
    gClientProcessList = &client;
  }
  // Objects are deleted while the fixture's lists are alive and the globals still point at them;
  // the previous pointers come back last.
  void TearDown() override {
    for (SimObjectPtr<SimObject>& o : made)
      if (o) o->deleteObject();
    NetConnection::setConnectionToServer(nullptr);
    SimTest::TearDown();
    gServerProcessList = savedServer;
    gClientProcessList = savedClient;
  }
  // The ghost flag has to be set before registerObject, since registration is when the object
  // joins a list and the flag picks which: ghosts go to the client list, the others to the server
  // list.
  Recorder* recorder(const char* tag, bool ghost = false) {
    auto* r = new Recorder;
    r->tag = tag;
    if (ghost) r->setNetFlags(r->getNetFlags() | NetObject::IsGhost);
    EXPECT_TRUE(r->registerObject());
    made.emplace_back(r);
    return r;
  }
  std::vector<GameBase*> order(ProcessList& list) {
    std::vector<GameBase*> out;
    for (GameBase* o = list.first(); o; o = list.next(o)) out.push_back(o);
    return out;
  }
  // A client connection to the server with n moves collected and m of them
  // applied locally.
  GameConnection* serverConnection(U32 collected, U32 applied) {
    auto* c = make<GameConnection>();
    made.emplace_back(c);
    c->setIsConnectionToServer();
    NetConnection::setConnectionToServer(c);
    // Moves are numbered from 0, so after five calls a hook can pick any of ids 0 to 4.
    for (U32 i = 0; i < collected; ++i) c->collectMove(0);
    c->clearMoves(applied);
    return c;
  }

  // These pointers turn null when their object is deleted, so a test may delete objects itself and
  // TearDown handles only what is left.
  std::vector<SimObjectPtr<SimObject>> made;
  ProcessList server{true};
  ProcessList client{false};
  // Both initialisers run while the fixture is constructed, before SetUp replaces the globals, so
  // they hold the earlier values.
  ProcessList* savedServer = gServerProcessList;
  ProcessList* savedClient = gClientProcessList;
};

TEST_F(ProcessLists, TickArithmeticOfBothLists) {
  // Frames are fed in turn, in milliseconds, and all expectations describe the state after the
  // last one. The result is true when that frame ran at least one tick.
  struct Case {
    const char* name;
    bool serverSide;
    std::vector<U32> frames;
    bool backlogged;
    U32 lastTick, lastTime, lastDelta;
    bool result;
    std::vector<std::string> log;  // of the last frame
  };
  // A tick is 32 ms. The server rounds time down: 100 ms gives tick 96, and 28 ms more reaches 128
  // for one further tick. The client rounds up and keeps the gap as its delta: 40 + 10 = 50 ms
  // gives tick 64 and delta 14. If the previous frame left a non-zero delta, a client tick is
  // preceded by an interpolation to 0. When backlogged, time and tick still move on, to 70 and 96,
  // but the delta is 0 instead of 26 and nothing is called.
  const std::vector<Case> cases = {
      {"server 31 ms rounds down", true, {31}, false, 0, 31, 0, false, {}},
      {"server 100 ms runs three ticks", true, {100}, false, 96, 100, 0, true, {"a tick", "a tick", "a tick"}},
      {"server remainder counts next frame", true, {100, 28}, false, 128, 128, 0, true, {"a tick"}},
      {"client 31 ms rounds up", false, {31}, false, 32, 31, 1, true, {"a tick", "a interp 1/32", "a advance 31"}},
      {"client frame on a boundary", false, {31, 33}, false, 64, 64, 0, true,
       {"a interp 0/32", "a tick", "a interp 0/32", "a advance 33"}},
      {"client between ticks", false, {40, 10}, false, 64, 50, 14, false, {"a interp 14/32", "a advance 10"}},
      {"client backlogged freezes", false, {70}, true, 96, 70, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessList serverList(true), clientList(false);
    // Set before the recorder is made, so that it joins this case's fresh list, whose clock starts
    // at 0.
    gServerProcessList = &serverList;
    gClientProcessList = &clientList;
    Recorder* a = recorder("a", !c.serverSide);
    GameConnection* connection = c.backlogged ? serverConnection(30, 30) : nullptr;
    if (connection) {
      ASSERT_TRUE(connection->isBacklogged());
    }
    ProcessList& list = c.serverSide ? serverList : clientList;
    bool result = false;
    for (U32 ms : c.frames) {
      gLog.clear();
      result = c.serverSide ? list.advanceServerTime(ms) : list.advanceClientTime(ms);
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(list.getLastTick(), c.lastTick);
    EXPECT_EQ(list.getLastTime(), c.lastTime);
    EXPECT_EQ(list.getLastDelta(), c.lastDelta);
    EXPECT_EQ(gLog, c.log);
    // Deleted here because both lists are locals of this round and would be gone by the time
    // TearDown ran.
    a->deleteObject();
    if (connection) connection->deleteObject();
  }
}

TEST_F(ProcessLists, ObjectsJoinTheirListAndLeaveOnRemoval) {
  Recorder* s1 = recorder("s1");
  Recorder* g1 = recorder("g1", true);
  Recorder* s2 = recorder("s2");
  EXPECT_EQ(order(server), (std::vector<GameBase*>{s1, s2}));
  EXPECT_EQ(order(client), (std::vector<GameBase*>{g1}));
  EXPECT_TRUE(s1->isServerObject());
  EXPECT_TRUE(g1->isClientObject());
  EXPECT_EQ(s1->getType() & GameBaseObjectType, GameBaseObjectType);
  EXPECT_TRUE(s1->isGhostable());
  s1->deleteObject();
  EXPECT_EQ(order(server), (std::vector<GameBase*>{s2}));
  // An object that never registered is in no list and unlinks harmlessly.
  { Recorder loose; }
  // processAfter both ways round: the older wait is dropped.
  s1 = recorder("s1");
  s2->processAfter(s1);
  EXPECT_TRUE(server.isDirty());
  // This drops the wait of s2 on s1. Had both waits stayed, the pass would start at s2, pull s1
  // ahead of it and give s1, s2 instead of the order expected below.
  s1->processAfter(s2);
  EXPECT_EQ(s2->getProcessAfter(), nullptr);
  EXPECT_EQ(s1->getProcessAfter(), s2);
  // Setting a wait only marks the list dirty; the reordering happens when a tick runs, which 32 ms
  // is just enough for.
  server.advanceServerTime(32);
  EXPECT_EQ(order(server), (std::vector<GameBase*>{s2, s1}));
  EXPECT_FALSE(server.isDirty());
  // Deleting the awaited object empties the reference.
  s2->deleteObject();
  EXPECT_EQ(s1->getProcessAfter(), nullptr);
}

// The ordering pass as written with vectors: each object's chain of waits is
// pulled ahead of it until an object already placed in this pass.
std::vector<int> modelOrder(const std::vector<int>& start, const std::map<int, int>& after) {
  std::vector<int> pending = start, out;
  // Ids run from 1 to n, so slot 0 stays unused.
  std::vector<bool> placed(start.size() + 1, false);
  while (!pending.empty()) {
    int p = pending.front();
    pending.erase(pending.begin());
    placed[p] = true;
    std::vector<int> chain = {p};
    // Follows the waits from the newest front of the chain. With 1 after 2, 2 after 3 and 3 after
    // 1, the chain grows from 1 to 2, 1 to 3, 2, 1 and stops there, as 1 is already placed. That
    // check is what ends a cycle.
    for (auto it = after.find(p); it != after.end() && !placed[it->second]; it = after.find(chain.front())) {
      int a = it->second;
      placed[a] = true;
      // The find must succeed: an id leaves pending exactly when it is marked placed, and this one
      // was not placed yet.
      pending.erase(std::find(pending.begin(), pending.end(), a));
      chain.insert(chain.begin(), a);
    }
    out.insert(out.end(), chain.begin(), chain.end());
  }
  return out;
}

TEST_F(ProcessLists, OrderingMatchesTheModelOnRandomGraphsWithCycles) {
  // A fixed seed with plain modulo draws gives the same graphs on every standard library, so a
  // failing round can be repeated.
  std::mt19937 rng(75);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    int n = 1 + int(rng() % 12);
    std::vector<Recorder*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(recorder(std::to_string(i + 1).c_str()));
    std::map<int, int> after;
    for (int i = 0; i < n; ++i) {
      if (rng() % 3 == 0) continue;
      int target = int(rng() % n);
      if (target == i) continue;
      objects[i]->processAfter(objects[target]);
    }
    // Some awaited objects vanish before the pass.
    if (n > 3 && rng() % 4 == 0) {
      Recorder* gone = objects[rng() % n];
      // Taken out of objects first, so the clean-up at the end of the round does not delete it a
      // second time.
      objects.erase(std::find(objects.begin(), objects.end(), gone));
      gone->deleteObject();
    }
    std::map<GameBase*, int> ids;
    std::vector<int> start;
    for (GameBase* o : order(server)) {
      // The right side is evaluated before ids[o] is inserted, so numbering starts at 1. Ids
      // follow list order without gaps, even after a deletion, which modelOrder needs and which
      // makes start already sorted.
      ids[o] = int(ids.size()) + 1;
      start.push_back(ids[o]);
    }
    // Waits are read back from the objects rather than noted when drawn, because processAfter can
    // drop an opposite wait and a deletion empties references.
    for (GameBase* o : order(server))
      if (GameBase* a = o->getProcessAfter()) after[ids[o]] = ids[a];

    server.orderList();
    std::vector<int> got;
    for (GameBase* o : order(server)) got.push_back(ids[o]);
    EXPECT_EQ(got, modelOrder(start, after));
    // Every object once, and each after its target unless its chain loops.
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, start);
    for (auto [obj, target] : after) {
      bool loops = false;
      std::vector<int> seen = {obj};
      // Walks on from the target and stops at the first repeated id. A chain that merely runs into
      // a cycle counts as looping too: with 1 after 2, 2 after 3 and 3 after 2, the wait of 1 is
      // skipped as well.
      for (auto it = after.find(target); it != after.end(); it = after.find(it->second)) {
        if (std::find(seen.begin(), seen.end(), it->second) != seen.end() || it->second == target) {
          loops = true;
          break;
        }
        seen.push_back(it->second);
      }
      if (target == obj || loops) continue;
      auto pos = [&](int id) { return std::find(got.begin(), got.end(), id) - got.begin(); };
      EXPECT_LT(pos(target), pos(obj)) << obj << " after " << target;
    }
    // All rounds share one server list, so it has to be emptied before the next graph is built.
    for (Recorder* o : objects) o->deleteObject();
  }
}

// No two of these waits are direct opposites, so processAfter keeps all three and the pass itself
// must break the cycle. Starting at a, it pulls b and then c ahead, and stops because c waits on
// a.
TEST_F(ProcessLists, ThreeWayCycleIsPlacedOnce) {
  Recorder* a = recorder("a");
  Recorder* b = recorder("b");
  Recorder* c = recorder("c");
  a->processAfter(b);
  b->processAfter(c);
  c->processAfter(a);
  server.advanceServerTime(32);
  EXPECT_EQ(gLog, (std::vector<std::string>{"c tick", "b tick", "a tick"}));
}

TEST_F(ProcessLists, ControlObjectGetsMovesUntilItChangesHands) {
  GameConnection* connection = serverConnection(5, 0);
  Recorder* car = recorder("car", true);
  connection->setControlObject(car);
  car->onTick = [&](Recorder*, const Move* m) {
    if (m && m->id == 1) connection->setControlObject(nullptr);
  };
  client.advanceClientTime(32);
  // Move 0 and move 1 ran; the new move of this tick and the rest did not.
  EXPECT_EQ(gLog[0], "car move 0");
  EXPECT_EQ(gLog[1], "car move 1");
  EXPECT_EQ(connection->getLastClientMove(), 2u);
  // Five moves collected beforehand plus one from this tick; giving up control discards none of
  // them.
  EXPECT_EQ(connection->getMoves().size(), 6u);
}

TEST_F(ProcessLists, SetControlRaisesZeroThenOneOnGhostsOnly) {
  Con::evaluate("function GameBase::setControl(%this, %on) { echo(\"SETCONTROL\" SPC %this.getName() SPC %on); }");
  auto* a = make<GameConnection>();
  auto* b = make<GameConnection>();
  made.emplace_back(a);
  Recorder* ghost = recorder("ghost", true);
  ghost->assignName("g");
  Recorder* authoritative = recorder("server");

  a->setControlObject(ghost);
  b->setControlObject(ghost);
  // An object has one controller at a time, so b taking the ghost empties a's reference.
  EXPECT_EQ(a->getControlObject(), nullptr);
  EXPECT_EQ(b->getControlObject(), ghost);
  EXPECT_EQ(ghost->getControllingClient(), b);
  a->setControlObject(authoritative);
  EXPECT_EQ(authoritative->getControllingClient(), a);
  // The first line comes from a taking the ghost, the other two from its passing to b: released,
  // then taken. The non-ghost object adds no line.
  EXPECT_EQ(linesWith("SETCONTROL"),
            (std::vector<std::string>{"0 SETCONTROL g 1", "0 SETCONTROL g 0", "0 SETCONTROL g 1"}));
  // The script methods: a non-game object is refused.
  EXPECT_EQ(call(b, "setControlObject", "ServerGroup"), "0");
  EXPECT_EQ(call(b, "getControlObject"), std::to_string(ghost->getId()));
  // Removing the connection clears its object's controller.
  b->deleteObject();
  EXPECT_EQ(ghost->getControllingClient(), nullptr);
}

TEST_F(ProcessLists, DeletionInsideATickIsSafe) {
  // An ordinary object deleting itself and the next one.
  Recorder* first = recorder("first");
  Recorder* second = recorder("second");
  Recorder* third = recorder("third");
  first->onTick = [&](Recorder* self, const Move*) {
    second->deleteObject();
    self->deleteObject();
  };
  // 64 ms is two server ticks. In the first, second is deleted before its turn and never logs,
  // while the walk still reaches third.
  server.advanceServerTime(64);
  EXPECT_EQ(gLog, (std::vector<std::string>{"first tick", "third tick", "third tick"}));
  third->deleteObject();

  // A control object deleting itself, then one deleting its connection.
  for (bool killConnection : {false, true}) {
    SCOPED_TRACE(killConnection);
    gLog.clear();
    GameConnection* connection = serverConnection(4, 0);
    Recorder* car = recorder("car", true);
    Recorder* after = recorder("after", true);
    connection->setControlObject(car);
    car->onTick = [&](Recorder* self, const Move* m) {
      // Acts on move 1 with later moves still waiting, so the checks below can tell whether the
      // move loop stopped at once and the rest of the list still ran.
      if (!m || m->id != 1) return;
      if (killConnection) connection->deleteObject();
      else self->deleteObject();
    };
    client.advanceClientTime(32);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "car move 1"), 1);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "car move 2"), 0);
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "after tick"), 1);
    // Removes whichever of the pair survived, so the next round starts with neither left over.
    if (killConnection) car->deleteObject();
    else connection->deleteObject();
    after->deleteObject();
  }
}

}  // namespace processListTest
