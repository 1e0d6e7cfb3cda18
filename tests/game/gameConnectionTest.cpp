// The game connection in process: connect request and accept bodies with
// every rejection code, the join-password throttle and its bounded table,
// script methods, and error paths whose callbacks delete the connection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/peerLog.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "sim/gameConnection.h"
#include "platform/platform.h"

using namespace corvex::test;

namespace gameConnectionTest {

// Runs both ends of a game connection in one process, with a BitStream over a plain buffer in
// place of the network. A request body from clientRequest or rawRequest writes the bytes; serve or
// serveBytes then gives them to a new connection with a made-up address and returns the refusal
// reason. The password variable, the throttle table and the virtual clock outlast a test, so they
// are reset before each one. Connections are tracked in owned, whose pointers turn null when a
// test or a script callback deletes the object first.
class GameConnections : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    Platform::resetVirtualMilliseconds();
    GameConnection::resetPasswordThrottle();
    Con::setVariable("Pref::Server::Password", "");
    // Each case's peer lines within their own budgets.
    PeerLog::reset();
  }
  void TearDown() override {
    for (SimObjectPtr<SimObject>& p : owned)
      if (p) p->deleteObject();
    Con::setVariable("Pref::Server::Password", "");
    GameConnection::resetPasswordThrottle();
    SimTest::TearDown();
  }
  GameConnection* connection() {
    auto* c = make<GameConnection>();
    owned.emplace_back(c);
    return c;
  }
  // The result of a server reading a request from the given address;
  // "" when accepted.
  std::string serve(const std::function<void(BitStream*)>& body, U8 lastOctet = 9) {
    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof buffer);
    body(&out);
    GameConnection* server = connection();
    NetAddress address = {};
    address.netNum[0] = 10;
    address.netNum[3] = lastOctet;
    address.port = 28000;
    server->setNetAddress(&address);
    // The stream ends at the last byte written, not at the end of the 4096-byte buffer, so a
    // request cut short runs out of data instead of reading zeros.
    BitStream in(buffer, S32(out.getPosition()));
    const char* error = nullptr;
    bool ok = server->readConnectRequest(&in, &error);
    std::string result = ok ? "" : (error ? error : "(no reason)");
    server->deleteObject();
    return result;
  }
  // The request's bytes, to be served from many addresses.
  static std::vector<U8> requestBytes(const std::function<void(BitStream*)>& body) {
    std::vector<U8> buffer(4096);
    BitStream out(buffer.data(), S32(buffer.size()));
    body(&out);
    buffer.resize(size_t(out.getPosition()));
    return buffer;
  }
  // Does the work of serve for ready-made bytes and a whole IPv4 address, highest byte first:
  // 0x0B000101 becomes 11.0.1.1.
  std::string serveBytes(std::vector<U8> bytes, U32 ip) {
    GameConnection* server = connection();
    NetAddress address = {};
    for (int i = 0; i < 4; ++i) address.netNum[i] = U8(ip >> (24 - 8 * i));
    address.port = 28000;
    server->setNetAddress(&address);
    BitStream in(bytes.data(), S32(bytes.size()));
    const char* error = nullptr;
    bool ok = server->readConnectRequest(&in, &error);
    std::string result = ok ? "" : (error ? error : "(no reason)");
    server->deleteObject();
    // The throttle test comes through here more than ten thousand times, so the entry is dropped
    // at once. This relies on connection() having appended it last.
    owned.pop_back();
    return result;
  }
  // A request as a client writes it.
  std::function<void(BitStream*)> clientRequest(const char* password, std::vector<const char*> args = {}) {
    // Copies the pointers, not the text behind them, so the password and arguments must outlive
    // the lambda, as string literals do. The client connection is made only when the body is run.
    return [=, this](BitStream* s) {
      GameConnection* client = connection();
      client->setJoinPassword(password);
      client->setConnectArgs(U32(args.size()), const_cast<const char**>(args.data()));
      client->writeConnectRequest(s);
      client->deleteObject();
    };
  }
  // A request written field by field.
  static std::function<void(BitStream*)> rawRequest(const char* game, U32 current, U32 minimum, U32 argc) {
    return [=](BitStream* s) {
      s->write(U32(NetClassGroupGame));
      s->write(AbstractClassRep::getClassCRC(NetClassGroupGame));
      s->writeString(game);
      s->write(current);
      s->write(minimum);
      s->writeString("");
      s->write(argc);
      // The count goes out as given but at most 20 strings follow, so 0xFFFFFFFF cannot overrun
      // the buffer, while 17 still comes with all its arguments.
      for (U32 i = 0; i < argc && i < 20; ++i) s->writeString("x");
    };
  }
  std::vector<SimObjectPtr<SimObject>> owned;
};

