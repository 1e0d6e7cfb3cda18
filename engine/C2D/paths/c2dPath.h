#pragma once
// A closed loop of nodes that carries scene objects along it: in straight
// lines, on Bezier or Catmull-Rom curves, or under script control. Each
// attached object keeps its own start and end node, speed, direction, loop
// limit and follow mode. The path draws nothing but its debug overlay.
#include <memory>
#include <vector>

#include "C2D/scene/c2dSceneObject.h"

class c2dPath;

struct PathNode {
  F32 x = 0.0f, y = 0.0f;
  F32 rotation = 0.0f;  // degrees: the direction of the Bezier handle
  F32 weight = 0.0f;    // length of the Bezier handle
  F32 bezierLength = 0.0f;   // arc length to the next node on a BEZIER path
  F32 catmullLength = 0.0f;  // the same on a CATMULL path
  Point2F position() const { return Point2F(x, y); }
};

struct PathAttachment {
  c2dPath* path = nullptr;
  SimObjectPtr<c2dSceneObject> object;
  S32 objectId = 0;
  S32 source = 0;
  S32 destination = 0;
  S32 startNode = 0;
  S32 endNode = 0;  // -1: the last node
  F32 speed = 0.0f;
  S32 direction = 1;
  S32 currentDirection = 1;
  bool orient = false;
  S32 loopCounter = 0;
  S32 loops = 0;
  F32 segmentDistance = 0.0f;
  S32 followMode = 0;
  F32 rotationOffset = 0.0f;
  // Set when the attachment is let go while the tick walks the list.
  bool released = false;
};

class c2dPath : public c2dSceneObject {
  typedef c2dSceneObject Parent;

 public:
  enum PathType : S32 { LINEAR = 0, BEZIER = 1, CATMULL = 2, CUSTOM = 3 };
  enum FollowMode : S32 { WRAP = 0, REVERSE = 1, RESTART = 2 };
  static constexpr S32 LengthSteps = 1000;
  static constexpr F32 NodeMarkerSize = 2.0f;
  static constexpr F32 MinSize = 4.0f;

  c2dPath();
  ~c2dPath() override;
  DECLARE_CONOBJECT(c2dPath);
  static void initPersistFields();

  void onRemove() override;
  void onDeleteNotify(SimObject* object) override;
  void writeFields(Stream& stream, U32 tabStop) override;
  void resolveMountToID() override;
  void setPosition(const Point2F& position) override;
  void setSize(const Point2F& size) override;
  void preIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) override;
  void renderObject(const RectF& viewArea, const RectF& clipRect) override;

  // ---- nodes -----------------------------------------------------------------
  // Inserts before `index` when it names a node, else appends; the node count.
  S32 addNode(F32 x, F32 y, F32 rotation, F32 weight, S32 index);
  S32 removeNode(S32 index);
  // Lets every object go and removes every node.
  void clear();
  S32 getNodeCount() const { return S32(mNodes.size()); }
  const PathNode& getNode(S32 index) const { return mNodes[size_t(index)]; }

  // ---- attachments --------------------------------------------------------------
  void attachObject(c2dSceneObject* object, F32 speed, S32 direction, bool orient, S32 startNode, S32 endNode,
                    S32 followMode, S32 loops, bool sendToStart);
  void detachObject(c2dSceneObject* object);
  S32 getAttachedObjectCount() const { return S32(mAttachments.size()); }
  const PathAttachment& getAttachment(S32 index) const { return *mAttachments[size_t(index)]; }
  PathAttachment* findAttachment(const SimObject* object);
  // Back to the start node with the loop count and the direction reset.
  // False when the path is gone (a target callback of the placed object).
  bool resetAttachment(PathAttachment& attachment);
  void setStartNode(c2dSceneObject* object, S32 node);
  void setEndNode(c2dSceneObject* object, S32 node);
  void setSpeed(c2dSceneObject* object, F32 speed, bool reset);
  void setMoveForward(c2dSceneObject* object, bool forward, bool reset);
  void setOrient(c2dSceneObject* object, bool orient, bool reset);
  void setRotationOffset(c2dSceneObject* object, F32 degrees, bool reset);
  void setLoops(c2dSceneObject* object, S32 loops, bool reset);
  void setFollowMode(c2dSceneObject* object, S32 mode, bool reset);

  S32 getPathType() const { return mPathType; }
  void setPathType(S32 type) { mPathType = type; }
  bool getFinished() const { return mFinished; }

  // The curve points of one segment (a to b, moving in direction d).
  Point2F bezierPoint(S32 a, S32 b, S32 d, F32 t) const;
  Point2F catmullPoint(S32 a, S32 b, S32 d, F32 t) const;

  static const EnumTable& pathTypeTable();
  static const EnumTable& followModeTable();
  // Values of names without regard to case; unknown names give 0.
  static S32 pathTypeOf(const char* name);
  static S32 followModeOf(const char* name);
  // The name of a follow mode, "" for a value outside the table.
  static const char* followModeName(S32 mode);

 private:
  friend struct c2dPathFields;
  S32 wrapIndex(S32 index) const;
  void computeLengths(S32 index);
  void recomputeAround(S32 b);
  void updateBounds();
  void validateAttachments();
  // One attachment's tick; false once the path itself is gone.
  bool stepAttachment(PathAttachment& attachment, F32 elapsed);
  void moveAttachment(PathAttachment& attachment, c2dSceneObject& object, F32 elapsed);
  // Lets an attachment go: deleted now, or kept until the tick's walk ends.
  void releaseAttachment(size_t index);
  void renderNodes();

  S32 mPathType = LINEAR;
  S32 mPathModeEnum = WRAP;
  bool mFinished = false;
  F32 mNodeMarkerSize = NodeMarkerSize;
  std::vector<std::unique_ptr<PathAttachment>> mAttachments;
  std::vector<PathNode> mNodes;
  // Attachments let go during a walk, freed when it ends.
  std::vector<std::unique_ptr<PathAttachment>> mReleased;
  U32 mWalkDepth = 0;
};
