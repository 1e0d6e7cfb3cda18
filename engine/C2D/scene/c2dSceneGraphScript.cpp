// Script methods of the scene graph.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectSet.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// The optional arguments after a pick's geometry.
struct PickOptions {
  U32 groupMask = 0xFFFFFFFFu;
  U32 layerMask = 0xFFFFFFFFu;
  bool showInvisible = false;
  c2dSceneObject* excluded = nullptr;
};

// Reads the options from argv[first] on; false (after the method's warning)
// when the excluded object is not a scene object.
bool readPickOptions(const char* method, S32 argc, const char** argv, S32 first, PickOptions& options) {
  if (argc > first) options.groupMask = U32(Platform::atoi(argv[first]));
  if (argc > first + 1) options.layerMask = U32(Platform::atoi(argv[first + 1]));
  if (argc > first + 2) options.showInvisible = Platform::atob(argv[first + 2]);
  if (argc > first + 3 && *argv[first + 3]) {
    if (!Sim::findObject(argv[first + 3], options.excluded)) {
      Con::warnf("c2dSceneGraph::%s() - Couldn't find/Invalid object '%s'.", method, argv[first + 3]);
      return false;
    }
  }
  return true;
}

// The pick list as "%d " per id in at most 4096 characters; empties the lists.
const char* pickResult(c2dSceneGraph* scene, const char* method) {
  constexpr size_t Capacity = 4096;
  std::string text;
  for (c2dSceneObject* object : scene->getPickList()) {
    const std::string item = std::to_string(object->getId()) + " ";
    if (text.size() + item.size() > Capacity - 1) {
      Con::warnf("c2dSceneGraph::%s() - Too many collisions to return to scripts!", method);
      break;
    }
    text += item;
  }
  scene->clearPickLists();
  char* buffer = Con::getReturnBuffer(U32(text.size() + 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// Start and end of a line or rectangle pick in any of its three forms; the
// index of the first optional argument, or 0 for a form not accepted.
S32 readTwoPoints(S32 argc, const char** argv, Point2F& a, Point2F& b) {
  const S32 k = argc - 2;
  const U32 first = c2dGetStringElementCount(argv[2]);
  if (first == 4 && k < 7) {
    a = c2dGetStringElementVector(argv[2], 0);
    b = c2dGetStringElementVector(argv[2], 2);
    return 3;
  }
  if (first == 2 && k >= 2 && k <= 7 && c2dGetStringElementCount(argv[3]) == 2) {
    a = c2dGetStringElementVector(argv[2]);
    b = c2dGetStringElementVector(argv[3]);
    return 4;
  }
  if (first == 1 && k >= 4) {
    a.set(Platform::atof(argv[2]), Platform::atof(argv[3]));
    b.set(Platform::atof(argv[4]), Platform::atof(argv[5]));
    return 6;
  }
  return 0;
}

// Whether every number in the arguments from argv[from] up to argv[to - 1]
// is finite as the C library reads it: "nan", "inf" or 1e39 name no place
// (the engine's own reading would take "nan" as 0, the scene's centre).
bool finiteCoordinates(const char** argv, S32 from, S32 to, const char* method) {
  for (S32 a = from; a < to; ++a) {
    const U32 count = c2dGetStringElementCount(argv[a]);
    for (U32 i = 0; i < count; ++i) {
      const F32 value = F32(std::strtod(c2dGetStringElement(argv[a], i), nullptr));
      if (std::isfinite(value)) continue;
      Con::warnf("c2dSceneGraph::%s() - Coordinates must be finite numbers! ('%s')", method, argv[a]);
      return false;
    }
  }
  return true;
}

S32 parseDrawOrderCommand(const char* text) {
  static const char* const names[] = {"FRONT", "BACK", "FORWARD", "BACKWARD"};
  for (S32 i = 0; i < 4; ++i)
    if (!Platform::strICmp(text, names[i])) return i;
  return -1;
}

bool drawOrderMethod(c2dSceneGraph* scene, const char* method, const char* objectText, const char* commandText,
                     bool sceneWide) {
  c2dSceneObject* target = nullptr;
  if (!Sim::findObject(objectText, target)) {
    Con::warnf("c2dSceneGraph::%s - Couldn't find/Invalid object '%s'.", method, objectText);
    return false;
  }
  const S32 command = parseDrawOrderCommand(commandText);
  if (command < 0) {
    Con::warnf("c2dSceneGraph::%s - Invalid Draw-Order Command! '%s'.", method, commandText);
    return false;
  }
  return sceneWide ? scene->setSceneDrawOrder(target, command) : scene->setLayerDrawOrder(target, command);
}

}  // namespace

namespace {


// Debug modes as one list argument or as separate arguments; false (after
// the method's warning) when there is nothing to read.
bool readDebugModes(const char* method, S32 argc, const char** argv, Vector<S32>& modes) {
  const std::vector<S32> numbers = c2dScriptArgs::readNumberList(argc, argv, 2);
  if (numbers.empty()) {
    c2dScriptArgs::warnParameters(method);
    return false;
  }
  for (S32 mode : numbers) modes.push_back(mode);
  return true;
}

}  // namespace
// (object) puts a scene object or group into the scene.
ConsoleMethod(c2dSceneGraph, addToScene, void, 1, 1, "(object)") {
  c2dSceneObjectGroup* group = nullptr;
  if (c2dSceneObject* sceneObject = findSceneObject(argv[2]))
    object->addToScene(sceneObject, true);
  else if (Sim::findObject(argv[2], group))
    object->addGroupToScene(group);
  else
    Con::warnf("c2dSceneGraph::addToScene - Couldn't find/Invalid object '%s'.", argv[2]);
}

// (object) takes a scene object or group out of the scene; it stays registered.
ConsoleMethod(c2dSceneGraph, removeFromScene, void, 1, 1, "(object)") {
  c2dSceneObjectGroup* group = nullptr;
  if (c2dSceneObject* sceneObject = findSceneObject(argv[2]))
    object->removeFromScene(sceneObject);
  else if (Sim::findObject(argv[2], group))
    object->removeGroupFromScene(group);
  else if (Con::getBoolVariable("$pref::C2D::warnSceneOccupancy", false))
    Con::warnf("c2dSceneGraph::removeFromScene() - Couldn't find/Invalid object '%s'.", argv[2]);
}

// ([deleteObjects = true]) removes every object, deleting them unless told not to.
ConsoleMethod(c2dSceneGraph, clearScene, void, 0, 1, "([deleteObjects])") {
  object->clearScene(argc < 3 || Platform::atob(argv[2]));
}

// (binSize, binCount, useLayerSorting, lastInFrontSorting) rebuilds the
// container, deleting every object.
ConsoleMethod(c2dSceneGraph, initialise, void, 4, 4, "(binSize, binCount, useLayerSorting, lastInFrontSorting)") {
  const S32 count = Platform::atoi(argv[3]);
  object->initialise(Platform::atof(argv[2]), count < 0 ? 0u : U32(count), Platform::atob(argv[4]),
                     Platform::atob(argv[5]));
}

// () id of the global tile map, 0 when there is none.
ConsoleMethod(c2dSceneGraph, getGlobalTileMap, S32, 0, 0, "()") {
  c2dSceneObject* tileMap = object->getGlobalTileMap();
  return tileMap ? S32(tileMap->getId()) : 0;
}

// ("x y" [, gravitic]) or (x, y [, gravitic])
ConsoleMethod(c2dSceneGraph, setConstantForce, void, 1, 3, "(\"x y\" [, gravitic]) or (x, y [, gravitic])") {
  Point2F force;
  bool gravitic = false;
  if (!c2dScriptArgs::readPointAndFlag(argc, argv, force, gravitic)) {
    c2dScriptArgs::warnParameters("c2dSceneGraph::setConstantForce");
    return;
  }
  object->setConstantForce(force, gravitic);
}

// (angle, magnitude [, gravitic]) a force pointing along the angle (0 is up).
ConsoleMethod(c2dSceneGraph, setConstantForcePolar, void, 2, 3, "(angle, magnitude [, gravitic])") {
  const F32 angle = std::fmod(Platform::atof(argv[2]), 360.0f) * F32(M_PI) / 180.0f;
  const F32 magnitude = Platform::atof(argv[3]);
  object->setConstantForce(Point2F(std::sin(angle) * magnitude, -std::cos(angle) * magnitude),
                           argc >= 5 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dSceneGraph, getConstantForce, const char*, 0, 0, "()") {
  char* buffer = Con::getReturnBuffer(128);
  Platform::sprintf(buffer, 128, "%f %f", object->getConstantForce().x, object->getConstantForce().y);
  return buffer;
}

ConsoleMethod(c2dSceneGraph, stopConstantForce, void, 0, 0, "()") { object->stopConstantForce(); }

ConsoleMethod(c2dSceneGraph, setScenePause, void, 1, 1, "(paused)") { object->setScenePause(Platform::atob(argv[2])); }

ConsoleMethod(c2dSceneGraph, getScenePause, bool, 0, 0, "()") { return object->getScenePause(); }

ConsoleMethod(c2dSceneGraph, getSceneTime, F32, 0, 0, "()") { return object->getSceneTime(); }

ConsoleMethod(c2dSceneGraph, getSceneObjectCount, S32, 0, 0, "()") { return S32(object->getSceneObjectCount()); }

// (index) id of the index-th object in order of entry.
ConsoleMethod(c2dSceneGraph, getSceneObject, S32, 1, 1, "(index)") {
  const S32 index = Platform::atoi(argv[2]);
  c2dSceneObject* found = index < 0 ? nullptr : object->getSceneObject(U32(index));
  if (!found) {
    Con::warnf("c2dSceneGraph::getSceneObject() - Cannot retrieve specified object index (%d)!", index);
    return 0;
  }
  return S32(found->getId());
}

// () every object's id in order of entry, each followed by a space.
ConsoleMethod(c2dSceneGraph, getSceneObjectList, const char*, 0, 0, "()") {
  const U32 count = object->getSceneObjectCount();
  if (!count) return "";
  const size_t capacity = size_t(count) * 12;
  std::vector<c2dSceneObject*> objects;
  object->getSceneObjects(objects);
  std::string text;
  for (c2dSceneObject* o : objects) {
    const std::string item = std::to_string(o->getId()) + " ";
    if (text.size() + item.size() >= capacity) {
      Con::warnf("c2dSceneGraph::getSceneObjectList() - Not enough space to return all %d objects!", S32(count));
      break;
    }
    text += item;
  }
  char* buffer = Con::getReturnBuffer(U32(text.size() + 1));
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return buffer;
}

// ("m0 m1 ..." or m0, m1, ...) switches debug modes 0 to 7 on.
ConsoleMethod(c2dSceneGraph, setDebugOn, void, 1, 8, "(modes)") {
  Vector<S32> modes;
  if (!readDebugModes("c2dSceneGraph::setDebugOn", argc, argv, modes)) return;
  U32 mask = object->getDebugMask();
  for (S32 mode : modes) {
    // A negative mode would shift by it: refused like one above 7.
    if (mode < 0 || mode > 7) {
      Con::warnf("c2dSceneGraph::setDebugOn() - Invalid debug mode specified (%d); skipped!", mode);
      continue;
    }
    mask |= 1u << mode;
  }
  object->setDebugMask(mask);
}

// ("m0 m1 ..." or m0, m1, ...) switches debug modes 0 to 7 off.
ConsoleMethod(c2dSceneGraph, setDebugOff, void, 1, 8, "(modes)") {
  Vector<S32> modes;
  if (!readDebugModes("c2dSceneGraph::setDebugOff", argc, argv, modes)) return;
  U32 mask = object->getDebugMask();
  for (S32 mode : modes) {
    if (mode < 0 || mode > 7) {
      Con::warnf("c2dSceneGraph::setDebugOff() - Invalid debug mode specified (%d); skipped!", mode);
      continue;
    }
    mask &= ~(1u << mode);
  }
  object->setDebugMask(mask);
}

// (mode) whether the debug mode is on.
ConsoleMethod(c2dSceneGraph, getDebugOn, bool, 1, 1, "(mode)") {
  return (object->getDebugMask() >> (U32(Platform::atoi(argv[2])) & 31u)) & 1u;
}

ConsoleMethod(c2dSceneGraph, setMountIDs, S32, 0, 0, "()") { return object->setMountIDs(); }

ConsoleMethod(c2dSceneGraph, performPostInit, void, 0, 0, "()") { object->performPostInit(); }

// ([sceneGraph]) new scene objects join this scene graph.
ConsoleFunction(c2dBeginScene, void, 0, 1, "([sceneGraph])") {
  const char* name = argc >= 2 ? argv[1] : "";
  c2dSceneGraph* scene = nullptr;
  if (*name) Sim::findObject(name, scene);
  if (scene != c2dSceneGraph::getDefaultSceneGraph()) c2dSceneGraph::setDefaultSceneGraph(scene);
  if (!c2dSceneGraph::getDefaultSceneGraph())
    Con::warnf("c2dBeginScene() - Couldn't find/Invalid Scene-Graph Object '%s'.", name);
}

// () new scene objects join no scene graph by themselves.
ConsoleFunction(c2dEndScene, void, 0, 0, "()") { c2dSceneGraph::setDefaultSceneGraph(nullptr); }

// ("x y" [, groupMask, layerMask, showInvisible, excludeObject]) or (x, y [, ...])
ConsoleMethod(c2dSceneGraph, pickPoint, const char*, 1, 6,
              "(\"x y\" | x, y [, groupMask, layerMask, showInvisible, excludeObject])") {
  // At most the four options after the point, whichever its shape.
  Point2F point;
  S32 first = 0;
  if (!c2dScriptArgs::readPoint(argc, argv, 2, point, first) || argc - first > 4) {
    c2dScriptArgs::warnParameters("c2dSceneGraph::pickPoint");
    return "";
  }
  if (!finiteCoordinates(argv, 2, first, "pickPoint")) return "";
  PickOptions options;
  if (!readPickOptions("pickPoint", argc, argv, first, options)) return "";
  if (!object->pickPoint(point, options.groupMask, options.layerMask, options.showInvisible, options.excluded))
    return "";
  return pickResult(object, "pickPoint");
}

// ("x1 y1 x2 y2" | "x1 y1", "x2 y2" | x1, y1, x2, y2 [, groupMask, layerMask, showInvisible, excludeObject])
ConsoleMethod(c2dSceneGraph, pickLine, const char*, 1, 8,
              "(start, end [, groupMask, layerMask, showInvisible, excludeObject])") {
  Point2F start, end;
  const S32 first = readTwoPoints(argc, argv, start, end);
  if (!first) {
    c2dScriptArgs::warnParameters("c2dSceneGraph::pickLine");
    return "";
  }
  if (!finiteCoordinates(argv, 2, first, "pickLine")) return "";
  PickOptions options;
  if (!readPickOptions("pickLine", argc, argv, first, options)) return "";
  if (!object->pickLine(start, end, options.groupMask, options.layerMask, options.showInvisible, options.excluded))
    return "";
  return pickResult(object, "pickLine");
}

// (corner, oppositeCorner [, groupMask, layerMask, showInvisible, excludeObject]), shaped as pickLine.
ConsoleMethod(c2dSceneGraph, pickRect, const char*, 1, 8,
              "(corner, oppositeCorner [, groupMask, layerMask, showInvisible, excludeObject])") {
  Point2F corner, opposite;
  const S32 first = readTwoPoints(argc, argv, corner, opposite);
  if (!first) {
    c2dScriptArgs::warnParameters("c2dSceneGraph::pickRect");
    return "";
  }
  if (!finiteCoordinates(argv, 2, first, "pickRect")) return "";
  PickOptions options;
  if (!readPickOptions("pickRect", argc, argv, first, options)) return "";
  if (!object->pickRect(corner, opposite, options.groupMask, options.layerMask, options.showInvisible,
                        options.excluded))
    return "";
  return pickResult(object, "pickRect");
}

// ("x y", radius | x, y, radius [, groupMask, layerMask, showInvisible, excludeObject])
ConsoleMethod(c2dSceneGraph, pickRadius, const char*, 2, 7,
              "(\"x y\", radius | x, y, radius [, groupMask, layerMask, showInvisible, excludeObject])") {
  // The radius, then at most the four options.
  Point2F centre;
  S32 at = 0;
  if (!c2dScriptArgs::readPoint(argc, argv, 2, centre, at) || at >= argc || argc - (at + 1) > 4) {
    c2dScriptArgs::warnParameters("c2dSceneGraph::pickRadius");
    return "";
  }
  const F32 radius = Platform::atof(argv[at]);
  const S32 first = at + 1;
  if (!finiteCoordinates(argv, 2, first, "pickRadius")) return "";
  PickOptions options;
  if (!readPickOptions("pickRadius", argc, argv, first, options)) return "";
  if (!object->pickRadius(centre, radius, options.groupMask, options.layerMask, options.showInvisible,
                          options.excluded))
    return "";
  return pickResult(object, "pickRadius");
}

// (object, "FRONT" | "BACK" | "FORWARD" | "BACKWARD") inside the object's layer.
ConsoleMethod(c2dSceneGraph, setLayerDrawOrder, bool, 2, 2, "(object, command)") {
  return drawOrderMethod(object, "setLayerDrawOrder", argv[2], argv[3], false);
}

// (object, "FRONT" | "BACK" | "FORWARD" | "BACKWARD") across layers.
ConsoleMethod(c2dSceneGraph, setSceneDrawOrder, bool, 2, 2, "(object, command)") {
  return drawOrderMethod(object, "setSceneDrawOrder", argv[2], argv[3], true);
}

// (file) writes the scene to a scene file; false after a warning.
ConsoleMethod(c2dSceneGraph, saveScene, bool, 1, 1, "(file)") { return object->saveScene(argv[2]); }

// (file) replaces the scene with the file's; false (and an empty scene) after a warning.
ConsoleMethod(c2dSceneGraph, loadScene, bool, 1, 1, "(file)") { return object->loadScene(argv[2]); }
