// Script side of the resource manager: its functions and the preference
// naming the folders it leaves out.
#include "core/resManager.h"

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/platformString.h"

namespace {
// Longest mod folder list, in bytes, that setModPaths takes from a script. Longer text is cut
// without a message: of 600 bytes the first 511 are kept, so the last folder may lose its end.
constexpr U32 kModPathsScriptLimit = 511;
}  // namespace

void ResManager::addScriptVariables() {
  // Binds the member itself by address, so removeScriptVariables has to run while this object
  // still exists.
  Con::addVariable("Pref::ResourceManager::excludedDirectories", TypeString, &mExcludedDirectories);
}

void ResManager::removeScriptVariables() { Con::removeVariable("Pref::ResourceManager::excludedDirectories"); }

ConsoleFunction(addResPath, void, 1, 2, "(folder, [ignoreZips]) Adds every file under the folder.") {
  // argc counts the function name too, so argv[2] exists only above 2. The true is skipKnown.
  if (ResourceManager) ResourceManager->addPath(argv[1], true, argc > 2 && Platform::atob(argv[2]));
}

ConsoleFunction(removeResPath, void, 1, 1, "(pattern) Forgets the files whose path matches the pattern.") {
  if (ResourceManager) ResourceManager->removePath(argv[1]);
}

ConsoleFunction(setModPaths, void, 1, 1, "(paths) Sets the ';'-separated mod folders.") {
  if (!ResourceManager) return;
  std::string text(argv[1], strnlen(argv[1], kModPathsScriptLimit));
  ResourceManager->setModPathList(text.c_str());
}

ConsoleFunction(getModPaths, const char*, 0, 0, "() The current mod folders, ';'-separated.") {
  // Points into the manager's own string, so it goes stale once the mod paths change.
  return ResourceManager ? ResourceManager->getModPaths() : "";
}

ConsoleFunction(purgeResources, void, 0, 0, "() Drops every cached resource nobody holds.") {
  if (ResourceManager) ResourceManager->purge();
}

ConsoleFunction(isUsingVFS, bool, 0, 0, "() Whether a virtual file system is mounted.") {
  return ResourceManager && ResourceManager->isUsingVFS();
}
