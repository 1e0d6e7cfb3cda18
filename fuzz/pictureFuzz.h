#pragma once
// Shared body of the picture-reader fuzz targets: the reader gives a picture
// or false, every pixel of a picture is there to be read, and the frame
// memory it used is released.
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "core/frameAllocator.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "qgl/gBitmap.h"

inline int fuzzPictureReader(const uint8_t* data, size_t size, bool (GBitmap::*read)(Stream&)) {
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
  if ((bitmap.*read)(stream)) {
    ColorI c;
    bitmap.getColor(bitmap.getWidth() - 1, bitmap.getHeight() - 1, c);
    volatile U8 last = bitmap.getBits()[bitmap.getByteSize() - 1];
    (void)last;
    corvex::fuzz::reached();
  }
  if (FrameAllocator::getWaterMark() != 0) std::abort();
  return 0;
}
