// Network objects and ghosting between in-process connections: the ghost
// array against a model at every step, a seeded lossy reordering channel
// after which the client's ghosts equal the server's objects, and the edge
// cases of the ghost section, the connection messages and ghost-always
// objects as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "net/netTestConnection.h"
#include "net/netTestGhost.h"
#include "net/netWire.h"
#include "platform/platform.h"
#include "sim/connectionProtocol.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"
#include "sim/netStringTable.h"
#include "sim/simpleNetObject.h"

using namespace corvex::test;

namespace netGhostTest {

using netWire::Channel;
using netWire::Wire;
using netWire::deliver;

// A scope object that puts exactly the listed objects in scope.
struct Scope : NetObject {
  std::set<NetObject*> members;
  void onCameraScopeQuery(NetConnection* connection, CameraScopeQuery*) override {
    for (NetObject* o : members) connection->putInScope(o);
  }
};

class NetGhosts : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!gNetStringTable) NetStringTable::create();
    Platform::resetVirtualMilliseconds();
  }
  // Server (s) ghosting to client (c) over two channels.
  void TearDown() override {
    // Connections and loose objects are in no group: delete them here.
    for (SimObjectPtr<SimObject>& p : owned)
      if (p) p->deleteObject();
    SimTest::TearDown();
  }
  void pair() {
    s = makeGhost<Wire>();
    c = makeGhost<Wire>();
    c->setIsConnectionToServer();
    s->out = &sToC;
    c->out = &cToS;
    s->setGhostFrom(true);
    c->setGhostTo(true);
  }
  void settle(int rounds = 10) {
    for (int i = 0; i < rounds; ++i) {
      NetObject::flushDirtyObjects();
      s->checkPacketSend(true);
      deliver(sToC, c);
      c->checkPacketSend(true);
      deliver(cToS, s);
    }
  }
  // A registered object in the root group, where the default scope query
  // finds it.
  template <typename T>
  T* makeGhost() {
    T* object = make<T>();
    Sim::getRootGroup()->addObject(object);
    owned.emplace_back(object);
    return object;
  }
  std::vector<SimObjectPtr<SimObject>> owned;
  Wire* s = nullptr;
  Wire* c = nullptr;
  Channel sToC, cToS;
};

// The three parts of the array hold exactly the records in those states.
void checkArray(const NetConnection* conn) {
  GhostInfo* const* array = conn->getGhostArray();
  U32 zero = conn->getGhostZeroUpdateIndex(), free = conn->getGhostFreeIndex();
  ASSERT_LE(zero, free);
  std::vector<bool> seen(NetConnection::MaxGhostCount, false);
  for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
    const GhostInfo* g = array[i];
    ASSERT_EQ(g->arrayIndex, i) << "array index equals position";
    ASSERT_FALSE(seen[g->index]) << "a record twice in the array";
    seen[g->index] = true;
    if (i < zero) {
      ASSERT_NE(g->updateMask, 0u) << "record " << g->index << " below the zero-update index has nothing to send";
    } else if (i < free) {
      ASSERT_EQ(g->updateMask, 0u) << "record " << g->index << " in the zero part has updates";
      ASSERT_NE(g->flags, 0u);
    } else {
      ASSERT_EQ(g->obj, nullptr) << "free record holds an object";
      ASSERT_EQ(g->flags, 0u);
    }
  }
}

//-----------------------------------------------------------------------------
// The ghost array against a model

struct UpdateModel {
  GhostInfo* record;
  NetObject* object;
  U32 bits;
};

