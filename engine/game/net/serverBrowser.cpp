/*
 * Runs server queries from the first address to the finished list. Addresses enter mPingList
 * through addPingEntry, or as the LAN broadcast; processPings pings them, and an accepted answer
 * moves the server to mQueryList and gives it a record in mServers. Once the pings are through,
 * the same step asks for the details, which handleInfoResponse filters and stores. Steps repeat
 * through an event until both lists are empty. Status reports call script, which may start another
 * query at that moment, so code that goes on after a report first compares mGeneration with the
 * value it held before.
 */
#include "game/net/serverBrowser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/defaultGame.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "platform/platformString.h"

using namespace ServerQuery;

// The ping and master events hold no pointer to a browser; they call this object and pass it their
// query number.
ServerBrowser gServerBrowser;

namespace {

// Holds the number of the query that posted it; processPings drops the step when mGeneration has
// moved on.
class ProcessPingsEvent : public SimEvent {
 public:
  explicit ProcessPingsEvent(U32 generation) : mGeneration(generation) {}
  void process(SimObject*) override { gServerBrowser.processPings(mGeneration); }

 private:
  U32 mGeneration;
};

std::string browserAddressText(const NetAddress& address) {
  char text[256];
  Net::addressToString(&address, text);
  return text;
}

bool sameAddress(const NetAddress& a, const NetAddress& b) { return Net::compareAddresses(&a, &b); }

}  // namespace

// The pending step has to be canceled first, because the assignment overwrites the event id along
// with the rest of the state.
void ServerBrowser::reset() {
  if (mPingsEvent) Sim::cancelEvent(mPingsEvent);
  *this = ServerBrowser();
}

//-----------------------------------------------------------------------------
// Lists

S32 ServerBrowser::findWork(const std::vector<QueryWork>& list, const NetAddress& address) const {
  // Gives the index of the first match, or -1. Callers test the sign before they cast it to U32.
  for (U32 i = 0; i < list.size(); ++i)
    if (sameAddress(list[i].address, address)) return S32(i);
  return -1;
}

// The pointer leads into mServers, so adding or removing a record can leave it dangling. Look the
// record up again after such a call.
ServerRecord* ServerBrowser::findRecord(const NetAddress& address) {
  for (ServerRecord& r : mServers)
    if (sameAddress(r.address, address)) return &r;
  return nullptr;
}

// Records are added through here, which keeps one record to an address. The reference holds only
// until mServers changes again.
ServerRecord& ServerBrowser::findOrCreateRecord(const NetAddress& address) {
  if (ServerRecord* r = findRecord(address)) return *r;
  mServers.emplace_back();
  mServers.back().address = address;
  return mServers.back();
}

// Stops at the first match, which is enough while findOrCreateRecord keeps addresses unique.
// Pointers to records are not to be used after this.
void ServerBrowser::removeRecord(const NetAddress& address) {
  for (U32 i = 0; i < mServers.size(); ++i)
    if (sameAddress(mServers[i].address, address)) {
      mServers.erase(mServers.begin() + i);
      return;
    }
}

// Finished means that the ping stage is over for this address, whether it answered, was refused,
// timed out or was stopped.
bool ServerBrowser::isFinished(const NetAddress& address) const {
  for (const NetAddress& a : mFinished)
    if (sameAddress(a, address)) return true;
  return false;
}

void ServerBrowser::addFinished(const NetAddress& address) {
  if (!isFinished(address)) mFinished.push_back(address);
}

void ServerBrowser::removeFinished(const NetAddress& address) {
  for (U32 i = 0; i < mFinished.size();) {
    if (sameAddress(mFinished[i], address)) mFinished.erase(mFinished.begin() + i);
    else ++i;
  }
}

