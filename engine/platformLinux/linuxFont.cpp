// Platform fonts on FreeType, with faces found by family name through
// fontconfig. FONTCONFIG_FILE picks the configuration, which is how tests and
// the example game pin their fonts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformFont.h"
#include "platform/platformString.h"

namespace {

// Glyph images larger than this are cut to the rows that fit; with the size
// limit below no real glyph comes near it.
constexpr U32 kGlyphBufferBytes = 65536;
// Taller cells would have FreeType allocate images far beyond any glyph sheet.
constexpr U32 kMaxFontHeight = 1024;

struct Rasterizer {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  bool configTried = false;
  U32 liveFaces = 0;  // the library outlives every face made from it
};
Rasterizer gRaster;

bool ensureLibrary() {
  if (!gRaster.library && FT_Init_FreeType(&gRaster.library) != 0) {
    gRaster.library = nullptr;
    Con::errorf("PlatformFont - could not start FreeType");
  }
  return gRaster.library != nullptr;
}

// Loaded on first use so that programs without text never scan font folders.
FcConfig* ensureConfig() {
  if (!gRaster.configTried) {
    gRaster.configTried = true;
    gRaster.config = FcInitLoadConfigAndFonts();
    if (!gRaster.config) Con::errorf("PlatformFont - could not load the fontconfig configuration");
  }
  return gRaster.config;
}

bool patternHasFamily(FcPattern* pattern, const char* family) {
  FcChar8* value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (Platform::strICmp(reinterpret_cast<const char*>(value), family) == 0) return true;
  return false;
}

struct FaceLocation {
  std::string file;
  int index = 0;
  std::string family;
};

// The installed face fontconfig picks for the family; a substitute when the
// family is not installed.
bool locateFace(const char* family, U32 size, FaceLocation& out) {
  FcConfig* config = ensureConfig();
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(size));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;

  bool found = false;
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    out.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &out.index) != FcResultMatch) out.index = 0;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch)
      out.family = reinterpret_cast<const char*>(matchedFamily);
    if (!patternHasFamily(match, family))
      Con::warnf("PlatformFont - face '%s' is not installed, using '%s' instead", family, out.family.c_str());
    found = true;
  }
  FcPatternDestroy(match);
  return found;
}

// FreeType's 256 grey levels become the rasteriser's 65 (0 to 64), each then
// scaled by 4 and capped, so that full coverage is 255 and half is 128.
U8 quantiseCoverage(U8 grey) {
  U32 level = (U32(grey) * 64 + 127) / 255;
  return U8(std::min<U32>(level * 4, 255));
}

S32 roundPixels(FT_Pos value26_6) { return S32((value26_6 + 32) >> 6); }

class LinuxFont : public PlatformFont {
 public:
  ~LinuxFont() override {
    if (!mFace) return;
    FT_Done_Face(mFace);
    --gRaster.liveFaces;
  }

  bool isValidChar(UTF16 ch) const override {
    return ch != 0 && mFace && FT_Get_Char_Index(mFace, ch) != 0;
  }
  using PlatformFont::isValidChar;

  U32 getFontHeight() const override { return mHeight; }
  U32 getFontBaseline() const override { return mBaseline; }

  CharInfo& getCharInfo(UTF16 ch) const override;
  using PlatformFont::getCharInfo;

  bool create(const char* name, U32 size, U32 charset) override;

 private:
  FT_Face mFace = nullptr;
  U32 mHeight = 0;
  U32 mBaseline = 0;
  char mName[256] = {};
};

CharInfo gCharInfo;

