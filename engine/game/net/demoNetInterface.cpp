/*
 * Answers server queries that arrive as single datagrams and announces this server to the master
 * servers. handleInfoPacket reads the header, then passes responses to the server browser and
 * requests to the handlers here. A request handler takes from the source's own allowance, writes
 * its answer into the shared packet stream, and leaves it to sendAnswer to charge the byte budget
 * common to all sources. The heartbeat is a chain of simulation events in which a sequence number
 * tells the current chain from stale ones.
 */
#include "game/net/demoNetInterface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/defaultGame.h"
#include "game/net/masterServerList.h"
#include "game/net/serverBrowser.h"
#include "platform/platform.h"
#include "platform/platformCPU.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"

using namespace ServerQuery;

namespace {
DemoNetInterface gDemoNetInterface;

// Carries the sequence number that was current when it was posted, so heartbeatStep can tell
// whether a start or stop came in between and nothing has to cancel a pending event.
class HeartbeatEvent : public SimEvent {
 public:
  explicit HeartbeatEvent(U32 sequence) : mSequence(sequence) {}
  void process(SimObject*) override { gDemoNetInterface.heartbeatStep(mSequence); }

 private:
  U32 mSequence;
};

const char* var(const char* name) { return Con::getVariable(name); }

// Integer script values cut to their field's width.
U32 varU32(const char* name) { return U32(strtoll(var(name), nullptr, 10)); }
}  // namespace

NetInterface* GNet = &gDemoNetInterface;

DemoNetInterface* getDemoNetInterface() { return &gDemoNetInterface; }

void DemoNetInterface::handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream) {
  Header h;
  h.kind = packetType;
  // A packet whose flags and key cannot be read is dropped before it reaches a handler, so it uses
  // up no allowance.
  if (!readFlagsAndKey(stream, h)) return;
  switch (packetType) {
    case GameTypesResponse: gServerBrowser.handleGameTypesResponse(address, h, stream); break;
    case ListResponse: gServerBrowser.handleListResponse(address, h, stream); break;
    case PingResponse: gServerBrowser.handlePingResponse(address, h, stream); break;
    case InfoResponse: gServerBrowser.handleInfoResponse(address, h, stream); break;
    case MasterInfoRequest: handleMasterInfoRequest(address, h); break;
    case PingRequest: handlePingRequest(address, h); break;
    case InfoRequest: handleInfoRequest(address, h); break;
    default: break;
  }
}

//-----------------------------------------------------------------------------
// Limits on answers

void DemoNetInterface::resetAnswerLimits() {
  mAnswerLimiter.clear();
  // The budget starts full, and with mBudgetStarted false the next check skips the refill, since
  // no earlier check has set a time to count from.
  mBudgetMilli = U64(AnswerBytesPerSecond) * 1000;
  mBudgetStarted = false;
  mDroppedTotal = 0;
}

// Both kinds of drop, a spent source allowance and a spent byte budget, share this one total and
// log text.
void DemoNetInterface::noteDropped(const NetAddress* address) {
  ++mDroppedTotal;
  char text[256];
  Net::addressToString(address, text);
  PeerLog::unconnectedf(text, PeerLog::Warning, "Server query: a request from %s over the answer rate limit dropped.",
                        text);
}

bool DemoNetInterface::admitRequest(const NetAddress* address, U32 now) {
  if (mAnswerLimiter.take(address, now)) return true;
  noteDropped(address);
  return false;
}

// A token bucket kept in thousandths of a byte, so that milliseconds times bytes per second gives
// the refill with no division and no lost fraction. It holds one second's worth at most, however
// long the server was idle. A 500-byte answer costs 500000, which comes back at 65536 per
// millisecond, in about 8 ms.
bool DemoNetInterface::answerBudgetHolds(U32 bytes, U32 now, const NetAddress* address) {
  const U64 full = U64(AnswerBytesPerSecond) * 1000;
  // The unsigned difference stays right when the 32-bit millisecond clock wraps around.
  if (mBudgetStarted) mBudgetMilli = std::min<U64>(full, mBudgetMilli + U64(now - mBudgetTime) * AnswerBytesPerSecond);
  mBudgetStarted = true;
  // Moved on even when the answer is then refused, since the elapsed time has already been
  // credited and must not count twice.
  mBudgetTime = now;
  if (mBudgetMilli < U64(bytes) * 1000) {
    noteDropped(address);
    return false;
  }
  return true;
}

