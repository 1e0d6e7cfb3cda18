/*
 * Cuts a source image into frames, packs them onto texture pages and hands drawers the texture and
 * coordinates of a frame. compile() drives the work: frames are acquired by image mode, validated
 * against the texture size limit, packed, and copied into textures if the map is in use. LINK maps
 * skip those steps and borrow the pages and frames of other maps, holding one use of each. The
 * error code and the list of acquired frames are static, shared by all maps, so they describe the
 * compile in progress. The usage count decides when textures are built and, where unloading is
 * allowed, dropped; frames and page sizes outlast the textures.
 */
#include "C2D/imagemaps/c2dImageMapDatablock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/scriptPath.h"
#include "console/simManager.h"
#include "core/bitUtil.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/safeFile.h"
#include "core/stringTable.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/platform.h"
#include "qgl/gBitmap.h"
#include "qgl/glBinding.h"

IMPLEMENT_CO_DATABLOCK_V1(c2dImageMapDatablock);

// An index into kErrorTexts. compileFrames resets it to 0, the failing step sets it, and compile
// reads it before script code gets a chance to start another compile.
S32 c2dImageMapDatablock::sLastImageMapError = 0;
// Scratch list between acquireFrames and packFrames, which takes its content away; failed compiles
// clear it so that no frames leak into the next map.
std::vector<AcquiredFrame> c2dImageMapDatablock::sAcquiredFrames;

