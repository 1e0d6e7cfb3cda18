// Server queries in process: the game server's answers, the answer limits,
// the heartbeat, the browser's and the master query's timers on a virtual
// clock the test sets, and the game types. The engine sends from its UDP
// port on 127.0.0.1 to a peer socket of the test; what the peer "sends" is
// handed to the interface as packet events from the peer's address.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "console/peerLog.h"
#include "console/simEvents.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "game/net/demoNetInterface.h"
#include "game/net/masterServerList.h"
#include "game/net/serverBrowser.h"
#include "platform/platform.h"
#include "platform/platformNet.h"

namespace serverQueryTest {

using corvex::test::SimTest;
using namespace ServerQuery;

using Bytes = std::vector<U8>;

// A UDP socket on 127.0.0.1 that plays a game server, a master or a client.
class PeerSocket {
 public:
  // Binds to port 0, so the kernel picks a free port, and getsockname then reads back which one.
  // Several peers can therefore live in one case, told apart by port alone, since all of them are
  // 127.0.0.1. mPort is kept in host byte order.
  PeerSocket() {
    mFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(mFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    socklen_t len = sizeof sa;
    getsockname(mFd, reinterpret_cast<sockaddr*>(&sa), &len);
    mPort = ntohs(sa.sin_port);
  }
  ~PeerSocket() { close(mFd); }
  PeerSocket(const PeerSocket&) = delete;
  PeerSocket& operator=(const PeerSocket&) = delete;

  NetAddress address() const {
    NetAddress a{};
    a.netNum[0] = 127;
    a.netNum[3] = 1;
    a.port = mPort;
    return a;
  }
  std::string text() const { return "IP:127.0.0.1:" + std::to_string(mPort); }
  // Every datagram that has arrived. By default it waits for the first as
  // long as a loaded machine may need to hand it over; a short `waitMs` is
  // for datagrams that may not come.
  std::vector<Bytes> drain(int waitMs = 10000) {
    // Only the first poll waits up to waitMs. Once a datagram is in hand the timeout drops to 0,
    // so the loop takes what is already queued and returns. A datagram that arrives later is left
    // for the next drain.
    std::vector<Bytes> out;
    pollfd p{mFd, POLLIN, 0};
    while (poll(&p, 1, out.empty() ? waitMs : 0) > 0) {
      U8 buf[2048];
      ssize_t n = recv(mFd, buf, sizeof buf, 0);
      if (n < 0) break;
      out.emplace_back(buf, buf + n);
    }
    return out;
  }

 private:
  int mFd = -1;
  U16 mPort = 0;
};

// The interface receives bytes from an address.
void feed(const NetAddress& from, const Bytes& bytes) {
  // The event size counts 20 bytes more than the payload, so a 7-byte datagram is given as 27.
  // Processing runs inside this call, which lets a test check the browser's state or the console
  // right after it.
  PacketReceiveEvent ev;
  ev.sourceAddress = from;
  memcpy(ev.data, bytes.data(), bytes.size());
  ev.size = U16(20 + bytes.size());
  GNet->processPacketReceiveEvent(ev);
}

// A datagram built by a writer of the packet code.
template <typename Fn>
Bytes build(Fn&& write) {
  // The buffer is shared by all calls of one instantiation, and the result is copied out of it
  // before returning. A write callback should write to the stream it is given and not call build
  // itself.
  static U8 buf[1500];
  BitStream s(buf, 1500);
  write(&s);
  return Bytes(buf, buf + s.getPosition());
}

Bytes header(U8 kind, U8 flags, U32 key) {
  return build([&](BitStream* s) { writeHeader(s, kind, flags, key); });
}

// Takes a datagram apart as far as the header: the kind byte first, then flags and key. Afterwards
// s stands at the first byte of the body, so a test passes &r.s straight on to the read of the
// matching body type.
struct Read {
  // Must stay declared before s. Members are initialized in declaration order, and s is built over
  // the data of this copy, which also keeps the bytes alive as long as the stream.
  Bytes bytes;
  BitStream s;
  Header h;
  explicit Read(const Bytes& b) : bytes(b), s(bytes.data(), S32(bytes.size())) {
    s.read(&h.kind);
    readFlagsAndKey(&s, h);
  }
};

// The kind is the first byte of a datagram. Tests filter by it because a peer may also receive
// packets of another kind in the same drain.
std::vector<Bytes> ofKind(const std::vector<Bytes>& all, U8 kind) {
  std::vector<Bytes> out;
  for (const Bytes& b : all)
    if (!b.empty() && b[0] == kind) out.push_back(b);
  return out;
}

class ServerQueries : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Platform::resetVirtualMilliseconds();
    // Set before the port is opened, so that the engine's socket uses the loopback address on
    // which the peers listen.
    Con::setVariable("$Pref::Net::BindAddress", "127.0.0.1");
    ASSERT_TRUE(Net::openPort(0));
    // The browser and the net interface are shared by all cases in the process. Without these
    // resets, pending pings, spent answer budgets or refused connections of one case would change
    // the next.
    gServerBrowser.reset();
    net()->resetAnswerLimits();
    net()->setAllowsConnections(true);
    // Every peer here is 127.0.0.1: each case starts with its share unused.
    PeerLog::reset();
    // Empties the ten master entries, so a case that sets only $Pref::Master0 has exactly one
    // master to ask, whatever an earlier case left behind.
    for (int i = 0; i < 10; ++i) Con::setVariable(("$Pref::Master" + std::to_string(i)).c_str(), "");
    // Status callbacks become console lines that statuses() can find. The state text of an info
    // answer comes from $testState, so a case changes it by setting a variable and not by defining
    // the function again.
    Con::evaluate(
        "function onServerQueryStatus(%s, %m, %v) { echo(\"STATUS\" SPC %s SPC %m SPC %v); }"
        "function onServerInfoQuery() { return $testState; }");
  }
  void TearDown() override {
    Net::closePort();
    gServerBrowser.reset();
    SimTest::TearDown();
  }
  static DemoNetInterface* net() { return getDemoNetInterface(); }

