// Script methods of scene objects: membership and life, timers, behaviours
// and config, attached GUI controls, spatial state, local and world points,
// debug modes, movement and targets, and link points.
#include <cmath>
#include <cstdio>
#include <limits>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/utility/c2dUtility.h"
#include "component/behaviorInstance.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "gui/core/guiControl.h"
#include "platform/platformString.h"

using c2dScriptArgs::formatIdList;
using c2dScriptArgs::formatPair;
using c2dScriptArgs::readPoint;
using c2dScriptArgs::readStrictPoint;

namespace {

// Runs a setter, then brings the world area, bins and link points up to date
// unless a callback the setter raised (a position target reached) deleted
// the object.
template <typename Setter>
void setThenRefresh(c2dSceneObject* object, Setter setter) {
  // The guard has to exist before the setter runs. A SimObjectPtr turns null when its object is
  // deleted, while the raw pointer would keep its old value and the call below would use freed
  // memory. The lambdas passed in capture by reference, which works because they run here, before
  // the calling method returns.
  SimObjectPtr<c2dSceneObject> guard(object);
  setter();
  if (guard) object->updateSpatialConfig(true);
}

// Optional target arguments after the target itself, in table order.
struct TargetOptions {
  // These values hold for options the script leaves out: stop on arrival, no callback, snap to the
  // target, margin 0.1. Changing one changes every script call that relies on the short form.
  bool autoStop = true;
  bool callback = false;
  bool snap = true;
  F32 margin = 0.1f;
};

// False when more than the four options follow.
bool readTargetOptions(S32 argc, const char** argv, S32 at, TargetOptions& options) {
  // Callers whose point may be one or two arguments need this check. setPositionTarget allows six
  // arguments for the x, y form, so a call with "3 4" in one string may carry five more: argc is
  // 8, at is 3, and 8 - 3 = 5 is refused.
  if (argc - at > 4) return false;
  // Options go by position, so a script can set margin only by giving the three before it. An
  // index at or past argc is not read, and that field keeps its default.
  if (at < argc) options.autoStop = Platform::atob(argv[at]);
  if (at + 1 < argc) options.callback = Platform::atob(argv[at + 1]);
  if (at + 2 < argc) options.snap = Platform::atob(argv[at + 2]);
  if (at + 3 < argc) options.margin = Platform::atof(argv[at + 3]);
  return true;
}

// The fraction is dropped, not rounded: 16.9 gives 16 and 0.5 gives 0. The first test is written
// as a negated "greater than" because a comparison with NaN is false, so NaN takes the 0 path
// together with zero and negative values.
U32 truncatedPeriod(F32 ms) {
  // Negative and non-numbers are no period; beyond U32 is the longest.
  if (!(ms > 0.0f)) return 0;
  // The largest U32, 4294967295, has no exact F32 and becomes 4294967296, so the test must be >=
  // and not >. Without it the cast below could get a value outside the U32 range, which is
  // undefined behaviour in C++. The next smaller F32, 4294967040, fits.
  if (ms >= F32(std::numeric_limits<U32>::max())) return std::numeric_limits<U32>::max();
  return U32(ms);
}

// Debug modes 0 to 7, each the bit 1 << mode.
U32 collectDebugBits(const char* method, S32 argc, const char** argv) {
  U32 bits = 0;
  // The list starts at argument 2, the first one the script wrote. A bad mode is skipped with a
  // warning and the rest still count, so a call with one wrong number is applied in part.
  for (S32 mode : c2dScriptArgs::readNumberList(argc, argv, 2)) {
    // The cast makes a negative mode very large (-1 becomes 4294967295), so this single comparison
    // rejects both ends of the range and keeps the shift below within the width of the mask.
    if (U32(mode) > 7) {
      Con::warnf("c2dSceneObject::%s() - Invalid debug mode specified (%d); skipped!", method, mode);
      continue;
    }
    // Modes 0 and 3 give 1 | 8 = 9. A mode that is named twice sets the same bit again and does no
    // harm.
    bits |= 1u << mode;
  }
  // The result is 0 when no mode was valid. Both callers then leave the debug mask as it was,
  // since they combine it with | or & ~.
  return bits;
}

}  // namespace

