// The event pump, the pacing wait and message boxes without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformMsgBox.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxEvents.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/recordingGame.h"

using corvex::test::ConsoleCapture;
using corvex::test::RecordingGame;

// Stands in for the script's focus callback.
std::vector<std::string> gFocusCalls;
// argv[1] carries the new state, "0" when focus is lost and "1" when it is gained. The list is
// global, so a test has to clear it before counting calls.
ConsoleFunction(onWindowFocusChange, void, 1, 1, "(active)") { gFocusCalls.push_back(argv[1]); }

namespace {

// SDL's event queue with the dummy video driver: events, no window.
struct PumpFixture : ::testing::Test {
  ConsoleCapture console;
  RecordingGame game;
  std::string savedDriver;
  bool hadDriver = false;

  void SetUp() override {
    if (const char* d = getenv("SDL_VIDEODRIVER")) {
      hadDriver = true;
      // Copied, because the pointer from getenv may become invalid once setenv changes the
      // variable.
      savedDriver = d;
    }
    // Has to be set before initVideo, as SDL reads the driver name when its video part starts.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // False means there is no usable display. The event queue runs all the same, which is the
    // state these tests need, and the next line insists on it.
    EXPECT_FALSE(LinuxWindow::initVideo());
    ASSERT_TRUE(LinuxWindow::hasEvents());
    // Starting SDL may queue events of its own; they would upset the exact counts in the pump
    // tests.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    LinuxInput::resetKeyboardState();
  }
  void TearDown() override {
    LinuxWindow::shutdownVideo();
    // The flag tells a variable that was unset from one that was set but empty, so the environment
    // is put back as it was.
    if (hadDriver)
      setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }
  // Without a window the current window id is 0, so events with id 0 count as the program's own
  // while an id such as 4711 is foreign. For a size change, a is the width and b the height.
  static SDL_Event windowEvent(Uint8 what, Uint32 windowId, S32 a = 0, S32 b = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = windowId;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
  }
  static void push(Uint32 type) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    // SDL copies the event into its queue, so the local variable may go out of scope.
    SDL_PushEvent(&e);
  }
};

// handleEvent returns true when the event asks the program to quit, either through SDL_QUIT or by
// closing the window; other events return false.
TEST_F(PumpFixture, WindowEventsQuitAndResize) {
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  EXPECT_TRUE(LinuxEvents::handleEvent(quit));
  EXPECT_TRUE(LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE, 0)));

  // A size change writes the preference, updates the size that Platform reports and reactivates
  // the textures once. The depth in the text is 16, as there is no display to take it from.
  EXPECT_FALSE(LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 800, 600)));
  EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "800 600 16");
  EXPECT_EQ(game.reactivations, 1);
  S32 w = 0, h = 0;
  Platform::getWindowSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  // Events for a window that no longer exists change nothing.
  EXPECT_FALSE(LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_CLOSE, 4711)));
  EXPECT_FALSE(LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 4711, 100, 100)));
  EXPECT_STREQ(Con::getVariable("$pref::Video::windowedRes"), "800 600 16");
  SDL_Event key;
  SDL_zero(key);
  key.type = SDL_KEYDOWN;
  key.key.windowID = 4711;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  key.key.keysym.sym = 'a';
  EXPECT_FALSE(LinuxEvents::handleEvent(key));
  EXPECT_TRUE(game.inputs.empty());
}

TEST_F(PumpFixture, FocusLossReleasesButtonsAndMarksInactive) {
  gFocusCalls.clear();
  // The press is recorded first and then cleared from the game, so the single input found later
  // can be nothing but the release made by the focus loss. Without that release the button would
  // stay down while another window has the focus.
  LinuxInput::handleMouseButton(true, KEY_BUTTON1);
  game.clear();
  LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0));
  EXPECT_TRUE(Platform::isWindowInactive());
  EXPECT_FALSE(LinuxInput::isWindowActive());
  ASSERT_EQ(game.inputs.size(), 1u);
  EXPECT_EQ(game.inputs[0].objInst, KEY_BUTTON1);
  EXPECT_EQ(game.inputs[0].action, SI_BREAK);
  LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0));
  EXPECT_FALSE(Platform::isWindowInactive());
  EXPECT_TRUE(LinuxInput::isWindowActive());
  EXPECT_EQ(gFocusCalls, (std::vector<std::string>{"0", "1"}));
  // Not while the program is not running.
  game.setRunning(false);
  // Both events would add a call each if the program were running, so a count that stays at 2
  // shows that the script was left alone.
  LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0));
  LinuxEvents::handleEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0));
  EXPECT_EQ(gFocusCalls.size(), 2u);
}

