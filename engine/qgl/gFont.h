#pragma once
// Bitmap fonts built on demand: each character is rasterised once by the
// platform font and packed into 256 x 256 Alpha glyph sheets. Fonts are
// resources; their ".uft" cache file keeps the sheets, glyph records and the
// character map for the next run.
#include <memory>

#include "core/resManager.h"
#include "core/tVector.h"
#include "platform/platformFont.h"
#include "platform/threads/mutex.h"
#include "platform/types.h"
#include "qgl/textureManager.h"

class GBitmap;
class Stream;

class GFont : public ResourceInstance {
 public:
  static constexpr U32 SheetSize = 256;
  static constexpr U32 FileVersion = 3;

  // The font of that face, size and character set: read from its cache file
  // when there is one, else made new. Null for a refused face name or when
  // no platform font can be made for a font without a cache file.
  static Resource<GFont> create(const char* faceName, U32 size, const char* cacheDirectory,
                                U32 charset = CharsetAnsi);
  // "dir/face size (charset).uft" into buffer; false (console error) for a
  // face name holding a path separator or "..", or a path too long.
  static bool getCacheFileName(char* buffer, U32 size, const char* cacheDirectory, const char* faceName,
                               U32 fontSize, U32 charset);
  // A face name that may become part of a file name.
  static bool isSafeFaceName(const char* faceName);

  GFont();
  ~GFont() override;

  const CharInfo& getCharInfo(UTF16 ch);
  static const CharInfo& getDefaultCharInfo();
  bool isValidChar(UTF16 ch) const;
  U32 getCharWidth(UTF16 ch) { return getCharInfo(ch).width; }
  U32 getCharXIncrement(UTF16 ch) { return U32(getCharInfo(ch).xIncrement); }

  // Glyph sheets. The bitmap is kept as the pixels the texture is made from.
  U32 getSheetCount() const { return mSheets.size(); }
  GBitmap* getSheetBitmap(U32 index) const { return mSheets[index].bitmap; }
  StringTableEntry getSheetName(U32 index) const { return mSheets[index].name; }
  // A counted handle of the sheet's texture (null without a texture manager).
  TextureHandle getTextureSheet(U32 index) const { return mSheets[index].texture; }

  U32 getHeight() const { return mHeight; }
  U32 getBaseline() const { return mBaseline; }
  U32 getAscent() const { return mAscent; }
  U32 getDescent() const { return mDescent; }
  StringTableEntry getFaceName() const { return mFaceName; }
  U32 getSize() const { return mSize; }
  U32 getCharset() const { return mCharset; }
  StringTableEntry getFileName() const { return mFileName; }
  bool hasPlatformFont() const { return mPlatformFont != nullptr; }
  U32 getGlyphCount() const { return mCharInfo.size(); }
  const CharInfo& getGlyph(U32 index) const { return mCharInfo[index]; }
  // Index into the glyph records, -1 when not mapped.
  S32 getRemap(UTF16 ch) const { return mRemapTable[ch]; }
  S32 getCurrentX() const { return mCurrentX; }
  S32 getCurrentY() const { return mCurrentY; }
  S32 getCurrentSheet() const { return mCurrentSheet; }

  U32 getStrWidth(const UTF8* text);
  U32 getStrNWidth(const UTF16* text, U32 count);
  U32 getStrNWidthUTF8(const UTF8* text, U32 byteCount);
  U32 getStrWidthPrecise(const UTF8* text);
  U32 getStrNWidthPrecise(const UTF16* text, U32 count);
  U32 getStrNWidthPreciseUTF8(const UTF8* text, U32 byteCount);
  U32 getBreakPos(const UTF16* text, U32 count, U32 width, bool breakOnWhitespace);
  void wrapString(const UTF8* text, U32 width, Vector<U32>& startLineOffset, Vector<U32>& lineLen);

  bool read(Stream& stream);
  bool write(Stream& stream);
  void dumpInfo() const;
  void exportStrip(const char* fileName, U32 padding, U32 kerning);
  void importStrip(const char* fileName, U32 padding, U32 kerning);

  // Setup of a new font (GFont::create does this).
  void setPlatformFont(PlatformFont* font);
  void setNames(StringTableEntry fileName, StringTableEntry faceName, U32 size, U32 charset);
  void setFileName(StringTableEntry fileName) { mFileName = fileName; }
  // A cache file's metrics win over those of the platform font found for it.
  void restoreMetrics(U32 height, U32 baseline, U32 ascent, U32 descent) {
    mHeight = height;
    mBaseline = baseline;
    mAscent = ascent;
    mDescent = descent;
  }

 private:
  struct Sheet {
    StringTableEntry name = nullptr;
    // The pixels; the registered texture keeps them, or the sheet itself
    // when no texture manager runs.
    GBitmap* bitmap = nullptr;
    bool ownsBitmap = false;
    bool nearestFilter = true;
    TextureHandle texture;
  };

  bool addChar(UTF16 ch);
  bool usable(UTF16 ch) { return mRemapTable[ch] != -1 || isValidChar(ch); }
  void addSheet();
  void holdSheet(StringTableEntry name, GBitmap* bitmap, bool nearestFilter);
  // The one place where a sheet's pixels reach its texture.
  void refreshSheet(U32 index);
  void dropSheets();
  void placeGlyph(CharInfo& info);
  S32 stripRaise() const;

  PlatformFont* mPlatformFont = nullptr;
  Vector<Sheet> mSheets;
  S32 mCurrentX = -1;
  S32 mCurrentY = -1;
  S32 mCurrentSheet = -1;
  StringTableEntry mFileName = nullptr;
  StringTableEntry mFaceName = nullptr;
  U32 mSize = 0;
  U32 mCharset = 0;
  U32 mHeight = 0;
  U32 mBaseline = 0;
  U32 mAscent = 0;
  U32 mDescent = 0;
  Vector<CharInfo> mCharInfo;
  std::unique_ptr<S32[]> mRemapTable;
  Mutex mMutex;
};

// The ".uft" resource constructor: a font read from the stream (with a
// platform font for its face when one can be made), or null.
ResourceInstance* constructNewFont(Stream& stream);
// Registers ".uft" with the resource manager.
void registerFontLoader();
