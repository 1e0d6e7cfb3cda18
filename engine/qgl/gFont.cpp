/*
 * Turns the characters of a typeface into glyph records and pixels on shared square sheets, made
 * on demand and kept in a cache file between runs. GFont::create loads a cached font through the
 * resource manager, which runs constructNewFont and read, or else builds an empty one around a
 * platform font. From then on getCharInfo is the way in: a code without a record goes through
 * addChar to placeGlyph, which copies its pixels to the current sheet. mRemapTable leads from a
 * code to a record in mCharInfo, whose bitmapIndex leads to mSheets; measuring, the cache file and
 * the picture strips rely on these three agreeing.
 */
#include "qgl/gFont.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/fileStream.h"
#include "core/safeFile.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "platform/platformFile.h"
#include "platform/platformString.h"
#include "qgl/gBitmap.h"

namespace {

// Names of glyph sheets: "newfont_%d" for sheets made here, "font_%d" for
// sheets read from a cache file; one counter for both, never reset.
U32 gSheetCounter = 0;

// The sheet side as a signed number, since the packing cursor is signed and is compared with it.
constexpr S32 kSheet = S32(GFont::SheetSize);
// One entry for each value a UTF16 can hold, so mRemapTable[ch] needs no range check.
constexpr U32 kMaxCodes = 65536;

// One shared record that stands in for codes without a glyph, so getCharInfo can return a
// reference in that case too.
const CharInfo& defaultRecord() {
  static CharInfo record = [] {
    CharInfo c;
    c.bitmapIndex = 0;
    return c;
  }();
  return record;
}

// The platform font for a face, walking the fallback chain while none can be made.
PlatformFont* makePlatformFont(const char* face, U32 size, U32 charset) {
  // The chain ends because the steps lead to Helvetica, whose failure returns null: "lucida
  // console" goes to Monaco, Courier, then Helvetica, while other faces go straight to Helvetica.
  // Names are compared without regard to case, and a null face starts as an empty name.
  const char* current = face ? face : "";
  for (;;) {
    if (PlatformFont* font = createPlatformFont(current, size, charset)) return font;
    Con::errorf("Loading platform font failed, trying font fallbacks...");
    if (Platform::strICmp(current, "Helvetica") == 0) {
      Con::errorf("Font fallback utterly failed.");
      return nullptr;
    }
    if (Platform::strICmp(current, "lucida console") == 0)
      current = "Monaco";
    else if (Platform::strICmp(current, "monaco") == 0)
      current = "Courier";
    else
      current = "Helvetica";
  }
}


// Returns false so that read can report and leave in one statement.
bool readFail(const char* why) {
  Con::errorf("GFont::read - %s", why);
  return false;
}

}  // namespace

// --- creation -------------------------------------------------------------------

bool GFont::isSafeFaceName(const char* faceName) {
  // The face name becomes part of the cache file name, where a separator or ".." would lead to
  // another folder. Null counts as refused.
  return faceName && !strchr(faceName, '/') && !strchr(faceName, '\\') && !strstr(faceName, "..");
}

// Builds the name under which create looks a font up, so face, size and character set must all be
// in it. Face Arial at size 14 in folder "fonts" gives "fonts/Arial 14 (X).uft", where X is the
// character set's name; without a folder the leading part is left out.
bool GFont::getCacheFileName(char* buffer, U32 size, const char* cacheDirectory, const char* faceName, U32 fontSize,
                             U32 charset) {
  if (!isSafeFaceName(faceName)) {
    Con::errorf("GFont::create - refused face name '%s': it may not hold '/', '\\' or '..'",
                faceName ? faceName : "");
    return false;
  }
  if (charset >= CharsetCount) {
    Con::errorf("GFont::create - unknown character set %u", charset);
    return false;
  }
  const char* dir = cacheDirectory ? cacheDirectory : "";
  int n = *dir ? snprintf(buffer, size, "%s/%s %u (%s).uft", dir, faceName, fontSize, getFontCharSetName(charset))
               : snprintf(buffer, size, "%s %u (%s).uft", faceName, fontSize, getFontCharSetName(charset));
  // snprintf returns the length it wanted, so n equal to size already means a cut name. Names
  // above 255 characters are refused even when the buffer is larger.
  if (n < 0 || U32(n) >= size || n > 255) {
    Con::errorf("GFont::create - cache file name for '%s %u' is too long", faceName, fontSize);
    return false;
  }
  return true;
}

