// The path: nodes, arc lengths, attachments, the per-tick motion and the
// debug overlay.
#include "C2D/paths/c2dPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "qgl/glBinding.h"

// Keeps a closed ring of nodes and moves attached scene objects along it: in straight lines, along
// Bezier or Catmull-Rom curves, or through a script callback. Adding, removing or scaling nodes
// refreshes the segment lengths stored in them, which the curve motion divides by. In a tick,
// preIntegrate walks the attachments; stepAttachment decides whether the destination was reached
// and picks the next one, then moveAttachment does the moving. Callbacks on the way may delete an
// object or the path itself, so released attachments are parked in mReleased during a walk, and
// the steps check that path and attachment still stand before going on.
IMPLEMENT_CONOBJECT(c2dPath);

namespace {

constexpr F64 kDegreesPerRadian = 180.0 / 3.14159265358979323846;

const EnumTable::Enums kPathTypes[] = {
    {c2dPath::LINEAR, "LINEAR"},
    {c2dPath::BEZIER, "BEZIER"},
    {c2dPath::CATMULL, "CATMULL"},
    {c2dPath::CUSTOM, "CUSTOM"},
};
const EnumTable gPathTypeTable(kPathTypes);

const EnumTable::Enums kFollowModes[] = {
    {c2dPath::WRAP, "WRAP"},
    {c2dPath::REVERSE, "REVERSE"},
    {c2dPath::RESTART, "RESTART"},
};
const EnumTable gFollowModeTable(kFollowModes);

// Divides in F64 and narrows only the result.
F32 toRadians(F32 degrees) { return F32(F64(degrees) / kDegreesPerRadian); }

}  // namespace

const EnumTable& c2dPath::pathTypeTable() { return gPathTypeTable; }
const EnumTable& c2dPath::followModeTable() { return gFollowModeTable; }
// A null or unknown name falls back to LINEAR; followModeOf falls back to WRAP in the same way.
S32 c2dPath::pathTypeOf(const char* name) { return gPathTypeTable.valueOf(name ? name : "", LINEAR); }
S32 c2dPath::followModeOf(const char* name) { return gFollowModeTable.valueOf(name ? name : "", WRAP); }

c2dPath::c2dPath() = default;

// When the path dies in the middle of a walk, clear() parks the attachments in mReleased instead
// of freeing them, so that list is emptied after it.
c2dPath::~c2dPath() {
  clear();
  mReleased.clear();
}

void c2dPath::onRemove() {
  clear();
  Parent::onRemove();
}

// ---- nodes ---------------------------------------------------------------------

S32 c2dPath::wrapIndex(S32 index) const {
  // Handles one step off either end and is no modulo: with 4 nodes, 4 and 5 both give 0, and -1
  // and -2 both give 3. On an empty path the result is no valid index, so callers check for nodes
  // first.
  const S32 n = getNodeCount();
  if (index >= n) return 0;
  if (index < 0) return n - 1;
  return index;
}

// Cubic Bezier from node a to node b, with t from 0 to 1. Each node's handle is weight long and
// stands at a right angle to its rotation; d is the travel direction, 1 or -1.
Point2F c2dPath::bezierPoint(S32 a, S32 b, S32 d, F32 t) const {
  const S32 n = getNodeCount();
  const PathNode& na = mNodes[size_t(a)];
  const PathNode& nb = mNodes[size_t(b)];
  // The side of the handles alternates from segment to segment so that the curve runs smoothly
  // through a node. Going forward, segment 0 to 1 uses +90 at both ends and segment 1 to 2 uses
  // -90, so node 1 has its two handles opposite each other.
  const S32 s = (a % 2 == 0) ? d : -d;
  // With an odd node count the alternation does not close by itself. For 3 nodes, segment 2 to 0
  // has s = 1, the side node 0 already uses for leaving, so the arriving handle is turned to -90.
  const S32 s2 = (b == 0 && n % 2 == 1) ? -s : s;
  const F32 pa = toRadians(F32(s * 90) + na.rotation);
  const F32 pb = toRadians(F32(s2 * 90) + nb.rotation);
  const Point2F p0 = na.position(), p3 = nb.position();
  const Point2F c1(p0.x + na.weight * F32(std::cos(pa)), p0.y + na.weight * F32(std::sin(pa)));
  const Point2F c2(p3.x + nb.weight * F32(std::cos(pb)), p3.y + nb.weight * F32(std::sin(pb)));
  const F32 u = 1.0f - t;
  const F32 k0 = u * u * u, k1 = 3.0f * u * u * t, k2 = 3.0f * u * t * t, k3 = t * t * t;
  return Point2F(k0 * p0.x + k1 * c1.x + k2 * c2.x + k3 * p3.x, k0 * p0.y + k1 * c1.y + k2 * c2.y + k3 * p3.y);
}

