/*
 * Names character sets by number and looks up glyphs by UTF-8 text. The text overloads reduce the
 * first character to one UTF-16 unit and pass it to the overloads a concrete font must supply.
 */
#include "platform/platformFont.h"

#include "core/unicode.h"
#include "platform/platformAssert.h"

namespace {
// Indexed by FontCharset, so the order must follow that enum.
const char* const kCharsetNames[CharsetCount] = {
    "ansi",  "symbol",  "shiftjis", "hangeul",    "hangul",  "gb2312", "chinesebig5",
    "oem",   "johab",   "hebrew",   "arabic",     "greek",   "turkish", "vietnamese",
    "thai",  "easteurope", "russian", "mac",      "baltic",
};
}  // namespace

const char* getFontCharSetName(U32 charset) {
  if (charset < CharsetCount) return kCharsetNames[charset];
  AssertFatal(false, "getFontCharSetName() - Unknown character set");
  return "";
}

const char* getCharSetName(U32 charset) {
  if (charset < CharsetCount) return kCharsetNames[charset];
  AssertFatal(false, "getCharSetName - unknown charset! Update table in platformString!");
  return "";
}

bool PlatformFont::isValidChar(const UTF8* str) const {
  if (!str) return false;
  return isValidChar(oneUTF32toUTF16(oneUTF8toUTF32(str)));
}

CharInfo& PlatformFont::getCharInfo(const UTF8* str) const {
  // Null text is looked up as empty text here, while isValidChar answers false for it.
  return getCharInfo(oneUTF32toUTF16(oneUTF8toUTF32(str ? str : "")));
}