TEST_F(NetGhosts, GhostArrayMatchesModelThroughScopeMaskPacketAndFateSteps) {
  for (U32 seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Wire* conn = makeGhost<Wire>();
    conn->setGhostFrom(true);
    conn->activateGhosting();
    conn->handleGhostMessage(1, conn->getGhostingSequence(), 0);
    ASSERT_TRUE(conn->isGhosting());
    Scope* scope = makeGhost<Scope>();
    conn->setScopeObject(scope);

    std::vector<NetTestGhost*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(makeGhost<NetTestGhost>());
    // The model: dirty bits not yet collapsed; bits still to send by object
    // with a record; the updates of each packet in flight.
    std::map<NetObject*, U32> dirty, mask;
    std::deque<std::pair<NetConnection::PacketNotify*, std::vector<UpdateModel>>> inFlight;

    auto recordOf = [&](NetObject* o) -> GhostInfo* {
      for (GhostInfo* g = o->getFirstObjectRef(); g; g = g->nextObjectRef)
        if (g->connection == conn) return g;
      return nullptr;
    };
    auto flush = [&]() {
      NetObject::flushDirtyObjects();
      for (auto& [object, bits] : dirty)
        if (mask.count(object)) mask[object] |= bits;
      dirty.clear();
    };
    auto fate = [&](bool delivered) {
      auto [note, updates] = inFlight.front();
      inFlight.pop_front();
      for (const UpdateModel& u : updates) {
        if (delivered || !u.object || !mask.count(u.object) || recordOf(u.object) != u.record) continue;
        U32 newer = 0;
        for (auto& later : inFlight)
          for (const UpdateModel& v : later.second)
            if (v.record == u.record) newer |= v.bits;
        mask[u.object] |= u.bits & ~newer;
      }
      if (delivered) conn->ghostUpdatesDelivered(note);
      else conn->ghostUpdatesLost(note);
      delete note;
    };

    for (int step = 0; step < 1000; ++step) {
      NetTestGhost* o = objects[rng() % objects.size()];
      switch (rng() % 7) {
        case 0:
          if (scope->members.count(o)) scope->members.erase(o);
          else scope->members.insert(o);
          break;
        case 1: {
          U32 bit = rng() % 6;
          o->setField(bit, U32(step));
          dirty[o] |= 1u << bit;
          break;
        }
        case 2:
          flush();
          break;
        case 3: {
          flush();
          // Out of scope with something to send: detached; newly in scope:
          // a record with every bit. Records with nothing to send stay.
          for (NetTestGhost* object : objects) {
            bool in = scope->members.count(object) != 0;
            if (!in && mask.count(object) && mask[object]) mask.erase(object);
            else if (in && !mask.count(object)) mask[object] = ~0u;
          }
          auto* note = new NetConnection::PacketNotify;
          conn->writeSection(note, rng() % 3 ? 1500 : 40);
          std::vector<UpdateModel> updates;
          for (GhostRef* r = note->ghostList; r; r = r->nextRef) {
            NetObject* object = r->ghost->obj;
            updates.push_back({r->ghost, object, r->mask});
            if (object) {
              ASSERT_EQ(r->mask, mask[object]) << "an update carries the bits the model says are pending";
              mask[object] = 0;
            }
          }
          inFlight.push_back({note, updates});
          break;
        }
        case 4:
          if (!inFlight.empty()) fate(true);
          break;
        case 5:
          if (!inFlight.empty()) fate(false);
          break;
        case 6:
          if (GhostInfo* g = recordOf(o)) {
            conn->detachGhost(g);
            mask.erase(o);
          }
          break;
      }
      ASSERT_NO_FATAL_FAILURE(checkArray(conn));
      for (NetTestGhost* object : objects) {
        int n = 0;
        for (GhostInfo* g = object->getFirstObjectRef(); g; g = g->nextObjectRef) {
          ++n;
          ASSERT_EQ(g->obj, object);
          ASSERT_EQ(conn->getGhostIndex(object) == -1 ||
                        conn->resolveObjectFromGhostIndex(conn->getGhostIndex(object)) == object,
                    true);
        }
        ASSERT_LE(n, 1) << "one record per object and connection";
        ASSERT_EQ(n, S32(mask.count(object))) << "the model and the object's list agree on the record";
        if (n) {
          ASSERT_EQ(recordOf(object)->updateMask, mask[object]) << "step " << step;
        }
      }
    }
    while (!inFlight.empty()) fate(false);
    ASSERT_NO_FATAL_FAILURE(checkArray(conn));
    conn->deleteObject();
    for (NetTestGhost* o : objects) {
      EXPECT_EQ(o->getFirstObjectRef(), nullptr) << "removal detaches every record";
      o->deleteObject();
    }
    scope->deleteObject();
    NetObject::flushDirtyObjects();
  }
}


