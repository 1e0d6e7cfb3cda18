// Recording a client connection and playing it back: a live ghosting
// connection over a lossy channel recorded and replayed into a fresh
// connection, the start block's layout for a bare connection, the edge cases
// of the block stream, and damaged recordings as a table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/consoleObject.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "console/gameFolderTestUtil.h"
#include "core/resManager.h"
#include "core/bitStream.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "net/netTestGhost.h"
#include "net/netWire.h"
#include "platform/platform.h"
#include "sim/netObject.h"
#include "sim/netStringTable.h"

namespace netConnectionRecordingTest {

using netWire::Channel;
using netWire::Wire;

// Fields of every ghost of a connection by index.
typedef std::map<S32, std::vector<U32>> GhostState;

// Empty slots and other classes fail the cast and are left out. The field values are copied, so a
// snapshot stays usable after its ghosts or connection are deleted.
GhostState ghostState(const NetConnection* c) {
  GhostState out;
  for (U32 i = 0; i < NetConnection::MaxGhostCount; ++i)
    if (auto* g = dynamic_cast<NetTestGhost*>(c->localGhost(S32(i)))) out[S32(i)].assign(g->fields, g->fields + 32);
  return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<U8> readAll(const std::string& path) {
  std::vector<U8> bytes;
  if (FILE* f = fopen(path.c_str(), "rb")) {
    int ch;
    while ((ch = fgetc(f)) != EOF) bytes.push_back(U8(ch));
    fclose(f);
  }
  return bytes;
}

// Written through the resource manager, which then knows the file.
void writeAll(const char* name, const std::vector<U8>& bytes) {
  FileStream f;
  ASSERT_TRUE(ResourceManager->openFileForWrite(f, name, File::Write));
  if (!bytes.empty()) f.write(U32(bytes.size()), bytes.data());
  f.close();
}

// The block headers after the start block: (type, size) in order.
std::vector<std::pair<U32, U32>> blocks(const std::vector<U8>& file) {
  // A file is a version word, a size word n, n bytes of start block, then the blocks. Each block
  // has a 16-bit little-endian header with the type in the top 4 bits and the size in the low 12:
  // bytes 00 10 mean type 1, size 0. A last block cut short leaves the position past the end and
  // fails the final check.
  std::vector<std::pair<U32, U32>> out;
  if (file.size() < 8) return out;
  U32 n;
  memcpy(&n, file.data() + 4, 4);
  size_t at = 8 + n;
  while (at + 2 <= file.size()) {
    U32 header = U32(file[at]) | U32(file[at + 1]) << 8;
    out.emplace_back(header >> 12, header & 0xFFF);
    at += 2 + (header & 0xFFF);
  }
  EXPECT_EQ(at, file.size()) << "the file ends on a block boundary";
  return out;
}

class NetRecording : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    folder.emplace("netrecording");
    Platform::createPath((folder->root() + "/rec/").c_str());
    folder->mount();
    if (!gNetStringTable) NetStringTable::create();
    // Each test starts from the same clock, so which sends are due depends only on its own time
    // steps.
    Platform::resetVirtualMilliseconds();
  }
  void TearDown() override {
    // The trace points at a vector local to the test body, which is already gone here. It must be
    // cleared before the deletions below.
    NetTestGhost::unpackTrace = nullptr;
    // These pointers become null when their object is deleted, so objects a test removed itself,
    // or a player that ended its recording, are skipped.
    for (SimObjectPtr<SimObject>& p : owned)
      if (p) p->deleteObject();
    folder.reset();
    SimTest::TearDown();
  }
  template <typename T>
  T* makeOwned() {
    T* object = make<T>();
    Sim::getRootGroup()->addObject(object);
    owned.emplace_back(object);
    return object;
  }
  // Joins the two ends crosswise: what one sends lands in the queue the other reads. Ghosts flow
  // one way, from s to c.
  void pair() {
    s = makeOwned<Wire>();
    c = makeOwned<Wire>();
    c->setIsConnectionToServer();
    s->out = &sToC;
    c->out = &cToS;
    s->setGhostFrom(true);
    c->setGhostTo(true);
  }
  // One round of time: both sides send when due (never forced, so that the
  // client's sends are recorded); drop picks server datagrams to lose.
  void round(const std::function<bool()>& drop = [] { return false; }) {
    // 110 ms is enough to make an unforced send due on each side in every round.
    Platform::advanceTime(110);
    // Runs ahead of the server's send so that field changes made before the round can go out in
    // it.
    NetObject::flushDirtyObjects();
    s->checkPacketSend(false);
    while (!sToC.empty()) {
      // drop is asked once per server datagram. Client datagrams always arrive, so the server can
      // learn what was lost and send it again.
      if (!drop()) c->receive(sToC.front());
      sToC.pop_front();
    }
    c->checkPacketSend(false);
    while (!cToS.empty()) {
      s->receive(cToS.front());
      cToS.pop_front();
    }
  }
  // The path on disk, for reading a file directly; the recording calls take the name relative to
  // the mounted folder.
  std::string path(const char* name) const { return folder->root() + "/" + name; }

