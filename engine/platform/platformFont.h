#pragma once
// Platform fonts: a system face at a pixel height turned into glyph images
// (8-bit coverage) and metrics for the rendering layer's GFont.
#include "core/tVector.h"
#include "platform/types.h"

// One glyph. Also the record of the font cache file.
struct CharInfo {
  S16 bitmapIndex = -1;  // glyph sheet, -1 = not placed
  U32 xOffset = 0;       // top left on the sheet
  U32 yOffset = 0;
  U32 width = 0;  // size of the glyph image
  U32 height = 0;
  S32 xOrigin = 0;  // image placement from the pen position ...
  S32 yOrigin = 0;  // ... and from the baseline, up
  S32 xIncrement = 0;
  U8* bitmapData = nullptr;  // width x height coverage bytes, rows top down
};

enum FontCharset : U32 {
  CharsetAnsi = 0,
  CharsetSymbol,
  CharsetShiftJIS,
  CharsetHangeul,
  CharsetHangul,
  CharsetGB2312,
  CharsetChineseBig5,
  CharsetOEM,
  CharsetJohab,
  CharsetHebrew,
  CharsetArabic,
  CharsetGreek,
  CharsetTurkish,
  CharsetVietnamese,
  CharsetThai,
  CharsetEastEurope,
  CharsetRussian,
  CharsetMac,
  CharsetBaltic,
  CharsetCount
};

// The character-set name ("ansi" ... "baltic"); any other index is an
// assertion and gives "".
const char* getFontCharSetName(U32 charset);
// The same table; nothing in the engine calls it.
const char* getCharSetName(U32 charset);

class PlatformFont {
 public:
  PlatformFont() = default;
  PlatformFont(const PlatformFont&) = delete;
  PlatformFont& operator=(const PlatformFont&) = delete;
  virtual ~PlatformFont() = default;

  // Whether the first character of the UTF-8 text can be shown.
  virtual bool isValidChar(const UTF8* str) const;
  virtual bool isValidChar(UTF16 ch) const = 0;

  virtual U32 getFontHeight() const = 0;
  // Pixels from the top of the cell down to the baseline.
  virtual U32 getFontBaseline() const = 0;

  // The record of the first character of the UTF-8 text.
  virtual CharInfo& getCharInfo(const UTF8* str) const;
  // One shared record that every call overwrites; its bitmapData is a new
  // block (new[]) that the caller takes over, null when the glyph has no
  // pixels.
  virtual CharInfo& getCharInfo(UTF16 ch) const = 0;

  virtual bool create(const char* name, U32 size, U32 charset = CharsetAnsi) = 0;
};

// Makes the system font of that face and pixel height, or null. A face that
// is not installed gets the system's substitute, with a console line.
PlatformFont* createPlatformFont(const char* name, U32 size, U32 charset = CharsetAnsi);

namespace Platform {
// The shared rasteriser, from program entry to exit. Fonts made before
// initFontRasterizer start it themselves.
void initFontRasterizer();
void shutdownFontRasterizer();
// Appends the family name of every installed TrueType face, interned without
// regard to case, each once.
void enumeratePlatformFonts(Vector<StringTableEntry>& fonts);
}  // namespace Platform
