// The journal: records written as they are dispatched, values read back
// while the event they belong to is handled, the end of playback, and
// damaged journals refused.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/resManager.h"
#include "platform/journal.h"
#include "nullGame.h"
#include "platform/platformNet.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// A stand-in for a journaled site (a seed, a socket tag): in playback the
// recorded value, otherwise the live one, written while recording.
U32 journaledValue(U32 live) {
  if (Journal::isPlaying()) {
    U32 v = 0;
    return Journal::readU32(v) ? v : 0xDEADu;
  }
  Journal::writeU32(live);
  return live;
}

// Each handler takes one journaled value and logs what it saw.
struct JournalGame : NullGame {
  std::vector<std::string> log;
  U32 nextLive = 100;
  bool journalValues = true;
  void note(const std::string& what) {
    log.push_back(journalValues ? what + " " + std::to_string(journaledValue(nextLive++)) : what);
  }
  void processTimeEvent(const TimeEvent& e) override { note("time " + std::to_string(e.elapsedTime)); }
  void processConsoleEvent(const ConsoleEvent& e) override { note(std::string("console ") + e.data); }
  void processInputEvent(const InputEvent& e) override { note("input " + std::to_string(e.objInst)); }
  void processQuitEvent() override {
    log.push_back("quit");
    setRunning(false);
  }
};

class JournalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Con::init();
    if (!ResourceManager) {
      ResManager::create();
      mOwnResManager = true;
    }
    mDir = makeTempDir("journal");
    ResourceManager->setWriteablePath(mDir.c_str());
    mPath = mDir + "/run.jrn";
  }
  void TearDown() override {
    Journal::stop();
    ResourceManager->setWriteablePath("");
    if (mOwnResManager) ResManager::destroy();
    removeTree(mDir);
  }
  // Plays the journal to its end, one record per pass as the main loop does.
  void playAll(JournalGame& g) {
    for (int pass = 0; pass < 1000 && Journal::isPlaying() && g.isRunning(); ++pass) Journal::processPlayback();
  }
  std::string mDir, mPath;
  bool mOwnResManager = false;
};

void postTime(GameInterface& g, U32 ms) {
  TimeEvent t;
  t.elapsedTime = ms;
  g.postEvent(t);
}
void journalPostConsole(GameInterface& g, const char* text) {
  ConsoleEvent e;
  strcpy(e.data, text);
  e.size = U16(4 + strlen(text) + 1);
  g.postEvent(e);
}

}  // namespace

