// The server browser's master queries: a list request to a master of the
// player's region, retried and handed on to the next master, the numbered
// list packets with re-requests of the missing ones, and the game types.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/defaultGame.h"
#include "game/net/serverBrowser.h"
#include "platform/platform.h"
#include "platform/platformNet.h"

using namespace ServerQuery;

namespace {

// The query number travels with the event, so a step posted for an earlier query does nothing once
// startQuery has raised mGeneration.
class ProcessMasterQueryEvent : public SimEvent {
 public:
  explicit ProcessMasterQueryEvent(U32 generation) : mGeneration(generation) {}
  void process(SimObject*) override { gServerBrowser.processMasterQuery(mGeneration); }

 private:
  U32 mGeneration;
};

class ProcessListPacketsEvent : public SimEvent {
 public:
  explicit ProcessListPacketsEvent(U32 generation) : mGeneration(generation) {}
  void process(SimObject*) override { gServerBrowser.processListPackets(mGeneration); }

 private:
  U32 mGeneration;
};

std::string addressText(const NetAddress& address) {
  char text[256];
  Net::addressToString(&address, text);
  return text;
}

}  // namespace

// A null buddies pointer selects the filtered query described by args; with a buddy list, args is
// not read.
void ServerBrowser::queryMasterServer(const FilterArgs& args, const std::vector<U32>* buddies) {
  startQuery();
  mGotFirstListPacket = false;
  U32 g = mGeneration;
  status("start", "Querying master server", "0");
  // The status callback runs script, which may start another query. Going on would then overwrite
  // that query's filter and masters.
  if (g != mGeneration) return;
  if (buddies) {
    mFilter.type = QueryFilter::MasterBuddy;
    mFilter.buddies = *buddies;
    if (mFilter.buddies.size() > 255) mFilter.buddies.resize(255);
  } else {
    setFilter(QueryFilter::Master, args);
    if (mFilter.gameType != args.gameType) mFilter.gameType = args.gameType;
    if (mFilter.missionType != args.missionType) mFilter.missionType = args.missionType;
    mFilter.buddies.clear();
  }
  // A working copy: processMasterQuery erases masters that timed out from it, while
  // gMasterServerList keeps them for the next query.
  mWorkingMasters = gMasterServerList.get();
  if (!pickMaster()) {
    Con::errorf("No master servers found!");
    status("done", "No master servers found.", "0");
    return;
  }
  // Stays set until the first list packet arrives, the masters run out, or the query is stopped or
  // canceled.
  mAwaitingMasterList = true;
  processMasterQuery(mGeneration);
}

// Resets the request state for a fresh master, so the next processMasterQuery step sends at once
// with the full number of tries. Returns false, with mHaveMaster cleared, when no master is left.
bool ServerBrowser::pickMaster() {
  mMasterRequestTime = 0;
  mMasterRequestSent = false;
  mMasterTries = MasterRetries;
  mHaveMaster = false;
  if (mWorkingMasters.empty()) return false;
  U32 count = U32(mWorkingMasters.size());
  // The clock picks the starting point, which spreads requests over the masters. With 3 masters at
  // time 1000 the start is 1000 % 3 = 1, and the search goes 1, 2, 0.
  U32 start = Sim::getCurrentTime() % count;
  U32 region = U32(Con::getIntVariable("$Pref::Server::RegionMask"));
  for (U32 i = 0; i < count; ++i) {
    const MasterServerEntry& m = mWorkingMasters[(start + i) % count];
    if (m.region == region) {
      Con::printf("Found master server %s in same region (%u).", addressText(m.address).c_str(), region);
      mCurrentMaster = m.address;
      mHaveMaster = true;
      return true;
    }
  }
  // No master matches the region exactly, so the one at the starting point is used whatever its
  // region.
  mCurrentMaster = mWorkingMasters[start].address;
  mHaveMaster = true;
  Con::printf("No master servers found in this region (%u), trying %s.", region,
              addressText(mCurrentMaster).c_str());
  return true;
}