  // The virtual clock and the simulation move together, 1 ms at a time.
  void advance(U32 ms) {
    // The platform clock moves first, so an event that falls due at a given millisecond already
    // reads that time. Cases that jump both clocks in one large step skip these single steps,
    // which is enough when only one event's due time matters.
    for (U32 i = 0; i < ms; ++i) {
      Platform::advanceTime(1);
      Sim::advanceTime(1);
    }
  }
  std::vector<std::string> statuses() { return linesWith("STATUS "); }
};

//-----------------------------------------------------------------------------
// The game server's answers

TEST_F(ServerQueries, PingAnswersFollowTheFlags) {
  PeerSocket client;
  // The name has 31 characters and both answers below carry its first 24, ending in "cha". The cut
  // is the same for either way of writing strings.
  Con::setVariable("$Pref::Server::Name", "A server name thirty chars long");
  Con::setVariable("$Server::ServerType", "MultiPlayer");

  feed(client.address(), header(PingRequest, NoStringCompress, 0x00070009));
  auto got = client.drain();
  ASSERT_EQ(got.size(), 1u);
  Read r(got[0]);
  EXPECT_EQ(r.h.kind, PingResponse);
  EXPECT_EQ(r.h.flags, NoStringCompress);
  EXPECT_EQ(r.h.key, 0x00070009u);
  PingAnswer a;
  // The second argument must match the NoStringCompress flag of the answer, because it selects how
  // the strings in the body are decoded. The request with flags 0 further down is read with false.
  ASSERT_TRUE(a.read(&r.s, true));
  EXPECT_EQ(a.versionText, "VER1");
  EXPECT_EQ(a.currentProtocol, 15u);
  EXPECT_EQ(a.minimumProtocol, 15u);
  EXPECT_EQ(a.version, 950u);
  EXPECT_EQ(a.name, "A server name thirty cha");

  // Flags 0: stream strings.
  feed(client.address(), header(PingRequest, 0, 5));
  got = client.drain();
  ASSERT_EQ(got.size(), 1u);
  Read r0(got[0]);
  PingAnswer b;
  ASSERT_TRUE(b.read(&r0.s, false));
  EXPECT_EQ(b.versionText, "VER1");
  EXPECT_EQ(b.name, "A server name thirty cha");

  // No answer: an offline query, a single-player server in any letter case,
  // or connections not allowed.
  feed(client.address(), header(PingRequest, OfflineQuery, 6));
  Con::setVariable("$Server::ServerType", "sInGlEpLaYeR");
  feed(client.address(), header(PingRequest, 0, 7));
  Con::setVariable("$Server::ServerType", "MultiPlayer");
  net()->setAllowsConnections(false);
  feed(client.address(), header(PingRequest, 0, 8));
  feed(client.address(), header(InfoRequest, 0, 8));
  feed(client.address(), header(MasterInfoRequest, 0, 8));
  EXPECT_TRUE(client.drain(100).empty());
}

