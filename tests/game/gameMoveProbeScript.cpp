// Script methods of the test game object.
#include "console/console.h"
#include "game/gameMoveProbe.h"
#include "platform/platformString.h"

// (tag) A new tag for the ghosts.
ConsoleMethod(GameMoveProbe, setTag, void, 1, 1, "") { object->setTag(U32(Platform::atoi(argv[2]))); }

// (by) Adds to the processed-move count, so that the client's copy differs.
ConsoleMethod(GameMoveProbe, bump, void, 1, 1, "") { object->bump(U32(Platform::atoi(argv[2]))); }
