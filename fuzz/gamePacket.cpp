// Bytes as the game part at the front of a packet: the first byte picks the
// side that reads it (even: the server reading a client's moves; odd: a
// client reading acknowledgements and control-object state, with a few moves
// of its own queued; bit 1 gives the client a game object's ghost in the
// last slot, which the state may name as its control object). The same bytes
// run twice. Nothing may crash, and a server never holds more moves than its
// credit could use.
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/gameBase.h"
#include "sim/gameConnection.h"
#include "sim/netStringTable.h"

namespace {
struct GamePacketConnection : GameConnection {
  // A game object's ghost at that index, as a server's ghost section makes it.
  void preloadGhost(U32 index) {
    std::vector<U8> buffer(64, 0);
    BitStream stream(buffer.data(), S32(buffer.size()));
    stream.writeFlag(true);
    stream.writeInt(9, 4);  // 12-bit indices
    stream.writeFlag(true);
    stream.writeInt(S32(index), 12);
    stream.writeFlag(false);
    stream.writeClassId(U32(GameBase::getStaticClassRep()->getClassId(getNetClassGroup())), NetClassTypeObject,
                        getNetClassGroup());
    stream.writeFlag(false);
    BitStream in(buffer.data(), S32(stream.getPosition()));
    readGhostSection(&in);
  }
};
}  // namespace

FUZZ_TARGET(gamePacket) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  auto* connection = new GamePacketConnection;
  if (!connection->registerObject()) std::abort();
  SimObjectPtr<GameConnection> alive(connection);
  bool client = data[0] & 1;
  if (client) {
    connection->setIsConnectionToServer();
    connection->setGhostTo(true);
    for (int i = 0; i < 5; ++i) connection->collectMove(0);
    if (data[0] & 2) {
      connection->preloadGhost(NetConnection::MaxGhostCount - 1);
      if (connection->getGhostsActive() != 1) std::abort();
    }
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