bool DemoNetInterface::admitAnswerBytes(U32 bytes, U32 now, const NetAddress* address) {
  if (!answerBudgetHolds(bytes, now, address)) return false;
  // The check above guarantees at least this much is left, so the unsigned budget cannot wrap
  // below zero.
  mBudgetMilli -= U64(bytes) * 1000;
  return true;
}

bool DemoNetInterface::sendAnswer(BitStream* out, const NetAddress* address) {
  // An answer that overflowed the packet is never sent.
  if (out->hasError()) return false;
  // The final size is charged here, just before sending. The send call takes only the address and
  // uses the shared packet stream, so out must be that stream.
  if (!admitAnswerBytes(out->getPosition(), Platform::getRealMilliseconds(), address)) return false;
  BitStream::sendPacketStream(address);
  return true;
}

//-----------------------------------------------------------------------------
// Game server answers

void DemoNetInterface::handleMasterInfoRequest(const NetAddress* address, const Header& h) {
  if (!doesAllowConnections()) return;
  if (!admitRequest(address, Platform::getRealMilliseconds())) return;
  MasterInfo info;
  info.gameType = var("$Server::GameType");
  info.missionType = var("$Server::MissionType");
  // The cast keeps the low 8 bits: a setting of 300 would go out as 44.
  info.maxPlayers = U8(varU32("$Pref::Server::MaxPlayers"));
  info.regionMask = varU32("$Pref::Server::RegionMask");
  info.version = U32(GameVersion::Number);
  info.status = U8((Con::getBoolVariable("$Server::Dedicated") ? StatusDedicated : 0) |
                   (*var("$Pref::Server::Password") ? StatusPassworded : 0));
  info.botCount = U8(varU32("$Server::BotCount"));
  info.cpuSpeed = Platform::SystemInfo.processor.mhz;
  // As many GUIDs as the count byte says: the list's numbers, then zeros.
  U8 players = U8(varU32("$Server::PlayerCount"));
  const char* list = var("$Server::GuidList");
  // A run of tabs counts as one separator, so an empty field yields no entry. With a count of 3
  // and a list of 12, tab, 34, the entries are 12, 34 and 0.
  for (U32 i = 0; i < players; ++i) {
    while (*list == '\t') ++list;
    U32 guid = 0;
    if (*list) {
      guid = U32(strtoul(list, nullptr, 10));
      const char* tab = strchr(list, '\t');
      list = tab ? tab : list + strlen(list);
    }
    info.guids.push_back(guid);
  }
  // This only words the log line below: a master passes the same limits and gets the same answer
  // as any other machine.
  bool fromMaster = gMasterServerList.isMasterAddress(address);
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, MasterInfoResponse, h.flags, h.key);
  info.write(out);
  // Printed only for requests answered: a forged flood prints nothing.
  if (!sendAnswer(out, address)) return;
  char text[256];
  Net::addressToString(address, text);
  PeerLog::unconnectedf(text, PeerLog::Info, "Received info request from %s [%s].",
                        fromMaster ? "a master server" : "a machine", text);
}

void DemoNetInterface::handlePingRequest(const NetAddress* address, const Header& h) {
  if (!doesAllowConnections()) return;
  // These refusals come before admitRequest, so they cost the source nothing and are not counted
  // as drops.
  if ((h.flags & OfflineQuery) || Platform::strICmp(var("$Server::ServerType"), "SinglePlayer") == 0) return;
  if (!admitRequest(address, Platform::getRealMilliseconds())) return;
  PingAnswer answer;
  answer.versionText = VersionText;
  answer.currentProtocol = CurrentProtocol;
  answer.minimumProtocol = MinimumProtocol;
  answer.version = U32(GameVersion::Number);
  answer.name = std::string(var("$Pref::Server::Name")).substr(0, ServerNameLength);
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, PingResponse, h.flags, h.key);
  answer.write(out, (h.flags & NoStringCompress) != 0);
  sendAnswer(out, address);
}