namespace {

const EnumTable::Enums kImageModes[] = {
    {c2dImageMapDatablock::FULL, "FULL"},
    {c2dImageMapDatablock::KEY, "KEY"},
    {c2dImageMapDatablock::CELL, "CELL"},
    {c2dImageMapDatablock::LINK, "LINK"},
};
const EnumTable gImageModeTable(kImageModes);

const EnumTable::Enums kFilterModes[] = {
    {c2dImageMapDatablock::FILTER_NONE, "NONE"},
    {c2dImageMapDatablock::FILTER_SMOOTH, "SMOOTH"},
};
const EnumTable gFilterModeTable(kFilterModes);

// Indexed by error code, so the order is fixed: the steps below write these positions as plain
// numbers, and validateFrames reaches entries 3 to 10 by adding to a base.
const char* const kErrorTexts[c2dImageMapDatablock::ErrorCount] = {
    "OK",
    "Invalid Mode; must be FULL, KEY, CELL or LINK!",
    "Invalid Bitmap File!",
    "Frame Width Too Big; Unsupported by current hardware!",
    "Frame Height Too Big; Unsupported by current hardware!",
    "Filter-Padded Frame Width Too Big; Unsupported by current hardware!",
    "Filter-Padded Frame Height Too Big; Unsupported by current hardware!",
    "Frame Width Too Big; Larger than selected limit!",
    "Frame Height Too Big; Larger than selected limit!",
    "Filter-Padded Frame Width Too Big; Larger than selected limit!",
    "Filter-Padded Frame Height Too Big; Larger than selected limit!",
    "Reported Maximum Hardware Texture Size is invalid!",
    "Selected Maximum Texture-Size is larger than the current hardware limit!",
    "Invalid CELL Offset X!",
    "Invalid CELL Offset Y!",
    "Invalid CELL Dimension!",
    "Invalid CELL Quantity!",
    "Invalid CELL Capture!",
    "Failed to get separator color!",
    "No frames have been acquired!",
    "Number of frames acquired differs from that specified!",
    "No LINK mode image-maps selected!",
    "Not enough LINK mode image-maps selected; Must be at least two!",
    "Invalid LINK mode image-map selected!",
};

// Preference defaults, read once for the whole run by the first construction.
struct ImageMapPrefs {
  bool read = false;
  bool preload = true;
  bool allowUnload = false;
  bool compressPVR = false;
  bool dumpTextures = false;
};
ImageMapPrefs gPrefs;

// v & (v - 1) clears the lowest set bit: 64 & 63 is 0, but 96 & 95 leaves 64. Zero and negative
// values are ruled out first, as zero would pass the bit test.
bool isPowerOfTwo(S32 v) { return v > 0 && (v & (v - 1)) == 0; }

bool sameColor(const ColorI& a, const ColorI& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

// 0 stands for no current GL context; validateFrames turns it into error 11 when no fixed size is
// set.
S32 hardwareMaxTextureSize() {
  if (!isGLContextCurrent()) return 0;
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return S32(size);
}

// Fallbacks for the frame getters, which return references: a map without frames needs an object
// that outlives the call.
const TextureArea kNoTextureArea{};
const PixelArea kNoPixelArea{};
const TextureHandle kNoTexture;

}  // namespace

c2dImageMapDatablock::c2dImageMapDatablock() {
  if (!gPrefs.read) {
    gPrefs.read = true;
    gPrefs.preload = Con::getBoolVariable("$pref::C2D::imageMapPreloadDefault", true);
    gPrefs.allowUnload = Con::getBoolVariable("$pref::C2D::imageMapAllowUnloadDefault", false);
    gPrefs.compressPVR = Con::getBoolVariable("$pref::C2D::imageMapCompressPVRDefault", false);
    gPrefs.dumpTextures = Con::getBoolVariable("$pref::C2D::imageMapDumpTextures", false);
  }
  // Taken once from the initial filter mode. The filterMode and filterPad fields are separate, so
  // setting filterMode later leaves the padding as it is.
  mFilterPad = mFilterMode == FILTER_SMOOTH;
  mPreload = gPrefs.preload;
  mAllowUnload = gPrefs.allowUnload;
  mCompressPVR = gPrefs.compressPVR;
}

c2dImageMapDatablock::~c2dImageMapDatablock() {
  // Normally emptied by onRemove; an object never added still owns these.
  for (TexturePage& page : mTexturePages) delete page.bitmap;
  delete mSourceBitmap;
}

// The fields added here write straight to their members. Changing cellWidth on a registered map,
// for instance, leaves the packed frames as they are until compile() runs again.
void c2dImageMapDatablock::initPersistFields() {
  Parent::initPersistFields();
  typedef c2dImageMapDatablock D;
  addField("imageName", TypeFilename, Offset(mImageName, D));
  addField("imageNameHD", TypeFilename, Offset(mImageNameHD, D));
  addField("imageMode", TypeEnum, Offset(mImageMode, D), 1, &gImageModeTable);
  addField("useHDImage", TypeBool, Offset(mUseHDImage, D));
  addField("frameCount", TypeS32, Offset(mFrameCount, D));
  addField("filterMode", TypeEnum, Offset(mFilterMode, D), 1, &gFilterModeTable);
  addField("filterPad", TypeBool, Offset(mFilterPad, D));
  addField("preferPerf", TypeBool, Offset(mPreferPerf, D));
  addField("cellRowOrder", TypeBool, Offset(mCellRowOrder, D));
  addField("cellOffsetX", TypeS32, Offset(mCellOffsetX, D));
  addField("cellOffsetY", TypeS32, Offset(mCellOffsetY, D));
  addField("cellStrideX", TypeS32, Offset(mCellStrideX, D));
  addField("cellStrideY", TypeS32, Offset(mCellStrideY, D));
  addField("cellCountX", TypeS32, Offset(mCellCountX, D));
  addField("cellCountY", TypeS32, Offset(mCellCountY, D));
  addField("cellWidth", TypeS32, Offset(mCellWidth, D));
  addField("cellHeight", TypeS32, Offset(mCellHeight, D));
  addField("linkImageMaps", TypeString, Offset(mLinkImageMaps, D));
  addField("preload", TypeBool, Offset(mPreload, D));
  addField("allowUnload", TypeBool, Offset(mAllowUnload, D));
  addField("compressPVR", TypeBool, Offset(mCompressPVR, D));
  addField("optimised", TypeBool, Offset(mOptimised, D));
  addField("force16bit", TypeBool, Offset(mForce16bit, D));
}

// A code outside the table gives an empty text instead of reading past its end.
const char* c2dImageMapDatablock::getErrorText(S32 code) {
  return code >= 0 && code < ErrorCount ? kErrorTexts[code] : "";
}

const char* c2dImageMapDatablock::nameText() const {
  const char* name = getName();
  return name ? name : "";
}

const char* c2dImageMapDatablock::pageBaseName() const {
  // Unnamed maps would all share "(null)" pages: they go by their id.
  const char* name = getName();
  return name && *name ? name : getIdString();
}

//-----------------------------------------------------------------------------
// Registration

bool c2dImageMapDatablock::onAdd() {
  // Preloading is a use held by the map itself: compile() then builds the textures at once, and
  // balanced addUsage and releaseUsage calls from outside do not bring the count down to 0.
  // Without it the frames are still packed, but the textures wait for the first addUsage.
  if (mPreload) mUsageCount = 1;
  if (mOptimised) {
    if (mImageMode == LINK) {
      Con::warnf(
          "c2dImageMapDatablock::onAdd(%s) - Cannot have LINK images using the Optimised setting... removing "
          "Optimised)",
          nameText());
      mOptimised = false;
    } else {
      // Optimised pages take the source image whole, with no border texels written around frames,
      // so the packer must not reserve room for them.
      mFilterPad = false;
    }
  }
  compile();
  // Parent::onAdd sets mValid to true whatever compile() found, so the result is saved here and
  // restored below. A failed compile does not fail the registration: the map is added but reports
  // itself invalid.
  const bool valid = mValid;
  if (!Parent::onAdd()) return false;
  mValid = valid;
  // Registered whatever the mode: a map switched out of LINK and recompiled
  // still has its pages rebuilt; the callback ignores LINK maps.
  mTextureEventKey = TextureManager::registerEventCallback(&c2dImageMapDatablock::onTextureEvent, this);
  return true;
}

void c2dImageMapDatablock::onRemove() {
  // The callback was registered with a bare pointer to this map, so it has to go before the map is
  // taken apart.
  if (mTextureEventKey >= 0) TextureManager::unregisterEventCallback(mTextureEventKey);
  mTextureEventKey = -1;
  clearImageMap();
  Parent::onRemove();
}

//-----------------------------------------------------------------------------
// Compile

bool c2dImageMapDatablock::compile() {
  mValid = false;
  compileFrames();
  if (sLastImageMapError == 0) {
    mValid = true;
    return true;
  }
  // The callback may delete or recompile this map: everything the echo line
  // needs is taken first, and the object is not touched afterwards.
  const S32 code = sLastImageMapError;
  // Drops half-built frames and pages and gives back the uses taken of linked maps, so an invalid
  // map holds no textures.
  clearImageMap();
  const std::string name = nameText();
  const std::string image = mImageName ? mImageName : "";
  const char* text = getErrorText(code);
  if (Con::isFunction("onImageMapError")) {
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, "%d", code);
    Con::executefGlobal(4, "onImageMapError", name.c_str(), codeText, text);
  }
  if (Con::getBoolVariable("$pref::C2D::imageMapEchoErrors", true))
    Con::warnf("ImageMap(%s)SrcBitmap(%s) Error: '%s' (%d)", name.c_str(), image.c_str(), text, code);
  return false;
}

