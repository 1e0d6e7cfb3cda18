#pragma once
// The named steps that start up, run and shut down the engine's libraries.
// Each subsystem installs its own step when it exists; until then a step
// does nothing and succeeds, so start-up completes.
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
// The loop steps that read input (all but journal playback): run again when
// input ends the pacing wait, so that it is handled in the same pass.
void runInputSteps();

}  // namespace GameSteps