TEST_F(ServerQueries, MasterInfoListsAsManyGuidsAsTheCountSays) {
  PeerSocket master;
  Con::setVariable("$Pref::Master0", ("2:" + master.text()).c_str());
  Con::setVariable("$Server::GameType", "Race");
  Con::setVariable("$Server::MissionType", "Cup");
  // Three players but only two GUIDs in the list: the answer must still hold three entries, and
  // the missing one is filled with 0. A reader relies on the count to know where the list ends.
  Con::setVariable("$Server::PlayerCount", "3");
  Con::setVariable("$Server::GuidList", "11\t22");
  // The value goes into one byte: 264 - 256 = 8.
  Con::setVariable("$Pref::Server::MaxPlayers", "264");  // cut to 8
  Con::setVariable("$Server::Dedicated", "1");
  Con::setVariable("$Pref::Server::Password", "x");
  feed(master.address(), header(MasterInfoRequest, 2, 0x10002));
  auto got = master.drain();
  ASSERT_EQ(got.size(), 1u);
  Read r(got[0]);
  EXPECT_EQ(r.h.kind, MasterInfoResponse);
  EXPECT_EQ(r.h.key, 0x10002u);
  MasterInfo info;
  ASSERT_TRUE(info.read(&r.s));
  EXPECT_EQ(info.gameType, "Race");
  EXPECT_EQ(info.missionType, "Cup");
  EXPECT_EQ(info.maxPlayers, 8);
  EXPECT_EQ(info.status, StatusDedicated | StatusPassworded);
  EXPECT_EQ(info.guids, (std::vector<U32>{11, 22, 0}));
  // The reader has used up the whole datagram, so the count and the number of GUIDs written agree
  // and nothing trails them.
  EXPECT_EQ(r.s.getPosition(), got[0].size());
  EXPECT_EQ(linesWith("Received info request from a master server [" + master.text() + "].").size(), 1u);

  // 300 players: the count byte says 44, and 44 GUIDs follow.
  Con::setVariable("$Server::PlayerCount", "300");
  PeerSocket other;
  feed(other.address(), header(MasterInfoRequest, 0, 1));
  got = other.drain();
  ASSERT_EQ(got.size(), 1u);
  Read r2(got[0]);
  ASSERT_TRUE(info.read(&r2.s));
  EXPECT_EQ(info.guids.size(), 44u);
  EXPECT_EQ(r2.s.getPosition(), got[0].size());
  // The port is not compared: the same host is still the master.
  EXPECT_EQ(linesWith("Received info request from a master server [" + other.text() + "].").size(), 1u);
}

TEST_F(ServerQueries, InfoAnswerCarriesTheScriptStateCutToThePacket) {
  PeerSocket client;
  Con::setVariable("$Server::MissionName", "track1.mis");
  Con::setVariable("$Pref::Server::Info", "Welcome");
  Con::setVariable("$testState", "racing");
  feed(client.address(), header(InfoRequest, NoStringCompress, 42));
  auto got = client.drain();
  ASSERT_EQ(got.size(), 1u);
  Read r(got[0]);
  InfoAnswer a;
  ASSERT_TRUE(a.read(&r.s, true));
  EXPECT_EQ(a.missionName, "track1.mis");
  EXPECT_EQ(a.info, "Welcome");
  EXPECT_EQ(a.state, "racing");

  // A state text longer than a packet goes out cut, as a whole packet.
  Con::setVariable("$testState", std::string(4000, 'x').c_str());
  feed(client.address(), header(InfoRequest, 0, 43));
  got = client.drain();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_LE(got[0].size(), 1500u);
  Read r2(got[0]);
  ASSERT_TRUE(a.read(&r2.s, false));
  // The lower bound shows that the cut uses nearly all the room left in the packet. The next check
  // compares with a prefix of the same length, so the text may be shortened but not altered.
  EXPECT_GT(a.state.size(), 1400u);
  EXPECT_EQ(a.state, std::string(Con::getVariable("$testState")).substr(0, a.state.size()));
}

//-----------------------------------------------------------------------------
// Answer limits

TEST(ServerQueryLimits, PerSourceBurstRefillAndSecondAddress) {
  // A burst of 3 with 2 a second gives one answer back every 500 ms.
  SourceRateLimiter limiter(3, 2);
  NetAddress a{}, a2{}, b{};
  a.netNum[0] = 10, a.netNum[3] = 1, a.port = 1;
  a2 = a;
  a2.port = 2;  // the same source on another port
  b.netNum[0] = 10, b.netNum[3] = 2;
  struct Step {
    const NetAddress* from;
    U32 now;
    bool answered;
  };
  // The steps share one limiter and depend on their order. Three takes at 1000 empty the source;
  // at 1499 only 499 ms have passed, and that refusal must not restart the wait, since 1500 is
  // answered. From 1500 to 5000 seven answers would come back, but the store stops at 3, so the
  // fourth take at 5000 is refused.
  const Step steps[] = {
      {&a, 1000, true},  {&a2, 1000, true}, {&a, 1000, true}, {&a2, 1000, false},  // burst of 3
      {&b, 1000, true},                                                           // another source
      {&a, 1499, false}, {&a, 1500, true},  {&a, 1500, false},                     // 2 a second
      {&a, 5000, true},  {&a, 5000, true},  {&a, 5000, true},  {&a, 5000, false},  // never above the burst
  };
  for (const Step& s : steps) EXPECT_EQ(limiter.take(s.from, s.now), s.answered) << "at " << s.now;
}

