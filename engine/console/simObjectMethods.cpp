// Script methods of SimObject.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"

namespace {
// Group markers and deprecated entries sit in the same list as the real fields. Both the index
// walk below and getFieldType use this test, so scripts see neither kind as a field.
bool isMethodsMarker(const AbstractClassRep::Field& f) {
  return f.type == AbstractClassRep::StartGroupFieldType || f.type == AbstractClassRep::EndGroupFieldType ||
         f.type == AbstractClassRep::DepricatedFieldType;
}

// The index-th static field that is neither a group marker nor deprecated.
const AbstractClassRep::Field* staticFieldAt(SimObject* obj, S32 index, S32* count) {
  // Counts real fields only, so a marker takes up no index: with a start marker, a, b and an end
  // marker, index 1 gives b and the count is 2.
  S32 n = 0;
  const AbstractClassRep::Field* found = nullptr;
  for (const AbstractClassRep::Field& f : obj->getFieldList()) {
    if (isMethodsMarker(f)) continue;
    // No break here: the loop must reach the end of the list for the count to be the full total.
    if (n == index) found = &f;
    ++n;
  }
  // Callers that want only the field pass null for the count.
  if (count) *count = n;
  return found;
}
}  // namespace

ConsoleMethod(SimObject, call, const char*, 0, ConsoleAnyArgs,
              "(methodName, <args...>) Calls the named method on this object and returns its result.") {
  // Script arguments begin at argv[2], so fewer than three entries means that no method name came.
  // The registered minimum of 0 lets such a call through to this test.
  if (argc < 3) {
    Con::warnf("SimObject::call - no method name given.");
    return "";
  }
  // The call needs argv[0] = method name, argv[1] = the object.
  Vector<const char*> args;
  // For obj.call("foo", "a", "b") the five entries become four: "foo", the object, "a", "b". The
  // first two must change places, while the rest keep their order.
  args.push_back(argv[2]);
  args.push_back(argv[1]);
  for (S32 i = 3; i < argc; ++i) args.push_back(argv[i]);
  return Con::execute(object, S32(args.size()), args.address());
}

// The object's memory may be gone when deleteObject returns, so nothing after it may use the
// object. While a Hold exists, the memory stays until the last one ends.
ConsoleMethod(SimObject, delete, void, 0, 0, "() Deletes this object.") { object->deleteObject(); }

ConsoleMethod(SimObject, dump, void, 0, 0, "() Lists the fields and methods of this object.") { object->dump(); }

ConsoleMethod(SimObject, dumpClassHierarchy, void, 0, 0, "() Prints the class and its parent classes.") {
  object->dumpClassHierarchy();
}

ConsoleMethod(SimObject, getClassName, const char*, 0, 0, "() The object's engine class.") {
  const char* name = object->getClassName();
  return name ? name : "";
}

ConsoleMethod(SimObject, getClassNamespace, const char*, 0, 0, "() The script class.") {
  return object->getClassNamespace() ? object->getClassNamespace() : "";
}

ConsoleMethod(SimObject, getSuperClassNamespace, const char*, 0, 0, "() The script superclass.") {
  return object->getSuperClassNamespace() ? object->getSuperClassNamespace() : "";
}

ConsoleMethod(SimObject, setClassNamespace, void, 0, 1, "([name]) Sets the script class (no argument clears it).") {
  // The name is optional, so argv[2] may be read only when argc is above 2.
  object->setClassNamespace(argc > 2 ? argv[2] : "");
}

ConsoleMethod(SimObject, setSuperClassNamespace, void, 0, 1,
              "([name]) Sets the script superclass (no argument clears it).") {
  object->setSuperClassNamespace(argc > 2 ? argv[2] : "");
}

ConsoleMethod(SimObject, getDynamicFieldCount, S32, 0, 0, "() The number of dynamic fields.") {
  SimFieldDictionary* dict = object->getFieldDictionary();
  return dict ? S32(dict->getFieldCount()) : 0;
}

ConsoleMethod(SimObject, getDynamicField, const char*, 1, 1, "(index) The name of the dynamic field at the index.") {
  S32 index = atoi(argv[2]);
  SimFieldDictionary* dict = object->getFieldDictionary();
  // A negative index is taken as 0, so -3 names the first entry; one past the end finds none and
  // warns. Positions follow bucket order, not the order of creation, and adding a field can shift
  // those in later buckets.
  SimFieldDictionary::Entry* e = dict ? dict->getEntry(index < 0 ? 0u : U32(index)) : nullptr;
  if (!e) {
    Con::warnf("Invalid dynamic field index passed to SimObject::getDynamicField!");
    return "";
  }
  return e->slotName;
}