Resource<GFont> GFont::create(const char* faceName, U32 size, const char* cacheDirectory, U32 charset) {
  char path[256];
  if (!ResourceManager || !getCacheFileName(path, sizeof path, cacheDirectory, faceName, size, charset)) return {};

  // A cache file the game ships is used where it is; new ones go to the
  // per-user preferences folder. Without that folder the font is kept in
  // memory alone, under the name a shipped file would have: the cache only
  // saves time, the text must show all the same.
  char full[ResManager::MaxPath];
  // name is the resource manager's key and is set on both paths; file is where the cache is kept
  // and stays null when there is no preferences folder.
  StringTableEntry name = nullptr, file = nullptr;
  const ResourceObject* shipped = ResourceManager->find(path);
  if (shipped && (shipped->flags & (ResourceObject::File | ResourceObject::VolumeBlock))) {
    name = file = StringTable->insert(Platform::makeFullPath(path, full, sizeof full));
  } else {
    file = getPrefsPath(path);
    name = file ? file : StringTable->insert(Platform::makeFullPath(path, full, sizeof full));
  }

  if (ResourceObject* obj = ResourceManager->load(name)) {
    if (obj->mInstance) {
      static_cast<GFont*>(obj->mInstance)->mFileName = file;
      return Resource<GFont>(obj);
    }
    // An object without an instance means the cache could not be turned into a font. The lock from
    // load is given back and the font is built afresh below.
    ResourceManager->unlock(obj);
  }

  PlatformFont* platformFont = makePlatformFont(faceName, size, charset);
  if (!platformFont) {
    Con::errorf("GFont::create - no font can be made for '%s %u'", faceName, size);
    return {};
  }
  GFont* font = new GFont;
  // The platform font has to be set before any glyph is placed, because it supplies the row height
  // placeGlyph packs with.
  font->setPlatformFont(platformFont);
  font->addSheet();
  font->setNames(file, StringTable->insert(faceName), size, charset);
  // When add refuses, the font still belongs to this function and is deleted here.
  if (!ResourceManager->add(name, font, false)) {
    delete font;
    return {};
  }
  return Resource<GFont>(ResourceManager->load(name));
}

// -1 marks a code that has no glyph record yet; other values are indexes into mCharInfo.
GFont::GFont() : mRemapTable(new S32[kMaxCodes]) { std::fill_n(mRemapTable.get(), kMaxCodes, -1); }

// The font owns the pixel copies in its records as well as the platform font.
GFont::~GFont() {
  for (CharInfo& c : mCharInfo) delete[] c.bitmapData;
  dropSheets();
  delete mPlatformFont;
}

// Takes ownership of font and deletes the one held before. The metrics are overwritten from the
// new font, which is why constructNewFont saves and restores them around this call; null leaves
// them as they are. With height 20 and baseline 16 the descent becomes 4, and it is held at 0 when
// the baseline lies below the cell.
void GFont::setPlatformFont(PlatformFont* font) {
  delete mPlatformFont;
  mPlatformFont = font;
  if (!font) return;
  mHeight = font->getFontHeight();
  mBaseline = font->getFontBaseline();
  mAscent = mBaseline;
  mDescent = mHeight > mBaseline ? mHeight - mBaseline : 0;
}

// Keeps the pointers and not copies of the text, so both names must come from the string table or
// be null.
void GFont::setNames(StringTableEntry fileName, StringTableEntry faceName, U32 size, U32 charset) {
  mFileName = fileName;
  mFaceName = faceName;
  mSize = size;
  mCharset = charset;
}

// --- sheets -----------------------------------------------------------------------

void GFont::holdSheet(StringTableEntry name, GBitmap* bitmap, bool nearestFilter) {
  // Takes over the bitmap. With a texture manager it is handed to the texture; without one the
  // sheet is marked as owner and dropSheets deletes it, so callers must not delete it after this
  // call.
  Sheet sheet;
  sheet.name = name;
  sheet.bitmap = bitmap;
  sheet.nearestFilter = nearestFilter;
  if (TextureManager::isCreated()) {
    sheet.texture = TextureHandle(name, bitmap, false);
    if (nearestFilter) sheet.texture.setFilterNearest();
  } else {
    sheet.ownsBitmap = true;
  }
  mSheets.push_back(sheet);
}

// To be called after the pixels of a sheet have been changed.
void GFont::refreshSheet(U32 index) { mSheets[index].texture.refresh(); }

// Glyph records keep their old bitmapIndex, so a caller that goes on using the font has to give
// them new places, as importStrip does.
void GFont::dropSheets() {
  for (Sheet& s : mSheets)
    if (s.ownsBitmap) delete s.bitmap;
  mSheets.clear();
}

// Starts a blank sheet and moves the packing cursor to its top left corner. The counter gives each
// sheet a name of its own, as textures are made by name.
void GFont::addSheet() {
  char name[32];
  snprintf(name, sizeof name, "newfont_%u", gSheetCounter++);
  GBitmap* bitmap = new GBitmap(SheetSize, SheetSize, false, GBitmap::Alpha);
  // A new bitmap starts filled with 0xFF, which would show as solid ink. Alpha is one byte per
  // pixel, so the side squared is the whole buffer.
  memset(bitmap->getWritableBits(), 0, SheetSize * SheetSize);
  holdSheet(StringTable->insert(name), bitmap, true);
  mCurrentX = 0;
  mCurrentY = 0;
  mCurrentSheet = S32(mSheets.size()) - 1;
}

