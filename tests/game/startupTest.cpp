// Start-up, the root script, the main loop and shutdown of the application
// object.
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "console/console.h"
#include "game/gameFakes.h"

using namespace corvex::test;

namespace {

// These tables hold the step names in the order the tests expect them to run. Each name is paired
// by index with a recorder that writes it to the call log, and the recorders replace the engine's
// steps, so a test can compare the whole log against the same tables. Moving an entry therefore
// changes both what is installed and what is expected. The 16 library names come first and the 3
// game names follow them as indices 16 to 18.
const char* const kLibraryInit[] = {
    "assert", "stringTable", "console", "sim", "network", "masterServerAddress", "frameAllocator",
    "textureManager", "resourceManager", "pacingPrefs", "netStringTable", "telnetConsole",
    "telnetDebugger", "processor", "math", "platform"};
const char* const kGameInit[] = {"variables", "globalActionMap", "resourcePaths"};
// Shutdown has an order of its own and is not the start-up list reversed: "network" comes last,
// after "assert", and "resourcePurge" has no start-up counterpart.
const char* const kShutdown[] = {
    "resourcePurge", "telnetDebugger", "telnetConsole", "sim", "platform", "netStringTable", "console",
    "resourceManager", "textureManager", "stringTable", "frameAllocator", "assert", "network"};
const char* const kLoop[] = {"journal", "network", "platform", "telnetConsole", "telnetDebugger"};

// The script hooks set in SetUp are lambdas without captures, so the fake variable store has to be
// reachable without an object. It lives as long as the process, hence the clearing before each
// test.
std::map<std::string, std::string>& vars() {
  static std::map<std::string, std::string> v;
  return v;
}
bool gHasOnPreExit = false;
// Names the init step that is to report failure. Its recorder logs before it returns false, so the
// failing step still shows in the log.
std::string gFailStep;

// The index is a template argument so that each step gets a plain function of its own that knows
// its name without captured state. Index 4 gives "network"; index 17 is past the library table and
// gives kGameInit[1], "globalActionMap".
template <int I>
bool recordInit() {
  const char* name = I < 16 ? kLibraryInit[I] : kGameInit[I - 16];
  logCall(std::string("init ") + name);
  return gFailStep != name;
}
template <int I>
void recordShutdown() {
  logCall(std::string("shutdown ") + kShutdown[I]);
}
template <int I>
void recordLoop() {
  logCall(std::string("loop ") + kLoop[I]);
  // Index 2 is "platform" in kLoop, so this number has to follow if that table is reordered.
  if (I == 2) Platform::process();  // keep the platform step's own work
}

// The comma fold expands to one setInit call per index, from left to right, pairing each name with
// the recorder built for the same index.
template <int... I>
void installInit(std::integer_sequence<int, I...>) {
  (GameSteps::setInit(I < 16 ? kLibraryInit[I] : kGameInit[I - 16], recordInit<I>), ...);
}
template <int... I>
void installShutdown(std::integer_sequence<int, I...>) {
  (GameSteps::setShutdown(kShutdown[I], recordShutdown<I>), ...);
}
template <int... I>
void installLoop(std::integer_sequence<int, I...>) {
  (GameSteps::setLoopStep(kLoop[I], recordLoop<I>), ...);
}

class Startup : public GameFixture {
 protected:
  std::string root;

  // The base SetUp comes first because the hooks below are set on its game object. The sequence
  // lengths 19, 13 and 5 must equal the table sizes: a shorter one would leave a real step
  // installed, a longer one would index past the table.
  void SetUp() override {
    GameFixture::SetUp();
    vars().clear();
    gHasOnPreExit = false;
    gFailStep.clear();
    installInit(std::make_integer_sequence<int, 19>());
    installShutdown(std::make_integer_sequence<int, 13>());
    installLoop(std::make_integer_sequence<int, 5>());
    TestGame& h = *game;
    h.setVariable = [](const char* n, const char* v) { vars()[n] = v; };
    // An unset variable reads as an empty string, never null. The pointer returned for a set one
    // belongs to the map entry and holds only until that entry is changed or cleared.
    h.getVariable = [](const char* n) {
      auto it = vars().find(n);
      return it == vars().end() ? "" : it->second.c_str();
    };
    h.isFunction = [](const char* n) { return std::string(n) == "onPreExit" && gHasOnPreExit; };
    h.callFunction = [](const char* n) { logCall(std::string("call ") + n); };
    // Logs file name and text together, so a test can tell which script ran even when two folders
    // both hold a main.cs.
    h.evaluate = [](const char* text, const char* file) {
      logCall(std::string("evaluate ") + file + " [" + text + "]");
    };
    h.setMainDir = [](const char* dir) { vars()["mainDirectory"] = dir; };
    root = makeTempDir("startup");
    // The tests name scripts and projects relative to the current folder, so each one begins
    // inside its own empty tree.
    ASSERT_EQ(chdir(root.c_str()), 0);
  }
  void TearDown() override {
    GameFixture::TearDown();
    removeTree(root);
  }

