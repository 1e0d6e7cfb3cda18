#pragma once
// Several scene objects treated as one. A set does not own its members and
// may hold other sets and groups; every set-wide operation acts on its
// flattened scene objects about the centre of a cached bounding area. A
// group is a set with exclusive membership that may belong to a scene graph.
#include <vector>

#include "console/simSet.h"
#include "math/mPoint.h"

class c2dSceneObject;
class c2dSceneGraph;
class c2dSceneObjectGroup;

class c2dSceneObjectSet : public SimSet {
  typedef SimSet Parent;

 public:
  explicit c2dSceneObjectSet(U8 linkMask = 0) : SimSet(linkMask) {}
  DECLARE_CONOBJECT(c2dSceneObjectSet);

  void addObject(SimObject* object) override;
  void removeObject(SimObject* object) override;

  // Every scene object in the set, nested sets and groups replaced by their
  // own members in place. Each set is walked once, so sets that hold each
  // other end the walk.
  void collectObjects(std::vector<c2dSceneObject*>& out);
  void updateArea();

  void setPosition(const Point2F& position);
  // Refused with a warning when the cached area has no width or height.
  void setSize(const Point2F& size);
  void setRotation(F32 degrees);
  void rotate(F32 radians);
  void flipX();
  void flipY();
  void setGraphGroup(S32 group);
  void setLayer(S32 layer);
  S32 getGraphGroup();
  S32 getLayer();
  F32 getRotation() const;

  Point2F getCentre() const { return mAreaMin + mAreaSize * 0.5f; }
  const Point2F& getAreaMin() const { return mAreaMin; }
  const Point2F& getAreaSize() const { return mAreaSize; }
  bool getFlipX() const { return mFlipX; }
  bool getFlipY() const { return mFlipY; }

 private:
  void collectInto(std::vector<c2dSceneObject*>& out, std::vector<c2dSceneObjectSet*>& visited);

  Point2F mAreaMin;
  Point2F mAreaSize;
  F32 mRotation = 0.0f;
  bool mFlipX = false;
  bool mFlipY = false;
  S32 mGraphGroup = 0;
  S32 mLayer = 0;
};

class c2dSceneObjectGroup : public c2dSceneObjectSet {
  typedef c2dSceneObjectSet Parent;

 public:
  c2dSceneObjectGroup();
  DECLARE_CONOBJECT(c2dSceneObjectGroup);

  bool onAdd() override;
  void onRemove() override;
  void onDeleteNotify(SimObject* object) override;
  void write(Stream& stream, U32 tabStop, U32 flags = 0) override;
  void addObject(SimObject* object) override;
  void removeObject(SimObject* object) override;

  // A member equal to the object, or a member group that contains it.
  bool containsObject(const SimObject* object) const;

  c2dSceneGraph* getSceneGraph() const;
  void setSceneGraph(c2dSceneGraph* scene);
  c2dSceneObjectGroup* getParentGroup() const;
  void setParentGroup(c2dSceneObjectGroup* group);

  // The group and scene graph of a scene object or a group; none for any
  // other object.
  static c2dSceneObjectGroup* getObjectGroup(SimObject* object);
  static c2dSceneGraph* getObjectSceneGraph(SimObject* object);
  static void setObjectGroup(SimObject* object, c2dSceneObjectGroup* group);

 private:
  // Safe references: a scene graph or parent deleted first leaves none.
  SimObjectPtr<SimObject> mSceneGraph;
  SimObjectPtr<SimObject> mParentGroup;
};
