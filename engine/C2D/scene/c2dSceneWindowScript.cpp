// Script methods of scene windows.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// Text that is not a number reads as 0, because atof reports no error; the readers below therefore
// check how many elements there are, not what they hold.
F32 element(const char* text, U32 index) { return F32(std::atof(c2dGetStringElement(text, index))); }

// Four numbers from (a b c d), (a b) (c d) or a, b, c, d; with allowPoint
// also (x y) or x, y, which leaves hasSize false.
bool readFour(S32 argc, const char** argv, bool allowPoint, F32 out[4], bool& hasSize) {
  // Two entries of argv precede the script's own arguments, so k counts what the script passed and
  // argv[2] is the first of them. When the result is false, out has not been written.
  const S32 k = argc - 2;
  hasSize = true;
  if (k == 1) {
    const U32 n = c2dGetStringElementCount(argv[2]);
    if (n == 4) {
      for (U32 i = 0; i < 4; ++i) out[i] = element(argv[2], i);
      return true;
    }
    // Only the first two slots are filled for a point, so a caller that passes allowPoint must
    // supply out[2] and out[3] itself when hasSize comes back false.
    if (allowPoint && n == 2) {
      out[0] = element(argv[2], 0);
      out[1] = element(argv[2], 1);
      hasSize = false;
      return true;
    }
    return false;
  }
  if (k == 2) {
    const U32 n0 = c2dGetStringElementCount(argv[2]);
    const U32 n1 = c2dGetStringElementCount(argv[3]);
    // The element counts tell two pairs from two plain numbers: "10 20", "30 40" gives 10, 20, 30,
    // 40, while "10", "20" is a point and passes only with allowPoint. A mix such as "10 20", "30"
    // is refused.
    if (n0 == 2 && n1 == 2) {
      out[0] = element(argv[2], 0);
      out[1] = element(argv[2], 1);
      out[2] = element(argv[3], 0);
      out[3] = element(argv[3], 1);
      return true;
    }
    if (allowPoint && n0 == 1 && n1 == 1) {
      out[0] = F32(std::atof(argv[2]));
      out[1] = F32(std::atof(argv[3]));
      hasSize = false;
      return true;
    }
    return false;
  }
  if (k == 4) {
    for (U32 i = 0; i < 4; ++i) out[i] = F32(std::atof(argv[2 + i]));
    return true;
  }
  // Three arguments end up here, since no accepted form has three.
  return false;
}

// A point from (x y) or x, y.
bool readPoint(S32 argc, const char** argv, Point2F& out) {
  const S32 k = argc - 2;
  if (k == 1 && c2dGetStringElementCount(argv[2]) == 2) {
    out = c2dGetStringElementVector(argv[2]);
    return true;
  }
  // Separate arguments are not checked for their element count; atof stops at the first blank
  // after a number, so "1 2", "3 4" gives (1, 3).
  if (k == 2) {
    out.set(F32(std::atof(argv[2])), F32(std::atof(argv[3])));
    return true;
  }
  return false;
}

// A mask from one list argument or separate numbers 0..31; false when the
// list is empty.
bool readMask(S32 argc, const char** argv, const char* method, const char* what, U32& mask) {
  mask = 0;
  // The range test has to come before the shift, because shifting a 32-bit value by a negative
  // count or by 32 and more is undefined. A skipped number does not fail the call: "0 3 40" warns
  // about 40 and yields 1 + 8 = 9, and "40" alone yields a mask of 0.
  auto add = [&](S32 bit) {
    if (bit < 0 || bit > 31) {
      Con::warnf("c2dSceneWindow::%s() - Invalid %s specified (%d); skipped!", method, what, bit);
      return;
    }
    mask |= 1u << bit;
  };
  if (argc - 2 == 1) {
    const U32 n = c2dGetStringElementCount(argv[2]);
    if (n == 0) {
      // The joined name is a temporary that lives until this statement ends, so the pointer from
      // c_str() is valid for the whole call but must not be kept beyond it.
      c2dScriptArgs::warnParameters((std::string("c2dSceneWindow::") + method).c_str());
      return false;
    }
    for (U32 i = 0; i < n; ++i) add(std::atoi(c2dGetStringElement(argv[2], i)));
    return true;
  }
  for (S32 i = 2; i < argc; ++i) add(std::atoi(argv[i]));
  return true;
}

