#pragma once
// The named image of the 2D engine: a source bitmap cut into numbered frames
// (FULL, KEY, CELL) or the frames of other image maps joined (LINK), packed
// onto power-of-two texture pages. Users hold a use of it while they draw.
#include <vector>

#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "C2D/imagemaps/c2dImageMapPacker.h"
#include "core/tVector.h"
#include "qgl/textureManager.h"

class GBitmap;

struct TexturePage {
  TextureHandle texture;
  GBitmap* bitmap = nullptr;
  S32 number = 0;
  S32 frameCount = 0;
  S32 width = 0, height = 0;
};

class c2dImageMapDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  enum ImageMode { FULL = 0, KEY = 1, CELL = 2, LINK = 3 };
  enum FilterMode { FILTER_NONE = 0, FILTER_SMOOTH = 1 };
  enum { ErrorCount = 24 };

  c2dImageMapDatablock();
  ~c2dImageMapDatablock() override;
  DECLARE_CONOBJECT(c2dImageMapDatablock);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;

  // Cuts, validates and packs the frames (and builds the pages when the map
  // has users); the valid flag holds the result.
  bool compile();
  void clearImageMap();

  // Users: the first use builds the textures, the last may free them.
  void addUsage();
  void releaseUsage();
  bool createTexturePages();
  void unloadTextures();
  void applyFilterMode(S32 mode);
  void setTextureClamp(bool clampX, bool clampY);

  // Drawing: a frame at or past the end is taken as the last frame.
  void bindFrameTexture(U32 frame) const;
  const TextureArea& getFrameArea(U32 frame) const;
  const TextureArea& getFrameTextureArea(U32 frame) const;
  const PixelArea& getFramePixelArea(U32 frame) const;
  const TextureHandle& getFrameTexture(U32 frame) const;

  S32 getImageMode() const { return mImageMode; }
  U32 getFrameTotal() const { return mFrameTotal; }
  S32 getFilterMode() const { return mFilterMode; }
  S32 getSourceWidth() const { return mSourceWidth; }
  S32 getSourceHeight() const { return mSourceHeight; }
  StringTableEntry getImageName() const { return mImageName; }
  U32 getUsageCount() const { return mUsageCount; }
  bool getTexturesLoaded() const { return mTexturesLoaded; }
  const Vector<PackedFrame>& getPackedFrames() const { return mPackedFrames; }
  Vector<TexturePage>& getTexturePages() { return mTexturePages; }
  const Vector<TexturePage>& getTexturePages() const { return mTexturePages; }
  U32 getPackIterations() const { return mPackIterations; }
  U64 getUnusedTexels() const { return mUnusedTexels; }
  U64 getTotalTexels() const { return mTotalTexels; }

  static const char* getErrorText(S32 code);
  static S32 getLastError() { return sLastImageMapError; }

 private:
  bool compileFrames();
  bool loadSourceBitmap();
  bool acquireFrames();
  bool calculateFullImageMap();
  bool calculateKeyImageMap();
  bool calculateCellImageMap();
  bool calculateLinkImageMap();
  bool validateFrames();
  bool packFrames();
  void releaseLinkedMaps();
  void showPackingInput() const;
  void showPackingOutput() const;
  // The name pages and dumps are made under: the name, or the id when none.
  const char* pageBaseName() const;
  const char* nameText() const;
  static void onTextureEvent(U32 event, void* userData);

  // Persistent fields, in registration order.
  StringTableEntry mImageName = nullptr;
  StringTableEntry mImageNameHD = nullptr;
  S32 mImageMode = CELL;
  bool mUseHDImage = false;
  S32 mFrameCount = -1;
  S32 mFilterMode = FILTER_SMOOTH;
  bool mFilterPad = true;
  bool mPreferPerf = true;
  bool mCellRowOrder = true;
  S32 mCellOffsetX = 0, mCellOffsetY = 0;
  S32 mCellStrideX = 0, mCellStrideY = 0;
  S32 mCellCountX = -1, mCellCountY = -1;
  S32 mCellWidth = 0, mCellHeight = 0;
  StringTableEntry mLinkImageMaps = nullptr;
  bool mPreload = true;
  bool mAllowUnload = false;
  bool mCompressPVR = false;
  bool mOptimised = false;
  bool mForce16bit = false;

  // Run-time state.
  S32 mTextureEventKey = -1;
  GBitmap* mSourceBitmap = nullptr;
  S32 mSourceWidth = 0, mSourceHeight = 0;
  U32 mMaxTextureSize = 0;
  Vector<SimObjectId> mLinkedMaps;
  // Linked maps this LINK map holds a use of (ids, so a deleted one is skipped).
  std::vector<SimObjectId> mHeldLinks;
  U32 mUsageCount = 0;
  bool mTexturesLoaded = false;
  bool mPagesDumped = false;
  Vector<PackedFrame> mPackedFrames;
  Vector<TexturePage> mTexturePages;
  U32 mFrameTotal = 0;
  U64 mUnusedTexels = 0, mTotalTexels = 0;
  F32 mCompileSeconds = 0;
  U32 mPackIterations = 0;

  static S32 sLastImageMapError;
  static std::vector<AcquiredFrame> sAcquiredFrames;
};

DefineConsoleType(Typec2dImageMapDatablockPtr)