// The steps depend on each other in this order: validation needs the padded sizes from
// acquireFrames and sets the maximum size the packer works with, and the pages are filled from the
// packer's positions. The first step to fail leaves its code in sLastImageMapError.
bool c2dImageMapDatablock::compileFrames() {
  clearImageMap();
  sLastImageMapError = 0;
  if (mImageMode == LINK) return calculateLinkImageMap();

  const U32 start = Platform::getRealMilliseconds();
  if (!acquireFrames()) return false;
  const bool showPacking = Con::getBoolVariable("$pref::C2D::imageMapShowPacking", false);
  // Has to come before packFrames, which empties the list this prints.
  if (showPacking) showPackingInput();
  if (!validateFrames() || !packFrames()) {
    sAcquiredFrames.clear();
    return false;
  }
  // With no user yet, the pages keep their sizes but get no textures; addUsage makes them later
  // from the same packing.
  if (mUsageCount > 0 && !createTexturePages()) return false;
  mCompileSeconds = F32(Platform::getRealMilliseconds() - start) / 1000.0f;
  if (showPacking) showPackingOutput();
  return true;
}

// Brings the map back to its state before a compile, except for the usage count: that survives, so
// compiling a map in use again rebuilds its textures.
void c2dImageMapDatablock::clearImageMap() {
  unloadTextures();
  sAcquiredFrames.clear();
  mPackedFrames.clear();
  for (TexturePage& page : mTexturePages) delete page.bitmap;
  mTexturePages.clear();
  // Follows the clearing of the pages, so this map's copied texture handles are gone before the
  // linked maps are released and perhaps unload.
  releaseLinkedMaps();
  mLinkedMaps.clear();
  mSourceWidth = mSourceHeight = 0;
  delete mSourceBitmap;
  mSourceBitmap = nullptr;
  mPackIterations = 0;
  mUnusedTexels = mTotalTexels = 0;
  mFrameTotal = 0;
}

void c2dImageMapDatablock::releaseLinkedMaps() {
  std::vector<SimObjectId> held;
  // The list is emptied before the first release, so no use can be given back twice. Ids are kept
  // instead of pointers because a linked map may have been deleted since; its look-up then finds
  // nothing and it is skipped.
  held.swap(mHeldLinks);
  for (SimObjectId id : held) {
    c2dImageMapDatablock* map = dynamic_cast<c2dImageMapDatablock*>(Sim::findObject(id));
    if (map) map->releaseUsage();
  }
}

// Loads the image unless it is still in memory. compileFrames gets here through acquireFrames and
// again through createTexturePages; the second call reuses the bitmap when the map is in use,
// while a later rebuild reads the file again.
bool c2dImageMapDatablock::loadSourceBitmap() {
  if (mSourceBitmap) return true;
  const bool retina = Con::getBoolVariable("$pref::iOS::RetinaEnabled", false);
  const bool hd = mUseHDImage && retina;
  char path[1024] = "";
  // With HD wanted but no HD name given, the normal name gets a suffix: "tiles" becomes
  // "tiles_hd". A given HD name is used instead, and without both HD settings the normal name is.
  if (hd && (!mImageNameHD || !*mImageNameHD)) {
    std::snprintf(path, sizeof path, "%s_hd", mImageName ? mImageName : "");
  } else {
    const char* given = hd ? mImageNameHD : mImageName;
    if (hd) Con::printf("HD Image %s specified", mImageNameHD);
    if (!given) given = "";
    // A name that cannot be expanded is tried as it was written.
    if (!Con::expandScriptPath(path, sizeof path, given)) std::snprintf(path, sizeof path, "%s", given);
  }
  GBitmap* bitmap = *path ? TextureManager::loadBitmapInstance(StringTable->insert(path)) : nullptr;
  if (!bitmap) {
    sLastImageMapError = 2;
    return false;
  }
  bitmap->force16Bit = mForce16bit;
  mSourceBitmap = bitmap;
  // At least 1, so that later divisions and range checks do not meet a zero size.
  mSourceWidth = std::max<S32>(1, S32(bitmap->getWidth()));
  mSourceHeight = std::max<S32>(1, S32(bitmap->getHeight()));
  // The HD source is cut into as many cells as the normal one; that needs
  // real sizes and counts, or the division gives nonsense.
  if (hd) {
    // This comes down to source width over cell count: a width of 32 with 4 cells on a 256 wide HD
    // image gives 32 / 128 * 256 = 64. Since the result overwrites the field, a reload starts from
    // 64 and gets 64 / 256 * 256 = 64 again. The product is taken in 64 bits so that large values
    // do not overflow.
    if (mCellWidth >= 1 && mCellCountX >= 1)
      mCellWidth = S32(F32(mCellWidth) / F32(S64(mCellWidth) * mCellCountX) * F32(mSourceWidth));
    if (mCellHeight >= 1 && mCellCountY >= 1)
      mCellHeight = S32(F32(mCellHeight) / F32(S64(mCellHeight) * mCellCountY) * F32(mSourceHeight));
  }
  return true;
}

bool c2dImageMapDatablock::acquireFrames() {
  if (!loadSourceBitmap()) return false;
  bool ok = false;
  switch (mImageMode) {
    case FULL: ok = calculateFullImageMap(); break;
    case KEY: ok = calculateKeyImageMap(); break;
    case CELL: ok = calculateCellImageMap(); break;
    default:
      sLastImageMapError = 1;
      break;
  }
  if (!ok) return false;
  // No pages will be made in this compile, so the bitmap need not stay in memory. Its size remains
  // in mSourceWidth and mSourceHeight for the packer.
  if (mUsageCount == 0) {
    delete mSourceBitmap;
    mSourceBitmap = nullptr;
  }
  mFrameTotal = U32(sAcquiredFrames.size());
  for (AcquiredFrame& f : sAcquiredFrames) {
    f.paddedX = f.x;
    f.paddedY = f.y;
    // Padding adds one texel on either side, so a 32 wide frame needs 34. This is worked out after
    // the mode's own step because calculateFullImageMap may switch the padding off.
    f.paddedWidth = f.width + (mFilterPad ? 2 : 0);
    f.paddedHeight = f.height + (mFilterPad ? 2 : 0);
  }
  return true;
}

