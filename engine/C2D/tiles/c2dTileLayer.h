#pragma once
// A tile layer: a grid of cells inside the layer's area. Each occupied cell
// shows a tile node (a static image-map frame, an animation or an active
// tile object) that lives in the node database of the layer's tile map, so
// cells showing the same frame or animation share one node.
#include "C2D/imagemaps/c2dImageMapRef.h"
#include "C2D/scene/c2dSceneObject.h"
#include "core/stringTable.h"

class c2dActiveTile;
class c2dAnimationController;
class c2dSceneWindow;
class c2dTileMap;

// ---- tile nodes (owned by a tile map's node database) -------------------------

struct cRootTileNode {
  enum : S32 { StaticNode = 0, AnimationNode = 1, ActiveNode = 2, NoNode = 3 };
  explicit cRootTileNode(S32 type) : nodeType(type) {}
  virtual ~cRootTileNode() = default;
  cRootTileNode(const cRootTileNode&) = delete;
  cRootTileNode& operator=(const cRootTileNode&) = delete;

  S32 nodeType;
  // Cells of every layer of the map that show this node.
  S32 refCount = 0;
};

struct cStaticTileNode : cRootTileNode {
  cStaticTileNode() : cRootTileNode(StaticNode) {}
  c2dImageMapRef imageMap;  // released by its own destructor
  U32 frame = 0;
};

struct cAnimationTileNode : cRootTileNode {
  cAnimationTileNode() : cRootTileNode(AnimationNode) {}
  // Made and deleted by the node database, not by the node.
  c2dAnimationController* animationController = nullptr;
};

struct cActiveTileNode : cRootTileNode {
  cActiveTileNode();
  ~cActiveTileNode() override;
  // Made, registered and deleted by the node database; clears itself when a
  // script deletes the tile.
  SimObjectPtr<c2dActiveTile> activeTile;
};

// ---- one occupied cell, owned by its layer --------------------------------------

struct cTileCell {
  cTileCell() = default;
  ~cTileCell();
  cTileCell(const cTileCell&) = delete;
  cTileCell& operator=(const cTileCell&) = delete;

  U32 lastCollisionTick = 0;
  cRootTileNode* tileNode = nullptr;  // the cell holds one of its references
  c2dPhysics* physics = nullptr;      // owned
  U8 collisionActive = 0;
  U8 flipX = 0;
  U8 flipY = 0;
  U8 scriptActioned = 0;
  StringTableEntry script = nullptr;      // the empty string: none
  StringTableEntry customData = nullptr;  // the empty string: none
};

