// Bytes as the game's part of a connect request (first byte even) or of a
// connect accept (odd), after a valid core part. Nothing may crash, and a
// request that is not rejected holds at most 16 arguments.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "sim/gameConnection.h"

FUZZ_TARGET(gameConnect) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  if (size < 1 || size > 1501) return 0;

  auto* connection = new GameConnection;
  if (!connection->registerObject()) std::abort();
  SimObjectPtr<GameConnection> alive(connection);
  std::vector<U8> buffer(size + 64, 0);
  BitStream stream(buffer.data(), S32(buffer.size()));
  const char* error = nullptr;
  if (data[0] & 1) {
    connection->setIsConnectionToServer();
    stream.writeBits(S32((size - 1) * 8), data + 1);
    BitStream in(buffer.data(), S32(size - 1));
    if (connection->readConnectAccept(&in, &error)) corvex::fuzz::reached();
  } else {
    connection->NetConnection::writeConnectRequest(&stream);
    stream.writeBits(S32((size - 1) * 8), data + 1);
    BitStream in(buffer.data(), S32(stream.getPosition()));
    bool accepted = connection->readConnectRequest(&in, &error);
    if (alive && accepted && alive->getConnectArgCount() > GameConnection::MaxConnectArgs) std::abort();
    if (!accepted && !error) std::abort();
    if (accepted) corvex::fuzz::reached();
  }
  if (GameConnection* c = alive) c->deleteObject();
  return 0;
}