bool c2dImageMapDatablock::calculateFullImageMap() {
  AcquiredFrame f;
  f.width = mSourceWidth;
  f.height = mSourceHeight;
  sAcquiredFrames.push_back(f);
  // Pages are powers of two, so a 256 x 256 image padded to 258 x 258 would need a larger page.
  // The field itself is changed, so later compiles start without padding as well.
  if (mFilterPad && isPowerOfTwo(mSourceWidth) && isPowerOfTwo(mSourceHeight)) {
    mFilterPad = false;
    Con::printf("Kest :: c2dImageMapDatablock - ImageMap (%s) disabled 'filter-padding' as it was unnecessary!",
                nameText());
  }
  return true;
}

// Finds frames separated by a key colour, which is whatever colour the top left pixel has. Column
// 0 decides where a band of frames starts and ends; within a band, frames are searched along its
// first row only. An image made up of the key colour alone yields no frames here and is turned
// down by validateFrames.
bool c2dImageMapDatablock::calculateKeyImageMap() {
  const GBitmap* bitmap = mSourceBitmap;
  ColorI key;
  if (!bitmap->getColor(0, 0, key)) {
    sLastImageMapError = 18;
    return false;
  }
  const S32 W = S32(bitmap->getWidth()), H = S32(bitmap->getHeight());
  auto isKey = [&](S32 x, S32 y) {
    ColorI c;
    return bitmap->getColor(U32(x), U32(y), c) && sameColor(c, key);
  };
  U32 number = 0;
  S32 rowY = 0;
  while (rowY < H) {
    if (isKey(0, rowY)) {
      ++rowY;
      continue;
    }
    S32 x = 0;
    while (x < W) {
      if (isKey(x, rowY)) {
        ++x;
        continue;
      }
      // The width is measured along the frame's top row and the height down its left column, so
      // separators must run straight. If row 1 of a 20 wide image has the key colour at x = 10
      // only, the frames start at x = 0 with width 10 and at x = 11 with width 9.
      S32 w = 0;
      while (x + w < W && !isKey(x + w, rowY)) ++w;
      S32 h = 0;
      while (rowY + h < H && !isKey(x, rowY + h)) ++h;
      AcquiredFrame f;
      f.frame = number++;
      f.x = x;
      f.y = rowY;
      f.width = w;
      f.height = h;
      sAcquiredFrames.push_back(f);
      x += w;
    }
    while (rowY < H && !isKey(0, rowY)) ++rowY;
  }
  return true;
}

// Cuts a regular grid of equally sized cells. Cell size and offset are checked first, since the
// count and edge calculations below rely on them, and the whole grid must lie on the bitmap before
// a frame is made.
bool c2dImageMapDatablock::calculateCellImageMap() {
  static const char* const kWhere = "c2dImageMapDatablock::calculateCellImageMap()";
  if (mCellWidth < 1 || mCellWidth > mSourceWidth) {
    Con::warnf("%s - Invalid Cell Width of %d.", kWhere, mCellWidth);
    sLastImageMapError = 15;
    return false;
  }
  if (mCellHeight < 1 || mCellHeight > mSourceHeight) {
    Con::warnf("%s - Invalid Cell Height of %d.", kWhere, mCellHeight);
    sLastImageMapError = 15;
    return false;
  }
  if (mCellOffsetX < 0 || mCellOffsetX >= mSourceWidth) {
    Con::warnf("%s - Invalid Cell OffsetX of %d.", kWhere, mCellOffsetX);
    sLastImageMapError = 13;
    return false;
  }
  if (mCellOffsetY < 0 || mCellOffsetY >= mSourceHeight) {
    Con::warnf("%s - Invalid Cell OffsetY of %d.", kWhere, mCellOffsetY);
    sLastImageMapError = 14;
    return false;
  }
  // A stride of 0 means cells that touch, one cell size apart. A negative stride is allowed and
  // walks left or up from the offset.
  const S32 strideX = mCellStrideX ? mCellStrideX : mCellWidth;
  const S32 strideY = mCellStrideY ? mCellStrideY : mCellHeight;
  // A count of -1 is worked out from the image. Size 256, offset 0 and stride 32 give 256 / 32 =
  // 8; offset 224 with stride -32 gives 224 / 32 + 1 = 8, the last cell landing on 0. Other counts
  // below 1 pass through and are refused with error 16.
  auto countOf = [](S32 count, S32 stride, S32 offset, S32 size) -> S32 {
    if (count != -1) return count;
    if (stride > 0) return (size - offset) / stride;
    return S32(offset / -S64(stride) + 1);
  };
  const S32 countX = countOf(mCellCountX, strideX, mCellOffsetX, mSourceWidth);
  const S32 countY = countOf(mCellCountY, strideY, mCellOffsetY, mSourceHeight);
  if (countX <= 0 || countY <= 0) {
    Con::warnf("%s - Invalid Cell CountX/Y of (%d,%d).", kWhere, countX, countY);
    sLastImageMapError = 16;
    return false;
  }
  // The outermost cells' own edges, whatever the stride's size and sign.
  auto span = [](S32 offset, S32 stride, S32 count, S32 cell, S64& low, S64& high) {
    // Offset 224, stride -32, 8 cells of 32: the last cell starts at 224 - 224 = 0, so low is 0
    // and high is 224 + 32 = 256. The 64-bit arithmetic keeps a huge stride or count from wrapping
    // round into the valid range.
    const S64 first = offset, last = S64(offset) + S64(stride) * (count - 1);
    low = std::min(first, last);
    high = std::max(first, last) + cell;
  };
  S64 low, high;
  span(mCellOffsetX, strideX, countX, mCellWidth, low, high);
  if (low < 0 || high > mSourceWidth) {
    Con::warnf("%s - Invalid Cell OffsetX(%d)/Width(%d)/CountX(%d); off bitmap %s.", kWhere, mCellOffsetX,
               mCellWidth, countX, low < 0 ? "left-hand-side" : "right-hand-side");
    sLastImageMapError = 17;
    return false;
  }
  span(mCellOffsetY, strideY, countY, mCellHeight, low, high);
  if (low < 0 || high > mSourceHeight) {
    Con::warnf("%s - Invalid Cell OffsetY(%d)/Height(%d)/CountY(%d); off bitmap %s.", kWhere, mCellOffsetY,
               mCellHeight, countY, low < 0 ? "top-side" : "bottom-side");
    sLastImageMapError = 17;
    return false;
  }
  // The loop order sets the frame numbers. In a grid 3 wide and 2 high, frame 1 is the second cell
  // of the top row with cellRowOrder, and the second cell of the left column without it.
  const S32 outer = mCellRowOrder ? countY : countX, inner = mCellRowOrder ? countX : countY;
  sAcquiredFrames.reserve(size_t(outer) * size_t(inner));
  U32 number = 0;
  for (S32 o = 0; o < outer; ++o) {
    for (S32 i = 0; i < inner; ++i) {
      const S32 r = mCellRowOrder ? o : i, c = mCellRowOrder ? i : o;
      AcquiredFrame f;
      f.frame = number++;
      // Cannot overflow: the span checks above have shown that the outermost cells lie on the
      // bitmap.
      f.x = mCellOffsetX + c * strideX;
      f.y = mCellOffsetY + r * strideY;
      f.width = mCellWidth;
      f.height = mCellHeight;
      sAcquiredFrames.push_back(f);
    }
  }
  return true;
}

