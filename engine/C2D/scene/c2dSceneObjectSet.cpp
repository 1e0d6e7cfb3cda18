/*
 * Moves, scales, turns and mirrors a collection of scene objects as if it were one body, and keeps
 * group membership in step with the objects' own references. A geometric operation flattens nested
 * sets into a list of safe references and works out new poses from the centre of the cached area,
 * so that area has to be current before it starts. Groups add a two-way link: the group's list and
 * the object's group reference must change together, and a newly added object is also brought into
 * the group's scene graph.
 */
#include "C2D/scene/c2dSceneObjectSet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// Registers both classes with the console, so that they can be created by class name.
IMPLEMENT_CONOBJECT(c2dSceneObjectSet);
IMPLEMENT_CONOBJECT(c2dSceneObjectGroup);

namespace {

// Tolerance in degrees within which setSize() takes a rotation as a quarter turn.
constexpr F32 kSetTol = c2dPhysics::Tolerance;

// Member setters raise callbacks (a position target reached) that may
// delete members or the set itself: every walk holds safe references.
typedef std::vector<SimObjectPtr<c2dSceneObject>> GuardedMembers;

// The list is a snapshot: members added or removed by a callback do not disturb the walk, and a
// member deleted meanwhile reads as null. Callers test each entry before use, and again after each
// setter that can raise a callback.
GuardedMembers guardedMembers(c2dSceneObjectSet* set) {
  std::vector<c2dSceneObject*> members;
  set->collectObjects(members);
  return GuardedMembers(members.begin(), members.end());
}

// An unnamed object is reported by its id, so a warning still tells which set it means.
const char* setMemberName(SimObject* object) {
  const char* name = object->getName();
  return name && *name ? name : object->getIdString();
}

}  // namespace

//-----------------------------------------------------------------------------
// The scene object's group reference

c2dSceneObjectGroup* c2dSceneObject::getSceneObjectGroup() const {
  // The cast is unchecked. It holds because the setter below accepts nothing but groups.
  return static_cast<c2dSceneObjectGroup*>(mSceneObjectGroup.getObject());
}

// Changes the object's side of the link alone. The group's list is changed by addObject() and
// removeObject(), which call this through setObjectGroup().
void c2dSceneObject::setSceneObjectGroup(c2dSceneObjectGroup* group) { mSceneObjectGroup = group; }

//-----------------------------------------------------------------------------
// Set

void c2dSceneObjectSet::addObject(SimObject* object) {
  // The base class changes the list first, because updateArea() measures whatever the list then
  // holds. The rotation restarts at zero: the new collection's present pose becomes the one
  // setRotation() counts from.
  Parent::addObject(object);
  mRotation = 0.0f;
  updateArea();
}

void c2dSceneObjectSet::removeObject(SimObject* object) {
  Parent::removeObject(object);
  mRotation = 0.0f;
  updateArea();
}

void c2dSceneObjectSet::collectObjects(std::vector<c2dSceneObject*>& out) {
  // Earlier contents of the list are dropped, so a caller may reuse one vector.
  out.clear();
  std::vector<c2dSceneObjectSet*> visited;
  collectInto(out, visited);
}

void c2dSceneObjectSet::collectInto(std::vector<c2dSceneObject*>& out, std::vector<c2dSceneObjectSet*>& visited) {
  // A set that holds itself through others would recurse without end. With A holding B and B
  // holding A, the second visit to A returns here and adds nothing.
  if (std::find(visited.begin(), visited.end(), this) != visited.end()) return;
  visited.push_back(this);
  for (SimObject* member : objectList) {
    if (auto* object = dynamic_cast<c2dSceneObject*>(member))
      out.push_back(object);
    else if (auto* set = dynamic_cast<c2dSceneObjectSet*>(member))
      set->collectInto(out, visited);
  }
}

