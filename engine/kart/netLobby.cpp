/*
 * Turns console calls into changes on one process-wide lobby object, which holds at most one
 * server record and one client record. Hosting and joining each replace their own record and leave
 * the other alone, so both can exist at once. Calls that could serve either role test the client
 * first, and the server's slot 0 changes only when there is no client. With neither record, the
 * calls that set state do nothing.
 */
#include "kart/netLobby.h"

#include "console/console.h"
#include "platform/platform.h"

NetLobby& NetLobby::get() {
  static NetLobby* lobby = new NetLobby;
  return *lobby;
}

// The host takes player entry 0 and slot 0; the other slots keep index -1 and so stay empty.
void NetLobbyServer::start() {
  Con::printf("Starting the server");
  players[0].inUse = true;
  // maxPlayers is an ordinary field that can be changed, so the array size bounds the loop as
  // well.
  for (S32 i = 0; i < maxPlayers && i < MaxPlayers; ++i) players[i].playerId = i;
  slots[0].name = "abc";
  slots[0].index = 0;
  slots[0].ready = false;
  slots[0].started = countingDown;
  running = true;
}

namespace {

void connectClient() {
  NetLobby::get().client = std::make_unique<NetLobbyClient>();
  Platform::setBackgroundSleepTime(0);
}

}  // namespace

ConsoleFunction(raknetStartServer, void, 0, 0, "() Hosts a lobby.") {
  Con::printf("Attempting to start server");
  NetLobby& lobby = NetLobby::get();
  // Hosting again destroys the previous record, so its track, flags and slots do not carry over.
  lobby.server = std::make_unique<NetLobbyServer>();
  lobby.server->start();
  lobby.server->hosting = true;
  Platform::setBackgroundSleepTime(0);
}

ConsoleFunction(raknetConnect, void, 1, 1, "(address) Joins a lobby.") {
  Con::printf("Attempting to connect to server on ip %s", argv[1]);
  connectClient();
}

ConsoleFunction(rc, void, 0, 0, "() Joins the lobby on this machine.") { connectClient(); }

ConsoleFunction(raknetSendMessage, void, 1, 1, "(message)") {
  NetLobby& lobby = NetLobby::get();
  // Prints only for a pure client; a host gets no output even if it has also joined.
  if (!lobby.server && lobby.client) Con::printf("sending message: %s", argv[1]);
}

ConsoleFunction(raknetSendPlayerReady, void, 0, 0, "()") {
  NetLobby& lobby = NetLobby::get();
  if (lobby.client)
    Con::printf("sent player ready");
  else if (lobby.server)
    lobby.server->slots[0].ready = true;
}

ConsoleFunction(raknetSendPlayerNotReady, void, 0, 0, "()") {
  NetLobby& lobby = NetLobby::get();
  if (!lobby.client && lobby.server) lobby.server->slots[0].ready = false;
}

ConsoleFunction(raknetSendTrackLoaded, void, 0, 0, "()") {
  NetLobby& lobby = NetLobby::get();
  if (lobby.client)
    Con::printf("sent track loaded");
  else if (lobby.server)
    lobby.server->slots[0].trackLoaded = true;
}

ConsoleFunction(raknetLoadTrack, void, 2, 2, "(track, raceType)") {
  NetLobbyServer* server = NetLobby::get().server.get();
  if (!server) return;
  Con::printf("track: %s, raceType: %s", argv[1], argv[2]);
  server->track = argv[1];
  server->raceType = argv[2];
  server->waitingForPlayers = true;
  // Clears the flag a previous race may have left set in this record.
  server->raceStarted = false;
}

ConsoleFunction(raknetSetRaceStarted, void, 0, 0, "()") {
  NetLobby& lobby = NetLobby::get();
  if (lobby.client)
    lobby.client->raceStarted = true;
  else if (lobby.server)
    lobby.server->raceStarted = true;
}

ConsoleFunction(raknetIsServer, bool, 0, 0, "()") { return NetLobby::get().server != nullptr; }

ConsoleFunction(raknetIsClient, bool, 0, 0, "()") {
  NetLobby& lobby = NetLobby::get();
  return lobby.client && !lobby.server;
}

ConsoleFunction(raknetJoinFirstServer, void, 0, 0, "()") { NetLobby::get(); }

ConsoleFunction(raknetPickupPowerup, void, 2, 2, "(a, b)") {}
ConsoleFunction(raknetUsePowerup, void, 1, 1, "(a)") {}
ConsoleFunction(pingSteam, void, 0, 0, "()") {}
ConsoleFunction(resetAchievements, void, 0, 0, "()") {}
ConsoleFunction(unlockAchievement, void, 1, 1, "(name)") {}
