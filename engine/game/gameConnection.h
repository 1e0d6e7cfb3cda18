#pragma once
// The game's connection to the server.
#include "sim/netConnection.h"

class GameConnection : public NetConnection {
 public:
  // Tells the script once when packets stop arriving for longer than the lag
  // threshold, and once when they arrive again.
  virtual void updateLagIcon() {}
};
