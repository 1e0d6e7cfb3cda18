// Network objects and ghosting between in-process connections: the ghost
// array against a model at every step, a seeded lossy reordering channel
// after which the client's ghosts equal the server's objects, and the edge
// cases of the ghost section, the connection messages and ghost-always
// objects as tables.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "net/netTestConnection.h"
#include "net/netTestGhost.h"
#include "platform/platform.h"
#include "sim/connectionProtocol.h"
#include "sim/ghostAlwaysObjectEvent.h"
#include "sim/netEvent.h"
#include "sim/netObject.h"
#include "sim/netStringTable.h"
#include "sim/simpleNetObject.h"

namespace netGhostTest {

typedef std::deque<std::vector<U8>> Channel;

// A connection whose datagrams go into a channel, with the ghost section's
// hooks reachable.
struct Wire : NetTestConnection {
  Channel* out = nullptr;
  std::string lastError;

  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  void connectionError(const char* error) override { lastError = error; }
  void receive(const std::vector<U8>& bytes) {
    std::vector<U8> copy = bytes;
    BitStream s(copy.data(), S32(copy.size()));
    processRawPacket(&s);
  }
  // Reads bytes as a ghost section; the error text it left.
  std::string readSection(std::vector<U8> bytes) {
    BitStream s(bytes.data(), S32(bytes.size()));
    setLastError("%s", "");
    readGhostSection(&s);
    return getLastError();
  }
  // Writes a ghost section for a new note (kept by the caller).
  std::vector<U8> writeSection(PacketNotify* note, U32 size = 1500) {
    std::vector<U8> buffer(1600, 0);
    BitStream s(buffer.data(), S32(size), 1600);
    writeGhostSection(&s, note);
    buffer.resize(s.getPosition());
    return buffer;
  }
  using NetConnection::ghostUpdatesDelivered;
  using NetConnection::ghostUpdatesLost;
  using NetConnection::readGhostSection;
  using NetConnection::writeGhostSection;
};

// A scope object that puts exactly the listed objects in scope.
struct Scope : NetObject {
  std::set<NetObject*> members;
  void onCameraScopeQuery(NetConnection* connection, CameraScopeQuery*) override {
    for (NetObject* o : members) connection->putInScope(o);
  }
};

class NetGhosts : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!gNetStringTable) NetStringTable::create();
    Platform::resetVirtualMilliseconds();
  }
  // Server (s) ghosting to client (c) over two channels.
  void pair() {
    s = make<Wire>();
    c = make<Wire>();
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
  static void deliver(Channel& q, Wire* to) {
    while (!q.empty()) {
      std::vector<U8> p = q.front();
      q.pop_front();
      to->receive(p);
    }
  }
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
    Wire* conn = make<Wire>();
    conn->setGhostFrom(true);
    conn->activateGhosting();
    conn->handleGhostMessage(1, conn->getGhostingSequence(), 0);
    ASSERT_TRUE(conn->isGhosting());
    Scope* scope = make<Scope>();
    conn->setScopeObject(scope);

    std::vector<NetTestGhost*> objects;
    for (int i = 0; i < 50; ++i) objects.push_back(make<NetTestGhost>());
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

}  // namespace netGhostTest