TEST_F(ServerQueries, ByteBudgetAndEveryDropToldAsTheSourcesLine) {
  PeerLog::reset();
  PeerSocket from;
  const NetAddress a = from.address();
  const U32 full = DemoNetInterface::AnswerBytesPerSecond;
  // Leaves 100 bytes of the budget. The next three requests for 1000 bytes are refused, because
  // one or two milliseconds bring back too little, and a refused request takes nothing from what
  // is left.
  EXPECT_TRUE(net()->admitAnswerBytes(full - 100, 10000, &a));
  EXPECT_FALSE(net()->admitAnswerBytes(1000, 10000, &a));
  EXPECT_FALSE(net()->admitAnswerBytes(1000, 10001, &a));
  EXPECT_FALSE(net()->admitAnswerBytes(1000, 10002, &a));
  // Half a second later half the budget is back.
  EXPECT_TRUE(net()->admitAnswerBytes(full / 2, 10500, &a));
  // A request for the full budget right after half of it was spent cannot pass. These seven and
  // the three refusals above make the ten drops checked next.
  for (U32 i = 0; i < 7; ++i) EXPECT_FALSE(net()->admitAnswerBytes(full, 10500 + i, &a));
  EXPECT_EQ(net()->getDroppedCount(), 10u);
  // A few lines of the source's share; the rest counted, told at the end.
  const std::string line = "Server query: a request from " + from.text() + " over the answer rate limit dropped.";
  EXPECT_EQ(linesWith(line).size(), size_t(PeerLog::LinesPerSecond));
  PeerLog::finish();
  EXPECT_EQ(linesWith("(" + std::to_string(10 - PeerLog::LinesPerSecond) + " more lines from ").size(), 1u);
}

// With the byte budget spent, an info request is dropped before the game's
// script runs: a flood from many sources costs no script calls. Each round
// spends the budget to its last byte, then asks; however long the machine
// takes between the two, a script call is always followed by its answer.
TEST_F(ServerQueries, InfoRequestChecksTheBudgetBeforeTheScriptRuns) {
  PeerSocket client;
  const NetAddress a = client.address();
  // A 1200-byte info text makes each answer large, so the little budget that returns between the
  // spending loop and the request will seldom pay for one.
  Con::setVariable("$Pref::Server::Info", std::string(1200, 'i').c_str());
  Con::setVariable("$testState", "");
  // Replaces the fixture's callback with one that counts its calls, so that a script run without
  // an answer can be seen.
  Con::evaluate("$infoCalls = 0; function onServerInfoQuery() { $infoCalls++; return \"\"; }");
  const U32 rounds = 5;
  size_t answers = 0;
  for (U32 i = 0; i < rounds; ++i) {
    // Takes one byte at a time until the budget refuses. That last refusal is itself counted as a
    // drop, one for each round. The real clock is used here, so budget may come back before the
    // request is handled.
    while (net()->admitAnswerBytes(1, Platform::getRealMilliseconds(), &a)) {
    }
    feed(a, header(InfoRequest, NoStringCompress, 100 + i));
    answers += ofKind(client.drain(5), InfoResponse).size();
  }
  // Picks up an answer that arrived after the 5 ms wait of its own round, which would otherwise
  // look like a script call without an answer.
  answers += ofKind(client.drain(5), InfoResponse).size();
  EXPECT_EQ(size_t(Con::getIntVariable("$infoCalls")), answers);
  // Each round gives one drop from the spending loop, and each unanswered request gives another.
  // With no answers that is 5 + 5 = 10, with one answer 5 + 4 = 9.
  EXPECT_EQ(net()->getDroppedCount(), rounds + (rounds - answers));
}