  // Takes the list by value because it appends the closing null that argv needs; the caller's list
  // keeps its size. The count leaves the null out: {"exe", "game.cs"} becomes three pointers with
  // a count of 2.
  bool start(std::vector<const char*> args) {
    args.push_back(nullptr);
    return game->mainInitialize(S32(args.size() - 1), args.data());
  }
  static std::vector<std::string> prefixed(const char* prefix, const char* const* names, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i) out.push_back(std::string(prefix) + names[i]);
    return out;
  }
  static std::string cwd() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? buf : "";
  }
};

}  // namespace

TEST_F(Startup, RunsLibraryAndGameStepsInOrderThenTheRootScript) {
  writeFile(root + "/main.cs", "echo(1);");
  // Ticks are switched off first, so that finding them on after start-up shows that start-up
  // itself enabled them.
  game->setProcessTicks(false);
  ASSERT_TRUE(start({"/usr/bin/skidlark"}));

  std::vector<std::string> expect = prefixed("init ", kLibraryInit, 16);
  for (auto& s : prefixed("init ", kGameInit, 3)) expect.push_back(s);
  expect.push_back("evaluate main.cs [echo(1);]");
  EXPECT_EQ(callLog(), expect);
  EXPECT_TRUE(game->isProcessingTicks());
  EXPECT_EQ(std::string(game->getRootScriptPath()), root + "/main.cs");
  EXPECT_EQ(vars()["mainDirectory"], root);

  EXPECT_EQ(vars()["$GameProject::argc"], "1");
  EXPECT_EQ(vars()["$GameProject::argv0"], "/usr/bin/skidlark");
  // Variables are text, so the masks are compared in decimal. Each is a single bit: 64 is 1 << 6,
  // 1024 is 1 << 10 and 2097152 is 1 << 21.
  EXPECT_EQ(vars()["$TypeMasks::StaticObjectType"], "1");
  EXPECT_EQ(vars()["$TypeMasks::MarkerObjectType"], "64");
  EXPECT_EQ(vars()["$TypeMasks::GameBaseObjectType"], "1024");
  EXPECT_EQ(vars()["$TypeMasks::DamagableItemObjectType"], "2097152");
  EXPECT_EQ(vars()["$MROk"], "1");
  EXPECT_EQ(vars()["$MRDontSave"], "4");

  // Shutdown: ticks off, exit callbacks, then the libraries in their order.
  callLog().clear();
  // The fake isFunction answers yes for onPreExit alone, and only while this is set. It denies
  // onExit, yet the log expects that call, so shutdown makes it without depending on the answer.
  gHasOnPreExit = true;
  game->mainShutdown();
  expect = {"call onPreExit", "call onExit"};
  for (auto& s : prefixed("shutdown ", kShutdown, 13)) expect.push_back(s);
  EXPECT_EQ(callLog(), expect);
  EXPECT_FALSE(game->isProcessingTicks());
}

TEST_F(Startup, NetworkFailureStopsLibraryStartUp) {
  // The root script exists, so the failure can come only from the network step. The log must end
  // at that step: no later init, no script and no shutdown step.
  writeFile(root + "/main.cs", "");
  gFailStep = "network";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(start({"skidlark"}));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Network Error : Unable to initialize the network... aborting."), std::string::npos);
  EXPECT_EQ(callLog(), (std::vector<std::string>{"init assert", "init stringTable", "init console",
                                                 "init sim", "init network"}));
}

TEST_F(Startup, MissingRootScriptFailsAndShutsDown) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(start({"skidlark"}));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            " Error : Failed to open \"main.cs\".\n"
            "\nApplication failed to start! Make sure your resources are in the correct place.\n");
  // The last 14 entries are one exit callback and the 13 shutdown steps; the init calls logged
  // before them are left out.
  std::vector<std::string> tail(callLog().end() - 14, callLog().end());
  std::vector<std::string> expect = {"call onExit"};  // onPreExit is not defined
  for (auto& s : prefixed("shutdown ", kShutdown, 13)) expect.push_back(s);
  EXPECT_EQ(tail, expect);
}