//-----------------------------------------------------------------------------
// Scene membership, life and configuration

ConsoleMethod(c2dSceneObject, addToScene, void, 1, 1, "(sceneGraph) puts the object into that scene graph") {
  c2dSceneGraph* scene = nullptr;
  // Script arguments begin at argv[2] in a ConsoleMethod, and the two counts in its declaration
  // leave out the two slots before that. A method declared with 1 to 4 arguments therefore sees
  // argc from 3 to 6. The lookup also fails for an object that exists but is not a c2dSceneGraph.
  if (!Sim::findObject(argv[2], scene)) {
    Con::warnf("c2dSceneObject::addToScene() - Couldn't find/Invalid object '%s'.", argv[2]);
    return;
  }
  scene->addToScene(object, true);
}

ConsoleMethod(c2dSceneObject, removeFromScene, void, 0, 0, "() takes the object out of its scene graph") {
  c2dSceneGraph* scene = object->getSceneGraph();
  // The scene does the removal, so an object without one has nothing to call. The script gets a
  // warning and the object is unchanged.
  if (!scene) {
    Con::warnf("c2dSceneObject::removeFromScene() - Object is not in Scene! (%s)", object->getIdString());
    return;
  }
  scene->removeFromScene(object);
}

ConsoleMethod(c2dSceneObject, getSceneGraph, S32, 0, 0, "() id of the object's scene graph, 0 when none") {
  c2dSceneGraph* scene = object->getSceneGraph();
  // 0 is not the id of a registered object, so scripts can test the result like a boolean. The
  // other methods here that return an object id follow the same convention.
  return scene ? S32(scene->getId()) : 0;
}

ConsoleMethod(c2dSceneObject, setEnabled, void, 1, 1, "(enabled)") {
  // Enabling goes through setThenRefresh, unlike the visible and paused flags below, which are
  // written straight to the object.
  setThenRefresh(object, [&] { object->setEnabled(Platform::atob(argv[2])); });
}

ConsoleMethod(c2dSceneObject, setVisible, void, 1, 1, "(visible)") { object->setVisible(Platform::atob(argv[2])); }
ConsoleMethod(c2dSceneObject, getVisible, bool, 0, 0, "()") { return object->getVisible(); }
ConsoleMethod(c2dSceneObject, setPaused, void, 1, 1, "(paused)") { object->setPaused(Platform::atob(argv[2])); }
ConsoleMethod(c2dSceneObject, getPaused, bool, 0, 0, "()") { return object->getPaused(); }

