/*
 * Lets a test drive the application object with events and read back which services it called,
 * with what values and in what order. The fakes override the virtual methods of the process lists,
 * network, canvas and game connection, and each logged call adds one line of text to a single
 * shared log. TestGame does the same for calls that go through DefaultGame's own virtual methods,
 * by way of optional hooks. GameFixture points the engine's globals at the fakes before it creates
 * the game, and destroys the game before it puts the globals back.
 */
#pragma once
// Recording stand-ins for the services the application object drives, and a
// fixture that installs them around a fresh DefaultGame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/defaultGame.h"
#include "sim/gameConnection.h"
#include "game/gameSteps.h"
#include "sim/processList.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"
#include "platform/testClock.h"
#include "sim/netInterface.h"
#include "testUtil.h"

namespace corvex::test {

// Every call of every fake lands here, in order.
inline std::vector<std::string>& callLog() {
  // Being local to an inline function, this is one log for all the source files that include the
  // header. It outlives a test, so SetUp clears it.
  static std::vector<std::string> log;
  return log;
}
inline void logCall(const std::string& s) { callLog().push_back(s); }

// Both advance methods write the same text, such as "server 32", so a line tells which list was
// advanced but not through which method. The name is kept as a pointer and must outlive the list.
struct FakeProcessList : ProcessList {
  const char* name;
  // What both advance methods return; a test sets it to false to play a list that did not tick.
  bool ticks = true;
  explicit FakeProcessList(const char* n) : name(n) {}
  bool advanceServerTime(U32 ms) override {
    logCall(std::string(name) + " " + std::to_string(ms));
    return ticks;
  }
  bool advanceClientTime(U32 ms) override {
    logCall(std::string(name) + " " + std::to_string(ms));
    return ticks;
  }
};

struct FakeNet : NetInterface {
  void processPacketReceiveEvent(const PacketReceiveEvent& e) override {
    logCall("packet " + std::to_string(e.dataSize()));
  }
  void processServer() override { logCall("processServer"); }
  void processClient() override { logCall("processClient"); }
  void checkTimeouts() override { logCall("checkTimeouts"); }
};

struct FakeCanvas : GuiCanvas {
  // The answer to processInputEvent: true plays a canvas that uses up the event, false one that
  // leaves it to others.
  bool consumeInput = false;
  std::vector<bool> preRenderOnly;  // one per renderFrame
  void renderFrame(bool pre, bool swap) override {
    preRenderOnly.push_back(pre);
    logCall(std::string("render") + (pre ? " pre" : "") + (swap ? " swap" : ""));
  }
  bool processInputEvent(const InputEvent&) override {
    logCall("canvas input");
    return consumeInput;
  }
  void processMouseMoveEvent(const MouseMoveEvent& e) override {
    logCall("canvas move " + std::to_string(e.xPos) + "," + std::to_string(e.yPos));
  }
  void processScreenTouchEvent(const ScreenTouchEvent&) override { logCall("canvas touch"); }
  void resetUpdateRegions() override { logCall("resetUpdateRegions"); }
};

struct FakeGameConnection : GameConnection {
  void updateLagIcon() override { logCall("lagIcon"); }
};

// A connection to the server that is not a game connection.
struct FakePlainConnection : NetConnection {};

// The application object with each engine service replaceable: a set fake
// runs instead of the real call.
struct TestGame : DefaultGame {
  std::function<void(const char*, const char*)> setVariable;
  std::function<const char*(const char*)> getVariable;
  std::function<bool(const char*)> isFunction;
  std::function<void(const char*)> callFunction;
  std::function<void(const char*, const char*)> evaluate;
  std::function<void(const char*)> setMainDir;
  std::function<void(const char*)> postCommand;
  std::function<bool(const InputEvent&)> actionMaps;
  std::function<void(U32)> advanceSim;
  std::function<bool(U32)> advanceTicks;
  std::function<void(U32)> audio;