// The filter goes along only with the opening request; a re-request names one packet by its index
// and leaves the other body fields at their defaults.
void ServerBrowser::sendListRequest(const NetAddress& to, U32 key, U8 index, bool withFilter) {
  ListRequestBody body;
  body.packetIndex = index;
  if (withFilter) {
    body.gameType = mFilter.gameType;
    body.missionType = mFilter.missionType;
    body.minPlayers = mFilter.minPlayers;
    body.maxPlayers = mFilter.maxPlayers;
    body.regionMask = mFilter.regionMask;
    body.version = (mFilter.filterFlags & QueryFilter::CurrentVersion) ? U32(GameVersion::Number) : 0;
    body.filterFlags = mFilter.filterFlags;
    body.maxBots = mFilter.maxBots;
    body.minCPU = mFilter.minCPU;
    body.buddies = mFilter.buddies;
  }
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, ListRequest, mFilter.queryFlags, key);
  body.write(out);
  // A body that did not fit the packet is dropped instead of being sent cut short; the caller's
  // retry timing runs on regardless.
  if (!out->hasError()) BitStream::sendPacketStream(&to);
}

// One step of the master request, which posts itself again until the first list packet arrives,
// the masters run out or the query ends.
void ServerBrowser::processMasterQuery(U32 g) {
  if (g != mGeneration || !mQueryActive || mGotFirstListPacket || !mHaveMaster) return;
  U32 now = Platform::getVirtualMilliseconds();
  // The first request goes at once, whatever the clock reads.
  if (!mMasterRequestSent || now - mMasterRequestTime > MasterRetryInterval) {
    // Tries reach zero when the last request is sent, so this is reached one full interval later
    // and that request still has its time to be answered.
    if (mMasterRequestSent && mMasterTries == 0) {
      Con::printf("Server list request to %s timed out.", addressText(mCurrentMaster).c_str());
      for (U32 i = 0; i < mWorkingMasters.size(); ++i)
        if (Net::compareAddresses(&mWorkingMasters[i].address, &mCurrentMaster)) {
          mWorkingMasters.erase(mWorkingMasters.begin() + i);
          break;
        }
      // pickMaster clears mMasterRequestSent and refills the tries, so the code below sends to the
      // new master in this same step.
      if (!pickMaster()) {
        Con::errorf("There are no more master servers to try!");
        mAwaitingMasterList = false;
        status("done", "No master servers found.", "0");
        return;
      }
      status("update", "Switching master servers...", "0");
      if (g != mGeneration || !mQueryActive || !mHaveMaster) return;
    }
    mMasterRequestTime = now;
    mMasterRequestSent = true;
    --mMasterTries;
    // A new key for each try: handleListResponse compares with the latest one, so a late answer to
    // an earlier try is refused.
    mMasterKey = nextPacketKey();
    sendListRequest(mCurrentMaster, makeKey(g, mMasterKey), 0xFF, true);
    Con::printf("Requesting the server list from master server %s (%u tries left)...",
                addressText(mCurrentMaster).c_str(), mMasterTries);
    if (mMasterTries < 2) {
      status("update", "Retrying the master server...", "0");
      if (g != mGeneration) return;
    }
  }
  Sim::postEvent(Sim::getRootGroup(), new ProcessMasterQueryEvent(g), Sim::getTargetTime() + 1);
}

