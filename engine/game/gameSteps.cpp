/*
 * Runs the engine's start-up, per-pass loop work and shutdown as tables of named steps. Library
 * start-up, loop and shutdown go through their tables from top to bottom, so the order of the rows
 * is the order of the work, while DefaultGame asks for the game steps one at a time by name.
 * Start-up steps report success and the first failure ends start-up; loop and shutdown steps
 * report nothing. Each row holds the function in use beside its default, so a step can be replaced
 * by name and later put back.
 */
#include "game/gameSteps.h"

#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/telnetConsole.h"
#include "console/telnetDebugger.h"
#include "core/frameAllocator.h"
#include "platform/platformCPU.h"
#include "platform/platformMath.h"
#include "core/iTickable.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/defaultGame.h"
#include "platform/journal.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "platform/platformConsole.h"
#include "platform/platformFile.h"
#include "qgl/gBitmap.h"
#include "platform/platformNet.h"
#include "qgl/gFont.h"
#include "qgl/textureManager.h"
#include "sim/actionMap.h"
#include "sim/netStringTable.h"


namespace {

bool initStringTable() {
  _StringTable::create();
  return true;
}
bool initTextureManager() {
  if (!TextureManager::isCreated()) TextureManager::create();
  return true;
}
void shutdownTextureManager() {
  if (TextureManager::isCreated()) TextureManager::destroy();
}
bool initResManager() {
  // The manager is created first because the bitmap and font loaders are registered after it, for
  // the resources it will load.
  ResManager::create();
  registerBitmapLoaders();
  registerFontLoader();
  return true;
}
void purgeResources() {
  if (ResourceManager) ResourceManager->purge();
}
bool initResourcePaths() {
  // Having no manager counts as success, so start-up goes on without resource paths.
  if (!ResourceManager) return true;
  // initGame runs this step after it has handled "-project", so the current folder is already the
  // project folder when one was given.
  const char* cwd = Platform::getCurrentDirectory();
  ResourceManager->setWriteablePath(cwd);
  ResourceManager->addPath(cwd, true, false);
  return true;
}
bool initSim() {
  // The console step comes earlier in the table, so this matters only when that step was replaced
  // by one that leaves the console inactive.
  if (!Con::isActive()) Con::init();
  Sim::init();
  return true;
}
// The map that sees input first: created once, first in the active set.
bool initGlobalActionMap() {
  SimSet* active = Sim::getActiveActionMapSet();
  // Without the active set there is nowhere to put the map; the false return makes initGame fail.
  if (!active) return false;
  ActionMap* map = dynamic_cast<ActionMap*>(Sim::findObject("GlobalActionMap"));
  if (!map) {
    map = new ActionMap;
    if (!map->registerObjectNamed("GlobalActionMap")) {
      // A map that could not be registered is known to nobody else, so it is deleted here.
      delete map;
      return false;
    }
  }
  // Done for a map that already existed too, so running the step again puts it back in front.
  active->pushObjectToFront(map);
  return true;
}
bool initProcessor() {
  Processor::init();
  return true;
}
bool initMath() {
  Math::init(0);
  return true;
}
bool initNetStringTable() {
  NetStringTable::create();
  return true;
}

bool initAssert() {
  PlatformAssert::create();
  return true;
}
void shutdownAssert() { PlatformAssert::destroy(); }

// A line typed in the console window becomes a console event.
void postConsoleLine(const char* line) {
  if (!Game || !line) return;
  ConsoleEvent event;
  size_t len = strlen(line);
  // A longer line is cut to leave room for the terminator written below.
  if (len >= sizeof event.data) len = sizeof event.data - 1;
  memcpy(event.data, line, len);
  event.data[len] = 0;
  // Counts only the used part of the event, not the whole data array: "quit" gives 4 + 4 + 1 = 9.
  event.size = U16(4 + len + 1);
  Game->postEvent(event);
}

bool initConsole() {
  Con::init();
  Con::setPostConsoleLine(postConsoleLine);
  return true;
}
void shutdownConsole() {
  // The hook is taken out before the console goes down, the reverse of initConsole.
  Con::setPostConsoleLine(nullptr);
  Con::shutdown();
}

bool initFrameAllocator() {
  FrameAllocator::init();
  return true;
}

bool initMasterServerAddress() {
  Con::addVariable("MasterServerAddress", TypeString, &MasterServerAddress);
  return true;
}

bool initPacingPrefs() {
  Con::addVariable("Pref::backgroundSleepTime", TypeS32, &Pref::backgroundSleepTime);
  Con::addVariable("Pref::timeManagerProcessInterval", TypeS32, &Pref::timeManagerProcessInterval);
  return true;
}

bool initPlatform() {
  Con::setVariable("$platform", "linux");
  ConsoleWindow::create();
  return true;
}
void shutdownPlatform() { ConsoleWindow::destroy(); }

bool initGameVariables() {
  Con::addVariable("timeScale", TypeF32, &timeScale);
  Con::addVariable("timeAdvance", TypeS32, &timeAdvance);
  // frameSkip is unsigned but registered as TypeS32, so both must have the same size for script to
  // read and write exactly this variable.
  static_assert(sizeof(frameSkip) == sizeof(S32));
  Con::addVariable("frameSkip", TypeS32, &frameSkip);
  return true;
}

// Platform processing: the console window's typed input, then quit requests.
void processPlatform() {
  ConsoleWindow::process();
  Platform::process();
}

bool initTelnetConsole() {
  TelnetConsole::create();
  return true;
}
bool initTelnetDebugger() {
  TelnetDebugger::create();
  return true;
}
void processTelnetConsole() {
  if (TelConsole) TelConsole->process();
}
void processTelnetDebugger() {
  if (TelDebugger) TelDebugger->process();
}

// One row of a step table. fn is what runs and may be replaced; defaultFn keeps the built-in
// function for setStep and resetSteps.
template <typename Fn>
struct NamedStep {
  const char* name;
  Fn fn;
  Fn defaultFn;
};

// Rows depend on earlier ones: the console must be up before the steps that add or set script
// variables, such as masterServerAddress, pacingPrefs and platform.
NamedStep<GameSteps::InitFn> gInitSteps[] = {
    {"assert", initAssert, initAssert},
    {"stringTable", initStringTable, initStringTable},
    {"console", initConsole, initConsole},
    {"sim", initSim, initSim},
    {"network", Net::init, Net::init},
    {"masterServerAddress", initMasterServerAddress, initMasterServerAddress},
    {"frameAllocator", initFrameAllocator, initFrameAllocator},
    {"textureManager", initTextureManager, initTextureManager},
    {"resourceManager", initResManager, initResManager},
    {"pacingPrefs", initPacingPrefs, initPacingPrefs},
    {"netStringTable", initNetStringTable, initNetStringTable},
    {"telnetConsole", initTelnetConsole, initTelnetConsole},
    {"telnetDebugger", initTelnetDebugger, initTelnetDebugger},
    {"processor", initProcessor, initProcessor},
    {"math", initMath, initMath},
    {"platform", initPlatform, initPlatform},
};
constexpr U32 kLibraryInitCount = dArrayCount(gInitSteps);

// initGame runs these by name with its own work in between, so moving rows here does not change
// when they run.
NamedStep<GameSteps::InitFn> gGameSteps[] = {
    {"variables", initGameVariables, initGameVariables},
    {"globalActionMap", initGlobalActionMap, initGlobalActionMap},
    {"resourcePaths", initResourcePaths, initResourcePaths},
};

// Not a plain reverse of start-up. Resources are purged first, while their manager still exists,
// and the console outlives the telnet, sim and platform steps.
NamedStep<GameSteps::RunFn> gShutdownSteps[] = {
    {"resourcePurge", purgeResources, purgeResources},
    {"telnetDebugger", TelnetDebugger::destroy, TelnetDebugger::destroy},
    {"telnetConsole", TelnetConsole::destroy, TelnetConsole::destroy},
    {"sim", Sim::shutdown, Sim::shutdown},
    {"platform", shutdownPlatform, shutdownPlatform},
    {"netStringTable", NetStringTable::destroy, NetStringTable::destroy},
    {"console", shutdownConsole, shutdownConsole},
    {"resourceManager", ResManager::destroy, ResManager::destroy},
    {"textureManager", shutdownTextureManager, shutdownTextureManager},
    {"stringTable", _StringTable::destroy, _StringTable::destroy},
    {"frameAllocator", FrameAllocator::destroy, FrameAllocator::destroy},
    {"assert", shutdownAssert, shutdownAssert},
    {"network", Net::shutdown, Net::shutdown},
};

// runInputSteps finds the journal row by its name, so renaming it would make playback run there
// too.
NamedStep<GameSteps::RunFn> gLoopSteps[] = {
    {"journal", Journal::processPlayback, Journal::processPlayback},
    {"network", Net::process, Net::process},
    {"platform", processPlatform, processPlatform},
    {"telnetConsole", processTelnetConsole, processTelnetConsole},
    {"telnetDebugger", processTelnetDebugger, processTelnetDebugger},
};

// Takes the array by reference so its length is deduced. Names must match exactly, case included;
// a null or unknown name gives null.
template <typename Fn, size_t N>
NamedStep<Fn>* findStep(NamedStep<Fn> (&steps)[N], const char* name) {
  if (!name) return nullptr;
  for (NamedStep<Fn>& s : steps)
    if (strcmp(s.name, name) == 0) return &s;
  return nullptr;
}

template <typename Fn, size_t N>
bool setStep(NamedStep<Fn> (&steps)[N], const char* name, Fn fn) {
  NamedStep<Fn>* s = findStep(steps, name);
  if (!s) return false;
  // A null function restores the default: setLoopStep("network", nullptr) brings back
  // Net::process.
  s->fn = fn ? fn : s->defaultFn;
  return true;
}

template <typename Fn, size_t N>
void resetSteps(NamedStep<Fn> (&steps)[N]) {
  for (NamedStep<Fn>& s : steps) s.fn = s.defaultFn;
}

}  // namespace