//-----------------------------------------------------------------------------
// Two connections over a seeded lossy, reordering channel

TEST_F(NetGhosts, ClientGhostsEqualScopedServerObjectsAfterLossyChannel) {
  for (U32 seed : {11u, 12u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    pair();
    NetObject* scope = makeGhost<NetObject>();  // the default query scopes every ghostable object
    s->setScopeObject(scope);
    s->activateGhosting();
    settle(4);
    ASSERT_TRUE(s->isGhosting()) << "the client answered message 0 with message 1";

    std::vector<NetTestGhost*> objects;
    auto pump = [&](Channel& q, Wire* to) {
      while (!q.empty()) {
        if (q.size() > 1 && u(rng) < 0.3) std::swap(q[0], q[1]);
        std::vector<U8> p = q.front();
        q.pop_front();
        if (u(rng) < 0.25) continue;
        to->receive(p);
      }
    };
    for (int step = 0; step < 300; ++step) {
      for (int k = 0; k < 3; ++k) {
        U32 op = rng() % 4;
        if (op == 0 || objects.empty()) {
          objects.push_back(makeGhost<NetTestGhost>());
          objects.back()->setField(rng() % 32, rng());
        } else if (op == 3 && objects.size() > 5) {
          size_t i = rng() % objects.size();
          objects[i]->deleteObject();
          objects.erase(objects.begin() + long(i));
        } else {
          objects[rng() % objects.size()]->setField(rng() % 32, rng());
        }
      }
      NetObject::flushDirtyObjects();
      s->checkPacketSend(true);
      pump(sToC, c);
      c->checkPacketSend(true);
      pump(cToS, s);
      ASSERT_EQ(c->lastError, "");
    }
    settle(20);
    ASSERT_EQ(c->getGhostsActive(), S32(objects.size()));
    for (NetTestGhost* o : objects) {
      S32 index = s->getGhostIndex(o);
      ASSERT_GE(index, 0);
      auto* ghost = dynamic_cast<NetTestGhost*>(c->localGhost(index));
      ASSERT_NE(ghost, nullptr);
      EXPECT_TRUE(ghost->isGhost());
      EXPECT_EQ(ghost->getNetIndex(), index);
      for (U32 bit = 0; bit < 32; ++bit) ASSERT_EQ(ghost->fields[bit], o->fields[bit]) << "field " << bit;
    }
    c->deleteObject();
    s->deleteObject();
    for (NetTestGhost* o : objects) o->deleteObject();
    scope->deleteObject();
    sToC.clear();
    cToS.clear();
  }
}

//-----------------------------------------------------------------------------
// Edge cases of the ghost section

// Bytes of a ghost section written by hand.
struct SectionWriter {
  std::vector<U8> buffer = std::vector<U8>(256, 0);
  BitStream stream{buffer.data(), 256};
  explicit SectionWriter(S32 indexSize) {
    stream.writeFlag(true);
    stream.writeInt(indexSize - 3, 4);
  }
  std::vector<U8> bytes(bool end = true) {
    if (end) stream.writeFlag(false);
    return std::vector<U8>(buffer.begin(), buffer.begin() + stream.getPosition());
  }
};

TEST_F(NetGhosts, HostileSectionsAreInvalidPackets) {
  pair();
  U32 group = c->getNetClassGroup();
  S32 ghostClass = NetTestGhost::getStaticClassRep()->getClassId(group);
  struct Case {
    const char* what;
    std::function<std::vector<U8>()> bytes;
    const char* error;
  };
  std::vector<Case> cases = {
      {"index 4096", [] { SectionWriter w(13); w.stream.writeFlag(true); w.stream.writeInt(4096, 13); w.stream.writeFlag(true); return w.bytes(); }, "Invalid packet."},
      {"index past 18 bits of room", [] { SectionWriter w(18); w.stream.writeFlag(true); w.stream.writeInt(200000, 18); w.stream.writeFlag(true); return w.bytes(); }, "Invalid packet."},
      {"unknown class id", [&] { SectionWriter w(3); w.stream.writeFlag(true); w.stream.writeInt(1, 3); w.stream.writeFlag(false); w.stream.writeInt(-1, 30); return w.bytes(); }, "Invalid packet."},
      {"creation cut short", [&] { SectionWriter w(3); w.stream.writeFlag(true); w.stream.writeInt(2, 3); w.stream.writeFlag(false);
                                   w.stream.writeClassId(U32(ghostClass), NetClassTypeObject, group); w.stream.writeFlag(true); return w.bytes(false); }, "Invalid packet."},
      {"kill of an empty slot", [] { SectionWriter w(3); w.stream.writeFlag(true); w.stream.writeInt(5, 3); w.stream.writeFlag(true); return w.bytes(); }, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(c->readSection(k.bytes()), k.error);
    EXPECT_EQ(c->getGhostsActive(), 0) << "nothing created";
  }

  // A real creation, then an update cut short.
  SectionWriter create(3);
  create.stream.writeFlag(true);
  create.stream.writeInt(3, 3);
  create.stream.writeFlag(false);
  create.stream.writeClassId(U32(ghostClass), NetClassTypeObject, group);
  NetTestGhost model;
  model.fields[4] = 99;
  model.packUpdate(c, 1u << 4, &create.stream);
  ASSERT_EQ(c->readSection(create.bytes()), "");
  ASSERT_EQ(c->getGhostsActive(), 1);
  auto* ghost = dynamic_cast<NetTestGhost*>(c->localGhost(3));
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->fields[4], 99u);
  EXPECT_TRUE(c->isMember(ghost)) << "a ghost joins the connection's group";

  SectionWriter update(3);
  update.stream.writeFlag(true);
  update.stream.writeInt(3, 3);
  update.stream.writeFlag(false);
  update.stream.writeFlag(true);  // field 0 follows, but the packet ends
  EXPECT_EQ(c->readSection(update.bytes(false)), "Invalid packet.");

  // Deleted by script: the slot forgets it; the index reads as empty again.
  ghost->deleteObject();
  EXPECT_EQ(c->getGhostsActive(), 0);
  EXPECT_EQ(c->localGhost(3), nullptr);
  ASSERT_EQ(c->readSection(create.bytes(false)), "");
  EXPECT_EQ(c->getGhostsActive(), 1) << "a later creation for the index fills the slot";
}

TEST_F(NetGhosts, ServerSideEdgeCases) {
  pair();
  Scope* scope = makeGhost<Scope>();
  s->setScopeObject(scope);
  s->activateGhosting();
  settle(4);
  NetTestGhost* o = makeGhost<NetTestGhost>();

  // Killed before its creation went out: freed with no traffic.
  {
    s->putInScope(o);
    ASSERT_EQ(s->getGhostFreeIndex(), 1u);
    s->detachGhost(o->getFirstObjectRef());
    NetConnection::PacketNotify note;
    s->writeSection(&note);
    EXPECT_EQ(note.ghostList, nullptr);
    EXPECT_EQ(s->getGhostFreeIndex(), 0u);
  }
  // Creation in flight answers -1; after delivery the index.
  scope->members.insert(o);
  auto* first = new NetConnection::PacketNotify;
  s->writeSection(first);
  ASSERT_NE(first->ghostList, nullptr);
  EXPECT_EQ(s->getGhostIndex(o), -1);
  s->ghostUpdatesDelivered(first);
  delete first;
  EXPECT_EQ(s->getGhostIndex(o), 0);

  // Bits 1 and 2 lost while a later packet carries bit 2: only bit 1 again.
  o->setMaskBits(2 | 4);
  NetObject::flushDirtyObjects();
  auto* a = new NetConnection::PacketNotify;
  s->writeSection(a);
  o->setMaskBits(4);
  NetObject::flushDirtyObjects();
  auto* b = new NetConnection::PacketNotify;
  s->writeSection(b);
  s->ghostUpdatesLost(a);
  EXPECT_EQ(o->getFirstObjectRef()->updateMask, 2u);
  s->ghostUpdatesDelivered(b);
  delete a;
  delete b;

  // Index sizes: 0 to 7 take 3 bits, 4095 takes 12.
  for (auto [index, field] : std::vector<std::pair<U32, S32>>{{7, 0}, {8, 1}, {4095, 9}}) {
    GhostInfo* g = &s->getGhostRecords()[index];
    ASSERT_EQ(g->obj, nullptr);
    s->putInScope(o);  // nothing new: o has its record already
    // Borrow record `index` for a fresh object by scoping it when the free
    // part starts there.
    NetTestGhost* other = makeGhost<NetTestGhost>();
    scope->members.insert(other);
    GhostInfo* const* array = s->getGhostArray();
    U32 free = s->getGhostFreeIndex();
    U32 pos = g->arrayIndex;
    ASSERT_GE(pos, free);
    // Swap the record to the head of the free part.
    const_cast<GhostInfo**>(array)[pos] = array[free];
    array[pos]->arrayIndex = pos;
    const_cast<GhostInfo**>(array)[free] = g;
    g->arrayIndex = free;
    s->putInScope(other);
    ASSERT_EQ(other->getFirstObjectRef(), g);
    NetConnection::PacketNotify note;
    std::vector<U8> bytes = s->writeSection(&note);
    BitStream r(bytes.data(), S32(bytes.size()));
    ASSERT_TRUE(r.readFlag());
    EXPECT_EQ(r.readInt(4), field) << "index " << index;
    s->ghostUpdatesDelivered(&note);
    scope->members.erase(other);
    other->deleteObject();
    NetConnection::PacketNotify kill;
    s->writeSection(&kill);
    s->ghostUpdatesDelivered(&kill);
  }
  checkArray(s);

  // NaN priorities sort as lowest: the finite one is written first.
  NetTestGhost* x = makeGhost<NetTestGhost>();
  NetTestGhost* y = makeGhost<NetTestGhost>();
  x->fixedPriority = y->fixedPriority = true;
  x->priority = std::numeric_limits<F32>::quiet_NaN();
  y->priority = 5;
  scope->members.insert(x);
  scope->members.insert(y);
  NetConnection::PacketNotify note;
  s->writeSection(&note);
  std::vector<NetObject*> order;
  for (GhostRef* r = note.ghostList; r; r = r->nextRef) order.insert(order.begin(), r->ghost->obj);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], y);
  s->ghostUpdatesDelivered(&note);
  checkArray(s);
}