// The limit applies to the sum of the three lists, so a server with both a record and a query
// entry takes two places. The warning comes once per query, since startQuery clears mCapWarned.
bool ServerBrowser::roomForServer() {
  if (mPingList.size() + mQueryList.size() + mServers.size() < MaxServersPerQuery) return true;
  if (!mCapWarned) {
    Con::warnf("Server query: more than %u servers in one query; further addresses dropped.", MaxServersPerQuery);
    mCapWarned = true;
  }
  return false;
}

namespace {
// Addresses no game server can answer from: nothing (0.0.0.0), port 0,
// multicast, the limited broadcast, and anything but IP. A master's list
// may hold them; pinging them would only send datagrams astray.
bool isServerAddress(const NetAddress& address) {
  if (address.type != NetAddressIP || address.port == 0) return false;
  const U8* ip = address.netNum;
  if (ip[0] == 0) return false;
  if (ip[0] >= 224) return false;  // multicast 224/4 and the reserved 240/4, broadcast included
  return true;
}
}  // namespace

// Returns true only when a new entry was queued. A refused address leaves mPingTotal alone, so the
// progress value counts just the pings that will really be made.
bool ServerBrowser::addPingEntry(const NetAddress& address, bool refresh) {
  if (!isServerAddress(address)) {
    char text[256];
    Net::addressToString(&address, text);
    PeerLog::unconnectedf("the server list", PeerLog::Warning, "Server query: %s cannot be a server; skipped.", text);
    return false;
  }
  // Master lists, favorites and broadcast answers may name the same server; this keeps it to one
  // ping entry per query.
  if (isFinished(address) || findWork(mPingList, address) >= 0) return false;
  if (!roomForServer()) return false;
  QueryWork w;
  w.address = address;
  // The query number is kept in the entry because the key of each request, and the check of its
  // answer, are made from it.
  w.generation = mGeneration;
  w.tries = PingRetries;
  w.refresh = refresh;
  mPingList.push_back(w);
  ++mPingTotal;
  return true;
}

//-----------------------------------------------------------------------------
// Starting queries

void ServerBrowser::status(const char* what, const char* message, const char* value) {
  // Calls script at once, not later. The callback may start or cancel a query before this returns,
  // so callers must not rely on list contents or state they read earlier.
  Con::executefGlobal(4, "onServerQueryStatus", what, message, value);
}

void ServerBrowser::startQuery() {
  // The last query's pending step is stale now; this query posts its own.
  if (mPingsEvent) Sim::cancelEvent(mPingsEvent);
  mPingsEvent = 0;
  mPingsRunning = false;
  // Raising the number turns away steps still pending for the last query. Answers to its requests
  // find no entry either, as the lists are emptied below.
  ++mGeneration;
  mQueryActive = true;
  mAwaitingMasterList = false;
  mBroadcastSent = false;
  mCapWarned = false;
  clearPacketStatus();
  mServers.clear();
  mFinished.clear();
  mPingList.clear();
  mQueryList.clear();
  mPingTotal = 0;
  mQueryTotal = 0;
}

// Game type, mission type and buddies are left to the caller, as the kinds of query fill them
// differently.
void ServerBrowser::setFilter(U8 type, const FilterArgs& args) {
  mFilter.type = type;
  mFilter.queryFlags = args.queryFlags;
  mFilter.minPlayers = args.minPlayers;
  mFilter.maxPlayers = args.maxPlayers;
  mFilter.maxBots = args.maxBots;
  mFilter.regionMask = args.regionMask;
  mFilter.maxPing = args.maxPing;
  mFilter.minCPU = args.minCPU;
  mFilter.filterFlags = args.filterFlags;
}

