// Bytes as a connection recording played back by a client connection with
// a string table and ghost slots: the start block, then every block until
// the file ends. Nothing may crash or hang, and once the connection is gone
// no event note is left.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include "sim/netStringTable.h"

FUZZ_TARGET(netRecording) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size > 64 * 1024) return 0;

  auto* connection = new NetConnection;
  if (!connection->registerObject()) std::abort();
  connection->setTranslatesStrings(true);
  connection->setGhostTo(true);
  SimObjectPtr<NetConnection> alive(connection);
  auto* stream = new MemStream(U32(size), const_cast<uint8_t*>(data), true, false);
  if (connection->startConnectionPlayback(stream)) {
    // Every block takes at least its two header bytes.
    for (size_t blocks = 0; alive && blocks <= size / 2 + 1; ++blocks)
      if (!connection->playNextBlock()) break;
    if (alive && connection->isPlayingBack()) std::abort();
    corvex::fuzz::reached();
  }
  if (NetConnection* c = alive) c->deleteObject();
  if (NetEventNote::getLiveCount() != 0) std::abort();
  return 0;
}