// Takes the smallest upright rectangle around the members' world clip rectangles. Rectangles from
// (0,0) to (10,10) and from (20,5) to (30,25) give a minimum of (0,0) and a size of (30,25), hence
// a centre of (15,12.5). An empty set gets a zero area at the origin.
void c2dSceneObjectSet::updateArea() {
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  if (members.empty()) {
    mAreaMin.set(0.0f, 0.0f);
    mAreaSize.set(0.0f, 0.0f);
    return;
  }
  const RectF& first = members[0]->getWorldClipRectangle();
  Point2F lo = first.point;
  Point2F hi = first.point + first.extent;
  for (size_t i = 1; i < members.size(); ++i) {
    const RectF& area = members[i]->getWorldClipRectangle();
    const Point2F a = area.point, b = area.point + area.extent;
    lo.set(std::min(lo.x, a.x), std::min(lo.y, a.y));
    hi.set(std::max(hi.x, b.x), std::max(hi.y, b.y));
  }
  mAreaMin = lo;
  mAreaSize = hi - lo;
}

// The position is that of the area's centre, and members keep their offsets from it. With the
// centre at (10,0) and a member at (15,0), moving the set to (100,0) puts that member at (105,0).
void c2dSceneObjectSet::setPosition(const Point2F& position) {
  SimObjectPtr<c2dSceneObjectSet> self(this);
  const Point2F centre = getCentre();
  for (SimObjectPtr<c2dSceneObject>& member : guardedMembers(this)) {
    if (!member) continue;
    member->setPosition(position + (member->getPhysics().getPosition() - centre));
    if (member) member->updateSpatialConfig(true);
    // The set itself may have been deleted by a callback. No field may be touched after that,
    // which also rules out the updateArea() below.
    if (!self) return;
  }
  updateArea();
}

// Works in two passes. The first stores each offset as a fraction of the old area, gathers the
// members at the centre and scales them there; the second spreads them out again by those
// fractions of the new size. An offset of 50 in an area 200 wide is kept as 0.25 and becomes 100
// at a width of 400.
void c2dSceneObjectSet::setSize(const Point2F& size) {
  GuardedMembers members = guardedMembers(this);
  if (members.empty()) return;
  // Copied by value, since updateArea() overwrites the cached size before the work is done.
  const Point2F old = mAreaSize;
  // Members in no scene graph, or of no extent, leave nothing to scale by.
  if (!(old.x > 0.0f) || !(old.y > 0.0f)) {
    Con::warnf("c2dSceneObjectSet::setSize() - Set '%s' has no area to scale (%f x %f); nothing changed.",
               setMemberName(this), old.x, old.y);
    return;
  }
  SimObjectPtr<c2dSceneObjectSet> self(this);
  const Point2F centre = getCentre();
  // Runs parallel to the member list, so an entry whose member has gone stays unused and the other
  // indices still match.
  std::vector<Point2F> offsets(members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    c2dSceneObject* member = members[i];
    if (!member) continue;
    const Point2F& memberSize = member->getPhysics().getSize();
    const F32 rotation = member->getPhysics().getRotation();
    Point2F scaled(size.x * memberSize.x / old.x, size.y * memberSize.y / old.y);
    // A member on its side has its own width along the set's height, so the two ratios change
    // places. Scaling a 200x100 set to 400x100 turns an upright 20x10 member into 40x10, but one
    // at 90 degrees into 20x20.
    if (std::fabs(rotation - 90.0f) < kSetTol || std::fabs(rotation - 270.0f) < kSetTol)
      scaled.set(size.y * memberSize.x / old.y, size.x * memberSize.y / old.x);
    const Point2F offset = member->getPhysics().getPosition() - centre;
    offsets[i].set(offset.x / old.x, offset.y / old.y);
    member->setPosition(centre);
    if (!members[i]) continue;
    member->setSize(scaled);
    member->updateSpatialConfig(true);
    if (!self) return;
  }
  updateArea();
  // The centre is measured afresh from the scaled, gathered members, and the offsets are applied
  // around that point.
  const Point2F moved = getCentre();
  for (size_t i = 0; i < members.size(); ++i) {
    c2dSceneObject* member = members[i];
    if (!member) continue;
    member->setPosition(moved + Point2F(offsets[i].x * size.x, offsets[i].y * size.y));
    if (members[i]) member->updateSpatialConfig(true);
    if (!self) return;
  }
  updateArea();
}