void ServerBrowser::handleListResponse(const NetAddress* address, const Header& h, BitStream* stream) {
  ListPacket packet;
  if (!packet.read(stream)) return;
  // Only the master asked, and after the first packet only the one that sent it.
  if (!mQueryActive) return;
  // mReRequestAddress is fixed when the first packet arrives, and the re-requests go to that same
  // address.
  const NetAddress& from = mGotFirstListPacket ? mReRequestAddress : mCurrentMaster;
  if (!mHaveMaster || !Net::compareAddresses(address, &from)) return;
  U32 expected = mMasterKey;
  PacketStatus* record = nullptr;
  // A packet still missing must carry the key of its own latest request. For an index without a
  // record the key of the opening request still counts.
  if (mGotFirstListPacket) {
    for (PacketStatus& p : mPacketStatus)
      if (p.index == packet.index) {
        record = &p;
        expected = p.key;
        break;
      }
  }
  if (h.key != makeKey(mGeneration, expected)) return;

  Con::printf("Received server list packet %u of %u from the master server (%u servers).", packet.index + 1u,
              unsigned(packet.count), unsigned(packet.servers.size()));
  // Repeated packets do no harm to the list here, because addPingEntry refuses addresses that are
  // already waiting or finished.
  for (const NetAddress& server : packet.servers) addPingEntry(server);

  // A later packet only strikes its record off; the pending processListPackets step notices when
  // none are left and starts the pings.
  if (mGotFirstListPacket) {
    if (record) {
      U8 index = packet.index;
      for (U32 i = 0; i < mPacketStatus.size(); ++i)
        if (mPacketStatus[i].index == index) {
          mPacketStatus.erase(mPacketStatus.begin() + i);
          break;
        }
    }
    return;
  }
  mGotFirstListPacket = true;
  mAwaitingMasterList = false;
  mReRequestAddress = mCurrentMaster;
  U32 now = Platform::getVirtualMilliseconds();
  // One record for each packet still to come. If packet 2 of 4 indexes (0 to 3) arrives first,
  // records are made for 0, 1 and 3, all expecting the opening request's key.
  for (U32 i = 0; i < packet.count; ++i) {
    if (i == packet.index) continue;
    PacketStatus p;
    p.index = U8(i);
    p.key = mMasterKey;
    p.time = now;
    p.tries = PacketRetries;
    mPacketStatus.push_back(p);
  }
  mPingsRunning = true;
  processListPackets(mGeneration);
}

// Re-requests overdue packets and gives up on those without tries left. Pinging starts from here
// once no record remains, so a lost packet delays the query but does not stall it.
void ServerBrowser::processListPackets(U32 g) {
  if (g != mGeneration || !mQueryActive) return;
  U32 now = Platform::getVirtualMilliseconds();
  for (U32 i = 0; i < mPacketStatus.size();) {
    PacketStatus& p = mPacketStatus[i];
    if (now - p.time <= PacketRetryInterval) {
      ++i;
      continue;
    }
    if (p.tries) {
      Con::printf("Rerequesting server list packet #%u...", p.index + 1u);
      --p.tries;
      p.time = now;
      // Replacing the key means that a late copy sent for the previous request no longer matches
      // this record.
      p.key = nextPacketKey();
      sendListRequest(mReRequestAddress, makeKey(g, p.key), p.index, false);
      ++i;
      continue;
    }
    Con::printf("Server list packet #%u timed out.", p.index + 1u);
    // The index stays where it is, since the erase moves the next record into this place.
    mPacketStatus.erase(mPacketStatus.begin() + i);
  }
  if (!mPacketStatus.empty()) {
    Sim::postEvent(Sim::getRootGroup(), new ProcessListPacketsEvent(g), Sim::getCurrentTime() + ListPacketsStep);
    return;
  }
  mPingsRunning = true;
  processPings(g);
}

// Works outside the query steps and starts no new query. A second call replaces the key and
// master, so an answer to the first is then ignored.
void ServerBrowser::requestGameTypes() {
  const std::vector<MasterServerEntry>& masters = gMasterServerList.get();
  if (masters.empty()) return;
  const NetAddress to = masters[Sim::getCurrentTime() % masters.size()].address;
  mGameTypesKey = makeKey(mGeneration, nextPacketKey());
  mGameTypesMaster = to;
  mGameTypesPending = true;
  Con::printf("Requesting game types from the master server...");
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, GameTypesRequest, 0, mGameTypesKey);
  BitStream::sendPacketStream(&to);
}

void ServerBrowser::handleGameTypesResponse(const NetAddress* address, const Header& h, BitStream* stream) {
  GameTypes types;
  if (!types.read(stream)) return;
  // Only the answer to the last request, from the master it went to.
  if (!mGameTypesPending || h.key != mGameTypesKey || !Net::compareAddresses(address, &mGameTypesMaster)) return;
  // Cleared before the callbacks, so a script that asks for the game types again from one of them
  // keeps its new request pending.
  mGameTypesPending = false;
  Con::printf("Received game type list from the master server.");
  Con::executefGlobal(1, "onClearGameTypes");
  for (const std::string& t : types.gameTypes) Con::executefGlobal(2, "onAddGameType", t.c_str());
  Con::executefGlobal(1, "onClearMissionTypes");
  for (const std::string& t : types.missionTypes) Con::executefGlobal(2, "onAddMissionType", t.c_str());
}