TEST_F(GameConnections, ConnectRequestRejectionCodes) {
  // An empty return value accepts the request; other text becomes the refusal reason, as the GO
  // AWAY row shows.
  Con::evaluate(
      "function GameConnection::onConnectRequest(%this, %addr, %a, %b) {"
      "  echo(\"REQUEST\" SPC %addr SPC %a SPC %b); if (%a $= \"no\") return \"GO AWAY\"; return \"\"; }");
  struct Case {
    const char* name;
    std::function<void(BitStream*)> body;
    const char* password;
    std::string want;
  };
  std::vector<const char*> sixteen(16, "p");
  // The protocol numbers are current, then minimum: 14/14 is too old, 16/16 asks for more than 15,
  // and 16/15 passes because 15 lies in its range. The row cut short steps back over the 32-bit
  // count of 0 and writes 3 there, so three arguments are promised and none follows.
  const std::vector<Case> cases = {
      {"accepted", clientRequest("", {"yes", "two"}), "", ""},
      {"any password without one set", clientRequest("whatever"), "", ""},
      {"game string is case-sensitive", rawRequest("skidlark game", 15, 15, 0), "", "CHR_GAME"},
      {"current protocol below 15", rawRequest("Skidlark Game", 14, 14, 0), "", "CHR_PROTOCOL_LESS"},
      {"minimum protocol above 15", rawRequest("Skidlark Game", 16, 16, 0), "", "CHR_PROTOCOL_GREATER"},
      {"newer client that still speaks 15", rawRequest("Skidlark Game", 16, 15, 0), "", ""},
      {"16 arguments", rawRequest("Skidlark Game", 15, 15, 16), "", ""},
      {"17 arguments", rawRequest("Skidlark Game", 15, 15, 17), "", "CR_INVALID_ARGS"},
      {"a count far beyond the packet", rawRequest("Skidlark Game", 15, 15, 0xFFFFFFFF), "", "CR_INVALID_ARGS"},
      {"arguments cut short", [](BitStream* s) { rawRequest("Skidlark Game", 15, 15, 0)(s); s->setBitPosition(s->getBitPosition() - 32); s->write(U32(3)); }, "", "CR_INVALID_ARGS"},
      {"wrong class checksum", [](BitStream* s) { s->write(U32(0)); s->write(U32(12345)); }, "", "CHR_INVALID"},
      {"right password", clientRequest("Secret"), "Secret", ""},
      {"password is case-sensitive", clientRequest("secret"), "Secret", "CHR_PASSWORD"},
      {"password prefix", clientRequest("Secre"), "Secret", "CHR_PASSWORD"},
      {"the script says no", clientRequest("", {"no"}), "", "GO AWAY"},
  };
  U8 octet = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Con::setVariable("Pref::Server::Password", c.password);
    EXPECT_EQ(serve(c.body, octet++), c.want);
  }
  EXPECT_EQ(linesWith("REQUEST").front(), "0 REQUEST IP:10.0.0.1:28000 yes two");

  // The accept body carries the protocol; anything but 15 fails.
  for (U32 version : {15u, 14u, 16u}) {
    U8 buffer[16] = {};
    BitStream out(buffer, sizeof buffer);
    GameConnection* server = connection();
    // Version 15 goes through the real writer, which checks it against the reader; the other two
    // are written by hand.
    if (version == 15) server->writeConnectAccept(&out);
    else out.write(version);
    BitStream in(buffer, sizeof buffer);
    const char* error = nullptr;
    bool ok = connection()->readConnectAccept(&in, &error);
    EXPECT_EQ(ok, version == 15) << version;
    if (!ok) {
      EXPECT_STREQ(error, "CHR_PROTOCOL");
    }
  }
}