// Catmull-Rom through a at t = 0 and b at t = 1. The outer two points are the neighbours in travel
// direction, wrapped round the ring: with 4 nodes, going 3 to 0 forward reads 2, 3, 0 and 1.
Point2F c2dPath::catmullPoint(S32 a, S32 b, S32 d, F32 t) const {
  const Point2F p0 = mNodes[size_t(wrapIndex(a - d))].position();
  const Point2F p1 = mNodes[size_t(a)].position();
  const Point2F p2 = mNodes[size_t(b)].position();
  const Point2F p3 = mNodes[size_t(wrapIndex(b + d))].position();
  const F32 t2 = t * t, t3 = t2 * t;
  auto axis = [&](F32 q0, F32 q1, F32 q2, F32 q3) {
    return 0.5f * (2.0f * q1 + (q2 - q0) * t + (2.0f * q0 - 5.0f * q1 + 4.0f * q2 - q3) * t2 +
                   (-q0 + 3.0f * q1 - 3.0f * q2 + q3) * t3);
  };
  return Point2F(axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y));
}

// Measures the segment from index to the next node as a sum of short chords, for both curve types
// at once, so a change of path type needs no new measuring. The result is stored in the segment's
// first node, in forward direction; moveAttachment relies on that.
void c2dPath::computeLengths(S32 index) {
  const S32 n = getNodeCount();
  if (index < 0 || index >= n) return;
  const S32 next = wrapIndex(index + 1);
  F32 bezier = 0.0f, catmull = 0.0f;
  Point2F lastB = mNodes[size_t(index)].position(), lastC = lastB;
  // The limit lies a little above 1 because t gathers rounding error over about a thousand
  // additions; a limit of exactly 1 could drop the last chord.
  for (F32 t = 0.0f; t < 1.001f; t += 0.001f) {
    const Point2F b = bezierPoint(index, next, 1, t);
    const Point2F c = catmullPoint(index, next, 1, t);
    bezier += (b - lastB).len();
    catmull += (c - lastC).len();
    lastB = b;
    lastC = c;
  }
  mNodes[size_t(index)].bezierLength = bezier;
  mNodes[size_t(index)].catmullLength = catmull;
}

// After a node was placed at (or removed from) index b: the lengths of the
// segments whose curves read that node.
void c2dPath::recomputeAround(S32 b) {
  const S32 n = getNodeCount();
  if (n == 0) return;
  // Removing index 4 of five nodes arrives here with b = 4 and n = 4: before is 3, whose segment
  // now closes to node 0.
  const S32 before = b == 0 ? n - 1 : b - 1;
  // The last node was removed: only the node before it leads somewhere new.
  if (b >= n) {
    computeLengths(before);
    return;
  }
  const S32 after = b + 1 >= n ? 0 : b + 1;
  const S32 after2 = after + 1 >= n ? 0 : after + 1;
  // Both lengths of b - 1, b and b + 1; the Catmull length of b + 2 only.
  computeLengths(before);
  computeLengths(b);
  computeLengths(after);
  // computeLengths writes both lengths, so the Bezier one is saved and put back. With three nodes
  // or fewer, after2 is a node measured just above, and the value put back is the fresh one.
  const F32 keep = mNodes[size_t(after2)].bezierLength;
  computeLengths(after2);
  mNodes[size_t(after2)].bezierLength = keep;
}