TEST_F(ServerQueries, ForgedRequestsAreAnsweredOnlyUpToTheBurst) {
  PeerLog::reset();
  PeerSocket victim;
  // Even numbers ask for master info and odd ones ping, so half of the answered burst prints a
  // line and the other half prints nothing.
  for (int i = 0; i < 40; ++i) feed(victim.address(), header(i % 2 ? PingRequest : MasterInfoRequest, 0, U32(i)));
  EXPECT_EQ(victim.drain().size(), size_t(DemoNetInterface::AnswerBurst));
  // Only the answered master requests print a line, a few a second from
  // one address; the rest are counted.
  EXPECT_EQ(linesWith("Received info request").size(), size_t(PeerLog::LinesPerSecond));
  // The master requests answered first have already used the source's share of lines, so the drops
  // that follow are counted and not printed.
  EXPECT_EQ(linesWith("over the answer rate limit dropped").size(), 0u);
  // Every request not shown is counted: the answered ones past the share
  // and each dropped one.
  PeerLog::finish();
  // Answered pings have no line to count. That leaves 40 - AnswerBurst / 2 lines in all, and
  // LinesPerSecond of them were printed.
  EXPECT_EQ(linesWith("(" + std::to_string(40 - PeerLog::LinesPerSecond - DemoNetInterface::AnswerBurst / 2) +
                      " more lines from ").size(), 1u);
}

//-----------------------------------------------------------------------------
// Heartbeat

TEST_F(ServerQueries, HeartbeatEveryTwoMinutesAndOneScheduleAfterARestart) {
  PeerSocket m1, m2;
  Con::setVariable("$Pref::Master0", ("1:" + m1.text()).c_str());
  Con::setVariable("$Pref::Master1", ("3:" + m2.text()).c_str());
  Con::evaluate("startHeartbeat();");
  EXPECT_EQ(ofKind(m1.drain(), Heartbeat).size(), 1u);
  EXPECT_EQ(ofKind(m2.drain(), Heartbeat).size(), 1u);
  EXPECT_EQ(linesWith("Sending heartbeat to master server [" + m1.text() + "]").size(), 1u);

  // One jump to a millisecond before the two minutes. The single step after the empty drain
  // reaches 120000, so the pair pins the interval from both sides.
  Platform::advanceTime(119999);
  Sim::advanceTime(119999);
  EXPECT_TRUE(m1.drain(20).empty());
  advance(1);
  auto got = ofKind(m1.drain(), Heartbeat);
  ASSERT_EQ(got.size(), 1u);
  Read r(got[0]);
  EXPECT_EQ(r.h.flags, 0);
  // The low 16 bits of a heartbeat's key are zero. The upper half is left open.
  EXPECT_EQ(r.h.key & 0xFFFF, 0u);
  m2.drain();

  // Stopped and started again at once: one heartbeat now, one schedule.
  advance(5000);
  Con::evaluate("stopHeartbeat(); startHeartbeat();");
  EXPECT_EQ(ofKind(m1.drain(), Heartbeat).size(), 1u);
  Platform::advanceTime(115000);
  Sim::advanceTime(115000);  // where the old schedule was due
  EXPECT_TRUE(m1.drain(20).empty());
  Platform::advanceTime(5000);
  Sim::advanceTime(5000);
  EXPECT_EQ(ofKind(m1.drain(), Heartbeat).size(), 1u);

  Con::evaluate("stopHeartbeat();");
  // Two full intervals, so a schedule that survived the stop would have fired.
  Platform::advanceTime(240000);
  Sim::advanceTime(240000);
  EXPECT_TRUE(m1.drain(20).empty());
}

//-----------------------------------------------------------------------------
// The browser

