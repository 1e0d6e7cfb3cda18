#pragma once
// One A* path over a path grid: the search across the grid's cells, the
// nodes of the route found (start point first, end cell's centre last), and
// positions and headings along it by travelled distance, in world space that
// follows the grid wherever it is.
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneObject.h"

class pathGrid2d;

// A node in the grid's local -1..+1 space.
struct pathNode {
  F32 x = 0.0f;
  F32 y = 0.0f;
  F32 angle = 0.0f;   // heading to the next node (the last: into it), degrees
  F32 length = 0.0f;  // world distance to the next node, 0 for the last
};

// The open list: a binary min-heap on totalCost in entries 1..count. An
// entry never passes a parent with an equal total, and equal children give
// the left one, so the order of equal entries is fixed.
class pathOpenList {
 public:
  struct Entry {
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 totalCost = 0.0f;
  };
  static constexpr U32 ReservedEntries = 1024;

  pathOpenList() { mEntries.resize(1 + ReservedEntries); }
  // Storage is kept.
  void clear() { mCount = 0; }
  bool empty() const { return mCount == 0; }
  U32 size() const { return mCount; }
  size_t capacity() const { return mEntries.size(); }
  const Entry& top() const { return mEntries[1]; }
  void push(F32 x, F32 y, F32 totalCost);
  void pop();

 private:
  // +1 when a comes first.
  static S32 compare(const Entry& a, const Entry& b) {
    return a.totalCost < b.totalCost ? 1 : (a.totalCost == b.totalCost ? 0 : -1);
  }
  std::vector<Entry> mEntries;
  U32 mCount = 0;
};

class pathAStar2d : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  static constexpr F32 DiagonalCost = 1.414214f;

  pathAStar2d();
  explicit pathAStar2d(pathGrid2d* grid);
  ~pathAStar2d() override;
  DECLARE_CONOBJECT(pathAStar2d);

  bool calculate(const Point2F& start, const Point2F& end, bool cutCorners, bool simplify);
  bool clear();

  // The node and the fraction of its step at distance d; false (after a
  // warning) when d is past the end.
  bool getCurrentNode(F32 d, U32& node, F32& fraction) const;
  Point2F linearWorld(F32 d) const;
  Point2F splineWorld(F32 d) const;
  F32 linearAngle(F32 d) const;
  F32 splineAngle(F32 d) const;
  Point2F nodeWorld(U32 index) const;
  std::string getPathCoordsList() const;

  U32 getSteps() const { return mSteps; }
  F32 getDistance() const { return mDistance; }
  U32 getNodeCount() const { return mNodes.size(); }
  const pathNode& getNode(U32 index) const { return mNodes[index]; }
  pathGrid2d* getGrid() const;
  bool getNoDiagonal() const { return mNoDiagonal; }
  const pathOpenList& getOpenList() const { return mOpenList; }

  // Heading from a to b in degrees, 0 up the screen (-y), 90 along +x.
  static F32 heading(const Point2F& a, const Point2F& b);

 private:
  void emptyPath();
  // The world position of a point in the grid's local space.
  Point2F toWorld(F32 localX, F32 localY) const;
  // Nodes from the end cell back to the start; then the merge.
  void buildNodes(const Point2F& start, S32 startX, S32 startY, S32 endX, S32 endY, bool simplify);
  void mergeNodes();
  Point2F positionAt(F32 d, bool spline) const;
  F32 angleAt(F32 d, bool spline) const;

  U32 mSteps = 0;
  F32 mDistance = 0.0f;
  SimObjectPtr<SimObject> mGrid;
  Vector<pathNode> mNodes;
  pathOpenList mOpenList;
  bool mNoDiagonal = false;
};
