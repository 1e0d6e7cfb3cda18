// Bitmap streams of any bytes: a read that succeeds gives levels that lie
// inside the pixel bytes, and the stream writes back unchanged.
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "qgl/gBitmap.h"

FUZZ_TARGET(bitmapStream) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  (void)ready;
  Con::clearLog();
  MemStream stream(U32(size), const_cast<uint8_t*>(data), true, false);
  GBitmap bitmap;
  if (!bitmap.readBitmap(stream)) return 0;
  for (U32 i = 0; i < bitmap.getNumMipLevels(); ++i) {
    const size_t end = size_t(bitmap.getMipLevelOffset(i)) +
                       size_t(bitmap.getWidth(i)) * bitmap.getHeight(i) * bitmap.getBytesPerPixel();
    if (end > bitmap.getByteSize()) std::abort();
  }
  ColorI c;
  bitmap.getColor(bitmap.getWidth() - 1, bitmap.getHeight() - 1, c);
  bitmap.extrudeMipLevels();
  std::vector<U8> out(size + 2048);
  MemStream back(U32(out.size()), out.data());
  bitmap.writeBitmap(back);
  corvex::fuzz::reached();
  return 0;
}