TEST_F(ServerQueries, SingleServerQueryBeforeAnyOtherFindsTheServer) {
  PeerSocket server;
  Platform::advanceTime(100);  // a clock below the interval: sent at once all the same
  Con::evaluate(("querySingleServer(\"" + server.text() + "\", 0);").c_str());
  auto pings = ofKind(server.drain(), PingRequest);
  ASSERT_EQ(pings.size(), 1u);
  Read ping(pings[0]);
  EXPECT_EQ(ping.h.flags, 0);

  // A ping answer with a wrong key is ignored.
  Bytes wrong = build([&](BitStream* s) {
    writeHeader(s, PingResponse, 0, ping.h.key + 1);
    PingAnswer{"VER1", 15, 15, 950, "Wrong"}.write(s, false);
  });
  feed(server.address(), wrong);
  EXPECT_TRUE(gServerBrowser.getServers().empty());

  // The ping time is measured on the virtual clock from sending to answer, so these 30 steps are
  // exactly the 30 expected below.
  advance(30);
  Bytes answer = build([&](BitStream* s) {
    writeHeader(s, PingResponse, 0, ping.h.key);
    PingAnswer{"VER1", 15, 15, 950, "Right"}.write(s, false);
  });
  feed(server.address(), answer);
  ASSERT_EQ(gServerBrowser.getServers().size(), 1u);
  EXPECT_EQ(gServerBrowser.getServers()[0].ping, 30u);
  // The info request is not sent while the ping answer is being handled but by a browser step,
  // which needs the clock to move.
  advance(1);
  auto infos = ofKind(server.drain(), InfoRequest);
  ASSERT_EQ(infos.size(), 1u);
  Read info(infos[0]);
  Bytes details = build([&](BitStream* s) {
    writeHeader(s, InfoResponse, 0, info.h.key);
    InfoAnswer a;
    a.gameType = "Race";
    a.missionType = "Cup";
    a.missionName = "track2.mis";
    a.status = StatusPassworded;
    a.playerCount = 2;
    a.maxPlayers = 8;
    a.botCount = 1;
    a.cpuSpeed = 2400;
    a.info = "hello";
    a.state = "lobby";
    a.write(s, false);
  });
  feed(server.address(), details);
  advance(2);
  auto st = statuses();
  ASSERT_FALSE(st.empty());
  // The leading 0 is not part of the echoed text; captured console lines carry it in front.
  EXPECT_EQ(st.back(), "0 STATUS done One server found. 1");

  EXPECT_TRUE(callGlobal("setServerInfo", "0") == "1");
  EXPECT_STREQ(Con::getVariable("$ServerInfo::Address"), server.text().c_str());
  EXPECT_STREQ(Con::getVariable("$ServerInfo::Name"), "Right");
  // The browser shows the mission without its extension: track2.mis becomes track2.
  EXPECT_STREQ(Con::getVariable("$ServerInfo::MissionName"), "track2");
  EXPECT_STREQ(Con::getVariable("$ServerInfo::State"), "lobby");
  EXPECT_STREQ(Con::getVariable("$ServerInfo::Ping"), "30");
  EXPECT_STREQ(Con::getVariable("$ServerInfo::CPUSpeed"), "2400");
  EXPECT_EQ(Con::getIntVariable("$ServerInfo::Password"), 1);
  EXPECT_EQ(Con::getIntVariable("$ServerInfo::Dedicated"), 0);
  // The status variable holds the record's own Responded bit together with the bits the server
  // sent, so it cannot be compared with the server's status alone.
  EXPECT_EQ(U32(Con::getIntVariable("$ServerInfo::Status")), U32(ServerRecord::Responded) | U32(StatusPassworded));

  // Outside the list: false, nothing changed.
  Con::setVariable("$ServerInfo::Name", "kept");
  EXPECT_EQ(callGlobal("setServerInfo", "1"), "0");
  EXPECT_EQ(callGlobal("setServerInfo", "-1"), "0");
  EXPECT_STREQ(Con::getVariable("$ServerInfo::Name"), "kept");
}

TEST_F(ServerQueries, ShortAndUnknownPacketsChangeNothingAndPrintNothing) {
  PeerSocket server;
  Con::evaluate(("querySingleServer(\"" + server.text() + "\", 0);").c_str());
  auto pings = ofKind(server.drain(), PingRequest);
  ASSERT_EQ(pings.size(), 1u);
  Read ping(pings[0]);
  Bytes answer = build([&](BitStream* s) {
    writeHeader(s, PingResponse, 0, ping.h.key);
    PingAnswer{"VER1", 15, 15, 950, "Server"}.write(s, false);
  });
  size_t lines = capture.lines().size();
  // Every cut of a good answer, and kinds nobody takes.
  for (size_t n = 1; n < answer.size(); ++n) feed(server.address(), Bytes(answer.begin(), answer.begin() + n));
  for (U8 kind : {0, 2, 6, 12, 22, 24}) feed(server.address(), header(kind, 0, ping.h.key));
  EXPECT_EQ(capture.lines().size(), lines);
  EXPECT_TRUE(gServerBrowser.getServers().empty());
  EXPECT_EQ(gServerBrowser.getPingList().size(), 1u);

  feed(server.address(), answer);
  ASSERT_EQ(gServerBrowser.getServers().size(), 1u);
  advance(1);
  auto infos = ofKind(server.drain(), InfoRequest);
  ASSERT_EQ(infos.size(), 1u);
  Read info(infos[0]);
  Bytes details = build([&](BitStream* s) {
    // The query was made with flags 0 but this answer carries 2 and writes its strings the other
    // way. It is still read correctly, so decoding follows the flags of the answer and not those
    // of the request.
    writeHeader(s, InfoResponse, 2, info.h.key);
    InfoAnswer a;
    a.gameType = "Race";
    a.state = "lobby";
    a.write(s, true);
  });
  lines = capture.lines().size();
  for (size_t n = 1; n < details.size(); ++n) feed(server.address(), Bytes(details.begin(), details.begin() + n));
  EXPECT_EQ(capture.lines().size(), lines);
  EXPECT_EQ(gServerBrowser.getQueryList().size(), 1u);
  // A cut after the game type already contains that text, yet the record stays empty. The details
  // must be read completely before any of them reach the record.
  EXPECT_EQ(gServerBrowser.getServers()[0].gameType, "");
  feed(server.address(), details);
  EXPECT_EQ(gServerBrowser.getServers()[0].gameType, "Race");
  EXPECT_EQ(gServerBrowser.getServers()[0].state, "lobby");
}

