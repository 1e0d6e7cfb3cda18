// Script methods of NetObject.
#include "console/console.h"
#include "console/simManager.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"

namespace {
NetConnection* findConnection(const char* name) { return dynamic_cast<NetConnection*>(Sim::findObject(name)); }
}  // namespace

// (connection) Keeps this object in scope on that connection.
ConsoleMethod(NetObject, scopeToClient, void, 1, 1, "") {
  NetConnection* connection = findConnection(argv[2]);
  if (!connection) {
    Con::errorf("NetObject::scopeToClient: Couldn't find connection %s", argv[2]);
    return;
  }
  connection->scopeAlwaysHere(object);
}

// (connection) Lets this object leave that connection's scope again.
ConsoleMethod(NetObject, clearScopeToClient, void, 1, 1, "") {
  NetConnection* connection = findConnection(argv[2]);
  if (!connection) {
    Con::errorf("NetObject::clearScopeToClient: Couldn't find connection %s", argv[2]);
    return;
  }
  connection->clearScopeAlwaysHere(object);
}

// Sends this object to every ghosting client.
ConsoleMethod(NetObject, setScopeAlways, void, 0, 0, "") { object->setScopeAlways(); }

// The ghost index of this client copy, -1 on a server object.
ConsoleMethod(NetObject, getGhostID, S32, 0, 0, "") { return object->getNetIndex(); }