// Fits the object's box round the nodes: its centre becomes the position, its extent the size. An
// empty path keeps its old box.
void c2dPath::updateBounds() {
  const S32 n = getNodeCount();
  if (n == 0) return;
  F32 minX = mNodes[0].x, maxX = minX, minY = mNodes[0].y, maxY = minY;
  for (const PathNode& node : mNodes) {
    minX = std::min(minX, node.x);
    maxX = std::max(maxX, node.x);
    minY = std::min(minY, node.y);
    maxY = std::max(maxY, node.y);
  }
  Point2F size(10.0f, 10.0f);
  // MinSize keeps nodes that lie in one line from giving a box of no width or height. A single
  // node keeps the 10 by 10 box.
  if (n > 1) size.set(std::max(maxX - minX, MinSize), std::max(maxY - minY, MinSize));
  // A reached target's callback comes last: it may delete the path.
  holdBodyCallbacks();
  // The parent's versions are called on purpose: this class's own setSize and setPosition would
  // scale and shift the nodes the box was just taken from.
  Parent::setSize(size);
  Parent::setPosition(Point2F((minX + maxX) * 0.5f, (minY + maxY) * 0.5f));
  updateSpatialConfig(true);
  releaseBodyCallbacks();
}

// Inserts before index when it names an existing node and appends otherwise, so -1 or the current
// count both append. Returns the new node count.
S32 c2dPath::addNode(F32 x, F32 y, F32 rotation, F32 weight, S32 index) {
  PathNode node;
  node.x = x;
  node.y = y;
  node.rotation = rotation;
  node.weight = weight;
  S32 b = getNodeCount();
  if (index >= 0 && index < b) {
    mNodes.insert(mNodes.begin() + index, node);
    b = index;
  } else {
    mNodes.push_back(node);
  }
  recomputeAround(b);
  updateBounds();
  return getNodeCount();
}

// Returns the count left. An index out of range removes nothing, but the attachments are still
// validated. Taking the last node away detaches all objects through validateAttachments.
S32 c2dPath::removeNode(S32 index) {
  const bool exists = index >= 0 && index < getNodeCount();
  if (exists) mNodes.erase(mNodes.begin() + index);
  validateAttachments();
  const S32 n = getNodeCount();
  if (!exists || n == 0) return n;
  recomputeAround(index);
  updateBounds();
  return getNodeCount();
}

// Brings the stored indices back into range after a removal. An endNode of -1, which
// stepAttachment reads as the last node, turns into a fixed index here.
void c2dPath::validateAttachments() {
  const S32 n = getNodeCount();
  if (n == 0) {
    Con::warnf("c2dPath has no nodes. Detaching all objects.");
    clear();
    return;
  }
  for (std::unique_ptr<PathAttachment>& a : mAttachments) {
    if (a->startNode < 0 || a->startNode >= n) a->startNode = 0;
    if (a->endNode < 0 || a->endNode >= n) a->endNode = n - 1;
    if (a->source < 0 || a->source >= n) a->source = n - 1;
    if (a->destination < 0 || a->destination >= n) a->destination = n - 1;
  }
}

void c2dPath::setPosition(const Point2F& position) {
  // Taken before the parent moves the object, since the old position is gone afterwards. The
  // segment lengths stay valid because a shift does not change them.
  const Point2F delta = position - mPhysics.getPosition();
  for (PathNode& node : mNodes) {
    node.x += delta.x;
    node.y += delta.y;
  }
  // Last: a reached target's callback may delete the path.
  Parent::setPosition(position);
}

