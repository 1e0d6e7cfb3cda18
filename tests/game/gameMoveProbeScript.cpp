// Script methods of the test game object.
#include "console/console.h"
#include "game/gameMoveProbe.h"
#include "platform/platformString.h"

// (tag) A new tag for the ghosts.
ConsoleMethod(GameMoveProbe, setTag, void, 1, 1, "") { object->setTag(U32(Platform::atoi(argv[2]))); }