namespace GameSteps {

bool setInit(const char* name, InitFn fn) {
  // Library and game steps share one name space; library names win.
  return setStep(gInitSteps, name, fn) || setStep(gGameSteps, name, fn);
}
// Gives the function now in use, which may be a replacement, and searches the tables in the same
// order as setInit.
InitFn getInit(const char* name) {
  if (auto* s = findStep(gInitSteps, name)) return s->fn;
  if (auto* s = findStep(gGameSteps, name)) return s->fn;
  return nullptr;
}
bool setShutdown(const char* name, RunFn fn) { return setStep(gShutdownSteps, name, fn); }
RunFn getShutdown(const char* name) {
  auto* s = findStep(gShutdownSteps, name);
  return s ? s->fn : nullptr;
}
bool setLoopStep(const char* name, RunFn fn) { return setStep(gLoopSteps, name, fn); }
RunFn getLoopStep(const char* name) {
  auto* s = findStep(gLoopSteps, name);
  return s ? s->fn : nullptr;
}

void resetDefaults() {
  resetSteps(gInitSteps);
  resetSteps(gGameSteps);
  resetSteps(gShutdownSteps);
  resetSteps(gLoopSteps);
}

// Stops at the first step that returns false: if "network" fails, masterServerAddress and the rows
// after it do not run.
bool initLibraries() {
  for (U32 i = 0; i < kLibraryInitCount; ++i) {
    const auto& s = gInitSteps[i];
    if (s.fn()) continue;
    // The console may not log yet: standard output.
    if (strcmp(s.name, "network") == 0)
      printf("Network Error : Unable to initialize the network... aborting.\n");
    else
      printf("Library start-up failed at step \"%s\".\n", s.name);
    // Pushes the message out at once, since the program may end soon after a failed start.
    fflush(stdout);
    return false;
  }
  return true;
}

// Also called when initGame fails, so the steps here must cope with game steps that have not run.
void shutdownLibraries() {
  for (auto& s : gShutdownSteps) s.fn();
}

bool initGameStep(const char* name) {
  auto* s = findStep(gGameSteps, name);
  // An unknown name counts as a failed step, which initGame turns into a failed start.
  return s ? s->fn() : false;
}

void runLoopSteps() {
  for (auto& s : gLoopSteps) s.fn();
}

// Called by mainLoop when its wait was cut short, after runLoopSteps has already run in the same
// pass. Leaving out the journal keeps playback to one call per pass.
void runInputSteps() {
  for (auto& s : gLoopSteps)
    if (strcmp(s.name, "journal") != 0) s.fn();
}

}  // namespace GameSteps