// Turns by the difference from the rotation reached so far, so the same angle given twice turns
// the set once: from 30 to 90 degrees is a turn of 60, then of 0.
void c2dSceneObjectSet::setRotation(F32 degrees) { rotate((degrees - mRotation) * F32(M_PI) / 180.0f); }

void c2dSceneObjectSet::rotate(F32 radians) {
  SimObjectPtr<c2dSceneObjectSet> self(this);
  // Read once before the walk, so that all members turn about the same point.
  const Point2F centre = getCentre();
  const F32 degrees = radians * 180.0f / F32(M_PI);
  for (SimObjectPtr<c2dSceneObject>& member : guardedMembers(this)) {
    if (!member) continue;
    // The angle is measured from +y towards +x, so a positive turn is
    // clockwise on screen like an object's own rotation.
    const Point2F d = member->getPhysics().getPosition() - centre;
    const F32 r = d.len();
    // For a member 10 below the centre, at offset (0,10), phi is 0. A quarter turn places it at
    // (10 sin(-90), 10 cos(-90)), which is (-10,0), to the left of the centre.
    const F32 phi = std::atan2(d.x, d.y);
    member->setPosition(centre + Point2F(r * std::sin(phi - radians), r * std::cos(phi - radians)));
    if (member) member->setRotation(member->getPhysics().getRotation() + degrees);
    if (member) member->updateSpatialConfig(true);
    if (!self) return;
  }
  // The sum is not wrapped: four quarter turns leave 360, not 0.
  mRotation += degrees;
  updateArea();
}

// Mirrors each member in place and also moves it across the vertical line through the centre. With
// the line at 10, a member at 14 goes to 6. Doing this twice restores the arrangement.
void c2dSceneObjectSet::flipX() {
  SimObjectPtr<c2dSceneObjectSet> self(this);
  const F32 cx = getCentre().x;
  for (SimObjectPtr<c2dSceneObject>& member : guardedMembers(this)) {
    if (!member) continue;
    member->setFlip(!member->getFlipX(), member->getFlipY());
    const Point2F& p = member->getPhysics().getPosition();
    member->setPosition(Point2F(2.0f * cx - p.x, p.y));
    if (member) member->updateSpatialConfig(true);
    if (!self) return;
  }
  mFlipX = !mFlipX;
}

// The same mirroring across the horizontal line through the centre; x stays as it is.
void c2dSceneObjectSet::flipY() {
  SimObjectPtr<c2dSceneObjectSet> self(this);
  const F32 cy = getCentre().y;
  for (SimObjectPtr<c2dSceneObject>& member : guardedMembers(this)) {
    if (!member) continue;
    member->setFlip(member->getFlipX(), !member->getFlipY());
    const Point2F& p = member->getPhysics().getPosition();
    member->setPosition(Point2F(p.x, 2.0f * cy - p.y));
    if (member) member->updateSpatialConfig(true);
    if (!self) return;
  }
  mFlipY = !mFlipY;
}

void c2dSceneObjectSet::setGraphGroup(S32 group) {
  if (group == mGraphGroup) return;
  mGraphGroup = group;
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  for (c2dSceneObject* member : members) member->setGraphGroup(group);
}

void c2dSceneObjectSet::setLayer(S32 layer) {
  if (layer == mLayer) return;
  mLayer = layer;
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  for (c2dSceneObject* member : members) member->setLayer(layer);
}