// Scales the nodes about the centre by the ratio of new to old size. With width 20 made 40 and
// centre x 10, a node at x 5 goes to 2 * (5 - 10) + 10 = 0.
void c2dPath::setSize(const Point2F& requested) {
  const Point2F size(std::max(requested.x, MinSize), std::max(requested.y, MinSize));
  const Point2F old = mPhysics.getSize();
  Parent::setSize(size);
  const Point2F now = mPhysics.getSize();
  const Point2F centre = mPhysics.getPosition();
  for (PathNode& node : mNodes) {
    // An old size of zero has no ratio, so that axis is left as it is.
    if (old.x > 0.0f) node.x = now.x / old.x * (node.x - centre.x) + centre.x;
    if (old.y > 0.0f) node.y = now.y / old.y * (node.y - centre.y) + centre.y;
  }
  // Scaling bends every curve differently, so no stored length can be kept. This samples both
  // curves of all segments and costs far more than a shift.
  for (S32 i = 0; i < getNodeCount(); ++i) computeLengths(i);
}

// ---- attachments ------------------------------------------------------------------

void c2dPath::clear() {
  // Detaches every object and stops it before dropping attachments and nodes.
  for (size_t i = mAttachments.size(); i-- > 0;) {
    PathAttachment& a = *mAttachments[i];
    if (c2dSceneObject* object = a.object) {
      clearNotify(object);
      object->setLinearVelocity(Point2F(0.0f, 0.0f));
      object->setAttachedToPath(nullptr);
    }
    a.released = true;
    // preIntegrate still holds raw pointers to the attachments during a walk. Parking them keeps
    // that memory valid until the walk ends; outside a walk they are freed with the vector.
    if (mWalkDepth) mReleased.push_back(std::move(mAttachments[i]));
  }
  mAttachments.clear();
  mNodes.clear();
}

// Does not keep the order of mAttachments, so an index held from before the call may name another
// attachment afterwards. During a walk the attachment outlives its removal in mReleased, where its
// released flag can still be read.
void c2dPath::releaseAttachment(size_t index) {
  mAttachments[index]->released = true;
  if (mWalkDepth) mReleased.push_back(std::move(mAttachments[index]));
  // The last attachment takes the freed place.
  if (index + 1 != mAttachments.size()) mAttachments[index] = std::move(mAttachments.back());
  mAttachments.pop_back();
}

PathAttachment* c2dPath::findAttachment(const SimObject* object) {
  // Without this test a null argument would match an attachment whose own object is gone.
  if (!object) return nullptr;
  for (std::unique_ptr<PathAttachment>& a : mAttachments)
    if (a->object == object) return a.get();
  return nullptr;
}

void c2dPath::attachObject(c2dSceneObject* object, F32 speed, S32 direction, bool orient, S32 startNode,
                           S32 endNode, S32 followMode, S32 loops, bool sendToStart) {
  if (!object) return;
  if (sendToStart && startNode >= 0 && startNode < getNodeCount()) {
    // The object's target callback may delete it or this path.
    SimObjectPtr<c2dPath> self(this);
    SimObjectPtr<c2dSceneObject> guard(object);
    object->setPosition(mNodes[size_t(startNode)].position());
    if (!self || !guard) return;
  }
  // The object first heads for startNode, which here is also the end, and arriving there in
  // REVERSE flips the direction. Flipping it once beforehand cancels that: a requested 1 is stored
  // as -1 and becomes 1 at the first arrival.
  if (startNode == endNode && followMode == REVERSE) direction = -direction;
  if (object->getAttachedToPath()) return;
  if (object == this) {
    Con::warnf("c2dPath::attachObject - Can't attach to self!");
    return;
  }
  object->setAttachedToPath(this);
  object->setConstantForce(Point2F(0.0f, 0.0f));
  object->setLinearVelocity(Point2F(0.0f, 0.0f));
  // Asks for onDeleteNotify when the object is deleted; detachObject and clear() take the request
  // back with clearNotify.
  deleteNotify(object);
  auto a = std::make_unique<PathAttachment>();
  a->path = this;
  a->object = object;
  a->objectId = S32(object->getId());
  // The start node is also the first destination, so the object travels to it if it was not placed
  // there.
  a->source = a->destination = a->startNode = startNode;
  a->endNode = endNode;
  a->speed = speed;
  a->direction = a->currentDirection = direction;
  a->orient = orient;
  a->loops = loops;
  a->followMode = followMode;
  mAttachments.push_back(std::move(a));
}

