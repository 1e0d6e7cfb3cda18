// Bytes as the game part at the front of a packet: the first byte picks the
// side that reads it (even: the server reading a client's moves; odd: a
// client reading acknowledgements and control-object state, with a few moves
// of its own queued). The same bytes run twice. Nothing may crash, and a
// server never holds more moves than its credit could use.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/gameConnection.h"
#include "sim/netStringTable.h"

FUZZ_TARGET(gamePacket) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  auto* connection = new GameConnection;
  if (!connection->registerObject()) std::abort();
  SimObjectPtr<GameConnection> alive(connection);
  bool client = data[0] & 1;
  if (client) {
    connection->setIsConnectionToServer();
    connection->setGhostTo(true);
    for (int i = 0; i < 5; ++i) connection->collectMove(0);
  }
  for (int pass = 0; pass < 2 && alive; ++pass) {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    connection->setLastError("%s", "");
    if (client) connection->readClientPacketPart(&stream);
    else connection->readServerPacketPart(&stream);
    if (!client && connection->getMoves().size() > GameConnection::MaxServerMoves) std::abort();
    if (alive && !stream.hasError() && !NetConnection::getLastError()[0]) corvex::fuzz::reached();
  }
  if (GameConnection* c = alive) c->deleteObject();
  return 0;
}
