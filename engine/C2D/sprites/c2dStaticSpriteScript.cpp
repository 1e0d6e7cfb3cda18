// Script methods of the static sprite.
#include <cstdio>
#include <cstring>

#include "C2D/imagemaps/c2dFrameQuad.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"
#include "platform/platformString.h"
#include "qgl/dgl.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"

namespace {

// Truncated toward zero, held inside the integer range.
S32 truncatedText(F32 v) {
  // Only NaN differs from itself. It is caught first because it would pass both range tests and
  // converting it to an integer is undefined.
  if (!(v == v)) return 0;
  // As a float this limit rounds up to 2147483648, so the test catches every value too large to
  // convert. Inside the range 2.9 gives 2 and -2.9 gives -2.
  if (v >= 2147483647.0f) return 2147483647;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus sign is
  // applied.
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return S32(v);
}

}  // namespace
// (imageMap [, frame]) binds the map; the frame is also the Mode7 frame start.
ConsoleMethod(c2dStaticSprite, setImageMap, bool, 1, 2, "(imageMap [, frame])") {
  // The optional second argument is argv[3], present when argc is at least 4.
  const S32 frame = argc > 3 ? Platform::atoi(argv[3]) : 0;
  // After setImageMap(map, 4) the frame start and the stored frame are both 4, and a later
  // setFrame(2) stores 6. The start is kept even if the binding below fails.
  object->setMode7FrameStart(frame);
  // The frame start is this frame itself: store it once, not twice.
  return object->bindImageMap(argv[2], U32(frame), false);
}

ConsoleMethod(c2dStaticSprite, setFrame, bool, 1, 1, "(frame)") {
  return object->setFrame(U32(Platform::atoi(argv[2])));
}

ConsoleMethod(c2dStaticSprite, getImageMap, const char*, 0, 0, "() the image map's name, \"\" without one") {
  c2dImageMapDatablock* map = object->getImageMapDatablock();
  return map && map->getName() ? map->getName() : "";
}

ConsoleMethod(c2dStaticSprite, getFrame, S32, 0, 0, "() the stored frame") { return S32(object->getFrame()); }

// Only the exact text "YES" turns the source rectangle on.
ConsoleMethod(c2dStaticSprite, setUseSourceRect, void, 1, 1, "(\"YES\" or anything else)") {
  if (std::strcmp(argv[2], "YES") == 0) {
    object->setUseSourceRect(true);
    object->calculateSourceRect();
  } else {
    // The rectangle itself stays stored, and the next draw takes the frame's own area again.
    object->setUseSourceRect(false);
  }
}

ConsoleMethod(c2dStaticSprite, getUseSourceRect, const char*, 0, 0, "() \"YES\" or \"NO\"") {
  return object->getUseSourceRect() ? "YES" : "NO";
}

ConsoleMethod(c2dStaticSprite, setSourceRect, void, 4, 4, "(x, y, width, height) in texels") {
  object->setUseSourceRect(true);
  // Whole texels only: the fraction of an argument such as "10.7" is dropped.
  object->setSourceRect(RectF(F32(Platform::atoi(argv[2])), F32(Platform::atoi(argv[3])),
                              F32(Platform::atoi(argv[4])), F32(Platform::atoi(argv[5]))));
  object->calculateSourceRect();
}

ConsoleMethod(c2dStaticSprite, setSpriteSourceRect, void, 1, 1, "(\"x y width height\")") {
  const char* text = argv[2];
  F32 x = 0, y = 0, w = 0, h = 0;
  // All four numbers must parse; text after the fourth is ignored.
  if (!*text || std::sscanf(text, "%g %g %g %g", &x, &y, &w, &h) != 4) {
    Con::warnf("c2dStaticSprite - Not a valid source rect! Try x y width height");
    return;
  }
  // Written as negated tests so that a NaN size is refused along with zero and negative ones.
  if (!(w > 0) || !(h > 0)) {
    Con::warnf("c2dStaticSprite - Not a valid source rect! Try x y width height (must be valid aswell)");
    return;
  }
  // Unlike setSourceRect this does not turn the rectangle on. It takes effect once
  // setUseSourceRect("YES") is called, which derives the area again.
  object->setSourceRect(RectF(x, y, w, h));
  object->calculateSourceRect();
}

ConsoleMethod(c2dStaticSprite, getSpriteSourceRect, const char*, 0, 0, "() \"x y width height\", truncated") {
  const RectF& r = object->getSourceRect();
  char* buffer = Con::getReturnBuffer(64);
  // The longest result is four numbers of 11 characters, three spaces and the terminator, 48 bytes
  // in all, so 64 is enough.
  std::snprintf(buffer, 64, "%d %d %d %d", truncatedText(r.point.x), truncatedText(r.point.y),
                truncatedText(r.extent.x), truncatedText(r.extent.y));
  return buffer;
}

ConsoleMethod(c2dStaticSprite, setRotate3D, void, 1, 1, "(flag)") { object->setRotate3D(Platform::atob(argv[2])); }

ConsoleMethod(c2dStaticSprite, getRotate3D, bool, 0, 0, "()") { return object->getRotate3D(); }
