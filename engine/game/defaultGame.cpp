#include "game/defaultGame.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <strings.h>

#include "audio/audio.h"
#include "console/console.h"
#include "console/simEvents.h"
#include "core/wholeFile.h"
#include "sim/gameConnection.h"
#include "game/gameSteps.h"
#include "game/net/tcpObject.h"
#include "sim/processList.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformWindow.h"
#include "qgl/textureManager.h"
#include "sim/actionMap.h"
#include "sim/netInterface.h"

F32 timeScale = 1.0f;
S32 timeAdvance = 0;
U32 frameSkip = 0;
StringTableEntry MasterServerAddress = "";

// The one application object, ready before the entry point runs.
DefaultGame GameObject;

namespace {

struct TypeMask {
  const char* name;
  S32 value;
};
// Bits 128 and 256 have no name.
const TypeMask kTypeMasks[] = {
    {"$TypeMasks::StaticObjectType", 1},
    {"$TypeMasks::EnvironmentObjectType", 2},
    {"$TypeMasks::TerrainObjectType", 4},
    {"$TypeMasks::InteriorObjectType", 8},
    {"$TypeMasks::WaterObjectType", 16},
    {"$TypeMasks::TriggerObjectType", 32},
    {"$TypeMasks::MarkerObjectType", 64},
    {"$TypeMasks::GameBaseObjectType", 1024},
    {"$TypeMasks::NetKartObjectType", 2048},
    {"$TypeMasks::CameraObjectType", 4096},
    {"$TypeMasks::StaticShapeObjectType", 8192},
    {"$TypeMasks::PlayerObjectType", 16384},
    {"$TypeMasks::ItemObjectType", 32768},
    {"$TypeMasks::VehicleObjectType", 65536},
    {"$TypeMasks::VehicleBlockerObjectType", 131072},
    {"$TypeMasks::ProjectileObjectType", 262144},
    {"$TypeMasks::ExplosionObjectType", 524288},
    {"$TypeMasks::DebrisObjectType", 1048576},
    {"$TypeMasks::DamagableItemObjectType", 2097152},
    {"$MROk", 1},
    {"$MRCancel", 2},
    {"$MRRetry", 3},
    {"$MRDontSave", 4},
};

// Full form of `path` against the current folder, or "" when it does not fit
// `size` bytes or cannot be formed.
bool makeFullPath(const char* path, char* out, size_t size) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(path, ec);
  if (ec) return false;
  std::string s = p.lexically_normal().generic_string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s.size() + 1 > size) return false;
  memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

bool changeDirectory(const char* path) {
  std::error_code ec;
  std::filesystem::current_path(path, ec);
  return !ec;
}

bool isReadableFile(const char* path) {
  if (!path || !*path) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  fclose(f);
  return true;
}

}  // namespace

DefaultGame::DefaultGame() = default;

void DefaultGame::setScriptVariable(const char* name, const char* value) { Con::setVariable(name, value); }
const char* DefaultGame::getScriptVariable(const char* name) { return Con::getVariable(name); }
bool DefaultGame::isScriptFunction(const char* name) { return Con::isFunction(name); }
void DefaultGame::callScriptFunction(const char* name) { Con::executefGlobal(1, name); }
void DefaultGame::evaluateRootScript(const char* text, const char* fileName) { Con::evaluate(text, false, fileName); }
void DefaultGame::setMainDirectory(const char* path) { Platform::setMainDirectory(path); }
// The line runs at once: console events are handled on the main thread.
void DefaultGame::postConsoleCommand(const char* text) { Con::evaluate(text, false, nullptr); }
bool DefaultGame::processActionMaps(const InputEvent& event) { return ActionMap::dispatchEvent(event); }
void DefaultGame::advanceSimulation(U32 ms) { Sim::advanceTime(ms); }
bool DefaultGame::advanceTickables(U32 ms) { return ITickable::advanceTime(ms); }
// The update works from the real-time clock; the elapsed time is not needed.
void DefaultGame::updateAudio(U32) { alxUpdate(); }

void DefaultGame::setIntVariable(const char* name, S32 value) {
  char buf[16];
  snprintf(buf, sizeof buf, "%d", value);
  setScriptVariable(name, buf);
}

void DefaultGame::runExitCallbacks() {
  if (isScriptFunction("onPreExit")) callScriptFunction("onPreExit");
  callScriptFunction("onExit");
}

bool DefaultGame::mainInitialize(S32 argc, const char** argv) {
  if (!GameSteps::initLibraries()) return false;

  // The variables keep the whole command line, "-project" included.
  setIntVariable("$GameProject::argc", argc);
  for (S32 i = 0; i < argc; ++i) {
    char name[48];
    snprintf(name, sizeof name, "$GameProject::argv%d", i);
    setScriptVariable(name, argv[i] ? argv[i] : "");
  }

  if (initGame(argc, argv)) {
    setProcessTicks(true);
    return true;
  }

  printf("\nApplication failed to start! Make sure your resources are in the correct place.\n");
  fflush(stdout);
  runExitCallbacks();
  GameSteps::shutdownLibraries();
  return false;
}