 protected:
  void setScriptVariable(const char* n, const char* v) override {
    // An empty std::function tests as false, so a hook that is not set falls through to the real
    // method; the overrides below work alike.
    setVariable ? setVariable(n, v) : DefaultGame::setScriptVariable(n, v);
  }
  const char* getScriptVariable(const char* n) override {
    // The hook returns a bare pointer, so the text must outlive the call: a literal will do, the
    // c_str() of a local string will not.
    return getVariable ? getVariable(n) : DefaultGame::getScriptVariable(n);
  }
  bool isScriptFunction(const char* n) override { return isFunction ? isFunction(n) : DefaultGame::isScriptFunction(n); }
  void callScriptFunction(const char* n) override { callFunction ? callFunction(n) : DefaultGame::callScriptFunction(n); }
  void evaluateRootScript(const char* t, const char* f) override {
    evaluate ? evaluate(t, f) : DefaultGame::evaluateRootScript(t, f);
  }
  void setMainDirectory(const char* p) override { setMainDir ? setMainDir(p) : DefaultGame::setMainDirectory(p); }
  void postConsoleCommand(const char* t) override { postCommand ? postCommand(t) : DefaultGame::postConsoleCommand(t); }
  bool processActionMaps(const InputEvent& e) override {
    return actionMaps ? actionMaps(e) : DefaultGame::processActionMaps(e);
  }
  void advanceSimulation(U32 ms) override { advanceSim ? advanceSim(ms) : DefaultGame::advanceSimulation(ms); }
  bool advanceTickables(U32 ms) override { return advanceTicks ? advanceTicks(ms) : DefaultGame::advanceTickables(ms); }
  void updateAudio(U32 ms) override { audio ? audio(ms) : DefaultGame::updateAudio(ms); }
};

// Installs the fakes, a test clock and no-op library steps around a fresh
// application object; everything is put back afterwards.
class GameFixture : public ::testing::Test {
 protected:
  ScopedTestClock clock;
  FakeProcessList server{"server"};
  FakeProcessList client{"client"};
  FakeNet net;
  FakeCanvas canvas;
  FakeGameConnection connection;
  std::unique_ptr<TestGame> game;
  std::string startDir;

  void SetUp() override {
    char buf[4096];
    startDir = getcwd(buf, sizeof buf) ? buf : "/";
    callLog().clear();
    GameSteps::resetDefaults();
    // The test binary owns the string table.
    GameSteps::setInit("stringTable", [] { return true; });
    GameSteps::setShutdown("stringTable", [] {});
    gServerProcessList = &server;
    gClientProcessList = &client;
    GNet = &net;
    // The fake canvas and connection are not installed here. A test that needs them sets Canvas or
    // the connection to the server itself; the others run without.
    Canvas = nullptr;
    NetConnection::setConnectionToServer(nullptr);
    timeScale = 1.0f;
    timeAdvance = 0;
    frameSkip = 0;
    Platform::resetVirtualMilliseconds();

    game = std::make_unique<TestGame>();
    // These three hooks are set for every test, so simulation, tickables and audio are only
    // logged. The remaining hooks stay empty and reach the real methods until a test sets them.
    game->advanceSim = [](U32 ms) { logCall("sim " + std::to_string(ms)); };
    game->advanceTicks = [](U32 ms) {
      logCall("ticks " + std::to_string(ms));
      return true;
    };
    game->audio = [](U32 ms) { logCall("audio " + std::to_string(ms)); };
  }

  void TearDown() override {
    // The game goes first, while the globals still point at the fakes, so whatever its destructor
    // reaches is still in place.
    game.reset();
    GameSteps::resetDefaults();
    gServerProcessList = savedServer;
    gClientProcessList = savedClient;
    GNet = savedNet;
    Canvas = nullptr;
    NetConnection::setConnectionToServer(nullptr);
    timeScale = 1.0f;
    timeAdvance = 0;
    frameSkip = 0;
    Platform::resetVirtualMilliseconds();
    // The working directory belongs to the whole process, so a game that changed it would
    // otherwise affect later tests.
    if (chdir(startDir.c_str()) != 0) ADD_FAILURE() << "cannot return to " << startDir;
  }

  void postTime(U32 ms) {
    TimeEvent e;
    e.elapsedTime = ms;
    game->postEvent(e);
  }

 private:
  // These initialisers run when the fixture is constructed, before SetUp replaces the globals, so
  // they hold the values to restore.
  ProcessList* savedServer = gServerProcessList;
  ProcessList* savedClient = gClientProcessList;
  NetInterface* savedNet = GNet;
};

}  // namespace corvex::test
