// Script methods of the text object.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "C2D/sprites/c2dTextObject.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
// The first script argument arrives in argv[2], here and in the methods below.
ConsoleMethod(c2dTextObject, addFontSize, bool, 1, 1, "(size) rasterises the font at another pixel size") {
  return object->addFontSize(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dTextObject, removeFontSize, void, 1, 1, "(size) drops one pixel size") {
  object->removeFontSize(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dTextObject, removeAllFontSizes, void, 0, 0, "() drops every pixel size") {
  object->removeAllFontSizes();
}

// The size that shows characterHeight world units at their pixel height on
// a screen screenHeight pixels high over a camera cameraHeight units high.
ConsoleMethod(c2dTextObject, addAutoFontSize, bool, 3, 3, "(screenHeight, cameraHeight, characterHeight)") {
  const S32 screenHeight = Platform::atoi(argv[2]);
  const F32 cameraHeight = Platform::atof(argv[3]);
  const F32 characterHeight = Platform::atof(argv[4]);
  // For a screen of 600 pixels, a camera 100 units high and characters of 5 units this gives 30.
  // In double, a zero cameraHeight yields infinity or NaN, which the next test rejects.
  const double size = double(characterHeight) / double(cameraHeight) * double(screenHeight);
  // The negated form also rejects NaN, for which each comparison is false. The upper bound keeps
  // the cast to S32 within range.
  if (!(screenHeight > 0 && cameraHeight > 0.0f && characterHeight > 0.0f) || !std::isfinite(size) ||
      size >= double(INT_MAX) + 1.0) {
    Con::errorf("c2dTextObject::addAutoFontSize() - invalid screenHeight, cameraHeight or characterHeight");
    return false;
  }
  // The fraction is dropped, so 30.9 asks for size 30.
  return object->addFontSize(S32(size));
}

ConsoleMethod(c2dTextObject, setAlpha, void, 1, 1, "(alpha) the text's alpha, 0 to 1") {
  // An alpha outside 0 to 1, or NaN, is ignored without a message. At 0, renderObject skips the
  // text and the cursor.
  const F32 alpha = Platform::atof(argv[2]);
  if (alpha >= 0.0f && alpha <= 1.0f) object->setBlendAlpha(alpha);
}

ConsoleMethod(c2dTextObject, getAlpha, F32, 0, 0, "() the text's alpha") { return object->getBlendColour().alpha; }
