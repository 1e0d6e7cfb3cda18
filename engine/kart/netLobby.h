#pragma once
// The multiplayer lobby as local state only: hosting makes a server record,
// joining a client record, and the lobby calls set flags in them. Nothing is
// sent or received.
#include <memory>
#include <string>

#include "platform/types.h"

struct LobbyPlayerSlot {
  std::string name;
  S32 index = -1;  // -1: empty
  bool ready = false;
  std::string host;
  U16 port = 0;
  bool trackLoaded = false;
  bool started = false;
};

struct NetLobbyServer {
  static constexpr S32 MaxPlayers = 8;
  struct PlayerEntry {
    S32 playerId = 0;
    bool inUse = false;
  };
  bool running = false;
  PlayerEntry players[MaxPlayers];
  S32 countdown = 0;
  std::string track;
  std::string raceType;
  S32 minPlayers = 1;
  S32 maxPlayers = MaxPlayers;
  bool waitingForPlayers = false;
  bool countingDown = false;
  bool hosting = false;
  std::string gameName = "Skidlark Showdown";
  bool raceStarted = false;
  LobbyPlayerSlot slots[MaxPlayers];

  void start();
};

struct NetLobbyClient {
  S32 slotMap[NetLobbyServer::MaxPlayers] = {};
  S32 playerCount = 0;
  bool countingDown = false;
  bool raceStarted = false;
};

struct NetLobby {
  std::unique_ptr<NetLobbyServer> server;
  std::unique_ptr<NetLobbyClient> client;
  S32 spare = -1;

  // Created on first use, never deleted.
  static NetLobby& get();
};
