// Script methods of the scroller.
#include <cmath>
#include <cstdio>
#include <vector>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/scene/c2dSceneObjectDatablock.h"
#include "C2D/sprites/c2dScroller.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"

namespace {

// "x y" as one argument of exactly two words, or x and y as two arguments
// whose first is one word.
bool scrollerPair(S32 argc, const char** argv, F32& x, F32& y) {
  if (argc == 3 && c2dGetStringElementCount(argv[2]) == 2) {
    x = Platform::atof(c2dGetStringElement(argv[2], 0));
    y = Platform::atof(c2dGetStringElement(argv[2], 1));
    return true;
  }
  if (argc == 4 && c2dGetStringElementCount(argv[2]) == 1) {
    x = Platform::atof(argv[2]);
    y = Platform::atof(argv[3]);
    return true;
  }
  return false;
}

}  // namespace
ConsoleMethod(c2dScroller, setImageMap, void, 1, 1, "(imageMap) a FULL image map") { object->setImageMap(argv[2]); }

ConsoleMethod(c2dScroller, getImageMap, const char*, 0, 0, "() the image map's name, \"\" without one") {
  c2dImageMapDatablock* map = object->getImageMapDatablock();
  return map && map->getName() ? map->getName() : "";
}

ConsoleMethod(c2dScroller, setRepeat, void, 1, 2, "(\"x y\") or (x, y)") {
  F32 x, y;
  if (!scrollerPair(argc, argv, x, y)) {
    Con::warnf("c2dScroller::setRepeat() - Invalid number of parameters!");
    return;
  }
  object->setRepeat(x, y);
}

ConsoleMethod(c2dScroller, setRepeatX, void, 1, 1, "(x)") {
  object->setRepeat(Platform::atof(argv[2]), object->getRepeatY());
}

ConsoleMethod(c2dScroller, setRepeatY, void, 1, 1, "(y)") {
  object->setRepeat(object->getRepeatX(), Platform::atof(argv[2]));
}

ConsoleMethod(c2dScroller, getRepeatX, F32, 0, 0, "()") { return object->getRepeatX(); }

ConsoleMethod(c2dScroller, getRepeatY, F32, 0, 0, "()") { return object->getRepeatY(); }

ConsoleMethod(c2dScroller, setScroll, void, 1, 2, "(\"x y\") or (x, y) in world units a second") {
  F32 x, y;
  if (!scrollerPair(argc, argv, x, y)) {
    Con::warnf("c2dScroller::setScroll() - Invalid number of parameters!");
    return;
  }
  object->setScroll(x, y);
}

ConsoleMethod(c2dScroller, setScrollX, void, 1, 1, "(x)") { object->setScrollX(Platform::atof(argv[2])); }

ConsoleMethod(c2dScroller, setScrollY, void, 1, 1, "(y)") { object->setScrollY(Platform::atof(argv[2])); }

ConsoleMethod(c2dScroller, getScrollX, F32, 0, 0, "()") { return object->getScrollX(); }

ConsoleMethod(c2dScroller, getScrollY, F32, 0, 0, "()") { return object->getScrollY(); }

ConsoleMethod(c2dScroller, setScrollPolar, void, 2, 2, "(angle, speed)") {
  object->setScrollPolar(Platform::atof(argv[2]), Platform::atof(argv[3]));
}

ConsoleMethod(c2dScroller, setScrollPosition, void, 1, 2, "(\"x y\") or (x, y) in world units") {
  F32 x, y;
  if (!scrollerPair(argc, argv, x, y)) {
    Con::warnf("c2dScroller::setScrollPosition() - Invalid number of parameters!");
    return;
  }
  object->setScrollPosition(x, y);
}

ConsoleMethod(c2dScroller, setScrollPositionX, void, 1, 1, "(x)") {
  object->setScrollPositionX(Platform::atof(argv[2]));
}

ConsoleMethod(c2dScroller, setScrollPositionY, void, 1, 1, "(y)") {
  object->setScrollPositionY(Platform::atof(argv[2]));
}

ConsoleMethod(c2dScroller, getScrollPositionX, F32, 0, 0, "() in texture repeats") {
  return object->getScrollOffset().x;
}

ConsoleMethod(c2dScroller, getScrollPositionY, F32, 0, 0, "() in texture repeats") {
  return object->getScrollOffset().y;
}

ConsoleMethod(c2dScroller, setSourceRect, void, 4, 4, "(x, y, width, height) in texels") {
  object->setUseSourceRect(true);
  object->setSourceRect(RectF(F32(Platform::atoi(argv[2])), F32(Platform::atoi(argv[3])),
                              F32(Platform::atoi(argv[4])), F32(Platform::atoi(argv[5]))));
  object->calculateSourceRect();
}