TEST_F(PumpFixture, PumpHandlesAtMostLimitPerPass) {
  for (int i = 0; i < 150; ++i) push(SDL_USEREVENT);
  // Starts as true to show that pump writes the flag on each pass and does not just set it on a
  // quit.
  bool quit = true;
  // 150 queued events against a limit of 100 give passes of 100, 50 and 0, so a flood of events
  // cannot hold up a frame without end.
  EXPECT_EQ(LinuxEvents::pump(LinuxEvents::kPumpLimit, quit), 100u);
  EXPECT_FALSE(quit);
  EXPECT_EQ(LinuxEvents::pump(LinuxEvents::kPumpLimit, quit), 50u);
  EXPECT_EQ(LinuxEvents::pump(LinuxEvents::kPumpLimit, quit), 0u);

  // A quit ends the pass at once; what follows waits for the next one.
  push(SDL_USEREVENT);
  push(SDL_QUIT);
  push(SDL_USEREVENT);
  // The quit event is part of the count: one user event plus the quit make 2, and the last user
  // event is left for the next pass, which sets the flag back to false.
  EXPECT_EQ(LinuxEvents::pump(LinuxEvents::kPumpLimit, quit), 2u);
  EXPECT_TRUE(quit);
  EXPECT_EQ(LinuxEvents::pump(LinuxEvents::kPumpLimit, quit), 1u);
  EXPECT_FALSE(quit);
}

TEST_F(PumpFixture, PlatformPassTurnsQuitIntoQuitEvent) {
  push(SDL_QUIT);
  // Runs the pump and hands a quit on to the game as one quit event.
  LinuxEvents::platformProcess();
  EXPECT_EQ(game.quits, 1);
  // No window: never in the background.
  EXPECT_FALSE(Platform::isInBackground());
}

TEST_F(PumpFixture, NoDisplayMeansNoWindowNoClipboard) {
  EXPECT_FALSE(LinuxWindow::hasDisplay());
  // Callers have to expect null here; the calls below must then do nothing.
  EXPECT_EQ(LinuxWindow::create(640, 480, false), nullptr);
  EXPECT_EQ(LinuxWindow::getWindowId(), 0u);
  EXPECT_FALSE(Platform::setClipboard("text"));
  EXPECT_STREQ(Platform::getClipboard(), "");
  Platform::setMouseLock(true);  // no window to lock to: no crash
  Platform::setMouseLock(false);
  Platform::minimizeWindow();
  Platform::restoreWindow();
}