void c2dPath::detachObject(c2dSceneObject* object) {
  if (!object) return;
  for (size_t i = 0; i < mAttachments.size(); ++i) {
    if (mAttachments[i]->object != object) continue;
    object->setLinearVelocity(Point2F(0.0f, 0.0f));
    object->setAttachedToPath(nullptr);
    clearNotify(object);
    releaseAttachment(i);
    return;
  }
}

// Finds the attachment by the id stored at attaching, which needs no reference to the dying
// object. The object itself is not touched, unlike in detachObject.
void c2dPath::onDeleteNotify(SimObject* object) {
  const S32 id = S32(object->getId());
  for (size_t i = 0; i < mAttachments.size(); ++i)
    if (mAttachments[i]->objectId == id) {
      releaseAttachment(i);
      break;
    }
  Parent::onDeleteNotify(object);
}

// Puts the attachment back to its start and the object onto the start node. Returns false only
// when the path was deleted on the way; after the call the attachment may be gone too, so callers
// must not read it again.
bool c2dPath::resetAttachment(PathAttachment& a) {
  a.source = a.destination = a.startNode;
  a.currentDirection = a.direction;
  a.segmentDistance = 0.0f;
  a.loopCounter = 0;
  c2dSceneObject* object = a.object;
  if (!object || mNodes.empty()) return true;
  // Placed last: the object's target callbacks may delete it, or this path
  // and with it the attachment.
  const S32 start = a.startNode >= 0 && a.startNode < getNodeCount() ? a.startNode : 0;
  // Node and orient are copied because setPosition may run a callback that edits the nodes or
  // frees the attachment.
  const PathNode node = mNodes[size_t(start)];
  const bool orient = a.orient;
  SimObjectPtr<c2dPath> self(this);
  SimObjectPtr<c2dSceneObject> guard(object);
  object->setPosition(node.position());
  if (!self) return false;
  if (orient && guard) object->setRotation(node.rotation);
  return bool(self);
}

// Ignores an unattached object or an index out of range. Changing the start or end node restarts
// the journey, while the setters below leave that to their reset argument.
void c2dPath::setStartNode(c2dSceneObject* object, S32 node) {
  PathAttachment* a = findAttachment(object);
  if (!a || node < 0 || node >= getNodeCount()) return;
  a->startNode = node;
  resetAttachment(*a);
}

void c2dPath::setEndNode(c2dSceneObject* object, S32 node) {
  PathAttachment* a = findAttachment(object);
  if (!a || node < 0 || node >= getNodeCount()) return;
  a->endNode = node;
  resetAttachment(*a);
}

void c2dPath::setSpeed(c2dSceneObject* object, F32 speed, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    a->speed = speed;
    if (reset) resetAttachment(*a);
  }
}

void c2dPath::setMoveForward(c2dSceneObject* object, bool forward, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    // Motion follows currentDirection, so without a reset the object keeps its present direction
    // until resetAttachment copies the new one over.
    a->direction = forward ? 1 : -1;
    if (reset) resetAttachment(*a);
  }
}

void c2dPath::setOrient(c2dSceneObject* object, bool orient, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    a->orient = orient;
    if (reset) resetAttachment(*a);
  }
}

void c2dPath::setRotationOffset(c2dSceneObject* object, F32 degrees, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    a->rotationOffset = degrees;
    if (reset) resetAttachment(*a);
  }
}

void c2dPath::setLoops(c2dSceneObject* object, S32 loops, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    // The arrivals already counted stay unless reset: lowering loops to a number already passed
    // ends the journey at the next arrival at the end node.
    a->loops = loops;
    if (reset) resetAttachment(*a);
  }
}

void c2dPath::setFollowMode(c2dSceneObject* object, S32 mode, bool reset) {
  if (PathAttachment* a = findAttachment(object)) {
    a->followMode = mode;
    if (reset) resetAttachment(*a);
  }
}

// ---- the tick -------------------------------------------------------------------

