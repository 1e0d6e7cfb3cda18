#pragma once
// A walkability grid laid over one tile layer: one cell per tile, its weight
// read from the tile's custom data ("0".."9" extra cost, "10" blocked). The
// grid makes, keeps and deletes the A* paths searched over it, and can show
// their steps as small arrows mounted on itself.
#include <vector>

#include "C2D/scene/c2dSceneObject.h"

class c2dShapeVector;
class c2dTileLayer;
class pathAStar2d;
struct pathNode;

// The search state of one cell; the A* search keeps it in place. Kept to 16
// bytes: a grid holds one for every tile of its layer.
struct pathGridCell {
  F32 costSoFar = 0.0f;
  F32 estimate = 0.0f;
  S16 parentX = -1;  // -1, -1: not reached
  S16 parentY = -1;
  U8 unvisited = 1;  // 0 once the search has closed the cell
  U8 walkable = 1;
  U8 weight = 0;  // extra cost of entering, 0..9
  F32 totalCost() const { return costSoFar + estimate; }
};
static_assert(sizeof(pathGridCell) == 16);

class pathGrid2d : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  // Weight codes: 0 free, 1..9 extra cost, 10 blocked.
  static constexpr S32 BlockedCode = 10;
  // The largest grid: cells a side (a parent is kept in 16 bits) and in all.
  static constexpr U32 MaxCellsPerSide = 32767;
  static constexpr U64 MaxCellCount = U64(1) << 24;

  pathGrid2d();
  explicit pathGrid2d(c2dTileLayer* layer);
  ~pathGrid2d() override;
  DECLARE_CONOBJECT(pathGrid2d);

  void onRemove() override;
  // Paths and arrows deleted by others (a script, clearScene, the scene)
  // leave the lists here.
  void onDeleteNotify(SimObject* object) override;

  bool setTileLayer(c2dTileLayer* layer);
  void resetCells();
  void loadCellWeight(U32 x, U32 y);
  void setCellWeight(S32 x, S32 y, S32 code);

  // The new path's id, or 0 when its calculation failed.
  S32 createPath(const Point2F& start, const Point2F& end, bool cutCorners, bool simplify);
  bool deletePath(U32 index);
  bool deletePathId(S32 id);
  void deleteAllPaths();
  U32 getPathCount() const { return mPaths.size(); }
  S32 getPath(U32 index) const;
  pathAStar2d* getPathObject(U32 index) const { return index < mPaths.size() ? mPaths[index] : nullptr; }

  void createDebugArrow(const pathNode& node, F32 angle);
  void clearDebugArrows();
  U32 getDebugArrowCount() const { return mDebugArrows.size(); }
  c2dShapeVector* getDebugArrow(U32 index) const { return index < mDebugArrows.size() ? mDebugArrows[index] : nullptr; }

  void setDebugDraw(bool on);
  bool getDebugDraw() const { return mDebugDraw; }
  void setNoDiagonal(bool on) { mNoDiagonal = on; }
  bool getNoDiagonal() const { return mNoDiagonal; }

  // The layer, or none (never set, or deleted since).
  c2dTileLayer* getTileLayer() const;
  U32 getCellCountX() const { return mCellCountX; }
  U32 getCellCountY() const { return mCellCountY; }
  // Cell (x, y) is element x + y * cellCountX.
  pathGridCell* getCells() { return mCells.data(); }
  pathGridCell& cellAt(U32 x, U32 y) { return mCells[size_t(x) + size_t(y) * mCellCountX]; }

 private:
  void applyWeightCode(pathGridCell& cell, S32 code, bool fromCustomData);

  U32 mCellCountX = 0;
  U32 mCellCountY = 0;
  SimObjectPtr<SimObject> mTileLayer;
  // Only ever grows.
  std::vector<pathGridCell> mCells;
  Vector<pathAStar2d*> mPaths;
  Vector<c2dShapeVector*> mDebugArrows;
  bool mDebugDraw = false;
  bool mNoDiagonal = false;
};
