// Script methods of the chunked sprite.
#include "C2D/sprites/c2dChunkedSprite.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "platform/platformString.h"
#include "qgl/glBinding.h"

ConsoleMethod(c2dChunkedSprite, setChunkedImage, bool, 1, 1, "(name) a chunked image data block") {
  return object->setChunkedImage(argv[2]);
}

// ("x y") or (x, y): whole copies across and down.
ConsoleMethod(c2dChunkedSprite, setRepeat, void, 1, 2, "(\"x y\") or (x, y)") {
  S32 x = 0, y = 0;
  if (!c2dScriptArgs::readStrictCell(argc, argv, 2, x, y)) {
    c2dScriptArgs::warnParameters("c2dChunkedSprite::setRepeat");
    return;
  }
  object->setRepeat(x, y);
}