  std::optional<corvex::test::GameFolder> folder;
  std::vector<SimObjectPtr<SimObject>> owned;
  Wire* s = nullptr;
  Wire* c = nullptr;
  Channel sToC, cToS;
};

// A playback connection that notes the end of its recording.
struct Player : Wire {
  // Points outside the object, because the connection deletes itself at the end of the recording
  // and the flag is read after that.
  bool* completed = nullptr;
  void demoPlaybackComplete() override {
    if (completed) *completed = true;
  }
};

TEST_F(NetRecording, PlaybackGivesTheLiveGhostUpdatesInOrder) {
  pair();
  s->setScopeObject(makeOwned<NetObject>());  // the default query scopes every ghostable object
  s->activateGhosting();
  // These rounds let the ghosting start-up messages pass before there are objects to send.
  for (int i = 0; i < 4; ++i) round();
  std::vector<NetTestGhost*> objects;
  for (int i = 0; i < 3; ++i) objects.push_back(makeOwned<NetTestGhost>());
  objects[0]->setField(0, 7);
  for (int i = 0; i < 4; ++i) round();
  ASSERT_EQ(c->getGhostsActive(), 3);
  // Taken before recording begins: this is the state the start block has to bring back.
  GhostState atStart = ghostState(c);

  ASSERT_TRUE(c->startConnectionRecording("rec/live.rec"));
  std::vector<std::string> live;
  // Set after the start, so live holds only updates that arrive during the recording.
  NetTestGhost::unpackTrace = &live;
  std::mt19937 random(5);
  for (int step = 0; step < 60; ++step) {
    NetTestGhost* o = objects[random() % objects.size()];
    if (o) o->setField(random() % 32, U32(random()));
    if (step == 20) objects.push_back(makeOwned<NetTestGhost>());
    if (step == 30) {
      objects[1]->deleteObject();
      objects.erase(objects.begin() + 1);
    }
    // About one server datagram in four is lost, so the recording also covers updates that were
    // sent again.
    round([&] { return random() % 4 == 0; });
  }
  for (int i = 0; i < 6; ++i) round();
  c->stopRecording();
  NetTestGhost::unpackTrace = nullptr;
  GhostState atEnd = ghostState(c);
  // Three objects, one added at step 20 and one deleted at step 30, leave three. The lossless
  // rounds above give the last changes time to arrive.
  ASSERT_EQ(atEnd.size(), 3u);
  ASSERT_GT(live.size(), 20u);

  // The client goes; a fresh connection replays the file alone.
  s->deleteObject();
  c->deleteObject();
  bool completed = false;
  Player* p = makeOwned<Player>();
  p->completed = &completed;
  p->setGhostTo(true);
  std::vector<std::string> played;
  // The trace is on during the start as well, because the start block unpacks one update per
  // ghost. Those are counted and then cleared, so that played lines up with live.
  NetTestGhost::unpackTrace = &played;
  ASSERT_TRUE(p->startConnectionPlayback("rec/live.rec"));
  EXPECT_EQ(ghostState(p), atStart) << "the start block restores the ghosts";
  ASSERT_EQ(played.size(), atStart.size());
  played.clear();

  SimObjectPtr<Player> alive(p);
  GhostState last;
  U32 steps = 0;
  // The final call deletes the player and returns false. The weak pointer is tested first, and the
  // state is saved after each successful block because it cannot be read afterwards.
  while (alive && p->playNextBlock()) {
    last = ghostState(p);
    ASSERT_LT(++steps, 100000u);
  }
  EXPECT_FALSE(alive) << "the end of the file deletes the connection";
  EXPECT_TRUE(completed);
  EXPECT_EQ(played, live) << "the same updates in the same order";
  EXPECT_EQ(last, atEnd);
}

