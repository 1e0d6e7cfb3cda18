// Font cache files of any bytes: the reader gives a font or false, and every
// record it accepts lies on a sheet it holds.
#include <cstdlib>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "fuzzTarget.h"
#include "fuzzWorld.h"
#include "qgl/gBitmap.h"
#include "qgl/gFont.h"

FUZZ_TARGET(uft) {
  static bool ready = corvex::fuzz::initWorld(corvex::fuzz::WorldQuietLog);
  (void)ready;
  Con::clearLog();
  MemStream stream(U32(size), const_cast<uint8_t*>(data), true, false);
  GFont font;
  if (font.read(stream)) {
    for (U32 code = 0; code < 65536; ++code) {
      S32 index = font.getRemap(UTF16(code));
      if (index < -1 || (index >= 0 && U32(index) >= font.getGlyphCount())) std::abort();
    }
    for (U32 i = 0; i < font.getGlyphCount(); ++i) {
      const CharInfo& c = font.getGlyph(i);
      if (c.bitmapIndex < 0) continue;
      if (U32(c.bitmapIndex) >= font.getSheetCount()) std::abort();
      if (c.width && c.height) {
        volatile U8 last = *font.getSheetBitmap(U32(c.bitmapIndex))
                                ->getAddress(S32(c.xOffset + c.width - 1), S32(c.yOffset + c.height - 1));
        (void)last;
      }
    }
    corvex::fuzz::reached();
  }
  return 0;
}
