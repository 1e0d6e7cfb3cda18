// Script methods of the tile layer. A cell position is one argument of two
// words ("x y") or two arguments x and y, chosen by the word count of the
// first argument; each method then checks the count allowed for that form.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "C2D/tiles/c2dActiveTile.h"
#include "C2D/sprites/c2dAnimationController.h"
#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/physics/c2dPhysics.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/tiles/c2dTileLayer.h"
#include "C2D/tiles/c2dTileMap.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platformString.h"

namespace {

// The cell position at argv[2], then between minRest and maxRest arguments;
// `next` is the argv index after the position. False after the method's
// warning for any other shape.
bool tileCellArgs(const char* method, S32 argc, const char** argv, S32 minRest, S32 maxRest, U32& x, U32& y,
                  S32& next) {
  // The readers treat argv[2] as the first script argument, so argc is two more than the counts
  // given to ConsoleMethod. readCell sets `next` past the position, and the later tests depend on
  // it, so it must stay first in the && chain. For ("3 4", map) argc is 4 and `next` becomes 3,
  // leaving one argument; for (3, 4, map) argc is 5 and `next` becomes 4, again leaving one.
  S32 cellX = 0, cellY = 0;
  if (c2dScriptArgs::readCell(argc, argv, 2, cellX, cellY, next) && argc - next >= minRest &&
      argc - next <= maxRest) {
    // x and y are written only on success, and callers leave them uninitialised, so every caller
    // must return as soon as this gives false. The casts wrap instead of clamping: a cell value of
    // -1 would leave here as 4294967295.
    x = U32(cellX);
    y = U32(cellY);
    return true;
  }
  c2dScriptArgs::warnParameters(method);
  return false;
}

}  // namespace

// ---- cells ----------------------------------------------------------------------------

ConsoleMethod(c2dTileLayer, setStaticTile, bool, 2, 4, "(x y, imageMap [, frame]) or (x, y, imageMap [, frame])") {
  // The declared range of 2 to 4 arguments has to cover both position forms, so it is looser than
  // either. (3, 4) meets the minimum but leaves nothing after the position, and ("3 4", map, 5, 6)
  // meets the maximum but leaves three; the 1 to 2 range in tileCellArgs refuses both.
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::setStaticTile", argc, argv, 1, 2, x, y, at)) return false;
  // The optional argument is found relative to `at`, never by a fixed index, because the position
  // takes one or two slots. With ("3 4", map, 5) `at` is 3, argc is 5 and the frame is argv[4];
  // without the 5, argc is 4 and frame 0 is used.
  const U32 frame = at + 1 < argc ? U32(Platform::atoi(argv[at + 1])) : 0;
  return object->setStaticTile(x, y, argv[at], frame);
}

ConsoleMethod(c2dTileLayer, setAnimatedTile, bool, 2, 4,
              "(x y, animation [, unique]) or (x, y, animation [, unique])") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::setAnimatedTile", argc, argv, 1, 2, x, y, at)) return false;
  // The index test comes before the read, so argv is not touched past argc when `unique` is left
  // out.
  const bool unique = at + 1 < argc ? Platform::atob(argv[at + 1]) : false;
  return object->setAnimatedTile(x, y, argv[at], unique);
}

ConsoleMethod(c2dTileLayer, setActiveTile, S32, 2, 4,
              "(x y, class [, datablock]) or (x, y, class [, datablock]) the new tile's id, 0 on failure") {
  U32 x, y;
  S32 at;
  // The result is an object id, so a refused call gives 0 where the neighbouring setters give
  // false.
  if (!tileCellArgs("c2dTileLayer::setActiveTile", argc, argv, 1, 2, x, y, at)) return 0;
  // An omitted datablock is passed as a null pointer, which setActiveTile can tell apart from an
  // empty string given by the script.
  return object->setActiveTile(x, y, argv[at], at + 1 < argc ? argv[at + 1] : nullptr);
}

ConsoleMethod(c2dTileLayer, clearTile, void, 1, 2, "(x y) or (x, y)") {
  U32 x, y;
  S32 at;
  // With both limits at 0, anything after the position makes the call fail with a warning, and the
  // cell is left as it was.
  if (!tileCellArgs("c2dTileLayer::clearTile", argc, argv, 0, 0, x, y, at)) return;
  object->clearTile(x, y);
}

