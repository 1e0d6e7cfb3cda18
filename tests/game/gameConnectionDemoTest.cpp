// Demos of the game connection: a live client/server pair in process with
// the client recording, the file's move blocks, playback through playDemo
// driven by the client process list with no server, script callbacks that
// delete the connection during playback, and the failure paths of playDemo
// and the script methods.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/gameFolderTestUtil.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "game/gameMoveProbe.h"
#include "game/gameWorldTest.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "sim/gameConnection.h"

using namespace corvex::test;

namespace gameConnectionDemoTest {

// Runs live connections inside one process, records the client's side to a file, and plays that
// file back with no server present. DemoWire queues packets instead of sending them, recordSession
// moves them by hand between the two ends and returns the probe lines printed meanwhile, and play
// steps a new connection until it is gone. The tests compare the two traces, or the recorded bytes
// as split up by readBlocks. Recording has to begin before ghosting is activated, otherwise the
// file would miss the arrival of ghosts that playback depends on.
typedef std::vector<U8> Packet;

// Packets leave through a queue instead of a socket.
struct DemoWire : GameConnection {
  // Not owned. While it is null, outgoing packets vanish.
  std::deque<Packet>* out = nullptr;
  void sendPacket(BitStream* s) override {
    // Copies the bytes written so far, so the packet no longer depends on the stream's buffer.
    if (out) out->emplace_back(s->getBuffer(), s->getBuffer() + s->getPosition());
  }
};

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<U8> readFile(const std::string& path) {
  std::vector<U8> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    // An int keeps EOF apart from the byte 0xFF.
    int ch;
    while ((ch = fgetc(f)) != EOF) bytes.push_back(U8(ch));
    fclose(f);
  }
  return bytes;
}

// Reads four bytes, lowest first, whatever the host's byte order: 00 40 00 00 gives 16384. The
// caller makes sure that four bytes are there.
U32 word(const U8* p) { return U32(p[0]) | U32(p[1]) << 8 | U32(p[2]) << 16 | U32(p[3]) << 24; }

// One block with its two-byte header already taken apart; data holds the payload alone.
struct Block {
  U32 type;
  std::vector<U8> data;
};

// The blocks after the start block; the file must end on a block boundary.
std::vector<Block> readBlocks(const std::vector<U8>& file) {
  std::vector<Block> out;
  if (file.size() < 8) return out;
  // The start block is a version word, a size word and that many bytes, so the first ordinary
  // block lies 8 plus the size into the file.
  size_t at = 8 + word(file.data() + 4);
  while (at + 2 <= file.size()) {
    // The low 12 bits are the size and the high 4 the type: bytes 3C 20 make 0x203C, which is type
    // 2 with 60 bytes.
    U32 header = U32(file[at]) | U32(file[at + 1]) << 8;
    U32 size = header & 0xFFF;
    // A truncated block stops the walk with at short of the end, which the check after the loop
    // then reports. A single leftover byte ends the loop the same way.
    if (at + 2 + size > file.size()) break;
    out.push_back({header >> 12, std::vector<U8>(file.begin() + long(at + 2), file.begin() + long(at + 2 + size))});
    at += 2 + size;
  }
  EXPECT_EQ(at, file.size()) << "the file ends on a block boundary";
  return out;
}

