// Remote commands between two in-process connections: the round trip with
// its references, the sender's refusals, and hostile events written bit by
// bit as a peer could send them; the tagged-string script functions.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "net/netWire.h"
#include "sim/connectionStringTable.h"
#include "sim/netEvent.h"
#include "sim/netStringTable.h"
#include "console/peerLog.h"
#include "sim/remoteCommandEvent.h"

using namespace corvex::test;

namespace remoteCommandTest {

using netWire::Channel;
using netWire::deliver;

struct Wire : netWire::Wire {
  // Reads bytes as an event section.
  void readSection(std::vector<U8> bytes) {
    BitStream s(bytes.data(), S32(bytes.size()));
    setLastError("%s", "");
    readEventSection(&s);
    lastError = getLastError();
  }
};

// Arguments as a peer writes them: the packing kind chosen by hand.
struct Arg {
  enum Kind { Empty, Plain, Tag, Integer } kind;
  std::string text;
  U32 slot = 0;
};
Arg plain(const std::string& t) { return {Arg::Plain, t}; }
Arg tag(U32 slot) { return {Arg::Tag, "", slot}; }

class RemoteCommands : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    if (!gNetStringTable) NetStringTable::create();
    Con::evaluate(
        "function serverCmdRcRun(%c, %a, %b, %d) { $rcRan = \"server\" SPC %c SPC %a SPC %b SPC %d; }"
        "function clientCmdRcRun(%a, %b, %d) { $rcRan = \"client\" SPC %a SPC %b SPC %d; }"
        "function serverCmdRcTail(%c, %a, %b, %d, %e) { $rcRan = \"[\" @ %a @ \"][\" @ %b @ \"][\" @ %d @ \"][\" @ %e @ \"]\"; }");
    Con::setVariable("$rcRan", "");
  }
  void TearDown() override {
    NetConnection::setConnectionToServer(nullptr);
    SimTest::TearDown();
    EXPECT_EQ(NetEventNote::getLiveCount(), 0u);
  }
  void pair() {
    a = make<Wire>();
    b = make<Wire>();
    a->setIsConnectionToServer();
    a->setTranslatesStrings(true);
    b->setTranslatesStrings(true);
    a->out = &aToB;
    b->out = &bToA;
    NetConnection::setConnectionToServer(a);
  }
  void drop() {
    NetConnection::setConnectionToServer(nullptr);
    a->deleteObject();
    b->deleteObject();
  }
  void settle(int rounds = 6) {
    for (int i = 0; i < rounds; ++i) {
      a->checkPacketSend(true);
      deliver(aToB, b);
      b->checkPacketSend(true);
      deliver(bToA, a);
    }
  }
  // One unordered remote command event with these arguments (count
  // written as given) as the section a peer sends.
  std::vector<U8> section(S32 count, const std::vector<Arg>& args) {
    std::vector<U8> bytes(4096, 0);
    BitStream s(bytes.data(), S32(bytes.size()), S32(bytes.size()));
    RemoteCommandEvent probe;
    s.writeFlag(true);
    s.writeClassId(U32(probe.getClassId(b->getNetClassGroup())), NetClassTypeEvent, b->getNetClassGroup());
    s.writeInt(count, RemoteCommandEvent::ArgCountBits);
    for (const Arg& arg : args) {
      s.writeInt(S32(arg.kind), 2);
      if (arg.kind == Arg::Plain) s.writeString(arg.text.c_str(), 255);
      if (arg.kind == Arg::Tag) s.writeInt(S32(arg.slot), 5);
      if (arg.kind == Arg::Integer) {
        s.writeFlag(false);
        s.writeFlag(true);
        s.writeInt(atoi(arg.text.c_str()), 7);
      }
    }
    s.writeFlag(false);
    s.writeFlag(false);
    bytes.resize(s.getPosition());
    return bytes;
  }
  std::string ran() const { return Con::getVariable("$rcRan"); }

  Wire* a = nullptr;
  Wire* b = nullptr;
  Channel aToB, bToA;
};