// Queues the favorites and one broadcast entry. Servers answering the broadcast are added by
// handlePingResponse and then pinged one by one.
void ServerBrowser::queryLanServers(U16 port, const FilterArgs& args) {
  startQuery();
  setFilter(QueryFilter::Lan, args);
  mFilter.gameType = "Any";
  mFilter.missionType = "Any";
  mFilter.queryFlags = 0;
  U32 generation = mGeneration;
  loadFavorites();
  if (generation != mGeneration) return;

  char text[64];
  snprintf(text, sizeof text, "IP:BROADCAST:%u", unsigned(port));
  QueryWork w;
  if (Net::stringToAddress(text, &w.address, false)) {
    w.generation = mGeneration;
    // One try: the broadcast goes out once, and its entry then stays for a retry interval, which
    // holds the query open for answers.
    w.tries = 1;
    w.broadcast = true;
    // Put in the list directly, so it passes by the address tests and the limit and is not counted
    // in mPingTotal.
    mPingList.push_back(w);
  }
  status("start", "Querying LAN servers", "0");
  if (generation != mGeneration) return;
  mPingsRunning = true;
  processPings(mGeneration);
}

// With this filter type neither answer handler filters, so favorites stay listed whatever they
// report.
void ServerBrowser::queryFavoriteServers() {
  startQuery();
  mFilter.type = QueryFilter::Favorites;
  U32 generation = mGeneration;
  loadFavorites();
  if (generation != mGeneration) return;
  status("start", "Query favorites...", "0");
  if (generation != mGeneration) return;
  mPingsRunning = true;
  processPings(mGeneration);
}

// Refreshes one server without startQuery: the records, the lists and the query number stay, and a
// running query goes on beside it. Returns false only when the address cannot be read.
bool ServerBrowser::querySingleServer(const char* addressText) {
  NetAddress address{};
  if (!addressText || !*addressText || !Net::stringToAddress(addressText, &address, false)) {
    Con::errorf("querySingleServer - cannot read the address \"%s\".", addressText ? addressText : "");
    return false;
  }
  mQueryActive = true;
  // Updating replaces all earlier flags. It exempts the record from the filters and lets
  // handleInfoResponse replace texts that are already set.
  if (ServerRecord* r = findRecord(address)) r->status = ServerRecord::Updating;
  // The server was probably marked finished by an earlier ping, and addPingEntry would refuse it
  // for that.
  removeFinished(address);
  U32 generation = mGeneration;
  status("start", "Refreshing server...", "0");
  if (generation != mGeneration) return true;
  // Progress starts anew for this refresh. Other entries may still be waiting, so more can be left
  // than the totals count; the report methods clamp for this.
  mPingTotal = 0;
  mQueryTotal = 0;
  addPingEntry(address, true);
  mPingsRunning = true;
  processPings(mGeneration);
  return true;
}

// Each favorite is a name, a tab and an address. Entries that cannot be read are skipped and the
// rest still load; a negative count is put back to 0.
void ServerBrowser::loadFavorites() {
  S32 count = Con::getIntVariable("$pref::Client::ServerFavoriteCount");
  if (count < 0) {
    Con::setIntVariable("$pref::Client::ServerFavoriteCount", 0);
    return;
  }
  for (S32 i = 0; i < count; ++i) {
    char name[64];
    snprintf(name, sizeof name, "$Pref::Client::ServerFavorite%d", i);
    std::string text = Con::getVariable(name);
    size_t tab = text.find('\t');
    if (tab == std::string::npos) {
      Con::warnf("%s has no address (no tab after the name); skipped.", name + 1);
      continue;
    }
    if (tab == 0) continue;
    NetAddress address{};
    // For "Arena", a tab and an address, tab is 5: the name is characters 0 to 4 and the address
    // starts at 6.
    std::string where = text.substr(tab + 1);
    if (!Net::stringToAddress(where.c_str(), &address, false)) {
      Con::errorf("%s: cannot read the address \"%s\".", name + 1, where.c_str());
      continue;
    }
    // A record that exists needs no new place. Without room the loading ends here, before a record
    // is made that could not be pinged.
    if (!findRecord(address) && !roomForServer()) return;
    ServerRecord& r = findOrCreateRecord(address);
    // Set before the ping, and handlePingResponse fills only empty names, so the player's own name
    // for the server is kept.
    r.name = text.substr(0, std::min<size_t>(tab, ServerNameLength));
    r.favorite = true;
    addPingEntry(address);
  }
}

