// Script methods of scene objects: copies, mounts and the children of
// link points.
#include <vector>

#include "C2D/scene/c2dSceneObject.h"
#include "C2D/utility/c2dScriptArgs.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/simManager.h"
#include "platform/platformString.h"

namespace {

const char* const kTooManyChildren = "c2dSceneObject::getAllMountedChildren() - Too many children to return to scripts!";

// The options after a mount's offset or link-point id, from argv[at] on;
// each missing one keeps its default.
struct MountOptions {
  // These defaults apply when a script names only the parent: no force, and the four switches on.
  F32 force = 0.0f;
  bool trackRotation = true;
  bool snap = true;
  bool owned = true;
  bool inheritAttributes = true;
};

// Options are read by position, so a script can't give a later one without those before it. With
// at = 5 and argc = 7, force comes from argv[5], trackRotation from argv[6], and snap, owned and
// inheritAttributes stay true.
MountOptions readMountOptions(S32 argc, const char** argv, S32 at) {
  MountOptions options;
  if (at < argc) options.force = Platform::atof(argv[at]);
  if (at + 1 < argc) options.trackRotation = Platform::atob(argv[at + 1]);
  if (at + 2 < argc) options.snap = Platform::atob(argv[at + 2]);
  if (at + 3 < argc) options.owned = Platform::atob(argv[at + 3]);
  if (at + 4 < argc) options.inheritAttributes = Platform::atob(argv[at + 4]);
  return options;
}

// Lists children in the order getMountedChildren gives them. With anyLinkPoint set, linkId is
// ignored; otherwise only children whose mount node equals it are kept. No match gives an empty
// list.
std::vector<S32> childIds(const c2dSceneObject* object, bool anyLinkPoint, S32 linkId) {
  Vector<c2dSceneObject*> children;
  object->getMountedChildren(children);
  std::vector<S32> ids;
  for (c2dSceneObject* child : children)
    if (anyLinkPoint || child->getMountNodeId() == linkId) ids.push_back(S32(child->getId()));
  return ids;
}

// The mount options change only while mounted; the fields' own setters
// keep the members.
void setMountOption(c2dSceneObject* object, const char* field, const char* value) {
  // An unmounted object is left as it is, without a warning, so a script can't prepare options
  // before mounting.
  if (!object->getIsMounted()) return;
  // Field names are looked up as interned strings, so the literal goes through StringTable first.
  // The value stays text for the field to parse, and nullptr means no array index.
  object->setDataField(StringTable->insert(field), nullptr, value);
}

// Both ends of a new mount, where a snap's callback left them.
void refreshMounted(const SimObjectPtr<c2dSceneObject>& parent, const SimObjectPtr<c2dSceneObject>& object) {
  // A SimObjectPtr turns null when its object is deleted, so each end is tested on its own: one
  // may be gone while the other still needs its update.
  if (parent) parent->updateSpatialConfig(true);
  if (object) object->updateSpatialConfig(true);
}

}  // namespace

//-----------------------------------------------------------------------------
// Copies

ConsoleMethod(c2dSceneObject, clone, S32, 0, 1, "([copyFields]) id of the clone, 0 on failure") {
  // argv[0] and argv[1] hold the method name and the object, so script arguments start at argv[2]
  // and one optional argument makes argc 3. The argc test must come first, as it guards the read.
  c2dSceneObject* clone = object->clone(argc >= 3 && Platform::atob(argv[2]));
  return clone ? S32(clone->getId()) : 0;
}

ConsoleMethod(c2dSceneObject, copy, bool, 1, 2, "(source, [copyFields]) makes this object a copy of the source") {
  // An unknown name and an object of another class both give null here, because dynamic_cast
  // passes null through. One warning covers both.
  auto* source = dynamic_cast<c2dSceneObject*>(Sim::findObject(argv[2]));
  if (!source) {
    Con::warnf("c2dSceneObject::copy() - Couldn't find/Invalid object '%s'.", argv[2]);
    return false;
  }
  return object->copy(source, argc >= 4 && Platform::atob(argv[3]));
}

ConsoleMethod(c2dSceneObject, loadCopy, bool, 1, 1, "(fileName) becomes the copy saved in that file") {
  return object->loadCopy(argv[2]);
}

ConsoleMethod(c2dSceneObject, saveCopy, bool, 1, 1, "(fileName) saves the object as a copy") {
  return object->saveCopy(argv[2]);
}

//-----------------------------------------------------------------------------
// Mounts

ConsoleMethod(c2dSceneObject, mount, S32, 1, 8,
              "(parent, [\"x y\" or x, y], [force], [trackRotation], [snap], [owned], [inheritAttributes]) link-point "
              "id, or -1") {
  auto* parent = dynamic_cast<c2dSceneObject*>(Sim::findObject(argv[2]));
  if (!parent) {
    Con::warnf("c2dSceneObject::mount() - Couldn't find/Invalid object '%s'.", argv[2]);
    return -1;
  }
  Point2F offset(0.0f, 0.0f);
  S32 next = 3;
  if (argc > 3) {
    // At most five options after the offset, whichever its shape.
    if (!c2dScriptArgs::readPoint(argc, argv, 3, offset, next) || argc - next > 5) {
      c2dScriptArgs::warnParameters("c2dSceneObject::mount");
      return -1;
    }
  }
  // With only a parent given, next is still 3 and equals argc, so all options keep their defaults
  // and the offset stays (0, 0).
  const MountOptions o = readMountOptions(argc, argv, next);
  // A snap may reach the object's target, whose callback may delete either.
  SimObjectPtr<c2dSceneObject> keepParent(parent), keepObject(object);
  const S32 id = object->mount(parent, offset, o.force, o.trackRotation, o.snap, o.owned, o.inheritAttributes);
  // Only a successful mount is refreshed, and through the guarded pointers: after the call the raw
  // parent and object may no longer exist.
  if (id != -1) refreshMounted(keepParent, keepObject);
  return id;
}

