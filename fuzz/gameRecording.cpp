// Bytes as a recording played by a game connection through playDemo's
// steps: established as the server connection, then driven by a client
// process list one 32 ms step at a time, every step taking at least one
// block. Nothing may crash or hang, the file's end deletes the connection,
// and no event note is left.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/gameConnection.h"
#include "sim/netEvent.h"
#include "sim/netStringTable.h"
#include "sim/processList.h"

FUZZ_TARGET(gameRecording) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size > 64 * 1024) return 0;

  ProcessList clientList(false);
  ProcessList* savedList = gClientProcessList;
  gClientProcessList = &clientList;
  auto* connection = new GameConnection;
  if (!connection->registerObject()) std::abort();
  SimObjectPtr<GameConnection> alive(connection);
  connection->onConnectionEstablished(true);
  connection->setEstablished();
  auto* stream = new MemStream(U32(size), const_cast<uint8_t*>(data), true, false);
  if (connection->startConnectionPlayback(stream)) {
    for (size_t steps = 0; alive && steps <= size / 2 + 1; ++steps) clientList.advanceClientTime(32);
    if (alive) std::abort();
    corvex::fuzz::reached();
  }
  if (GameConnection* c = alive) c->deleteObject();
  gClientProcessList = savedList;
  if (NetEventNote::getLiveCount() != 0) std::abort();
  return 0;
}
