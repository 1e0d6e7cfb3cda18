// Networked karts and ducks: what an update carries for each connection, a
// server and a client connection in process (each side with its own kart
// table) with translated ids, the first binding and a warp, hostile updates,
// callbacks that delete what the update touches, both roles' ticks, and the
// velocity correction and frame smoothing against the oracle's tables
// (tests/kart/netkart-oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "game/gameWorldTest.h"
#include "core/bitStream.h"
#include "kart/kartState.h"
#include "kart/netKart.h"
#include "platform/platform.h"
#include "sim/gameConnection.h"

using namespace corvex::test;

namespace netKartTest {

typedef std::vector<U8> Packet;

// A game connection whose packets go to a queue.
struct Pipe : GameConnection {
  std::deque<Packet>* out = nullptr;
  void sendPacket(BitStream* s) override {
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
  std::string lastError;
  void connectionError(const char* error) override { lastError = error; }
};

// One update as a server writes it, field by field.
struct Update {
  S32 id = 0;
  bool params = false;
  F32 param[7] = {1, 8, 3, 0.05f, 0.1f, 0.5f, 0.1f};
  bool motion = true;
  bool sprite = true;
  Point2F position = Point2F(0, 0);
  Point2F velocity = Point2F(0, 0);
  F32 rotation = 0;
  F32 angular = 0;
  U8 warp = 0;
  F32 slide = 0;
  bool cut = false;  // ends in the middle of the motion block
};

Packet encode(const Update& u) {
  Packet bytes(256, 0);
  BitStream s(bytes.data(), S32(bytes.size()));
  s.writeFlag(true);
  s.writeInt(u.id, 8);
  if (s.writeFlag(u.params)) {
    for (F32 v : u.param) s.write(v);
    for (int i = 0; i < 4; ++i) s.writeInt(1, 8);
  }
  if (s.writeFlag(u.motion)) {
    if (s.writeFlag(u.sprite)) {
      s.write(u.position.x);
      s.write(u.position.y);
      if (!u.cut) {
        s.write(u.velocity.x);
        s.write(u.velocity.y);
        s.write(u.rotation);
        s.write(u.angular);
        s.writeInt(u.warp, 2);
      }
    }
    if (!u.cut) {
      NullMove.pack(&s);
      s.write(u.slide);
    }
  }
  bytes.resize(s.getPosition());
  return bytes;
}

class NetKarts : public GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    getKartTable().clear();
    Con::evaluate("new c2dSceneGraph(NetKartScene);");
  }
  void TearDown() override {
    deleteOwned();
    getKartTable().clear();
    GameWorldTest::TearDown();
  }
  static c2dStaticSprite* newSprite(Point2F at = Point2F(0, 0)) {
    auto* sprite = dynamic_cast<c2dStaticSprite*>(Sim::findObject(
        Con::evaluate("return new c2dStaticSprite() { scenegraph = NetKartScene; Size = \"1 1\"; };")));
    EXPECT_NE(sprite, nullptr);
    if (sprite) sprite->setPosition(at);
    return sprite;
  }
  // A client's copy, bound to record id of its table (with a sprite) by a
  // first update; added to the simulation unless said otherwise.
  template <typename T = NetKart>
  T* ghost(S32 id, bool add = true) {
    T* object = new T;
    object->setNetFlags(object->getNetFlags() | NetObject::IsGhost);
    if (add) {
      EXPECT_TRUE(object->registerObject());
      owned.emplace_back(object);
    }
    KartState& record = object->getTableSize() == KartTable::DuckCount ? getKartTable().ducks[id] : getKartTable().karts[id];
    if (!record.sprite) record.sprite = newSprite();
    return object;
  }
  void feed(NetKart* k, const Packet& bytes) {
    Packet padded = bytes;
    BitStream in(padded.data(), S32(padded.size()));
    k->unpackUpdate(wire(), &in);
  }
  // The connection an update arrives on; its error text is the verdict.
  Pipe* wire() {
    if (!mWire) mWire = own<Pipe>();
    return mWire;
  }
  static std::string error() { return NetConnection::getLastError(); }
  void clearError() { wire()->setLastError("%s", ""); }

