#pragma once
// One frame of an image map drawn over the object's quad, either the frame's
// own area or a chosen rectangle of its texture page. The kart game's Mode7
// views use it for their track objects and pick frames through setFrame.
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "C2D/scene/c2dSceneObject.h"

class GBitmap;

class c2dStaticSprite : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  c2dStaticSprite();
  ~c2dStaticSprite() override;
  DECLARE_CONOBJECT(c2dStaticSprite);
  static void initPersistFields();

  bool onAdd() override;
  void copyTo(SimObject* object) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV3(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV3(Stream& stream, U32 saveKey);

  // Binds the named image map and stores frame + the Mode7 frame start.
  bool setImageMap(const char* name, U32 frame) { return bindImageMap(name, frame, true); }
  // As setImageMap, but stores the frame as given (the script form, whose
  // frame argument is also the frame start).
  bool bindImageMap(const char* name, U32 frame, bool addFrameStart);
  bool setFrame(U32 frame);
  void calculateSourceRect();

  c2dImageMapDatablock* getImageMapDatablock() const;
  StringTableEntry getImageMapName() const { return mImageMapName; }
  U32 getFrame() const { return mFrame; }
  bool getUseSourceRect() const { return mUseSourceRect; }
  void setUseSourceRect(bool use) { mUseSourceRect = use; }
  const RectF& getSourceRect() const { return mSourceRect; }
  void setSourceRect(const RectF& rect) { mSourceRect = rect; }
  // s0, t0, s1, t1 of the quad.
  const F32* getTextureArea() const { return mTextureArea; }
  bool getRotate3D() const { return mRotate3D; }
  void setRotate3D(bool on) { mRotate3D = on; }
  // The kart game's members: the track-space sprite this one shows, the
  // direction-frame selection's settings and the terrain colour map.
  struct Mode7Sprite {
    SimObjectPtr<c2dStaticSprite> spriteParent;
    S32 mode7RotationOffset = 0;
    S32 directionStep = 1;
    S32 directionFrames = 50;
    S32 frameStep = 0;
    bool directionPingPong = false;
    S32 frameCounter = 0;
    bool counterToggle = false;
    GBitmap* terrainMap = nullptr;
    // A failed load is tried again only after a reset.
    bool terrainMapTried = false;
  };
  Mode7Sprite& getMode7Sprite() { return mMode7Sprite; }
  void resetTerrainMap();

  S32 getMode7FrameStart() const { return mMode7FrameStart; }
  void setMode7FrameStart(S32 start) { mMode7FrameStart = start; }

 private:
  friend struct c2dStaticSpriteFields;
  void zeroTextureArea();

  c2dImageMapRef mImageMap;
  StringTableEntry mImageMapName = nullptr;
  U32 mFrame = 0;
  bool mUseSourceRect = false;
  F32 mTextureArea[4] = {0, 0, 0, 0};
  RectF mSourceRect;

  // The Mode7 members: the kart game's view-angle selection works on those
  // beside rotate3D and the frame start.
  bool mRotate3D = false;
  S32 mMode7FrameStart = 0;
  Mode7Sprite mMode7Sprite;
  c2dRecordKey mSpriteRecordKey;
};