// Shelf packing with rows of the font's height. A glyph taller than a row
// gets a row of its own height, so it never reaches into the row below.
void GFont::placeGlyph(CharInfo& info) {
  // Expects mMutex to be held and info.bitmapData to hold width times height bytes. With rows of
  // 20, a glyph 26 high arriving at x 50, y 40 moves to x 0, y 60. The cursor then becomes x
  // kSheet, y 66, and the next glyph wraps to y 86, just below the tall one.
  const S32 rowHeight = S32(mHeight);
  const S32 w = S32(info.width);
  const S32 h = S32(info.height);
  const bool tall = h > rowHeight;
  const S32 shelf = std::max(rowHeight, h);

  // A full sheet is left before the row is, so a cursor parked at the bottom opens a new sheet at
  // once. A current sheet of -1 means there is none yet.
  if (mCurrentSheet < 0 || mCurrentY + shelf > kSheet - 1) addSheet();
  if (mCurrentX + w > kSheet - 1 || (tall && mCurrentX > 0)) {
    mCurrentX = 0;
    mCurrentY += rowHeight;
  }
  // Moving down a row may have passed the bottom, so the height is tested again; addSheet puts the
  // cursor back at 0, 0.
  if (mCurrentY + shelf > kSheet - 1) addSheet();

  info.bitmapIndex = S16(mCurrentSheet);
  info.xOffset = U32(mCurrentX);
  info.yOffset = U32(mCurrentY);
  if (tall) {
    // The row is full; the next one starts below this glyph.
    mCurrentX = kSheet;
    mCurrentY += h - rowHeight;
  } else {
    mCurrentX += w;
  }

  GBitmap* sheet = mSheets[U32(mCurrentSheet)].bitmap;
  for (U32 y = 0; y < info.height && info.yOffset + y < SheetSize; ++y)
    for (U32 x = 0; x < info.width && info.xOffset + x < SheetSize; ++x)
      *sheet->getAddress(S32(info.xOffset + x), S32(info.yOffset + y)) = info.bitmapData[y * info.width + x];
  // The pixels went to the bitmap in memory, so the texture has to be told.
  refreshSheet(U32(mCurrentSheet));
}

// --- glyphs -----------------------------------------------------------------------

bool GFont::addChar(UTF16 ch) {
  std::lock_guard<Mutex> hold(mMutex);
  // Tested again under the lock, since getCharInfo looks at the table without it and another
  // thread may have added the code meanwhile.
  if (mRemapTable[ch] != -1) return true;
  if (!mPlatformFont || !mPlatformFont->isValidChar(ch)) return false;
  CharInfo info = mPlatformFont->getCharInfo(ch);
  // Nothing larger than a sheet is kept: the record is cut to what fits.
  if (info.bitmapData && (info.width >= SheetSize || info.height >= SheetSize)) {
    // The limit is SheetSize - 1 because placeGlyph leaves the last column and row unused; a glyph
    // of the full side would not fit even on a fresh sheet.
    U32 w = std::min(info.width, SheetSize - 1), h = std::min(info.height, SheetSize - 1);
    U8* cut = new U8[w * h];
    for (U32 y = 0; y < h; ++y) memcpy(cut + y * w, info.bitmapData + y * info.width, w);
    delete[] info.bitmapData;
    info.bitmapData = cut;
    info.width = w;
    info.height = h;
  }
  // Characters without pixels, such as a space, take no sheet room but still get a record for
  // their advance.
  if (info.bitmapData && info.width && info.height) placeGlyph(info);
  mCharInfo.push_back(info);
  // Set after the record has been stored, so the table does not point past the end of mCharInfo.
  mRemapTable[ch] = S32(mCharInfo.size()) - 1;
  return true;
}

const CharInfo& GFont::getDefaultCharInfo() { return defaultRecord(); }

const CharInfo& GFont::getCharInfo(UTF16 ch) {
  // A code that cannot be added stays at -1, so the platform font is asked again on the next call
  // and the default record is returned.
  if (mRemapTable[ch] == -1) addChar(ch);
  S32 index = mRemapTable[ch];
  return index == -1 ? defaultRecord() : mCharInfo[U32(index)];
}

bool GFont::isValidChar(UTF16 ch) const {
  // Also true for a glyph the face could supply but that has not been made yet.
  return mRemapTable[ch] != -1 || (mPlatformFont && mPlatformFont->isValidChar(ch));
}

// --- measuring --------------------------------------------------------------------

U32 GFont::getStrWidth(const UTF8* text) {
  if (!text || !*text) return 0;
  return getStrNWidthUTF8(text, U32(strlen(text)));
}

U32 GFont::getStrNWidth(const UTF16* text, U32 count) {
  if (!text || !text[0] || count == 0) return 0;
  // Signed because an advance may be negative; a total below zero is returned as 0. A tab that is
  // not usable itself counts as three spaces, so a space of 4 makes it 12. Other unusable codes
  // add nothing.
  S32 sum = 0;
  for (U32 i = 0; i < count && text[i]; ++i) {
    UTF16 c = text[i];
    if (usable(c))
      sum += getCharInfo(c).xIncrement;
    else if (c == '\t')
      sum += 3 * getCharInfo(' ').xIncrement;
  }
  return U32(std::max(sum, 0));
}

