// Script methods of the active tiles.
#include <cmath>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "math/mRandom.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"
// (imageMap [, frame]) the picture the turret shows.
ConsoleMethod(c2dGunTurret, setImageMap, bool, 1, 2, "(imageMap [, frame])") {
  const U32 frame = argc > 3 ? U32(Platform::atoi(argv[3])) : 0;
  return object->setImageMap(argv[2], frame);
}

ConsoleMethod(c2dGunTurret, setFrame, bool, 1, 1, "(frame)") { return object->setFrame(U32(Platform::atoi(argv[2]))); }

// (object) the scene object the turret turns towards.
ConsoleMethod(c2dGunTurret, setTrackObject, bool, 1, 1, "(object)") { return object->setTrackObject(argv[2]); }
