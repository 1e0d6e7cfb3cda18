#pragma once
// Active tiles: script-visible objects that a tile layer cell holds. The tile
// map updates each once per tick and the layer asks it to draw itself into
// the cell's corners. Two kinds: the gun turret, an image-map frame turned
// towards a tracked scene object, and the test tile, a pulsing random colour.
#include "C2D/imagemaps/c2dBaseDatablock.h"
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "C2D/scene/c2dStreamRecord.h"
#include "core/color.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class c2dImageMapDatablock;
class c2dSceneObject;
struct c2dDebugStats;

class c2dActiveTileDatablock : public c2dBaseDatablock {
  typedef c2dBaseDatablock Parent;

 public:
  DECLARE_CONOBJECT(c2dActiveTileDatablock);
};

class c2dTestTileDatablock : public c2dActiveTileDatablock {
  typedef c2dActiveTileDatablock Parent;

 public:
  DECLARE_CONOBJECT(c2dTestTileDatablock);
};

class c2dActiveTile : public SimObject {
  typedef SimObject Parent;

 public:
  c2dActiveTile() = default;
  DECLARE_CONOBJECT(c2dActiveTile);

  bool onAdd() override;

  virtual void resetTile() {}
  virtual void updateTile(F32 /*sceneTime*/, F32 /*elapsed*/, c2dDebugStats& /*stats*/) {}
  // Draws into the cell's corners (top-left, top-right, bottom-right,
  // bottom-left). Called with texturing on and GL_MODULATE; leaves texturing
  // on and the colour white.
  virtual void renderTile(const RectF& /*viewport*/, const RectF& /*viewIntersection*/,
                          const Point2F /*corners*/[4]) {}
  // The "2DAT" record (no reference id: a tile is no scene object). A save
  // under the key of the last one writes nothing, derived levels included.
  virtual bool saveStream(Stream& stream, U32 saveKey);
  virtual bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy);
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);

  c2dActiveTileDatablock* getDatablock() const { return mDatablock; }
  // Only before registration: onAdd checks it.
  virtual void setDatablock(c2dActiveTileDatablock* datablock) { mDatablock = datablock; }

 protected:
  // Whether a save under this key is skipped (the base level's key decides).
  bool savedUnder(U32 saveKey) const { return saveKey == mRecordKey.lastSaveKey; }

  SimObjectPtr<c2dActiveTileDatablock> mDatablock;
  c2dRecordKey mRecordKey;
};

class c2dGunTurret : public c2dActiveTile {
  typedef c2dActiveTile Parent;

 public:
  c2dGunTurret() = default;
  DECLARE_CONOBJECT(c2dGunTurret);

  void renderTile(const RectF& viewport, const RectF& viewIntersection, const Point2F corners[4]) override;
  bool saveStream(Stream& stream, U32 saveKey) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);

  bool setImageMap(const char* name, U32 frame);
  bool setFrame(U32 frame);
  bool setTrackObject(const char* name);

  c2dImageMapDatablock* getImageMap() const { return mImageMap.get(); }
  U32 getFrame() const { return mFrame; }
  c2dSceneObject* getTrackObject() const { return mTrackObject; }

 private:
  c2dImageMapRef mImageMap;
  U32 mFrame = 0;
  SimObjectPtr<c2dSceneObject> mTrackObject;
};

class c2dTestTile : public c2dActiveTile {
  typedef c2dActiveTile Parent;

 public:
  c2dTestTile() = default;
  DECLARE_CONOBJECT(c2dTestTile);

  bool onAdd() override;
  void resetTile() override;
  void updateTile(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void renderTile(const RectF& viewport, const RectF& viewIntersection, const Point2F corners[4]) override;
  bool saveStream(Stream& stream, U32 saveKey) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV1(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV1(Stream& stream, U32 saveKey);
  // The test datablock follows the tile's own.
  void setDatablock(c2dActiveTileDatablock* datablock) override;

  F32 getTime() const { return mTime; }
  F32 getPhase() const { return mPhase; }
  const ColorF& getColour() const { return mColour; }
  void setTime(F32 time) { mTime = time; }
  void setPhase(F32 phase) { mPhase = phase; }
  // The colour factor of the pulse: fmod(phase + time, 1).
  F32 getPulse() const;

 private:
  F32 mTime = 0.0f;
  F32 mPhase = 0.0f;
  ColorF mColour{0.0f, 0.0f, 0.0f, 1.0f};
  // Checked by onAdd: must be a valid c2dTestTileDatablock when set.
  SimObjectPtr<c2dActiveTileDatablock> mTestDatablock;
};
