// What scripts and script-text scenes see of the path: nodes and attachments
// carried as dynamic fields, and the script methods.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "C2D/paths/c2dPath.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/utility/c2dUtility.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

namespace {

// Formats twice: the first call only measures, the second writes into a string of the right size,
// so no text is cut off. A formatting error or an empty result gives an empty string.
std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The measuring call uses up its argument list, so it gets a copy and the original stays fresh
  // for the writing call.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // The measured length leaves out the terminator that vsnprintf also writes. For "node12" the
    // length is 6, the string grows to 7 for the call and is then cut back to 6.
    out.resize(size_t(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
  }
  va_end(args);
  return out;
}

// Base "node" and index 3 give "node3". The string table keeps the text, so the returned pointer
// outlives the temporary string.
StringTableEntry indexedName(const char* base, S32 index) {
  return StringTable->insert(formatText("%s%d", base, index).c_str());
}

// A word read as "%d" or "%f" reads it: a leading number, or nothing.
bool wordInt(const char* word, S32& out) {
  // strtol leaves end at the start of the word when it finds no number: "12abc" gives 12, while
  // "abc" fails. On failure out keeps its old value.
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(word, &end, 10);
  if (end == word) return false;
  out = S32(v);
  return true;
}

// Same contract as wordInt: trailing text is ignored, and out is written only on success.
bool wordFloat(const char* word, F32& out) {
  char* end = nullptr;
  const F32 v = std::strtof(word, &end);
  if (end == word) return false;
  out = v;
  return true;
}


// Only reports; the callers go on to the next entry themselves, so one bad field does not stop the
// rest from loading.
void warnEntry(const c2dPath& path, StringTableEntry field, const char* value) {
  // The name when the path has one, else its id.
  const std::string who = path.getName() ? path.getName() : std::to_string(path.getId());
  Con::warnf("c2dPath::resolveMountToID() - Path '%s': skipping unreadable field '%s' (%s)", who.c_str(), field,
             value);
}

}  // namespace

// The parent writes out dynamic fields, so nodes and attachments are first turned into numbered
// text fields. The formats here must stay in step with the parsing in resolveMountToID.
void c2dPath::writeFields(Stream& stream, U32 tabStop) {
  static StringTableEntry nodeCount = StringTable->insert("nodeCount");
  static StringTableEntry objectCount = StringTable->insert("objectCount");
  static StringTableEntry mountId = StringTable->insert("mountID");
  setDataField(nodeCount, nullptr, formatText("%d", getNodeCount()).c_str());
  for (S32 i = 0; i < getNodeCount(); ++i) {
    const PathNode& n = mNodes[size_t(i)];
    // The order is x, y, rotation, weight, the same as the four words read back. "%f" keeps six
    // decimals, so 1.5 is saved as "1.500000".
    setDataField(indexedName("node", i), nullptr, formatText("%f %f %f %f", n.x, n.y, n.rotation, n.weight).c_str());
  }
  setDataField(objectCount, nullptr, formatText("%d", getAttachedObjectCount()).c_str());
  for (S32 j = 0; j < getAttachedObjectCount(); ++j) {
    const PathAttachment& a = *mAttachments[size_t(j)];
    c2dSceneObject* object = a.object;
    // An attachment whose object is gone is skipped but keeps its number: with three attachments
    // and the second one empty, the entries are object0 and object2.
    if (!object) continue;
    const char* mode = followModeName(a.followMode);
    // The object is saved by its mountID field, not by its console id; loading looks for the scene
    // object with the same mountID.
    const std::string mount = object->getDataField(mountId, nullptr);
    // Nine words: mountID, start node, end node, speed, direction, orient, rotation offset, loops,
    // mode. An example is "7 0 3 20.000000 1 1 90.000000 0 WRAP". The direction is the current
    // one, so an object saved on its way back continues that way.
    setDataField(indexedName("object", j), nullptr,
                 formatText("%s %d %d %f %d %d %f %d %s", mount.c_str(), a.startNode, a.endNode, a.speed,
                            a.currentDirection, a.orient ? 1 : 0, a.rotationOffset, a.loops, mode)
                     .c_str());
  }
  Parent::writeFields(stream, tabStop);
  // Node fields were needed only for the write above. They are blanked by the same numbering that
  // set them, so the node list must not change in between.
  setDataField(nodeCount, nullptr, "");
  for (S32 i = 0; i < getNodeCount(); ++i) setDataField(indexedName("node", i), nullptr, "");
}

// An unknown mode gives an empty string rather than null, because the result is printed with "%s"
// and returned to scripts.
const char* c2dPath::followModeName(S32 mode) {
  const char* label = followModeTable().labelOf(mode);
  return label ? label : "";
}