ConsoleMethod(SimObject, getFieldCount, S32, 0, 0, "() The number of static fields.") {
  S32 count = 0;
  // The index -1 matches no field, since counting starts at 0; only the total is wanted.
  staticFieldAt(object, -1, &count);
  return count;
}

ConsoleMethod(SimObject, getField, const char*, 1, 1, "(index) The name of the static field at the index.") {
  // An index out of range, negative ones included, gives "" without a warning, unlike
  // getDynamicField.
  const AbstractClassRep::Field* f = staticFieldAt(object, atoi(argv[2]), nullptr);
  return f ? f->pFieldname : "";
}

ConsoleMethod(SimObject, getFieldType, const char*, 1, 1, "(fieldName) The console type of a static field.") {
  const AbstractClassRep::Field* f = object->findField(StringTable->insert(argv[2]));
  // A name that belongs to a marker or a deprecated entry is answered like an unknown one.
  if (!f || isMethodsMarker(*f)) return "";
  ConsoleBaseType* type = ConsoleBaseType::getType(f->type);
  return type ? type->getTypeClassName() : "";
}

ConsoleMethod(SimObject, getFieldValue, const char*, 1, 1, "(fieldName) The field's value.") {
  // Dynamic fields are matched by the address of the interned name, so the argument's own text
  // would not be found. The null array means no element index.
  return object->getDataField(StringTable->insert(argv[2]), nullptr);
}

ConsoleMethod(SimObject, setFieldValue, bool, 2, 2, "(fieldName, value) Sets the field.") {
  object->setDataField(StringTable->insert(argv[2]), nullptr, argv[3]);
  // setDataField returns nothing, so this result says only that the call was made, not that the
  // field took the value.
  return true;
}

ConsoleMethod(SimObject, getFullPlatformTarget, const char*, 0, 0, "() The target platform: name and value.") {
  return object->getFullPlatformTarget();
}

ConsoleMethod(SimObject, setFullPlatformTarget, void, 1, 1, "(name) Sets the target platform by name.") {
  object->setPlatformTarget(SimObject::platformTargetFromName(argv[2]));
}

ConsoleMethod(SimObject, getGroup, S32, 0, 0, "() The id of the owning group, -1 when none.") {
  SimGroup* group = object->getGroup();
  return group ? S32(group->getId()) : -1;
}

ConsoleMethod(SimObject, getId, S32, 0, 0, "() The object's id.") { return S32(object->getId()); }

ConsoleMethod(SimObject, getInternalName, const char*, 0, 0, "() The internal name.") {
  return object->getInternalName() ? object->getInternalName() : "";
}

ConsoleMethod(SimObject, setInternalName, void, 1, 1, "(name) Sets the internal name.") {
  object->setInternalName(argv[2]);
}

ConsoleMethod(SimObject, getName, const char*, 0, 0, "() The object's name.") {
  return object->getName() ? object->getName() : "";
}

ConsoleMethod(SimObject, setName, void, 1, 1, "(name) Renames the object.") { object->assignName(argv[2]); }

ConsoleMethod(SimObject, getType, S32, 0, 0, "() The object's type bits.") { return S32(object->getType()); }

ConsoleMethod(SimObject, isChildOfGroup, bool, 1, 1, "(groupId) Whether the group owns this object at any depth.") {
  // An unknown id and an object that is no group both end as null here, and the answer is then
  // false.
  SimGroup* group = dynamic_cast<SimGroup*>(Sim::findObjectByIdText(argv[2]));
  return group && object->isChildOfGroup(group);
}

ConsoleMethod(SimObject, isMemberOfClass, bool, 1, 1, "(className) Whether the object is of that class or derives from it.") {
  // Starts at the object's own class and climbs until there is no parent. Only engine classes are
  // compared, not the script class or superclass, and case is ignored: "simobject" matches
  // SimObject.
  for (AbstractClassRep* rep = object->getClassRep(); rep; rep = rep->getParentClass())
    if (strcasecmp(rep->getClassName(), argv[2]) == 0) return true;
  return false;
}

ConsoleMethod(SimObject, isMethod, bool, 1, 1, "(methodName) Whether the object has the method.") {
  return object->isMethod(argv[2]);
}
