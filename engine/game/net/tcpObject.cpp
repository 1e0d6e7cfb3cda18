#include "game/net/tcpObject.h"

#include "console/console.h"

// No socket object exists yet, so no tag finds one.
namespace TCPObject {
void processConnectedAcceptEvent(const ConnectedAcceptEvent& event) { (void)event; }
void processConnectedReceiveEvent(const ConnectedReceiveEvent& event) {
  (void)event;
  Con::printf("Got bad connected receive event.");
}
void processConnectedNotifyEvent(const ConnectedNotifyEvent& event) { (void)event; }
}  // namespace TCPObject