void DemoNetInterface::handleInfoRequest(const NetAddress* address, const Header& h) {
  if (!doesAllowConnections() || (h.flags & OfflineQuery)) return;
  if (!admitRequest(address, Platform::getRealMilliseconds())) return;
  InfoAnswer answer;
  // The answer without its state text must fit the budget before the
  // script runs: a flood from many sources then costs no script calls.
  fillInfoAnswer(answer);
  // Measuring in a local buffer leaves the shared packet stream alone. The check that follows
  // spends nothing; sendAnswer charges the full size later and can still refuse it.
  U8 buffer[MaxPacketDataSize];
  BitStream measure(buffer, S32(sizeof buffer));
  writeHeader(&measure, InfoResponse, h.flags, h.key);
  answer.write(&measure, (h.flags & NoStringCompress) != 0);
  if (!answerBudgetHolds(U32(measure.getPosition()), Platform::getRealMilliseconds(), address)) return;
  // The script may send packets of its own through the shared packet
  // stream, and change what the answer reports.
  answer.state = Con::evaluate("onServerInfoQuery();");
  // The script may have closed the server to connections, so the test from the top is repeated
  // before anything is sent.
  if (!doesAllowConnections()) return;
  fillInfoAnswer(answer);
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, InfoResponse, h.flags, h.key);
  answer.write(out, (h.flags & NoStringCompress) != 0);
  sendAnswer(out, address);
}

// Each field is set outright, so the second call, after the script, simply replaces the earlier
// values and leaves the state text alone.
void DemoNetInterface::fillInfoAnswer(InfoAnswer& answer) {
  answer.gameType = var("$Server::GameType");
  answer.missionType = var("$Server::MissionType");
  answer.missionName = var("$Server::MissionName");
  answer.status = U8((Con::getBoolVariable("$Server::Dedicated") ? StatusDedicated : 0) |
                     (*var("$Pref::Server::Password") ? StatusPassworded : 0));
  answer.playerCount = U8(varU32("$Server::PlayerCount"));
  answer.maxPlayers = U8(varU32("$Pref::Server::MaxPlayers"));
  answer.botCount = U8(varU32("$Server::BotCount"));
  answer.cpuSpeed = U16(Platform::SystemInfo.processor.mhz);
  answer.info = var("$Pref::Server::Info");
}

//-----------------------------------------------------------------------------
// Heartbeat

void DemoNetInterface::startHeartbeat() { heartbeatStep(++mHeartbeatSequence); }

// The pending event stays queued; when it fires, its number no longer matches and it neither sends
// nor posts another.
void DemoNetInterface::stopHeartbeat() { ++mHeartbeatSequence; }

// Each step posts the next with the same number, so a chain runs until a start or stop moves the
// sequence on. Starting twice still leaves one chain: if event 4 is pending, the new start makes
// the sequence 5 and event 4 does nothing.
void DemoNetInterface::heartbeatStep(U32 sequence) {
  if (sequence != mHeartbeatSequence) return;
  sendHeartbeat(0);
  // If the sequence moved during the send, posting again would only queue a stale event.
  if (sequence != mHeartbeatSequence) return;
  Sim::postEvent(Sim::getRootGroup(), new HeartbeatEvent(sequence), Sim::getCurrentTime() + HeartbeatInterval);
}

void DemoNetInterface::sendHeartbeat(U8 flags) {
  // A copy, because get returns a reference to a vector that a later call may clear and refill.
  std::vector<MasterServerEntry> masters = gMasterServerList.get();
  for (const MasterServerEntry& m : masters) {
    char text[256];
    Net::addressToString(&m.address, text);
    Con::printf("Sending heartbeat to master server [%s]", text);
    BitStream* out = BitStream::getPacketStream();
    // The browser's generation fills the key's upper half and the low 16 bits stay zero:
    // generation 3 gives 0x30000.
    writeHeader(out, Heartbeat, flags, gServerBrowser.getGeneration() << 16);
    BitStream::sendPacketStream(&m.address);
  }
}