TEST_F(NetRecording, FileLayoutAndBlocks) {
  pair();
  c->setProtocolVersion(0x0F00ABCD);
  ASSERT_TRUE(c->startConnectionRecording("rec/idle.rec"));
  // Nothing arrives: only send ticks.
  for (int i = 0; i < 5; ++i) {
    Platform::advanceTime(110);
    c->checkPacketSend(false);
  }
  c->checkPacketSend(true);  // forced: not recorded
  cToS.clear();
  c->stopRecording();
  std::vector<U8> file = readAll(path("rec/idle.rec"));
  ASSERT_GE(file.size(), 8u);
  U32 version, n;
  memcpy(&version, file.data(), 4);
  memcpy(&n, file.data() + 4, 4);
  EXPECT_EQ(version, 0x0F00ABCDu);
  auto list = blocks(file);
  // Each due send is a block of type 1 with no content. Five come from the loop; the forced sixth
  // is absent.
  EXPECT_EQ(list, (std::vector<std::pair<U32, U32>>(5, {1u, 0u})));

  // A bare connection (no string table, no ghost slots) writes 32 clear
  // string flags, the note count, the event part and a 0 ghost flag.
  NetConnection* bare = make<NetConnection>();
  InfiniteBitStream block;
  bare->writeDemoStartBlock(&block);
  bare->deleteObject();
  // 38 words and a byte make 1224 bits, and two more words bring it to 1288. The rest is 32 string
  // flags, the note count, the next event sequence, the flag ending the events, the ghosting
  // sequence and the flag ending the ghosts: 130 bits, 1418 in all.
  const S32 protocolBits = (38 * 32 + 8) + 64;
  EXPECT_EQ(block.getBitPosition(), protocolBits + 32 + 32 + 32 + 1 + 32 + 1);
  block.setBitPosition(protocolBits);
  for (int i = 0; i < 32; ++i) EXPECT_FALSE(block.readFlag());
}

TEST_F(NetRecording, LargeDatagramsAreProcessedButNotRecorded) {
  pair();
  ASSERT_TRUE(c->startConnectionRecording("rec/big.rec"));
  // A block's size field has 12 bits, so 4095 is the largest datagram it can describe; 4096 is one
  // too many.
  for (U32 padded : {4096u, 4095u}) {
    Platform::advanceTime(110);
    s->checkPacketSend(false);
    ASSERT_EQ(sToC.size(), 1u);
    std::vector<U8> datagram = sToC.front();
    sToC.clear();
    // Zero padding after the real content leaves the header readable, so each datagram still
    // advances the receive sequence by one.
    datagram.resize(padded, 0);
    U32 before = c->getLastSeqRecvd();
    c->receive(datagram);
    EXPECT_EQ(c->getLastSeqRecvd(), before + 1) << padded << " bytes processed";
  }
  c->stopRecording();
  EXPECT_EQ(blocks(readAll(path("rec/big.rec"))), (std::vector<std::pair<U32, U32>>{{0u, 4095u}}))
      << "only the 4095-byte datagram is recorded";
}

TEST_F(NetRecording, FileEndingAfterTheStartBlock) {
  pair();
  ASSERT_TRUE(c->startConnectionRecording("rec/empty.rec"));
  c->stopRecording();
  bool completed = false;
  Player* p = makeOwned<Player>();
  p->completed = &completed;
  p->setGhostTo(true);
  SimObjectPtr<Player> alive(p);
  // A recording without blocks is valid and starts normally. The first request for a block then
  // finds the end, reports completion and deletes the player.
  ASSERT_TRUE(p->startConnectionPlayback("rec/empty.rec"));
  EXPECT_FALSE(p->playNextBlock());
  EXPECT_TRUE(completed);
  EXPECT_FALSE(alive);
}

// Start blocks written field by field, to damage one field at a time.
struct StartBlock {
  // The defaults give a valid block, so each case changes just the field it is about.
  U32 notes = 0;
  U32 waitingEvents = 0;
  std::vector<std::pair<U32, S32>> ghosts;  // index, class id
  // Any value of 0 or more leaves the updates out altogether.
  S32 ghostUpdateBytes = -1;                 // -1: a full update per ghost

