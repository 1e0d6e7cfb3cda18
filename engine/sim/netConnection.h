#pragma once
// Connections between a client and a server. Engine networking fills in the
// protocol; the frame only needs the connection to the server.
#include "platform/types.h"

class NetConnection {
 public:
  virtual ~NetConnection() = default;
  // The client's connection to the server; null when not connected.
  static NetConnection* getConnectionToServer();
  static void setConnectionToServer(NetConnection* connection);
};