class GameDemos : public GameWorldTest {
 protected:
  void SetUp() override {
    GameWorldTest::SetUp();
    folder.emplace("gamedemo");
    Platform::createPath((folder->root() + "/rec/").c_str());
    folder->mount();
  }
  void TearDown() override {
    // The objects go first, while the folder and the base fixture they may still use exist.
    deleteOwned();
    folder.reset();
    GameWorldTest::TearDown();
  }
  // Creates an object, puts it in the given group or else the root group, and notes it in owned
  // for deleteOwned at teardown.
  template <typename T>
  T* own(SimGroup* group = nullptr) {
    T* object = make<T>();
    (group ? group : Sim::getRootGroup())->addObject(object);
    owned.emplace_back(object);
    return object;
  }
  // The path on disk, for reading with fopen. Recording and playDemo take the name relative to the
  // mounted folder instead.
  std::string path(const char* name) const { return folder->root() + "/" + name; }
  // The probes' "UPDATE" and "DATA" lines printed from line `from` on.
  std::vector<std::string> trace(size_t from) const {
    std::vector<std::string> out;
    const std::vector<std::string>& lines = capture.lines();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(" UPDATE ") != std::string::npos || lines[i].find(" DATA ") != std::string::npos)
        out.push_back(lines[i]);
    return out;
  }

  // A server and a client in process for 240 client ticks, the client
  // recording from its 10th tick on, server packets lost at random: ghosts
  // arrive, change and go, and the control object's state comes down.
  // Returns the probes' lines printed while the client recorded.
  std::vector<std::string> recordSession(const char* file) {
    // Both wires point at these local queues, so the connections have to be deleted before the
    // function returns.
    std::deque<Packet> sToC, cToS;
    auto* s = own<DemoWire>(Sim::getClientGroup());
    auto* c = own<DemoWire>();
    c->setIsConnectionToServer();
    NetConnection::setConnectionToServer(c);
    s->out = &sToC;
    c->out = &cToS;
    s->setGhostFrom(true);
    c->setGhostTo(true);
    // The ends are joined by hand without a handshake, so the version is set here. It later turns
    // up as the first word of the file.
    c->setProtocolVersion(GameConnection::CurrentProtocolVersion);
    auto* car = own<GameMoveProbe>();
    s->setControlObject(car);
    // Weak pointers, because one of these objects is deleted halfway through and its slot must
    // then read as null.
    std::vector<SimObjectPtr<GameMoveProbe>> others;
    for (int i = 0; i < 3; ++i) others.emplace_back(own<GameMoveProbe>());
    // Held input gives every collected move a recognisable content: y is 0.5 and trigger 2 is
    // down.
    MoveManager::mForwardAction = 0.5f;
    MoveManager::mTriggerCount[2] = 1;

    auto deliver = [](std::deque<Packet>& q, GameConnection* to, const std::function<bool()>& drop) {
      while (!q.empty()) {
        Packet p = q.front();
        q.pop_front();
        // A lost packet is taken off the queue but never reaches the connection, so the recorder
        // cannot see it either.
        if (drop()) continue;
        BitStream in(p.data(), S32(p.size()));
        to->processRawPacket(&in);
      }
    };
    // The fixed seed repeats the same losses and tag changes on every run.
    std::mt19937 random(75);
    size_t from = 0;
    for (int tick = 0; tick < 240; ++tick) {
      if (tick == 10) {
        EXPECT_TRUE(c->startConnectionRecording(file));
        // Taken before any ghost can arrive, so the returned trace covers the same span as the
        // file.
        from = capture.lines().size();
        s->activateGhosting();
      }
      if (tick % 5 == 0) {
        SimObjectPtr<GameMoveProbe>& o = others[random() % others.size()];
        // After tick 160 slot 0 is null and its turns are skipped.
        if (o) o->setTag(U32(random()));
      }
      if (tick == 100) others.emplace_back(own<GameMoveProbe>());
      if (tick == 160 && others[0]) others[0]->deleteObject();
      Platform::advanceTime(32);
      // The order within a tick matters: the client collects its move and sends it, the server
      // receives it before its own tick, and the changes that tick makes are flushed before the
      // server's packet is written.
      clientList.advanceClientTime(32);
      c->checkPacketSend(false);
      deliver(cToS, s, [] { return false; });
      serverList.advanceServerTime(32);
      NetObject::flushDirtyObjects();
      s->checkPacketSend(false);
      // About one server packet in five is lost; client packets all arrive.
      deliver(sToC, c, [&random] { return random() % 5 == 0; });
    }
    c->stopRecording();
    EXPECT_TRUE(linesWith("Invalid packet").empty());
    // Three others plus one added minus one deleted, and the control object, leave four.
    EXPECT_GE(c->getGhostsActive(), 4);
    EXPECT_NE(c->getControlObject(), nullptr);
    // The held input is static and would otherwise carry over into playback and later tests.
    MoveManager::reset();
    // Collected before the deletions below, so nothing they print can enter the trace.
    std::vector<std::string> live = trace(from);
    s->deleteObject();
    c->deleteObject();
    return live;
  }

  // Plays the file through a new connection, one 32 ms client step at a
  // time until the connection is gone; the number of steps.
  U32 play(const char* file, bool* started, U32 limit = 10000) {
    auto* p = own<GameConnection>();
    // Turns null when the connection deletes itself, which is how the loop notices the end. A
    // playDemo that fails and deletes it at once gives 0 steps.
    SimObjectPtr<GameConnection> alive = p;
    *started = p->playDemo(file);
    U32 steps = 0;
    // The limit keeps a playback that never ends from hanging the test.
    while (alive && steps < limit) {
      Platform::advanceTime(32);
      clientList.advanceClientTime(32);
      ++steps;
    }
    EXPECT_FALSE(alive) << "playback ends by deleting the connection";
    return steps;
  }

  // Optional so that it can be built after the base SetUp and destroyed before the base TearDown.
  std::optional<GameFolder> folder;
};