TEST_F(ServerQueries, PingsRepeatEvery800MsThenTimeOut) {
  PeerSocket server;
  Platform::advanceTime(5000);
  Sim::advanceTime(5000);
  Con::evaluate(("querySingleServer(\"" + server.text() + "\", 0);").c_str());
  std::vector<U32> times;
  U32 start = Platform::getVirtualMilliseconds();
  // Each pass collects without waiting and then moves one millisecond, so a recorded time is the
  // exact virtual time of the send.
  for (U32 t = 0; t < 4000; ++t) {
    if (!ofKind(server.drain(0), PingRequest).empty()) times.push_back(Platform::getVirtualMilliseconds() - start);
    advance(1);
  }
  // A ping is repeated once more than 800 ms have passed, hence steps of 801. After the fourth at
  // 2403 one more interval ends at 3204, inside the 4000 ms of the loop, and there the server
  // times out.
  EXPECT_EQ(times, (std::vector<U32>{0, 801, 1602, 2403}));
  EXPECT_EQ(linesWith("Ping to server " + server.text() + " timed out.").size(), 1u);
  EXPECT_EQ(statuses().back(), "0 STATUS done No servers found. 1");
}

TEST_F(ServerQueries, ANewQueryWhileStepsArePendingRunsItsOwnSteps) {
  PeerSocket first, favourite;
  Platform::advanceTime(1000);
  Con::evaluate(("querySingleServer(\"" + first.text() + "\", 0);").c_str());
  EXPECT_EQ(ofKind(first.drain(), PingRequest).size(), 1u);
  Con::setVariable("$pref::Client::ServerFavoriteCount", "1");
  // A favourite is stored as its name, a tab and its address.
  Con::setVariable("$Pref::Client::ServerFavorite0", ("Fav\t" + favourite.text()).c_str());
  gServerBrowser.queryFavoriteServers();
  EXPECT_EQ(ofKind(favourite.drain(), PingRequest).size(), 1u);
  advance(801);
  EXPECT_EQ(ofKind(favourite.drain(), PingRequest).size(), 1u) << "the favourite is pinged again";
  EXPECT_TRUE(ofKind(first.drain(0), PingRequest).empty()) << "the old query's server is not";
  // Runs past the favourite's last timeout. It never answers a ping and still counts as found in
  // the final status, unlike the server of a single query.
  advance(3000);
  EXPECT_EQ(statuses().back(), "0 STATUS done One server found. 1");
  // A second "done" would mean that the steps of the replaced query were still running next to the
  // new ones.
  EXPECT_EQ(linesWith("STATUS done").size(), 1u);
}

TEST_F(ServerQueries, QueryBadAddressQueuesNothing) {
  // Both parts are out of range: 300 does not fit an address byte and 99999 is above the highest
  // port, 65535.
  Con::evaluate("querySingleServer(\"IP:300.1.2.3:99999\", 0);");
  EXPECT_EQ(linesWith("querySingleServer - cannot read the address").size(), 1u);
  EXPECT_TRUE(gServerBrowser.getPingList().empty());
  EXPECT_TRUE(statuses().empty());
}

//-----------------------------------------------------------------------------
// Master queries

TEST_F(ServerQueries, SilentMasterThreeRequests2000MsApart) {
  PeerSocket master;
  Con::setVariable("$Pref::Master0", ("1:" + master.text()).c_str());
  Con::evaluate("queryMasterServer(0, \"Any\", \"Any\", 0, 255, 16, 4294967295, 0, 0, 0);");
  std::vector<U32> times;
  for (U32 t = 0; t < 7000; ++t) {
    if (!ofKind(master.drain(0), ListRequest).empty()) times.push_back(Platform::getVirtualMilliseconds());
    advance(1);
  }
  // SetUp puts the virtual clock at 0, so these are absolute times. The third request runs out
  // about 2001 ms after 4002, before the loop ends at 7000, and with a single master set there is
  // no other to try.
  EXPECT_EQ(times, (std::vector<U32>{0, 2001, 4002}));
  EXPECT_EQ(linesWith("Server list request to " + master.text() + " timed out.").size(), 1u);
  EXPECT_EQ(linesWith("There are no more master servers to try!").size(), 1u);
  EXPECT_EQ(statuses().back(), "0 STATUS done No master servers found. 0");
}

