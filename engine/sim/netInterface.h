#pragma once
// The network interface as the frame sees it: incoming datagrams, and the
// per-frame send and time-out checks of the connections. Engine networking
// derives the real interface from this one.
#include "platform/event.h"
#include "platform/types.h"

class NetInterface {
 public:
  virtual ~NetInterface() = default;
  // A datagram for the connect handshake or an established connection.
  virtual void processPacketReceiveEvent(const PacketReceiveEvent& event) { (void)event; }
  // After a server tick: every client connection checks whether to send.
  virtual void processServer() {}
  // After a client tick: every connection to a server checks whether to send.
  virtual void processClient() {}
  // Re-sends or times out handshakes and drops timed-out connections.
  virtual void checkTimeouts() {}
};

// The global network interface; replaceable.
extern NetInterface* GNet;