TEST_F(JournalFixture, ValuesAreReadBackWhileTheirOwnEventIsHandled) {
  std::vector<std::string> recorded;
  {
    JournalGame g;
    ASSERT_TRUE(Journal::record(mPath.c_str()));
    U32 before = journaledValue(7);  // a value before any event (a start-up seed)
    EXPECT_EQ(before, 7u);
    // Several events queued in one pass, each producing a value when handled.
    postTime(g, 16);
    journalPostConsole(g, "echo(1);");
    InputEvent key;
    key.objInst = 42;
    g.postEvent(key);
    g.processEvents();
    postTime(g, 32);
    g.processEvents();
    recorded = g.log;
    Journal::stop();
  }
  struct stat st;
  ASSERT_EQ(stat(mPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // only its owner may read it
  EXPECT_EQ(recorded, (std::vector<std::string>{"time 16 100", "console echo(1); 101", "input 42 102", "time 32 103"}));

  JournalGame g;
  g.nextLive = 900;  // live values differ: only recorded ones may show
  ASSERT_TRUE(Journal::play(mPath.c_str(), false));
  EXPECT_EQ(journaledValue(8), 7u);
  // Live input is dropped while playing.
  postTime(g, 999);
  EXPECT_EQ(g.getQueuedEventCount(), 0u);
  playAll(g);
  EXPECT_EQ(g.log, recorded);
  EXPECT_FALSE(Journal::isPlaying());  // ran out: live input takes over
  EXPECT_TRUE(g.isRunning());
}

TEST_F(JournalFixture, BreakModeQuitsWhenTheJournalRunsOut) {
  {
    JournalGame g;
    ASSERT_TRUE(Journal::record(mPath.c_str()));
    postTime(g, 5);
    g.processEvents();
    Journal::stop();
  }
  JournalGame g;
  ASSERT_TRUE(Journal::play(mPath.c_str(), true));
  Journal::processPlayback();
  EXPECT_TRUE(g.isRunning());
  Journal::processPlayback();
  EXPECT_FALSE(g.isRunning());
  EXPECT_EQ(g.log.size(), 1u);
}

TEST_F(JournalFixture, MissingJournalsEndPlaybackAndRecordingStaysOn) {
  ConsoleCapture console;
  JournalGame g;
  EXPECT_FALSE(Journal::play((mDir + "/none.jrn").c_str(), false));
  EXPECT_TRUE(Journal::isPlaying());
  Journal::processPlayback();
  EXPECT_FALSE(Journal::isPlaying());
  // Outside the game and user folders nothing is written.
  EXPECT_FALSE(Journal::record("/proc/no/such.jrn"));
  EXPECT_TRUE(Journal::isRecording());
  postTime(g, 1);
  g.processEvents();  // nothing to write to, nothing breaks
  EXPECT_EQ(g.log.size(), 1u);
}

TEST_F(JournalFixture, RecordedSocketValuesReplayWithoutANetwork) {
  {
    JournalGame g;
    ASSERT_TRUE(Journal::record(mPath.c_str()));
    // A refused connect gives -1 with no lookup or socket, and that is what
    // the journal holds for it.
    EXPECT_EQ(Net::openConnectTo("broadcast"), InvalidSocket);
    EXPECT_EQ(Net::sendtoSocket(4242, reinterpret_cast<const U8*>("x"), 1), NetNotASocket);
    Journal::stop();
  }
  JournalGame g;
  ASSERT_TRUE(Journal::play(mPath.c_str(), false));
  EXPECT_EQ(Net::sendtoSocket(4242, reinterpret_cast<const U8*>("x"), 1), NetNotASocket);
  // Datagrams are not sent during playback.
  NetAddress a{};
  EXPECT_EQ(Net::sendto(&a, reinterpret_cast<const U8*>("x"), 1), NetOK);
}

TEST_F(JournalFixture, DamagedJournalsAreRefused) {
  auto le16 = [](U16 v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto record = [&](U16 type, U16 size, size_t payload) { return le16(type) + le16(size) + std::string(payload, '\0'); };
  std::string time = record(TimeEventType, 8, 4);
  struct Case {
    const char* name;
    std::string bytes;
    size_t dispatched;  // records handled before playback stopped
  };
  const Case cases[] = {
      {"size below the header", le16(TimeEventType) + le16(3), 0},
      {"size above the buffer", time + le16(PacketReceiveEventType) + le16(4000) + std::string(4000, 'x'), 1},
      {"size wrong for its kind", le16(TimeEventType) + le16(12) + std::string(8, '\0'), 0},
      {"unknown type", le16(77) + le16(8) + std::string(4, '\0'), 0},
      {"cut inside the header", time + std::string(1, '\x04'), 1},
      {"cut inside the payload", time + le16(InputEventType) + le16(792) + std::string(100, '\0'), 1},
      {"console text without its zero", le16(ConsoleEventType) + le16(9) + "abcde", 0},
      {"packet with no data", le16(PacketReceiveEventType) + le16(20) + std::string(16, '\0'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(mPath, c.bytes);
    ConsoleCapture console;
    JournalGame g;
    g.journalValues = false;
    ASSERT_TRUE(Journal::play(mPath.c_str(), false));
    playAll(g);
    EXPECT_EQ(g.log.size(), c.dispatched);
    EXPECT_FALSE(Journal::isPlaying());
    bool reported = false;
    for (const std::string& line : console.lines()) reported |= line.rfind("2 Journal: damaged record", 0) == 0;
    EXPECT_TRUE(reported);
    Journal::stop();
  }
}

TEST_F(JournalFixture, AMissingValueStopsPlayback) {
  // One time record whose handler expects a value the file does not hold.
  writeFile(mPath, std::string("\x04\x00\x08\x00\x10\x00\x00\x00", 8));
  ConsoleCapture console;
  JournalGame g;
  ASSERT_TRUE(Journal::play(mPath.c_str(), false));
  playAll(g);
  EXPECT_EQ(g.log, std::vector<std::string>{"time 16 57005"});  // the neutral stand-in
  EXPECT_FALSE(Journal::isPlaying());
  bool reported = false;
  for (const std::string& line : console.lines()) reported |= line.find("a recorded value is missing") != std::string::npos;
  EXPECT_TRUE(reported);
}