// The two corners may come in any order: 30, 40, 10, 5 gives the point (10, 5) and the extent (20,
// 35). The value of grow is added to width and height only, so with grow at 1 the same corners
// give (21, 36) and the point stays where it was.
RectF areaOfCorners(const F32 v[4], F32 grow) {
  return RectF(Point2F(std::fmin(v[0], v[2]), std::fmin(v[1], v[3])),
               Point2F(std::fabs(v[2] - v[0]) + grow, std::fabs(v[3] - v[1]) + grow));
}

// Callers check for at least three elements first; a fourth is the alpha, and without it the
// colour is opaque.
ColorF colourOfList(const char* text) {
  const U32 n = c2dGetStringElementCount(text);
  return ColorF(element(text, 0), element(text, 1), element(text, 2), n >= 4 ? element(text, 3) : 1.0f);
}

// Setting bit 0x20 turns a capital ASCII letter into its small one, so "LINEAR" and "Linear" both
// match. The whole text has to match: "lin" ends too early, and "linear " fails the last test
// because of its trailing blank.
bool isLinear(const char* text) {
  const char* word = "linear";
  for (; *word; ++word, ++text)
    if (*text == 0 || (*text | 0x20) != *word) return false;
  return *text == 0;
}

}  // namespace

ConsoleMethod(c2dSceneWindow, getWindowExtents, const char*, 0, 0, "()") {
  char* buffer = Con::getReturnBuffer(64);
  // Four 32-bit numbers of at most 11 characters, three blanks and the terminator need 48 bytes,
  // so 64 hold any result.
  std::snprintf(buffer, 64, "%d %d %d %d", object->getLeft(), object->getTop(), object->getWidth(),
                object->getHeight());
  return buffer;
}

ConsoleMethod(c2dSceneWindow, getSceneGraph, const char*, 0, 0, "()") {
  c2dSceneGraph* scene = object->getSceneGraph();
  return scene ? Con::getReturnBuffer(scene->getIdString()) : "";
}

ConsoleMethod(c2dSceneWindow, setSceneGraph, void, 0, 1, "([sceneGraph])") {
  // A call without an argument has the same effect as resetSceneGraph().
  if (argc < 3) {
    object->resetSceneGraph();
    return;
  }
  c2dSceneGraph* scene = nullptr;
  // A name that is not found returns before setSceneGraph, so the window keeps the scene it has.
  if (!Sim::findObject(argv[2], scene)) {
    Con::warnf("c2dSceneWindow::setSceneGraph() - Couldn't find object '%s'.", argv[2]);
    return;
  }
  object->setSceneGraph(scene);
}

ConsoleMethod(c2dSceneWindow, resetSceneGraph, void, 0, 0, "()") { object->resetSceneGraph(); }

ConsoleMethod(c2dSceneWindow, setCurrentCameraArea, void, 1, 4, "(x1 y1 x2 y2)") {
  F32 v[4];
  bool hasSize;
  if (!readFour(argc, argv, false, v, hasSize)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setCurrentCameraArea");
    return;
  }
  object->setCurrentCameraArea(areaOfCorners(v, 0.0f));
}

ConsoleMethod(c2dSceneWindow, getCurrentCameraArea, const char*, 0, 0, "()") {
  const RectF& a = object->getCurrentCamera().area;
  char* buffer = Con::getReturnBuffer(192);
  // The second pair is the opposite corner, not the size, which makes the text fit
  // setCurrentCameraArea again: point (10, 5) with extent (20, 35) prints corners 10 5 and 30 40.
  // The largest F32 takes 47 characters with %f, so four of them, three blanks and the terminator
  // fill exactly 192 bytes; a longer format needs a larger buffer.
  std::snprintf(buffer, 192, "%f %f %f %f", a.point.x, a.point.y, a.point.x + a.extent.x, a.point.y + a.extent.y);
  return buffer;
}

ConsoleMethod(c2dSceneWindow, getCurrentCameraSize, const char*, 0, 0, "()") {
  return c2dScriptArgs::formatPair(object->getCurrentCamera().area.extent);
}

