#pragma once
// A tile map: never drawn itself, it owns tile layers (ordinary scene
// objects of its scene graph) and the node database their cells share, and
// advances every shared animation and every active tile once per tick.
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/tiles/c2dTileLayer.h"

class c2dActiveTile;
class c2dAnimationController;
class c2dAnimationDatablock;
class c2dImageMapDatablock;

class c2dTileMap : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  c2dTileMap();
  ~c2dTileMap() override;
  DECLARE_CONOBJECT(c2dTileMap);

  void onRemove() override;
  void onDeleteNotify(SimObject* object) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  // Hidden already, with no animation or active tile to advance: a scene's
  // empty tile map then costs a tick nothing, and its step no longer makes
  // the scene look again at every still object after it.
  bool ownIntegrateIsIdle() const override {
    return !getVisible() && mAnimationControllers.empty() && mActiveTiles.empty();
  }

  // ---- layers ------------------------------------------------------------------------
  // The new layer's id, or 0 after a warning.
  S32 createTileLayer(U32 countX, U32 countY, F32 sizeX, F32 sizeY);
  void addTileLayer(c2dTileLayer* layer);
  void removeTileLayer(c2dTileLayer* layer);
  void deleteTileLayer(U32 index);
  void deleteTileLayerId(S32 id);
  void deleteAllLayers();
  U32 getTileLayerCount() const { return mLayers.size(); }
  // The layer's id, or -1 after a warning.
  S32 getTileLayer(U32 index) const;
  c2dTileLayer* findTileLayer(S32 id) const;
  bool hasTileLayer(const c2dTileLayer* layer) const;
  void setAllLayersToParent();
  const Vector<c2dTileLayer*>& getLayers() const { return mLayers; }

  // ---- node database ---------------------------------------------------------------
  cRootTileNode* findStaticTileNode(c2dImageMapDatablock* imageMap, U32 frame) const;
  cRootTileNode* findAnimationTileNode(c2dAnimationDatablock* datablock) const;
  cStaticTileNode* createStaticTileNode();
  cAnimationTileNode* createAnimationTileNode(const char* animationName);
  // A new registered and reset tile of a c2dActiveTile class, or null after
  // a warning.
  cActiveTileNode* createActiveTileNode(const char* className, const char* datablockName);
  void releaseTileNode(cRootTileNode* node);

  const Vector<cRootTileNode*>& getTileNodes() const { return mTileNodes; }
  const Vector<c2dAnimationController*>& getAnimationControllers() const { return mAnimationControllers; }
  const Vector<c2dActiveTile*>& getActiveTiles() const { return mActiveTiles; }

 private:
  // Puts a layer made or taken by this map into its list and scene.
  void adoptLayer(c2dTileLayer* layer);

  Vector<c2dTileLayer*> mLayers;
  Vector<cRootTileNode*> mTileNodes;
  Vector<c2dAnimationController*> mAnimationControllers;
  Vector<c2dActiveTile*> mActiveTiles;

  // ---- the "2DTM" record and tile map files (c2dTileStream.cpp) ----------------------
 public:
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV2(Stream& stream, U32 saveKey);
  bool loadTileMapDataBlock(const char* name);
  bool loadTileMap(const char* path);
  bool saveTileMap(const char* path);

 private:
  c2dRecordKey mMapRecordKey;
  U32 mSaveReference = 0;  // the reference id of the save in progress
};
