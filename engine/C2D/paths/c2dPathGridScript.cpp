// Script methods of the path grid.
#include "C2D/paths/c2dPathAStar.h"
#include "C2D/paths/c2dPathGrid.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dShapeVector.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "platform/platformString.h"

// Gives scripts the path grid's methods, turning text arguments into objects, points, numbers and
// flags before passing them on. A script calls setTileLayer first, because createPath refuses to
// run without a layer, and sets diagonal movement before making the paths it should affect. Path
// indexes are passed on as unsigned values, so the grid refuses a negative one as out of range.
ConsoleMethod(pathGrid2d, setTileLayer, bool, 1, 1, "(layer) lays the grid over the tile layer") {
  c2dTileLayer* layer = dynamic_cast<c2dTileLayer*>(Sim::findObject(argv[2]));
  if (!layer) {
    Con::warnf("pathGrid2d::setTileLayer - Couldn't find object '%s'.", argv[2]);
    return false;
  }
  return object->setTileLayer(layer);
}

ConsoleMethod(pathGrid2d, getTileLayer, S32, 0, 0, "() the layer's id, 0 when none") {
  const c2dTileLayer* layer = object->getTileLayer();
  return layer ? S32(layer->getId()) : 0;
}

ConsoleMethod(pathGrid2d, setDebugDraw, void, 1, 1, "(on) show path steps as arrows") {
  object->setDebugDraw(Platform::atob(argv[2]));
}

ConsoleMethod(pathGrid2d, clearSymbols, void, 0, 0, "() deletes the arrows") {
  // Turning drawing off has already deleted the arrows, so with drawing off there is nothing to
  // do.
  if (object->getDebugDraw()) object->clearDebugArrows();
}

ConsoleMethod(pathGrid2d, setDiagonalMovement, void, 1, 1, "(on) for paths made from now on") {
  // The grid stores the opposite flag: allowing diagonals clears mNoDiagonal.
  object->setNoDiagonal(!Platform::atob(argv[2]));
}

// Registered for any count so that a wrong one reaches the method's own warning.
ConsoleMethod(pathGrid2d, setWeight, void, 0, -1, "(x, y, code) code 0..9 extra cost, 10 blocked") {
  // The method name and the object come before the three values, which makes five.
  if (argc != 5) {
    Con::warnf("pathGrid2d::setWeight -- requires 3 parameters");
    return;
  }
  object->setCellWeight(Platform::atoi(argv[2]), Platform::atoi(argv[3]), Platform::atoi(argv[4]));
}

ConsoleMethod(pathGrid2d, createPath, S32, 4, 6, "(\"sx sy\", \"dx dy\", cutCorners, simplify) the path's id") {
  // A missing layer gives -1, while unreadable points and a failed calculation give 0, so only a
  // positive result is a path's id.
  if (!object->getTileLayer()) {
    Con::warnf("pathGrid2d::createPath( sX / sy , dX dY ) - No tileLayer set!");
    return -1;
  }
  if (c2dGetStringElementCount(argv[2]) < 2 || c2dGetStringElementCount(argv[3]) < 2) {
    Con::warnf("pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!");
    return 0;
  }
  const Point2F start = c2dGetStringElementVector(argv[2]);
  const Point2F end = c2dGetStringElementVector(argv[3]);
  // Both flags are required by the registered minimum of four arguments, so argv[4] and argv[5]
  // exist without a test of argc.
  return object->createPath(start, end, Platform::atob(argv[4]), Platform::atob(argv[5]));
}

ConsoleMethod(pathGrid2d, deletePath, bool, 1, 1, "(index)") { return object->deletePath(U32(Platform::atoi(argv[2]))); }

// The result is not passed on; a script learns of an unknown id only from the console warning.
ConsoleMethod(pathGrid2d, deletePathId, void, 1, 1, "(id)") { object->deletePathId(Platform::atoi(argv[2])); }

ConsoleMethod(pathGrid2d, deleteAllPaths, void, 0, 0, "()") { object->deleteAllPaths(); }

ConsoleMethod(pathGrid2d, getPathCount, S32, 0, 0, "()") { return S32(object->getPathCount()); }

ConsoleMethod(pathGrid2d, getPath, S32, 1, 1, "(index) the path's id, -1 when out of range") {
  return object->getPath(U32(Platform::atoi(argv[2])));
}
