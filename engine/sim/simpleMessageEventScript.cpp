// Script function of the message event.
#include "console/console.h"
#include "console/simManager.h"
#include "sim/netConnection.h"
#include "sim/simpleMessageEvent.h"

// (connection, text) Sends the text to the peer of the connection, which
// prints it.
ConsoleFunction(msg, void, 2, 2, "") {
  SimObject* object = Sim::findObject(argv[1]);
  if (!object) return;
  auto* connection = dynamic_cast<NetConnection*>(object);
  if (!connection) {
    Con::errorf("msg: %s is not a network connection", argv[1]);
    return;
  }
  connection->postNetEvent(new SimpleMessageEvent(argv[2]));
}