TEST_F(RemoteCommands, RoundTripRunsTheNamedFunctionOnEachSideAndReleasesItsReferences) {
  pair();
  U32 run = gNetStringTable->addString("RcRun");
  U32 lap = gNetStringTable->addString("Lap %1 of %2");
  const std::string runTag = "\x01" + std::to_string(run);
  const std::string lapTag = "\x01" + std::to_string(lap);

  // At the server: the connection's id first; the tag's placeholders take
  // the arguments after it, which are passed as well.
  callGlobal("commandToServer", runTag.c_str(), lapTag.c_str(), "2", "3");
  settle();
  EXPECT_EQ(ran(), "server " + std::to_string(b->getId()) + " \x01" + std::to_string(lap) + " Lap 2 of 3 2 3");
  EXPECT_EQ(b->lastError, "");

  // At the client: no id.
  Con::setVariable("$rcRan", "");
  callGlobal("commandToClient", std::to_string(b->getId()).c_str(), runTag.c_str(), "x", "", "y");
  settle();
  EXPECT_EQ(ran(), "client x  y");

  // Trailing empties dropped, earlier ones kept: the event carries exactly
  // the tag and the arguments up to the last non-empty one.
  U32 tail = gNetStringTable->addString("RcTail");
  const std::string tailTag = "\x01" + std::to_string(tail);
  {
    const char* argv[] = {tailTag.c_str(), "", "b", "", ""};
    RemoteCommandEvent::sendRemoteCommand(a, 5, argv);
    EXPECT_EQ(a->getOrderedSendQueueLength(), 2u) << "the tag's announcement, then the command";
  }
  settle();
  EXPECT_EQ(ran(), "[][b][][]");

  // Once the events are done, each string is held by its handle here and
  // the sender's slot (the receiver's remote slot lives in the same table).
  EXPECT_EQ(gNetStringTable->getRefCount(run), 1u + 4u) << "sent both ways";
  EXPECT_EQ(gNetStringTable->getRefCount(lap), 1u + 2u);
  EXPECT_EQ(gNetStringTable->getRefCount(tail), 1u + 2u);
  drop();
  EXPECT_EQ(gNetStringTable->getRefCount(run), 1u);
  EXPECT_EQ(gNetStringTable->getRefCount(lap), 1u);
  for (U32 id : {run, lap, tail}) gNetStringTable->removeString(id);
  EXPECT_EQ(gNetStringTable->lookupString(run), nullptr);
}

TEST_F(RemoteCommands, TheSenderRefusesWhatIsNoTagAndSendsNothing) {
  pair();
  U32 run = gNetStringTable->addString("RcRun");
  const std::string runTag = "\x01" + std::to_string(run);
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"RcRun", "x"}, "RcRun"},
      {{"\x01" "99999", "x"}, "\x01" "99999"},
      {{runTag, "a", "\x01" "99999"}, "\x01" "99999"},
      {{runTag, "\x01" "0"}, "\x01" "0"},
      {{runTag, "\x01" "abc"}, "\x01" "abc"},
  };
  for (const auto& c : cases) {
    capture.clear();
    std::vector<const char*> argv;
    for (const std::string& s : c.args) argv.push_back(s.c_str());
    RemoteCommandEvent::sendRemoteCommand(a, S32(argv.size()), argv.data());
    EXPECT_EQ(a->getOrderedSendQueueLength(), 0u) << c.error;
    EXPECT_EQ(linesWith("2 Remote Command Error - command must be a tag: " + c.error).size(), 1u) << c.error;
  }
  EXPECT_EQ(gNetStringTable->getRefCount(run), 1u) << "no slot claimed, no reference kept";

  // No connection to a server, or an object that is no connection: nothing.
  NetConnection::setConnectionToServer(nullptr);
  capture.clear();
  callGlobal("commandToServer", "RcRun");
  SimObject* other = make<SimObject>();
  callGlobal("commandToClient", std::to_string(other->getId()).c_str(), runTag.c_str());
  callGlobal("commandToClient", "NoSuchObject", runTag.c_str());
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(b->getOrderedSendQueueLength(), 0u);
  other->deleteObject();
  drop();
  gNetStringTable->removeString(run);
}