//-----------------------------------------------------------------------------
// Stopping

void ServerBrowser::cancelServerQuery() {
  // Without an active query nothing is marked or cleared, so calling this twice is harmless.
  if (!mQueryActive) return;
  Con::printf("Server query canceled.");
  clearPacketStatus();
  for (std::vector<QueryWork>* list : {&mPingList, &mQueryList}) {
    for (const QueryWork& w : *list) {
      ServerRecord* r = findRecord(w.address);
      // Servers that had answered earlier keep their status; the others still waiting are shown as
      // timed out and stay in the list.
      if (r && !(r->status & ServerRecord::Responded)) r->status |= ServerRecord::TimedOut;
    }
    list->clear();
  }
  mQueryActive = false;
  // Nothing will come from the master any more: the steps may end.
  mAwaitingMasterList = false;
}

// Stops in two stages. While pings are waiting, only those are dropped and the servers already in
// mQueryList are still asked for details; with no pings left it cancels the whole query.
void ServerBrowser::stopServerQuery() {
  if (!mQueryActive) return;
  clearPacketStatus();
  if (mPingList.empty()) {
    cancelServerQuery();
    return;
  }
  // Marked finished so that a later addPingEntry in this query does not bring them back.
  for (const QueryWork& w : mPingList) addFinished(w.address);
  mPingList.clear();
  mAwaitingMasterList = false;
}

//-----------------------------------------------------------------------------
// Results

bool ServerBrowser::setServerInfo(S32 index) {
  // The index is a position in mServers and shifts when a record before it is removed. Out of
  // range, the variables keep their old values.
  if (index < 0 || U32(index) >= mServers.size()) return false;
  const ServerRecord& r = mServers[U32(index)];
  // Copies: setting a variable runs no script, but keep the texts stable.
  ServerRecord copy = r;
  Con::setIntVariable("$ServerInfo::Status", S32(copy.status));
  Con::setVariable("$ServerInfo::Address", browserAddressText(copy.address).c_str());
  Con::setVariable("$ServerInfo::Name", copy.name.c_str());
  Con::setVariable("$ServerInfo::GameType", copy.gameType.c_str());
  Con::setVariable("$ServerInfo::MissionName", copy.missionName.c_str());
  Con::setVariable("$ServerInfo::MissionType", copy.missionType.c_str());
  Con::setVariable("$ServerInfo::State", copy.state.c_str());
  Con::setVariable("$ServerInfo::Info", copy.info.c_str());
  Con::setIntVariable("$ServerInfo::PlayerCount", copy.playerCount);
  Con::setIntVariable("$ServerInfo::MaxPlayers", copy.maxPlayers);
  Con::setIntVariable("$ServerInfo::BotCount", copy.botCount);
  Con::setIntVariable("$ServerInfo::Version", S32(copy.version));
  Con::setIntVariable("$ServerInfo::Ping", S32(copy.ping));
  Con::setIntVariable("$ServerInfo::CPUSpeed", S32(copy.cpuSpeed));
  Con::setBoolVariable("$ServerInfo::Favorite", copy.favorite);
  Con::setBoolVariable("$ServerInfo::Dedicated", (copy.status & StatusDedicated) != 0);
  Con::setBoolVariable("$ServerInfo::Password", (copy.status & StatusPassworded) != 0);
  return true;
}

//-----------------------------------------------------------------------------
// The ping and query steps

void ServerBrowser::sendRequest(U8 kind, const NetAddress& address, U32 key) {
  // The header is the whole request; the answer is matched by its key.
  BitStream* out = BitStream::getPacketStream();
  writeHeader(out, kind, 0, key);
  BitStream::sendPacketStream(&address);
}

