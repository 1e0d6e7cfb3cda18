// Script methods of the 2D data block base.
#include <cstdio>

#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
// Takes the place of the script call that would free the object: a delete on the set lands here,
// logs an error and frees nothing.
ConsoleMethod(c2dDatablockSet, delete, void, 0, 0, "() refused: the set lives for the whole run") {
  Con::errorf("c2dDatablockSet::delete() - The global 2D data block set cannot be deleted!");
}

ConsoleFunction(getC2DDatablockSet, S32, 0, 0, "() id of the set of every registered 2D data block") {
  SimSet& set = c2dBaseDatablock::getGlobalSet();
  // 0 while no block is registered, since the set has an id to offer only between the first add
  // and the last removal.
  return set.isProperlyAdded() ? S32(set.getId()) : 0;
}

ConsoleMethod(c2dBaseDatablock, getDatablockClassName, const char*, 0, 0, "() the data block's class name") {
  return object->getClassName();
}

ConsoleMethod(c2dBaseDatablock, getDefaultConfigDatablock, const char*, 0, 0, "() the default-configuration name") {
  return object->getDefaultConfig();
}

ConsoleMethod(c2dBaseDatablock, getIsValid, bool, 0, 0, "() whether the data block prepared itself") {
  return object->getIsValid();
}

ConsoleMethod(c2dBaseDatablock, setDefaultConfigDatablock, void, 1, 1, "(name) sets the default-configuration name") {
  // argv[0] and argv[1] carry the method name and the object, so the name argument is argv[2].
  object->setDefaultConfig(argv[2]);
}
