#include "sim/netConnection.h"

namespace {
NetConnection* gConnectionToServer = nullptr;
}

NetConnection* NetConnection::getConnectionToServer() { return gConnectionToServer; }
void NetConnection::setConnectionToServer(NetConnection* connection) { gConnectionToServer = connection; }