void ServerBrowser::reportPingProgress() {
  // With no pings left the progress passes to the query stage, so callers need not tell the stages
  // apart.
  if (mPingList.empty()) {
    reportQueryProgress();
    return;
  }
  U32 n = 0;
  for (const QueryWork& w : mPingList)
    if (!w.broadcast) ++n;
  char message[64];
  if (n) snprintf(message, sizeof message, "Pinging servers: %u left...", n);
  else snprintf(message, sizeof message, "Waiting for lan servers...");
  // Pings fill the first half of the bar. With 10 in total and 4 left it is (10 - 4) / 20 = 0.3.
  // The clamp keeps the unsigned difference from wrapping when more are left than the total.
  F32 value = mPingTotal ? F32(mPingTotal - std::min(n, mPingTotal)) / F32(2 * mPingTotal) : 0.0f;
  char text[32];
  snprintf(text, sizeof text, "%g", value);
  status("ping", message, text);
}

void ServerBrowser::reportQueryProgress() {
  U32 size = U32(mQueryList.size());
  char message[64];
  snprintf(message, sizeof message, "Querying servers: %u left...", size);
  // Queries fill the second half: with 10 in total and 4 left, 0.5 + 6 / 20 = 0.8. With nothing
  // queued yet it rests at 0.5.
  F32 value = mQueryTotal ? 0.5f + F32(mQueryTotal - std::min(size, mQueryTotal)) / F32(2 * mQueryTotal) : 0.5f;
  char text[32];
  snprintf(text, sizeof text, "%g", value);
  status("query", message, text);
}

void ServerBrowser::postProcessPings() {
  // Keeps one chain of steps per query. querySingleServer also calls processPings directly, and
  // without this test each such call would add a chain of its own.
  if (mPingsEvent && mPingsEventGeneration == mGeneration && Sim::isEventPending(mPingsEvent)) return;
  mPingsEventGeneration = mGeneration;
  mPingsEvent = Sim::postEvent(Sim::getRootGroup(), new ProcessPingsEvent(mGeneration), Sim::getTargetTime() + 1);
}

