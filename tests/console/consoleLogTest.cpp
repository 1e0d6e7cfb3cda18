/*
 * Follows printed lines to the places they can end up: the consumers, the memory log and,
 * depending on the mode number, the log file. The fixture gives a test an emptied memory log, a
 * fixed clock and a log name inside a temporary folder, so file contents can be compared byte for
 * byte. Tests return to mode 0 before they read the file back. The tests outside the fixture cover
 * colour codes, consumer changes, long lines, evaluation and mod names on the same global console.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleLog.h"
#include "console/consoleTestUtil.h"
#include "platform/logSink.h"
#include "testUtil.h"

namespace {

using corvex::test::ConsoleCapture;
using corvex::test::readFile;
using corvex::test::writeFile;

// The log header prints this as 3/7/2026 -- 09:05:02: the first two numbers stay unpadded, the
// time gets two digits for each part.
void fixedClock(Con::LogClock& t) { t = {3, 7, 2026, 9, 5, 2}; }

std::string logFixture(const char* name) { return readFile(std::string(CORVEX_TEST_FIXTURES) + "/console/" + name); }

class ConsoleLog : public testing::Test {
 protected:
  // clearLog comes last, so lines printed by the calls before it do not count as a test's own.
  void SetUp() override {
    Con::init();
    Con::setLogMode(0);
    Con::setLogClock(fixedClock);
    mDir = corvex::test::makeTempDir("conlog");
    Con::setLogFileName((mDir + "/console.log").c_str());
    Con::clearLog();
  }
  // Mode 0 comes first, so logging has stopped before the folder is removed. The name then returns
  // to a plain one, or later tests would log into a folder that no longer exists.
  void TearDown() override {
    Con::setLogMode(0);
    Con::setLogClock(nullptr);
    Con::setLogFileName("console.log");
    corvex::test::removeTree(mDir);
  }
  std::string path(const char* name) const { return mDir + "/" + name; }
  // Copies the text while the log is locked, since the entries belong to the console; the copies
  // stay valid after unlockLog. Lines printed between the two calls would not be stored.
  std::vector<std::string> memoryLog() {
    ConsoleLogEntry* entries = nullptr;
    U32 count = 0;
    Con::getLockLog(entries, count);
    std::vector<std::string> out;
    for (U32 i = 0; i < count; ++i) out.push_back(entries[i].mString);
    Con::unlockLog();
    return out;
  }
  std::string mDir;
};

// The consumer gets the first print in one call, with tab and newline intact. The memory log turns
// the tab into ^ and starts a new entry at the newline, so three prints make four entries.
TEST_F(ConsoleLog, ConsumersSeeTheLineUnchangedLogSeesSplitLines) {
  ConsoleCapture capture;
  Con::printf("a\tb\nc");
  Con::warnf("w");
  Con::errorf("e");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"0 a\tb\nc", "1 w", "2 e"}));
  EXPECT_EQ(memoryLog(), (std::vector<std::string>{"a^b", "c", "w", "e"}));
}

// Platform, core and math print through the log sink: the console takes
// each line as its own print, with its level and kind.
TEST_F(ConsoleLog, LowerLayersPrintThroughTheSinkAsConsolePrints) {
  ConsoleCapture capture;
  Con::setLogMode(2);
  EXPECT_TRUE(Log::isActive());
  Log::printf("plain %d", 1);
  Log::warnfTyped(Log::Network, "warned");
  Log::errorfTyped(Log::GUI, "failed");
  Con::setLogMode(0);
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"0 plain 1", "1 warned", "2 failed"}));

  ConsoleLogEntry* entries = nullptr;
  U32 count = 0;
  Con::getLockLog(entries, count);
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(entries[1].mLevel, ConsoleLogEntry::Warning);
  EXPECT_EQ(entries[1].mType, ConsoleLogEntry::Network);
  EXPECT_EQ(entries[2].mLevel, ConsoleLogEntry::Error);
  EXPECT_EQ(entries[2].mType, ConsoleLogEntry::GUI);
  Con::unlockLog();

  // The header stands before these lines, so the test searches for the block instead of comparing
  // the whole file.
  const std::string file = readFile(path("console.log"));
  EXPECT_NE(file.find("plain 1\r\nwarned\r\nfailed\r\n"), std::string::npos) << file;
}

// Runs each case from mode 0 with its own starting file, then compares the result with a stored
// golden file.
TEST_F(ConsoleLog, FileBytesForEachMode) {
  struct Case {
    const char* golden;
    const char* existing;  // content before the run, or null
    void (*run)();
  } cases[] = {
      {"log-mode1-append.log", "earlier run\r\n",
       [] {
         Con::setLogMode(1);
         Con::printf("one");
         Con::printf("two\ttab\nthree");
       }},
      {"log-mode2-truncate.log", "earlier run\r\n",
       [] {
         Con::setLogMode(2);
         Con::printf("one");
         Con::printf("two\ttab\nthree");
       }},
      {"log-mode6-replay.log", nullptr,
       [] {
         // These two lines are printed with the file off, so mode 6 can take them only from the
         // memory log.
         Con::printf("before a");
         Con::printf("before b");
         Con::setLogMode(6);
         Con::printf("after");
       }},
      {"log-mode2-then-1.log", nullptr,
       [] {
         // Goes from mode 2 straight to mode 1, without mode 0 between them.
         Con::setLogMode(2);
         Con::printf("kept open");
         Con::setLogMode(1);
         Con::printf("reopened");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    Con::setLogMode(0);
    // Without this, a replaying case would also write the lines of the cases before it.
    Con::clearLog();
    corvex::test::removeTree(path("console.log"));
    if (c.existing) writeFile(path("console.log"), c.existing);
    c.run();
    Con::setLogMode(0);
    EXPECT_EQ(readFile(path("console.log")), logFixture(c.golden));
  }
}

TEST_F(ConsoleLog, OffAndModeThreeWriteNothing) {
  Con::printf("nothing");
  Con::setLogMode(3);
  Con::printf("still nothing");
  Con::setLogMode(0);
  EXPECT_EQ(readFile(path("console.log")), "");
}

TEST_F(ConsoleLog, NumberedNameSkipsTakenFiles) {
  writeFile(path("console.log"), "a");
  writeFile(path("console1.log"), "b");
  Con::printf("replayed");
  Con::setLogMode(14);
  Con::printf("new");
  Con::setLogMode(0);
  // The picked name remains set after logging stops. With console.log and console1.log taken, the
  // first free name is console2.log, and mode 14 also replays the line printed before it.
  EXPECT_EQ(std::string(Con::getLogFileName()), path("console2.log"));
  EXPECT_EQ(readFile(path("console2.log")),
            "//-------------------------- 3/7/2026 -- 09:05:02 -----\r\nreplayed\r\nnew\r\n");
  EXPECT_EQ(readFile(path("console.log")), "a");
  EXPECT_EQ(readFile(path("console1.log")), "b");
}

// The log goes only where a script's writes may go. A console.log that is
// a link out of the game and user data folders, or a dangling one, is
// refused in every mode that opens it: one line per mode, the target
// untouched, the lines still printed. A plain log is then written, new and
// private.
TEST_F(ConsoleLog, LogLinkedOutOfTheFoldersIsRefused) {
  const std::string game = path("game"), outside = path("outside"), log = game + "/console.log";
  ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
  writeFile(outside + "/victim.txt", "precious");
  // The two folders are siblings under one temporary folder; making one of them the main folder is
  // what puts the other out of bounds.
  corvex::test::MainDirScope mainDir(game);
  Con::setLogFileName(log.c_str());
  // The leading 2 is the error level that ConsoleCapture puts before the text.
  const std::string refusal =
      "2 setLogMode - writing to '" + log + "' is not allowed (outside the game and user data folders).";
  for (const char* target : {"victim.txt", "missing.txt"}) {
    // unlink removes the link itself, not its target, and symlink fails if the name still exists.
    // On the first pass there is nothing to remove and the result is ignored.
    unlink(log.c_str());
    ASSERT_EQ(symlink((outside + "/" + target).c_str(), log.c_str()), 0);
    for (S32 mode : {1, 2, 5, 6, 10}) {
      SCOPED_TRACE(std::string(target) + " mode " + std::to_string(mode));
      ConsoleCapture capture;
      Con::setLogMode(mode);
      Con::printf("one");
      Con::printf("two");
      Con::setLogMode(0);
      // Mode 1 opens at the first line, the others at once.
      std::vector<std::string> lines = capture.lines();
      std::erase(lines, refusal);
      // The erase above drops the refusal wherever it stands and however often. Three captured
      // lines with two left over prove that it was printed exactly once.
      EXPECT_EQ(capture.lines().size(), 3u);
      EXPECT_EQ(lines, (std::vector<std::string>{"0 one", "0 two"}));
    }
  }
  EXPECT_EQ(readFile(outside + "/victim.txt"), "precious");
  // Opening a dangling link for creation would normally create its target, so the missing file
  // must still be missing.
  EXPECT_NE(access((outside + "/missing.txt").c_str(), F_OK), 0);

  unlink(log.c_str());
  Con::setLogMode(2);
  Con::printf("plain");
  Con::setLogMode(0);
  EXPECT_EQ(readFile(log), "//-------------------------- 3/7/2026 -- 09:05:02 -----\r\nplain\r\n");
  struct stat st;
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The number goes before the extension, or at the end if there is none. Digits already there are
// counted on: with run7.log and run8.log taken, the result is run9.log, not run71.log. A free name
// stays as it is.
TEST_F(ConsoleLog, PickLogFileNameNumbering) {
  struct Case {
    std::vector<const char*> existing;
    const char* start;
    const char* expected;
  } cases[] = {
      {{}, "console.log", "console.log"},
      {{"console.log"}, "console.log", "console1.log"},
      {{"run7.log", "run8.log"}, "run7.log", "run9.log"},
      {{"notes"}, "notes", "notes1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::string dir = corvex::test::makeTempDir("logname");
    for (const char* f : c.existing) writeFile(dir + "/" + f, "x");
    Con::setLogFileName((dir + "/" + c.start).c_str());
    Con::pickLogFileName(true);
    EXPECT_EQ(std::string(Con::getLogFileName()), dir + "/" + c.expected);
    corvex::test::removeTree(dir);
  }
}

// A line printed during the lock is dropped from the memory log, not queued: after unlocking only
// "kept" is there. The same clear works once the lock is gone.
TEST_F(ConsoleLog, LockedLogIgnoresClsAndNewLines) {
  Con::printf("kept");
  ConsoleLogEntry* entries = nullptr;
  U32 count = 0;
  Con::getLockLog(entries, count);
  Con::clearLog();
  Con::printf("while locked");
  Con::unlockLog();
  EXPECT_EQ(memoryLog(), std::vector<std::string>{"kept"});
  Con::executefGlobal(1, "cls");
  EXPECT_TRUE(memoryLog().empty());
}

// A peer or a script printing without end must not grow the log without
// end: the newest lines stay, in order, with their levels, through several
// rounds of dropping; the file replay and cls see just those.
TEST_F(ConsoleLog, MemoryLogKeepsTheNewestLines) {
  const U32 n = Con::LogBufferLines;
  const U32 total = n * 5 / 2 + 3;
  // Stops two lines short, because the errorf below supplies the last two.
  for (U32 i = 0; i + 2 < total; ++i) {
    if (i % 7 == 0)
      Con::warnf("line %u", i);
    else
      Con::printf("line %u", i);
  }
  Con::errorf("line %u\nline %u", total - 2, total - 1);  // one print, two lines
  // The counter includes dropped lines and counts lines, not prints.
  EXPECT_EQ(Con::getLogLinesAdded(), total);

  std::vector<std::string> log = memoryLog();
  ASSERT_EQ(log.size(), size_t(n));
  for (U32 k = 0; k < n; ++k) ASSERT_EQ(log[k], "line " + std::to_string(total - n + k)) << k;
  ConsoleLogEntry* entries = nullptr;
  U32 count = 0;
  Con::getLockLog(entries, count);
  // Leaves out the last two entries, which are errors and do not follow the rule of seven.
  for (U32 k = 0; k + 2 < count; ++k) {
    const U32 i = total - n + k;
    ASSERT_EQ(entries[k].mLevel, i % 7 == 0 ? ConsoleLogEntry::Warning : ConsoleLogEntry::Normal) << i;
  }
  EXPECT_EQ(entries[count - 1].mLevel, ConsoleLogEntry::Error);
  Con::unlockLog();

  Con::setLogMode(6);  // replays the memory log after the header
  Con::printf("after");
  Con::setLogMode(0);
  const std::string file = readFile(path("console.log"));
  // The newest dropped line must be absent; the next check finds its successor, so the cut is
  // exact.
  EXPECT_EQ(file.find("line " + std::to_string(total - n - 1) + "\r\n"), std::string::npos);
  EXPECT_NE(file.find("\r\nline " + std::to_string(total - n) + "\r\n"), std::string::npos);
  EXPECT_NE(file.find("line " + std::to_string(total - 1) + "\r\nafter\r\n"), std::string::npos);

  Con::clearLog();
  EXPECT_TRUE(memoryLog().empty());
  EXPECT_EQ(Con::getLogLinesAdded(), 0u);
  Con::printf("fresh");
  EXPECT_EQ(memoryLog(), std::vector<std::string>{"fresh"});
}

// Removes bytes such as 0x01 and 0x11 and the two bytes of a UTF-8 letter, but keeps tab, newline,
// 0x12 and 0x1F. The text shrinks in place while the string keeps its old size, so c_str() is used
// to stop at the new terminator.
TEST(ConsoleOutput, StripColorCodes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {std::string("a\x01" "b\x11" "c"), "abc"},
      {"keep\b\t\n\r", "keep\b\t\n\r"},
      {std::string("hi\x12\x1f!"), std::string("hi\x12\x1f!")},
      {std::string("caf\xc3\xa9"), "caf"},
  };
  for (auto& c : cases) {
    std::string buf = c.in;
    Con::stripColorCodes(buf.data());
    EXPECT_EQ(std::string(buf.c_str()), c.out);
  }
}

std::vector<std::string> gHeard;
void secondConsumer(S32, const char* line) { gHeard.push_back(std::string("second ") + line); }
void lateConsumer(S32, const char* line) { gHeard.push_back(std::string("late ") + line); }
// Changes the consumer list while the console is walking it: it takes out one that has not had its
// turn and adds another.
void firstConsumer(S32, const char* line) {
  gHeard.push_back(std::string("first ") + line);
  Con::removeConsumer(secondConsumer);
  Con::addConsumer(lateConsumer);
}

TEST(ConsoleOutput, ConsumersChangedDuringAPrint) {
  Con::init();
  gHeard.clear();
  Con::addConsumer(firstConsumer);
  Con::addConsumer(secondConsumer);
  Con::printf("x");
  Con::removeConsumer(firstConsumer);
  Con::printf("y");
  Con::removeConsumer(lateConsumer);
  // For "x", the removed consumer is skipped and the added one must wait for the next print. For
  // "y", only the added one is left.
  EXPECT_EQ(gHeard, (std::vector<std::string>{"first x", "late y"}));
}

// Of 10000 characters 4095 arrive, in one line; the rest is not carried over to a second one.
TEST(ConsoleOutput, OverlongLineIsCut) {
  ConsoleCapture capture;
  std::string big(10000, 'z');
  Con::printf("%s", big.c_str());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "0 " + std::string(4095, 'z'));
}

}  // namespace

#include "platform/platformFile.h"

namespace {

// Lines printed while the variable is false are not stored later either.
TEST_F(ConsoleLog, LogBufferVariableControlsTheMemoryLog) {
  Con::setBoolVariable("$Con::logBufferEnabled", false);
  Con::printf("not kept");
  Con::setBoolVariable("$Con::logBufferEnabled", true);
  Con::printf("kept");
  EXPECT_EQ(memoryLog(), std::vector<std::string>{"kept"});
}

// With true as second argument, the prompt and the text are printed before the result is returned,
// whether or not a file name is given. evaluatef adds no line of its own, so the capture holds two
// for three evaluations.
TEST(ConsoleEvaluate, EchoUsesThePromptAndRunsTheText) {
  ConsoleCapture capture;
  EXPECT_EQ(Con::getVariable("$Con::prompt"), std::string("% "));
  EXPECT_STREQ(Con::evaluate("return 40 + 2;", true), "42");
  Con::setVariable("$Con::Prompt", "kart> ");
  EXPECT_STREQ(Con::evaluate("return \"b\";", true, "scripts/x.cs"), "b");
  EXPECT_STREQ(Con::evaluatef("return %d + 1;", 3), "4");
  Con::setVariable("$Con::Prompt", "% ");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"0 % return 40 + 2;", "0 kart> return \"b\";"}));
}

// A path needs a folder between the main folder and the file, so main.cs gives null. Letter case
// is ignored and a relative path counts as below the main folder. The match must end at a folder
// boundary, which rules out /games/kartfoo.
TEST(ConsoleModName, FirstFolderBelowTheMainFolder) {
  Con::init();
  Platform::setMainDirectory("/games/kart");
  struct Case {
    const char* path;
    const char* mod;  // null for none
  } cases[] = {
      {"/games/kart/mods/a.cs", "mods"},
      {"/GAMES/Kart/common/ui/x.gui", "common"},
      {"common/ui/x.gui", "common"},
      {"main.cs", nullptr},
      {"/other/mods/a.cs", nullptr},
      {"/games/kartfoo/x/y.cs", nullptr},
      {"/games/kart/main.cs", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    StringTableEntry got = Con::getModNameFromPath(c.path);
    if (c.mod)
      EXPECT_STREQ(got, c.mod) << c.path;
    else
      EXPECT_EQ(got, nullptr) << (c.path ? c.path : "(null)");
  }
}

}  // namespace
