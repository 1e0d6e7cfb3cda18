#pragma once
// Script TCP sockets: the application object hands them their connected-
// socket events. Engine networking supplies the objects; until then no
// socket tag is known.
#include "platform/event.h"
#include "platform/types.h"

namespace TCPObject {
// A new connection on a listening socket.
void processConnectedAcceptEvent(const ConnectedAcceptEvent& event);
// Bytes received on a connected socket.
void processConnectedReceiveEvent(const ConnectedReceiveEvent& event);
// A change of a socket's state (resolved, lookup failed, connected, ...).
void processConnectedNotifyEvent(const ConnectedNotifyEvent& event);
}  // namespace TCPObject
