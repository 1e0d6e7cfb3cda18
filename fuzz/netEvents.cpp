// Bytes as the event section of a data packet on a connection that
// translates strings, with every event class of the connection core
// registered: bit 0 of the first byte makes the connection one to a
// server, bit 1 gives it the client's ghost slots (so that ghost-always
// objects and the server's connection messages are taken), bit 2 the
// server's ghost records (so that download requests and message 1 are).
// Nothing may crash; once the connection is gone no event note is left and
// the tagged-string table holds no more text than before.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include "sim/netStringTable.h"

namespace {
struct EventSectionReader : NetConnection {
  // True when the section held an event and was read without an error.
  bool read(BitStream* stream) {
    setLastError("%s", "");
    readEventSection(stream);
    // An empty section is its two end flags.
    return !getLastError()[0] && stream->getBitPosition() > 2;
  }
};
}  // namespace

FUZZ_TARGET(netEvents) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  const size_t textBytes = gNetStringTable->getTextStorageBytes();
  auto* connection = new EventSectionReader;
  if (!connection->registerObject()) std::abort();
  if (data[0] & 1) connection->setIsConnectionToServer();
  connection->setTranslatesStrings(true);
  if (data[0] & 2) connection->setGhostTo(true);
  if (data[0] & 4) connection->setGhostFrom(true);
  SimObjectPtr<NetConnection> alive(connection);

  // The same bytes twice: the second pass meets the events the first left
  // waiting for their turn.
  for (int pass = 0; pass < 2 && alive; ++pass) {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    if (connection->read(&stream)) corvex::fuzz::reached();
  }
  if (NetConnection* c = alive) c->deleteObject();
  if (NetEventNote::getLiveCount() != 0) std::abort();
  if (gNetStringTable->getTextStorageBytes() > textBytes) std::abort();
  return 0;
}