// Asks the members instead of trusting the cached number, which it refreshes. Groups 3, 3 and 5
// give 0, and so do members that all have group 0. An empty set returns the number cached last.
S32 c2dSceneObjectSet::getGraphGroup() {
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  if (members.empty()) return mGraphGroup;
  mGraphGroup = members[0]->getGraphGroup();
  for (c2dSceneObject* member : members)
    if (member->getGraphGroup() != mGraphGroup) {
      mGraphGroup = 0;
      break;
    }
  return mGraphGroup;
}

// Follows the same rule as getGraphGroup(): a common layer, or 0 when the members differ.
S32 c2dSceneObjectSet::getLayer() {
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  if (members.empty()) return mLayer;
  mLayer = members[0]->getLayer();
  for (c2dSceneObject* member : members)
    if (member->getLayer() != mLayer) {
      mLayer = 0;
      break;
    }
  return mLayer;
}

F32 c2dSceneObjectSet::getRotation() const {
  // The test is on direct members. A lone scene object reports its own rotation, while a lone
  // nested set falls through to the accumulated value.
  if (objectList.size() == 1)
    if (auto* object = dynamic_cast<c2dSceneObject*>(objectList[0])) return object->getPhysics().getRotation();
  return mRotation;
}

//-----------------------------------------------------------------------------
// Group

c2dSceneObjectGroup::c2dSceneObjectGroup() : c2dSceneObjectSet(3) {}

c2dSceneObjectGroup* c2dSceneObjectGroup::getObjectGroup(SimObject* object) {
  if (auto* sceneObject = dynamic_cast<c2dSceneObject*>(object)) return sceneObject->getSceneObjectGroup();
  if (auto* group = dynamic_cast<c2dSceneObjectGroup*>(object)) return group->getParentGroup();
  return nullptr;
}

c2dSceneGraph* c2dSceneObjectGroup::getObjectSceneGraph(SimObject* object) {
  if (auto* sceneObject = dynamic_cast<c2dSceneObject*>(object)) return sceneObject->getSceneGraph();
  if (auto* group = dynamic_cast<c2dSceneObjectGroup*>(object)) return group->getSceneGraph();
  return nullptr;
}

// Writes the object's reference without touching any list. An object of another kind has no such
// reference, and the call does nothing.
void c2dSceneObjectGroup::setObjectGroup(SimObject* object, c2dSceneObjectGroup* group) {
  if (auto* sceneObject = dynamic_cast<c2dSceneObject*>(object))
    sceneObject->setSceneObjectGroup(group);
  else if (auto* member = dynamic_cast<c2dSceneObjectGroup*>(object))
    member->setParentGroup(group);
}

c2dSceneGraph* c2dSceneObjectGroup::getSceneGraph() const {
  return static_cast<c2dSceneGraph*>(mSceneGraph.getObject());
}

void c2dSceneObjectGroup::setSceneGraph(c2dSceneGraph* scene) { mSceneGraph = scene; }

c2dSceneObjectGroup* c2dSceneObjectGroup::getParentGroup() const {
  return static_cast<c2dSceneObjectGroup*>(mParentGroup.getObject());
}

void c2dSceneObjectGroup::setParentGroup(c2dSceneObjectGroup* group) { mParentGroup = group; }

// Namespaces are linked before the script callback, so that a handler defined in them can be
// found.
bool c2dSceneObjectGroup::onAdd() {
  if (!Parent::onAdd()) return false;
  linkNamespaces();
  Con::executef(this, 1, "onAdd");
  return true;
}

void c2dSceneObjectGroup::onRemove() {
  // The script callback runs first, while the namespaces are still linked and the members still
  // belong to the group.
  Con::executef(this, 1, "onRemove");
  unlinkNamespaces();
  // Members stay alive and belong to no group from here on.
  for (SimObject* member : objectList)
    if (getObjectGroup(member) == this) setObjectGroup(member, nullptr);
  Parent::onRemove();
}