bool LinuxFont::create(const char* name, U32 size, U32 /*charset*/) {
  // The character set does not matter: a face's Unicode map reaches every
  // script it holds.
  if (!name || !*name || size == 0) return false;
  if (size > kMaxFontHeight) {
    Con::errorf("PlatformFont - font '%s' size %u is above the limit of %u", name, size, kMaxFontHeight);
    return false;
  }
  snprintf(mName, sizeof mName, "%s_%u", name, size);
  if (!ensureLibrary()) return false;

  FaceLocation where;
  if (!locateFace(name, size, where)) return false;
  if (FT_New_Face(gRaster.library, where.file.c_str(), where.index, &mFace) != 0) {
    mFace = nullptr;
    Con::errorf("PlatformFont - could not open '%s'", where.file.c_str());
    return false;
  }
  ++gRaster.liveFaces;
  if (!FT_IS_SCALABLE(mFace) || FT_Select_Charmap(mFace, FT_ENCODING_UNICODE) != 0) return false;

  // The size is the cell height, ascent plus descent, as the face's own
  // ascender and descender give them.
  FT_Size_RequestRec request = {};
  request.type = FT_SIZE_REQUEST_TYPE_CELL;
  request.height = FT_Long(size) << 6;
  if (FT_Request_Size(mFace, &request) != 0) return false;
  FT_Fixed yScale = mFace->size->metrics.y_scale;
  S32 ascent = roundPixels(FT_MulFix(mFace->ascender, yScale));
  S32 descent = roundPixels(FT_MulFix(-mFace->descender, yScale));
  mBaseline = U32(std::max(ascent, 0));
  mHeight = mBaseline + U32(std::max(descent, 0));
  return true;
}

CharInfo& LinuxFont::getCharInfo(UTF16 ch) const {
  gCharInfo = CharInfo();
  FT_UInt glyph = ch ? FT_Get_Char_Index(mFace, ch) : 0;
  if (glyph == 0 || FT_Load_Glyph(mFace, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) {
    Con::errorf("Couldn't create character data for %s", mName);
    return gCharInfo;
  }
  FT_GlyphSlot slot = mFace->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  gCharInfo.xIncrement = roundPixels(slot->advance.x);
  // A glyph without pixels (a space) keeps its advance.
  if (bitmap.width == 0 || bitmap.rows == 0) return gCharInfo;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < S32(bitmap.width)) {
    Con::errorf("Couldn't create character data for %s", mName);
    gCharInfo.xIncrement = 0;
    return gCharInfo;
  }

  gCharInfo.width = bitmap.width;
  gCharInfo.height = bitmap.rows;
  gCharInfo.xOrigin = slot->bitmap_left;
  gCharInfo.yOrigin = slot->bitmap_top;
  U32 bytes = bitmap.width * bitmap.rows;
  U8* out = new U8[bytes]();
  U32 rows = std::min<U32>(bitmap.rows, kGlyphBufferBytes / bitmap.width);
  for (U32 y = 0; y < rows; ++y) {
    const U8* src = bitmap.buffer + size_t(y) * U32(bitmap.pitch);
    U8* dst = out + size_t(y) * bitmap.width;
    for (U32 x = 0; x < bitmap.width; ++x) dst[x] = quantiseCoverage(src[x]);
  }
  gCharInfo.bitmapData = out;
  return gCharInfo;
}

}  // namespace

PlatformFont* createPlatformFont(const char* name, U32 size, U32 charset) {
  LinuxFont* font = new LinuxFont;
  if (font->create(name, size, charset)) return font;
  delete font;
  return nullptr;
}

namespace Platform {

void initFontRasterizer() { ensureLibrary(); }

void shutdownFontRasterizer() {
  if (gRaster.config) FcConfigDestroy(gRaster.config);
  gRaster.config = nullptr;
  gRaster.configTried = false;
  // Fonts still alive hold faces of the library: it stays until they go.
  if (gRaster.library && gRaster.liveFaces == 0 && FT_Done_FreeType(gRaster.library) == 0)
    gRaster.library = nullptr;
}

void enumeratePlatformFonts(Vector<StringTableEntry>& fonts) {
  FcConfig* config = ensureConfig();
  if (!config) return;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* set = (all && fields) ? FcFontList(config, all, fields) : nullptr;
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* format = nullptr;
      FcChar8* family = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch ||
          strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
        continue;
      if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
      StringTableEntry name = StringTable->insert(reinterpret_cast<const char*>(family));
      bool known = false;
      for (StringTableEntry f : fonts) known = known || f == name;
      if (!known) fonts.push_back(name);
    }
    FcFontSetDestroy(set);
  }
  if (fields) FcObjectSetDestroy(fields);
  if (all) FcPatternDestroy(all);
}

}  // namespace Platform
