// Bytes as the ghost section of a data packet on a client connection with
// its 4096 ghost slots. The first byte picks what the connection holds
// beforehand: bit 0 a ghost of the engine's simple net object in slots 3 and
// 4095 (so that updates and kills of live ghosts are reached), bit 1 the
// connection to a server. The same bytes are read twice (the second pass
// meets the ghosts of the first). Nothing may crash, the count of active
// ghosts always equals the slots in use, and the connection deletes cleanly.
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/connectionProtocol.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/netStringTable.h"
#include "sim/simpleNetObject.h"

namespace {
struct GhostSectionReader : NetConnection {
  void read(BitStream* stream) {
    setLastError("%s", "");
    readGhostSection(stream);
  }
  // Creations of simple net objects at those indices, as a server writes them.
  void preload(const std::vector<U32>& indices) {
    std::vector<U8> buffer(256, 0);
    BitStream stream(buffer.data(), S32(buffer.size()));
    stream.writeFlag(true);
    stream.writeInt(9, 4);  // 12-bit indices
    S32 classId = SimpleNetObject::getStaticClassRep()->getClassId(getNetClassGroup());
    for (U32 index : indices) {
      stream.writeFlag(true);
      stream.writeInt(S32(index), 12);
      stream.writeFlag(false);
      stream.writeClassId(U32(classId), NetClassTypeObject, getNetClassGroup());
      stream.writeString("preloaded");
    }
    stream.writeFlag(false);
    BitStream in(buffer.data(), S32(stream.getPosition()));
    read(&in);
  }
  bool countsAgree() const {
    S32 used = 0;
    for (U32 i = 0; i < MaxGhostCount; ++i) used += localGhost(S32(i)) != nullptr;
    return used == getGhostsActive();
  }
};
}  // namespace

FUZZ_TARGET(netGhosts) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  auto* connection = new GhostSectionReader;
  if (!connection->registerObject()) std::abort();
  if (data[0] & 2) connection->setIsConnectionToServer();
  connection->setGhostTo(true);
  SimObjectPtr<NetConnection> alive(connection);
  if (data[0] & 1) {
    connection->preload({3, 4095});
    if (connection->getGhostsActive() != 2) std::abort();
  }

  for (int pass = 0; pass < 2 && alive; ++pass) {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    const S32 updates = Stats::netGhostUpdates;
    connection->read(&stream);
    if (alive && Stats::netGhostUpdates > updates && !NetConnection::getLastError()[0]) corvex::fuzz::reached();
    if (alive && !connection->countsAgree()) std::abort();
  }
  if (NetConnection* c = alive) c->deleteObject();
  return 0;
}
