// Bytes as a networked kart's ghost update on a client. The first byte picks
// the object and its state: bit 0 a duck, bit 1 the ghost already added to
// the simulation, bit 2 records without sprites. The same bytes are read
// twice (the second pass meets the binding of the first), then the ghost
// ticks and smooths a few frames. Nothing may crash, a refused update binds
// nothing, and the sprites never hold a number that is not one.
#include <cmath>
#include <cstdlib>

#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "kart/kartState.h"
#include "kart/netKart.h"
#include "sim/gameConnection.h"
#include "sim/netStringTable.h"
#include "sim/processList.h"

namespace {

bool finiteMotion(const KartState& k) {
  c2dStaticSprite* sprite = k.sprite;
  if (!sprite) return true;
  const c2dPhysics& body = sprite->getPhysics();
  return std::isfinite(body.getPosition().x) && std::isfinite(body.getPosition().y) &&
         std::isfinite(body.getLinearVelocity().x) && std::isfinite(body.getLinearVelocity().y) &&
         std::isfinite(body.getRotation()) && std::isfinite(body.getAngularVelocity());
}

}  // namespace

FUZZ_TARGET(netKartUpdate) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1500) return 0;
  // Other tests of the same binary may have restarted the simulation.
  if (!Sim::isInitialized()) Sim::init();
  if (!Sim::findObject("FuzzKartScene")) Con::evaluate("new c2dSceneGraph(FuzzKartScene);");
  static ProcessList serverList(true), clientList(false);
  ProcessList* savedServer = gServerProcessList;
  ProcessList* savedClient = gClientProcessList;
  gServerProcessList = &serverList;
  gClientProcessList = &clientList;

  KartTable& table = getKartTable();
  table.clear();
  if (!(data[0] & 4)) {
    for (KartState& k : table.karts)
      k.sprite = dynamic_cast<c2dStaticSprite*>(Sim::findObject(
          Con::evaluate("return new c2dStaticSprite() { scenegraph = FuzzKartScene; Size = \"1 1\"; };")));
    table.ducks[3].sprite = table.karts[3].sprite;
  }
  auto* connection = new GameConnection;
  if (!connection->registerObject()) std::abort();
  NetKart* kart = data[0] & 1 ? new NetDuck : new NetKart;
  kart->setNetFlags(kart->getNetFlags() | NetObject::IsGhost);
  SimObjectPtr<NetKart> alive;
  if (data[0] & 2) {
    if (!kart->registerObject()) std::abort();
    alive = kart;
  }
  table.networked = true;
  table.localPhysics = false;
  for (int pass = 0; pass < 2; ++pass) {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    connection->setLastError("%s", "");
    kart->unpackUpdate(connection, &stream);
    const bool refused = stream.hasError() || NetConnection::getLastError()[0];
    if (refused && pass == 0 && kart->getRecord()) std::abort();
    if (!refused && kart->getRecord()) corvex::fuzz::reached();
    if (kart->getRecord() && kart->getKartId() >= kart->getTableSize()) std::abort();
    kart->interpolateTick(0.5f);
  }
  for (int frame = 0; frame < 4; ++frame) {
    kart->processTick(nullptr);
    kart->advanceTime(0.25f);
  }
  for (const KartState& k : table.karts)
    if (!finiteMotion(k)) std::abort();
  if (alive) alive->deleteObject();
  else if (!(data[0] & 2)) delete kart;
  connection->deleteObject();
  for (KartState& k : table.karts)
    if (SimObject* sprite = k.sprite) sprite->deleteObject();
  table.clear();
  gServerProcessList = savedServer;
  gClientProcessList = savedClient;
  return 0;
}
