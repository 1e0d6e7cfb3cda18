// Mounts: an object rides on a link point of another object of its scene.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneObject.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {
// One tolerance for several measures: updateMount compares distances, the force and angles in
// degrees with it.
constexpr F32 kMountTol = c2dPhysics::Tolerance;
// Bounds the returned list, terminator included. An id of two digits takes 3 bytes with its space,
// so 1365 of them fit.
constexpr U32 kIdListSize = 4096;
}  // namespace

// Lists the ids with a space after each one, the last included, as in "1 2 3 ". If the buffer
// fills up, the list ends after a whole id and a warning is printed.
const char* c2dSceneObject::getAllLinkpointIDs() {
  char* buffer = Con::getReturnBuffer(kIdListSize);
  buffer[0] = 0;
  U32 used = 0;
  for (const LinkPoint& lp : mLinkPoints) {
    char item[16];
    const U32 length = U32(Platform::sprintf(item, sizeof item, "%d ", lp.id));
    // The comparison is >= to keep a byte for the terminator: at most 4095 characters are used.
    if (used + length >= kIdListSize) {
      Con::warnf("c2dSceneObject::getAllLinkpointIDs() - Too many linkpoint IDs to return to scripts!");
      break;
    }
    // The terminator is copied along, so the buffer is a complete string after each id. The next
    // id overwrites it.
    std::memcpy(buffer + used, item, length + 1);
    used += length;
  }
  return buffer;
}

//-----------------------------------------------------------------------------
// Mounting

S32 c2dSceneObject::mount(c2dSceneObject* parent, const Point2F& offset, F32 force, bool trackRotation, bool snap,
                          bool owned, bool inheritAttributes) {
  if (!parent) {
    Con::warnf("c2dSceneObject::mount() - invalid object pointer provided!");
    return -1;
  }
  // Shows afterwards whether addLinkPoint made a point or reused one: a list of 3 grows to 4 for a
  // new point and stays at 3 for a reused one.
  const U32 before = parent->mLinkPoints.size();
  const S32 id = parent->addLinkPoint(offset);
  // A snap's target callback may delete the parent.
  SimObjectPtr<c2dSceneObject> keepParent(parent);
  const S32 result = mountToLinkpoint(parent, id, force, trackRotation, snap, owned, inheritAttributes);
  if (!keepParent) return result;
  // A link point made here keeps one reference of its own; a reused one
  // returns to its former count.
  if (result == -1 || parent->mLinkPoints.size() == before) parent->removeMountNode(id);
  return result;
}

S32 c2dSceneObject::mountToLinkpoint(c2dSceneObject* parent, S32 linkId, F32 force, bool trackRotation, bool snap,
                                     bool owned, bool inheritAttributes) {
  wake();
  if (!parent) {
    Con::warnf("c2dSceneObject::mount() - invalid object pointer provided!");
    return -1;
  }
  if (!parent->findLinkPoint(linkId)) {
    Con::warnf("c2dSceneObject::mount() - '%d' is not in a valid mount node!", linkId);
    return -1;
  }
  if (!mSceneGraph) {
    Con::warnf("c2dSceneObject::mount() - Object '%s' is not in a SceneGraph!", getIdString());
    return -1;
  }
  if (parent == this) {
    Con::warnf("c2dSceneObject::mount() - Cannot mount to myself! ('%s')", getIdString());
    return -1;
  }
  if (!parent->mSceneGraph) {
    Con::warnf("c2dSceneObject::mount() - Object '%s' is not in a SceneGraph!", parent->getIdString());
    return -1;
  }
  if (parent->mSceneGraph != mSceneGraph) {
    Con::warnf("c2dSceneObject::mount() - Object '%s' is not in the same SceneGraph!", parent->getIdString());
    return -1;
  }
  // The refusals above leave an existing mount as it was. It is given up here, before the members
  // describing it are overwritten.
  if (getIsMounted()) dismount();
  // Only an object with riders can be above the parent: a long chain
  // mounted from its top down costs no walk at each link.
  for (const c2dSceneObject* up = mMountedChildren.empty() ? nullptr : parent->mMountParent; up;
       up = up->mMountParent) {
    // The walk goes up from the parent: if A carries B and B carries C, mounting A on C meets B
    // and then A, and is refused. A closed ring would leave walks like this one without an end.
    if (up == this) {
      Con::warnf("c2dSceneObject::mount() - Cannot mount to object that's mounted to me! ('%s')", getIdString());
      return -1;
    }
  }
  // Ticked right after its parent.
  mSceneGraph->moveAfterInRing(this, parent);

  LinkPoint* lp = parent->findLinkPoint(linkId);
  mMountParent = parent;
  mMountOffset = lp->localPosition;
  mMountTrackRotation = trackRotation;
  // updateMount adds this to the parent's rotation, so the angle the object has now becomes its
  // angle relative to the parent.
  mRotationAtMount = mPhysics.getRotation();
  mMountOwned = owned;
  mMountForce = force;
  mMountInheritAttributes = inheritAttributes;
  mMountNodeId = linkId;
  // Works one way: the flag is turned on to match the parent, and dismount does not turn it off
  // again.
  if (parent->mUsesPhysics) mUsesPhysics = true;

  // An earlier dismount leaves its entry in the list with a lowered count, so a returning child
  // raises that entry from 0 to 1 and does not get a second one.
  bool listed = false;
  for (MountedChild& entry : parent->mMountedChildren)
    if (entry.child == this) {
      ++entry.count;
      listed = true;
      break;
    }
  if (!listed) parent->mMountedChildren.push_back(MountedChild{this, 1});
  // This mount's own hold on the link point, given back by dismount through removeMountNode.
  ++lp->references;

  // Done last, because reaching a position target can run a script callback that deletes objects.
  // Nothing after it touches a member or the link point.
  if (snap) setPosition(lp->worldPosition);
  return linkId;
}

