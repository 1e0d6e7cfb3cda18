// Script functions of the server queries: the browser and the heartbeat.
#include <cstdlib>

#include "console/console.h"
#include "game/net/demoNetInterface.h"
#include "game/net/serverBrowser.h"

namespace {
// A script number cut to the field's width.
U32 num(const char* text) { return U32(strtoll(text, nullptr, 10)); }

FilterArgs filterArgs(const char** argv) {
  // argv: flags, gameType, missionType, minPlayers, maxPlayers, maxBots,
  // regionMask, maxPing, minCPU, filterFlags
  FilterArgs a;
  a.queryFlags = U8(num(argv[0]));
  a.gameType = argv[1];
  a.missionType = argv[2];
  a.minPlayers = U8(num(argv[3]));
  a.maxPlayers = U8(num(argv[4]));
  a.maxBots = U8(num(argv[5]));
  a.regionMask = num(argv[6]);
  a.maxPing = num(argv[7]);
  a.minCPU = U16(num(argv[8]));
  a.filterFlags = U8(num(argv[9]));
  return a;
}
}  // namespace

// (port, flags, gameType, missionType, minPlayers, maxPlayers, maxBots,
// regionMask, maxPing, minCPU, filterFlags) Broadcasts a ping on the LAN.
ConsoleFunction(queryLanServers, void, 11, 11, "") {
  gServerBrowser.queryLanServers(U16(num(argv[1])), filterArgs(argv + 2));
}

// (flags, gameType, missionType, minPlayers, maxPlayers, maxBots, regionMask,
// maxPing, minCPU, filterFlags) Asks a master server for its list.
ConsoleFunction(queryMasterServer, void, 10, 10, "") { gServerBrowser.queryMasterServer(filterArgs(argv + 1)); }

// (address, flags) Refreshes one server.
ConsoleFunction(querySingleServer, void, 2, 2, "") { gServerBrowser.querySingleServer(argv[1]); }

ConsoleFunction(cancelServerQuery, void, 0, 0, "") { gServerBrowser.cancelServerQuery(); }

ConsoleFunction(stopServerQuery, void, 0, 0, "") { gServerBrowser.stopServerQuery(); }

ConsoleFunction(getServerCount, S32, 0, 0, "") { return S32(gServerBrowser.getServerCount()); }

// (index) Sets the ServerInfo:: variables from a record; false outside the list.
ConsoleFunction(setServerInfo, bool, 1, 1, "") { return gServerBrowser.setServerInfo(atoi(argv[1])); }

ConsoleFunction(startHeartbeat, void, 0, 0, "") { getDemoNetInterface()->startHeartbeat(); }

ConsoleFunction(stopHeartbeat, void, 0, 0, "") { getDemoNetInterface()->stopHeartbeat(); }
