// Script methods of scene object sets, inherited by groups.
#include <algorithm>
#include <cmath>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/scene/c2dSceneObjectSet.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

using c2dScriptArgs::formatPair;
// The script's first argument is argv[2], since the method name and the object come before it. The
// other coordinate is passed back unchanged, so the set moves along one axis.
ConsoleMethod(c2dSceneObjectSet, setPositionX, void, 1, 1, "(x) moves the set's centre to that x") {
  object->setPosition(Point2F(Platform::atof(argv[2]), object->getCentre().y));
}

ConsoleMethod(c2dSceneObjectSet, setPositionY, void, 1, 1, "(y) moves the set's centre to that y") {
  object->setPosition(Point2F(object->getCentre().x, Platform::atof(argv[2])));
}

// Passing the present height gives a vertical ratio of 1. A 200x100 set given width 50 is scaled
// by 0.25 across and keeps its height.
ConsoleMethod(c2dSceneObjectSet, setWidth, void, 1, 1, "(width) scales the set to that width") {
  object->setSize(Point2F(Platform::atof(argv[2]), object->getAreaSize().y));
}

// The counterpart of setWidth(): the horizontal ratio stays 1.
ConsoleMethod(c2dSceneObjectSet, setHeight, void, 1, 1, "(height) scales the set to that height") {
  object->setSize(Point2F(object->getAreaSize().x, Platform::atof(argv[2])));
}

// The angle is absolute, counted from the pose at the last membership change, so repeating a call
// adds no turn.
ConsoleMethod(c2dSceneObjectSet, setRotation, void, 1, 1, "(degrees) turns the set about its centre") {
  object->setRotation(Platform::atof(argv[2]));
}

// The argument is not read: every call mirrors the set again.
ConsoleMethod(c2dSceneObjectSet, setFlipX, void, 1, 1, "(flip) mirrors the set left to right") { object->flipX(); }

ConsoleMethod(c2dSceneObjectSet, setFlipY, void, 1, 1, "(flip) mirrors the set top to bottom") { object->flipY(); }

ConsoleMethod(c2dSceneObjectSet, setGraphGroup, void, 1, 1, "(group) gives every member that graph group") {
  object->setGraphGroup(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dSceneObjectSet, setLayer, void, 1, 1, "(layer) gives every member that layer") {
  object->setLayer(Platform::atoi(argv[2]));
}

// Returns x and y in one string, taken from the cached area; an empty set whose area has been
// updated gives the origin.
ConsoleMethod(c2dSceneObjectSet, getPosition, const char*, 0, 0, "() the centre of the set's area") {
  const Point2F centre = object->getCentre();
  return formatPair(centre.x, centre.y);
}

ConsoleMethod(c2dSceneObjectSet, getPositionX, F32, 0, 0, "()") { return object->getCentre().x; }

ConsoleMethod(c2dSceneObjectSet, getPositionY, F32, 0, 0, "()") { return object->getCentre().y; }

// These are the bounds of all members together, as last measured by updateArea().
ConsoleMethod(c2dSceneObjectSet, getSize, const char*, 0, 0, "() width and height of the set's area") {
  return formatPair(object->getAreaSize().x, object->getAreaSize().y);
}

ConsoleMethod(c2dSceneObjectSet, getWidth, F32, 0, 0, "()") { return object->getAreaSize().x; }

ConsoleMethod(c2dSceneObjectSet, getHeight, F32, 0, 0, "()") { return object->getAreaSize().y; }

// In degrees. A set of one scene object reports that object's own rotation.
ConsoleMethod(c2dSceneObjectSet, getRotation, F32, 0, 0, "()") { return object->getRotation(); }

// Tells whether the number of mirrorings so far is odd. Adding or removing members does not reset
// it.
ConsoleMethod(c2dSceneObjectSet, getFlipX, bool, 0, 0, "()") { return object->getFlipX(); }

ConsoleMethod(c2dSceneObjectSet, getFlipY, bool, 0, 0, "()") { return object->getFlipY(); }

// Worked out from the members at each call. A result of 0 can mean mixed groups or a common group
// 0.
ConsoleMethod(c2dSceneObjectSet, getGraphGroup, S32, 0, 0, "() the members' common graph group, else 0") {
  return object->getGraphGroup();
}

// Reads like getGraphGroup(): 0 stands for mixed layers as well as for a common layer 0.
ConsoleMethod(c2dSceneObjectSet, getLayer, S32, 0, 0, "() the members' common layer, else 0") {
  return object->getLayer();
}