// Builds this map from the pages and frames of the maps named in linkImageMaps. The names are
// resolved to ids first, then a use is taken of each linked map, and only then are pages and
// frames copied. A failure on the way is cleaned up by compile(), which releases the uses through
// clearImageMap.
bool c2dImageMapDatablock::calculateLinkImageMap() {
  const char* list = mLinkImageMaps ? mLinkImageMaps : "";
  if (!*list) {
    sLastImageMapError = 21;
    return false;
  }
  const U32 words = c2dGetStringElementCount(list);
  if (words < 2) {
    sLastImageMapError = 22;
    return false;
  }
  for (U32 i = 0; i < words; ++i) {
    const std::string element = c2dGetStringElement(list, i);
    c2dImageMapDatablock* map = dynamic_cast<c2dImageMapDatablock*>(Sim::findObject(element.c_str()));
    if (!map) {
      sLastImageMapError = 23;
      return false;
    }
    // Compared by id, so a map listed once by name and once by id counts as one. The minimum of
    // two is therefore checked again after this loop.
    if (std::find(mLinkedMaps.begin(), mLinkedMaps.end(), map->getId()) != mLinkedMaps.end()) {
      Con::warnf(
          "c2dImageMapDatablock::calculateLinkImageMap() - Duplicate Linked ImageMap '%s' (index %d) in imageMap "
          "'%s'.",
          element.c_str(), S32(i), nameText());
      continue;
    }
    mLinkedMaps.push_back(map->getId());
  }
  if (mLinkedMaps.size() < 2) {
    sLastImageMapError = 22;
    return false;
  }
  // One use of each linked map, taken before its pages are copied, so the
  // copies always refer to loaded textures.
  for (SimObjectId id : mLinkedMaps) {
    c2dImageMapDatablock* map = dynamic_cast<c2dImageMapDatablock*>(Sim::findObject(id));
    // A map that lists itself is passed over here and in the copy loop, which would otherwise
    // append to the very lists it is walking.
    if (!map || map == this) continue;
    map->addUsage();
    // Records exactly the uses taken, for releaseLinkedMaps to give back.
    mHeldLinks.push_back(id);
  }
  U32 pageOffset = 0;
  for (SimObjectId id : mLinkedMaps) {
    c2dImageMapDatablock* map = dynamic_cast<c2dImageMapDatablock*>(Sim::findObject(id));
    if (!map || map == this) continue;
    for (const TexturePage& source : map->mTexturePages) {
      // Copied field by field without the bitmap pointer: a page's bitmap is deleted by the map
      // that owns it, and a second copy would be deleted twice.
      TexturePage page;
      page.texture = source.texture;
      page.number = source.number + S32(pageOffset);
      page.frameCount = source.frameCount;
      page.width = source.width;
      page.height = source.height;
      mTexturePages.push_back(page);
    }
    for (const PackedFrame& source : map->mPackedFrames) {
      PackedFrame frame = source;
      // Page numbers shift by the pages already copied. If the first map has 2 pages and 5 frames,
      // the second map's first frame, on its page 0, becomes entry 5 here on page 2.
      frame.page += pageOffset;
      mPackedFrames.push_back(frame);
    }
    pageOffset += map->mTexturePages.size();
  }
  mFrameTotal = mPackedFrames.size();
  // A frameCount of -1 means that no particular number is expected.
  if (mFrameCount != -1 && U32(mFrameCount) != mFrameTotal) {
    Con::warnf(
        "c2dImageMapDatablock::calculateLinkImageMap() - Failed to find the specified number of imageMap frames in "
        "LINK mode imageMap! (Expected:%d / Found:%d / ImageMaps:%d",
        mFrameCount, S32(mFrameTotal), S32(mLinkedMaps.size()));
    sLastImageMapError = 20;
    return false;
  }
  // Drawers rely on a valid map having a frame.
  if (mFrameTotal == 0) {
    sLastImageMapError = 19;
    return false;
  }
  return true;
}

