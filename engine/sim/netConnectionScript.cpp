// Script methods of NetConnection.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace {
constexpr S32 MaxGhostIndex = 4095;
}

// "local" for a local connection, else the peer's address text.
ConsoleMethod(NetConnection, getAddress, const char*, 0, 0, "") {
  if (object->isLocalConnection()) return "local";
  char* buffer = Con::getReturnBuffer(256);
  Net::addressToString(&object->getNetAddress(), buffer);
  return buffer;
}

// (packetLoss, delayMs) Drops and delays this side's packets.
ConsoleMethod(NetConnection, setSimulatedNetParams, void, 2, 2, "") {
  object->setSimulatedNetParams(Platform::atof(argv[2]), U32(Platform::atoi(argv[3])));
}

// Round trip time in ms, truncated.
ConsoleMethod(NetConnection, getPing, S32, 0, 0, "") { return S32(object->getRoundTripTime()); }

// Packet loss in percent, truncated.
ConsoleMethod(NetConnection, getPacketLoss, S32, 0, 0, "") { return S32(object->getPacketLoss() * 100.0f); }

// Clamps the rate preferences and re-advertises this side's maximum rate.
ConsoleMethod(NetConnection, checkMaxRate, void, 0, 0, "") { object->checkMaxRate(); }

// (ghostIndex) The client-side ghost with that index, 0 when none.
ConsoleMethod(NetConnection, resolveGhostID, S32, 1, 1, "") {
  S32 index = Platform::atoi(argv[2]);
  if (index < 0 || index > MaxGhostIndex) return 0;
  NetObject* ghost = object->localGhost(index);
  return ghost ? S32(ghost->getId()) : 0;
}

// (ghostIndex) The server object ghosted with that index, 0 when none.
ConsoleMethod(NetConnection, resolveObjectFromGhostIndex, S32, 1, 1, "") {
  S32 index = Platform::atoi(argv[2]);
  if (index < 0 || index > MaxGhostIndex) return 0;
  NetObject* found = object->resolveObjectFromGhostIndex(index);
  return found ? S32(found->getId()) : 0;
}

// (object) Its ghost index on this connection, -1 when it has none.
ConsoleMethod(NetConnection, getGhostID, S32, 1, 1, "") {
  SimObject* found = Sim::findObject(argv[2]);
  if (!found) {
    Con::errorf("NetConnection::serverToGhostID - could not find specified object");
    return -1;
  }
  return object->getGhostIndex(dynamic_cast<NetObject*>(found));
}

// (address) Starts the connect handshake with that address; false when the
// address cannot be used (not one, or a name that does not resolve), so that
// a caller waiting for the handshake's callbacks knows none will come.
ConsoleMethod(NetConnection, connect, bool, 1, 1, "") {
  NetAddress address;
  if (!Net::stringToAddress(argv[2], &address, false)) {
    Con::errorf("NetConnection::connect: invalid address - %s", argv[2]);
    return false;
  }
  object->connect(&address);
  return true;
}

// Connects to a second object of this class in this program; "" on success,
// else the error text (this connection is deleted then).
ConsoleMethod(NetConnection, connectLocal, const char*, 0, 0, "") {
  const char* error = nullptr;
  if (object->connectLocal(&error)) return "";
  char* buffer = Con::getReturnBuffer(256);
  snprintf(buffer, 256, "%s", error ? error : "Unknown Error");
  return buffer;
}

// Ghosts alive on this client connection.
ConsoleMethod(NetConnection, getGhostsActive, S32, 0, 0, "") { return object->getGhostsActive(); }