  std::vector<U8> file(U32 group) const {
    InfiniteBitStream b;
    // The protocol state: 38 words and the established byte.
    for (int i = 0; i < 38; ++i) b.write(U32(0));
    b.write(U8(1));
    b.write(U32(0));
    b.write(U32(0));
    for (int i = 0; i < 32; ++i) b.writeFlag(false);
    b.write(notes);
    b.write(U32(0));  // next receive sequence
    // Class ids depend on the connection's group, so they are looked up rather than written as
    // constants.
    S32 eventId = AbstractClassRep::findClassRep("ConnectionMessageEvent")->getClassId(group);
    for (U32 i = 0; i < waitingEvents; ++i) {
      b.writeFlag(true);
      // Sequences start at 1 and keep 7 bits, so the 128th event is written as 0.
      b.writeInt(S32(i + 1) & 0x7F, 7);
      b.writeClassId(U32(eventId), NetClassTypeEvent, group);
      b.write(U32(0));
      b.writeInt(0, 3);
      b.writeInt(0, 13);
    }
    // A clear flag ends the event list, as another one below ends the ghost list.
    b.writeFlag(false);
    b.write(U32(0));  // ghosting sequence
    for (auto [index, classId] : ghosts) {
      b.writeFlag(true);
      b.writeInt(S32(index), 12);
      b.writeClassId(U32(classId), NetClassTypeObject, group);
    }
    b.writeFlag(false);
    // The updates follow the complete list of ghosts, in the same order. Each sets all 32 fields,
    // a flag and a word apiece: 32 * 33 = 1056 bits.
    for (size_t i = 0; i < ghosts.size(); ++i) {
      if (ghostUpdateBytes >= 0) break;
      for (int bit = 0; bit < 32; ++bit) {
        b.writeFlag(true);
        b.write(U32(bit));
      }
    }
    U32 size = b.getPosition() + 1;
    // The size counts one byte beyond those written. Room for it must be made before the copy
    // below reads it.
    b.validate(1);
    std::vector<U8> out(8 + size);
    U32 version = 1;
    memcpy(out.data(), &version, 4);
    memcpy(out.data() + 4, &size, 4);
    memcpy(out.data() + 8, b.getBuffer(), size);
    return out;
  }
};

TEST_F(NetRecording, DamagedRecordingsAnswerFalse) {
  Player* probe = makeOwned<Player>();
  U32 group = probe->getNetClassGroup();
  S32 ghostClass = NetTestGhost::getStaticClassRep()->getClassId(group);
  // Ids run from 0 to the count less one, so the count itself is the first that names no class.
  S32 noClass = S32(AbstractClassRep::getClassCount(group, NetClassTypeObject));
  // Takes the file by value and overwrites only its size word, so goodFile stays unchanged for the
  // other cases.
  auto withSize = [&](std::vector<U8> f, U32 size) {
    memcpy(f.data() + 4, &size, 4);
    return f;
  };
  StartBlock good;
  // 4095 is the highest index the 12-bit field can hold.
  good.ghosts = {{3, ghostClass}, {4095, ghostClass}};
  struct Case {
    const char* what;
    std::vector<U8> file;
    bool ok;
  };
  // The counts come in pairs on either side of a limit: 32 notes and 128 events are accepted, one
  // more of either is refused.
  StartBlock notes33, notes32, events129, events128, twice, unknown, cut;
  notes33.notes = 33;
  notes32.notes = 32;
  events129.waitingEvents = 129;
  events128.waitingEvents = 128;
  twice.ghosts = {{3, ghostClass}, {3, ghostClass}};
  unknown.ghosts = {{3, noClass}};
  cut.ghosts = {{3, ghostClass}};
  cut.ghostUpdateBytes = 0;
  std::vector<U8> goodFile = good.file(group);
  Case cases[] = {
      {"a good start block", goodFile, true},
      {"32 packet notes", notes32.file(group), true},
      {"33 packet notes", notes33.file(group), false},
      {"128 waiting events", events128.file(group), true},
      {"129 waiting events", events129.file(group), false},
      {"a ghost index given twice", twice.file(group), false},
      {"a class id that creates nothing", unknown.file(group), false},
      {"a ghost update cut short", cut.file(group), false},
      {"a start block size beyond the file", withSize(goodFile, U32(goodFile.size())), false},
      {"a start block size of 4 GiB", withSize(goodFile, 0xFFFFFFFFu), false},
      {"only the version word", std::vector<U8>(goodFile.begin(), goodFile.begin() + 4), false},
      {"nothing", {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    writeAll("rec/case.rec", k.file);
    Player* p = makeOwned<Player>();
    p->setGhostTo(true);
    EXPECT_EQ(p->startConnectionPlayback("rec/case.rec"), k.ok);
    EXPECT_EQ(p->isPlayingBack(), k.ok);
    // Holds for refused files as well: a bad count must not leave more events queued than the
    // limit.
    EXPECT_LE(p->getWaitingReceiveCount(), NetConnection::MaxRecordedWaitingEvents);
    if (k.ok) {
      // Only the good file lists ghosts, two of them; the other accepted files have none.
      EXPECT_EQ(p->getGhostsActive(), S32(k.file == goodFile ? 2 : 0));
    }
    // A refused playback leaves the connection alive, unlike a finished one, so it is deleted
    // here.
    p->deleteObject();
  }
  // Ghosts in a recording for a connection without ghost slots.
  writeAll("rec/case.rec", goodFile);
  // Without setGhostTo there are no slots to restore into, so even the good file is refused.
  Player* slotless = makeOwned<Player>();
  EXPECT_FALSE(slotless->startConnectionPlayback("rec/case.rec"));
  EXPECT_FALSE(slotless->startConnectionPlayback("rec/missing.rec"));
}

}  // namespace netConnectionRecordingTest