ConsoleMethod(c2dSceneObject, mountToLinkpoint, S32, 1, 7,
              "(parent, [linkPointId], [force], [trackRotation], [snap], [owned], [inheritAttributes]) link-point id, "
              "or -1") {
  auto* parent = dynamic_cast<c2dSceneObject*>(Sim::findObject(argv[2]));
  if (!parent) {
    Con::warnf("c2dSceneObject::mountToLinkpoint() - Couldn't find/Invalid object '%s'.", argv[2]);
    return -1;
  }
  // Without an id the mount goes to link point 0, which must exist on the parent like any other.
  // Text that is no number also reads as 0.
  const S32 linkId = argc > 3 ? Platform::atoi(argv[3]) : 0;
  if (!parent->findLinkPoint(linkId)) {
    Con::warnf("c2dSceneObject::mountToLinkpoint() - Couldn't find linkpointID %d on object %s", linkId, argv[2]);
    return -1;
  }
  // Mounting again at the same place counts as success and returns the id, but the options in this
  // call are not applied. Scripts change those through the setMount methods below.
  if (object->getMountParent() == parent && object->getMountNodeId() == linkId) {
    Con::warnf("c2dSceneObject::mountToLinkpoint() - Already mounted to %s at linkpoint %d", argv[2], linkId);
    return linkId;
  }
  // The link-point id takes one argument, unlike an offset, so the options start at argv[4].
  const MountOptions o = readMountOptions(argc, argv, 4);
  SimObjectPtr<c2dSceneObject> keepParent(parent), keepObject(object);
  const S32 id =
      object->mountToLinkpoint(parent, linkId, o.force, o.trackRotation, o.snap, o.owned, o.inheritAttributes);
  if (id != -1) refreshMounted(keepParent, keepObject);
  return id;
}

ConsoleMethod(c2dSceneObject, dismount, void, 0, 0, "() lets go of the mount parent") { object->dismount(); }

ConsoleMethod(c2dSceneObject, getIsMounted, bool, 0, 0, "()") { return object->getIsMounted(); }

ConsoleMethod(c2dSceneObject, getMountedParent, S32, 0, 0, "() id of the mount parent, 0 when none") {
  c2dSceneObject* parent = object->getMountParent();
  return parent ? S32(parent->getId()) : 0;
}

ConsoleMethod(c2dSceneObject, getMountForce, F32, 0, 0, "() 0 when not mounted") {
  // The mounted test comes first, so a value left in the member from an earlier mount is not
  // reported. The three getters below follow the same rule with false.
  return object->getIsMounted() ? object->getMountForce() : 0.0f;
}
ConsoleMethod(c2dSceneObject, getMountTrackRotation, bool, 0, 0, "() false when not mounted") {
  return object->getIsMounted() && object->getMountTrackRotation();
}
ConsoleMethod(c2dSceneObject, getMountOwned, bool, 0, 0, "() false when not mounted") {
  return object->getIsMounted() && object->getMountOwned();
}
ConsoleMethod(c2dSceneObject, getMountInheritAttributes, bool, 0, 0, "() false when not mounted") {
  return object->getIsMounted() && object->getMountInheritAttributes();
}

ConsoleMethod(c2dSceneObject, setMountForce, void, 1, 1, "(force) only while mounted") {
  setMountOption(object, "MountForce", argv[2]);
}
ConsoleMethod(c2dSceneObject, setMountTrackRotation, void, 1, 1, "(track) only while mounted") {
  setMountOption(object, "MountTrackRotation", argv[2]);
}
ConsoleMethod(c2dSceneObject, setMountOwned, void, 1, 1, "(owned) only while mounted") {
  setMountOption(object, "MountOwned", argv[2]);
}
ConsoleMethod(c2dSceneObject, setMountInheritAttributes, void, 1, 1, "(inherit) only while mounted") {
  setMountOption(object, "MountInheritAttributes", argv[2]);
}

ConsoleMethod(c2dSceneObject, getAllMountedChildren, const char*, 0, 0, "() ids of the mounted children") {
  // The 0 is only a filler, since true makes childIds ignore the link id.
  return c2dScriptArgs::formatIdList(childIds(object, true, 0), kTooManyChildren);
}

ConsoleMethod(c2dSceneObject, getChildrenOfLinkpoint, const char*, 1, 1,
              "(linkPointId) ids of the children mounted at that link point") {
  return c2dScriptArgs::formatIdList(childIds(object, false, Platform::atoi(argv[2])), kTooManyChildren);
}
