// Server query datagrams of any bytes into the network interface while a
// master query runs with a filter, list packets still missing and two
// servers found: the first byte picks the sender (the master, one of the
// servers, a stranger) and whether the browser's steps run afterwards; the
// rest is the datagram. Nothing may crash, and the lists stay within bounds.
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "game/net/demoNetInterface.h"
#include "game/net/serverBrowser.h"
#include "platform/platform.h"

namespace {
NetAddress queryFuzzAddress(U8 last, U16 port) {
  NetAddress a{};
  a.netNum[0] = 127;
  a.netNum[3] = last;
  a.port = port;
  return a;
}

void queryFuzzFeed(const NetAddress& from, const U8* bytes, size_t size) {
  PacketReceiveEvent event;
  event.sourceAddress = from;
  memcpy(event.data, bytes, size);
  event.size = U16(20 + size);
  GNet->processPacketReceiveEvent(event);
}

// A master query whose first list packet (1 of 3) named both servers, and
// both answered their pings.
void queryFuzzState(const NetAddress& master, const NetAddress servers[2]) {
  gServerBrowser.reset();
  getDemoNetInterface()->resetAnswerLimits();
  Con::setVariable("$Pref::Master0", "1:IP:127.0.0.1:28002");
  FilterArgs filter;
  filter.gameType = "Race";
  filter.missionType = "Any";
  filter.maxPing = 500;
  filter.filterFlags = 0x83;
  gServerBrowser.queryMasterServer(filter);
  const U32 generation = gServerBrowser.getGeneration();
  U8 buf[1500];
  BitStream s(buf, sizeof buf);
  ServerQuery::writeHeader(&s, ServerQuery::ListResponse, 0, (generation << 16) | 1);
  ServerQuery::ListPacket list;
  list.count = 3;
  list.servers = {servers[0], servers[1]};
  list.write(&s);
  queryFuzzFeed(master, buf, s.getPosition());
  for (U32 i = 0; i < 2; ++i) {
    BitStream p(buf, sizeof buf);
    ServerQuery::writeHeader(&p, ServerQuery::PingResponse, 0, generation << 16);
    ServerQuery::PingAnswer{"VER1", 15, 15, 950, "Fuzz"}.write(&p, false);
    queryFuzzFeed(servers[i], buf, p.getPosition());
  }
}
// What the browser holds: its lists and every record's fields.
std::string queryFuzzSummary() {
  const ServerBrowser& b = gServerBrowser;
  std::string out = std::to_string(b.getPingList().size()) + " " + std::to_string(b.getQueryList().size()) + " " +
                    std::to_string(b.getPacketStatus().size());
  for (const ServerRecord& r : b.getServers())
    out += "|" + std::to_string(r.status) + " " + std::to_string(r.ping) + " " + std::to_string(r.version) + " " +
           std::to_string(r.playerCount) + " " + r.name + " " + r.gameType + " " + r.missionType + " " + r.state +
           " " + r.info;
  return out;
}
}  // namespace

FUZZ_TARGET(serverQuery) {
  static bool ready = corvex::fuzz::initWorld();
  (void)ready;
  if (size < 2 || size > MaxPacketDataSize + 1) return 0;

  const NetAddress master = queryFuzzAddress(1, 28002);
  const NetAddress servers[2] = {queryFuzzAddress(1, 28010), queryFuzzAddress(2, 28011)};
  const NetAddress stranger = queryFuzzAddress(3, 28003);
  Sim::cancelAllEvents();
  Platform::resetVirtualMilliseconds();
  queryFuzzState(master, servers);
  if (gServerBrowser.getServers().size() != 2 || gServerBrowser.getPacketStatus().size() != 2) std::abort();

  const NetAddress* from = &stranger;
  switch (data[0] & 3) {
    case 0: from = &master; break;
    case 1: from = &servers[0]; break;
    case 2: from = &servers[1]; break;
    default: break;
  }
  const std::string before = queryFuzzSummary();
  queryFuzzFeed(*from, data + 1, size - 1);
  // An answer the browser took.
  if (queryFuzzSummary() != before) corvex::fuzz::reached();
  if (data[0] & 4) {
    for (U32 i = 0; i < 40; ++i) {
      Platform::advanceTime(100);
      Sim::advanceTime(100);
    }
  }
  const ServerBrowser& b = gServerBrowser;
  if (b.getServers().size() + b.getPingList().size() + b.getQueryList().size() > ServerBrowser::MaxServersPerQuery + 4)
    std::abort();
  gServerBrowser.reset();
  return 0;
}