bool c2dSceneObject::dismount() {
  wake();
  if (!mSceneGraph) {
    Con::warnf("c2dSceneObject::dismount - Object '%s' is not in a SceneGraph!.", getIdString());
    return false;
  }
  c2dSceneObject* parent = mMountParent;
  if (!parent) return false;
  parent->removeMountNode(mMountNodeId);
  for (MountedChild& entry : parent->mMountedChildren)
    if (entry.child == this) {
      // The entry is lowered and not erased. Code that walks the list must therefore expect
      // entries whose child has left.
      --entry.count;
      break;
    }
  mMountParent = nullptr;
  return true;
}

void c2dSceneObject::onMountParentRemoved(c2dSceneObject* parent) {
  wake();
  // A child may have been mounted elsewhere since it was listed, and must not lose that newer
  // mount.
  if (!parent || mMountParent != parent) return;
  if (mMountOwned) safeDelete();
  dismount();
}

void c2dSceneObject::notifyMountedChildren() {
  // Letting go does not shorten the list, so each pass erases the entry it handled. Without that
  // the loop would not end.
  while (!mMountedChildren.empty()) {
    SimObjectPtr<c2dSceneObject> child = mMountedChildren[0].child;
    const S32 count = mMountedChildren[0].count;
    if (child && count != 0) child->onMountParentRemoved(this);
    // The entry may have moved while the child let go.
    for (U32 i = 0; i < mMountedChildren.size(); ++i)
      if (mMountedChildren[i].child == child.getObject()) {
        mMountedChildren.erase(i);
        break;
      }
  }
}

void c2dSceneObject::getMountedChildren(Vector<c2dSceneObject*>& out) const {
  out.clear();
  for (const MountedChild& entry : mMountedChildren) {
    c2dSceneObject* child = entry.child;
    // Entries outlast a dismount, so the child's own parent pointer decides whether it still rides
    // here.
    if (child && child->mMountParent == this) out.push_back(child);
  }
}

//-----------------------------------------------------------------------------
// The follow step