void c2dSceneObjectGroup::onDeleteNotify(SimObject* object) {
  // A deleted member always leaves, whatever its group reference says:
  // members of other kinds have none and would otherwise stay behind.
  if (getObjectGroup(object) == this) setObjectGroup(object, nullptr);
  c2dSceneObjectSet::removeObject(object);
  SimObject::onDeleteNotify(object);
}

// Walks depth first with an explicit stack and enters nested groups only. A group reached by two
// routes can be pending twice; the check on popping drops the second entry.
bool c2dSceneObjectGroup::containsObject(const SimObject* object) const {
  // Groups refuse their parents, so there is no loop to meet; each group is
  // still walked once in case something else built one.
  std::vector<const c2dSceneObjectGroup*> pending{this};
  std::vector<const c2dSceneObjectGroup*> seen;
  while (!pending.empty()) {
    const c2dSceneObjectGroup* group = pending.back();
    pending.pop_back();
    if (std::find(seen.begin(), seen.end(), group) != seen.end()) continue;
    seen.push_back(group);
    for (SimObject* member : group->objectList) {
      if (member == object) return true;
      if (auto* nested = dynamic_cast<const c2dSceneObjectGroup*>(member)) pending.push_back(nested);
    }
  }
  return false;
}

void c2dSceneObjectGroup::addObject(SimObject* object) {
  if (!object) return;
  if (object == this) {
    Con::errorf("c2dSceneObjectGroup::addObject - (%d) can't add self!", S32(getId()));
    return;
  }
  // Prevents loops: if A holds B, adding A to B finds B inside A and is refused.
  if (auto* group = dynamic_cast<c2dSceneObjectGroup*>(object); group && group->containsObject(this)) {
    Con::errorf("c2dSceneObjectGroup::addObject - (%d) can't add parent!", S32(object->getId()));
    return;
  }
  // Both are read before anything is detached, because the removal below clears the group
  // reference. The scene is held by a safe reference for the comparison further down.
  c2dSceneObjectGroup* oldGroup = getObjectGroup(object);
  SimObjectPtr<c2dSceneGraph> oldScene(getObjectSceneGraph(object));
  if (oldGroup == this) return;

  // An object in a group is detached from that group, and the scene's own list is asked only when
  // there was no group. Either way this comes before the new reference is set, since the old
  // group's removeObject() refuses an object that no longer refers to it.
  if (oldGroup)
    oldGroup->removeObject(object);
  else if (oldScene)
    oldScene->removeObject(object);

  setObjectGroup(object, this);
  c2dSceneObjectSet::addObject(object);

  c2dSceneGraph* scene = getSceneGraph();
  // An object that already belonged to this group's scene is not added to it again.
  if (!scene || scene == oldScene.getObject()) return;
  if (auto* sceneObject = dynamic_cast<c2dSceneObject*>(object))
    scene->addToScene(sceneObject, true);
  else if (auto* group = dynamic_cast<c2dSceneObjectGroup*>(object))
    scene->addGroupToScene(group);
}

void c2dSceneObjectGroup::removeObject(SimObject* object) {
  // An object of another group is left alone, so a stray call cannot break that group's link.
  if (!object || getObjectGroup(object) != this) return;
  setObjectGroup(object, nullptr);
  c2dSceneObjectSet::removeObject(object);
}

void c2dSceneObjectGroup::write(Stream& stream, U32 tabStop, U32 flags) {
  // Scene objects write their mounts with these numbers.
  std::vector<c2dSceneObject*> members;
  collectObjects(members);
  StringTableEntry mountId = StringTable->insert("mountID");
  // The number is the one-based place in the flattened list: a third member without one gets 3.
  // Numbers already present are kept, and this must come before the base class writes the members.
  for (size_t i = 0; i < members.size(); ++i) {
    const char* current = members[i]->getDataField(mountId, nullptr);
    if (!current || !*current) members[i]->setDataField(mountId, nullptr, std::to_string(i + 1).c_str());
  }
  Parent::write(stream, tabStop, flags);
}