namespace {
std::vector<UTF16> toUTF16(const UTF8* text, U32 byteCount) {
  std::string part(text ? text : "", text ? strnlen(text, byteCount) : 0);
  // One unit per byte plus the terminator is enough: in UTF-8 a character never takes fewer bytes
  // than UTF-16 units, four bytes giving two at most.
  std::vector<UTF16> out(part.size() + 1);
  U32 n = convertUTF8toUTF16(part.c_str(), out.data(), U32(out.size()));
  // The terminating zero is kept in the vector, which is why callers pass size() - 1 as the count.
  out.resize(n + 1);
  return out;
}
}  // namespace

U32 GFont::getStrNWidthUTF8(const UTF8* text, U32 byteCount) {
  std::vector<UTF16> units = toUTF16(text, byteCount);
  return getStrNWidth(units.data(), U32(units.size() - 1));
}

U32 GFont::getStrWidthPrecise(const UTF8* text) {
  if (!text) return 0;
  return getStrNWidthPreciseUTF8(text, U32(strlen(text)));
}

U32 GFont::getStrNWidthPreciseUTF8(const UTF8* text, U32 byteCount) {
  std::vector<UTF16> units = toUTF16(text, byteCount);
  return getStrNWidthPrecise(units.data(), U32(units.size() - 1));
}

U32 GFont::getStrNWidthPrecise(const UTF16* text, U32 count) {
  if (!text || !text[0] || count == 0) return 0;
  S32 sum = S32(getStrNWidth(text, count));
  U32 stop = 0;
  while (stop < count && text[stop]) ++stop;
  UTF16 last = text[std::min(count - 1, stop)];
  if (last && usable(last)) {
    const CharInfo& info = getCharInfo(last);
    // The last glyph may be drawn wider than its advance: 12 pixels wide with an advance of 10
    // adds 2 to the sum.
    S32 overhang = S32(info.width) - info.xIncrement;
    if (overhang > 0) sum += overhang;
  }
  return U32(sum);
}

U32 GFont::getBreakPos(const UTF16* text, U32 count, U32 width, bool breakOnWhitespace) {
  if (!text) return 0;
  // Clamped to the largest signed value, as the remaining width is compared with signed advances.
  S32 remaining = S32(std::min<U32>(width, 0x7fffffff));
  bool sawSpace = false;
  U32 afterSpace = 0;
  for (U32 i = 0; i < count; ++i) {
    UTF16 c = text[i];
    if (c == 0) return i;
    if (c == '\t') c = ' ';
    if (!usable(c)) continue;
    // Noted before the width test, so a space that does not fit can still be the break, and the
    // text resumes after it.
    if (c == ' ') {
      sawSpace = true;
      afterSpace = i + 1;
    }
    const CharInfo& info = getCharInfo(c);
    // A glyph must fit by its drawn width as well as by its advance. For "ab cd" with 10 for both
    // throughout and a width of 45, the d at index 4 finds 5 left: the result is 3 when breaking
    // on white space, else 4.
    if (remaining < S32(info.width) || remaining < info.xIncrement)
      return (breakOnWhitespace && sawSpace) ? afterSpace : i;
    remaining -= info.xIncrement;
  }
  return count;
}