ConsoleMethod(c2dTileLayer, setTileScript, bool, 2, 4, "(x y, script) or (x, y, script)") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::setTileScript", argc, argv, 1, 2, x, y, at)) return false;
  return object->setTileScript(x, y, argv[at]);
}

ConsoleMethod(c2dTileLayer, setTileCustomData, bool, 2, 3, "(x y, data) or (x, y, data)") {
  U32 x, y;
  S32 at;
  // Exactly one argument may follow the position, so data containing spaces must be passed as one
  // quoted argument: ("3 4", "a b") is accepted, while ("3 4", a, b) leaves two and is refused.
  if (!tileCellArgs("c2dTileLayer::setTileCustomData", argc, argv, 1, 1, x, y, at)) return false;
  return object->setTileCustomData(x, y, argv[at]);
}

ConsoleMethod(c2dTileLayer, setTileFlip, bool, 3, 4, "(x y, flipX, flipY) or (x, y, flipX, flipY)") {
  U32 x, y;
  S32 at;
  // Requiring exactly two arguments is what makes the unguarded read of argv[at + 1] below valid.
  // Both flips are set together, so a script changing one must pass the other's current value,
  // which getTileFlip returns.
  if (!tileCellArgs("c2dTileLayer::setTileFlip", argc, argv, 2, 2, x, y, at)) return false;
  return object->setTileFlip(x, y, Platform::atob(argv[at]), Platform::atob(argv[at + 1]));
}

ConsoleMethod(c2dTileLayer, setTileCollisionActive, bool, 2, 3, "(x y, active) or (x, y, active)") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::setTileCollisionActive", argc, argv, 1, 1, x, y, at)) return false;
  return object->setTileCollisionActive(x, y, Platform::atob(argv[at]));
}

ConsoleMethod(c2dTileLayer, setTileCollisionPolyPrimitive, bool, 2, 3, "(x y, edges) or (x, y, edges)") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::setTileCollisionPolyPrimitive", argc, argv, 1, 1, x, y, at)) return false;
  return object->setTileCollisionPolyPrimitive(x, y, U32(Platform::atoi(argv[at])));
}

ConsoleMethod(c2dTileLayer, setTileCollisionPolyCustom, bool, 3, 67,
              "(x y, count, points...) or (x, y, count, points...); points as separate numbers, \"x y\" each or all "
              "in one argument") {
  U32 x, y;
  S32 at;
  // Only the number of arguments is limited here. Points may come as single numbers, pairs or one
  // long string, so the argument count says little about the point count; readCustomPolygon sorts
  // out the forms and gets the edge limit.
  if (!tileCellArgs("c2dTileLayer::setTileCollisionPolyCustom", argc, argv, 1, 66, x, y, at)) return false;
  std::vector<Point2F> points;
  if (!c2dScriptArgs::readCustomPolygon(argc, argv, at, c2dTileLayer::MaxPolygonEdges, points)) return false;
  // The edge count passed on is the number of points actually read, not the script's count
  // argument.
  return object->setTileCollisionPolyCustom(x, y, U32(points.size()), points.data());
}

