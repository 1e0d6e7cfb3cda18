// Script methods of the shape vector.
#include <cmath>
#include <cstdio>

#include "C2D/sprites/c2dShapeVector.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/stringStack.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

namespace {

// The text has four values with five decimals each, so the default white line colour reads
// "1.00000 1.00000 1.00000 1.00000". Reading is the only use of it here; the setters parse their
// own text.
const char* formatColour(const ColorF& c) {
  char* buffer = Con::getReturnBuffer(64);
  // The size passed is the buffer's own, so very large components are cut short rather than
  // written past its end.
  std::snprintf(buffer, 64, "%0.5f %0.5f %0.5f %0.5f", c.red, c.green, c.blue, c.alpha);
  return buffer;
}

}  // namespace
ConsoleMethod(c2dShapeVector, setPolyPrimitive, void, 1, 1, "(count) a regular polygon") {
  // Script arguments start at argv[2], so the macro's counts of 1 and 1 mean exactly argv[2]. The
  // count stays signed on its way to the object, which refuses a negative one.
  object->setPolyPrimitive(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dShapeVector, setPolyCustom, void, 2, 2, "(count, \"x y x y ...\") in -1..1") {
  object->setPolyCustom(Platform::atoi(argv[2]), argv[3]);
}

ConsoleMethod(c2dShapeVector, setPolyScale, void, 1, 1, "(\"x [y]\") each in (0, 1]") {
  // The words are counted first because the second is optional.
  const U32 words = c2dGetStringElementCount(argv[2]);
  if (words == 0) {
    c2dScriptArgs::warnParameters("c2dShapeVector::setPolyScale");
    return;
  }
  const F32 x = Platform::atof(c2dGetStringElement(argv[2], 0));
  // Only exactly two words give separate scales: "0.5 0.25" becomes (0.5, 0.25), while "0.5"
  // becomes (0.5, 0.5). With three or more words the first also serves both axes.
  const F32 y = words == 2 ? Platform::atof(c2dGetStringElement(argv[2], 1)) : x;
  object->setPolyScale(Point2F(x, y));
}

ConsoleMethod(c2dShapeVector, getPoly, const char*, 0, 0, "() \"x y \" for each vertex") { return object->getPoly(); }

ConsoleMethod(c2dShapeVector, setLineColour, void, 1, 1, "(\"r g b [a]\")") { object->setLineColourString(argv[2]); }

// Both spellings call the same setter, so a change to the parsing belongs in setLineColourString.
ConsoleMethod(c2dShapeVector, setLineColor, void, 1, 1, "(\"r g b [a]\")") { object->setLineColourString(argv[2]); }

ConsoleMethod(c2dShapeVector, getLineColor, const char*, 0, 0, "()") { return formatColour(object->getLineColour()); }

ConsoleMethod(c2dShapeVector, setLineAlpha, void, 1, 1, "(alpha)") { object->setLineAlpha(Platform::atof(argv[2])); }

ConsoleMethod(c2dShapeVector, setFillColour, void, 1, 1, "(\"r g b [a]\")") { object->setFillColourString(argv[2]); }

ConsoleMethod(c2dShapeVector, setFillColor, void, 1, 1, "(\"r g b [a]\")") { object->setFillColourString(argv[2]); }

ConsoleMethod(c2dShapeVector, getFillColor, const char*, 0, 0, "()") { return formatColour(object->getFillColour()); }

ConsoleMethod(c2dShapeVector, setFillAlpha, void, 1, 1, "(alpha)") { object->setFillAlpha(Platform::atof(argv[2])); }

ConsoleMethod(c2dShapeVector, setFillMode, void, 1, 1, "(flag)") { object->setFillMode(Platform::atob(argv[2])); }

ConsoleMethod(c2dShapeVector, getFillMode, bool, 0, 0, "()") { return object->getFillMode(); }
