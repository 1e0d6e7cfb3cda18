// Script methods of TCPObject.
#include <cstring>

#include "console/console.h"
#include "console/stringStack.h"
#include "game/net/tcpObject.h"

// (address) Connects to "host[:port]" or "IP:host:port"; the outcome comes
// back as onDNSResolved, onConnected, onDNSFailed or onConnectFailed.
ConsoleMethod(TCPObject, connect, void, 1, 1, "") { object->connect(argv[2]); }

// (address) The same as connect.
ConsoleMethod(TCPObject, openAndConnect, void, 1, 1, "") { object->connect(argv[2]); }

// (port) Listens on the port; each new connection raises onConnectRequest.
ConsoleMethod(TCPObject, listen, void, 1, 1, "") { object->listen(argv[2]); }

// (text, ...) Sends the bytes of each argument in order, nothing between.
ConsoleMethod(TCPObject, send, void, 1, ConsoleAnyArgs, "") {
  if (object->getTag() == InvalidSocket) {
    object->send(nullptr, 0);  // reports the missing socket
    return;
  }
  for (S32 i = 2; i < argc; ++i) object->send(reinterpret_cast<const U8*>(argv[i]), U32(strlen(argv[i])));
}

// () Closes the connection or listener.
ConsoleMethod(TCPObject, disconnect, void, 0, 0, "") { object->disconnect(); }

// (text) The text with every byte outside letters, digits and
// ":/.?=_-$(){}~&" escaped as "%XX", and a space as "+".
ConsoleMethod(TCPObject, URLEncodeString, const char*, 1, 1, "") {
  return Con::getReturnBuffer(TCPObject::URLEncodeString(argv[2]).c_str());
}
