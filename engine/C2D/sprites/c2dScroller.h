#pragma once
// A texture repeated across the object's quad and scrolled at a set speed:
// backgrounds, water, clouds, and the kart game's Mode7 ground and weather.
// Scrolling advances in the scene's ticks and is interpolated for drawing.
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "C2D/scene/c2dSceneObject.h"

class GBitmap;

class c2dScroller : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  static constexpr F32 MinRepeat = 0.0001f;

  c2dScroller();
  ~c2dScroller() override;
  DECLARE_CONOBJECT(c2dScroller);
  static void initPersistFields();

  bool onAdd() override;
  void copyTo(SimObject* object) override;
  void interpolateTick(F32 delta) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV4(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV4(Stream& stream, U32 saveKey);

  bool setImageMap(const char* name);
  void setRepeat(F32 x, F32 y);
  void setScroll(F32 x, F32 y);
  void setScrollX(F32 x);
  void setScrollY(F32 y);
  void setScrollPolar(F32 angle, F32 speed);
  // Places the texture by a position in world units.
  void setScrollPosition(F32 x, F32 y);
  // The same for one axis; the other axis keeps its offset.
  void setScrollPositionX(F32 x);
  void setScrollPositionY(F32 y);
  // Sets the offset itself (in texture repeats), wrapped into (-1, 1).
  void setScrollOffset(F32 x, F32 y);
  void calculateSourceRect();
  void resetTickOffsets();

  // Advances the offsets by one tick of `elapsed` seconds (the tick pass's
  // work once an image map is set).
  void advanceScroll(F32 elapsed);

  // The kart game's members: the track-space scroller this one shows and the
  // objects colour map.
  struct Mode7Scroller {
    SimObjectPtr<c2dScroller> scrollerParent;
    GBitmap* objectMap = nullptr;
    // A failed load is tried again only after a reset.
    bool objectMapTried = false;
  };
  Mode7Scroller& getMode7Scroller() { return mMode7Scroller; }
  void resetObjectMap();

  c2dImageMapDatablock* getImageMapDatablock() const;
  F32 getRepeatX() const { return mRepeatX; }
  F32 getRepeatY() const { return mRepeatY; }
  F32 getScrollX() const { return mScrollX; }
  F32 getScrollY() const { return mScrollY; }
  const Point2F& getScrollOffset() const { return mScrollOffset; }
  const Point2F& getPreviousTickOffset() const { return mPreviousOffset; }
  const Point2F& getCurrentTickOffset() const { return mCurrentOffset; }
  const Point2F& getRenderOffset() const { return mRenderOffset; }
  bool getUseSourceRect() const { return mUseSourceRect; }
  void setUseSourceRect(bool use) { mUseSourceRect = use; }
  void setSourceRect(const RectF& rect) { mSourceRect = rect; }
  const F32* getSourceArea() const { return mSourceArea; }

  // Whether an axis is drawn clamped to its edge (no repeat, no scroll, no
  // offset) rather than with texture repeat.
  static bool clampAxis(F32 repeat, F32 scroll, F64 offset);

 private:
  friend struct c2dScrollerFields;
  bool checkRepeat(F32& x, F32& y) const;
  void drawFrameGrid(const c2dImageMapDatablock& map, F64 ox, F64 oy);

  F32 mRepeatX = 1.0f, mRepeatY = 1.0f;
  F32 mScrollX = 0.0f, mScrollY = 0.0f;
  c2dImageMapRef mImageMap;
  StringTableEntry mImageMapName = nullptr;
  Point2F mScrollOffset;
  Point2F mPreviousOffset;
  Point2F mCurrentOffset;
  Point2F mRenderOffset;
  bool mUseSourceRect = false;
  F32 mSourceArea[4] = {0, 0, 0, 0};
  RectF mSourceRect;
  Mode7Scroller mMode7Scroller;
  c2dRecordKey mScrollerRecordKey;
};
