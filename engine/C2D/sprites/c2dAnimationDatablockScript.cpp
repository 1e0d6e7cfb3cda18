// Script methods of the animation data block.
#include <cmath>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/sprites/c2dAnimationDatablock.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
// calculateAnimation(): rebuilds the frame list after its fields changed.
ConsoleMethod(c2dAnimationDatablock, calculateAnimation, void, 0, 0, "") { object->calculateAnimation(); }