// One step of the running query: pings first, then detail requests, then the closing report. It
// posts the next step itself unless the query is through or was replaced.
void ServerBrowser::processPings(U32 g) {
  if (g != mGeneration || !mPingsRunning) return;
  U32 now = Platform::getVirtualMilliseconds();

  // The limit is on the position, not on the number sent, so entries waiting for an answer hold
  // their places. Those further back are first pinged when earlier ones leave the list.
  for (U32 i = 0; i < MaxPingsPerStep && i < mPingList.size();) {
    QueryWork& w = mPingList[i];
    // Never sent: due at once, whatever the clock reads.
    bool due = w.time == 0 || now - w.time > PingRetryInterval;
    if (!due) {
      ++i;
      continue;
    }
    if (w.tries) {
      // Zero means never sent, so a clock reading of 0 is stored as 1.
      w.time = now ? now : 1;
      // An entry that starts with 2 tries is sent twice, logged with (1) and then (0), and times
      // out when a further interval passes unanswered.
      --w.tries;
      // Only the latest request can be answered: a reply to an earlier try no longer matches, so
      // its delay is not measured from the wrong start.
      w.key = nextPacketKey();
      std::string where = browserAddressText(w.address);
      if (w.broadcast) {
        Con::printf("LAN server ping: %s...", where.c_str());
        // Remembered outside the entry, because answers come from the servers' own addresses and
        // findWork will not lead them to the broadcast entry.
        mBroadcastSent = true;
        mBroadcastKey = makeKey(w.generation, w.key);
      } else {
        // A master can list many servers, each retried: their lines.
        PeerLog::unconnectedf(where.c_str(), PeerLog::Info, "Pinging Server %s (%u)...", where.c_str(), w.tries);
      }
      sendRequest(PingRequest, w.address, makeKey(w.generation, w.key));
      ++i;
      continue;
    }
    // A copy, since the erase below ends the use of w while the address is still needed.
    QueryWork gone = w;
    if (!gone.broadcast) {
      const std::string where = browserAddressText(gone.address);
      PeerLog::unconnectedf(where.c_str(), PeerLog::Info, "Ping to server %s timed out.", where.c_str());
    }
    if (ServerRecord* r = findRecord(gone.address)) r->status |= ServerRecord::TimedOut;
    addFinished(gone.address);
    mPingList.erase(mPingList.begin() + i);
    if (!waitingForMaster()) {
      reportPingProgress();
      // The report may have let script start another query; this step must then leave the new
      // lists alone and post nothing.
      if (g != mGeneration || !mPingsRunning) return;
    }
  }

  // Detail requests wait until the ping list is empty, so they do not compete with pings whose
  // round trips are being timed.
  if (mPingList.empty() && !waitingForMaster()) {
    for (U32 i = 0; i < MaxQueriesPerStep && i < mQueryList.size();) {
      QueryWork& w = mQueryList[i];
      ServerRecord* r = findRecord(w.address);
      // The record may have been removed since the entry was queued; there is nothing left to fill
      // in, so the entry goes too.
      if (!r) {
        mQueryList.erase(mQueryList.begin() + i);
        continue;
      }
      bool due = w.time == 0 || now - w.time > QueryRetryInterval;
      if (!due) {
        ++i;
        continue;
      }
      // Retries work as for pings, with a new key and time for each request. The record stays in
      // the list if the tries run out.
      if (w.tries) {
        w.time = now ? now : 1;
        --w.tries;
        w.key = nextPacketKey();
        const std::string where = browserAddressText(w.address);
        PeerLog::unconnectedf(where.c_str(), PeerLog::Info, "Querying Server %s (%u)...", where.c_str(), w.tries);
        r->status |= ServerRecord::Querying;
        sendRequest(InfoRequest, w.address, makeKey(w.generation, w.key));
        ++i;
        continue;
      }
      const std::string where = browserAddressText(w.address);
      PeerLog::unconnectedf(where.c_str(), PeerLog::Info, "Query to server %s timed out.", where.c_str());
      r->status |= ServerRecord::TimedOut;
      mQueryList.erase(mQueryList.begin() + i);
    }
  }

  if (mPingList.empty() && mQueryList.empty() && !waitingForMaster()) {
    // Cleared before the report, because its callback may start a query that sets it again.
    mPingsRunning = false;
    // A step may still be pending when this one was called directly and not from its event.
    if (mPingsEvent) Sim::cancelEvent(mPingsEvent);
    mPingsEvent = 0;
    char message[64];
    // Counts all records, so favorites that timed out are included.
    U32 count = U32(mServers.size());
    if (count == 0) snprintf(message, sizeof message, "No servers found.");
    else if (count == 1) snprintf(message, sizeof message, "One server found.");
    else snprintf(message, sizeof message, "%u servers found.", count);
    status("done", message, "1");
    return;
  }
  postProcessPings();
}

//-----------------------------------------------------------------------------
// Answers from game servers

