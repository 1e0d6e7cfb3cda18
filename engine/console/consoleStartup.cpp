// The console's and the assertion handler's library start-up and shutdown
// steps, and the script services the application object reaches through
// its hooks once the console is up.
#include "console/console.h"
#include "game/gameSteps.h"
#include "platform/platformAssert.h"
#include "platform/platformConsole.h"

namespace {

bool initAssert() {
  PlatformAssert::create();
  return true;
}

bool initConsole() {
  Con::init();
  // Off until a script enables it; the platform pass reads its keys.
  ConsoleWindow::create();
  GameHooks& hooks = getGameHooks();
  hooks.setVariable = Con::setVariable;
  hooks.getVariable = Con::getVariable;
  hooks.isFunction = Con::isFunction;
  hooks.callFunction = [](const char* name) { Con::executefGlobal(1, name); };
  hooks.evaluate = [](const char* text, const char* fileName) { Con::evaluate(text, false, fileName); };
  return true;
}

struct InstallSteps {
  InstallSteps() {
    GameSteps::setInit("assert", initAssert);
    GameSteps::setShutdown("assert", PlatformAssert::destroy);
    GameSteps::setInit("console", initConsole);
    GameSteps::setShutdown("console", [] {
      ConsoleWindow::destroy();
      Con::shutdown();
    });
  }
} gInstallSteps;

}  // namespace