bool DefaultGame::initGame(S32 argc, const char** argv) {
  if (!GameSteps::initGameStep("variables")) return false;
  for (const TypeMask& m : kTypeMasks) setIntVariable(m.name, m.value);
  if (!GameSteps::initGameStep("globalActionMap")) return false;

  if (argc > 2 && argv[1] && strcasecmp(argv[1], "-project") == 0) {
    char projectPath[1024];
    if (!makeFullPath(argv[2] ? argv[2] : "", projectPath, sizeof projectPath) ||
        !changeDirectory(projectPath)) {
      printf(" Error : Cannot use the project folder \"%s\".\n", argv[2] ? argv[2] : "");
      fflush(stdout);
      return false;
    }
    argv += 2;
    argc -= 2;
  }

  if (!GameSteps::initGameStep("resourcePaths")) return false;
  return runRootScript(argc, argv);
}

bool DefaultGame::runRootScript(S32 argc, const char** argv) {
  const char* script = "main.cs";
  if (argc > 1 && argv[1] && *argv[1] && isReadableFile(argv[1])) script = argv[1];

  WholeFile::Text text;
  bool refused = false;
  if (!isReadableFile(script) || !WholeFile::readFile(script, text, "Root script", refused, WholeFile::ScriptFile)) {
    if (refused) return false;
    char msg[1024];
    snprintf(msg, sizeof msg, "Failed to open \"%s\".", "main.cs");
    printf(" Error : %s\n", msg);
    fflush(stdout);
    return false;
  }

  if (!makeFullPath(script, mRootScript, sizeof mRootScript)) {
    printf(" Error : The root script path \"%s\" is too long.\n", script);
    fflush(stdout);
    return false;
  }
  char folder[1024];
  strcpy(folder, mRootScript);
  if (char* slash = strrchr(folder, '/')) {
    if (slash == folder) slash[1] = 0;  // the root folder keeps its "/"
    else *slash = 0;
  }
  setMainDirectory(folder);
  changeDirectory(folder);

  // The root script runs from the main folder, so it is known by its name
  // there: "./" then names what it names for any other script.
  const char* name = strrchr(mRootScript, '/');
  name = name && name[1] ? name + 1 : script;

  // A parse error shows only as a change of $ScriptErrorHash.
  S32 hashBefore = atoi(getScriptVariable("$ScriptErrorHash"));
  evaluateRootScript(text.c_str(), name);
  text = WholeFile::Text();
  S32 hashAfter = atoi(getScriptVariable("$ScriptErrorHash"));
  if (hashAfter != hashBefore) {
    printf("Quitting as an error occurred parsing the root script '%s'.\n", script);
    fflush(stdout);
    return false;
  }
  return true;
}

// With a shown window the buffer swap paces the frame. Without one (a script
// run, a dedicated server, a minimised window) nothing would, so the loop
// sleeps until the next simulation event is due, a connection is due to send,
// ping or retry a handshake, or, when anything ticks, the next 16 ms tick, at
// most 16 ms at a time; input, typed console lines and datagrams wake it
// sooner.
U32 DefaultGame::idleWaitMs() {
  if (Platform::isWindowShown()) return 0;
  U32 wait = Platform::IdleWaitMaxMs;
  U32 untilEvent = 0;
  if (Sim::getTimeToNextEvent(untilEvent) && untilEvent < wait) wait = untilEvent;
  // Connection times run on the virtual clock: scale them back to real time.
  U32 untilNet = GNet->getTimeUntilDue();
  if (untilNet < wait) {
    F32 scale = timeAdvance != 0 ? 1.0f : timeScale;
    U32 real = scale > 0.0f ? U32(F32(untilNet) / scale) : wait;
    if (real < wait) wait = real;
  }
  const ITickable::TickState& ticks = ITickable::getTickState();
  bool anyTicking = false;
  for (ITickable* t : ticks.list) anyTicking |= t->isProcessingTicks();
  if (anyTicking) {
    // Time past the last tick boundary starts the next tick.
    U32 untilTick = ticks.lastTick - ticks.lastTime + 1;
    if (untilTick < wait) wait = untilTick;
  }
  return wait;
}

void DefaultGame::mainLoop() {
  GameSteps::runLoopSteps();
  // What woke the wait (a datagram, a connection, a key) is read now and
  // handled in this pass, not after a further wait.
  if (Platform::waitForFrame(idleWaitMs())) GameSteps::runInputSteps();
  Platform::postTimeEvent();
  processEvents();
}

void DefaultGame::mainShutdown() {
  setProcessTicks(false);
  runExitCallbacks();
  GameSteps::shutdownLibraries();
  // Nothing in the program asks for a restart, so none is performed.
}