void ServerBrowser::handlePingResponse(const NetAddress* address, const Header& h, BitStream* stream) {
  PingAnswer answer;
  if (!answer.read(stream, (h.flags & NoStringCompress) != 0)) return;

  S32 at = findWork(mPingList, *address);
  // The broadcast answer itself is not evaluated. It only queues the server, whose own ping then
  // gives the round trip and the version checks.
  if (at < 0) {
    // A server answering the broadcast of the LAN query that is running.
    if (mPingsRunning && mQueryActive && mFilter.type == QueryFilter::Lan && mBroadcastSent &&
        h.key == mBroadcastKey)
      addPingEntry(*address);
    return;
  }
  // A copy, as the entry is erased further down but still serves as the model for the query entry.
  QueryWork entry = mPingList[U32(at)];
  if (h.key != makeKey(entry.generation, entry.key)) return;

  U32 g = mGeneration;
  std::string where = browserAddressText(*address);
  // What a server's answer says is a share of its own beside our lines
  // about pinging and querying it.
  const std::string answerKey = where + " answer";
  ServerRecord* record = findRecord(*address);
  // Only servers from a master's list are filtered. One the player refreshes is kept even if it no
  // longer fits the filter.
  bool filters = mFilter.type == QueryFilter::Master && !(record && record->isUpdating()) && !entry.refresh;
  U32 now = Platform::getVirtualMilliseconds();

  bool passed = false;
  // A server that does not fit this program is not asked for details. An existing record stays,
  // marked as timed out, and no new one is made.
  if (answer.versionText != VersionText) {
    PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s is a different version.", where.c_str());
    if (record) record->status |= ServerRecord::TimedOut;
  } else if (answer.currentProtocol < MinimumProtocol) {
    PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Protocol for server %s does not meet minimum protocol.",
                          where.c_str());
    if (record) record->status |= ServerRecord::TimedOut;
  } else if (answer.minimumProtocol > CurrentProtocol) {
    PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "You do not meet the minimum protocol for server %s.",
                          where.c_str());
    if (record) record->status |= ServerRecord::TimedOut;
  } else {
    // Sent at 1000 and answered at 1085 gives 85. The comparison yields 0 where the subtraction
    // would otherwise wrap.
    U32 ping = now > entry.time ? now - entry.time : 0;
    // A maxPing of 0 sets no limit.
    if (filters && mFilter.maxPing && ping > mFilter.maxPing) {
      PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s filtered out by maximum ping.", where.c_str());
      removeRecord(*address);
    } else if (filters && (mFilter.filterFlags & QueryFilter::CurrentVersion) &&
               answer.version != U32(GameVersion::Number)) {
      PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s filtered out by version number.",
                            where.c_str());
      removeRecord(*address);
    } else {
      if (!record && !roomForServer()) return;
      ServerRecord& r = findOrCreateRecord(*address);
      r.ping = ping;
      r.version = answer.version;
      if (r.name.empty()) r.name = answer.name.substr(0, ServerNameLength);
      // A server refreshed on its own is updated, not filtered.
      if (entry.refresh) r.status |= ServerRecord::Updating;
      passed = true;
    }
  }

  // Refused servers are marked too, so another list packet naming them does not cause a second
  // ping.
  addFinished(*address);
  at = findWork(mPingList, *address);
  if (at >= 0) mPingList.erase(mPingList.begin() + at);
  if (passed && findWork(mQueryList, *address) < 0) {
    // The copy carries the query number and the refresh mark over. A time of 0 makes the request
    // due as soon as the query stage reaches it.
    QueryWork q = entry;
    q.key = 0;
    q.time = 0;
    q.tries = QueryRetries;
    q.broadcast = false;
    mQueryList.push_back(q);
    ++mQueryTotal;
  }
  if (!waitingForMaster() && g == mGeneration) reportPingProgress();
}

