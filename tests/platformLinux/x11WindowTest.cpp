// The real window under X: each test runs itself again in a child process
// with its own server (tools/with-xvfb), drives it with xdotool and xclip, and
// pumps events the way the main loop does.
#include <gtest/gtest.h>

#include <SDL2/SDL_syswm.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxEvents.h"
#include "platformLinux/linuxInput.h"
#include "platformLinux/linuxWindow.h"
#include "platformLinux/recordingGame.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::RecordingGame;
using corvex::test::runCommand;

namespace {

// Only the exact value 1 counts, which runCurrentTestUnderXvfb sets for its child; this is what
// stops a child from starting another.
bool inXChild() {
  const char* c = getenv("CORVEX_X11_CHILD");
  return c && strcmp(c, "1") == 0;
}

std::string selfPath() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so one byte is kept back for it.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = 0;
  return buf;
}

// Runs the current test alone in a child under a fresh X server. 0 when it
// passed; -1 when the X tools are missing. The bound leaves the server its
// minute to start on a loaded machine and stays under the test's own limit.
int runCurrentTestUnderXvfb(std::string& output) {
  if (runCommand("command -v Xvfb && command -v xdotool && command -v xclip") != 0) return -1;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string(info->test_suite_name()) + "." + info->name();
  // timeout ends the child after 105 seconds and kills it 5 seconds later if it is still there.
  // 2>&1 puts its error text into output, which the parent prints on failure.
  std::string cmd = "CORVEX_X11_CHILD=1 SDL_VIDEODRIVER=x11 timeout -k 5 105 '" CORVEX_SOURCE_DIR "/tools/with-xvfb' -s '-screen 0 1024x768x24' '" +
                    selfPath() + "' --gtest_filter='" + filter + "' 2>&1";
  return runCommand(cmd, &output);
}

// Has to be the first statement of a test. In the parent it runs the child, reports its result and
// returns from the test, which only a macro can do; the rest of the body runs in the child alone.
#define RUN_IN_OWN_X_SERVER()                                           \
  do {                                                                  \
    if (!inXChild()) {                                                  \
      std::string childOutput;                                          \
      int rc = runCurrentTestUnderXvfb(childOutput);                    \
      CORVEX_NEEDS_TOOL(rc != -1, "Xvfb, xdotool or xclip missing");  \
      EXPECT_EQ(rc, 0) << childOutput;                                  \
      return;                                                           \
    }                                                                   \
  } while (0)

// A plain object made in the test body, after RUN_IN_OWN_X_SERVER, and not a gtest fixture, whose
// SetUp would also run in the parent with no server of its own.
struct X11Fixture {
  ConsoleCapture console;
  RecordingGame game;
  SDL_Window* window = nullptr;
  std::string xid;

  bool open() {
    if (!LinuxWindow::initVideo()) return false;
    Input::init();
    LinuxInput::loadKeyboardLayout("us");
    Platform::setWindowTitle("Corvex X11 Test");
    window = LinuxWindow::create(640, 480, false);
    if (!window) return false;
    Platform::setWindowCreated(true);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the version filled in by the caller and fails without it.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    xid = std::to_string(static_cast<unsigned long>(info.info.x11.window));
    // A condition that is never true makes this a fixed 200 ms of pumping; the false it returns is
    // ignored.
    pumpUntil([] { return false; }, 200);  // let the window map
    return true;
  }
  // Also runs when open() failed part way. The members are destroyed after this body, so game and
  // console still exist during the shutdown.
  ~X11Fixture() {
    Input::destroy();
    LinuxWindow::shutdownVideo();
    Platform::setWindowCreated(false);
  }
  // Pumps as the main loop does until `done` or the time runs out.
  bool pumpUntil(const std::function<bool()>& done, int ms = 60000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      bool quit = false;
      LinuxEvents::pump(LinuxEvents::kPumpLimit, quit);
      if (done()) return true;
      SDL_Delay(5);
    }
    return done();
  }
  bool focus() {
    if (runCommand("xdotool windowfocus --sync " + xid) != 0) return false;
    // xdotool returns once the server has moved the focus; the engine learns of it only by pumping
    // the event, so both of its own flags are awaited.
    return pumpUntil([] { return LinuxInput::isWindowActive() && !Platform::isWindowInactive(); });
  }
};

TEST(X11Window, CarriesItsTitleAndTakesNewOnes) {
  RUN_IN_OWN_X_SERVER();
  X11Fixture x;
  ASSERT_TRUE(x.open()) << SDL_GetError();
  EXPECT_EQ(SDL_GetWindowFlags(x.window) & SDL_WINDOW_OPENGL, Uint32(SDL_WINDOW_OPENGL));
  std::string name;
  ASSERT_EQ(runCommand("xdotool getwindowname " + x.xid, &name), 0);
  EXPECT_EQ(name, "Corvex X11 Test\n");
  name.clear();

  Platform::setWindowTitle("");  // ignored
  Platform::setWindowTitle("Skidlark \xE2\x9C\x93");
  x.pumpUntil([] { return false; }, 100);
  ASSERT_EQ(runCommand("xdotool getwindowname " + x.xid, &name), 0);
  EXPECT_EQ(name, "Skidlark \xE2\x9C\x93\n");
}