TEST_F(GameConnections, PasswordThrottlePerAddressWithABoundedTable) {
  Con::setVariable("Pref::Server::Password", "Secret");
  // The fifth failure reaches the limit. A blocked address gets the same CHR_PASSWORD as a wrong
  // guess, so the block only shows when the right password fails too.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(serve(clientRequest("guess"), 7), "CHR_PASSWORD");
  // Now even the right one is refused from that address, for the minute.
  EXPECT_EQ(serve(clientRequest("Secret"), 7), "CHR_PASSWORD");
  EXPECT_EQ(serve(clientRequest("Secret"), 8), "");
  // The block still holds at 59999 ms and ends at 60000. The attempt refused in between does not
  // restart the minute, or the last one would fail.
  Platform::advanceTime(59999);
  EXPECT_EQ(serve(clientRequest("Secret"), 7), "CHR_PASSWORD");
  Platform::advanceTime(1);
  EXPECT_EQ(serve(clientRequest("Secret"), 7), "");

  // Four failures stay below the limit.
  for (int i = 0; i < 4; ++i) serve(clientRequest("guess"), 20);
  EXPECT_EQ(serve(clientRequest("Secret"), 20), "");

  // A blocked address stays blocked whatever others do: the table drops an
  // address only when its minute is over. A full table refuses no right
  // password: a newcomer is checked as usual, and its failures are not
  // counted while there is no room for them.
  GameConnection::resetPasswordThrottle();
  for (int i = 0; i < 5; ++i) serve(clientRequest("guess"), 30);
  std::vector<U8> guess = requestBytes(clientRequest("guess"));
  std::vector<U8> right = requestBytes(clientRequest("Secret"));
  U32 others = 0;
  auto fromOthers = [&](U32 count) {
    for (U32 n = 0; n < count; ++n, ++others) ASSERT_EQ(serveBytes(guess, 0x0B000000u + others), "CHR_PASSWORD");
  };
  struct Step {
    U32 others;  // more addresses each sending one wrong password
    bool full;
  } steps[] = {{256, false}, {GameConnection::PasswordTableSize - 256 - 3, false}, {1, true}, {10000, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(others + step.others);
    fromOthers(step.others);
    EXPECT_EQ(serve(clientRequest("Secret"), 30), "CHR_PASSWORD");
    // A fresh address gets in, and takes no entry.
    EXPECT_EQ(serveBytes(right, 0x0C000001u), "");
    // Five wrong ones block a fresh address while its failures can be kept.
    const U32 fresh = 0x0D000000u + others;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(serveBytes(guess, fresh), "CHR_PASSWORD");
    EXPECT_EQ(serveBytes(right, fresh), step.full ? "" : "CHR_PASSWORD");
  }
  // Once the entries' minute is over, the blocked ones are let go with them.
  Platform::advanceTime(GameConnection::PasswordWindowMs);
  EXPECT_EQ(serve(clientRequest("Secret"), 30), "");
}

TEST_F(GameConnections, ThePasswordIsNeverPrinted) {
  Con::evaluate("trace(true);");
  Con::evaluate(
      "function setUp() { $c = new GameConnection(); $c.setJoinPassword(\"Hunter2Secret\"); echo(\"SET\"); }"
      "setUp(); trace(false);");
  // These two checks show that the script ran with tracing on; without them the search for the
  // password would also pass on an empty log.
  ASSERT_FALSE(linesWith("SET").empty());
  EXPECT_FALSE(linesWith("Entering setUp").empty());
  EXPECT_TRUE(linesWith("Hunter2Secret").empty());
  Con::evaluate("$c.delete();");
}

TEST_F(GameConnections, ScriptMethodsAndTheirArgumentCounts) {
  Con::evaluate("function GameConnection::onDrop(%this, %reason) { echo(\"ONDROP\" SPC %reason); }");
  GameConnection* c = connection();
  c->assignName("Conn");
  Con::evaluate("Conn.setConnectArgs(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16);");
  EXPECT_EQ(c->getConnectArgCount(), 16u);
  EXPECT_STREQ(c->getConnectArg(15), "16");
  // Seventeen arguments are refused as a whole: the sixteen set before stay as they were, rather
  // than being replaced by the first sixteen.
  Con::evaluate("Conn.setConnectArgs(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17);");
  EXPECT_EQ(c->getConnectArgCount(), 16u);
  EXPECT_STREQ(c->getConnectArg(0), "1");
  Con::evaluate("Conn.setConnectArgs(\"only\");");
  EXPECT_EQ(c->getConnectArgCount(), 1u);

  // The move-input variables are bound at start-up.
  Con::evaluate("$mvForwardAction = 0.5; $mvTriggerCount3 = 7; $mvFreeLook = true;");
  EXPECT_EQ(MoveManager::mForwardAction, 0.5f);
  EXPECT_EQ(MoveManager::mTriggerCount[3], 7);
  EXPECT_TRUE(MoveManager::mFreeLook);
  MoveManager::reset();

  EXPECT_EQ(call(c, "getServerConnection"), "-1");
  EXPECT_EQ(linesWith("GameConnection::getServerConnection - no connection available.").size(), 1u);
  EXPECT_EQ(call(c, "getControlObject"), "0");
  EXPECT_EQ(call(c, "setControlObject", "NoSuchThing"), "0");

  call(c, "listClassIDs");
  EXPECT_EQ(linesWith("--------------- Class ID Listing ----------------").size(), 1u);
  std::vector<std::string> base = linesWith("| GameBase");
  ASSERT_EQ(base.size(), 1u);
  char want[64];
  // The format pads the id with zeros to seven digits, so an id of 12 would give 0000012|
  // GameBase.
  snprintf(want, sizeof want, "%7.7d| GameBase", GameBase::getStaticClassRep()->getClassId(0));
  EXPECT_EQ(base[0], std::string("0 ") + want);

  // A reason longer than 255 characters is cut; delete hands it to onDrop.
  std::string longReason(300, 'r');
  c->setDisconnectReason(longReason.c_str());
  EXPECT_EQ(strlen(c->getDisconnectReason()), 255u);
  Con::evaluate("Conn.delete(\"Bye now\");");
  EXPECT_EQ(linesWith("ONDROP"), (std::vector<std::string>{"0 ONDROP Bye now"}));
}

TEST_F(GameConnections, ErrorsAndDropsWhoseCallbacksDeleteTheConnection) {
  // The first three callbacks delete the connection while the C++ method that called them is still
  // running, so that method must not touch the object after the callback returns.
  Con::evaluate(
      "function GameConnection::onConnectionError(%this, %t) { echo(\"ERROR\" SPC %t); %this.delete(); }"
      "function GameConnection::onConnectionDropped(%this, %r) { echo(\"DROPPED\" SPC %r); %this.delete(); }"
      "function GameConnection::onConnectionTimedOut(%this) { echo(\"TIMEDOUT\"); %this.delete(); }"
      "function GameConnection::onDrop(%this, %r) { echo(\"ONDROP\" SPC %r); }");
  // Client side: each callback deletes the connection; it is gone once.
  for (int which = 0; which < 3; ++which) {
    GameConnection* c = connection();
    c->setIsConnectionToServer();
    // Turns null when the connection is deleted, which the raw pointer cannot show.
    SimObjectPtr<GameConnection> alive = c;
    if (which == 0) c->connectionError("Invalid packet.");
    else if (which == 1) c->onDisconnect("Server quit");
    else c->onTimedOut();
    // connectionError must have deleted the connection by the time it returns; after the other two
    // it may still exist, and is then deleted here.
    if (which == 0) {
      EXPECT_FALSE(alive);
    } else if (alive) {
      alive->deleteObject();
    }
    EXPECT_FALSE(alive);
  }
  EXPECT_EQ(linesWith("ERROR").size(), 1u);
  // One period, whether or not the text brings its own.
  EXPECT_EQ(linesWith("Connection error:"), (std::vector<std::string>{"0 Connection error: Invalid packet."}));
  EXPECT_EQ(linesWith("DROPPED Server quit").size(), 1u);
  EXPECT_EQ(linesWith("Connection with server lost.").size(), 1u);
  EXPECT_EQ(linesWith("Connection to server timed out").size(), 1u);

  // Server side: the reason of each path reaches onDrop.
  S32 erroredId = 0;
  for (int which = 0; which < 3; ++which) {
    GameConnection* s = connection();
    SimObjectPtr<GameConnection> alive = s;
    if (which == 0) erroredId = S32(s->getId());
    if (which == 0) s->connectionError("Invalid packet.");
    else if (which == 1) s->onDisconnect("Client quit");
    else s->onTimedOut();
    if (alive) alive->deleteObject();
  }
  // This text has no period, so one must be added in the log. onDrop gets the fixed reason instead
  // of the text, hence the second Packet Error. in the last list.
  GameConnection* s = connection();
  const S32 id = S32(s->getId());
  s->connectionError("No period");
  EXPECT_EQ(linesWith("packet error:"),
            (std::vector<std::string>{"0 Client " + std::to_string(erroredId) + " packet error: Invalid packet.",
                                      "0 Client " + std::to_string(id) + " packet error: No period."}));
  // The list is complete, so it also shows that the three client-side connections above never
  // reached onDrop.
  EXPECT_EQ(linesWith("ONDROP"),
            (std::vector<std::string>{"0 ONDROP Packet Error.", "0 ONDROP Client quit", "0 ONDROP TimedOut",
                                      "0 ONDROP Packet Error."}));
}

TEST_F(GameConnections, LagIconChangesOncePerCrossing) {
  Con::evaluate("function GameConnection::setLagIcon(%this, %on) { echo(\"LAG\" SPC %on); }");
  GameConnection* c = connection();
  GameConnection::LagThresholdMs = 500;
  // With a threshold of 500 ms, nothing is reported at 400. At 501 the icon goes on once although
  // updateLagIcon runs twice, and a received packet turns it off, again once.
  Sim::advanceTime(400);
  c->updateLagIcon();
  Sim::advanceTime(101);
  c->updateLagIcon();
  c->updateLagIcon();
  NetConnection::PacketNotify note;
  c->packetReceived(&note);
  c->updateLagIcon();
  c->updateLagIcon();
  GameConnection::LagThresholdMs = 0;
  EXPECT_EQ(linesWith("LAG"), (std::vector<std::string>{"0 LAG true", "0 LAG false"}));
}

}  // namespace gameConnectionTest