// Checks the frame count and picks the largest page size into mMaxTextureSize, which packFrames
// passes on. A fixed size from the preferences takes precedence over the hardware limit; one above
// that limit is an error unless the preference turns the error into a warning and the hardware
// size is used.
bool c2dImageMapDatablock::validateFrames() {
  if (sAcquiredFrames.empty()) {
    sLastImageMapError = 19;
    return false;
  }
  if (mFrameCount != -1 && U32(mFrameCount) != mFrameTotal) {
    Con::warnf(
        "c2dImageMapDatablock::validateFrames() - Failed to find the specified number of imageMap frames! "
        "(Expected:%d / Found:%d)",
        mFrameCount, S32(mFrameTotal));
    sLastImageMapError = 20;
    return false;
  }
  S32 fixed = Con::getIntVariable("$pref::C2D::imageMapFixedMaxTextureSize", 0);
  // Pages are powers of two: a fixed size between two is taken down to one.
  if (fixed > 0) fixed = S32(1u << getBinLog2(U32(fixed)));
  const S32 hardware = hardwareMaxTextureSize();
  if (fixed <= 0) {
    if (hardware < 1) {
      sLastImageMapError = 11;
      return false;
    }
    mMaxTextureSize = U32(hardware);
  } else {
    mMaxTextureSize = U32(fixed);
    if (fixed > hardware) {
      if (Con::getIntVariable("$pref::C2D::imageMapFixedMaxTextureError", 1) != 0) {
        sLastImageMapError = 12;
        return false;
      }
      Con::warnf(
          "c2dImageMapDatablock::validateFrames() - Maximum Fixed Texture Size is greater than current hardware "
          "limit! (%s)",
          nameText());
      Con::warnf("Using Hardware Size Limit of %d instead of specified size: %d", hardware, fixed);
      mMaxTextureSize = U32(std::max(hardware, 0));
    }
  }
  // Selects the group of error texts: 3 to 6 speak of the hardware, 7 to 10 of the selected limit.
  // With a fixed size of 512, a 600 wide frame gives 7, and a 511 wide one padded to 513 gives 9.
  const S32 base = fixed > 0 ? 7 : 3;
  for (const AcquiredFrame& f : sAcquiredFrames) {
    S32 code = 0;
    if (U32(f.width) > mMaxTextureSize)
      code = base;
    else if (U32(f.height) > mMaxTextureSize)
      code = base + 1;
    else if (U32(f.paddedWidth) > mMaxTextureSize)
      code = base + 2;
    else if (U32(f.paddedHeight) > mMaxTextureSize)
      code = base + 3;
    if (code) {
      sLastImageMapError = code;
      return false;
    }
  }
  return true;
}

bool c2dImageMapDatablock::packFrames() {
  ImageMapPackOptions options;
  options.maxTextureSize = mMaxTextureSize;
  options.preferPerf = mPreferPerf;
  options.optimised = mOptimised;
  options.filterPad = mFilterPad;
  options.sourceWidth = mSourceWidth;
  options.sourceHeight = mSourceHeight;
  std::vector<AcquiredFrame> frames;
  // The swap leaves the shared list empty whether or not packing succeeds.
  frames.swap(sAcquiredFrames);
  ImageMapPackResult result = packImageMapFrames(std::move(frames), options);
  if (!result.ok) {
    sLastImageMapError = 19;
    return false;
  }
  // Pages start with sizes and no textures. Their order matters, as a packed frame's page number
  // is used as an index into this list.
  for (const ImageMapPackedPage& p : result.pages) {
    TexturePage page;
    page.number = p.number;
    page.frameCount = p.frameCount;
    page.width = p.width;
    page.height = p.height;
    mTexturePages.push_back(page);
  }
  mPackedFrames.reserve(U32(result.frames.size()));
  for (const PackedFrame& f : result.frames) mPackedFrames.push_back(f);
  mUnusedTexels = result.unusedTexels;
  mTotalTexels = result.totalTexels;
  mPackIterations = result.iterations;
  return true;
}

//-----------------------------------------------------------------------------
// Packing report

void c2dImageMapDatablock::showPackingInput() const {
  Con::printf("\n********* Packing ImageMap: '%s' *********", nameText());
  for (const AcquiredFrame& f : sAcquiredFrames) {
    if (mFilterPad)
      Con::printf("Frame Input: %.4d at (%.4d,%.4d) sized %.4d(w) x %.4d(h) padded to size %.4d(w) x %.4d(h)",
                  S32(f.frame), f.x, f.y, f.width, f.height, f.paddedWidth, f.paddedHeight);
    else
      Con::printf("Frame Input: %.4d is %.4d(w) x %.4d(h)", S32(f.frame), f.width, f.height);
  }
}