TEST_F(RemoteCommands, HostileEventsRunNoScript) {
  pair();
  ConnectionStringTable* table = b->getStringTable();
  const char* texts[] = {"RcRun", "", "Rc Run", "Rc::Run", "R%1%1%1%1%1", "ok"};
  for (U32 i = 0; i < 6; ++i) table->setRemoteString(i, NetStringHandle(texts[i]));
  // Slots: 0 RcRun, 1 "", 2 "Rc Run", 3 "Rc::Run", 4 a name as long as its
  // arguments make it, 5 "ok"; 9 is empty.
  const std::string longArg(255, 'a');
  const std::string id = std::to_string(b->getId());
  const struct {
    const char* name;
    S32 count;
    std::vector<Arg> args;
    const char* packetError;  // or null: refused with a console error
  } cases[] = {
      {"no arguments", 0, {}, "Invalid packet."},
      {"21 arguments", 21, std::vector<Arg>(21, tag(0)), "Invalid packet."},
      {"31 arguments", 31, std::vector<Arg>(31, tag(0)), "Invalid packet."},
      {"fewer arguments than announced", 20, {tag(0)}, "Invalid packet."},
      {"a plain command", 1, {plain("RcRun")}, nullptr},
      {"an integer command", 1, {{Arg::Integer, "5"}}, nullptr},
      {"an empty command", 1, {{Arg::Empty, ""}}, nullptr},
      {"an empty name", 1, {tag(1)}, nullptr},
      {"a space in the name", 1, {tag(2)}, nullptr},
      {"\"::\" in the name", 1, {tag(3)}, nullptr},
      {"a name too long for the prefix", 2, {tag(4), plain(longArg)}, nullptr},
      {"an empty slot as the command", 1, {tag(9)}, nullptr},
      {"an empty slot as an argument", 3, {tag(0), plain("x"), tag(9)}, nullptr},
      {"a plain argument with the tag byte", 2, {tag(0), plain("\x01" "999")}, nullptr},
      {"a plain command with the tag byte", 1, {plain("\x01" "0")}, nullptr},
  };
  for (const auto& c : cases) {
    capture.clear();
    // Each case is a fresh second for the peer: none of its lines held.
    PeerLog::reset();
    Con::setVariable("$rcRan", "");
    b->readSection(section(c.count, c.args));
    EXPECT_EQ(ran(), "") << c.name;
    EXPECT_TRUE(linesWith("Unknown command").empty()) << c.name;
    if (c.packetError) {
      EXPECT_EQ(b->lastError, c.packetError) << c.name;
    } else {
      EXPECT_EQ(b->lastError, "") << c.name;
      EXPECT_EQ(linesWith("Remote Command Error - connection " + id + ": ").size(), 1u) << c.name;
      EXPECT_EQ(capture.lines().size(), 1u) << c.name;
    }
  }

  // The same writer's sound commands run: a tag argument expands, slot 5.
  capture.clear();
  b->readSection(section(3, {tag(0), tag(5), {Arg::Integer, "7"}}));
  EXPECT_EQ(b->lastError, "");
  EXPECT_EQ(ran(), "server " + id + " \x01" + std::to_string(table->lookupRemoteString(5).getIndex()) + " ok 7 ");
  // A name that no function has is the console's warning, and nothing is
  // interned for it.
  capture.clear();
  table->setRemoteString(6, NetStringHandle("RcNoSuchThing"));
  b->readSection(section(1, {tag(6)}));
  EXPECT_EQ(linesWith("1 serverCmdRcNoSuchThing: Unknown command.").size(), 1u);
  EXPECT_EQ(StringTable->lookup("serverCmdRcNoSuchThing"), nullptr);
  // A client runs only clientCmd functions.
  a->getStringTable()->setRemoteString(0, NetStringHandle("RcRun"));
  Con::setVariable("$rcRan", "");
  a->readSection(section(2, {tag(0), plain("x")}));
  EXPECT_EQ(ran(), "client x  ");
  drop();
}

TEST_F(RemoteCommands, TaggedStringFunctions) {
  std::string t = callGlobal("addTaggedString", "Lap %1 of %2, %3");
  ASSERT_EQ(U8(t[0]), 0x01);
  U32 id = U32(atoi(t.c_str() + 1));
  EXPECT_EQ(gNetStringTable->getScriptRefCount(id), 1u);
  EXPECT_EQ(gNetStringTable->getRefCount(id), 0u);
  EXPECT_EQ(callGlobal("addTaggedString", "Lap %1 of %2, %3"), t);

  const std::string bare = t.substr(1);
  EXPECT_EQ(callGlobal("getTaggedString", t.c_str()), "Lap %1 of %2, %3");
  EXPECT_EQ(callGlobal("getTaggedString", bare.c_str()), "Lap %1 of %2, %3");
  EXPECT_EQ(callGlobal("getTaggedString", "\x01" "99999"), "");
  EXPECT_EQ(callGlobal("getTaggedString", ""), "");

  const struct {
    std::vector<const char*> args;
    std::string want;
  } builds[] = {
      {{}, "Lap "},
      {{"2"}, "Lap 2 of "},
      {{"2", "3"}, "Lap 2 of 3, "},
      {{"2", "3", "go"}, "Lap 2 of 3, go"},
  };
  for (const auto& b : builds) {
    std::vector<const char*> argv = {"buildTaggedString", t.c_str()};
    argv.insert(argv.end(), b.args.begin(), b.args.end());
    EXPECT_EQ(Con::executeGlobal(S32(argv.size()), argv.data()), b.want);
  }
  // Cut at 511 characters, never inside an argument; "%" before anything
  // but 1-9 stays.
  std::string wide = callGlobal("addTaggedString", "100% %1%1%1");
  const std::string big(200, 'z');
  EXPECT_EQ(callGlobal("buildTaggedString", wide.c_str(), big.c_str()), "100% " + big + big);
  EXPECT_EQ(callGlobal("buildTaggedString", "\x01" "99999", "x"), "");

  // Two script references, two removals; a third is the table's error.
  callGlobal("removeTaggedString", t.c_str());
  EXPECT_EQ(callGlobal("getTaggedString", t.c_str()), "Lap %1 of %2, %3");
  callGlobal("removeTaggedString", t.c_str());
  EXPECT_EQ(callGlobal("getTaggedString", t.c_str()), "");
  callGlobal("removeTaggedString", wide.c_str());
  capture.clear();
  callGlobal("removeTaggedString", "");
  callGlobal("removeTaggedString", "x");
  EXPECT_TRUE(capture.lines().empty());
}

}  // namespace remoteCommandTest