TEST_F(ServerQueries, MissingListPacketIsAskedForEverySecondWithANewKey) {
  PeerSocket master;
  Con::setVariable("$Pref::Master0", ("1:" + master.text()).c_str());
  Con::evaluate("queryMasterServer(2, \"Any\", \"Any\", 0, 255, 16, 4294967295, 0, 0, 0);");
  auto requests = ofKind(master.drain(), ListRequest);
  ASSERT_EQ(requests.size(), 1u);
  Read req(requests[0]);
  EXPECT_EQ(req.h.flags, 2);
  // Packet indexes start at 0, and each of the three packets lists one server on a port of its
  // own, 40000 plus the index, so no two entries are the same server.
  auto listPacket = [&](U8 index, U32 key) {
    return build([&](BitStream* s) {
      writeHeader(s, ListResponse, 2, key);
      ListPacket p;
      p.index = index;
      p.count = 3;
      const U8 ip[4] = {127, 0, 0, 1};
      p.servers.push_back(ipv4Address(ip, U16(40000 + index)));
      p.write(s);
    });
  };
  // Packets 0 and 2 arrive and 1 stays out. A later packet must not make the browser take the
  // earlier gap as closed.
  feed(master.address(), listPacket(0, req.h.key));
  feed(master.address(), listPacket(2, req.h.key));
  EXPECT_EQ(gServerBrowser.getPacketStatus().size(), 1u);

  std::vector<std::pair<U32, U32>> asked;  // (time, key)
  for (U32 t = 0; t < 6000; ++t) {
    for (const Bytes& b : ofKind(master.drain(0), ListRequest)) {
      Read r(b);
      ListRequestBody body;
      ASSERT_TRUE(body.read(&r.s));
      EXPECT_EQ(body.packetIndex, 1);
      // A request for a single missing packet leaves out the filter: the game type is empty here
      // although the query asked for "Any".
      EXPECT_EQ(body.gameType, "");
      asked.emplace_back(Platform::getVirtualMilliseconds(), r.h.key);
    }
    advance(1);
  }
  ASSERT_EQ(asked.size(), 4u);
  for (U32 i = 1; i < asked.size(); ++i) {
    // More than 1000 ms must pass before the next request, and up to 30 ms more are allowed for
    // the browser step that notices it.
    EXPECT_GE(asked[i].first - asked[i - 1].first, 1001u);
    EXPECT_LE(asked[i].first - asked[i - 1].first, 1031u);
    EXPECT_NE(asked[i].second, asked[i - 1].second);
  }
  // Console lines count packets from 1, so index 1 is reported as #2.
  EXPECT_EQ(linesWith("Rerequesting server list packet #2...").size(), 4u);
  EXPECT_EQ(linesWith("Server list packet #2 timed out.").size(), 1u);
}

TEST_F(ServerQueries, GameTypesOnlyFromTheAskedMasterWithItsKey) {
  PeerSocket master, other;
  Con::setVariable("$Pref::Master0", ("1:" + master.text()).c_str());
  Con::evaluate(
      "function onClearGameTypes() { echo(\"GT clear\"); }"
      "function onAddGameType(%t) { echo(\"GT add\" SPC %t); }"
      "function onClearMissionTypes() { echo(\"MT clear\"); }"
      "function onAddMissionType(%t) { echo(\"MT add\" SPC %t); }");
  gServerBrowser.requestGameTypes();
  auto got = ofKind(master.drain(), GameTypesRequest);
  ASSERT_EQ(got.size(), 1u);
  Read req(got[0]);
  auto answer = [&](U32 key) {
    return build([&](BitStream* s) {
      writeHeader(s, GameTypesResponse, 0, key);
      GameTypes{{"Race", "Battle"}, {"Cup"}}.write(s);
    });
  };
  feed(master.address(), answer(req.h.key + 1));
  feed(other.address(), answer(req.h.key));
  EXPECT_TRUE(linesWith("GT ").empty());
  feed(master.address(), answer(req.h.key));
  std::vector<std::string> seen;
  for (const std::string& l : capture.lines())
    if (l.find("GT ") != std::string::npos || l.find("MT ") != std::string::npos) seen.push_back(l);
  // The order matters to the scripts: each list is cleared before its entries are added, and the
  // game types are finished before the mission types begin.
  EXPECT_EQ(seen, (std::vector<std::string>{"0 GT clear", "0 GT add Race", "0 GT add Battle", "0 MT clear",
                                            "0 MT add Cup"}));
  EXPECT_EQ(linesWith("Received game type list from the master server.").size(), 1u);
}

}  // namespace serverQueryTest