void c2dImageMapDatablock::showPackingOutput() const {
  for (const PackedFrame& f : mPackedFrames)
    Con::printf("Frame Output: %.4d is %.4d(w) x %.4d(h) - Relocated Src:(%.4d,%.4d) to Dst:(%.4d,%.4d) on Page "
                "%.4d)",
                S32(f.frame), f.pixelArea.width, f.pixelArea.height, f.sourceX, f.sourceY, f.pixelArea.x,
                f.pixelArea.y, S32(f.page));
  for (const TexturePage& p : mTexturePages)
    Con::printf("Texture Page: %.4d is %.4d(w) x %.4d(h) and contains %.4d frames", p.number, p.width, p.height,
                p.frameCount);
  Con::printf("Fitted in %.4d texture(s) in %.4d iteration(s) occupying %llu texel(s) with %llu unused texel(s).",
              S32(mTexturePages.size()), S32(mPackIterations), (unsigned long long)mTotalTexels,
              (unsigned long long)mUnusedTexels);
  const F64 total = F64(mTotalTexels);
  // With 65536 texels in total and 16384 unused, this prints 75.00%.
  Con::printf("Fit Percentage is therefore %0.2f%%", 100.0 - 100.0 / total * F64(mUnusedTexels));
  // The source is counted at the power-of-two size it would need by itself: 200 x 100 counts as
  // 256 x 128, or 32768 texels, so 65536 packed texels print as 200.00%.
  const F64 original = F64(getNextPow2(U32(mSourceWidth))) * F64(getNextPow2(U32(mSourceHeight)));
  Con::printf("Percentage change from original is %0.2f%%", 100.0 / original * total);
  Con::printf("Total Time Taken: %0.3f sec(s)\n", mCompileSeconds);
}

//-----------------------------------------------------------------------------
// Pages