// Rebuilds nodes and then attachments from the text fields, blanking each field it handles. Nodes
// come first because attachments refer to them by index.
void c2dPath::resolveMountToID() {
  // Becomes null if this path is deleted during one of the calls below. It has to be tested after
  // each call that can run callbacks, before any member is touched.
  SimObjectPtr<c2dPath> self(this);
  Parent::resolveMountToID();
  if (!self || !mSceneGraph) return;
  static StringTableEntry nodeCountName = StringTable->insert("nodeCount");
  static StringTableEntry objectCountName = StringTable->insert("objectCount");
  static StringTableEntry mountId = StringTable->insert("mountID");
  const S32 nodeCount = Platform::atoi(getDataField(nodeCountName, nullptr));
  const S32 objectCount = Platform::atoi(getDataField(objectCountName, nullptr));
  // Counts come from the file: never look for more entries than there are fields.
  const S32 fields = getFieldDictionary() ? S32(getFieldDictionary()->getFieldCount()) : 0;
  // Both counts and the number of fields have been read by now, so blanking does not affect the
  // loop limits. A count of 1000000 with 12 fields gives at most 12 passes.
  setDataField(nodeCountName, nullptr, "");
  setDataField(objectCountName, nullptr, "");

  for (S32 i = 0; i < std::min(nodeCount, fields); ++i) {
    StringTableEntry field = indexedName("node", i);
    const std::string text = getDataField(field, nullptr);
    F32 v[4];
    // The loop stops at the first word that is not a number, so v is used only when all four
    // values were filled: "1 2 x 4" fails at the third word.
    bool ok = c2dGetStringElementCount(text.c_str()) >= 4;
    for (U32 k = 0; ok && k < 4; ++k) ok = wordFloat(c2dGetStringElement(text.c_str(), k), v[k]);
    if (!ok) {
      warnEntry(*this, field, text.c_str());
    } else {
      // A node equal in all four values counts as already present, so fields that repeat the
      // path's existing nodes do not add them again.
      bool known = false;
      for (const PathNode& n : mNodes)
        known = known || (n.x == v[0] && n.y == v[1] && n.rotation == v[2] && n.weight == v[3]);
      if (!known) addNode(v[0], v[1], v[2], v[3], -1);
    }
    // Moving the path to its new bounds may reach its target: the callback
    // may have deleted it.
    if (!self) return;
    // Reached for unreadable and already known nodes too, so no entry is handled a second time.
    setDataField(field, nullptr, "");
  }

  for (S32 j = 0; j < std::min(objectCount, fields); ++j) {
    // Tested on every pass, as attaching the previous object may have deleted the path or taken it
    // out of its scene.
    if (!self || !mSceneGraph) return;
    StringTableEntry field = indexedName("object", j);
    const std::string text = getDataField(field, nullptr);
    // The text was copied above, so the field can be blanked before parsing, and every way out of
    // this pass leaves it handled.
    setDataField(field, nullptr, "");
    const U32 words = c2dGetStringElementCount(text.c_str());
    // Eight words: the older entry without a rotation offset.
    const bool older = words == 8;
    S32 saved = 0, start = 0, end = 0, direction = 0, orient = 0, loops = 0;
    F32 speed = 0.0f, offset = 0.0f;
    // Returns a string of its own, which lives until the end of the expression that uses it, so
    // the pointer from c_str() stays valid during the call that reads it.
    auto word = [&](U32 k) { return std::string(c2dGetStringElement(text.c_str(), k)); };
    bool ok = words == 8 || words == 9;
    if (ok) {
      // The first five words are the same in both layouts. The chain stops at the first one that
      // is not a number.
      ok = wordInt(word(0).c_str(), saved) && wordInt(word(1).c_str(), start) && wordInt(word(2).c_str(), end) &&
           wordFloat(word(3).c_str(), speed) && wordInt(word(4).c_str(), direction);
      // Without the offset everything after orient sits one word earlier: loops is word 6 and the
      // mode word 7, against 7 and 8 in the longer entry. The offset then stays 0.
      if (ok && older) ok = wordInt(word(5).c_str(), orient) && wordInt(word(6).c_str(), loops);
      if (ok && !older)
        ok = wordInt(word(5).c_str(), orient) && wordFloat(word(6).c_str(), offset) && wordInt(word(7).c_str(), loops);
    }
    if (!ok) {
      warnEntry(*this, field, text.c_str());
      continue;
    }
    const S32 mode = followModeOf(word(older ? 7 : 8).c_str());
    // Collected anew for each entry, because callbacks from the previous attachment may have added
    // or deleted scene objects.
    std::vector<c2dSceneObject*> objects;
    mSceneGraph->getSceneObjects(objects);
    c2dSceneObject* found = nullptr;
    for (c2dSceneObject* o : objects)
      if (Platform::atoi(o->getDataField(mountId, nullptr)) == saved) {
        found = o;
        break;
      }
    // An entry whose object is not in the scene is dropped without a warning; its field is already
    // blank.
    if (!found) continue;
    // Attaching may delete the object as well as the path, so both are watched across the call.
    SimObjectPtr<c2dSceneObject> object(found);
    // The last argument sends the object to its start, so it begins from the start node and not
    // from where it was when saved.
    attachObject(found, speed, direction, orient != 0, start, end, mode, loops, true);
    if (!self || !object) return;
    // Looked up after the call instead of assumed, since the object may not be attached any more.
    if (PathAttachment* a = findAttachment(object)) {
      // attachObject takes no rotation offset, so it is set afterwards and the attachment is reset
      // with the new value in place.
      a->rotationOffset = offset;
      // A false result ends the whole load at once, and the path is not touched again.
      if (!resetAttachment(*a)) return;
    }
  }
}

