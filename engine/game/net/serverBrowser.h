#pragma once
// The client side of the server queries: finds game servers on the LAN (a
// broadcast ping), through a master server's list, among the favourites or
// one given server; pings each, asks each answering server for its details,
// filters them and keeps one record per server for the scripts. Every step
// is a simulation event that posts the next while work remains; a new query
// makes the events of the last one stale through the query generation.
#include <string>
#include <vector>

#include "game/net/masterServerList.h"
#include "game/net/serverQueryPackets.h"
#include "platform/event.h"
#include "platform/types.h"

class BitStream;

struct ServerRecord {
  enum StatusBits : U32 {
    StatusFlagsMask = 0xFF,
    Querying = 1u << 28,
    Updating = 1u << 29,
    Responded = 1u << 30,
    TimedOut = 1u << 31,
  };
  U8 playerCount = 0;
  U8 maxPlayers = 0;
  U8 botCount = 0;
  std::string name;
  std::string gameType;
  std::string missionName;
  std::string missionType;
  std::string state;
  std::string info;
  NetAddress address{};
  U32 version = 0;
  U32 ping = 0;
  U32 cpuSpeed = 0;
  bool favorite = false;
  U32 status = 0;
  bool isUpdating() const { return (status & Updating) != 0; }
};

// One server (or the broadcast) still to ping or to ask for info.
struct QueryWork {
  NetAddress address{};
  U32 generation = 0;
  U32 key = 0;
  U32 time = 0;  // virtual ms of the last send; 0 never sent
  U32 tries = 0;
  bool broadcast = false;
  // Asked for by querySingleServer: a refresh, never filtered.
  bool refresh = false;
};

struct QueryFilter {
  enum Type : U8 { Master = 0, MasterBuddy = 1, Lan = 2, Favorites = 3 };
  enum Flags : U8 { Dedicated = 1 << 0, NoPassword = 1 << 1, CurrentVersion = 1 << 7 };
  U8 type = Master;
  std::string gameType;
  std::string missionType;
  U8 queryFlags = 0;
  U8 minPlayers = 0;
  U8 maxPlayers = 255;
  U8 maxBots = 16;
  U32 regionMask = 0xFFFFFFFF;
  U32 maxPing = 0;
  U8 filterFlags = 0;
  U16 minCPU = 0;
  std::vector<U32> buddies;
};

// A list packet of the master's that has not arrived yet.
struct PacketStatus {
  U8 index = 0;
  U32 key = 0;
  U32 time = 0;
  U32 tries = 0;
};

struct FilterArgs {
  U8 queryFlags = 0;
  std::string gameType;
  std::string missionType;
  U8 minPlayers = 0;
  U8 maxPlayers = 255;
  U8 maxBots = 16;
  U32 regionMask = 0xFFFFFFFF;
  U32 maxPing = 0;
  U16 minCPU = 0;
  U8 filterFlags = 0;
};

class ServerBrowser {
 public:
  static constexpr U32 PingRetryInterval = 800;
  static constexpr U32 PingRetries = 4;
  static constexpr U32 QueryRetryInterval = 800;
  static constexpr U32 QueryRetries = 4;
  static constexpr U32 MaxPingsPerStep = 10;
  static constexpr U32 MaxQueriesPerStep = 2;
  static constexpr U32 ServerNameLength = 24;
  static constexpr U32 MasterRetryInterval = 2000;
  static constexpr U32 MasterRetries = 3;
  static constexpr U32 PacketRetryInterval = 1000;
  static constexpr U32 PacketRetries = 4;
  static constexpr U32 ListPacketsStep = 30;
  // Servers of one query (ping list, query list and records together).
  static constexpr U32 MaxServersPerQuery = 4096;

  // ---- queries
  void queryLanServers(U16 port, const FilterArgs& args);
  void queryMasterServer(const FilterArgs& args, const std::vector<U32>* buddies = nullptr);
  void queryFavoriteServers();
  // False (with a console error) when the address does not parse.
  bool querySingleServer(const char* addressText);
  void cancelServerQuery();
  void stopServerQuery();
  void requestGameTypes();