ConsoleMethod(c2dSceneObject, setMouseLocked, void, 1, 1, "(locked) receive every mouse event of the scene") {
  object->setMouseLocked(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getMouseLocked, bool, 0, 0, "()") { return object->getMouseLocked(); }

ConsoleMethod(c2dSceneObject, getIsChild, bool, 0, 0, "() whether another object created and owns this one") {
  return object->getIsChild();
}

ConsoleMethod(c2dSceneObject, setUseMouseEvents, void, 1, 1, "(use)") {
  object->setUseMouseEvents(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getUseMouseEvents, bool, 0, 0, "()") { return object->getUseMouseEvents(); }

ConsoleMethod(c2dSceneObject, enableUpdateCallback, void, 0, 0, "() raise \"onUpdate\" every tick") {
  object->setUpdateCallback(true);
}
ConsoleMethod(c2dSceneObject, disableUpdateCallback, void, 0, 0, "()") { object->setUpdateCallback(false); }

ConsoleMethod(c2dSceneObject, safeDelete, void, 0, 0, "() deletes the object at the scene's next tick") {
  object->safeDelete();
}

ConsoleMethod(c2dSceneObject, setLifetime, void, 1, 1, "(seconds) 0 or less switches the lifetime off") {
  object->setLifetime(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getLifetime, F32, 0, 0, "()") { return object->getLifetime(); }

ConsoleMethod(c2dSceneObject, setTimerOn, void, 1, 1, "(milliseconds) raise \"onTimer\" every period") {
  // The script's number is read as a float and then cut to whole milliseconds, so a period under 1
  // ms, a negative one or text that is no number reaches setTimerOn as 0.
  object->setTimerOn(truncatedPeriod(Platform::atof(argv[2])));
}
ConsoleMethod(c2dSceneObject, setTimerOff, void, 0, 0, "()") { object->setTimerOff(); }

ConsoleMethod(c2dSceneObject, getAttachedToPath, S32, 0, 0, "() id of the path moving the object, 0 when none") {
  SimObject* path = object->getAttachedToPath();
  return path ? S32(path->getId()) : 0;
}

ConsoleMethod(c2dSceneObject, behavior, S32, 1, 1, "(templateName) id of the first behaviour of that template") {
  BehaviorInstance* instance = object->findBehaviorByName(argv[2]);
  return instance ? S32(instance->getId()) : 0;
}

ConsoleMethod(c2dSceneObject, getConfigDatablock, const char*, 0, 0, "() name of the config data block") {
  c2dSceneObjectDatablock* block = object->getConfigDatablock();
  // A data block can exist without a name, and getName is then null. Scripts get an empty string
  // for that case as well as for no data block at all.
  return block && block->getName() ? block->getName() : "";
}

ConsoleMethod(c2dSceneObject, setConfigDatablock, void, 0, 1, "([datablock]) none or \"NONE\" clears it") {
  // argc has to be tested first, because argv[2] is there only when the script passed an argument.
  // The comparison ignores case, so "none" clears the data block too.
  if (argc < 3 || Platform::strICmp(argv[2], "NONE") == 0)
    object->setConfigDatablock("");
  else
    object->setConfigDatablock(argv[2]);
}

ConsoleMethod(c2dSceneObject, cloneWithBehaviors, S32, 0, 1, "([keepEnabledState]) id of the clone, 0 on failure") {
  c2dSceneObject* clone = object->cloneWithBehaviors();
  if (!clone) return 0;
  // The id is read before setEnabled, so the return value does not depend on touching the clone
  // again after that call.
  const S32 id = S32(clone->getId());
  // The clone is switched on unless the script passes true, even if the source object is disabled.
  // With true it keeps whatever enabled state cloneWithBehaviors left it with.
  if (!(argc >= 3 && Platform::atob(argv[2]))) clone->setEnabled(true);
  return id;
}

//-----------------------------------------------------------------------------
// Spatial state

ConsoleMethod(c2dSceneObject, setArea, void, 1, 4, "(\"x1 y1 x2 y2\"), (\"x1 y1\", \"x2 y2\") or (x1, y1, x2, y2)") {
  // The form is chosen from the number of arguments and the number of words in the first ones. "0
  // 0 10 5" is one argument of four words and gives the corners (0, 0) and (10, 5). A mix such as
  // ("0 0", 10, 5) has three arguments, fits no form and ends in the warning with the area
  // unchanged.
  const S32 n = argc - 2;
  const U32 words = c2dGetStringElementCount(argv[2]);
  Point2F a, b;
  if (words == 4 && n == 1) {
    a = c2dGetStringElementVector(argv[2], 0);
    // The index counts words, not points, so the second corner starts at word 2.
    b = c2dGetStringElementVector(argv[2], 2);
  } else if (words == 2 && n == 2 && c2dGetStringElementCount(argv[3]) == 2) {
    a = c2dGetStringElementVector(argv[2]);
    b = c2dGetStringElementVector(argv[3]);
  } else if (n == 4) {
    a.set(Platform::atof(argv[2]), Platform::atof(argv[3]));
    b.set(Platform::atof(argv[4]), Platform::atof(argv[5]));
  } else {
    c2dScriptArgs::warnParameters("c2dSceneObject::setArea");
    return;
  }
  // The corners are handed over in the order the script gave them; nothing here sorts them into
  // minimum and maximum.
  object->setArea(a, b);
}

ConsoleMethod(c2dSceneObject, getArea, const char*, 0, 0, "() \"minX minY maxX maxY\" of the world area") {
  // The rectangle is kept as a corner and an extent, so the maximum has to be computed: corner (2,
  // 3) with extent (4, 5) gives "2.000000 3.000000 6.000000 8.000000".
  const RectF& area = object->getWorldClipRectangle();
  // The text must outlive this call, so it goes into a console return buffer and not a local
  // array. 256 bytes are enough even for extreme values: an F32 printed with %f takes at most 47
  // characters, so four of them with three spaces and the terminator need 192.
  char* buffer = Con::getReturnBuffer(256);
  Platform::sprintf(buffer, 256, "%f %f %f %f", area.point.x, area.point.y, area.point.x + area.extent.x,
                    area.point.y + area.extent.y);
  return buffer;
}

ConsoleMethod(c2dSceneObject, getAreaMin, const char*, 0, 0, "()") {
  const RectF& area = object->getWorldClipRectangle();
  return formatPair(area.point.x, area.point.y);
}

ConsoleMethod(c2dSceneObject, getAreaMax, const char*, 0, 0, "()") {
  const RectF& area = object->getWorldClipRectangle();
  return formatPair(area.point.x + area.extent.x, area.point.y + area.extent.y);
}

ConsoleMethod(c2dSceneObject, setPosition, void, 1, 2, "(\"x y\") or (x, y)") {
  Point2F p;
  if (!readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setPosition");
    return;
  }
  // Because the refresh happens inside the call, a script that moves the object can read getArea
  // or getLinkPoint on its next line and get values for the new position.
  setThenRefresh(object, [&] { object->setPosition(p); });
}

ConsoleMethod(c2dSceneObject, getPosition, const char*, 0, 0, "()") {
  const Point2F& p = object->getPhysics().getPosition();
  return formatPair(p.x, p.y);
}

ConsoleMethod(c2dSceneObject, getRenderPosition, const char*, 0, 0, "() the position drawn between ticks") {
  const Point2F& p = object->getPhysics().getRenderTickPosition();
  return formatPair(p.x, p.y);
}

ConsoleMethod(c2dSceneObject, setPositionX, void, 1, 1, "(x)") {
  // The other coordinate comes from the physics position, not from the render position, which is
  // only the one drawn between ticks. Using the render value would shift y slightly whenever a
  // script sets x.
  const Point2F p(Platform::atof(argv[2]), object->getPhysics().getPosition().y);
  setThenRefresh(object, [&] { object->setPosition(p); });
}

ConsoleMethod(c2dSceneObject, setPositionY, void, 1, 1, "(y)") {
  const Point2F p(object->getPhysics().getPosition().x, Platform::atof(argv[2]));
  setThenRefresh(object, [&] { object->setPosition(p); });
}

ConsoleMethod(c2dSceneObject, getPositionX, F32, 0, 0, "()") { return object->getPhysics().getPosition().x; }
ConsoleMethod(c2dSceneObject, getPositionY, F32, 0, 0, "()") { return object->getPhysics().getPosition().y; }

ConsoleMethod(c2dSceneObject, setRotation, void, 1, 1, "(degrees)") {
  setThenRefresh(object, [&] { object->setRotation(Platform::atof(argv[2])); });
}
ConsoleMethod(c2dSceneObject, getRotation, F32, 0, 0, "()") { return object->getPhysics().getRotation(); }
ConsoleMethod(c2dSceneObject, getRenderRotation, F32, 0, 0, "() the rotation drawn between ticks") {
  return object->getPhysics().getRenderTickRotation();
}

ConsoleMethod(c2dSceneObject, setMountRotation, void, 1, 1, "(degrees)") {
  setThenRefresh(object, [&] { object->setMountRotation(Platform::atof(argv[2])); });
}
ConsoleMethod(c2dSceneObject, getMountRotation, F32, 0, 0, "()") { return object->getMountRotation(); }

ConsoleMethod(c2dSceneObject, setFlipX, void, 1, 1, "(flip)") {
  setThenRefresh(object, [&] { object->setFlipX(Platform::atob(argv[2])); });
}
ConsoleMethod(c2dSceneObject, setFlipY, void, 1, 1, "(flip)") {
  setThenRefresh(object, [&] { object->setFlipY(Platform::atob(argv[2])); });
}
ConsoleMethod(c2dSceneObject, setFlip, void, 2, 2, "(flipX, flipY)") {
  setThenRefresh(object, [&] { object->setFlip(Platform::atob(argv[2]), Platform::atob(argv[3])); });
}
ConsoleMethod(c2dSceneObject, getFlipX, bool, 0, 0, "()") { return object->getFlipX(); }
ConsoleMethod(c2dSceneObject, getFlipY, bool, 0, 0, "()") { return object->getFlipY(); }
ConsoleMethod(c2dSceneObject, getFlip, const char*, 0, 0, "() \"flipX flipY\" as 0 or 1") {
  char* buffer = Con::getReturnBuffer(8);
  // Each flag is turned into exactly 0 or 1, so the text is always three characters and a
  // terminator, which fits the 8 bytes.
  Platform::sprintf(buffer, 8, "%d %d", object->getFlipX() ? 1 : 0, object->getFlipY() ? 1 : 0);
  return buffer;
}

ConsoleMethod(c2dSceneObject, setSortPoint, void, 1, 2, "(\"x y\") or (x, y)") {
  Point2F p;
  if (!readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setSortPoint");
    return;
  }
  // The sort point is written without setThenRefresh, unlike position, rotation and size.
  object->setSortPoint(p);
}
ConsoleMethod(c2dSceneObject, setSortPointX, void, 1, 1, "(x)") {
  // There is no setter for one coordinate alone, so the other is read back and written again
  // unchanged.
  object->setSortPoint(Point2F(Platform::atof(argv[2]), object->getSortPoint().y));
}
ConsoleMethod(c2dSceneObject, setSortPointY, void, 1, 1, "(y)") {
  object->setSortPoint(Point2F(object->getSortPoint().x, Platform::atof(argv[2])));
}
ConsoleMethod(c2dSceneObject, getSortPoint, const char*, 0, 0, "()") {
  return formatPair(object->getSortPoint().x, object->getSortPoint().y);
}
ConsoleMethod(c2dSceneObject, getSortPointX, F32, 0, 0, "()") { return object->getSortPoint().x; }
ConsoleMethod(c2dSceneObject, getSortPointY, F32, 0, 0, "()") { return object->getSortPoint().y; }

ConsoleMethod(c2dSceneObject, setSize, void, 1, 2, "(\"w h\"), (w, h) or (w) for a square") {
  Point2F size;
  // A single number is used for both sides, so setSize(4) asks for 4 by 4. This reader takes no
  // start index, unlike the point readers used elsewhere.
  if (!c2dScriptArgs::readPointOrSquare(argc, argv, size)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setSize");
    return;
  }
  setThenRefresh(object, [&] { object->setSize(size); });
}

ConsoleMethod(c2dSceneObject, getSize, const char*, 0, 0, "()") {
  const Point2F& size = object->getPhysics().getSize();
  return formatPair(size.x, size.y);
}

// The X and Y forms leave the refresh to the next tick.
ConsoleMethod(c2dSceneObject, setSizeX, void, 1, 1, "(width)") {
  // Until that tick, getSizeX already shows the new width while getArea may still describe the old
  // one.
  object->setSize(Point2F(Platform::atof(argv[2]), object->getPhysics().getSize().y));
}
ConsoleMethod(c2dSceneObject, setSizeY, void, 1, 1, "(height)") {
  object->setSize(Point2F(object->getPhysics().getSize().x, Platform::atof(argv[2])));
}
ConsoleMethod(c2dSceneObject, setWidth, void, 1, 1, "(width)") {
  // This sets the same size as setSizeX but refreshes at once. It is the form to use when the
  // script reads the area or link points right afterwards.
  const Point2F size(Platform::atof(argv[2]), object->getPhysics().getSize().y);
  setThenRefresh(object, [&] { object->setSize(size); });
}
ConsoleMethod(c2dSceneObject, setHeight, void, 1, 1, "(height)") {
  const Point2F size(object->getPhysics().getSize().x, Platform::atof(argv[2]));
  setThenRefresh(object, [&] { object->setSize(size); });
}
ConsoleMethod(c2dSceneObject, getSizeX, F32, 0, 0, "()") { return object->getPhysics().getSize().x; }
ConsoleMethod(c2dSceneObject, getWidth, F32, 0, 0, "()") { return object->getPhysics().getSize().x; }
ConsoleMethod(c2dSceneObject, getSizeY, F32, 0, 0, "()") { return object->getPhysics().getSize().y; }
ConsoleMethod(c2dSceneObject, getHeight, F32, 0, 0, "()") { return object->getPhysics().getSize().y; }

ConsoleMethod(c2dSceneObject, setLayer, void, 1, 1, "(layer) 0 to 31") { object->setLayer(Platform::atoi(argv[2])); }
ConsoleMethod(c2dSceneObject, getLayer, S32, 0, 0, "()") { return object->getLayer(); }
ConsoleMethod(c2dSceneObject, setGraphGroup, void, 1, 1, "(group) 0 to 31") {
  object->setGraphGroup(Platform::atoi(argv[2]));
}
ConsoleMethod(c2dSceneObject, getGraphGroup, S32, 0, 0, "()") { return object->getGraphGroup(); }

ConsoleMethod(c2dSceneObject, getLocalPoint, const char*, 1, 2, "(\"x y\") or (x, y): world point in unit space") {
  Point2F p;
  // A bad argument gives an empty string and not "0 0", because the origin is a valid answer.
  if (!readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::getLocalPoint");
    return "";
  }
  const Point2F local = object->getLocalPoint(p);
  return formatPair(local.x, local.y);
}

ConsoleMethod(c2dSceneObject, getWorldPoint, const char*, 1, 2, "(\"x y\") or (x, y): unit-space point in the world") {
  Point2F p;
  if (!readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::getWorldPoint");
    return "";
  }
  // This is the opposite direction to getLocalPoint: the input is in the object's unit space and
  // the result in world space.
  const Point2F world = object->getWorldPoint(p);
  return formatPair(world.x, world.y);
}

ConsoleMethod(c2dSceneObject, getIsPointInObject, bool, 1, 2, "(\"x y\") or (x, y)") {
  Point2F p;
  // Arguments that can't be read also give false, so only the console warning tells them apart
  // from a point outside the object.
  if (!readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::getIsPointInObject");
    return false;
  }
  return object->getIsPointInObject(p);
}

ConsoleMethod(c2dSceneObject, setDebugOn, void, 1, 8, "(\"m0 m1 ...\") or (m0, m1, ...): modes 0 to 7") {
  // Only the first argument is counted here. It holds the whole list in the string form and a
  // single mode in the other form, and the argument limit of the declaration covers the latter. An
  // empty string has no words and is refused.
  const U32 words = c2dGetStringElementCount(argv[2]);
  if (words < 1 || words > 8) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setDebugOn");
    return;
  }
  // New modes are added to those already on: with mask 1, the call setDebugOn("1 3") gives 1 | 2 |
  // 8 = 11.
  object->setDebugMask(object->getDebugMask() | collectDebugBits("setDebugOn", argc, argv));
}

ConsoleMethod(c2dSceneObject, setDebugOff, void, 1, 8, "(\"m0 m1 ...\") or (m0, m1, ...): modes 0 to 7") {
  if (c2dGetStringElementCount(argv[2]) < 1) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setDebugOff");
    return;
  }
  // Only the named bits are cleared: with mask 11, the call setDebugOff("0 1") removes 3 and
  // leaves 8. Turning off a mode that is not on changes nothing.
  object->setDebugMask(object->getDebugMask() & ~collectDebugBits("setDebugOff", argc, argv));
}

//-----------------------------------------------------------------------------
// Movement and targets

ConsoleMethod(c2dSceneObject, setAutoRotation, void, 1, 1, "(degreesPerSecond)") {
  // This sets a rate and not an angle, so it goes straight to the physics state without a spatial
  // refresh.
  object->getPhysics().setAutoRotation(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getAutoRotation, F32, 0, 0, "()") { return object->getPhysics().getAutoRotation(); }

ConsoleMethod(c2dSceneObject, setAutoMountRotation, void, 1, 1, "(degreesPerSecond)") {
  object->setAutoMountRotation(Platform::atof(argv[2]));
}
ConsoleMethod(c2dSceneObject, getAutoMountRotation, F32, 0, 0, "()") { return object->getAutoMountRotation(); }

ConsoleMethod(c2dSceneObject, setForwardMovementOnly, void, 1, 1, "(on)") {
  object->getPhysics().setForwardMovementOnly(Platform::atob(argv[2]));
}
ConsoleMethod(c2dSceneObject, getForwardMovementOnly, bool, 0, 0, "()") {
  return object->getPhysics().getForwardMovementOnly();
}

ConsoleMethod(c2dSceneObject, setForwardSpeed, void, 1, 1, "(speed) along the facing, with forward movement only") {
  object->setForwardSpeed(Platform::atof(argv[2]));
}

ConsoleMethod(c2dSceneObject, setPositionTarget, void, 1, 6,
              "(\"x y\" or x, y, [autoStop], [callback], [snap], [margin])") {
  Point2F target;
  S32 next = 0;
  TargetOptions options;
  // The order of the two reads matters. readPoint sets next to the first argument after the point,
  // 3 for "3 4" and 4 for 3, 4, and the options are read from there. If the point fails, || stops
  // before next is used.
  if (!readPoint(argc, argv, 2, target, next) || !readTargetOptions(argc, argv, next, options)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setPositionTarget");
    return;
  }
  object->getPhysics().setPositionTarget(target, options.autoStop, options.callback, options.snap, options.margin);
}

ConsoleMethod(c2dSceneObject, setPositionTargetOff, void, 0, 0, "()") { object->getPhysics().setPositionTargetOff(); }

ConsoleMethod(c2dSceneObject, setRotationTarget, void, 1, 5, "(degrees, [autoStop], [callback], [snap], [margin])") {
  TargetOptions options;
  // The result can be ignored. At most five arguments are allowed, so argc is at most 7 and 7 - 3
  // leaves no more than the four options.
  readTargetOptions(argc, argv, 3, options);
  object->getPhysics().setRotationTarget(Platform::atof(argv[2]), options.autoStop, options.callback, options.snap,
                                         options.margin);
}

ConsoleMethod(c2dSceneObject, setRotationTargetOff, void, 0, 0, "()") { object->getPhysics().setRotationTargetOff(); }

ConsoleMethod(c2dSceneObject, moveTo, void, 2, 7,
              "(\"x y\" or x, y, speed, [autoStop], [callback], [snap], [margin])") {
  Point2F target;
  S32 next = 0;
  TargetOptions options;
  // The speed sits at next, so it must exist before the options after it are read. moveTo(3, 4)
  // passes the minimum of two arguments, but both are used up by the point: next is 4, argc is 4,
  // and the call is refused for want of a speed.
  if (!readPoint(argc, argv, 2, target, next) || next >= argc ||
      !readTargetOptions(argc, argv, next + 1, options)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::moveTo");
    return;
  }
  object->moveTo(target, Platform::atof(argv[next]), options.autoStop, options.callback, options.snap,
                 options.margin);
}

ConsoleMethod(c2dSceneObject, rotateTo, void, 2, 6,
              "(degrees, angularSpeed, [autoStop], [callback], [snap], [margin])") {
  TargetOptions options;
  // As in setRotationTarget, the argument limit rules out a surplus: argc is at most 8 and the
  // options start at 4.
  readTargetOptions(argc, argv, 4, options);
  // The sign of the angular speed is dropped, so -90 and 90 ask for the same turn. moveTo, in
  // contrast, passes its speed on with its sign.
  object->rotateTo(Platform::atof(argv[2]), std::fabs(Platform::atof(argv[3])), options.autoStop, options.callback,
                   options.snap, options.margin);
}

//-----------------------------------------------------------------------------
// Link points

ConsoleMethod(c2dSceneObject, addLinkPoint, S32, 0, 2, "([\"x y\"] or [x, y]) id of the link point at that local point") {
  // With no arguments the link point goes to the local origin. The argc test comes first so that
  // this short call is not taken for a malformed point.
  Point2F local(0.0f, 0.0f);
  if (argc > 2 && !readStrictPoint(argc, argv, 2, local)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::addLinkPoint");
    // Failure is -1 here, not the 0 used by the methods that return object ids, because this is a
    // link point id.
    return -1;
  }
  return object->addLinkPoint(local);
}

ConsoleMethod(c2dSceneObject, removeLinkPoint, void, 1, 1, "(linkPointId) releases one reference") {
  // Only one reference is released, so a link point that is held more than once can still exist
  // after this call.
  object->removeMountNode(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dSceneObject, removeAllLinkPoints, void, 0, 0, "()") { object->removeAllLinkPoints(); }

ConsoleMethod(c2dSceneObject, setLinkPoint, void, 2, 3, "(linkPointId, \"x y\") or (linkPointId, x, y)") {
  Point2F local;
  // The point starts at argument 3 because the link point id takes argument 2.
  if (!readStrictPoint(argc, argv, 3, local)) {
    c2dScriptArgs::warnParameters("c2dSceneObject::setLinkPoint");
    return;
  }
  object->setLinkPoint(Platform::atoi(argv[2]), local);
}

ConsoleMethod(c2dSceneObject, getLinkPoint, const char*, 1, 1, "(linkPointId) world position of the link point") {
  // This reads the stored world position, which updateSpatialConfig brings up to date, and does
  // not compute it from the local point. An unknown id gives (0, 0), the same as a link point at
  // the world origin; getAllLinkpointIDs shows which ids exist.
  const c2dSceneObject::LinkPoint* link = object->findLinkPoint(Platform::atoi(argv[2]));
  return link ? formatPair(link->worldPosition.x, link->worldPosition.y) : formatPair(0.0f, 0.0f);
}

ConsoleMethod(c2dSceneObject, getLinkCount, S32, 0, 0, "()") { return S32(object->getLinkPoints().size()); }

ConsoleMethod(c2dSceneObject, getAllLinkpointIDs, const char*, 0, 0, "() every link point's id, each with a space") {
  std::vector<S32> ids;
  // The ids come in the order of the object's link point list. They are copied out because
  // formatIdList takes plain numbers; its second argument is the message for a list too long to
  // return.
  for (const c2dSceneObject::LinkPoint& link : object->getLinkPoints()) ids.push_back(link.id);
  return formatIdList(ids, "c2dSceneObject::getAllLinkpointIDs() - Too many linkpoint IDs to return to scripts!");
}

ConsoleMethod(c2dSceneObject, attachGui, void, 2, 3, "(guiControl, sceneWindow, [sizeControl])") {
  GuiControl* control = nullptr;
  // Both names are looked up before the object is touched, so if either is missing or of the wrong
  // type, a control attached earlier stays as it was.
  if (!Sim::findObject(argv[2], control)) {
    Con::warnf("c2dSceneObject::attachGui() - Couldn't find GuiControl %s!", argv[2]);
    return;
  }
  c2dSceneWindow* window = nullptr;
  if (!Sim::findObject(argv[3], window)) {
    Con::warnf("c2dSceneObject::attachGui() - Couldn't find c2dSceneWindow %s!", argv[3]);
    return;
  }
  // argv[4] exists only when a third argument was given, so argc is tested first. Left out,
  // sizeControl is false.
  object->attachGui(control, window, argc >= 5 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dSceneObject, detachGui, void, 0, 0, "()") { object->detachGui(); }

// (datablock) the data block whose values config data blocks are compared
// with; a name that is not such a data block changes nothing.
ConsoleFunction(setDefaultSceneObjectDatablock, void, 1, 1, "(datablock)") {
  c2dSceneObjectDatablock* block = nullptr;
  // A ConsoleFunction has no object slot, so its first argument is argv[1] and not argv[2]. The
  // setter is static: the default belongs to the class and not to one scene object.
  if (Sim::findObject(argv[1], block)) c2dSceneObject::setDefaultSceneObjectDatablock(block);
}
