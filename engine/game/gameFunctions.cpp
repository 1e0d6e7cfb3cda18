// Script functions of the application object: time and version texts.
#include <cstdio>

#include "console/console.h"
#include "console/stringStack.h"
#include "game/defaultGame.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformString.h"

ConsoleFunction(getLocalTime, const char*, 0, 0, "() Local time as \"day/month/year hh:mm:ss\".") {
  (void)argc;
  (void)argv;
  // The 64 passed to the formatter is the size asked of the return buffer; change both together or
  // the text can run past its end.
  char* buffer = Con::getReturnBuffer(64);
  return Platform::getLocalTimeString(buffer, 64);
}

ConsoleFunction(getRealTime, S32, 0, 0, "() Milliseconds since the program started.") {
  (void)argc;
  (void)argv;
  // The cast makes counts from 2147483648 ms on, after about 24.8 days, come out negative in
  // script.
  return S32(Platform::getRealMilliseconds());
}

// One clock for every program on the machine, so that traces of a server and
// its clients line up.
ConsoleFunction(getMonotonicTime, const char*, 0, 0, "() Milliseconds since the machine started.") {
  (void)argc;
  (void)argv;
  char* buffer = Con::getReturnBuffer(16);
  // Returned as text, so the whole unsigned range reaches script without turning negative. The
  // longest value, 4294967295, takes 10 digits and a terminator, which fits in 16 bytes.
  snprintf(buffer, 16, "%u", Platform::getSystemMilliseconds());
  return buffer;
}

ConsoleFunction(setMouseLock, void, 1, 1, "(bool locked) Locks or unlocks the mouse to the window.") {
  (void)argc;
  // The argument limits do not count the function's own name, so the single argument stands in
  // argv[1].
  Platform::setMouseLock(Platform::atob(argv[1]));
}

ConsoleFunction(getVersionNumber, S32, 0, 0, "() The game's version number.") {
  (void)argc;
  (void)argv;
  return GameVersion::Number;
}

ConsoleFunction(getVersionString, const char*, 0, 0, "() The game's version text.") {
  (void)argc;
  (void)argv;
  return GameVersion::String;
}

ConsoleFunction(getCompileTimeString, const char*, 0, 0, "() When the game was built.") {
  (void)argc;
  (void)argv;
  return GameVersion::CompileTime;
}

ConsoleFunction(getBuildString, const char*, 0, 0, "() The kind of build.") {
  (void)argc;
  (void)argv;
  return GameVersion::BuildString;
}

ConsoleFunction(isDebugBuild, bool, 0, 0, "() Whether this is a debug build.") {
  (void)argc;
  (void)argv;
  return GameVersion::DebugBuild;
}