void ServerBrowser::handleInfoResponse(const NetAddress* address, const Header& h, BitStream* stream) {
  InfoAnswer answer;
  if (!answer.read(stream, (h.flags & NoStringCompress) != 0)) return;
  S32 at = findWork(mQueryList, *address);
  if (at < 0) return;
  const QueryWork& entry = mQueryList[U32(at)];
  // An entry not yet sent has time 0 and the placeholder key 0, so no answer can belong to it.
  if (entry.time == 0 || h.key != makeKey(entry.generation, entry.key)) return;
  // The reference entry is invalid from here on, which is why its key is checked first.
  mQueryList.erase(mQueryList.begin() + at);

  U32 g = mGeneration;
  // Runs script, so the query number is compared and the record looked up only afterwards.
  reportQueryProgress();
  if (g != mGeneration) return;
  ServerRecord* r = findRecord(*address);
  if (!r) return;
  // Has to be read now: the status flags are replaced by the server's own further down, which
  // drops the Updating mark.
  bool update = r->isUpdating();
  bool filters = !update && mFilter.type == QueryFilter::Master;
  std::string where = browserAddressText(*address);
  const std::string answerKey = where + " answer";
  // Removes the record that r points to, so the handler must return right after calling this.
  auto filteredOut = [&](const char* by) {
    PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s filtered out by %s.", where.c_str(), by);
    removeRecord(*address);
  };

  // 1. Game type.
  if (r->gameType.empty() || Platform::strICmp(r->gameType.c_str(), answer.gameType.c_str()) != 0) {
    r->gameType = answer.gameType;
    // A filter of "any" lets every type pass, and the comparison ignores case.
    if (filters && Platform::strICmp(mFilter.gameType.c_str(), "any") != 0 &&
        Platform::strICmp(mFilter.gameType.c_str(), r->gameType.c_str()) != 0) {
      // The peer log escapes the line, the server's text with it.
      PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s filtered out by rules set. (%s:%s)",
                            where.c_str(), mFilter.gameType.c_str(), r->gameType.c_str());
      removeRecord(*address);
      return;
    }
  }
  // 2. Mission type.
  if (r->missionType.empty() || r->missionType != answer.missionType) {
    // Stored when it differs even in case alone, while the filter below ignores case.
    r->missionType = answer.missionType;
    if (filters && Platform::strICmp(mFilter.missionType.c_str(), "any") != 0 &&
        Platform::strICmp(mFilter.missionType.c_str(), r->missionType.c_str()) != 0) {
      PeerLog::unconnectedf(answerKey.c_str(), PeerLog::Info, "Server %s filtered out by mission type. (%s:%s)",
                            where.c_str(), mFilter.missionType.c_str(), r->missionType.c_str());
      removeRecord(*address);
      return;
    }
  }
  // 3. Mission name, without its ".mis".
  std::string mission = answer.missionName;
  // Cut at the first match: "Canyon.mis" has it at 6 and becomes "Canyon". A name without it stays
  // whole.
  size_t mis = mission.find(".mis");
  if (mis != std::string::npos) mission.resize(mis);
  if (r->missionName.empty() || r->missionName != mission) r->missionName = mission;
  // 4. Status flags.
  r->status = answer.status;
  if (filters && (mFilter.filterFlags & QueryFilter::Dedicated) && !(answer.status & StatusDedicated))
    return filteredOut("dedicated flag");
  if (filters && (mFilter.filterFlags & QueryFilter::NoPassword) && (answer.status & StatusPassworded))
    return filteredOut("no-password flag");
  // Responded is added only after the flag filters; cancelServerQuery relies on it to leave
  // answered servers unmarked.
  r->status = answer.status | ServerRecord::Responded;
  // 5. Players.
  r->playerCount = answer.playerCount;
  // Both limits are included: with 2 to 8 players asked for, 2 and 8 pass while 1 and 9 are
  // removed.
  if (filters && (answer.playerCount < mFilter.minPlayers || answer.playerCount > mFilter.maxPlayers))
    return filteredOut("player count");
  // 6. Maximum players and bots.
  r->maxPlayers = answer.maxPlayers;
  r->botCount = answer.botCount;
  // A count equal to the limit passes, so a maxBots of 0 admits only servers without bots.
  if (filters && answer.botCount > mFilter.maxBots) return filteredOut("maximum bot count");
  // 7. Processor speed.
  r->cpuSpeed = answer.cpuSpeed;
  if (filters && answer.cpuSpeed < mFilter.minCPU) return filteredOut("minimum CPU speed");
  // 8, 9. Info and state texts.
  if (r->info.empty() || (update && r->info != answer.info)) r->info = answer.info;
  // Outside a refresh only an empty text is filled; a refresh also replaces one that has changed.
  if (r->state.empty() || (update && r->state != answer.state)) r->state = answer.state;
}