void c2dPath::preIntegrate(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  Parent::preIntegrate(sceneTime, elapsed, stats);
  if (mAttachments.empty()) return;
  // Callbacks may detach, attach, delete objects or the path, or edit the
  // nodes: walk a copy, skip what was let go, leave new ones to the next tick.
  SimObjectPtr<c2dPath> self(this);
  std::vector<PathAttachment*> walk;
  walk.reserve(mAttachments.size());
  for (std::unique_ptr<PathAttachment>& a : mAttachments) walk.push_back(a.get());
  // A depth and not a flag, because a callback could start another walk inside this one; the
  // parked attachments are freed only when the outermost walk ends.
  ++mWalkDepth;
  for (PathAttachment* a : walk) {
    if (a->released) continue;
    // Leaving without lowering mWalkDepth is required here, since the member went with the path.
    if (!stepAttachment(*a, elapsed)) return;  // the path is gone, and with it the list
  }
  if (--mWalkDepth == 0) mReleased.clear();
}

// Handles arrival and then moves the object. Returns false only when the path itself was deleted;
// a detached or deleted object still gives true, so the walk goes on.
bool c2dPath::stepAttachment(PathAttachment& a, F32 elapsed) {
  if (getNodeCount() == 0) return true;
  c2dSceneObject* object = a.object;
  if (!object) return true;
  SimObjectPtr<c2dPath> self(this);
  a.source = wrapIndex(a.source);
  a.destination = wrapIndex(a.destination);
  const S32 id = a.objectId;
  char idText[16], nodeText[16];
  std::snprintf(idText, sizeof idText, "%d", id);
  // After a callback: whether this path and this attachment still stand.
  auto alive = [&]() { return bool(self) && !a.released && a.object; };

  const F32 distance = (mNodes[size_t(a.destination)].position() - object->getPhysics().getPosition()).len();
  // Arrival means that this tick's travel exceeds the straight distance left: at speed 100 and
  // 0.02 s the reach is 2, so an object 1.5 away has arrived. The comparison is strict, so a speed
  // of 0 never arrives.
  if (a.speed * elapsed > distance) {
    a.segmentDistance = 0.0f;
    const S32 n = getNodeCount();
    const S32 end = a.endNode == -1 ? n - 1 : a.endNode;
    if (a.destination == end) {
      ++a.loopCounter;
      // With loops of 0 or less the journey has no end. With 2, the second arrival at the end node
      // finishes it.
      if (a.loops > 0 && a.loopCounter >= a.loops) {
        // A finished object stops within reach of the node, so later ticks come here again.
        // mFinished keeps the callback from repeating until an ordinary arrival clears it.
        if (!mFinished) {
          std::snprintf(nodeText, sizeof nodeText, "%d", a.destination);
          Con::executef(this, 3, "onPathFinished", idText, nodeText);
          if (!self) return false;
        }
        mFinished = true;
        if (!alive() || getNodeCount() == 0) return true;
        a.destination = wrapIndex(a.destination);
        a.object->setLinearVelocity(Point2F(0.0f, 0.0f));
        return true;
      }
      switch (a.followMode) {
        case WRAP:
          a.source = a.destination;
          // May step off the ring, for example from 3 to 4 with 4 nodes; wrapIndex below turns
          // that into 0.
          a.destination += a.currentDirection;
          break;
        // Start and end change places so that the next turn happens at the other end. From 0 to 3,
        // arrival at 3 sets the destination to 2 and the end to 0. Each turn counts as a loop, so
        // a trip there and back uses up two.
        case REVERSE: {
          a.currentDirection = -a.currentDirection;
          a.source = a.destination;
          a.destination += a.currentDirection;
          const S32 start = a.startNode;
          a.startNode = a.endNode;
          a.endNode = start;
          break;
        }
        case RESTART: {
          const S32 start = a.startNode >= 0 && a.startNode < n ? a.startNode : 0;
          // A copy, because the callback behind setPosition may change mNodes before the rotation
          // is used.
          const PathNode node = mNodes[size_t(start)];
          a.source = a.startNode;
          a.destination = a.startNode + a.currentDirection;
          object->setPosition(node.position());
          if (!self) return false;
          if (!alive()) return true;
          if (a.orient) {
            object->setRotation(node.rotation);
            if (!self) return false;
            if (!alive()) return true;
          }
          break;
        }
        default:
          break;
      }
      mFinished = false;
      // By now source is the node just reached, or startNode after a RESTART. The last argument of
      // onReachNode tells an arrival at the end node (1) from one in between (0).
      std::snprintf(nodeText, sizeof nodeText, "%d", a.source);
      Con::executef(this, 4, "onReachNode", idText, nodeText, "1");
    } else {
      a.source = a.destination;
      a.destination += a.currentDirection;
      mFinished = false;
      std::snprintf(nodeText, sizeof nodeText, "%d", a.source);
      Con::executef(this, 4, "onReachNode", idText, nodeText, "0");
    }
    if (!self) return false;
    if (!alive() || getNodeCount() == 0) return true;
    // Wrapped only after the callback, which may have changed the node count; moveAttachment
    // indexes with both values unchecked.
    a.destination = wrapIndex(a.destination);
  }
  a.source = wrapIndex(a.source);
  moveAttachment(a, *a.object, elapsed);
  return bool(self);
}