void DefaultGame::gameDeactivate(bool noRender) {
  if (noRender) {
    mRenderEnabled = false;
    TextureManager::setDrawingEnabled(false);
  }
}

void DefaultGame::gameReactivate() {
  mRenderEnabled = true;
  TextureManager::setDrawingEnabled(true);
  if (Canvas) Canvas->resetUpdateRegions();
}

void DefaultGame::textureKill() { TextureManager::killTextures(); }
void DefaultGame::textureResurrect() { TextureManager::resurrectTextures(); }

void DefaultGame::refreshWindow() {
  if (Canvas) Canvas->resetUpdateRegions();
}

void DefaultGame::processQuitEvent() { setRunning(false); }

U32 DefaultGame::computeElapsedTime(U32 eventMs) {
  // A negative advance would wrap into weeks of time: none instead.
  if (timeAdvance != 0) return timeAdvance > 0 ? U32(timeAdvance) : 0;
  U32 elapsed = eventMs > MaxFrameMs ? MaxFrameMs : eventMs;
  if (std::fabs(timeScale - 1.0f) >= 0.0001f) {
    F32 scaled = F32(elapsed) * timeScale;
    // Negative or absurd scales give no time rather than a wrapped count.
    elapsed = (scaled > 0.0f && scaled < 4294967040.0f) ? U32(scaled) : 0;
  }
  return elapsed;
}

void DefaultGame::processTimeEvent(const TimeEvent& event) {
  U32 elapsed = computeElapsedTime(event.elapsedTime);

  Platform::advanceTime(elapsed);

  if (gServerProcessList->advanceServerTime(elapsed)) GNet->processServer();

  advanceSimulation(elapsed);
  advanceTickables(elapsed);

  bool clientTicked = gClientProcessList->advanceClientTime(elapsed);

  U32 now = Platform::getRealMilliseconds();
  if (now - mLastAudioUpdate >= AudioUpdateMs) {
    updateAudio(now - mLastAudioUpdate);
    mLastAudioUpdate = now;
  }

  if (auto* connection = dynamic_cast<GameConnection*>(NetConnection::getConnectionToServer()))
    connection->updateLagIcon();

  if (clientTicked) GNet->processClient();

  if (Canvas && mRenderEnabled) {
    bool preRenderOnly = frameSkip != 0 && (mFrameCounter % frameSkip) != 0;
    Canvas->renderFrame(preRenderOnly, true);
    ++mFrameCounter;
  }

  GNet->checkTimeouts();
}

void DefaultGame::processInputEvent(const InputEvent& event) {
  if (Canvas && Canvas->processInputEvent(event)) return;
  processActionMaps(event);
}

void DefaultGame::processMouseMoveEvent(const MouseMoveEvent& event) {
  if (Canvas) Canvas->processMouseMoveEvent(event);
}

void DefaultGame::processScreenTouchEvent(const ScreenTouchEvent& event) {
  if (Canvas) Canvas->processScreenTouchEvent(event);
}

void DefaultGame::processConsoleEvent(const ConsoleEvent& event) {
  postConsoleCommand(event.data);
}

void DefaultGame::processPacketReceiveEvent(const PacketReceiveEvent& event) {
  GNet->processPacketReceiveEvent(event);
}

void DefaultGame::processConnectedAcceptEvent(const ConnectedAcceptEvent& event) {
  TCPObject::processConnectedAcceptEvent(event);
}

void DefaultGame::processConnectedReceiveEvent(const ConnectedReceiveEvent& event) {
  TCPObject::processConnectedReceiveEvent(event);
}

void DefaultGame::processConnectedNotifyEvent(const ConnectedNotifyEvent& event) {
  TCPObject::processConnectedNotifyEvent(event);
}

void DefaultGame::advanceTime(F32 timeDelta) {
  mRealTime += timeDelta;
  ++mFrameCount;
  if (mFrameCount > 1) mFramePeriod = 0.99f * mFramePeriod + 0.01f * (mRealTime - mLastFrameTime);
  mLastFrameTime = mRealTime;
}

void DefaultGame::processTick() {
  char buf[64];
  snprintf(buf, sizeof buf, "%4.1f", F64(Platform::getVirtualMilliseconds()) / 1000.0);
  setScriptVariable("$Sim::Time", buf);
  if (!mPublishedOnce) {
    mLastPublishTime = mRealTime;
    mPublishedOnce = true;
  }
  if (mRealTime - mLastPublishTime > 0.25f) {
    snprintf(buf, sizeof buf, "%4.1f", mFramePeriod > 0 ? F64(1.0f / mFramePeriod) : 0.0);
    setScriptVariable("$fps::framePeriod", buf);
    snprintf(buf, sizeof buf, "%u", mFrameCount);
    setScriptVariable("$fps::frameCount", buf);
    mLastPublishTime = mRealTime;
  }
}