bool c2dImageMapDatablock::createTexturePages() {
  if (!loadSourceBitmap()) return false;
  GBitmap* source = mSourceBitmap;
  const U32 bpp = source->getBytesPerPixel();
  for (TexturePage& page : mTexturePages) {
    delete page.bitmap;
    page.bitmap = nullptr;
    // An optimised page the size of the source needs no copy of its own: it keeps a null bitmap,
    // and the upload loop takes the source instead.
    if (mOptimised && S32(source->getWidth()) == page.width && S32(source->getHeight()) == page.height) continue;
    page.bitmap = new GBitmap(U32(page.width), U32(page.height), false, source->getFormat());
    page.bitmap->force16Bit = source->force16Bit;
    if (mOptimised)
      page.bitmap->copyRect(source, RectI(0, 0, S32(source->getWidth()), S32(source->getHeight())), Point2I(0, 0));
  }
  if (!mOptimised) {
    for (const PackedFrame& f : mPackedFrames) {
      GBitmap* dst = mTexturePages[f.page].bitmap;
      const PixelArea& a = f.pixelArea;
      const size_t rowBytes = size_t(a.width) * bpp;
      for (S32 row = 0; row < a.height; ++row) {
        U8* to = dst->getAddress(a.x, a.y + row);
        std::memcpy(to, source->getAddress(f.sourceX, f.sourceY + row), rowBytes);
        // Repeats the edge texels outwards, so a row A B C is stored as A A B C C. Smooth
        // filtering reads neighbouring texels at a frame's edge and would otherwise mix in
        // whatever lies next to it. The packer must have left that one texel free around the pixel
        // area.
        if (mFilterPad) {
          std::memcpy(to - bpp, to, bpp);
          std::memcpy(to + rowBytes, to + rowBytes - bpp, bpp);
        }
      }
      if (mFilterPad) {
        std::memcpy(dst->getAddress(a.x, a.y - 1), dst->getAddress(a.x, a.y), rowBytes);
        std::memcpy(dst->getAddress(a.x, a.y + a.height), dst->getAddress(a.x, a.y + a.height - 1), rowBytes);
        // The corners come last: they copy side texels that the row loop has already written,
        // which the top and bottom row copies do not cover.
        const S32 left = a.x - 1, right = a.x + a.width, top = a.y - 1, bottom = a.y + a.height;
        std::memcpy(dst->getAddress(left, top), dst->getAddress(left, top + 1), bpp);
        std::memcpy(dst->getAddress(right, top), dst->getAddress(right, top + 1), bpp);
        std::memcpy(dst->getAddress(left, bottom), dst->getAddress(left, bottom - 1), bpp);
        std::memcpy(dst->getAddress(right, bottom), dst->getAddress(right, bottom - 1), bpp);
      }
    }
    // The frames now live in the page bitmaps. In the optimised case the source has to stay until
    // after the upload, since pages may be made straight from it.
    delete mSourceBitmap;
    mSourceBitmap = nullptr;
  }

  // The pages are written out at most once per map, on its first build, not again on later
  // rebuilds.
  const bool dump = gPrefs.dumpTextures && !mPagesDumped;
  const bool gl = isGLContextCurrent();
  for (U32 i = 0; i < mTexturePages.size(); ++i) {
    TexturePage& page = mTexturePages[i];
    GBitmap* image = page.bitmap ? page.bitmap : mSourceBitmap;
    if (dump && image) {
      char file[1024], path[1024];
      std::snprintf(file, sizeof file, "imageMapDump/%s_Page_%d.png", pageBaseName(), S32(i));
      if (!Con::expandScriptFilename(path, sizeof path, file)) std::snprintf(path, sizeof path, "%s", file);
      SafeFile out;
      if (ResourceManager && strchr(path, '/') && out.open(path, "c2dImageMapDatablock::dumpPages"))
        out.commit(image->writePNG(out.stream()));
    }
    char name[512];
    std::snprintf(name, sizeof name, "%s_%d", pageBaseName(), S32(i));
    // The page keeps its size and frame count but gets no texture, and its bitmap is freed because
    // nobody takes it over.
    if (!TextureManager::isCreated() || !image) {
      delete page.bitmap;
      page.bitmap = nullptr;
      continue;
    }
    if (mOptimised) {
      TextureObject* obj = TextureManager::createTexture(name, image, ImageMapKeepTexture, true);
      page.texture = TextureHandle(obj);
      // This method deletes the bitmap itself, either just below or, for the source, at the end,
      // so the texture object must not go on pointing at it. In the other branch the page bitmap
      // is handed over with the texture and not deleted here.
      obj->bitmap = nullptr;
      delete page.bitmap;
    } else {
      page.texture = TextureHandle(TextureManager::createTexture(name, image, ImageMapPageTexture, true));
    }
    page.bitmap = nullptr;
    if (gl) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  // Needs the new textures in place, because the filter is set on the texture objects.
  applyFilterMode(mFilterMode);
  if (mOptimised) {
    delete mSourceBitmap;
    mSourceBitmap = nullptr;
  }
  mPagesDumped = true;
  mTexturesLoaded = true;
  return true;
}

// Gives up the textures but keeps page sizes and packed frames, so createTexturePages can restore
// them without packing again. A LINK map's handles are copies of other maps' textures and are left
// alone here.
void c2dImageMapDatablock::unloadTextures() {
  if (mImageMode != LINK)
    for (TexturePage& page : mTexturePages) page.texture.release();
  mTexturesLoaded = false;
}

void c2dImageMapDatablock::addUsage() {
  ++mUsageCount;
  if (mImageMode == LINK) return;
  // Only the step from 0 to 1 builds textures, and only if they are not still loaded from an
  // earlier use. A map whose compile failed has no pages and is passed over; a LINK map just
  // counts, as its textures are kept by the uses it holds.
  if (!mTexturesLoaded && mUsageCount == 1 && !mTexturePages.empty()) createTexturePages();
}

void c2dImageMapDatablock::releaseUsage() {
  // An unmatched release is ignored, so the count cannot drop below 0.
  if (mUsageCount == 0) return;
  --mUsageCount;
  // Without allowUnload the textures stay loaded at a count of 0, and the next addUsage finds them
  // ready.
  if (mUsageCount == 0 && mAllowUnload) unloadTextures();
}

// Sets the filter on the existing pages without changing mFilterMode, so a rebuild goes back to
// the map's own mode. The texture objects are marked even without a GL context; the GL parameters
// need one.
void c2dImageMapDatablock::applyFilterMode(S32 mode) {
  const GLint filter = mode == FILTER_NONE ? GL_NEAREST : GL_LINEAR;
  const bool gl = isGLContextCurrent();
  for (TexturePage& page : mTexturePages) {
    if (TextureObject* obj = page.texture.getObject()) obj->filterNearest = mode == FILTER_NONE;
    if (!gl) continue;
    glBindTexture(GL_TEXTURE_2D, page.texture.getGLName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }
}

// The choice is not stored in the map, so a caller has to make it again after the pages are
// rebuilt. Edge clamping is used where the driver offers it, because plain GL_CLAMP can blend in
// the border colour under smooth filtering.
void c2dImageMapDatablock::setTextureClamp(bool clampX, bool clampY) {
  if (!isGLContextCurrent()) return;
  const GLint clamp = gGLState.edgeClamp ? GL_CLAMP_TO_EDGE : GL_CLAMP;
  for (TexturePage& page : mTexturePages) {
    glBindTexture(GL_TEXTURE_2D, page.texture.getGLName());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clampX ? clamp : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clampY ? clamp : GL_REPEAT);
  }
}

void c2dImageMapDatablock::onTextureEvent(U32 event, void* userData) {
  c2dImageMapDatablock* map = static_cast<c2dImageMapDatablock*>(userData);
  // Rebuilds when resurrection begins, and only for maps whose textures were loaded. A LINK map
  // owns no pages to rebuild.
  if (event != TextureResurrectBeginEvent || map->mImageMode == LINK || !map->mTexturesLoaded) return;
  if (!map->createTexturePages())
    Con::warnf("There was a problem loading the texture for %s during texture resurrection!", map->nameText());
}

//-----------------------------------------------------------------------------
// Drawing

void c2dImageMapDatablock::bindFrameTexture(U32 frame) const {
  if (!isGLContextCurrent()) return;
  const TextureHandle& texture = getFrameTexture(frame);
  glBindTexture(GL_TEXTURE_2D, texture.getGLName());
}

// Binds the frame's texture as a side effect; getFrameTextureArea gives the same area without
// touching GL state. The reference points into the packed frames and holds only until the map is
// cleared or compiled again.
const TextureArea& c2dImageMapDatablock::getFrameArea(U32 frame) const {
  bindFrameTexture(frame);
  return getFrameTextureArea(frame);
}

const TextureArea& c2dImageMapDatablock::getFrameTextureArea(U32 frame) const {
  if (mPackedFrames.empty()) return kNoTextureArea;
  // Frame numbers past the end give the last frame: 9 on a map of 4 frames reads entry 3. The
  // empty case has to be handled first, since size() - 1 would wrap round to a huge unsigned
  // number.
  return mPackedFrames[std::min(frame, mPackedFrames.size() - 1)].textureArea;
}

const PixelArea& c2dImageMapDatablock::getFramePixelArea(U32 frame) const {
  if (mPackedFrames.empty()) return kNoPixelArea;
  return mPackedFrames[std::min(frame, mPackedFrames.size() - 1)].pixelArea;
}

const TextureHandle& c2dImageMapDatablock::getFrameTexture(U32 frame) const {
  if (mPackedFrames.empty()) return kNoTexture;
  const U32 page = mPackedFrames[std::min(frame, mPackedFrames.size() - 1)].page;
  // The page number is checked as well, so a frame without a matching page gets the empty handle.
  return page < mTexturePages.size() ? mTexturePages[page].texture : kNoTexture;
}
