// JPEG files of any bytes: the reader gives a picture or false, and the frame
// memory it used is released.
#include <cstdlib>

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "qgl/gBitmap.h"

FUZZ_TARGET(jpeg) {
  static bool ready = [] {
    if (!StringTable) _StringTable::create();
    Con::init();
    Con::setBoolVariable("$Con::logBufferEnabled", false);
    return true;
  }();
  (void)ready;
  Con::clearLog();
  MemStream stream(U32(size), const_cast<uint8_t*>(data), true, false);
  GBitmap bitmap;
  if (bitmap.readJPEG(stream)) {
    // Every pixel of the picture is there to be read.
    ColorI c;
    bitmap.getColor(bitmap.getWidth() - 1, bitmap.getHeight() - 1, c);
    volatile U8 last = bitmap.getBits()[bitmap.getByteSize() - 1];
    (void)last;
  }
  if (FrameAllocator::getWaterMark() != 0) std::abort();
  return 0;
}