void c2dSceneObject::updateMount(F32 elapsed) {
  c2dSceneObject* parent = mMountParent;
  if (!parent) return;
  // Looked up by id on each step, as the parent's list can change between steps and a kept pointer
  // could go stale.
  const LinkPoint* lp = parent->findLinkPoint(mMountNodeId);
  if (!lp) {
    // The parent removed the link point under this object: let go quietly.
    for (MountedChild& entry : parent->mMountedChildren)
      if (entry.child == this) {
        --entry.count;
        break;
      }
    mMountParent = nullptr;
    // The body's tick position and rotation are still updated on this path, as they are at the end
    // of an ordinary follow step.
    mPhysics.updateTickPosition();
    mPhysics.updateTickRotation();
    return;
  }
  mMountOffset = lp->localPosition;
  const Point2F target = lp->worldPosition;
  const Point2F p = mPhysics.getPosition();
  const Point2F gap = target - p;
  Point2F next = target;
  // A small remaining gap is closed at once. The squared length is compared, so the limit is the
  // square root of the tolerance.
  if ((std::fabs(gap.x) >= kMountTol || std::fabs(gap.y) >= kMountTol) && gap.lenSquared() < kMountTol) {
    next = target;
  } else if (std::fabs(mMountForce) >= kMountTol) {
    // The step is a share of the gap: with a gap of 10, a force of 5 and 0.02 elapsed, the share
    // is 0.1 and the object moves by 1. A share of 1 or more would overshoot, so the object then
    // lands on the target.
    Point2F d = gap;
    const F32 len = d.len();
    if (len >= kMountTol) d *= mMountForce * elapsed;
    next = d.len() < len ? p + d : target;
  }
  mPhysics.moveTickPosition(next);

  if (mMountTrackRotation) {
    // With the parent at 45, its mount rotation at 0 and a stored angle of 30, the object turns to
    // 75. The sum can pass 360, hence the fmod below: 400 is compared as 40.
    const F32 r = parent->mPhysics.getRotation() + parent->mMountRotation + mRotationAtMount;
    mPhysics.moveTickRotation(r);
    if (std::fabs(mPhysics.getRotation() - std::fmod(r, 360.0f)) >= kMountTol) mPhysics.setRotation(r);
  } else {
    mPhysics.updateTickRotation();
  }

  if (mMountInheritAttributes) {
    // Copied on each step, so a value set on the child itself lasts only until the next one.
    setEnabled(parent->isEnabled());
    mVisible = parent->mVisible;
    setFlip(parent->mFlipX, parent->mFlipY);
    mPaused = parent->mPaused;
  }
  updateSpatialConfig(false);
}

//-----------------------------------------------------------------------------
// Script-text saves

void c2dSceneObject::writeFields(Stream& stream, U32 tabStop) {
  // A child at 75 on a parent at 45 is saved as 30. When resolveMountToID mounts it again after
  // loading, mountToLinkpoint stores that 30 as the angle to add to the parent's. The rotation is
  // changed on the live object, and has to be before the fields are written.
  if (c2dSceneObject* parent = mMountParent) {
    // The saved rotation is the one relative to the parent.
    if (mMountTrackRotation)
      setRotation(mPhysics.getRotation() - parent->mMountRotation - parent->mPhysics.getRotation());
    static StringTableEntry mountId = StringTable->insert("mountID");
    static StringTableEntry mountToId = StringTable->insert("mountToID");
    // Copied into a string because the returned text may sit in storage that the following
    // setDataField reuses.
    const std::string parentNumber = parent->getDataField(mountId, nullptr);
    setDataField(mountToId, nullptr, parentNumber.c_str());
  }
  Parent::writeFields(stream, tabStop);
}

void c2dSceneObject::resolveMountToID() {
  if (!mSceneGraph) return;
  static StringTableEntry mountId = StringTable->insert("mountID");
  static StringTableEntry mountToId = StringTable->insert("mountToID");
  const S32 n = Platform::atoi(getDataField(mountToId, nullptr));
  // Missing, empty or non-numeric text also reads as 0, so 0 means that there is nothing to mount
  // to.
  if (n == 0) return;
  std::vector<c2dSceneObject*> objects;
  mSceneGraph->getSceneObjects(objects);
  // Mounting with a snap can run callbacks that delete objects. These pointers turn null in that
  // case, and the loop skips them.
  std::vector<SimObjectPtr<c2dSceneObject>> ring(objects.begin(), objects.end());
  // Every match is mounted in turn: the last one wins.
  SimObjectPtr<c2dSceneObject> self(this);
  for (SimObjectPtr<c2dSceneObject>& other : ring) {
    if (!other || !mSceneGraph) continue;
    if (Platform::atoi(other->getDataField(mountId, nullptr)) != n) continue;
    // The object's own mount fields supply the settings. A further match replaces this mount,
    // since mountToLinkpoint dismounts first.
    mount(other, mMountOffset, mMountForce, mMountTrackRotation, true, mMountOwned, mMountInheritAttributes);
    // The snap's target callback may have deleted this object.
    if (!self) return;
  }
}