ConsoleMethod(c2dSceneWindow, setCurrentCameraPosition, void, 1, 4, "(x y [w h])") {
  F32 v[4];
  bool hasSize;
  if (!readFour(argc, argv, true, v, hasSize)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setCurrentCameraPosition");
    return;
  }
  // A bare point moves the camera and keeps its present size; v[2] and v[3] hold nothing until
  // they are filled here.
  if (!hasSize) {
    v[2] = object->getCurrentCamera().area.extent.x;
    v[3] = object->getCurrentCamera().area.extent.y;
  }
  object->setCurrentCameraPosition(v[0], v[1], v[2], v[3]);
}

ConsoleMethod(c2dSceneWindow, getCurrentCameraPosition, const char*, 0, 0, "()") {
  return c2dScriptArgs::formatPair(object->getCurrentCameraPosition());
}

ConsoleMethod(c2dSceneWindow, setCurrentCameraZoom, void, 1, 1, "(zoom)") {
  object->setCurrentCameraZoom(F32(std::atof(argv[2])));
}

ConsoleMethod(c2dSceneWindow, getCurrentCameraZoom, F32, 0, 0, "()") { return object->getCurrentCamera().zoom; }

ConsoleMethod(c2dSceneWindow, setTargetCameraZoom, void, 1, 1, "(zoom)") {
  object->setTargetCameraZoom(F32(std::atof(argv[2])));
}

ConsoleMethod(c2dSceneWindow, setTargetCameraArea, void, 1, 4, "(x1 y1 x2 y2)") {
  F32 v[4];
  bool hasSize;
  if (!readFour(argc, argv, false, v, hasSize)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setTargetCameraArea");
    return;
  }
  // The grow of 1 makes this area one unit wider and taller than the one setCurrentCameraArea
  // builds from the same corners.
  object->setTargetCameraArea(areaOfCorners(v, 1.0f));
}

ConsoleMethod(c2dSceneWindow, setTargetCameraPosition, void, 1, 4, "(x y [w h])") {
  F32 v[4];
  bool hasSize;
  if (!readFour(argc, argv, true, v, hasSize)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setTargetCameraPosition");
    return;
  }
  // The missing size comes from the current camera, not from an earlier target, so a target size
  // set before is not carried over by a call with a point alone.
  if (!hasSize) {
    v[2] = object->getCurrentCamera().area.extent.x;
    v[3] = object->getCurrentCamera().area.extent.y;
  }
  object->setTargetCameraPosition(v[0], v[1], v[2], v[3]);
}

ConsoleMethod(c2dSceneWindow, setCameraInterpolationTime, void, 1, 1, "(seconds)") {
  object->setCameraInterpolationTime(F32(std::atof(argv[2])));
}

ConsoleMethod(c2dSceneWindow, setCameraInterpolationMode, void, 1, 1, "(LINEAR|SIGMOID)") {
  // Any word other than "linear", a misspelt one included, selects SIGMOID without a warning.
  object->setCameraInterpolationMode(isLinear(argv[2]) ? c2dSceneWindow::LINEAR
                                                                      : c2dSceneWindow::SIGMOID);
}

ConsoleMethod(c2dSceneWindow, startCameraMove, void, 0, 1, "([seconds])") {
  // The number of arguments decides, not the value: an explicit 0 is passed on as 0 and does not
  // fall back to the window's interpolation time. undoCameraMove chooses in the same way.
  object->startCameraMove(argc >= 3 ? F32(std::atof(argv[2])) : object->getCameraInterpolationTime());
}

ConsoleMethod(c2dSceneWindow, stopCameraMove, void, 0, 0, "()") { object->stopCameraMove(); }
ConsoleMethod(c2dSceneWindow, completeCameraMove, void, 0, 0, "()") { object->completeCameraMove(); }

ConsoleMethod(c2dSceneWindow, undoCameraMove, void, 0, 1, "([seconds])") {
  object->undoCameraMove(argc >= 3 ? F32(std::atof(argv[2])) : object->getCameraInterpolationTime());
}

ConsoleMethod(c2dSceneWindow, getIsCameraMoving, bool, 0, 0, "()") { return object->getIsCameraMoving(); }
ConsoleMethod(c2dSceneWindow, getIsCameraMounted, bool, 0, 0, "()") { return object->getIsCameraMounted(); }

ConsoleMethod(c2dSceneWindow, startCameraShake, void, 2, 2, "(magnitude, seconds)") {
  object->startCameraShake(F32(std::atof(argv[2])), F32(std::atof(argv[3])));
}