  Pipe* mWire = nullptr;
};

Point2F position(c2dSceneObject* o) { return o->getPhysics().getPosition(); }

//-----------------------------------------------------------------------------
// What a server writes

TEST_F(NetKarts, UpdatesCarryWhatEachConnectionNeeds) {
  auto* kart = own<NetKart>();
  EXPECT_TRUE(kart->getType() & NetKartObjectType);
  EXPECT_TRUE(kart->getType() & GameBaseObjectType);
  EXPECT_TRUE(kart->isGhostAlways());
  EXPECT_FALSE(kart->isProcessingTicks()) << "nothing to step until a kart is bound";

  // Without a record: one flag bit, and the parameter and motion bits stay
  // pending (only those that were asked for).
  Pipe* a = own<Pipe>();
  U8 buffer[256] = {};
  {
    BitStream s(buffer, sizeof buffer);
    EXPECT_EQ(kart->packUpdate(a, 0xFFFFFFFF, &s), NetKart::ParamsMask | NetKart::MotionMask);
    EXPECT_EQ(s.getBitPosition(), 1);
    BitStream t(buffer, sizeof buffer);
    EXPECT_EQ(kart->packUpdate(a, NetKart::ParamsMask, &t), U32(NetKart::ParamsMask));
  }

  getKartTable().karts[5].sprite = newSprite(Point2F(3, 4));
  ASSERT_TRUE(kart->setKart(5));
  EXPECT_TRUE(kart->isProcessingTicks());
  EXPECT_EQ(kart->getDirtyMask(), NetKart::ParamsMask | NetKart::MotionMask);
  a->setControlObject(kart);
  Pipe* b = own<Pipe>();

  struct Case {
    U32 mask;
    Pipe* to;
    bool params, motion;
  };
  const Case cases[] = {
      {8, a, false, false},  // the controller gets its kart through packet data
      {1 | 8, a, false, true},
      {4 | 8, a, true, true},
      {8, b, false, true},
      {4, b, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    memset(buffer, 0, sizeof buffer);
    BitStream out(buffer, sizeof buffer);
    EXPECT_EQ(kart->packUpdate(c.to, c.mask, &out), 0u);
    BitStream in(buffer, sizeof buffer);
    EXPECT_TRUE(in.readFlag());
    EXPECT_EQ(in.readInt(8), c.to == a ? 0 : 5) << "the controller sees its kart as 0";
    EXPECT_EQ(in.readFlag(), c.params);
    if (c.params) in.setBitPosition(in.getBitPosition() + 7 * 32 + 4 * 8);
    ASSERT_EQ(in.readFlag(), c.motion);
    if (c.motion) {
      EXPECT_TRUE(in.readFlag());
      F32 x = 0, y = 0;
      in.read(&x);
      in.read(&y);
      EXPECT_EQ(Point2F(x, y), Point2F(3, 4));
    }
  }
}

//-----------------------------------------------------------------------------
// A server and a client connection in one process. The two sides share the
// process-wide kart table, so each side's table is put in place while that
// side runs.

class NetKartPair : public NetKarts {
 protected:
  void settle(int rounds) {
    auto deliver = [](std::deque<Packet>& q, Pipe* to) {
      while (!q.empty()) {
        Packet p = q.front();
        q.pop_front();
        BitStream in(p.data(), S32(p.size()));
        to->processRawPacket(&in);
      }
    };
    for (int i = 0; i < rounds; ++i) {
      server();
      NetObject::flushDirtyObjects();
      s->checkPacketSend(true);
      client();
      deliver(sToC, c);
      if (c) c->checkPacketSend(true);
      server();
      deliver(cToS, s);
    }
    client();
  }
  void server() {
    if (onClient) clientTable = getKartTable();
    getKartTable() = serverTable;
    onClient = false;
  }
  void client() {
    if (!onClient) serverTable = getKartTable();
    getKartTable() = clientTable;
    onClient = true;
  }
  NetKart* ghostOf(NetKart* k) {
    return c ? dynamic_cast<NetKart*>(c->localGhost(s->getGhostIndex(k))) : nullptr;
  }
  static S32 netKartId(int i) {
    return std::atoi(Con::evaluate(("return getNetKartID(" + std::to_string(i) + ");").c_str()));
  }

  Pipe* s = nullptr;
  SimObjectPtr<Pipe> c;
  std::deque<Packet> sToC, cToS;
  KartTable serverTable, clientTable;
  bool onClient = false;
};

TEST_F(NetKartPair, ClientSeesItsKartAsZeroAndTheFirstUpdateBinds) {
  Con::evaluate("function setServerID(%old, %new) { echo(\"SERVERID\" SPC %old SPC %new); }");
  s = own<Pipe>();
  Sim::getRootGroup()->addObject(s);
  c = own<Pipe>();
  c->setIsConnectionToServer();
  s->out = &sToC;
  c->out = &cToS;
  s->setGhostFrom(true);
  c->setGhostTo(true);

  // The server: karts 0-3 driven by the server, the client controls kart 3.
  NetKart* karts[4];
  c2dStaticSprite* serverSprites[4];
  for (int i = 0; i < 4; ++i) {
    karts[i] = own<NetKart>();
    serverSprites[i] = newSprite(Point2F(F32(10 * i), 1));
    getKartTable().karts[i].sprite = serverSprites[i];
  }
  EXPECT_EQ(netKartId(3), -1);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(karts[i]->setKart(i));
  EXPECT_EQ(netKartId(3), 3);
  EXPECT_EQ(netKartId(8), -1);
  EXPECT_FALSE(getKartTable().networked);
  s->setControlObject(karts[3]);

  // The client makes a sprite for every record.
  client();
  NetConnection::setConnectionToServer(c);
  c2dStaticSprite* clientSprites[4];
  for (int i = 0; i < 4; ++i) getKartTable().karts[i].sprite = clientSprites[i] = newSprite(Point2F(-100, -100));
  EXPECT_EQ(netKartId(0), -1);
  server();
  s->activateGhosting();
  settle(10);

  // Kart 3 is the client's kart 0, and the server's kart 0 takes its place.
  const S32 seen[4] = {3, 1, 2, 0};
  for (int i = 0; i < 4; ++i) {
    NetKart* g = ghostOf(karts[i]);
    ASSERT_NE(g, nullptr) << i;
    EXPECT_EQ(g->getKartId(), seen[i]) << i;
    EXPECT_EQ(position(clientSprites[seen[i]]), Point2F(F32(10 * i), 1)) << "placed at once by the first update";
    EXPECT_EQ(netKartId(seen[i]), seen[i]);
  }
  EXPECT_TRUE(getKartTable().networked);
  EXPECT_FALSE(getKartTable().localPhysics);
  // The first update of each ghost logs and calls back with old id 0.
  std::vector<std::string> calls = linesWith("SERVERID");
  ASSERT_EQ(calls.size(), 4u);
  for (const std::string& line : calls) EXPECT_EQ(line.rfind("0 SERVERID 0 ", 0), 0u) << line;
  const std::vector<std::string> logged = linesWith("Kart changing ID");
  ASSERT_EQ(logged.size(), 4u);
  for (const std::string& line : logged)
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(1 \[\d+\] >>> NetKart\[\d+\]<0>::unpackUpdate\(\): )"
                                                  R"(Kart changing ID from 0 to [0-3])")))
        << line;
  // The control object's state arrives as kart 0.
  EXPECT_EQ(c->getControlObject(), ghostOf(karts[3]));
  EXPECT_TRUE(linesWith("not translated").empty());
  // The state of a ghost-always control object waited until the client
  // held its ghost: no invalid packet on the way.
  EXPECT_EQ(c->lastError, "");
  EXPECT_EQ(s->lastError, "");

  // A stand-in takes the connection's control while the computer drives its
  // kart: the client still sees its kart as kart 0, and no kart changes
  // places, there or back.
  server();
  s->setControlObject(own<GameBase>());
  for (int i = 0; i < 4; ++i) karts[i]->setMaskBits(NetKart::MotionMask);
  settle(5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ghostOf(karts[i])->getKartId(), seen[i]) << "stand-in, kart " << i;
  server();
  s->setControlObject(karts[3]);
  for (int i = 0; i < 4; ++i) karts[i]->setMaskBits(NetKart::MotionMask);
  settle(5);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ghostOf(karts[i])->getKartId(), seen[i]) << "back, kart " << i;
  EXPECT_EQ(linesWith("Kart changing ID").size(), 4u);
  EXPECT_TRUE(linesWith("not translated").empty());

  // A warp applies at once; an ordinary update only aims the smoothing.
  server();
  serverSprites[1]->setPosition(Point2F(50, 50));
  karts[1]->warp();
  serverSprites[2]->setPosition(Point2F(60, 60));
  karts[2]->setMaskBits(NetKart::MotionMask);
  settle(3);
  EXPECT_EQ(position(clientSprites[1]), Point2F(50, 50));
  EXPECT_EQ(position(clientSprites[2]), Point2F(20, 1));
  EXPECT_EQ(ghostOf(karts[2])->getTargetPosition(), Point2F(60, 60));
  // The smoothing snaps an error that large on the next frame.
  ghostOf(karts[2])->advanceTime(0.016f);
  EXPECT_EQ(position(clientSprites[2]), Point2F(60, 60));

  // The connection drops: its ghosts go, and the records hold no reference.
  c->deleteObject();
  EXPECT_EQ(netKartId(0), -1);
  EXPECT_EQ(netKartId(3), -1);
  Con::evaluate("setKarts(0, 0, 0, 0, 0, 0, 0, 0);");
  server();
  EXPECT_EQ(netKartId(3), 3);
}