ConsoleMethod(c2dTileLayer, setTileCollisionScale, bool, 1, 4,
              "(\"x y sx [sy]\") or (\"x y\", \"sx [sy]\") or (x, y, sx [, sy]); sy defaults to sx") {
  // This method does not use tileCellArgs, because the scale may share an argument with the
  // position. The word count of argv[2] together with argc picks the form, and combinations
  // outside the three branches, such as one word with argc 4, end in the warning.
  const U32 words = c2dGetStringElementCount(argv[2]);
  S32 cell[2] = {0, 0};
  F32 scale[2] = {0.0f, 0.0f};
  bool hasY = false;
  if (argc == 3 && (words == 3 || words == 4)) {
    for (U32 i = 0; i < 2; ++i) cell[i] = Platform::atoi(c2dGetStringElement(argv[2], i));
    // Words 2 and 3 land in scale[0] and scale[1]. "3 4 2" gives cell (3, 4) and scale (2, 2); "3
    // 4 2 0.5" gives scale (2, 0.5).
    for (U32 i = 2; i < words; ++i) scale[i - 2] = Platform::atof(c2dGetStringElement(argv[2], i));
    hasY = words == 4;
  } else if (argc == 4 && words == 2 &&
             (c2dGetStringElementCount(argv[3]) == 1 || c2dGetStringElementCount(argv[3]) == 2)) {
    const U32 scaleWords = c2dGetStringElementCount(argv[3]);
    for (U32 i = 0; i < 2; ++i) cell[i] = Platform::atoi(c2dGetStringElement(argv[2], i));
    for (U32 i = 0; i < scaleWords; ++i) scale[i] = Platform::atof(c2dGetStringElement(argv[3], i));
    hasY = scaleWords == 2;
  } else if (words == 1 && argc >= 5) {
    cell[0] = Platform::atoi(argv[2]);
    cell[1] = Platform::atoi(argv[3]);
    scale[0] = Platform::atof(argv[4]);
    if (argc == 6) scale[1] = Platform::atof(argv[5]);
    hasY = argc == 6;
  } else {
    c2dScriptArgs::warnParameters("c2dTileLayer::setTileCollisionScale");
    return false;
  }
  // hasY records whether sy was given, since its value cannot show that: an explicit sy of 0 is
  // passed on as 0, and only a missing sy copies sx.
  return object->setTileCollisionScale(U32(cell[0]), U32(cell[1]), Point2F(scale[0], hasY ? scale[1] : scale[0]));
}

ConsoleMethod(c2dTileLayer, getTileType, const char*, 1, 2,
              "(x y) or (x, y) \"static imageMap frame\", \"animated animation\", \"active class\" or \"\"") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::getTileType", argc, argv, 0, 0, x, y, at)) return "";
  // Bad arguments, a failed lookup and a null cell all give "", so a script cannot tell them apart
  // from the result; only the bad arguments are warned about here.
  cTileCell* cell = nullptr;
  if (!object->getTile(x, y, cell) || !cell) return "";
  // A node whose image map, animation or tile has gone shows an empty name.
  switch (cell->tileNode->nodeType) {
    // nodeType decides which static_cast is made, and that cast checks nothing at run time. Each
    // node class must therefore keep its own nodeType, and a new kind of node needs its own case
    // or it reports "".
    case cRootTileNode::StaticNode: {
      auto* node = static_cast<cStaticTileNode*>(cell->tileNode);
      c2dImageMapDatablock* map = node->imageMap.get();
      const char* name = map && map->getName() ? map->getName() : "";
      // The joined string is a temporary that dies when this statement ends, so its c_str() could
      // not be returned; formatText supplies the pointer instead. Frame 5 of a map named tiles
      // reads "static tiles 5". With no name, two spaces stand between "static" and the frame.
      return c2dScriptArgs::formatText(std::string("static ") + name + " " + std::to_string(S32(node->frame)));
    }
    case cRootTileNode::AnimationNode: {
      auto* node = static_cast<cAnimationTileNode*>(cell->tileNode);
      const char* name = node->animationController ? node->animationController->getAnimationName() : nullptr;
      return c2dScriptArgs::formatText(std::string("animated ") + (name ? name : ""));
    }
    case cRootTileNode::ActiveNode: {
      c2dActiveTile* tile = static_cast<cActiveTileNode*>(cell->tileNode)->activeTile;
      return c2dScriptArgs::formatText(std::string("active ") + (tile ? tile->getClassName() : ""));
    }
    default:
      return "";
  }
}

ConsoleMethod(c2dTileLayer, getTileFlip, const char*, 1, 2, "(x y) or (x, y) \"flipX flipY\", \"\" when empty") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::getTileFlip", argc, argv, 0, 0, x, y, at)) return "";
  bool flipX = false, flipY = false;
  if (!object->getTileFlip(x, y, flipX, flipY)) return "";
  // The flags go through S32 so that they print as digits: flipped in x only gives "1 0". An empty
  // result therefore differs from "0 0", a tile with no flip.
  return c2dScriptArgs::formatText(std::to_string(S32(flipX)) + " " + std::to_string(S32(flipY)));
}

ConsoleMethod(c2dTileLayer, getTileScript, const char*, 1, 2, "(x y) or (x, y)") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::getTileScript", argc, argv, 0, 0, x, y, at)) return "";
  StringTableEntry script = object->getTileScript(x, y);
  // A null entry is turned into "", so a script sees the same result for no script and for refused
  // arguments.
  return script ? script : "";
}