// LINEAR only sets a velocity, the curves place the object directly, and CUSTOM leaves the motion
// to script. Both indices in the attachment must be in range.
void c2dPath::moveAttachment(PathAttachment& a, c2dSceneObject& object, F32 elapsed) {
  const PathNode& destination = mNodes[size_t(a.destination)];
  switch (mPathType) {
    case LINEAR: {
      const Point2F position = object.getPhysics().getPosition();
      Point2F v = destination.position() - position;
      // An object exactly on the node has no direction to normalize and gets a velocity of zero.
      if (v.len() > 0.0f) v.normalize();
      object.setLinearVelocity(v * a.speed);
      if (a.orient) {
        // Gives 0 for a destination towards negative y and 90 for one towards positive x; the
        // curve branch uses the same convention.
        const F64 angle = std::atan2(F64(position.x - destination.x), F64(position.y - destination.y));
        object.setRotation(F32(-angle * kDegreesPerRadian) - a.rotationOffset);
      }
      break;
    }
    case BEZIER:
    case CATMULL: {
      a.segmentDistance += a.speed * elapsed;
      // Lengths are stored with the first node of the forward segment. Going backward from 2 to 1,
      // the length of segment 1 to 2 is in node 1, the destination.
      const S32 lengthNode = a.currentDirection == 1 ? a.source : a.destination;
      // This reference and destination point into mNodes, which a callback may reallocate, so both
      // are used only before setPosition.
      const PathNode& stored = mNodes[size_t(lengthNode)];
      const F32 length = mPathType == BEZIER ? stored.bezierLength : stored.catmullLength;
      // A segment of no length is over at once.
      const F32 t = length > 0.0f ? std::min(a.segmentDistance / length, 1.0f) : 1.0f;
      const Point2F before = object.getPhysics().getPosition();
      Point2F after = mPathType == BEZIER ? bezierPoint(a.source, a.destination, a.currentDirection, t)
                                          : catmullPoint(a.source, a.destination, a.currentDirection, t);
      // The object's target callback may delete it, or this path.
      SimObjectPtr<c2dPath> self(this);
      SimObjectPtr<c2dSceneObject> guard(&object);
      object.setPosition(after);
      if (!self || !guard || a.released) return;
      // The BEZIER heading is taken from the place the object really has after setPosition;
      // CATMULL uses the computed point.
      if (mPathType == BEZIER) after = object.getPhysics().getPosition();
      if (a.orient) {
        const Point2F d = after - before;
        const F64 angle = std::atan2(F64(d.x), F64(d.y));
        object.setRotation(F32(180.0 - angle * kDegreesPerRadian) - a.rotationOffset);
      }
      break;
    }
    case CUSTOM: {
      char idText[16], sourceText[64], destinationText[64];
      std::snprintf(idText, sizeof idText, "%d", a.objectId);
      const PathNode& source = mNodes[size_t(a.source)];
      std::snprintf(sourceText, sizeof sourceText, "%f %f", source.x, source.y);
      std::snprintf(destinationText, sizeof destinationText, "%f %f", destination.x, destination.y);
      // The callback gets the object's id and both node positions as "x y" text. The path sets
      // neither position nor velocity in this mode.
      Con::executef(this, 4, "onUpdatePath", idText, sourceText, destinationText);
      break;
    }
    default:
      break;
  }
}