TEST_F(GameDemos, ARecordedClientPlaysBackWithoutItsServer) {
  std::vector<std::string> live = recordSession("rec/game.rec");
  ASSERT_GT(live.size(), 30u);
  ASSERT_FALSE(trace(0).empty());

  // Move blocks: the 15 words of each collected move, in field order.
  std::vector<U8> file = readFile(path("rec/game.rec"));
  ASSERT_GE(file.size(), 8u);
  EXPECT_EQ(word(file.data()), GameConnection::CurrentProtocolVersion);
  std::vector<Block> blocks = readBlocks(file);
  std::vector<U32> ids;
  for (const Block& b : blocks) {
    ASSERT_LE(b.type, 2u);
    if (b.type != NetConnection::BlockTypeMove) continue;
    // 15 words of 4 bytes each.
    ASSERT_EQ(b.data.size(), 60u);
    const U8* m = b.data.data();
    F32 y;
    U32 yBits = word(m + 28);
    // Copies the bit pattern; a cast from the integer would convert its value instead.
    memcpy(&y, &yBits, 4);
    EXPECT_EQ(word(m + 0), 16384u);
    EXPECT_EQ(word(m + 4), 24576u);
    EXPECT_EQ(word(m + 8), 16384u);
    // The OR is zero only when all three words are.
    EXPECT_EQ(word(m + 12) | word(m + 16) | word(m + 20), 0u);
    EXPECT_EQ(y, 0.5f);
    EXPECT_EQ(word(m + 48), 1u << 2) << "trigger 2 held";
    EXPECT_EQ(word(m + 56), 0u) << "send count when collected";
    ids.push_back(word(m + 52));
  }
  // 240 ticks less the 10 before recording began.
  ASSERT_EQ(ids.size(), 230u) << "one move block per client tick recorded";
  // Consecutive ids show that no move was skipped or recorded twice.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);

  // Played back with no server: the same ghost updates and control-object
  // data in the same order, one client tick per move block.
  Con::evaluate("function GameConnection::onConnectionAccepted(%this) { echo(\"ACCEPTED\" SPC %this.isDemoPlaying()); }");
  // Marks where playback output begins, so the live session's lines are not compared with
  // themselves.
  size_t from = capture.lines().size();
  bool started = false;
  U32 steps = play("rec/game.rec", &started);
  EXPECT_TRUE(started);
  // 230 moves take 230 steps, and step 231 runs out of blocks.
  EXPECT_EQ(steps, ids.size() + 1) << "the last step finds the end of the file";
  EXPECT_EQ(trace(from), live);
  EXPECT_EQ(linesWith("ACCEPTED 0").size(), 1u) << "raised before playback starts";
  EXPECT_EQ(linesWith("Connection established").size(), 1u);
  EXPECT_EQ(GameConnection::getServerConnection(), nullptr);
  EXPECT_TRUE(linesWith("Invalid packet").empty());
  EXPECT_TRUE(linesWith("MOVE C").size() > 0) << "the live client predicted";
  EXPECT_EQ(clientList.first(), nullptr) << "the ghosts went with the connection";
}