//-----------------------------------------------------------------------------
// Connection messages and ghost-always objects

TEST_F(NetGhosts, MessagesOnlyTheOtherSideMaySendAreInvalid) {
  pair();
  for (auto [to, message] : std::vector<std::pair<Wire*, S32>>{{c, 1}, {s, 0}, {s, 2}, {s, 3}, {s, 4}, {s, 5}}) {
    SCOPED_TRACE(message);
    to->setLastError("%s", "");
    to->handleGhostMessage(message, 0, 0);
    EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
  }
  // A message 1 of an older activation is ignored.
  s->activateGhosting();
  s->setLastError("%s", "");
  s->handleGhostMessage(1, s->getGhostingSequence() - 1, 0);
  EXPECT_FALSE(s->isGhosting());
  EXPECT_STREQ(NetConnection::getLastError(), "");
}

TEST_F(NetGhosts, GhostAlwaysObjectsArriveBeforeNormalGhosting) {
  pair();
  SimpleNetObject* hello = makeGhost<SimpleNetObject>();
  SimpleNetObject* gone = makeGhost<SimpleNetObject>();
  EXPECT_TRUE(Sim::getGhostAlwaysSet()->isMember(hello));
  Con::evaluate("function onGhostAlwaysStarted(%n) { echo(\"STARTED\" SPC %n); }"
                "function onGhostAlwaysObjectReceived() { echo(\"RECEIVED\"); }");
  s->activateGhosting();
  gone->deleteObject();  // before its event is packed: a placeholder arrives
  PeerLog::reset();      // the server's line within its share of the log
  capture.clear();
  settle(6);
  EXPECT_EQ(linesWith("STARTED 2").size(), 1u);
  EXPECT_EQ(linesWith("Got message: Hello World!").size(), 1u);
  EXPECT_EQ(linesWith("Ghost Always objects received.").size(), 1u);
  EXPECT_TRUE(s->isGhosting());
  EXPECT_EQ(linesWith("RECEIVED").size(), 2u);
  // The placeholder of the deleted object held its slot until the kill
  // that normal ghosting sent.
  EXPECT_EQ(c->getGhostsActive(), 1);
  EXPECT_EQ(c->localGhost(4095), nullptr);
  NetObject* ghost = c->localGhost(4094);
  ASSERT_NE(dynamic_cast<SimpleNetObject*>(ghost), nullptr);

  // Updates after ghosting started; setMessage is cut to 255 characters.
  std::string longText(300, 'x');
  hello->setMessage(longText.c_str());
  settle(4);
  EXPECT_EQ(std::string(static_cast<SimpleNetObject*>(ghost)->getMessage()), std::string(255, 'x'));

  // End ghosting clears the client; a late message 1 is ignored.
  U32 oldSequence = s->getGhostingSequence();
  s->resetGhosting();
  settle(4);
  EXPECT_EQ(c->getGhostsActive(), 0);
  s->handleGhostMessage(1, oldSequence, 0);
  EXPECT_FALSE(s->isGhosting());
}

