/*
 * Tests the console's line editor in two ways. The fixture tests hand key bytes straight to the
 * window's input routine and compare the typed line and the posted lines, which a callback
 * collects in a shared vector. The last two tests form a pair: one starts this same executable
 * again inside tmux, and the other, run in that second process, polls the window and prints each
 * entered line. The tmux side waits for that printed text before it sends more keys. The typed
 * line and the history belong to the window and not to the fixture, so tests finish what they type
 * with Enter.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "console/console.h"
#include "game/defaultGame.h"
#include "platform/platformConsole.h"
#include "testUtil.h"
#include "tmuxSession.h"

namespace {

// A global because the console hook is a plain function pointer and cannot carry a test object.
// SetUp empties it, so each fixture test sees only its own lines.
std::vector<std::string> gPosted;
void recordPosted(const char* line) { gPosted.push_back(line); }

class ConsoleWindowKeys : public testing::Test {
 protected:
  void SetUp() override {
    Con::init();
    Con::setPostConsoleLine(recordPosted);
    gPosted.clear();
  }
  void TearDown() override { Con::setPostConsoleLine(nullptr); }
  static void keys(const std::string& bytes) { ConsoleWindow::processInput(bytes.data(), U32(bytes.size())); }
};

const char* kUp = "\033[A";
const char* kDown = "\033[B";

TEST_F(ConsoleWindowKeys, HistoryRecallsNewestFirst) {
  // Carriage return and newline both end a line, so these bytes make three posts and three history
  // entries.
  keys("first\rsecond\nthird\r");
  EXPECT_EQ(gPosted, (std::vector<std::string>{"first", "second", "third"}));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    keys(kUp);
    seen.push_back(ConsoleWindow::typedInput());
  }
  // The fourth press finds no older line and changes nothing.
  EXPECT_EQ(seen, (std::vector<std::string>{"third", "second", "first", "first"}));
  // The recall position stayed on "first" after the surplus press, so a single Down lands on
  // "second".
  keys(kDown);
  EXPECT_STREQ(ConsoleWindow::typedInput(), "second");
  keys("\r");
  EXPECT_EQ(gPosted.back(), "second");
}

TEST_F(ConsoleWindowKeys, EditingKeys) {
  // The literal is split because "\x7fd" would be read as one longer hex escape. Both delete codes
  // erase: "abc" shrinks to "a", becomes "ad", is emptied by the two \b, and then takes "xy".
  keys("abc\x7f\x7f" "d\b\bxy");
  EXPECT_STREQ(ConsoleWindow::typedInput(), "xy");
  keys("\x7f\x7f\x7f");  // backspace on an empty line does nothing
  EXPECT_STREQ(ConsoleWindow::typedInput(), "");
  // An escape sequence split across reads still counts as one key.
  keys("q\r");
  // The three calls send the bytes of kUp one at a time, so the parser has to keep its state from
  // one call to the next. The recalled "q" was entered just above.
  keys("\033");
  keys("[");
  keys("A");
  EXPECT_STREQ(ConsoleWindow::typedInput(), "q");
  keys("\r");
}

TEST_F(ConsoleWindowKeys, OverlongLinesAreCut) {
  // Characters past LineSize - 1 are dropped, not carried over: Enter still yields exactly one
  // line.
  keys(std::string(2000, 'k') + "\r");
  ASSERT_EQ(gPosted.size(), 1u);
  EXPECT_EQ(gPosted[0], std::string(ConsoleWindow::LineSize - 1, 'k'));
}

class WindowRecordingGame : public DefaultGame {
 public:
  std::vector<std::pair<U16, std::string>> received;
  void processConsoleEvent(const ConsoleEvent& event) override { received.emplace_back(event.size, event.data); }
};

TEST_F(ConsoleWindowKeys, EnteredLinesBecomeConsoleEvents) {
  // Removes the recorder installed by SetUp, so that entered lines reach the game as events.
  Con::setPostConsoleLine(nullptr);
  WindowRecordingGame game;
  keys("echo(1);\r");
  keys(std::string(600, 'w') + "\r");
  game.processEvents();
  ASSERT_EQ(game.received.size(), 2u);
  // The event size is the text length plus 5: "echo(1);" has 8 characters, giving 13. In the next
  // check 600 characters are cut to 511, giving 516.
  EXPECT_EQ(game.received[0], (std::pair<U16, std::string>{13, "echo(1);"}));
  EXPECT_EQ(game.received[1], (std::pair<U16, std::string>{511 + 5, std::string(511, 'w')}));
}

S32 zzFunction(SimObject*, S32, const char**) { return 0; }

TEST_F(ConsoleWindowKeys, TabCompletesFunctionNames) {
  Con::addCommand("zzWindowCompleteMe", zzFunction, "", 0, 0);
  keys("zzWindowComp\t");
  EXPECT_STREQ(ConsoleWindow::typedInput(), "zzWindowCompleteMe");
  keys("\r");
}

// Acts as the interactive program the tmux test drives: started as
// `corvex_tests --gtest_filter=ConsoleWindowProgram.Run` with
// CORVEX_CONSOLE_WINDOW_PROGRAM=1 on a terminal; skipped otherwise.
TEST(ConsoleWindowProgram, Run) {
  if (!getenv("CORVEX_CONSOLE_WINDOW_PROGRAM")) GTEST_SKIP() << "run by ConsoleWindowTerminal";
  Con::init();
  ConsoleWindow::create();
  Con::setPostConsoleLine(recordPosted);
  ConsoleWindow::enable(true);
  ASSERT_TRUE(ConsoleWindow::isEnabled());
  // The time limit ends the program even if the test driving it stops early; quit is then still
  // false and the run fails.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  bool quit = false;
  while (!quit && std::chrono::steady_clock::now() < deadline) {
    ConsoleWindow::process();
    for (const std::string& line : gPosted) {
      if (line == "quit") quit = true;
      Con::printf("posted: %s", line.c_str());
    }
    // Cleared after each pass, otherwise the same lines would be printed again on the next one.
    gPosted.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ConsoleWindow::destroy();
  EXPECT_TRUE(quit);
}

using Tmux = corvex::test::TmuxSession;

TEST(ConsoleWindowTerminal, TypedCommandsAndHistoryInTmux) {
  CORVEX_NEEDS_TOOL(corvex::test::runCommand("command -v tmux >/dev/null") == 0, "tmux not installed");
  char self[4096];
  // readlink adds no terminator, so one byte is held back for the zero written below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;

  Tmux tmux;
  std::string cmd = std::string("env CORVEX_CONSOLE_WINDOW_PROGRAM=1 TERM=xterm ") + self +
                    " --gtest_filter=ConsoleWindowProgram.Run";
  ASSERT_EQ(tmux.run("new-session -d -s conwin -x 100 -y 40 '" + cmd + "'"), 0);
  // Keep the pane readable after the program has quit.
  tmux.run("set-option -t conwin remain-on-exit on");
  ASSERT_TRUE(tmux.waitLastLine("%")) << "no prompt";

  for (const char* command : {"alpha", "beta", "gamma"}) {
    // With -l tmux types the word literally; Enter is sent in its own call without -l so that it
    // counts as a key name.
    tmux.run(std::string("send-keys -t conwin -l ") + command);
    tmux.run("send-keys -t conwin Enter");
    ASSERT_TRUE(tmux.waitScreenHas(std::string("posted: ") + command)) << command;
  }
  ASSERT_TRUE(tmux.waitLastLine("%"));
  for (const char* recalled : {"% gamma", "% beta", "% alpha"}) {
    tmux.run("send-keys -t conwin Up");
    EXPECT_TRUE(tmux.waitLastLine(recalled)) << recalled << " / got: " << tmux.lastLine();
  }
  tmux.run("send-keys -t conwin Up");
  // This press must change nothing, so there is no new text to wait for and a fixed pause gives a
  // wrong change time to show.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(tmux.lastLine(), "% alpha");

  // Clear the recalled line and leave.
  for (int i = 0; i < 5; ++i) tmux.run("send-keys -t conwin BSpace");
  // The five backspaces match the five letters of "alpha", so the program receives exactly "quit"
  // and leaves its loop.
  tmux.run("send-keys -t conwin -l quit");
  tmux.run("send-keys -t conwin Enter");
  EXPECT_TRUE(tmux.waitScreenHas("posted: quit"));
}

}  // namespace