ConsoleMethod(c2dTileLayer, getTileScriptActioned, bool, 1, 2, "(x y) or (x, y)") {
  U32 x, y;
  S32 at;
  // False also covers refused arguments, so it does not prove that the cell has a script still
  // waiting to run.
  if (!tileCellArgs("c2dTileLayer::getTileScriptActioned", argc, argv, 0, 0, x, y, at)) return false;
  return object->getTileScriptActioned(x, y);
}

ConsoleMethod(c2dTileLayer, getTileCustomData, const char*, 1, 2, "(x y) or (x, y)") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::getTileCustomData", argc, argv, 0, 0, x, y, at)) return "";
  StringTableEntry data = object->getTileCustomData(x, y);
  return data ? data : "";
}

ConsoleMethod(c2dTileLayer, getTileCollision, const char*, 1, 2,
              "(x y) or (x, y) \"active scaleX scaleY count x y ...\", \"\" when empty") {
  U32 x, y;
  S32 at;
  if (!tileCellArgs("c2dTileLayer::getTileCollision", argc, argv, 0, 0, x, y, at)) return "";
  cTileCell* cell = nullptr;
  if (!object->getTile(x, y, cell) || !cell) return "";
  // Limits the text's length, not its number of points. With six decimals printed for each
  // coordinate, how many points fit depends on how large the numbers are.
  constexpr size_t kBound = 4095;
  const Point2F& scale = cell->physics->getCollisionPolyScale();
  const Vector<Point2F>& poly = cell->physics->getLocalCollisionPolygon();
  // The buffer is reused for the header and each point. The largest F32 prints with %f as 46
  // characters, 47 with a minus sign, so two of them with spaces and the terminator take 97, and
  // the header stays under 128 too.
  char item[128];
  std::snprintf(item, sizeof item, "%d %f %f %d ", S32(cell->collisionActive), scale.x, scale.y, S32(poly.size()));
  std::string text = item;
  for (U32 i = 0; i < poly.size(); ++i) {
    std::snprintf(item, sizeof item, "%f %f ", poly[i].x, poly[i].y);
    // The length is tested before appending, so the text ends after a whole "x y " pair and never
    // in the middle of a number.
    if (text.size() + std::strlen(item) > kBound) {
      Con::warnf("c2dTileLayer::getTileCollision() - Too many collision-points to return to scripts!");
      break;
    }
    text += item;
  }
  return c2dScriptArgs::formatText(text);
}

// ---- the grid -------------------------------------------------------------------------

ConsoleMethod(c2dTileLayer, createLayer, void, 4, 4, "(countX, countY, sizeX, sizeY) a new empty grid") {
  // Counts are read as floats so that the range test can run before the conversion to U32, where
  // an out-of-range value would be undefined. The test is written as a negated "in range" because
  // NaN fails every comparison and so is refused too. Fractions are dropped: 3.9 becomes 3.
  const F32 countX = Platform::atof(argv[2]);
  const F32 countY = Platform::atof(argv[3]);
  // Counts outside an unsigned integer cannot be converted.
  if (!(countX >= 0.0f && countX < 4294967296.0f) || !(countY >= 0.0f && countY < 4294967296.0f)) {
    // Prints the script's own text instead of the converted floats, so the log shows exactly what
    // was passed.
    Con::warnf("c2dTileLayer::createLayer() - Cannot allocate %s x %s tiles!", argv[2], argv[3]);
    return;
  }
  object->createLayer(U32(countX), U32(countY), Platform::atof(argv[4]), Platform::atof(argv[5]));
}

ConsoleMethod(c2dTileLayer, clearLayer, void, 0, 0, "() empties every cell") { object->clearLayer(); }
ConsoleMethod(c2dTileLayer, resetLayer, void, 0, 0, "() restarts animations, tiles and script flags") {
  object->resetLayer();
}

ConsoleMethod(c2dTileLayer, resizeLayer, void, 1, 2, "(\"countX countY\") or (countX, countY)") {
  S32 x, y;
  // x and y have no value until readStrictCell succeeds, so the early return must stay ahead of
  // their use.
  if (!c2dScriptArgs::readStrictCell(argc, argv, 2, x, y)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::resizeLayer");
    return;
  }
  object->resizeLayer(U32(x), U32(y));
}