// The wait ends long before its limit when input arrives from another thread,
// both with SDL's queue running and without it.
TEST_F(PumpFixture, InputFromAnotherThreadWakesThePacingWait) {
  // The pass with SDL's queue has to come first, because the second pass shuts it down. TearDown
  // then shuts video down once more, so that call has to bear being repeated.
  for (bool withEvents : {true, false}) {
    SCOPED_TRACE(withEvents);
    if (!withEvents) LinuxWindow::shutdownVideo();
    auto start = std::chrono::steady_clock::now();
    std::thread poster([] {
      // The delay gives the main thread time to enter the wait before it is woken.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      LinuxEvents::wake();
    });
    LinuxEvents::waitForInput(20000);
    // Taken before the join, so just the wait is measured. The bound of 10 seconds lies far above
    // the 50 ms delay and well below the 20 second limit, so a slow machine does not fail the test
    // and a missed wake does.
    auto waited = std::chrono::steady_clock::now() - start;
    // A thread that is still joinable when destroyed ends the program.
    poster.join();
    EXPECT_LT(waited, std::chrono::seconds(10));
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

// Names match without regard to case, "None" falls back to the OK set, and an unknown or null name
// gives -1.
TEST(MessageBox, TablesAndResults) {
  struct Case {
    const char* name;
    S32 code;
    std::vector<S32> results;
  } cases[] = {
      {"Ok", MBOk, {MROk}},
      {"okcancel", MBOkCancel, {MROk, MRCancel}},
      {"RetryCancel", MBRetryCancel, {MRRetry, MRCancel}},
      {"SaveDontSave", MBSaveDontSave, {MROk, MRDontSave}},
      {"SaveDontSaveCancel", MBSaveDontSaveCancel, {MROk, MRDontSave, MRCancel}},
      {"None", MBOk, {MROk}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::findMessageBoxButtons(c.name), c.code) << c.name;
    // No array size is passed to getMessageBoxButtons, so both arrays need room for the largest
    // set, which has three buttons.
    const char* labels[3];
    S32 results[3];
    U32 n = Platform::getMessageBoxButtons(c.code, labels, results);
    // The order counts too: the first result is the one that batch mode answers with.
    EXPECT_EQ(std::vector<S32>(results, results + n), c.results) << c.name;
  }
  EXPECT_EQ(Platform::findMessageBoxButtons("Maybe"), -1);
  EXPECT_EQ(Platform::findMessageBoxButtons(nullptr), -1);

  struct Icon {
    const char* name;
    S32 code;
  } icons[] = {{"Information", 1}, {"warning", 0}, {"Stop", 3}, {"Question", 2}, {"None", 0}, {"Skull", -1}};
  for (const Icon& i : icons) EXPECT_EQ(Platform::findMessageBoxIcons(i.name), i.code) << i.name;
}

// In batch mode the box prints its title and text and the default button
// answers, so nothing ever waits for a person.
TEST(MessageBox, BatchModeAnswersDefaultOnConsole) {
  ConsoleCapture console;
  // Fatal, because outside batch mode the calls below could open a real box and wait for an
  // answer.
  ASSERT_STREQ(getenv("CORVEX_BATCH"), "1");
  EXPECT_EQ(Platform::messageBox("Title", "Text", MBRetryCancel, MIStop), MRRetry);
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"0 Title", "0 Text"}));
  EXPECT_TRUE(Platform::AlertOKCancel("a", "b"));
  EXPECT_TRUE(Platform::AlertYesNo("a", "b"));
  EXPECT_TRUE(Platform::AlertRetry("a", "b"));
  Platform::AlertOK("a", "b");
  // Null texts and codes outside the tables are accepted and answered with OK.
  EXPECT_EQ(Platform::messageBox(nullptr, nullptr, 99, 99), MROk);

  console.clear();
  // The count includes the function name, so 5 means four arguments. The result comes back as a
  // number in text form.
  EXPECT_STREQ(Con::executefGlobal(5, "messageBox", "Save?", "Unsaved work", "SaveDontSaveCancel", "Question"), "1");
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"0 Save?", "0 Unsaved work"}));
  // A set name that is not known does not fail the call; it is answered like the OK box.
  EXPECT_STREQ(Con::executefGlobal(4, "messageBox", "t", "m", "NoSuchSet"), "1");
  EXPECT_STREQ(Con::executefGlobal(2, "messageBox", "t"), "");  // too few arguments
}

}  // namespace

namespace {

// Numbers may be separated by blanks or by an "x", and missing ones keep the defaults 320, 320 and
// 16, so "1024" gives 1024x320x16. Negative values and values past the S32 range read as 0:
// 2147483647 is kept, 2147483648 is not.
TEST(VideoMode, ParsedFromPreferenceText) {
  struct Case {
    const char* text;
    S32 width, height, bits;
  } cases[] = {
      {"800 600 32", 800, 600, 32},
      {"1024x768x16", 1024, 768, 16},
      {"1024", 1024, 320, 16},
      {"640 480", 640, 480, 16},
      {"  800   600   24 ", 800, 600, 24},
      {"", 320, 320, 16},
      {nullptr, 320, 320, 16},
      // Numbers that fit no size read as 0, which the device raises to the
      // smallest mode.
      {"nan inf 32", 0, 0, 32},
      {"999999999999999999999 5", 0, 5, 16},
      {"-640 2147483648 -32", 0, 0, 0},
      {"2147483647 1 1", 2147483647, 1, 1},
  };
  for (const Case& c : cases) {
    // No row expects -1, so an output that parseVideoMode leaves unwritten shows up as a failure.
    S32 w = -1, h = -1, b = -1;
    Platform::parseVideoMode(c.text, w, h, b);
    EXPECT_EQ(w, c.width) << (c.text ? c.text : "null");
    EXPECT_EQ(h, c.height) << (c.text ? c.text : "null");
    EXPECT_EQ(b, c.bits) << (c.text ? c.text : "null");
  }
}

}  // namespace
