#pragma once
// The server query datagrams between clients, game servers and master
// servers: one struct per body, each written into a packet stream and read
// whole from a received one. A read that runs past the data leaves the
// stream's error flag set and answers false; callers then act on nothing.
//
// Integers are raw little-endian bytes. Texts take three forms: short (U8
// length and the bytes), long (U16 length and the bytes) and the bit
// stream's compressed string; a "text" field below is either a short text
// or a stream string, as the query flags say.
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/types.h"

class BitStream;

namespace ServerQuery {

enum PacketKind : U8 {
  GameTypesRequest = 2,
  GameTypesResponse = 4,
  ListRequest = 6,
  ListResponse = 8,
  MasterInfoRequest = 10,
  MasterInfoResponse = 12,
  PingRequest = 14,
  PingResponse = 16,
  InfoRequest = 18,
  InfoResponse = 20,
  Heartbeat = 22,
};

enum QueryFlags : U8 {
  OfflineQuery = 1 << 0,
  NoStringCompress = 1 << 1,
};

enum StatusFlags : U8 {
  StatusDedicated = 1 << 0,
  StatusPassworded = 1 << 1,
};

constexpr U32 CurrentProtocol = 15;
constexpr U32 MinimumProtocol = 15;
constexpr const char* VersionText = "VER1";
constexpr U32 ServerNameLength = 24;

struct Header {
  U8 kind = 0;
  U8 flags = 0;
  U32 key = 0;
};
void writeHeader(BitStream* s, U8 kind, U8 flags, U32 key);
// Reads the flags and key after a kind byte already taken.
bool readFlagsAndKey(BitStream* s, Header& h);

void writeShortText(BitStream* s, const char* text);
bool readShortText(BitStream* s, std::string& out);
void writeLongText(BitStream* s, const char* text, U32 maxLength = 0xFFFF);
bool readLongText(BitStream* s, std::string& out);
// A short text when `shortForm`, else the bit stream's string (at most maxLength).
void writeText(BitStream* s, const char* text, bool shortForm, U32 maxLength = 255);
bool readText(BitStream* s, std::string& out, bool shortForm);

// Kind 4.
struct GameTypes {
  std::vector<std::string> gameTypes;
  std::vector<std::string> missionTypes;
  void write(BitStream* s) const;
  bool read(BitStream* s);
};

// Kind 6.
struct ListRequestBody {
  U8 packetIndex = 0xFF;
  std::string gameType;
  std::string missionType;
  U8 minPlayers = 0;
  U8 maxPlayers = 0;
  U32 regionMask = 0;
  U32 version = 0;
  U8 filterFlags = 0;
  U8 maxBots = 0;
  U16 minCPU = 0;
  std::vector<U32> buddies;  // at most 255 are written
  void write(BitStream* s) const;
  bool read(BitStream* s);
};

// Kind 8.
struct ListPacket {
  U8 index = 0;
  U8 count = 0;
  std::vector<NetAddress> servers;
  void write(BitStream* s) const;
  bool read(BitStream* s);
};

// Kind 12. The GUID list is as long as the player count byte says.
struct MasterInfo {
  std::string gameType;
  std::string missionType;
  U8 maxPlayers = 0;
  U32 regionMask = 0;
  U32 version = 0;
  U8 status = 0;
  U8 botCount = 0;
  U32 cpuSpeed = 0;
  std::vector<U32> guids;
  void write(BitStream* s) const;
  bool read(BitStream* s);
};

// Kind 16.
struct PingAnswer {
  std::string versionText;
  U32 currentProtocol = 0;
  U32 minimumProtocol = 0;
  U32 version = 0;
  std::string name;
  void write(BitStream* s, bool shortForm) const;
  bool read(BitStream* s, bool shortForm);
};

// Kind 20. The state text is cut to what the packet has room for.
struct InfoAnswer {
  std::string gameType;
  std::string missionType;
  std::string missionName;
  U8 status = 0;
  U8 playerCount = 0;
  U8 maxPlayers = 0;
  U8 botCount = 0;
  U16 cpuSpeed = 0;
  std::string info;
  std::string state;
  void write(BitStream* s, bool shortForm) const;
  bool read(BitStream* s, bool shortForm);
};

// Builds the net address of a listed server (IPv4 bytes, port).
NetAddress ipv4Address(const U8 ip[4], U16 port);

}  // namespace ServerQuery