ConsoleMethod(c2dTileLayer, setTileCountX, void, 1, 1, "(count)") {
  // The layer is resized on both axes at once, so the single-axis setters read the other count
  // back and pass it on. setTileCountY mirrors this, and the tile size, wrap, pan and auto-pan
  // setters follow the same pattern.
  object->resizeLayer(U32(Platform::atoi(argv[2])), object->getTileCountY());
}
ConsoleMethod(c2dTileLayer, setTileCountY, void, 1, 1, "(count)") {
  object->resizeLayer(object->getTileCountX(), U32(Platform::atoi(argv[2])));
}
// The stored count is unsigned but scripts receive a signed value, so the two agree only up to
// 2147483647.
ConsoleMethod(c2dTileLayer, getTileCountX, S32, 0, 0, "()") { return S32(object->getTileCountX()); }
ConsoleMethod(c2dTileLayer, getTileCountY, S32, 0, 0, "()") { return S32(object->getTileCountY()); }
ConsoleMethod(c2dTileLayer, getTileCount, const char*, 0, 0, "() \"countX countY\"") {
  return c2dScriptArgs::formatText(std::to_string(S32(object->getTileCountX())) + " " +
                    std::to_string(S32(object->getTileCountY())));
}

ConsoleMethod(c2dTileLayer, setTileSizeX, void, 1, 1, "(size)") {
  object->setTileSize(Platform::atof(argv[2]), object->getTileSizeY());
}
ConsoleMethod(c2dTileLayer, setTileSizeY, void, 1, 1, "(size)") {
  object->setTileSize(object->getTileSizeX(), Platform::atof(argv[2]));
}
ConsoleMethod(c2dTileLayer, setTileSize, void, 1, 2, "(\"x y\") or (x [, y]); y defaults to x") {
  Point2F size;
  // readPointOrSquare is used here instead of readStrictPoint because y may be left out; a single
  // 5 gives a tile size of 5 by 5.
  if (!c2dScriptArgs::readPointOrSquare(argc, argv, size)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::setTileSize");
    return;
  }
  object->setTileSize(size.x, size.y);
}
ConsoleMethod(c2dTileLayer, getTileSizeX, F32, 0, 0, "()") { return object->getTileSizeX(); }
ConsoleMethod(c2dTileLayer, getTileSizeY, F32, 0, 0, "()") { return object->getTileSizeY(); }
ConsoleMethod(c2dTileLayer, getTileSize, const char*, 0, 0, "() \"x y\"") {
  return c2dScriptArgs::formatPair(object->getTileSizeX(), object->getTileSizeY());
}

// ---- wrap and pan --------------------------------------------------------------------

ConsoleMethod(c2dTileLayer, setWrapX, void, 1, 1, "(wrap)") {
  object->setWrap(Platform::atob(argv[2]), object->getWrapY());
}
ConsoleMethod(c2dTileLayer, setWrapY, void, 1, 1, "(wrap)") {
  object->setWrap(object->getWrapX(), Platform::atob(argv[2]));
}
ConsoleMethod(c2dTileLayer, setWrap, void, 2, 2, "(wrapX, wrapY)") {
  object->setWrap(Platform::atob(argv[2]), Platform::atob(argv[3]));
}
ConsoleMethod(c2dTileLayer, getWrapX, bool, 0, 0, "()") { return object->getWrapX(); }
ConsoleMethod(c2dTileLayer, getWrapY, bool, 0, 0, "()") { return object->getWrapY(); }

ConsoleMethod(c2dTileLayer, setPanPositionX, void, 1, 1, "(x)") {
  object->setPanPosition(Platform::atof(argv[2]), object->getPanPosition().y);
}
ConsoleMethod(c2dTileLayer, setPanPositionY, void, 1, 1, "(y)") {
  object->setPanPosition(object->getPanPosition().x, Platform::atof(argv[2]));
}
ConsoleMethod(c2dTileLayer, setPanPosition, void, 1, 2, "(\"x y\") or (x, y)") {
  Point2F p;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::setPanPosition");
    return;
  }
  object->setPanPosition(p.x, p.y);
}
ConsoleMethod(c2dTileLayer, getPanPositionX, F32, 0, 0, "()") { return object->getPanPosition().x; }
ConsoleMethod(c2dTileLayer, getPanPositionY, F32, 0, 0, "()") { return object->getPanPosition().y; }

