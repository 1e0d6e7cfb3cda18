// Script methods of the scroller.
#include <cmath>
#include <cstdio>
#include <vector>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"

// Exposes the scroller to scripts by turning argument text into numbers and passing them to the
// object's setters. Script arguments start at argv[2]. Methods taking a point accept one "x y"
// string or two arguments, and on a bad form they warn and leave the object unchanged. Range
// checks and corrections are left to the scroller itself.
ConsoleMethod(c2dScroller, setImageMap, void, 1, 1, "(imageMap) a FULL image map") { object->setImageMap(argv[2]); }

// A map that has become invalid also reads as no map.
ConsoleMethod(c2dScroller, getImageMap, const char*, 0, 0, "() the image map's name, \"\" without one") {
  c2dImageMapDatablock* map = object->getImageMapDatablock();
  return map && map->getName() ? map->getName() : "";
}

ConsoleMethod(c2dScroller, setRepeat, void, 1, 2, "(\"x y\") or (x, y)") {
  Point2F p;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dScroller::setRepeat");
    return;
  }
  object->setRepeat(p.x, p.y);
}

// Passes the present y back in, so both axes go through the repeat check again.
ConsoleMethod(c2dScroller, setRepeatX, void, 1, 1, "(x)") {
  object->setRepeat(Platform::atof(argv[2]), object->getRepeatY());
}

ConsoleMethod(c2dScroller, setRepeatY, void, 1, 1, "(y)") {
  object->setRepeat(object->getRepeatX(), Platform::atof(argv[2]));
}

ConsoleMethod(c2dScroller, getRepeatX, F32, 0, 0, "()") { return object->getRepeatX(); }

ConsoleMethod(c2dScroller, getRepeatY, F32, 0, 0, "()") { return object->getRepeatY(); }

// Only the speed changes; the texture goes on from its present offset.
ConsoleMethod(c2dScroller, setScroll, void, 1, 2, "(\"x y\") or (x, y) in world units a second") {
  Point2F p;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dScroller::setScroll");
    return;
  }
  object->setScroll(p.x, p.y);
}

ConsoleMethod(c2dScroller, setScrollX, void, 1, 1, "(x)") { object->setScrollX(Platform::atof(argv[2])); }

ConsoleMethod(c2dScroller, setScrollY, void, 1, 1, "(y)") { object->setScrollY(Platform::atof(argv[2])); }

ConsoleMethod(c2dScroller, getScrollX, F32, 0, 0, "()") { return object->getScrollX(); }

ConsoleMethod(c2dScroller, getScrollY, F32, 0, 0, "()") { return object->getScrollY(); }

// The angle is in degrees, and the result replaces the speed on both axes.
ConsoleMethod(c2dScroller, setScrollPolar, void, 2, 2, "(angle, speed)") {
  object->setScrollPolar(Platform::atof(argv[2]), Platform::atof(argv[3]));
}

ConsoleMethod(c2dScroller, setScrollPosition, void, 1, 2, "(\"x y\") or (x, y) in world units") {
  Point2F p;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dScroller::setScrollPosition");
    return;
  }
  object->setScrollPosition(p.x, p.y);
}

// The y offset is kept, though interpolation restarts on both axes.
ConsoleMethod(c2dScroller, setScrollPositionX, void, 1, 1, "(x)") {
  object->setScrollPositionX(Platform::atof(argv[2]));
}

ConsoleMethod(c2dScroller, setScrollPositionY, void, 1, 1, "(y)") {
  object->setScrollPositionY(Platform::atof(argv[2]));
}

// Not in the unit the setter takes: with a width of 100 and a repeat of 4, setting 30 reads back
// as about 0.2.
ConsoleMethod(c2dScroller, getScrollPositionX, F32, 0, 0, "() in texture repeats") {
  return object->getScrollOffset().x;
}

ConsoleMethod(c2dScroller, getScrollPositionY, F32, 0, 0, "() in texture repeats") {
  return object->getScrollOffset().y;
}

// Fractions are dropped, so "10.7" counts as 10. The flag and rect must both be stored before the
// calculation, which reads them; a width or height of zero or less makes it warn.
ConsoleMethod(c2dScroller, setSourceRect, void, 4, 4, "(x, y, width, height) in texels") {
  object->setUseSourceRect(true);
  object->setSourceRect(RectF(F32(Platform::atoi(argv[2])), F32(Platform::atoi(argv[3])),
                              F32(Platform::atoi(argv[4])), F32(Platform::atoi(argv[5]))));
  object->calculateSourceRect();
}
