// Bytes as the body of a remote command event, unpacked and processed on a
// connection whose peer has mapped a few tagged strings. Bit 0 of the first
// byte makes the connection one to a server (clientCmd functions), bit 1
// drops its string table. Nothing may crash; once the connection is gone
// the tagged-string table holds no more text than before.
#include <cstdlib>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/connectionStringTable.h"
#include "sim/netConnection.h"
#include "sim/netEvent.h"
#include "sim/netStringTable.h"
#include "sim/remoteCommandEvent.h"

FUZZ_TARGET(remoteCommands) {
  static bool ready = [] {
    corvex::fuzz::initWorld(corvex::fuzz::WorldNetStrings);
    Con::evaluate(
        "function serverCmdGo(%c, %a, %b) { $fuzzRan = %a @ %b; $fuzzRuns++; }"
        "function clientCmdGo(%a, %b) { $fuzzRan = %a @ %b; $fuzzRuns++; }");
    return true;
  }();
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  const size_t textBytes = gNetStringTable->getTextStorageBytes();
  auto* connection = new NetConnection;
  if (!connection->registerObject()) std::abort();
  if (data[0] & 1) connection->setIsConnectionToServer();
  if (!(data[0] & 2)) {
    connection->setTranslatesStrings(true);
    const char* texts[] = {"Go", "", "a%1b%2", "Go %1", "%1%1%1%1", "Go::x"};
    for (U32 i = 0; i < sizeof texts / sizeof texts[0]; ++i)
      connection->getStringTable()->setRemoteString(i * 3, NetStringHandle(texts[i]));
  }
  SimObjectPtr<NetConnection> alive(connection);
  const S32 runs = Con::getIntVariable("$fuzzRuns");

  {
    BitStream stream(const_cast<uint8_t*>(data + 1), S32(size - 1));
    auto* event = new RemoteCommandEvent;
    event->incRef();
    connection->setLastError("%s", "");
    event->unpack(connection, &stream);
    if (!stream.hasError() && !NetConnection::getLastError()[0]) event->process(connection);
    event->decRef();
  }
  if (NetConnection* c = alive) c->deleteObject();
  if (gNetStringTable->getTextStorageBytes() > textBytes) std::abort();
  // A command that reached its script function.
  if (Con::getIntVariable("$fuzzRuns") > runs) corvex::fuzz::reached();
  return 0;
}