ConsoleMethod(c2dTileLayer, setAutoPanX, void, 1, 1, "(x)") {
  object->setAutoPan(Platform::atof(argv[2]), object->getAutoPan().y);
}
ConsoleMethod(c2dTileLayer, setAutoPanY, void, 1, 1, "(y)") {
  object->setAutoPan(object->getAutoPan().x, Platform::atof(argv[2]));
}
ConsoleMethod(c2dTileLayer, setAutoPan, void, 1, 2, "(\"x y\") or (x, y) in world units a second") {
  Point2F p;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, p)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::setAutoPan");
    return;
  }
  object->setAutoPan(p.x, p.y);
}
ConsoleMethod(c2dTileLayer, setAutoPanPolar, void, 2, 2, "(angle, speed) angle in degrees") {
  // fmod brings the angle within one turn and keeps its sign: 450 becomes 90, 720 becomes 0 and
  // -450 becomes -90, so the value passed on lies strictly between -360 and 360.
  object->setAutoPanPolar(F32(std::fmod(Platform::atof(argv[2]), 360.0f)), Platform::atof(argv[3]));
}
ConsoleMethod(c2dTileLayer, getAutoPanX, F32, 0, 0, "()") { return object->getAutoPan().x; }
ConsoleMethod(c2dTileLayer, getAutoPanY, F32, 0, 0, "()") { return object->getAutoPan().y; }

// ---- editor aids -----------------------------------------------------------------------

ConsoleMethod(c2dTileLayer, setGridActive, void, 1, 1, "(on)") { object->setGridActive(Platform::atob(argv[2])); }
ConsoleMethod(c2dTileLayer, getGridActive, bool, 0, 0, "()") { return object->getGridActive(); }
ConsoleMethod(c2dTileLayer, setCustomIconActive, void, 1, 1, "(on)") {
  object->setCustomIconActive(Platform::atob(argv[2]));
}
ConsoleMethod(c2dTileLayer, setScriptIconActive, void, 1, 1, "(on)") {
  object->setScriptIconActive(Platform::atob(argv[2]));
}
ConsoleMethod(c2dTileLayer, setCursorIconActive, void, 1, 2, "(on [, blinkPeriod]) the period defaults to 0.25") {
  // argc is 4 only when both arguments are given. A period is passed on every call, so leaving it
  // out sends 0.25 and does not ask for an earlier period to be kept.
  object->setCursorIconActive(Platform::atob(argv[2]), argc == 4 ? Platform::atof(argv[3]) : 0.25f);
}
ConsoleMethod(c2dTileLayer, setCursorPosition, void, 1, 2, "(\"x y\") or (x, y)") {
  S32 x, y;
  if (!c2dScriptArgs::readStrictCell(argc, argv, 2, x, y)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::setCursorPosition");
    return;
  }
  // The coordinates stay signed here, unlike in the tile methods above, so a negative cursor cell
  // reaches the layer as written.
  object->setCursorPosition(x, y);
}
ConsoleMethod(c2dTileLayer, setTileIcons, void, 1, 1, "(imageMap) at least two frames") {
  object->setTileIcons(argv[2]);
}

ConsoleMethod(c2dTileLayer, pickTile, const char*, 1, 2, "(\"x y\") or (x, y) world point; \"cellX cellY\" or \"\"") {
  Point2F point;
  if (!c2dScriptArgs::readStrictPoint(argc, argv, 2, point)) {
    c2dScriptArgs::warnParameters("c2dTileLayer::pickTile");
    return "";
  }
  Point2I cell;
  // `cell` is read only after pickTile reports a hit. A miss returns "" because "0 0" is a real
  // cell, so scripts should compare the result with "" and not test it as a number.
  if (!object->pickTile(point, cell)) return "";
  return c2dScriptArgs::formatCell(cell.x, cell.y);
}

ConsoleMethod(c2dTileLayer, loadTileLayer, bool, 1, 1, "(file) replaces the grid and cells by the file's") {
  return object->loadTileLayer(argv[2]);
}

ConsoleMethod(c2dTileLayer, saveTileLayer, bool, 1, 1, "(file) writes the layer; raises onLayerSaved") {
  return object->saveTileLayer(argv[2]);
}