// ---- script methods ------------------------------------------------------------------

ConsoleMethod(c2dPath, addNode, S32, 1, 4, "(\"x y\", [location], [weight], [rotation]) the node count") {
  const Point2F p = c2dGetStringElementVector(argv[2]);
  const S32 location = argc > 3 ? Platform::atoi(argv[3]) : -1;
  // A node added without a weight gets 10, and one without a rotation gets 0.
  const F32 weight = argc > 4 ? Platform::atof(argv[4]) : 10.0f;
  const F32 rotation = argc > 5 ? Platform::atof(argv[5]) : 0.0f;
  // Scripts give weight before rotation, while the path's own method takes rotation first, so the
  // two change places here.
  return object->addNode(p.x, p.y, rotation, weight, location);
}

ConsoleMethod(c2dPath, removeNode, S32, 1, 1, "(index) the node count") {
  return object->removeNode(Platform::atoi(argv[2]));
}

ConsoleMethod(c2dPath, clear, void, 0, 0, "() lets every object go and removes every node") { object->clear(); }

ConsoleMethod(c2dPath, attachObject, void, 2, 8,
              "(object, speed, [direction], [startNode], [endNode], [followMode], [loops], [sendToStart])") {
  c2dSceneObject* target = findSceneObject(argv[2]);
  if (!target) {
    Con::warnf("Invalid c2dSceneObject passed to Path::attachObject.");
    return;
  }
  // Left out or positive means forward. Anything else, 0 included, means backward.
  const S32 direction = argc <= 4 || Platform::atoi(argv[4]) > 0 ? 1 : -1;
  const S32 start = argc > 5 ? Platform::atoi(argv[5]) : 0;
  const S32 end = argc > 6 ? Platform::atoi(argv[6]) : 0;
  const S32 mode = argc > 7 ? c2dPath::followModeOf(argv[7]) : c2dPath::WRAP;
  const S32 loops = argc > 8 ? Platform::atoi(argv[8]) : 0;
  const bool send = argc > 9 ? Platform::atob(argv[9]) : false;
  // Orientation is not among the script arguments and starts switched on; setOrient changes it
  // afterwards.
  object->attachObject(target, Platform::atof(argv[3]), direction, true, start, end, mode, loops, send);
}

ConsoleMethod(c2dPath, detachObject, void, 1, 1, "(object)") {
  c2dSceneObject* target = findSceneObject(argv[2]);
  if (!target) {
    Con::warnf("Invalid object passed to c2dPath::detachObject.");
    return;
  }
  object->detachObject(target);
}

ConsoleMethod(c2dPath, getAttachedObjectCount, S32, 0, 0, "()") { return object->getAttachedObjectCount(); }

ConsoleMethod(c2dPath, getAttachedObject, S32, 1, 1, "(index) the object's id, 0 when none") {
  const S32 index = Platform::atoi(argv[2]);
  if (index < 0 || index >= object->getAttachedObjectCount()) return 0;
  // An attachment can outlive its object, so a valid index may also give 0.
  c2dSceneObject* attached = object->getAttachment(index).object;
  return attached ? S32(attached->getId()) : 0;
}

ConsoleMethod(c2dPath, getNodeCount, S32, 0, 0, "()") { return object->getNodeCount(); }

