// Script functions of remote commands and tagged strings.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include "sim/remoteCommandEvent.h"

// (tag, args...) Runs "serverCmd" + the tag's text on the server with the
// arguments; nothing without a connection to a server.
ConsoleFunction(commandToServer, void, 1, 20, "") {
  NetConnection* connection = NetConnection::getConnectionToServer();
  if (!connection) return;
  RemoteCommandEvent::sendRemoteCommand(connection, argc - 1, argv + 1);
}

// (client, tag, args...) Runs "clientCmd" + the tag's text on the client
// of the connection; nothing when the object is no connection.
ConsoleFunction(commandToClient, void, 2, 21, "") {
  auto* connection = dynamic_cast<NetConnection*>(Sim::findObject(argv[1]));
  if (!connection) return;
  RemoteCommandEvent::sendRemoteCommand(connection, argc - 2, argv + 2);
}

// (text) The tag of the text, held for scripts until removeTaggedString.
ConsoleFunction(addTaggedString, const char*, 1, 1, "") {
  if (!gNetStringTable) return "";
  U32 id = gNetStringTable->addString(argv[1]);
  gNetStringTable->incStringRefScript(id);
  gNetStringTable->removeString(id, false);
  char* buffer = Con::getReturnBuffer(16);
  snprintf(buffer, 16, "\x01%u", id);
  return buffer;
}

// (tag) Drops the script reference that addTaggedString took. The first
// character is skipped whatever it is.
ConsoleFunction(removeTaggedString, void, 1, 1, "") {
  if (!gNetStringTable || !argv[1][0]) return;
  U32 id = parseTaggedStringId(argv[1] + 1, true);
  if (id) gNetStringTable->removeString(id, true);
}

// (tag) The tag's text ("" for none); the tag byte is optional.
ConsoleFunction(getTaggedString, const char*, 1, 1, "") {
  if (!gNetStringTable) return "";
  const char* text = gNetStringTable->lookupString(parseTaggedStringId(argv[1], true));
  return text ? text : "";
}

// (tag, args...) The tag's text with "%1".."%9" replaced by the arguments,
// cut at a placeholder whose argument is missing or at 511 characters.
ConsoleFunction(buildTaggedString, const char*, 1, 10, "") {
  const U32 size = 512;
  char* buffer = Con::getReturnBuffer(size);
  buffer[0] = 0;
  const char* text = gNetStringTable ? gNetStringTable->lookupString(parseTaggedStringId(argv[1], true)) : nullptr;
  if (!text) return buffer;
  const S32 given = argc - 2;
  U32 pos = 0;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
      S32 index = p[1] - '1';
      if (index >= given) break;
      const char* arg = argv[index + 2];
      size_t len = strlen(arg);
      if (pos + len >= size) break;
      memcpy(buffer + pos, arg, len);
      pos += U32(len);
      ++p;
      continue;
    }
    if (pos + 1 >= size) break;
    buffer[pos++] = *p;
  }
  buffer[pos] = 0;
  return buffer;
}