TEST_F(NetGhosts, GhostAlwaysLimits) {
  pair();
  // The 4097th saved object is an invalid packet.
  for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i) {
    auto* pending = new NetTestFileGhost;
    pending->mFiles = StringTable->insert("missing/never.png");
    // The first fails to load for lack of its file and waits for it.
    c->queueGhostAlwaysObject(pending, S32(i));
  }
  ASSERT_EQ(c->getGhostAlwaysSaveCount(), NetConnection::MaxGhostCount);
  c->setLastError("%s", "");
  c->queueGhostAlwaysObject(new NetTestGhost, 10);
  EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
  EXPECT_EQ(c->getGhostAlwaysSaveCount(), NetConnection::MaxGhostCount);

  // More than 4096 ghost-always objects: the first 4096 are taken.
  std::vector<SimpleNetObject*> many;
  for (U32 i = 0; i <= NetConnection::MaxGhostCount; ++i) many.push_back(makeGhost<SimpleNetObject>());
  capture.clear();
  s->activateGhosting();
  EXPECT_EQ(linesWith("activateGhosting").size(), 1u);
  EXPECT_EQ(s->getGhostFreeIndex(), NetConnection::MaxGhostCount);
  EXPECT_EQ(s->getGhostIndex(many.back()), -1);
  for (SimpleNetObject* o : many) o->deleteObject();
}

}  // namespace netGhostTest