TEST_F(GameDemos, CallbacksDeletingTheConnectionDuringPlayback) {
  recordSession("rec/game.rec");
  struct Case {
    const char* script;
    bool started;
  };
  // The first callback runs inside playDemo, so that call returns false. The other two fire once
  // packets are being played, after playDemo has returned true.
  const Case cases[] = {
      {"function GameConnection::onConnectionAccepted(%this) { %this.delete(); }", false},
      {"function GameConnection::initialControlSet(%this) { %this.delete(); }", true},
      {"function GameMoveProbe::setControl(%this, %on) { if (%on) ServerConnectionOf.delete(); }", true},
  };
  Con::evaluate("function GameMoveProbe::setControl(%this, %on) {}");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.script);
    Con::evaluate(k.script);
    auto* p = own<GameConnection>();
    // The setControl script receives the probe as its %this and can reach the connection only by
    // name.
    p->assignName("ServerConnectionOf");
    SimObjectPtr<GameConnection> alive = p;
    EXPECT_EQ(p->playDemo("rec/game.rec"), k.started);
    U32 steps = 0;
    while (alive && steps < 1000) {
      Platform::advanceTime(32);
      clientList.advanceClientTime(32);
      ++steps;
    }
    EXPECT_FALSE(alive);
    // Reaching the end of this file takes 231 steps, so fewer than 200 can only mean an early
    // deletion.
    EXPECT_LT(steps, 200u) << "deleted by the callback, not at the end of the file";
    EXPECT_EQ(clientList.first(), nullptr);
    // Empty bodies replace the callbacks, so one case's deletion cannot fire in the next.
    Con::evaluate(
        "function GameConnection::onConnectionAccepted(%this) {}"
        "function GameConnection::initialControlSet(%this) {}"
        "function GameMoveProbe::setControl(%this, %on) {}");
  }
  // Shows that the false in the first case came from the deletion and not from an unreadable file.
  EXPECT_TRUE(linesWith("Unable to open demo file").empty());
}