ConsoleMethod(c2dSceneWindow, stopCameraShake, void, 0, 0, "()") { object->stopCameraShake(); }

ConsoleMethod(c2dSceneWindow, mount, void, 1, 5, "(object, [offset], [force], [sendToMount])") {
  c2dSceneObject* target = nullptr;
  // The lookup fills a c2dSceneObject pointer; on failure the method returns before mount, so an
  // existing mount is not touched from here.
  if (!Sim::findObject(argv[2], target)) {
    Con::warnf("c2dSceneWindow::mount() - Couldn't find/Invalid object '%s'.", argv[2]);
    return;
  }
  // These defaults apply to whatever the script leaves out: no offset, a force of 0, and
  // sendToMount on.
  Point2F offset(0.0f, 0.0f);
  F32 force = 0.0f;
  bool sendToMount = true;
  if (argc >= 4) {
    // The offset is one (x y) argument or two separate ones.
    S32 next;
    // The variable next is the index of the first argument after the offset. With "1 2", 5, false
    // the force is argv[4] and the flag argv[5]; with 1, 2, 5, false they are argv[5] and argv[6].
    // A single number with nothing after it is refused, since its y is missing.
    if (c2dGetStringElementCount(argv[3]) == 2) {
      offset = c2dGetStringElementVector(argv[3]);
      next = 4;
    } else if (argc >= 5 && c2dGetStringElementCount(argv[3]) == 1) {
      offset.set(F32(std::atof(argv[3])), F32(std::atof(argv[4])));
      next = 5;
    } else {
      c2dScriptArgs::warnParameters("c2dSceneWindow::mount");
      return;
    }
    // Each optional argument is tested against argc separately, so a force can be given without
    // the flag, but the flag only after a force.
    if (argc > next) force = F32(std::atof(argv[next]));
    if (argc > next + 1) sendToMount = Platform::atob(argv[next + 1]);
  }
  object->mount(target, offset, force, sendToMount);
}

ConsoleMethod(c2dSceneWindow, dismount, void, 0, 0, "()") { object->dismount(); }

ConsoleMethod(c2dSceneWindow, setViewLimitOn, void, 1, 4, "(x1 y1 x2 y2)") {
  F32 v[4];
  bool hasSize;
  if (!readFour(argc, argv, false, v, hasSize)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setViewLimitOn");
    return;
  }
  // The corners go on in the order given; unlike the camera areas, they are not sorted into
  // minimum and maximum here.
  object->setViewLimitOn(Point2F(v[0], v[1]), Point2F(v[2], v[3]));
}

ConsoleMethod(c2dSceneWindow, setViewLimitOff, void, 0, 0, "()") { object->setViewLimitOff(); }

ConsoleMethod(c2dSceneWindow, setRenderLayers, void, 1, 32, "(layers)") {
  U32 mask;
  // setRenderMasks takes both masks at once, so the present group mask is handed back to leave it
  // unchanged. An empty list makes readMask return false, and then neither mask is touched.
  // setRenderGroups mirrors this for the layer mask.
  if (readMask(argc, argv, "setRenderLayers", "layer", mask)) object->setRenderMasks(mask, object->getRenderGroupMask());
}

ConsoleMethod(c2dSceneWindow, setRenderGroups, void, 1, 32, "(groups)") {
  U32 mask;
  if (readMask(argc, argv, "setRenderGroups", "group", mask)) object->setRenderMasks(object->getRenderLayerMask(), mask);
}

ConsoleMethod(c2dSceneWindow, setRenderMasks, void, 1, 2, "(layerMask, [groupMask])") {
  // These arguments are bit masks, not layer numbers: 5 means layers 0 and 2. Base 0 lets strtoul
  // take decimal, hexadecimal with 0x and octal with a leading 0, so "0x10" is 16 but "010" is 8.
  // Without a second argument the group mask stays.
  object->setRenderMasks(U32(std::strtoul(argv[2], nullptr, 0)),
                         argc >= 4 ? U32(std::strtoul(argv[3], nullptr, 0)) : object->getRenderGroupMask());
}