TEST(X11Window, ResizeSetsWindowedRes) {
  RUN_IN_OWN_X_SERVER();
  X11Fixture x;
  ASSERT_TRUE(x.open()) << SDL_GetError();
  // --sync waits for the server only. The engine takes in the new size while pumping, so the size
  // is read after the preference has changed.
  ASSERT_EQ(runCommand("xdotool windowsize --sync " + x.xid + " 800 600"), 0);
  EXPECT_TRUE(x.pumpUntil([] { return strcmp(Con::getVariable("$pref::Video::windowedRes"), "800 600 16") == 0; }))
      << Con::getVariable("$pref::Video::windowedRes");
  S32 w = 0, h = 0;
  Platform::getWindowSize(w, h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST(X11Window, KeyPressesArriveAsInputEvents) {
  RUN_IN_OWN_X_SERVER();
  X11Fixture x;
  ASSERT_TRUE(x.open()) << SDL_GetError();
  ASSERT_TRUE(x.focus());
  LinuxEvents::platformProcess();
  EXPECT_FALSE(Platform::isInBackground());
  // Drops anything posted while the window took the focus, so the counts below start at zero.
  x.game.clear();
  // Six presses, as shift+a counts as two keys, and twelve events with the releases.
  ASSERT_EQ(runCommand("xdotool key --delay 30 shift+a Return KP_Enter minus b"), 0);
  auto makes = [&] {
    std::vector<InputEvent> out;
    for (const InputEvent& e : x.game.inputs)
      if (e.action == SI_MAKE) out.push_back(e);
    return out;
  };
  ASSERT_TRUE(x.pumpUntil([&] { return makes().size() >= 6 && x.game.inputs.size() >= 12; }))
      << "got " << x.game.inputs.size() << " events";

  // The shift press itself carries no modifier, the A after it does. Both Enter keys give '\r' and
  // differ only in their code.
  struct Expect {
    U16 code;
    U16 ascii;
    U8 modifier;
  } expect[] = {
      {KEY_LSHIFT, 0, 0}, {KEY_A, 'A', SI_LSHIFT}, {KEY_RETURN, '\r', 0},
      {KEY_NUMPADENTER, '\r', 0}, {KEY_MINUS, '-', 0}, {KEY_B, 'b', 0},
  };
  std::vector<InputEvent> m = makes();
  // Asserted, because the loop indexes expect by the position in m.
  ASSERT_EQ(m.size(), std::size(expect));
  for (size_t i = 0; i < m.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m[i].deviceType, KeyboardDeviceType);
    EXPECT_EQ(m[i].objType, SI_KEY);
    EXPECT_EQ(m[i].objInst, expect[i].code);
    EXPECT_EQ(m[i].ascii, expect[i].ascii);
    EXPECT_EQ(m[i].modifier, expect[i].modifier);
    EXPECT_EQ(m[i].fValue, 1.0f);
  }
  // Every press has its release, and the input method's copy of each typed
  // character was dropped.
  size_t breaks = 0;
  for (const InputEvent& e : x.game.inputs) {
    if (e.action == SI_BREAK) {
      ++breaks;
      EXPECT_EQ(e.fValue, 0.0f);
    }
    // A character sent on by the input method would come without a key code.
    EXPECT_NE(e.objInst, KEY_NULL) << "character " << e.ascii << " arrived twice";
  }
  EXPECT_EQ(breaks, std::size(expect));

  // A key from another process ends the pacing wait early.
  x.game.clear();
  // The delay lets the wait begin before the key arrives. A wait under 15 seconds then shows that
  // the key ended it and not the limit of 30.
  std::thread typist([] { runCommand("sleep 0.3; xdotool key c"); });
  auto start = std::chrono::steady_clock::now();
  LinuxEvents::waitForInput(30000);
  auto waited = std::chrono::steady_clock::now() - start;
  // Joined before any check, as destroying a thread that is still joinable ends the program.
  typist.join();
  EXPECT_LT(waited, std::chrono::seconds(15));
  EXPECT_TRUE(x.pumpUntil([&] { return !x.game.inputs.empty(); }));
  EXPECT_EQ(x.game.inputs.front().objInst, KEY_C);
}

TEST(X11Clipboard, RoundTripsWithXclip) {
  RUN_IN_OWN_X_SERVER();
  X11Fixture x;
  ASSERT_TRUE(x.open()) << SDL_GetError();
  std::string dir = corvex::test::makeTempDir("clip");
  const char* text = "Skid \xE2\x9C\x93 lark";
  // The engine now owns the selection and has to answer xclip itself. xclip therefore runs in the
  // background with its streams redirected, so runCommand returns and the pump below can serve it;
  // the done file marks its end.
  ASSERT_TRUE(Platform::setClipboard(text));
  // xclip asks the engine, which answers from its own pump.
  ASSERT_EQ(runCommand("(timeout 60 xclip -selection clipboard -o -t UTF8_STRING > '" + dir + "/out'; touch '" + dir + "/done') </dev/null >/dev/null 2>&1 &"), 0);
  EXPECT_TRUE(x.pumpUntil([&] { return access((dir + "/done").c_str(), F_OK) == 0; }));
  EXPECT_EQ(corvex::test::readFile(dir + "/out"), text);

  // The octal \303\274 is the byte pair C3 BC compared below.
  ASSERT_EQ(runCommand("printf 'from xclip \\303\\274' | xclip -selection clipboard -i >/dev/null 2>&1"), 0);
  // xclip takes the selection from a child it forks: wait (bounded) until it owns it.
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (got != "from xclip \xC3\xBC" && std::chrono::steady_clock::now() < until) {
    const char* now = Platform::getClipboard();
    got = now ? now : "";
    if (got != "from xclip \xC3\xBC") std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(got, "from xclip \xC3\xBC");
  corvex::test::removeTree(dir);
}

}  // namespace