TEST_F(GameDemos, DemoMethodsAndDamagedFiles) {
  // A start block whose size runs past the file, and one that ends right
  // after its start block.
  recordSession("rec/game.rec");
  std::vector<U8> file = readFile(path("rec/game.rec"));
  ASSERT_GE(file.size(), 8u);
  U32 startSize = word(file.data() + 4);
  auto writeFile = [](const char* name, const std::vector<U8>& bytes) {
    FileStream f;
    ASSERT_TRUE(ResourceManager->openFileForWrite(f, name, File::Write));
    f.write(U32(bytes.size()), bytes.data());
    f.close();
  };
  // A complete start block with no blocks after it: playback starts, and its first step finds the
  // end.
  writeFile("rec/short.rec", std::vector<U8>(file.begin(), file.begin() + 8 + startSize));
  std::vector<U8> beyond(file.begin(), file.begin() + 8 + startSize);
  // One byte more than the file holds after the 8-byte header, the smallest possible overrun.
  U32 tooBig = startSize + 1;
  memcpy(beyond.data() + 4, &tooBig, 4);
  writeFile("rec/beyond.rec", beyond);

  Con::evaluate("function GameConnection::onConnectionAccepted(%this) { echo(\"ACCEPTED\"); }");
  struct Case {
    const char* file;
    bool started;
    U32 steps;
  };
  const Case cases[] = {
      {"rec/missing.rec", false, 0},
      {"rec/beyond.rec", false, 0},
      {"rec/short.rec", true, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    // Makes the line counts below apply to this case alone.
    capture.clear();
    bool started = true;
    EXPECT_EQ(play(k.file, &started), k.steps);
    EXPECT_EQ(started, k.started);
    EXPECT_EQ(linesWith("Unable to open demo file " + std::string(k.file) + ".").size(), k.started ? 0u : 1u);
    // Expected in all three cases: the callback is raised even when the file then fails to open.
    EXPECT_EQ(linesWith("ACCEPTED").size(), 1u);
    EXPECT_EQ(GameConnection::getServerConnection(), nullptr);
  }

  // The script methods; recordings go only where scripts may write.
  capture.clear();
  // The refused path must leave the recording state at 0, the permitted one turns it to 1, and
  // stopping returns it to 0. The file just recorded then plays although no tick passed while it
  // was open.
  Con::evaluate(
      "$c = new GameConnection();"
      "echo(\"STATE\" SPC $c.isDemoPlaying() SPC $c.isDemoRecording());"
      "$c.startRecording(\"/tmp/outside.rec\");"
      "echo(\"STATE\" SPC $c.isDemoPlaying() SPC $c.isDemoRecording());"
      "$c.startRecording(\"rec/script.rec\");"
      "echo(\"STATE\" SPC $c.isDemoPlaying() SPC $c.isDemoRecording());"
      "$c.stopRecording();"
      "echo(\"STATE\" SPC $c.isDemoPlaying() SPC $c.isDemoRecording());"
      "echo(\"PLAY\" SPC $c.playDemo(\"rec/script.rec\") SPC $c.isDemoPlaying());"
      "$c.delete();");
  EXPECT_EQ(linesWith("STATE"), (std::vector<std::string>{"0 STATE 0 0", "0 STATE 0 0", "0 STATE 0 1", "0 STATE 0 0"}));
  EXPECT_EQ(linesWith("GameConnection::startRecording - unable to record to /tmp/outside.rec.").size(), 1u);
  EXPECT_FALSE(Platform::isFile("/tmp/outside.rec"));
  EXPECT_EQ(linesWith("PLAY"), (std::vector<std::string>{"0 PLAY 1 1"}));
}

TEST_F(GameDemos, ARecordingAsksForTheWholeControlStateEveryFiveSeconds) {
  auto* c = own<GameConnection>();
  c->setIsConnectionToServer();
  c->setControlObject(own<GameMoveProbe>());
  // Writes a client packet part and returns its first word, the control-object checksum. Each call
  // counts as a packet sent.
  auto checksum = [c] {
    U8 buffer[64] = {};
    BitStream out(buffer, sizeof buffer);
    c->writeClientPacketPart(&out);
    return word(buffer);
  };
  // More than five seconds pass first, to show that time alone does not change the checksum
  // without a recording.
  Platform::advanceTime(6000);
  EXPECT_EQ(checksum(), 1u) << "not recording: the object's own checksum";
  ASSERT_TRUE(c->startConnectionRecording("rec/checksum.rec"));
  std::vector<U32> sent;
  // Times since recording began are 0, 100, 5000, 5001 and 5101 ms. The first packet sends 0; at
  // exactly 5000 the real checksum still goes out, and at 5001 the next 0 is due.
  for (U32 step : {0u, 100u, 4900u, 1u, 100u}) {
    Platform::advanceTime(step);
    sent.push_back(checksum());
  }
  EXPECT_EQ(sent, (std::vector<U32>{0, 1, 1, 0, 1}));
  c->stopRecording();
}

}  // namespace gameConnectionDemoTest