//-----------------------------------------------------------------------------
// Script methods

TEST_F(NetKarts, SetKartChecksTheWholeId) {
  auto* kart = own<NetKart>();
  kart->assignName("TheKart");
  auto* duck = own<NetDuck>();
  duck->assignName("TheDuck");
  struct Case {
    const char* call;
    const char* error;  // "" when accepted
  };
  const Case cases[] = {
      {"TheKart.setKart(7);", ""},
      {"TheKart.setKart(8);", "NetKart.setKart(ID): Invalid kart ID 8"},
      {"TheKart.setKart(257);", "NetKart.setKart(ID): Invalid kart ID 257"},
      {"TheKart.setKart(-1);", "NetKart.setKart(ID): Invalid kart ID -1"},
      {"TheDuck.setKart(15);", ""},
      {"TheDuck.setKart(16);", "NetKart.setKart(ID): Invalid kart ID 16"},
      {"TheDuck.setKart(271);", "NetKart.setKart(ID): Invalid kart ID 271"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    capture.clear();
    Con::evaluate(c.call);
    if (*c.error)
      EXPECT_EQ(linesWith("Invalid kart ID"), std::vector<std::string>{std::string("2 ") + c.error});
    else
      EXPECT_TRUE(linesWith("Invalid kart ID").empty());
  }
  // A refused id leaves the binding as it was.
  EXPECT_EQ(kart->getKartId(), 7);
  EXPECT_EQ(kart->getRecord(), &getKartTable().karts[7]);
  EXPECT_EQ(duck->getRecord(), &getKartTable().ducks[15]);
  EXPECT_EQ(getKartTable().karts[1].netKart.getObject(), nullptr);
  EXPECT_EQ(Con::evaluate("return getNetKartID(7);"), std::string("7"));
  // A duck binds no kart.
  EXPECT_EQ(Con::evaluate("return getNetKartID(15);"), std::string("-1"));

  // clearKart unbinds; the record's reference stays.
  Con::evaluate("TheKart.clearKart();");
  EXPECT_EQ(kart->getRecord(), nullptr);
  EXPECT_FALSE(kart->isProcessingTicks());
  EXPECT_EQ(getKartTable().karts[7].netKart.getObject(), kart);
  EXPECT_EQ(Con::evaluate("return getNetKartID(7);"), std::string("0"));
  kart->deleteObject();
  EXPECT_EQ(Con::evaluate("return getNetKartID(7);"), std::string("-1"));
}

//-----------------------------------------------------------------------------
// Updates from a hostile server

TEST_F(NetKarts, HostileUpdatesAreInvalidPackets) {
  Con::evaluate("function setServerID(%old, %new) { echo(\"SERVERID\" SPC %old SPC %new); }");
  const F32 nan = std::numeric_limits<F32>::quiet_NaN();
  const F32 inf = std::numeric_limits<F32>::infinity();
  struct Case {
    const char* name;
    bool duck;
    std::function<void(Update&)> edit;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"kart 7", false, [](Update& u) { u.id = 7; }, true},
      {"kart 8", false, [](Update& u) { u.id = 8; }, false},
      {"kart 255", false, [](Update& u) { u.id = 255; }, false},
      {"duck 15", true, [](Update& u) { u.id = 15; }, true},
      {"duck 16", true, [](Update& u) { u.id = 16; }, false},
      {"position not a number", false, [=](Update& u) { u.position.x = nan; }, false},
      {"infinite velocity", false, [=](Update& u) { u.velocity.y = -inf; }, false},
      {"infinite rotation", false, [=](Update& u) { u.rotation = inf; }, false},
      {"parameter not a number", false, [=](Update& u) { u.params = true; u.param[1] = nan; }, false},
      {"slide not a number", false, [=](Update& u) { u.slide = nan; }, false},
      {"huge but finite", false, [](Update& u) { u.position = Point2F(3e38f, -3e38f); u.velocity = Point2F(3e38f, 3e38f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    getKartTable().clear();
    capture.clear();
    clearError();
    Update u;
    u.id = 1;
    c.edit(u);
    NetKart* k = c.duck ? static_cast<NetKart*>(ghost<NetDuck>(u.id < 16 ? u.id : 0)) : ghost(u.id < 8 ? u.id : 0);
    feed(k, encode(u));
    if (c.valid) {
      EXPECT_STREQ(NetConnection::getLastError(), "");
      EXPECT_EQ(k->getKartId(), u.id);
      EXPECT_EQ(linesWith("SERVERID").size(), 1u);
    } else {
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
      EXPECT_EQ(k->getRecord(), nullptr) << "nothing bound";
      EXPECT_TRUE(linesWith("SERVERID").empty());
      EXPECT_TRUE(linesWith("Kart changing ID").empty());
      for (const KartState& r : getKartTable().karts) EXPECT_EQ(r.netKart.getObject(), nullptr);
    }
  }

  // Huge opposite velocities one after the other: the correction would
  // overflow, so the second applies at once and the sprite stays finite.
  {
    getKartTable().clear();
    clearError();
    NetKart* k = ghost(1);
    feed(k, encode(Update{.id = 1, .velocity = Point2F(3e38f, -3e38f)}));
    k->interpolateTick(1.0f);
    feed(k, encode(Update{.id = 1, .position = Point2F(1, 1), .velocity = Point2F(-3e38f, 3e38f), .angular = -3e38f}));
    EXPECT_STREQ(NetConnection::getLastError(), "");
    getKartTable().networked = true;
    c2dStaticSprite* sprite = getKartTable().karts[1].sprite;
    for (int i = 0; i < 6; ++i) {
      k->processTick(nullptr);
      k->advanceTime(0.5f);
      const c2dPhysics& body = sprite->getPhysics();
      EXPECT_TRUE(std::isfinite(body.getLinearVelocity().x) && std::isfinite(body.getLinearVelocity().y));
      EXPECT_TRUE(std::isfinite(body.getPosition().x) && std::isfinite(body.getRotation()));
    }
  }

  // A stream that ends inside the motion block is left to the connection,
  // which reports the short read; nothing is bound.
  getKartTable().clear();
  capture.clear();
  NetKart* k = ghost(2);
  Update cut;
  cut.id = 2;
  cut.cut = true;
  Packet bytes = encode(cut);
  BitStream in(bytes.data(), S32(bytes.size()));
  k->unpackUpdate(wire(), &in);
  EXPECT_TRUE(in.hasError());
  EXPECT_EQ(k->getRecord(), nullptr);

  // The control object's state with a number that is not one.
  clearError();
  feed(k, encode(Update{.id = 2}));
  U8 buffer[64] = {};
  BitStream out(buffer, sizeof buffer);
  out.writeFlag(true);
  for (F32 v : {1.0f, nan, 0.0f, 0.0f, 0.0f, 0.0f}) out.write(v);
  BitStream back(buffer, sizeof buffer);
  const Point2F before = position(getKartTable().karts[2].sprite);
  k->readPacketData(wire(), &back);
  EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
  EXPECT_EQ(position(getKartTable().karts[2].sprite), before);
}

TEST_F(NetKarts, SetServerIdMayDeleteTheGhostOrItsSprite) {
  struct Case {
    const char* name;
    const char* callback;
  };
  const Case cases[] = {
      {"deletes the ghost", "function setServerID(%old, %new) { $ghost.delete(); }"},
      {"deletes the new record's sprite", "function setServerID(%old, %new) { getWord($sprites, %new).delete(); }"},
      {"deletes every sprite", "function setServerID(%old, %new) { for (%i = 0; %i < 8; %i++) getWord($sprites, %i).delete(); }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    getKartTable().clear();
    clearError();
    Con::evaluate(c.callback);
    std::string sprites;
    for (int i = 0; i < 8; ++i) {
      c2dStaticSprite* sprite = newSprite();
      getKartTable().karts[i].sprite = sprite;
      sprites += std::to_string(sprite->getId()) + " ";
    }
    Con::setVariable("sprites", sprites.c_str());
    SimObjectPtr<NetKart> k = ghost(0);
    Con::setVariable("ghost", std::to_string(k->getId()).c_str());
    // Bound to 0 first, then moved to 4 by a later update.
    Con::evaluate("function setServerID() {}");
    feed(k, encode(Update{.id = 0}));
    Con::evaluate(c.callback);
    Update u;
    u.id = 4;
    u.params = true;
    u.position = Point2F(7, 7);
    feed(k, encode(u));
    EXPECT_STREQ(NetConnection::getLastError(), "");
    if (k) {
      EXPECT_EQ(k->getKartId(), 4);
      EXPECT_EQ(getKartTable().karts[4].topSpeed, 8.0f);
    }
  }
}

// Placing a sprite on its target raises the target's callback, which may
// delete the ghost or the sprite while an update or the control state is
// being applied.
TEST_F(NetKarts, TargetCallbacksWhilePlacingMayDeleteTheGhostOrItsSprite) {
  struct Case {
    const char* name;
    const char* target;    // set on the sprite before the state arrives
    const char* callback;  // the sprite's target callback
  };
  const Case cases[] = {
      {"position target deletes the ghost", "$sprite.moveTo(\"5 5\", 1, true, true, false, 0.5);",
       "function c2dStaticSprite::onPositionTarget(%this) { $ghost.delete(); }"},
      {"position target deletes the sprite", "$sprite.moveTo(\"5 5\", 1, true, true, false, 0.5);",
       "function c2dStaticSprite::onPositionTarget(%this) { %this.delete(); }"},
      {"rotation target deletes the ghost", "$sprite.rotateTo(90, 10, true, true, false, 1);",
       "function c2dStaticSprite::onRotationTarget(%this) { $ghost.delete(); }"},
      {"rotation target deletes the sprite", "$sprite.rotateTo(90, 10, true, true, false, 1);",
       "function c2dStaticSprite::onRotationTarget(%this) { %this.delete(); }"},
  };
  Con::evaluate("function setServerID() {}");
  for (bool controlState : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (controlState ? ", control state" : ", update"));
      getKartTable().clear();
      clearError();
      SimObjectPtr<NetKart> k = ghost(1);
      c2dStaticSprite* sprite = getKartTable().karts[1].sprite;
      Con::setVariable("ghost", std::to_string(k->getId()).c_str());
      Con::setVariable("sprite", std::to_string(sprite->getId()).c_str());
      if (controlState) feed(k, encode(Update{.id = 1, .motion = false}));
      Con::evaluate(c.target);
      Con::evaluate(c.callback);
      if (controlState) {
        U8 buffer[64] = {};
        BitStream out(buffer, sizeof buffer);
        out.writeFlag(true);
        for (F32 v : {5.0f, 5.0f, 0.0f, 0.0f, 90.0f, 0.0f}) out.write(v);
        BitStream back(buffer, sizeof buffer);
        k->readPacketData(wire(), &back);
      } else {
        feed(k, encode(Update{.id = 1, .position = Point2F(5, 5), .rotation = 90}));
      }
      EXPECT_STREQ(NetConnection::getLastError(), "");
      Con::evaluate("function c2dStaticSprite::onPositionTarget(%this) {}"
                    "function c2dStaticSprite::onRotationTarget(%this) {}");
    }
  }
}

//-----------------------------------------------------------------------------
// Ticks of both roles

TEST_F(NetKarts, ServerTicksStepTheRecordAndMarkItDirty) {
  auto* kart = own<NetKart>();
  KartState& k = getKartTable().karts[0];
  k.sprite = newSprite();
  k.acceleration = 0.1f;
  k.topSpeed = 8;
  k.accelerate = 1;
  k.paramsChanged = 1;
  ASSERT_TRUE(kart->setKart(0));
  NetObject::flushDirtyObjects();
  Move move = NullMove;
  move.x = 1;
  move.clamp();
  kart->processTick(&move);
  // The control step then the drive step: 0.1, then 0.05 more.
  EXPECT_FLOAT_EQ(k.throttle, 0.15f);
  EXPECT_EQ(kart->getDirtyMask(), NetKart::ParamsMask | NetKart::MotionMask);
  EXPECT_EQ(k.paramsChanged, 0);
  EXPECT_EQ(kart->getStoredMove().px, move.px) << "kart 0's move is kept for the clients";
  NetObject::flushDirtyObjects();
  kart->processTick(nullptr);
  EXPECT_EQ(kart->getDirtyMask(), U32(NetKart::MotionMask));
  EXPECT_EQ(kart->getStoredMove().px, NullMove.px);
  // Without a sprite nothing happens.
  k.sprite = nullptr;
  const F32 throttle = k.throttle;
  NetObject::flushDirtyObjects();
  kart->processTick(nullptr);
  EXPECT_EQ(k.throttle, throttle);
  EXPECT_EQ(kart->getDirtyMask(), 0u);
}

TEST_F(NetKarts, ClientTicksRunTheCorrectionThenCoastOnTheStoredMove) {
  NetKart* k = ghost(1);
  getKartTable().networked = true;
  getKartTable().localPhysics = false;
  c2dStaticSprite* sprite = getKartTable().karts[1].sprite;
  feed(k, encode(Update{.id = 1, .velocity = Point2F(1, 0)}));
  NetObject::flushDirtyObjects();
  k->interpolateTick(1.0f);
  feed(k, encode(Update{.id = 1, .velocity = Point2F(2, 0)}));
  ASSERT_GT(k->getCorrectionSteps(), 0);
  const S32 steps = k->getCorrectionSteps();
  const Point2F delta = k->getCorrectionDelta();
  for (S32 i = 0; i < steps; ++i) {
    const Point2F before = sprite->getPhysics().getLinearVelocity();
    k->processTick(nullptr);
    EXPECT_EQ(sprite->getPhysics().getLinearVelocity(), before + delta);
  }
  EXPECT_EQ(k->getCorrectionStep(), steps);
  // Then 30 ticks on the stored move, counted down, and the ghost rests.
  EXPECT_EQ(k->getTicksLeft(), NetKart::GhostTicks);
  for (S32 i = 0; i < NetKart::GhostTicks + 5; ++i) k->processTick(nullptr);
  EXPECT_EQ(k->getTicksLeft(), 0);
  EXPECT_EQ(k->getDirtyMask() & NetKart::MotionMask, 0u) << "a client marks nothing dirty";
}

//-----------------------------------------------------------------------------
// Against the oracle

struct CorrectionCase {
  const char* name;
  F32 dt;
  Point2F v0;
  F32 w0;
  Point2F spriteVelocity;
  F32 spriteAngular;
  Point2F v1;
  F32 w1;
  Point2F applied;
  F32 appliedAngular;
  S32 steps;
  Point2F delta;
  F32 correctionAngular;
};
const CorrectionCase kCorrections[] = {
#define NETKART_CORRECTION_CASES
#include "netKartCases.inc"
#undef NETKART_CORRECTION_CASES
};

TEST_F(NetKarts, CorrectionMatchesTheOracle) {
  for (const CorrectionCase& c : kCorrections) {
    SCOPED_TRACE(c.name);
    getKartTable().clear();
    NetKart* k = ghost(3);
    c2dStaticSprite* sprite = getKartTable().karts[3].sprite;
    feed(k, encode(Update{.id = 3, .velocity = c.v0, .angular = c.w0}));
    ASSERT_TRUE(k->hasState());
    k->interpolateTick(c.dt);
    sprite->setLinearVelocity(c.spriteVelocity);
    sprite->setAngularVelocity(c.spriteAngular);
    feed(k, encode(Update{.id = 3, .position = Point2F(5, 5), .velocity = c.v1, .angular = c.w1}));
    EXPECT_EQ(k->getAppliedVelocity(), c.applied);
    EXPECT_EQ(k->getAppliedAngularVelocity(), c.appliedAngular);
    EXPECT_EQ(k->getCorrectionSteps(), c.steps);
    EXPECT_EQ(k->getCorrectionStep(), 0);
    EXPECT_EQ(k->getCorrectionDelta(), c.delta);
    EXPECT_EQ(k->getCorrectionAngularVelocity(), c.correctionAngular);
    EXPECT_EQ(sprite->getPhysics().getLinearVelocity(), c.v1);
    EXPECT_EQ(position(sprite), Point2F(0, 0)) << "a correction never moves the sprite";
    EXPECT_EQ(k->getTargetPosition(), Point2F(5, 5));
    k->deleteObject();
  }
}

struct SmoothingCase {
  const char* name;
  Point2F position;
  Point2F target;
  F32 rotation;
  F32 targetRotation;
  F32 seconds;
  Point2F outPosition;
  F32 outRotation;
};
const SmoothingCase kSmoothing[] = {
#define NETKART_SMOOTHING_CASES
#include "netKartCases.inc"
#undef NETKART_SMOOTHING_CASES
};

TEST_F(NetKarts, SmoothingMatchesTheOracle) {
  for (const SmoothingCase& c : kSmoothing) {
    SCOPED_TRACE(c.name);
    getKartTable().clear();
    NetKart* k = ghost(2);
    Con::evaluate("new c2dStaticSprite(KartCamera) { scenegraph = NetKartScene; Size = \"1 1\"; };");
    c2dStaticSprite* sprite = getKartTable().karts[2].sprite;
    getKartTable().karts[2].camera = dynamic_cast<c2dStaticSprite*>(Sim::findObject("KartCamera"));
    feed(k, encode(Update{.id = 2, .position = c.target, .rotation = c.targetRotation}));
    getKartTable().networked = true;
    sprite->setPosition(c.position);
    sprite->setRotation(c.rotation);
    for (int frame = 0; frame < 3; ++frame) k->advanceTime(c.seconds);
    EXPECT_EQ(position(sprite), c.outPosition);
    EXPECT_EQ(sprite->getPhysics().getRotation(), c.outRotation);
    // Not networked: no smoothing at all.
    getKartTable().networked = false;
    sprite->setPosition(c.position);
    k->advanceTime(c.seconds);
    EXPECT_EQ(position(sprite), c.position);
    k->deleteObject();
    Sim::findObject("KartCamera")->deleteObject();
  }
}

}  // namespace netKartTest