TEST_F(Startup, ParseErrorInTheRootScriptFails) {
  writeFile(root + "/main.cs", "}{");
  // The fake evaluator parses nothing. It reports the error as start-up looks for it, through
  // $ScriptErrorHash, so the file's text plays no part in the outcome.
  game->evaluate = [](const char*, const char*) { vars()["$ScriptErrorHash"] = "1234"; };
  testing::internal::CaptureStdout();
  EXPECT_FALSE(start({"skidlark"}));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Quitting as an error occurred parsing the root script 'main.cs'."), std::string::npos);
  EXPECT_NE(out.find("Application failed to start!"), std::string::npos);
}

TEST_F(Startup, ChoosesTheRootScriptFromTheArguments) {
  mkdir((root + "/proj").c_str(), 0700);
  mkdir((root + "/dirscript").c_str(), 0700);
  // Every script has different text, so the logged text shows which file was read and from which
  // folder.
  writeFile(root + "/main.cs", "top");
  writeFile(root + "/game.cs", "game");
  writeFile(root + "/proj/main.cs", "projmain");
  writeFile(root + "/proj/start.cs", "projstart");

  struct Case {
    std::vector<const char*> args;
    const char* evaluated;  // null: start-up fails
    const char* folder;     // current folder afterwards, under root
  };
  // A script that is missing or is a folder falls back to main.cs, while a project folder that
  // does not exist makes start-up fail. The upper-case row shows that the option ignores case.
  const Case cases[] = {
      {{"exe"}, "evaluate main.cs [top]", ""},
      {{"exe", "game.cs"}, "evaluate game.cs [game]", ""},
      {{"exe", "missing.cs"}, "evaluate main.cs [top]", ""},
      {{"exe", ""}, "evaluate main.cs [top]", ""},
      {{"exe", "dirscript"}, "evaluate main.cs [top]", ""},           // a folder is no script
      {{"exe", "-project"}, "evaluate main.cs [top]", ""},            // alone it is no option
      {{"exe", "-PROJECT", "proj", "start.cs"}, "evaluate start.cs [projstart]", "/proj"},
      {{"exe", "-project", "proj"}, "evaluate main.cs [projmain]", "/proj"},
      {{"exe", "-project", root.c_str(), "game.cs"}, "evaluate game.cs [game]", ""},  // full path
      {{"exe", "-project", "nowhere", "x.cs"}, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The current folder belongs to the process, and a project case leaves it in proj. Without the
    // reset the next relative "proj" would be looked up inside proj.
    ASSERT_EQ(chdir(root.c_str()), 0);
    callLog().clear();
    // Without this, argv1 from an earlier case could linger and spoil the check of a case that
    // passes the program name alone.
    vars().clear();
    testing::internal::CaptureStdout();
    bool ok = start(c.args);
    std::string out = testing::internal::GetCapturedStdout();
    std::string label = std::to_string(c.args.size()) + " args, last \"" + c.args.back() + "\"";
    if (!c.evaluated) {
      EXPECT_FALSE(ok) << label;
      EXPECT_NE(out.find("Application failed to start!"), std::string::npos) << label;
      continue;
    }
    EXPECT_TRUE(ok) << label << "\n" << out;
    // Searches the log instead of comparing all of it, because the init steps are recorded there
    // too.
    EXPECT_NE(std::find(callLog().begin(), callLog().end(), c.evaluated), callLog().end()) << label;
    EXPECT_EQ(cwd(), root + c.folder) << label;
    // The variables keep the whole command line, "-project" included.
    EXPECT_EQ(vars()["$GameProject::argc"], std::to_string(c.args.size())) << label;
    EXPECT_EQ(vars()["$GameProject::argv1"], c.args.size() > 1 ? c.args[1] : "") << label;
  }

  // A folder named main.cs cannot be read as the root script.
  removeTree(root + "/main.cs");
  mkdir((root + "/main.cs").c_str(), 0700);
  ASSERT_EQ(chdir(root.c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(start({"exe"}));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to open \"main.cs\"."), std::string::npos);
}

// An empty file must count as read, unlike one that cannot be opened: the evaluator is still
// called, with empty text.
TEST_F(Startup, EmptyRootScriptStillRuns) {
  writeFile(root + "/main.cs", "");
  EXPECT_TRUE(start({"exe"}));
  EXPECT_EQ(callLog().back(), "evaluate main.cs []");
}

TEST_F(Startup, MainLoopRunsItsStepsUntilAQuitWithNoWindow) {
  writeFile(root + "/main.cs", "");
  ASSERT_TRUE(start({"exe"}));
  Pref::timeManagerProcessInterval = 16;
  game->advanceTicks = [](U32 ms) {
    logCall("ticks " + std::to_string(ms));
    return true;
  };

  // Each pass takes 5 ms of work before pacing; the third asks to quit.
  static int passes;
  // The replacement step below captures nothing, so it reaches the counter and the clock through
  // statics. They outlive the test and are set afresh on each run.
  static TestClock* passClock;
  passes = 0;
  passClock = &clock.clock;
  // This replaces the recorder for "journal", so it has to log the step itself to keep the
  // expected sequence complete.
  GameSteps::setLoopStep("journal", [] {
    logCall("loop journal");
    passClock->advanceMs(5);
    if (++passes == 3) Platform::postQuitMessage(0);
  });
  callLog().clear();
  // The guard allows at most nine passes, so a lost quit fails the checks below instead of hanging
  // the run.
  int guard = 0;
  while (game->isRunning() && ++guard < 10) game->mainLoop();
  Pref::timeManagerProcessInterval = 0;

  EXPECT_EQ(passes, 3);
  EXPECT_FALSE(game->isRunning());
  // Every pass runs the loop steps in order, waits out the interval, then
  // dispatches; the time event behind the quit is dropped.
  std::vector<std::string> onePass = {"loop journal", "loop network", "loop platform",
                                      "loop telnetConsole", "loop telnetDebugger"};
  std::vector<std::string> expect;
  for (int p = 0; p < 3; ++p) {
    for (auto& s : onePass) expect.push_back(s);
    // The quit is posted in the first step of the third pass. The other four steps of that pass
    // still run, but no frame follows them.
    if (p < 2) {
      for (const char* s : {"server 16", "processServer", "sim 16", "ticks 16", "client 16",
                            "processClient", "checkTimeouts"})
        expect.push_back(s);
    }
  }
  // The audio gate opens once 125 ms have passed: not within 48 ms.
  EXPECT_EQ(callLog(), expect);
  // Each pass has used 5 of its 16 ms and waits for the other 11, the quitting pass included. Only
  // two frames are dispatched, so virtual time ends at 2 x 16 = 32 ms.
  EXPECT_EQ(clock.clock.waits, (std::vector<U32>{11, 11, 11}));
  EXPECT_EQ(Platform::getVirtualMilliseconds(), 32u);
}

TEST_F(Startup, InputThatEndsTheWaitIsReadInTheSamePass) {
  writeFile(root + "/main.cs", "");
  ASSERT_TRUE(start({"exe"}));
  Pref::timeManagerProcessInterval = 16;
  game->advanceTicks = [](U32) { return true; };
  Platform::getFrameTimer().getElapsedMs();
  Platform::getFrameTimer().advance();
  // The pass that waits out its interval logs 5 steps and 6 frame calls. The woken one logs 4
  // more, the input steps repeated without "journal", and its frame still covers 16 ms.
  for (bool woken : {false, true}) {
    SCOPED_TRACE(woken ? "woken by input" : "waited out");
    clock.clock.inputWakes = woken;
    callLog().clear();
    game->mainLoop();
    std::vector<std::string> expect = {"loop journal", "loop network", "loop platform", "loop telnetConsole",
                                       "loop telnetDebugger"};
    // Input read again (no journal event replayed twice), then the frame.
    if (woken) {
      // Copied before the insert, since a vector must not be given a range of its own elements to
      // insert.
      const std::vector<std::string> input(expect.begin() + 1, expect.end());
      expect.insert(expect.end(), input.begin(), input.end());
    }
    for (const char* frame : {"server 16", "processServer", "sim 16", "client 16", "processClient", "checkTimeouts"})
      expect.push_back(frame);
    EXPECT_EQ(callLog(), expect);
  }
  clock.clock.inputWakes = false;
  Pref::timeManagerProcessInterval = 0;
}

// Uses the base fixture because Startup would replace the real steps with recorders, and here
// their actual effects are checked. Values set through the console must show up in the C++
// variables, which proves the binding and the conversion from text.
TEST_F(GameFixture, DefaultStepsBindTheEngineVariablesAndTheConsoleWindow) {
  ASSERT_TRUE(GameSteps::initLibraries());
  ASSERT_TRUE(GameSteps::initGameStep("variables"));
  Con::setVariable("timeScale", "0.5");
  Con::setVariable("timeAdvance", "40");
  Con::setVariable("frameSkip", "3");
  Con::setVariable("Pref::timeManagerProcessInterval", "16");
  EXPECT_EQ(timeScale, 0.5f);
  EXPECT_EQ(timeAdvance, 40);
  EXPECT_EQ(frameSkip, 3u);
  EXPECT_EQ(Pref::timeManagerProcessInterval, 16);
  EXPECT_STREQ(Con::getVariable("Pref::backgroundSleepTime"), "200");
  EXPECT_STREQ(Con::getVariable("$platform"), "linux");
  Pref::timeManagerProcessInterval = 0;

  // A line typed in the console window arrives as a console event.
  Con::postConsoleLine("echo(1);");
  EXPECT_EQ(game->getQueuedEventCount(), 1u);
  game->clearEventQueue();
}