ConsoleMethod(c2dPath, getNode, const char*, 1, 1, "(index) \"x y rotation weight\"") {
  if (object->getNodeCount() == 0) return "";
  S32 index = Platform::atoi(argv[2]);
  // A bad index falls back to node 0 instead of failing: on a path of three nodes, index 5 returns
  // the first. Only an empty path gives an empty string.
  if (index < 0 || index >= object->getNodeCount()) index = 0;
  const PathNode& n = object->getNode(index);
  // The largest float takes 47 characters in "%f" with its sign, so four of them with three spaces
  // and the terminator need at most 192 bytes.
  char* buffer = Con::getReturnBuffer(256);
  std::snprintf(buffer, 256, "%f %f %f %f", n.x, n.y, n.rotation, n.weight);
  return buffer;
}

ConsoleMethod(c2dPath, getPathType, const char*, 0, 0, "() LINEAR, BEZIER, CATMULL or CUSTOM") {
  const char* label = c2dPath::pathTypeTable().labelOf(object->getPathType());
  return label ? label : "";
}

ConsoleMethod(c2dPath, setPathType, void, 1, 1, "(name)") { object->setPathType(c2dPath::pathTypeOf(argv[2])); }

namespace {

// The attachment of the named object on this path, or none.
PathAttachment* attachmentOf(c2dPath* path, const char* name) { return path->findAttachment(findSceneObject(name)); }

}  // namespace

ConsoleMethod(c2dPath, getStartNode, S32, 1, 1, "(object) -1 when not attached") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  return a ? a->startNode : -1;
}

ConsoleMethod(c2dPath, getEndNode, S32, 1, 1, "(object) -1 for the last node or when not attached") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  return a ? a->endNode : -1;
}

ConsoleMethod(c2dPath, getSpeed, F32, 1, 1, "(object)") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  return a ? a->speed : 0.0f;
}

ConsoleMethod(c2dPath, getMoveForward, bool, 1, 1, "(object) whether it moves forward now") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  // Directions are stored as 1 and -1. An object that is not attached gives false, the same as one
  // moving backward.
  return a && a->currentDirection == 1;
}

ConsoleMethod(c2dPath, getOrient, bool, 1, 1, "(object)") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  // False means either not oriented or not attached; getStartNode or getLoops can help tell the
  // two apart by their -1.
  return a && a->orient;
}

ConsoleMethod(c2dPath, getRotationOffset, F32, 1, 1, "(object)") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  return a ? a->rotationOffset : 0.0f;
}

ConsoleMethod(c2dPath, getLoops, S32, 1, 1, "(object) -1 when not attached") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  return a ? a->loops : -1;
}

ConsoleMethod(c2dPath, getFollowMode, const char*, 1, 1, "(object) WRAP when not attached") {
  const PathAttachment* a = attachmentOf(object, argv[2]);
  // The fallback is the mode that attachObject uses when none is given.
  return a ? c2dPath::followModeName(a->followMode) : "WRAP";
}

ConsoleMethod(c2dPath, setStartNode, void, 2, 2, "(object, node) and reset") {
  object->setStartNode(findSceneObject(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(c2dPath, setEndNode, void, 2, 2, "(object, node) and reset") {
  object->setEndNode(findSceneObject(argv[2]), Platform::atoi(argv[3]));
}

// The reset flag follows the value; a flag not given is false.
ConsoleMethod(c2dPath, setSpeed, void, 2, 3, "(object, speed, [reset])") {
  // The flag is the third script argument, at argv[4], so it exists only when argc is at least 5.
  object->setSpeed(findSceneObject(argv[2]), Platform::atof(argv[3]), argc > 4 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dPath, setMoveForward, void, 2, 2, "(object, forward)") {
  object->setMoveForward(findSceneObject(argv[2]), Platform::atob(argv[3]), argc > 4 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dPath, setOrient, void, 2, 2, "(object, orient)") {
  object->setOrient(findSceneObject(argv[2]), Platform::atob(argv[3]), argc > 4 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dPath, setRotationOffset, void, 2, 2, "(object, degrees)") {
  // This is the offset that writeFields saves as the seventh word of an attachment's entry.
  object->setRotationOffset(findSceneObject(argv[2]), Platform::atof(argv[3]), argc > 4 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dPath, setLoops, void, 2, 2, "(object, loops)") {
  object->setLoops(findSceneObject(argv[2]), Platform::atoi(argv[3]), argc > 4 && Platform::atob(argv[4]));
}

ConsoleMethod(c2dPath, setFollowMode, void, 2, 2, "(object, name)") {
  // The name goes through the same lookup as in attachObject and in loaded entries, so a mode word
  // means the same in all three places.
  object->setFollowMode(findSceneObject(argv[2]), c2dPath::followModeOf(argv[3]), argc > 4 && Platform::atob(argv[4]));
}