  U32 getServerCount() const { return U32(mServers.size()); }
  // False when the index is outside the list; else the ServerInfo:: variables.
  bool setServerInfo(S32 index);

  // ---- answers, read whole before anything changes
  void handlePingResponse(const NetAddress* address, const ServerQuery::Header& h, BitStream* stream);
  void handleInfoResponse(const NetAddress* address, const ServerQuery::Header& h, BitStream* stream);
  void handleGameTypesResponse(const NetAddress* address, const ServerQuery::Header& h, BitStream* stream);
  void handleListResponse(const NetAddress* address, const ServerQuery::Header& h, BitStream* stream);

  // ---- the steps (simulation events call them)
  void processPings(U32 generation);
  void processMasterQuery(U32 generation);
  void processListPackets(U32 generation);

  // ---- state, for the heartbeat key and tests
  U32 getGeneration() const { return mGeneration; }
  bool isQueryActive() const { return mQueryActive; }
  const std::vector<ServerRecord>& getServers() const { return mServers; }
  const std::vector<QueryWork>& getPingList() const { return mPingList; }
  const std::vector<QueryWork>& getQueryList() const { return mQueryList; }
  const std::vector<PacketStatus>& getPacketStatus() const { return mPacketStatus; }
  const QueryFilter& getFilter() const { return mFilter; }
  // Back to the state at start-up (tests).
  void reset();

 private:
  U32 nextPacketKey() { return ++mPacketKey & 0xFFFF; }
  U32 makeKey(U32 generation, U32 key) const { return (generation << 16) | (key & 0xFFFF); }
  void startQuery();
  void setFilter(U8 type, const FilterArgs& args);
  void loadFavorites();
  bool addPingEntry(const NetAddress& address, bool refresh = false);
  bool roomForServer();
  ServerRecord* findRecord(const NetAddress& address);
  ServerRecord& findOrCreateRecord(const NetAddress& address);
  void removeRecord(const NetAddress& address);
  bool isFinished(const NetAddress& address) const;
  void addFinished(const NetAddress& address);
  void removeFinished(const NetAddress& address);
  S32 findWork(const std::vector<QueryWork>& list, const NetAddress& address) const;
  bool waitingForMaster() const { return mAwaitingMasterList; }
  void reportPingProgress();
  void reportQueryProgress();
  void status(const char* what, const char* message, const char* value);
  void postProcessPings();
  void sendRequest(U8 kind, const NetAddress& address, U32 key);
  bool pickMaster();
  void sendListRequest(const NetAddress& to, U32 key, U8 index, bool withFilter);
  void clearPacketStatus() { mPacketStatus.clear(); }

  U32 mGeneration = 0;
  U32 mPacketKey = 0;
  bool mQueryActive = false;
  bool mGotFirstListPacket = false;
  // A master query has picked a master and waits for its first list packet.
  bool mAwaitingMasterList = false;
  // The process-pings steps run (from a start until "done").
  bool mPingsRunning = false;
  U32 mPingsEvent = 0;
  U32 mPingsEventGeneration = 0;
  bool mCapWarned = false;
  // The key of the current LAN query's broadcast ping, once sent.
  bool mBroadcastSent = false;
  U32 mBroadcastKey = 0;

  std::vector<QueryWork> mPingList;
  std::vector<QueryWork> mQueryList;
  std::vector<NetAddress> mFinished;
  std::vector<ServerRecord> mServers;
  U32 mPingTotal = 0;
  U32 mQueryTotal = 0;
  QueryFilter mFilter;

  // ---- the master query
  NetAddress mCurrentMaster{};
  bool mHaveMaster = false;
  std::vector<MasterServerEntry> mWorkingMasters;
  U32 mMasterRequestTime = 0;
  bool mMasterRequestSent = false;
  U32 mMasterTries = MasterRetries;
  U32 mMasterKey = 0;
  std::vector<PacketStatus> mPacketStatus;
  NetAddress mReRequestAddress{};
  bool mGameTypesPending = false;
  U32 mGameTypesKey = 0;
  NetAddress mGameTypesMaster{};
};

extern ServerBrowser gServerBrowser;