// The script gets a signed number, so a mask with bit 31 set reads as negative. setRenderMasks
// still accepts it, since strtoul wraps a minus sign: "-1" becomes all 32 bits again.
ConsoleMethod(c2dSceneWindow, getRenderLayerMask, S32, 0, 0, "()") { return S32(object->getRenderLayerMask()); }
ConsoleMethod(c2dSceneWindow, getRenderGroupMask, S32, 0, 0, "()") { return S32(object->getRenderGroupMask()); }

ConsoleMethod(c2dSceneWindow, getDontRenderObject, S32, 0, 0, "()") {
  c2dSceneObject* dont = object->getDontRenderObject();
  return dont ? S32(dont->getId()) : 0;
}

ConsoleMethod(c2dSceneWindow, setDontRenderObject, bool, 1, 1, "(object)") {
  c2dSceneObject* dont = nullptr;
  // The result of the lookup is not tested: when nothing is found and the pointer is still null,
  // that null goes to the window. The method returns true in either case.
  Sim::findObject(argv[2], dont);
  object->setDontRenderObject(dont);
  return true;
}

ConsoleMethod(c2dSceneWindow, setUseWindowMouseEvents, void, 1, 1, "(flag)") {
  object->mUseWindowMouseEvents = Platform::atob(argv[2]);
}
ConsoleMethod(c2dSceneWindow, getUseWindowMouseEvents, bool, 0, 0, "()") { return object->mUseWindowMouseEvents; }
ConsoleMethod(c2dSceneWindow, setUseObjectMouseEvents, void, 1, 1, "(flag)") {
  object->mUseObjectMouseEvents = Platform::atob(argv[2]);
}
ConsoleMethod(c2dSceneWindow, getUseObjectMouseEvents, bool, 0, 0, "()") { return object->mUseObjectMouseEvents; }

ConsoleMethod(c2dSceneWindow, setObjectMouseEventGroupFilter, void, 1, 32, "(groups)") {
  U32 mask;
  // The mask is built in a local and stored only on success, so an empty list leaves the old
  // filter in force.
  if (readMask(argc, argv, "setObjectMouseEventGroupFilter", "group", mask)) object->mMouseEventGroupFilter = mask;
}

ConsoleMethod(c2dSceneWindow, setObjectMouseEventLayerFilter, void, 1, 32, "(layers)") {
  U32 mask;
  if (readMask(argc, argv, "setObjectMouseEventLayerFilter", "layer", mask)) object->mMouseEventLayerFilter = mask;
}

ConsoleMethod(c2dSceneWindow, setObjectMouseEventInvisibleFilter, void, 1, 1, "(flag)") {
  object->mMouseEventInvisibleFilter = Platform::atob(argv[2]);
}

ConsoleMethod(c2dSceneWindow, setObjectMouseEventFilter, void, 2, 3, "(groupMask, layerMask, [invisible])") {
  // The group mask comes first here, whereas setRenderMasks takes the layer mask first. Leaving
  // out the last argument sets the invisible filter to false; it does not keep its old value.
  object->mMouseEventGroupFilter = U32(std::strtoul(argv[2], nullptr, 0));
  object->mMouseEventLayerFilter = U32(std::strtoul(argv[3], nullptr, 0));
  object->mMouseEventInvisibleFilter = argc >= 5 && Platform::atob(argv[4]);
}

ConsoleMethod(c2dSceneWindow, setLockMouse, void, 1, 1, "(flag)") { object->mLockMouse = Platform::atob(argv[2]); }
ConsoleMethod(c2dSceneWindow, getLockMouse, bool, 0, 0, "()") { return object->mLockMouse; }