class c2dTileLayer : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  // Cell counts at or above this cannot be allocated.
  static constexpr U64 MaxCellCount = U64(1) << 30;
  static constexpr U32 MaxPolygonEdges = 64;

  c2dTileLayer();
  explicit c2dTileLayer(c2dTileMap* owner);
  ~c2dTileLayer() override;
  DECLARE_CONOBJECT(c2dTileLayer);

  bool onAdd() override;
  void onRemove() override;
  // A tile layer cannot be flipped as a whole.
  void setFlip(bool, bool) override {}

  // ---- drawing and its tick motion (c2dTileLayerRender.cpp) --------------------------
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;
  void integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void interpolateTick(F32 delta) override;
  // The first drawing of a cell with a script queues this; the layer raises
  // "onTileScript" on its map once its drawing is over.
  struct TileScriptCall {
    U32 x, y;
    StringTableEntry script;
  };

  // ---- the grid ------------------------------------------------------------------
  // Installs an all-empty grid (cells already there are freed first); the
  // cell count, or 0 when the grid cannot be allocated (nothing changed).
  U32 createLayer(U32 countX, U32 countY, F32 sizeX, F32 sizeY);
  void destroyTiles();
  void clearLayer();
  void resizeLayer(U32 newX, U32 newY);
  void resetLayer();

  // ---- cells -----------------------------------------------------------------------
  // False when the position is invalid; else the cell (null when empty).
  bool getTile(U32 x, U32 y, cTileCell*& cell) const;
  void placeTile(U32 x, U32 y, cRootTileNode* node);
  void clearTile(U32 x, U32 y);
  bool setStaticTile(U32 x, U32 y, const char* imageMapName, U32 frame);
  bool setAnimatedTile(U32 x, U32 y, const char* animationName, bool unique);
  // The new tile's object id, or 0.
  S32 setActiveTile(U32 x, U32 y, const char* className, const char* datablockName);

  bool setTileScript(U32 x, U32 y, const char* script);
  bool setTileCustomData(U32 x, U32 y, const char* data);
  bool setTileFlip(U32 x, U32 y, bool flipX, bool flipY);
  bool setTileCollisionActive(U32 x, U32 y, bool active);
  bool setTileCollisionPolyPrimitive(U32 x, U32 y, U32 edgeCount);
  bool setTileCollisionPolyCustom(U32 x, U32 y, U32 count, const Point2F* points);
  bool setTileCollisionScale(U32 x, U32 y, const Point2F& scale);

  StringTableEntry getTileScript(U32 x, U32 y) const;
  StringTableEntry getTileCustomData(U32 x, U32 y) const;
  bool getTileScriptActioned(U32 x, U32 y) const;
  bool getTileFlip(U32 x, U32 y, bool& flipX, bool& flipY) const;
  // The node kind, or NoNode (3) when the position is invalid or empty.
  S32 getTileTypeId(U32 x, U32 y) const;

  // ---- layer settings -------------------------------------------------------------
  void updateTilePhysicsSize();
  void setTileSize(F32 sizeX, F32 sizeY);
  void setWrap(bool wrapX, bool wrapY) {
    mWrapX = wrapX;
    mWrapY = wrapY;
  }
  void setPanPosition(F32 x, F32 y);
  void setAutoPan(F32 x, F32 y) { mAutoPan.set(x, y); }
  void setAutoPanPolar(F32 angle, F32 speed);
  void setGridActive(bool on) { mGridActive = on; }
  void setScriptIconActive(bool on) { mScriptIconActive = on; }
  void setCustomIconActive(bool on) { mCustomIconActive = on; }
  void setCursorIconActive(bool on, F32 period);
  void setCursorPosition(S32 x, S32 y);
  void setTileIcons(const char* imageMapName);

  // ---- picking, collision outlines and cell collisions (c2dTilePick.cpp,
  // c2dTileLayerCollision.cpp) ------------------------------------------------------
  // The cell under a world point, when the point lies on a cell of the layer.
  bool pickTile(const Point2F& worldPoint, Point2I& cell);
  // A layer-space point (-1..+1 across the grid) in the space of cell (x, y).
  Point2F layerToTilePoint(const Point2F& point, U32 x, U32 y) const;
  // Spreads an outline in layer space over the cells it covers.
  void setCollisionPolyCustom(U32 count, const Point2F* points) override;
  // The same for one cell: false when the outline misses it.
  bool clipTileCollisionPoly(U32 x, U32 y, U32 count, const Point2F* points);
  // The bodies of the collision-active cells under the area, each placed at its cell.
  const Vector<c2dPhysics*>& getCollisionAreaList(const RectF& area) override;
  // A layer only receives collisions: it never starts a check of its own.
  bool checkCollisions(F32, c2dCollisionStatus& status, c2dDebugStats&) override;

  // ---- accessors ---------------------------------------------------------------------
  U32 getTileCountX() const { return mTileCountX; }
  U32 getTileCountY() const { return mTileCountY; }
  F32 getTileSizeX() const { return mTileSizeX; }
  F32 getTileSizeY() const { return mTileSizeY; }
  bool hasGrid() const { return mTiles != nullptr; }
  // The map whose node database the cells use (none after it is deleted).
  c2dTileMap* getTileMap() const;
  void setTileMap(c2dTileMap* map);
  // Whether the layer is in its map's list: only then may cells change.
  bool isInTileMap() const;
  bool getWrapX() const { return mWrapX; }
  bool getWrapY() const { return mWrapY; }
  const Point2F& getPanPosition() const { return mPanPosition; }
  const Point2F& getAutoPan() const { return mAutoPan; }
  const Point2F& getRenderPanPosition() const { return mRenderPanPosition; }
  bool getGridActive() const { return mGridActive; }
  bool getScriptIconActive() const { return mScriptIconActive; }
  F32 getCursorBlinkTimer() const { return mCursorBlinkTimer; }
  bool getCursorShown() const { return mCursorShown; }
  const Point2I& getCursorPosition() const { return mCursorPosition; }
  c2dImageMapDatablock* getTileIcons() const { return mTileIcons.get(); }

 private:
  bool isValidPosition(U32 x, U32 y) const { return mTiles && x < mTileCountX && y < mTileCountY; }
  cTileCell*& cellAt(U32 x, U32 y) const { return mTiles[x + y * mTileCountX]; }
  // Releases the cell's node, deletes the cell and empties its element.
  void freeCell(cTileCell*& cell);
  // The checks the cell setters share: the cell, or null after a warning.
  cTileCell* settableCell(const char* operation, U32 x, U32 y) const;
  // The settings a replaced tile keeps.
  struct KeptSettings;
  void keepSettings(U32 x, U32 y, KeptSettings& kept) const;
  void applySettings(U32 x, U32 y, const KeptSettings& kept);
  // The shared start of the three tile setters: false after a warning.
  bool beginTileChange(const char* operation, U32 x, U32 y, KeptSettings& kept);

  U32 mTileCountX = 0;
  U32 mTileCountY = 0;
  F32 mTileSizeX = 0.0f;
  F32 mTileSizeY = 0.0f;
  cTileCell** mTiles = nullptr;
  SimObjectPtr<SimObject> mTileMap;
  bool mWrapX = false;
  bool mWrapY = false;
  Point2F mPanPosition;
  Point2F mAutoPan;
  Point2F mPreTickPanPosition;
  Point2F mPostTickPanPosition;
  Point2F mRenderPanPosition;
  bool mGridActive = false;
  bool mScriptIconActive = false;
  bool mCustomIconActive = false;
  bool mCursorIconActive = false;
  F32 mCursorBlinkPeriod = 0.25f;
  F32 mCursorBlinkTimer = 0.0f;
  bool mCursorShown = true;
  Point2I mCursorPosition;
  c2dImageMapRef mTileIcons;
  Vector<c2dPhysics*> mDebugCollisionList;

  // ---- records, layer files and "LayerFile" (c2dTileStream.cpp) --------------------
 public:
  static void initPersistFields();
  void copyTo(SimObject* object) override;
  // The "2DTL" record after the layer's scene-object record.
  bool saveStream(Stream& stream, U32 saveKey, U32 referenceId) override;
  bool loadStream(Stream& stream, c2dSceneGraph* sceneGraph, c2dLoadedObjects& loadedObjects, bool copy) override;
  bool readRecordV2(Stream& stream, const c2dRecordLoad& load);
  bool readRecordV3(Stream& stream, const c2dRecordLoad& load);
  bool writeRecordV3(Stream& stream, U32 saveKey);
  // Tile layer files: one layer record and nothing else.
  bool loadTileLayer(const char* path);
  bool saveTileLayer(const char* path);
  // The "LayerFile" setter: true when the console is to store the value.
  bool setLayerFile(const char* value);
  StringTableEntry getLayerFile() const { return mLayerFile ? mLayerFile : StringTable->EmptyString; }

 private:
  bool readRecordBody(Stream& stream, const c2dRecordLoad& load, S32 version);
  // Reduces the layer to one empty cell in `map` and loads the file into it.
  void loadLayerFileInto(c2dTileMap* map, const char* path);

  StringTableEntry mLayerFile = nullptr;
  c2dRecordKey mLayerRecordKey;
  // ---- drawing (c2dTileLayerRender.cpp) --------------------------------------------------
  struct CellDraw;
  bool drawableGrid() const;
  U32 drawingDebugMask() const;
  void beginDrawing();
  void renderAxisAligned(CellDraw& draw, c2dSceneWindow* window);
  void renderWholeGrid();
  void renderRotated(CellDraw& draw);
  void drawCell(CellDraw& draw, cTileCell* cell, U32 wrappedX, U32 wrappedY, const Point2F quad[4]);
  void drawCursor(CellDraw& draw, const Point2F quad[4]);
  void drawCollisionList(CellDraw& draw);
  // Raises the queued "onTileScript" calls; may delete this layer.
  void raiseTileScripts(Vector<TileScriptCall>& calls);
};
