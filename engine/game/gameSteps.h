#pragma once
// The named steps that start up, run and shut down the engine's libraries,
// and the hooks through which the application object reaches the script
// side. Each subsystem installs its own step when it exists; until then a
// step does nothing and succeeds, so start-up completes.
#include "platform/event.h"
#include "platform/types.h"

namespace GameSteps {

typedef bool (*InitFn)();
typedef void (*RunFn)();

// Library start-up, in order: "assert", "stringTable", "console", "sim",
// "network", "masterServerAddress", "frameAllocator", "textureManager",
// "resourceManager", "pacingPrefs", "netStringTable", "telnetConsole",
// "telnetDebugger", "processor", "math", "platform".
// Game start-up: "variables", "globalActionMap", "resourcePaths".
bool setInit(const char* name, InitFn fn);
InitFn getInit(const char* name);

// Library shutdown, in order: "resourcePurge", "telnetDebugger",
// "telnetConsole", "sim", "platform", "netStringTable", "console",
// "resourceManager", "textureManager", "stringTable", "frameAllocator",
// "assert", "network".
bool setShutdown(const char* name, RunFn fn);
RunFn getShutdown(const char* name);

// Main-loop pass, before pacing: "journal", "network", "platform",
// "telnetConsole", "telnetDebugger".
bool setLoopStep(const char* name, RunFn fn);
RunFn getLoopStep(const char* name);

// Every step back to its default.
void resetDefaults();

// Runs the library start-up steps in order; false at the first that fails.
bool initLibraries();
void shutdownLibraries();
bool initGameStep(const char* name);
void runLoopSteps();

}  // namespace GameSteps

// Script-side services of the application object. The console installs the
// real ones; the defaults keep start-up and the frame working without it.
struct GameHooks {
  void (*setVariable)(const char* name, const char* value);
  const char* (*getVariable)(const char* name);
  bool (*isFunction)(const char* name);
  // Calls a script function with no arguments.
  void (*callFunction)(const char* name);
  // Compiles and runs the root script's text.
  void (*evaluate)(const char* text, const char* fileName);
  // Runs a console line as script at the next simulation step.
  void (*postConsoleCommand)(const char* text);
  // Offers an input event to the action maps; true when one used it.
  bool (*processActionMaps)(const InputEvent& event);
  // Runs every simulation event due within the next ms.
  void (*advanceSim)(U32 ms);
  // Advances the 16 ms tick list; true when a tick ran.
  bool (*advanceTicks)(U32 ms);
  // Periodic audio update.
  void (*updateAudio)(U32 msSinceLast);
  // The folder of the root script becomes the main folder.
  void (*setMainDirectory)(const char* path);
};

GameHooks& getGameHooks();
void resetGameHooks();
