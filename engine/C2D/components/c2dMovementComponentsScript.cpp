// Script methods of the movement components.
#include <cmath>
#include <cstring>
#include <limits>

#include "C2D/components/c2dMovementComponents.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "core/stringTable.h"
// Runs one step of the wave movement at once.
ConsoleMethod(MoveWaveComponent, updateMove, void, 0, 0, "()") { object->updateMove(); }
