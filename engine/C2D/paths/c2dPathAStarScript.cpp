// Script methods of the A* path.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "C2D/paths/c2dPathAStar.h"
#include "C2D/paths/c2dPathGrid.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// The distance argument of the four distance queries; false after its warning.
bool pathDistanceArg(const pathAStar2d* path, const char* text, F32& d) {
  // Every distance query passes its text through here before it asks the path for a position or
  // heading, so those calls see a distance that has been tested against the path.
  d = Platform::atof(text);
  // A distance equal to the length passes, so the end point itself can be asked for: on a path 10
  // units long, 10 is accepted and 10.5 warns.
  if (d > path->getDistance()) {
    Con::warnf("pathAStar2d::getCurrentNode( distance ) - greater than path distance");
    return false;
  }
  if (d < 0.0f) {
    Con::warnf("pathAStar2d::getCurrentNode( distance ) - less than zero");
    return false;
  }
  // A path without nodes can still have length 0, and then a distance of 0 passes both tests
  // above. The node count refuses it here, without a warning.
  return path->getNodeCount() > 0;
}

}  // namespace
ConsoleMethod(pathAStar2d, calculate, bool, 2, 4, "(\"sx sy\", \"dx dy\", [cutCorners], [simplify])") {
  if (c2dGetStringElementCount(argv[2]) < 2 || c2dGetStringElementCount(argv[3]) < 2) {
    Con::warnf("pathGrid2d::calculate( sX / sy , dX dY ) - Invalid number of parameters!");
    return false;
  }
  const Point2F start = c2dGetStringElementVector(argv[2]);
  const Point2F end = c2dGetStringElementVector(argv[3]);
  // Script arguments begin at argv[2], so argc is two more than their number. With three arguments
  // argc is 5 and argv[4] exists; a flag left out counts as false.
  const bool cutCorners = argc > 4 && Platform::atob(argv[4]);
  const bool simplify = argc > 5 && Platform::atob(argv[5]);
  return object->calculate(start, end, cutCorners, simplify);
}

ConsoleMethod(pathAStar2d, clear, bool, 0, 0, "() resets the search state") { return object->clear(); }

ConsoleMethod(pathAStar2d, getSteps, S32, 0, 0, "() nodes - 1") { return S32(object->getSteps()); }

ConsoleMethod(pathAStar2d, getDistance, F32, 0, 0, "() the path's length in world units") {
  return object->getDistance();
}

ConsoleMethod(pathAStar2d, getLinearAngle, S32, 1, 1, "(distance) heading in whole degrees, -1 when off the path") {
  F32 d = 0.0f;
  if (!pathDistanceArg(object, argv[2], d)) return -1;
  // The conversion drops the fraction rather than rounding, so 89.9 degrees is returned as 89.
  return S32(object->linearAngle(d));
}

ConsoleMethod(pathAStar2d, getSplineAngle, S32, 1, 1, "(distance) heading on the spline, -1 when off the path") {
  F32 d = 0.0f;
  if (!pathDistanceArg(object, argv[2], d)) return -1;
  return S32(object->splineAngle(d));
}

ConsoleMethod(pathAStar2d, getLinearWorld, const char*, 1, 1, "(distance) \"x y\", \"false\" when off the path") {
  F32 d = 0.0f;
  if (!pathDistanceArg(object, argv[2], d)) return "false";
  return c2dScriptArgs::formatPair(object->linearWorld(d));
}

ConsoleMethod(pathAStar2d, getSplineWorld, const char*, 1, 1, "(distance) \"x y\" on the spline") {
  F32 d = 0.0f;
  if (!pathDistanceArg(object, argv[2], d)) return "false";
  return c2dScriptArgs::formatPair(object->splineWorld(d));
}

ConsoleMethod(pathAStar2d, getNodeWorldCoords, const char*, 1, 1, "(index) \"x y\", \"InvalidNode\" when none") {
  // Steps are nodes - 1, so three nodes allow indexes 0 to 2. On an empty path with 0 steps, index
  // 0 would pass the first test, and the node count is what refuses it.
  const S32 index = Platform::atoi(argv[2]);
  // Compared unsigned: a negative index is no node either.
  if (U32(index) > object->getSteps() || U32(index) >= object->getNodeCount()) {
    Con::errorf("pathAStarc2d::getNodeWorldCoords() -- node (%i) does not exist!", index);
    return "InvalidNode";
  }
  return c2dScriptArgs::formatPair(object->nodeWorld(U32(index)));
}

ConsoleMethod(pathAStar2d, getPathCoordsList, const char*, 0, 0, "() \"x y x y ...\" of every node but the last") {
  // The list is a temporary string that dies with this statement, so its text goes through the
  // console's return buffer instead of being returned by its own pointer.
  return Con::getReturnBuffer(object->getPathCoordsList().c_str());
}