void GFont::wrapString(const UTF8* text, U32 width, Vector<U32>& startLineOffset, Vector<U32>& lineLen) {
  Con::errorf("GFont::wrapString(): Not yet converted to be UTF-8 safe");
  startLineOffset.clear();
  lineLen.clear();
  // With less room than a W the result is no lines at all, not one line per character.
  if (!text || !*text || width < getCharWidth('W')) return;

  auto isWhite = [](U8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  const U32 len = U32(strlen(text));
  U32 start = 0;
  while (start < len) {
    U32 lineWidth = 0;
    U32 i = start;
    bool newline = false;
    for (; i < len; ++i) {
      U8 c = U8(text[i]);
      // A newline ends the line whether or not the face has a glyph for it.
      if (c == '\n') {
        newline = true;
        break;
      }
      if (!usable(c)) continue;
      lineWidth += U32(std::max(getCharInfo(c).xIncrement, 0));
      if (lineWidth > width) break;
    }
    if (newline) {
      startLineOffset.push_back(start);
      lineLen.push_back(i - start);
      // The newline belongs to neither line. Two in a row give a line of length 0, while one at
      // the very end adds no empty line after it.
      start = i + 1;
      continue;
    }
    if (i >= len) {
      startLineOffset.push_back(start);
      lineLen.push_back(len - start);
      break;
    }
    // Too wide at i: end just before the last white space of the line; a
    // run with none is cut where the width ran out (at least one byte).
    U32 end = i;
    while (end > start && !isWhite(U8(text[end]))) --end;
    // Taking at least one byte keeps start moving forward, without which the loop would not end.
    // For "ab cd" with advances of 10 and a width of 45, the sum passes at index 4, end goes back
    // to 2, and the lines are 0 with length 2 and 3 with length 2.
    if (end == start) end = std::max(i, start + 1);
    startLineOffset.push_back(start);
    lineLen.push_back(end - start);
    start = end;
    while (start < len && text[start] != '\n' && isWhite(U8(text[start]))) ++start;
  }
}

// --- the cache file ---------------------------------------------------------------

bool GFont::read(Stream& stream) {
  // Fields are read in the order write stores them, so the two must change together, along with
  // FileVersion. The font is filled in place: after a false it is partly loaded and has to be
  // thrown away, as constructNewFont does.
  U32 version = 0;
  if (!stream.read(&version) || version != FileVersion) return readFail("wrong version");
  char face[256];
  stream.readString(face);
  mFaceName = StringTable->insert(face);
  bool ok = stream.read(&mSize) && stream.read(&mCharset) && stream.read(&mHeight) && stream.read(&mBaseline) &&
            stream.read(&mAscent) && stream.read(&mDescent);
  if (!ok) return readFail("file ends in the header");
  // placeGlyph uses the height as its row height, and a row of SheetSize or more would not fit
  // even on a fresh sheet.
  if (mCharset >= CharsetCount || mHeight == 0 || mHeight >= SheetSize || mBaseline > mHeight)
    return readFail("invalid font metrics");

  U32 glyphCount = 0;
  if (!stream.read(&glyphCount)) return readFail("file ends in the header");
  // A record takes 30 bytes: 2 for the sheet index and 4 for each of seven numbers. A count the
  // rest of the stream cannot hold is refused before the loop.
  if (glyphCount > kMaxCodes || U64(glyphCount) * 30 > streamBytesLeft(stream)) return readFail("invalid glyph count");
  for (U32 i = 0; i < glyphCount; ++i) {
    CharInfo c;
    U16 index = 0;
    ok = stream.read(&index) && stream.read(&c.xOffset) && stream.read(&c.yOffset) && stream.read(&c.width) &&
         stream.read(&c.height) && stream.read(&c.xOrigin) && stream.read(&c.yOrigin) && stream.read(&c.xIncrement);
    if (!ok) return readFail("file ends in the glyph records");
    // The index was stored as 16 unsigned bits, so 65535 comes back as -1, the mark for a glyph
    // that is on no sheet.
    c.bitmapIndex = S16(index);
    if (c.bitmapIndex < -1 || c.width > SheetSize || c.height > SheetSize ||
        (c.bitmapIndex >= 0 && (c.xOffset + c.width > SheetSize || c.yOffset + c.height > SheetSize)))
      return readFail("invalid glyph record");
    mCharInfo.push_back(c);
  }

  U32 sheetCount = 0;
  if (!stream.read(&sheetCount)) return readFail("file ends before the sheets");
  // A PNG is well over 8 bytes: a count the file cannot hold is a lie.
  if (sheetCount > kMaxCodes || U64(sheetCount) * 8 > streamBytesLeft(stream)) return readFail("invalid sheet count");
  for (U32 i = 0; i < sheetCount; ++i) {
    // The pictures lie back to back, so readPNG has to leave the stream just past its own picture.
    // Until holdSheet takes the bitmap, it is deleted here on failure.
    GBitmap* bitmap = new GBitmap;
    if (!bitmap->readPNG(stream) || bitmap->getWidth() != SheetSize || bitmap->getHeight() != SheetSize ||
        bitmap->getBytesPerPixel() != 1) {
      delete bitmap;
      return readFail("invalid glyph sheet");
    }
    char name[32];
    snprintf(name, sizeof name, "font_%u", gSheetCounter++);
    holdSheet(StringTable->insert(name), bitmap, true);
    refreshSheet(i);
  }
  // Checked this late because the glyph records come before the sheet count in the file.
  for (const CharInfo& c : mCharInfo)
    if (c.bitmapIndex >= 0 && U32(c.bitmapIndex) >= sheetCount) return readFail("glyph on a missing sheet");

  ok = stream.read(&mCurrentX) && stream.read(&mCurrentY) && stream.read(&mCurrentSheet);
  if (!ok) return readFail("file ends in the packing position");
  // Without a sheet the cursor values do not matter, as placeGlyph calls addSheet, which resets
  // them. Otherwise kSheet itself is allowed: a tall glyph parks x there and importStrip parks y
  // there.
  bool noSheet = mCurrentSheet == -1;
  if (mCurrentSheet < -1 || mCurrentSheet >= S32(sheetCount) ||
      (!noSheet && (mCurrentX < 0 || mCurrentX > kSheet || mCurrentY < 0 || mCurrentY > kSheet)))
    return readFail("invalid packing position");

  U32 first = 0, last = 0;
  if (!stream.read(&first) || !stream.read(&last)) return readFail("file ends before the character map");
  // An unmapped font is stored with last below first, and then no table follows.
  if (last >= first) {
    if (first >= kMaxCodes || last >= kMaxCodes) return readFail("invalid remap table data!");
    U32 compressed = 0;
    if (!stream.read(&compressed)) return readFail("file ends before the character map");
    const uLong expected = uLong(last - first + 1) * 4;
    // write compresses into a buffer of compressBound size, so a longer block cannot have come
    // from it.
    if (compressed == 0 || compressed > streamBytesLeft(stream) || compressed > compressBound(expected))
      return readFail("invalid remap table data!");
    std::vector<U8> packed(compressed);
    if (!stream.read(compressed, packed.data())) return readFail("file ends in the character map");
    std::vector<U8> table(expected);
    uLongf size = expected;
    if (uncompress(table.data(), &size, packed.data(), compressed) != Z_OK || size != expected)
      return readFail("invalid remap table data!");
    for (U32 code = first; code <= last; ++code) {
      const U8* b = &table[(code - first) * 4];
      // The highest byte comes first, whatever the processor's own order: 0, 0, 1, 2 gives 258.
      S32 value = S32((U32(b[0]) << 24) | (U32(b[1]) << 16) | (U32(b[2]) << 8) | U32(b[3]));
      // -1 was stored for a code inside the range that the face does not have; it is reported and
      // stays unmapped.
      if (value == -1) {
        Con::errorf("bogus mRemapTable[i] value in %s %i", mFaceName, S32(mSize));
        continue;
      }
      if (value < 0 || U32(value) >= glyphCount) return readFail("invalid remap table data!");
      mRemapTable[code] = value;
    }
  }
  return stream.getStatus() == Stream::Ok;
}

bool GFont::write(Stream& stream) {
  // With no mapped code, first keeps its large start value and stays above last, which read takes
  // as an empty table.
  U32 first = 0x7fffffff, last = 0;
  for (U32 code = 0; code < kMaxCodes; ++code) {
    if (mRemapTable[code] == -1) continue;
    first = std::min(first, code);
    last = std::max(last, code);
  }
  // Every code inside the stored range is mapped first, where the face has it.
  for (U32 code = first; last >= first && code <= last; ++code) {
    if (mRemapTable[code] != -1) continue;
    // This may add records and sheets and move the cursor, so it has to happen before any count is
    // written. With codes 65 and 67 mapped, 66 is added here.
    if (!addChar(UTF16(code))) Con::errorf("GFont::write() couldn't get character info for char %i", S32(code));
  }

  stream.write(FileVersion);
  stream.writeString(mFaceName ? mFaceName : "");
  stream.write(mSize);
  stream.write(mCharset);
  stream.write(mHeight);
  stream.write(mBaseline);
  stream.write(mAscent);
  stream.write(mDescent);
  stream.write(U32(mCharInfo.size()));
  for (const CharInfo& c : mCharInfo) {
    stream.write(U16(c.bitmapIndex));
    stream.write(c.xOffset);
    stream.write(c.yOffset);
    stream.write(c.width);
    stream.write(c.height);
    stream.write(c.xOrigin);
    stream.write(c.yOrigin);
    stream.write(c.xIncrement);
  }
  stream.write(U32(mSheets.size()));
  for (const Sheet& s : mSheets)
    if (!s.bitmap->writePNG(stream, false)) return false;
  stream.write(mCurrentX);
  stream.write(mCurrentY);
  stream.write(mCurrentSheet);
  stream.write(first);
  stream.write(last);
  if (last >= first) {
    std::vector<U8> table(size_t(last - first + 1) * 4);
    for (U32 code = first; code <= last; ++code) {
      S32 value = mRemapTable[code];
      if (value == -1) Con::errorf("bogus mRemapTable[i] value in %s %i", mFaceName, S32(mSize));
      U8* b = &table[(code - first) * 4];
      b[0] = U8(U32(value) >> 24);
      b[1] = U8(U32(value) >> 16);
      b[2] = U8(U32(value) >> 8);
      b[3] = U8(U32(value));
    }
    // compressBound gives the most the output can need; compress2 then lowers packedSize to the
    // length really used, and that is what is stored.
    uLongf packedSize = compressBound(uLong(table.size()));
    std::vector<U8> packed(packedSize);
    if (compress2(packed.data(), &packedSize, table.data(), uLong(table.size()), 9) != Z_OK) return false;
    stream.write(U32(packedSize));
    stream.write(U32(packedSize), packed.data());
  }
  return stream.getStatus() == Stream::Ok;
}

// The resource manager calls this for a .uft file and owns the font returned. Null makes create
// build the font anew.
ResourceInstance* constructNewFont(Stream& stream) {
  GFont* font = new GFont;
  if (!font->read(stream)) {
    delete font;
    return nullptr;
  }
  // writeFontCache writes it back where it was read from.
  const ResourceObject* source = ResourceObject::getConstructing();
  font->setNames(source ? StringTable->insert(source->getFullPath().c_str(), true) : nullptr, font->getFaceName(),
                 font->getSize(), font->getCharset());
  // Cached metrics stay as the file gives them; the platform font only adds
  // glyphs that are still missing.
  U32 height = font->getHeight(), baseline = font->getBaseline(), ascent = font->getAscent(),
      descent = font->getDescent();
  // May be null: the cached glyphs still work, and addChar then refuses codes that have none.
  PlatformFont* platformFont = makePlatformFont(font->getFaceName(), font->getSize(), font->getCharset());
  font->setPlatformFont(platformFont);
  font->restoreMetrics(height, baseline, ascent, descent);
  return font;
}

void registerFontLoader() {
  // Has to run once the resource manager exists and before the first cached font is asked for;
  // without a manager it does nothing.
  if (ResourceManager) ResourceManager->registerExtension(".uft", constructNewFont);
}

// --- report ---------------------------------------------------------------------

void GFont::dumpInfo() const {
  Con::printf("   '%s' %dpt", mFaceName ? mFaceName : "", S32(mSize));
  Con::printf("      - %d texture sheets, %d mapped characters.", S32(mSheets.size()), S32(mCharInfo.size()));
  // low is set once, by the first mapped code, while high follows to the last; -1 in low means
  // none was found.
  S32 low = -1, high = -1;
  for (U32 code = 0; code < kMaxCodes; ++code) {
    if (mRemapTable[code] == -1) continue;
    if (low == -1) low = S32(code);
    high = S32(code);
  }
  if (low == -1)
    Con::printf("      - No mapped codepoints.");
  else
    Con::printf("      - Codepoints range from 0x%x to 0x%x.", low, high);
  Con::printf("      - Platform font is %s.", mPlatformFont ? "present" : "not present");
}

// --- picture strips -------------------------------------------------------------

namespace {
// Export and import both skip glyphs by this test. They must agree, or the cells of the strip
// would no longer match the records.
bool onSheet(const CharInfo& c) { return c.bitmapIndex >= 0 && c.width && c.height; }
}  // namespace

// Rows above the top of the strip: glyphs that rise above the cell are
// moved down by this much, in the export and the import alike.
S32 GFont::stripRaise() const {
  // Zero or negative: with baseline 20 and a yOrigin of 23 it is -3, and subtracting it moves the
  // glyphs down by 3 rows.
  S32 m = 0;
  for (const CharInfo& c : mCharInfo) m = std::min(m, S32(mBaseline) - c.yOrigin);
  return m;
}

// Padding and kerning beyond a sheet's size make no sense and would overflow.
constexpr U32 kMaxStripSpacing = 256;

void GFont::exportStrip(const char* fileName, U32 padding, U32 kerning) {
  padding = std::min(padding, kMaxStripSpacing);
  kerning = std::min(kerning, kMaxStripSpacing);
  if (mSheets.empty()) {
    Con::errorf("GFont::exportStrip - font has no glyph sheets.");
    return;
  }
  const S64 p = padding, k = kerning;
  // Summed in 64 bits so that the size test below sees the true totals. Glyphs on no sheet count
  // in the width although nothing is drawn for them, so the strip can be wider than its cells.
  S64 width = 0, tallest = 0;
  for (const CharInfo& c : mCharInfo) {
    width += S64(c.width) + 2 * p + k;
    tallest = std::max<S64>(tallest, S64(c.height) + S64(mBaseline) - c.yOrigin);
  }
  const S32 m = stripRaise();
  S64 height = tallest + 2 * p - m;
  if (width <= 0 || height <= 0 || width > 65536 || height > 4096) {
    Con::errorf("GFont::exportStrip - a strip of %lld x %lld cannot be made.", (long long)width, (long long)height);
    return;
  }
  GBitmap strip(U32(width), U32(height), false, mSheets[0].bitmap->getFormat());
  memset(strip.getWritableBits(), 0, strip.getByteSize());
  const U32 bpp = strip.getBytesPerPixel();
  // With padding 1 and kerning 2, a glyph 10 wide is drawn at x 3 and the next one at 17, which
  // makes cells of 14 from x 0, the ones importStrip cuts.
  S64 x = p + k;
  for (const CharInfo& c : mCharInfo) {
    if (!onSheet(c)) continue;
    // Pixels come from the sheets and not from bitmapData, which importStrip sets to null.
    const GBitmap* sheet = mSheets[U32(c.bitmapIndex)].bitmap;
    // With baseline 20, padding 1, a yOrigin of 23 and a raise of -3 the top is row 1, just below
    // the padding.
    S64 top = S64(mBaseline) + p - c.yOrigin - m;
    for (U32 row = 0; row < c.height; ++row) {
      S64 y = top + row;
      if (y < 0 || y >= S64(height) || c.yOffset + row >= SheetSize) continue;
      for (U32 col = 0; col < c.width; ++col) {
        S64 dx = x + col;
        if (dx < 0 || dx >= width || c.xOffset + col >= SheetSize) continue;
        memcpy(strip.getAddress(S32(dx), S32(y)), sheet->getAddress(S32(c.xOffset + col), S32(c.yOffset + row)),
               bpp);
      }
    }
    x += 2 * p + c.width + k;
  }
  SafeFile out;
  if (!ResourceManager || !fileName || !strchr(fileName, '/') || !out.open(fileName, "GFont::exportStrip")) {
    Con::errorf("GFont::exportStrip - failed to open '%s' for writing.", fileName ? fileName : "");
    return;
  }
  out.commit(strip.writePNG(out.stream(), false));
}

void GFont::importStrip(const char* fileName, U32 padding, U32 kerning) {
  // Padding and kerning must be those of the export, and the font must hold the same glyphs in the
  // same order, because the strip itself carries none of this.
  padding = std::min(padding, kMaxStripSpacing);
  kerning = std::min(kerning, kMaxStripSpacing);
  std::unique_ptr<GBitmap> strip(GBitmap::load(fileName));
  if (!strip) {
    Con::errorf("GFont::importStrip - could not load file '%s'!", fileName);
    return;
  }
  if (strip->getBytesPerPixel() != 1) {
    Con::errorf("GFont::importStrip - '%s' is not a greyscale picture.", fileName);
    return;
  }
  const S32 m = stripRaise();
  std::lock_guard<Mutex> hold(mMutex);
  // The tests that can refuse the picture come before this line, so a refused one leaves the font
  // as it was.
  dropSheets();

  // One glyph's rectangle: sx and sy are its corner in the strip, while sheet, x and y are its
  // place on the new sheets.
  struct Cell {
    U32 glyph;
    S32 sx, sy;
    U32 w, h;
    U32 sheet = 0, x = 0, y = 0;
  };
  std::vector<Cell> cells;
  S64 x = 0;
  for (U32 i = 0; i < mCharInfo.size(); ++i) {
    CharInfo& c = mCharInfo[i];
    if (!onSheet(c)) continue;
    // The record grows to the whole cell: 10 wide with padding 1 and kerning 2 becomes 14, and the
    // advance grows by 2. The cap at SheetSize ensures that a cell fits on an empty sheet in the
    // packing below.
    U32 w = std::min<U32>(c.width + 2 * padding + kerning, SheetSize);
    U32 h = std::min<U32>(c.height + 2 * padding, SheetSize);
    cells.push_back({i, S32(std::min<S64>(x, 0x7fffffff)), S32(mBaseline) - c.yOrigin - m, w, h});
    x += w;
    c.width = w;
    c.height = h;
    c.xIncrement += S32(kerning);
    delete[] c.bitmapData;
    c.bitmapData = nullptr;
  }

  // Holds pointers into cells, which must not grow from here on.
  std::vector<Cell*> order;
  for (Cell& c : cells) order.push_back(&c);
  // With the tallest first, a shelf's first cell sets its height and little room is lost below the
  // others. The stable sort keeps glyph order among equal heights.
  std::stable_sort(order.begin(), order.end(), [](const Cell* a, const Cell* b) { return a->h > b->h; });
  U32 sheet = 0, px = 0, py = 0, shelf = 0;
  for (Cell* c : order) {
    if (px + c->w > SheetSize) {
      px = 0;
      py += shelf;
      shelf = 0;
    }
    if (py + c->h > SheetSize) {
      ++sheet;
      px = py = shelf = 0;
    }
    c->sheet = sheet;
    c->x = px;
    c->y = py;
    px += c->w;
    shelf = std::max(shelf, c->h);
  }

  // A font with no drawn glyphs still gets one blank sheet, so mSheets is not empty and
  // mCurrentSheet below is valid.
  const U32 sheetCount = cells.empty() ? 1 : sheet + 1;
  for (U32 i = 0; i < sheetCount; ++i) {
    char name[32];
    snprintf(name, sizeof name, "newfont_%u", gSheetCounter++);
    GBitmap* bitmap = new GBitmap(SheetSize, SheetSize, false, strip->getFormat());
    memset(bitmap->getWritableBits(), 0, bitmap->getByteSize());
    holdSheet(StringTable->insert(name), bitmap, false);
  }
  for (const Cell& c : cells) {
    CharInfo& info = mCharInfo[c.glyph];
    info.bitmapIndex = S16(c.sheet);
    info.xOffset = c.x;
    info.yOffset = c.y;
    GBitmap* dest = mSheets[c.sheet].bitmap;
    for (U32 row = 0; row < c.h; ++row) {
      S64 sy = S64(c.sy) + row;
      // Parts of a cell that lie outside the strip keep the zero the sheet was filled with.
      if (sy < 0 || sy >= S64(strip->getHeight())) continue;
      for (U32 col = 0; col < c.w; ++col) {
        S64 sx = S64(c.sx) + col;
        if (sx < 0 || sx >= S64(strip->getWidth())) continue;
        *dest->getAddress(S32(c.x + col), S32(c.y + row)) = *strip->getAddress(S32(sx), S32(sy));
      }
    }
  }
  for (U32 i = 0; i < mSheets.size(); ++i) refreshSheet(i);
  // New glyphs start a sheet of their own rather than over imported cells.
  mCurrentSheet = S32(mSheets.size()) - 1;
  mCurrentX = 0;
  // With y at kSheet any row passes the limit in placeGlyph, so the next glyph calls addSheet.
  mCurrentY = kSheet;
}
