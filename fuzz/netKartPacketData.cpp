// Bytes as the control object's state that a server sends a client's kart.
// The first byte picks the ghost: bit 0 bound to kart 0 with a sprite (else
// unbound), bit 1 bound as kart 2 (which logs that it was not translated).
// The same bytes are read twice, then the kart smooths a few frames. Nothing
// may crash and the sprite never holds a number that is not one.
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

FUZZ_TARGET(netKartPacketData) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1500) return 0;
  // Other tests of the same binary may have restarted the simulation.
  if (!Sim::isInitialized()) Sim::init();
  if (!Sim::findObject("FuzzPacketScene")) Con::evaluate("new c2dSceneGraph(FuzzPacketScene);");
  static ProcessList clientList(false);
  ProcessList* savedClient = gClientProcessList;
  gClientProcessList = &clientList;

  KartTable& table = getKartTable();
  table.clear();
  auto* sprite = dynamic_cast<c2dStaticSprite*>(Sim::findObject(
      Con::evaluate("return new c2dStaticSprite() { scenegraph = FuzzPacketScene; Size = \"1 1\"; };")));
  if (!sprite) std::abort();
  const S32 id = data[0] & 2 ? 2 : 0;
  table.karts[id].sprite = sprite;
  auto* connection = new GameConnection;
  if (!connection->registerObject()) std::abort();
  auto* kart = new NetKart;
  kart->setNetFlags(kart->getNetFlags() | NetObject::IsGhost);
  if (!kart->registerObject()) std::abort();
  if (data[0] & 1) kart->setKart(id);
  table.networked = true;
  table.localPhysics = false;
  for (int pass = 0; pass < 2; ++pass) {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    connection->setLastError("%s", "");
    kart->readPacketData(connection, &stream);
    // A state past its flag, taken.
    if (stream.getBitPosition() > 1 && !stream.hasError() && !NetConnection::getLastError()[0])
      corvex::fuzz::reached();
    kart->advanceTime(0.25f);
    kart->processTick(nullptr);
  }
  const c2dPhysics& body = sprite->getPhysics();
  if (!std::isfinite(body.getPosition().x) || !std::isfinite(body.getPosition().y) ||
      !std::isfinite(body.getLinearVelocity().x) || !std::isfinite(body.getLinearVelocity().y) ||
      !std::isfinite(body.getRotation()) || !std::isfinite(body.getAngularVelocity()))
    std::abort();
  kart->deleteObject();
  connection->deleteObject();
  sprite->deleteObject();
  table.clear();
  gClientProcessList = savedClient;
  return 0;
}
