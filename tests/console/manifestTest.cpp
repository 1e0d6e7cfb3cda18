// Every registered engine function and method, checked through the namespace
// lookup: the registration exists where scripts look for it, with the
// argument counts scripts see (not counting the name or the object).
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/manifest.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace {

const corvex::test::ManifestRow kConsoleManifest[] = {
    // console core
    {nullptr, "cls", 0, 0},
    {nullptr, "getClipboard", 0, 0},
    {nullptr, "setClipboard", 1, 1},
    {nullptr, "isCurrentScriptToolScript", 0, 0},
    // namespaces and packages
    {nullptr, "isPackage", 1, 1},
    {nullptr, "activatePackage", 1, 1},
    {nullptr, "deactivatePackage", 1, 1},
    // assertions and the console window
    {nullptr, "Assert", 2, 2},
    {nullptr, "enableWinConsole", 1, 1},
    // the application object
    {nullptr, "getLocalTime", 0, 0},
    {nullptr, "getRealTime", 0, 0},
    {nullptr, "setMouseLock", 1, 1},
    {nullptr, "getVersionNumber", 0, 0},
    {nullptr, "getVersionString", 0, 0},
    {nullptr, "getCompileTimeString", 0, 0},
    {nullptr, "getBuildString", 0, 0},
    {nullptr, "isDebugBuild", 0, 0},
};

TEST(Manifest, RegistrationsAreFoundWithTheirArgumentCounts) {
  corvex::test::checkManifest(kConsoleManifest);
}

}  // namespace