ConsoleMethod(c2dSceneWindow, setDebugBanner, void, 2, 10, "(face, size, [colours])") {
  const char* face = argv[2];
  const S32 size = std::atoi(argv[3]);
  const S32 colourArgs = argc - 4;
  // Colours that are not given keep these values: opaque black text on a half-grey banner with an
  // alpha of 0.2.
  ColorF text(0.0f, 0.0f, 0.0f, 1.0f), banner(0.5f, 0.5f, 0.5f, 0.2f);
  if (colourArgs > 0) {
    const char* first = argv[4];
    // Colours come as two lists or as separate numbers. The list form needs both lists, and the
    // test of colourArgs before argv[5] keeps a call with one list from reading past its
    // arguments. Each refused form returns before setDebugFont, so the present banner settings
    // stay.
    if (c2dGetStringElementCount(first) >= 3 && argc - 2 <= 4) {
      if (colourArgs < 2 || c2dGetStringElementCount(argv[5]) < 3) {
        Con::warnf("c2dSceneWindow::setDebugBanner() - Invalid debug banner colour specified; Must be at least "
                   "three elements! (%s)",
                   first);
        return;
      }
      text = colourOfList(first);
      banner = colourOfList(argv[5]);
    } else if (colourArgs >= 3 && c2dGetStringElementCount(first) == 1) {
      auto num = [&](S32 i) { return F32(std::atof(argv[4 + i])); };
      // The count decides where an alpha is expected: 3 numbers are the text colour, 4 add its
      // alpha, 6 are two opaque colours, 7 give only the banner an alpha, and 8 give both one.
      text = ColorF(num(0), num(1), num(2), (colourArgs == 4 || colourArgs == 8) ? num(3) : 1.0f);
      if (colourArgs >= 6) {
        // With eight numbers the text alpha sits between the colours.
        const S32 b = colourArgs == 8 ? 4 : 3;
        banner = ColorF(num(b), num(b + 1), num(b + 2), (colourArgs == 7 || colourArgs == 8) ? num(b + 3) : 1.0f);
      }
    } else {
      Con::warnf("c2dSceneWindow::setDebugBanner() - Invalid debug text colour specified; Must be at least three "
                 "elements! (%s)",
                 first);
      return;
    }
  }
  object->setDebugFont(face, size, text, banner);
}

ConsoleMethod(c2dSceneWindow, setMousePosition, void, 1, 2, "(x y)") {
  Point2F p;
  if (!readPoint(argc, argv, p)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::setMousePosition");
    return;
  }
  object->setMousePosition(p);
}

ConsoleMethod(c2dSceneWindow, getMousePosition, const char*, 0, 0, "()") {
  return c2dScriptArgs::formatPair(object->getMousePosition());
}

ConsoleMethod(c2dSceneWindow, getWorldPoint, const char*, 1, 2, "(x y)") {
  Point2F p;
  if (!readPoint(argc, argv, p)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::getWorldPoint");
    return "";
  }
  return c2dScriptArgs::formatPair(object->windowToWorldPoint(p));
}

ConsoleMethod(c2dSceneWindow, getWindowPoint, const char*, 1, 2, "(x y)") {
  Point2F p;
  if (!readPoint(argc, argv, p)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::getWindowPoint");
    return "";
  }
  return c2dScriptArgs::formatPair(object->worldToWindowPoint(p));
}

ConsoleMethod(c2dSceneWindow, getCanvasPoint, const char*, 1, 2, "(x y)") {
  Point2F p;
  if (!readPoint(argc, argv, p)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::getCanvasPoint");
    return "";
  }
  // The point is made integer before the conversion, so any fraction is gone from the result. Two
  // 32-bit numbers with a blank and the terminator need at most 24 of the 32 bytes.
  const Point2I c = object->localToGlobalCoord(c2dSceneWindow::toIntegerPoint(p));
  char* buffer = Con::getReturnBuffer(32);
  std::snprintf(buffer, 32, "%d %d", c.x, c.y);
  return buffer;
}

ConsoleMethod(c2dSceneWindow, getIsWindowPoint, bool, 1, 2, "(x y)") {
  Point2F p;
  if (!readPoint(argc, argv, p)) {
    c2dScriptArgs::warnParameters("c2dSceneWindow::getIsWindowPoint");
    return false;
  }
  // The argument is a world point, converted to window coordinates for the test.
  const Point2F w = object->worldToWindowPoint(p);
  // Rounding down first matters left of and above the window: -0.5 becomes -1 and counts as
  // outside, where cutting off the fraction would give 0 and count as inside.
  const Point2I local = c2dSceneWindow::toIntegerPoint(Point2F(std::floor(w.x), std::floor(w.y)));
  // The sums are made in 64 bits so that a large coordinate plus the window's position cannot
  // overflow.
  const S64 x = S64(local.x) + object->getLeft();
  const S64 y = S64(local.y) + object->getTop();
  // The right and bottom edges are exclusive: with left 20 and width 100, local x 99 gives 119 and
  // is inside, while 100 gives 120 and is outside.
  return x >= object->getLeft() && x < S64(object->getLeft()) + object->getWidth() && y >= object->getTop() &&
         y < S64(object->getTop()) + object->getHeight();
}