// ---- the debug overlay -------------------------------------------------------------

void c2dPath::renderObject(const RectF& viewArea, const RectF& clipRect) {
  // The overlay is switched on by this object's own mask or by the scene's. Drawing also needs a
  // current GL context.
  const U32 mask = mDebugMask | (mSceneGraph ? mSceneGraph->getDebugMask() : 0u);
  if ((mask & 2) && !mNodes.empty() && isGLContextCurrent()) {
    glDisable(GL_TEXTURE_2D);
    // The components 0, 255, 255 saturate to cyan.
    glColor3f(0.0f, 1.0f, 1.0f);
    renderNodes();
    // Colour and texturing are GL state that outlasts this block, so both are set back before the
    // parent draws.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
  }
  Parent::renderObject(viewArea, clipRect);
}

// Draws the ring and a square marker on each node. CUSTOM has no curve to draw and shows the
// markers only.
void c2dPath::renderNodes() {
  const S32 n = getNodeCount();
  glBegin(GL_LINES);
  if (mPathType == LINEAR) {
    for (S32 i = 1; i <= n; ++i) {
      const PathNode& a = mNodes[size_t(i - 1)];
      // The modulo closes the ring: with 4 nodes, i = 4 joins node 3 to node 0.
      const PathNode& b = mNodes[size_t(i % n)];
      glVertex2f(a.x, a.y);
      glVertex2f(b.x, b.y);
    }
  } else if (mPathType == BEZIER || mPathType == CATMULL) {
    for (S32 k = 0; k < n; ++k) {
      const S32 next = wrapIndex(k + 1);
      Point2F last = mNodes[size_t(k)].position();
      for (F32 t = 0.0f; t < 1.01f; t += 0.01f) {
        const Point2F p = mPathType == BEZIER ? bezierPoint(k, next, 1, t) : catmullPoint(k, next, 1, t);
        // GL_LINES takes vertices in pairs, so each chord repeats the end of the one before.
        glVertex2f(last.x, last.y);
        glVertex2f(p.x, p.y);
        last = p;
      }
    }
  }
  glEnd();
  const F32 h = mNodeMarkerSize;
  const Point2F corners[4] = {Point2F(-h, -h), Point2F(-h, h), Point2F(h, h), Point2F(h, -h)};
  for (const PathNode& node : mNodes) {
    const F64 r = F64(toRadians(node.rotation));
    // Only the Bezier curve is shaped by node rotation, so only its markers are turned; the others
    // use cosine 1 and sine 0.
    const F32 c = mPathType == BEZIER ? F32(std::cos(r)) : 1.0f;
    const F32 s = mPathType == BEZIER ? F32(std::sin(r)) : 0.0f;
    glBegin(GL_LINE_LOOP);
    for (const Point2F& p : corners) glVertex2f(node.x + p.x * c - p.y * s, node.y + p.x * s + p.y * c);
    glEnd();
  }
}

// ---- fields ------------------------------------------------------------------------

struct c2dPathFields {
  static bool pathType(ConsoleObject* o, const char* data) {
    static_cast<c2dPath*>(o)->mPathType = c2dPath::pathTypeOf(data);
    // The value is already stored, with an unknown name turned into LINEAR; returning false keeps
    // the console from writing the field itself.
    return false;
  }
};

void c2dPath::initPersistFields() {
  addProtectedField("pathType", TypeEnum, Offset(mPathType, c2dPath), &c2dPathFields::pathType,
                    &defaultProtectedGetFn, 1, &gPathTypeTable);
  addField("pathModeEnum", TypeEnum, Offset(mPathModeEnum, c2dPath), 1, &gFollowModeTable);
  Parent::initPersistFields();
}
