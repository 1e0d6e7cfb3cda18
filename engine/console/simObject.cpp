/*
 * Implements the scriptable base object and the dictionary of its dynamic fields. A field access
 * by name looks at the class's static fields first, then at the per-object dictionary, which is
 * created on the first write; names are interned, so they are compared as pointers. Registration
 * links the object's names into a namespace chain in which its methods are looked up, and removal
 * undoes those links. Watches and registered pointers are records in a list on each object, and
 * deletion works through that list to tell watchers and null the pointers. Writes that call a
 * field hook raise a busy count, because the hook may run script while the object is still in use.
 */
#include "console/simObject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/numberText.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/typeValidators.h"
#include "core/blockAllocator.h"
#include "core/stringTable.h"

IMPLEMENT_CONOBJECT(SimObject);

namespace {

// ---- recycled notify records and field entries (never returned to the heap)

BlockAllocator& notifyAllocator() {
  // The allocator is created on first use and never deleted, so records remain usable by objects
  // destroyed late during program exit.
  static BlockAllocator* alloc = new BlockAllocator(sizeof(SimObject::Notify) * 256);
  return *alloc;
}
SimObject::Notify* gNotifyFree = nullptr;

// Takes a record from the free list, or builds one when the list is empty. The links come back
// null, but a recycled record still has type Free, so the caller must set type and ptr before
// using it.
SimObject::Notify* allocNotify() {
  SimObject::Notify* n = gNotifyFree;
  if (n) gNotifyFree = n->next;
  else n = new (notifyAllocator().alloc(sizeof(SimObject::Notify))) SimObject::Notify;
  n->next = n->prev = n->pair = nullptr;
  return n;
}

// The record must already be off its object's list, since next is reused here to chain the free
// list.
void freeNotify(SimObject::Notify* n) {
  n->type = SimObject::Notify::Free;
  n->ptr = nullptr;
  n->prev = n->pair = nullptr;
  n->next = gNotifyFree;
  gNotifyFree = n;
}

BlockAllocator& entryAllocator() {
  static BlockAllocator* alloc = new BlockAllocator(sizeof(SimFieldDictionary::Entry) * 256);
  return *alloc;
}
SimFieldDictionary::Entry* gEntryFree = nullptr;

SimFieldDictionary::Entry* allocEntry() {
  SimFieldDictionary::Entry* e = gEntryFree;
  // The list head has to move on before the entry is reset below, because the reset also wipes
  // e->next. A null next is what lets findOrAdd hang the entry at the end of a chain.
  if (e) gEntryFree = e->next;
  else e = new (entryAllocator().alloc(sizeof(SimFieldDictionary::Entry))) SimFieldDictionary::Entry;
  *e = SimFieldDictionary::Entry{};
  return e;
}

// The text comes from malloc in storeValue and is released here; the entry itself only goes back
// on the free list. The caller must have unhooked it from its bucket chain first, as next is
// overwritten.
void freeEntry(SimFieldDictionary::Entry* e) {
  free(e->textStore);
  e->textStore = nullptr;
  e->capacity = 0;
  e->slotName = nullptr;
  e->next = gEntryFree;
  gEntryFree = e;
}

// Stores a value of `size` bytes (with its terminator) into the entry. A
// field rewritten in a loop keeps its buffer; one that shrank a lot gives
// the memory back.
void storeValue(SimFieldDictionary::Entry* e, const char* value, size_t size) {
  // Buffers up to 256 bytes are reused whenever the value fits. Larger ones are reused only while
  // more than a quarter full: with a capacity of 1024, a size of 257 stays (1028 > 1024), but 256
  // moves to a new 256-byte buffer.
  if (size <= e->capacity && (e->capacity <= 256 || size * 4 > e->capacity)) {
    // The value may overlap the buffer it is written to, as when a field is assigned its own text,
    // so this must be memmove and not memcpy.
    memmove(e->textStore, value, size);
    return;
  }
  // Rounds up to a multiple of 16, so a 5-character value (size 6) gets 16 bytes and can grow to
  // 15 characters without a new buffer.
  size_t capacity = (size + 15) & ~size_t(15);
  char* copy = static_cast<char*>(malloc(capacity));
  memcpy(copy, value, size);  // before the free: value may lie in the old buffer
  free(e->textStore);
  e->textStore = copy;
  // A size beyond what the count holds is never reused in place.
  e->capacity = capacity <= 0xFFFFFFFFu ? U32(capacity) : 0;
}

// The key of an indexed dynamic field: the name followed directly by the
// index text, cut to the 256-byte buffer; false when it had to be cut.
bool indexedKey(char (&buf)[256], StringTableEntry slotName, const char* array) {
  size_t nameLen = strlen(slotName), indexLen = strlen(array);
  // The terminator needs a byte too, so at most 255 characters fit. A 250-character name with
  // index "12345" just fits; with "123456" the last digit is cut and the answer is false.
  bool fits = nameLen + indexLen < sizeof buf;
  if (nameLen > sizeof buf - 1) nameLen = sizeof buf - 1;
  if (indexLen > sizeof buf - 1 - nameLen) indexLen = sizeof buf - 1 - nameLen;
  memcpy(buf, slotName, nameLen);
  memcpy(buf + nameLen, array, indexLen);
  buf[nameLen + indexLen] = 0;
  return fits;
}

// The text handed to a field's set hook: a copy cut to the hook buffer.
void copyForHook(char (&buf)[2048], const char* text) {
  if (!text) text = "";
  size_t n = strnlen(text, sizeof buf - 1);
  memcpy(buf, text, n);
  buf[n] = 0;
}

// Whether an interned name is too long to be combined with an index text
// in the 256-byte key buffer (true from 256 characters on).
bool isLongName(StringTableEntry name) {
  // Stops at the terminator, so a short name is never read past its end.
  for (U32 i = 0; i < 256; ++i)
    if (!name[i]) return false;
  return true;
}

// The field list also holds entries that open or close a group or mark a retired field. They are
// not values, so code that reads, writes or copies fields has to skip them.
bool isMarker(const AbstractClassRep::Field& f) {
  return f.type == AbstractClassRep::StartGroupFieldType || f.type == AbstractClassRep::EndGroupFieldType ||
         f.type == AbstractClassRep::DepricatedFieldType;
}

// One table serves the enum type of the PlatformTarget field and the conversions between name and
// number further down, so a new target is added here only.
const EnumTable::Enums kPlatformTargets[] = {
    {SimObject::IPHONE, "IPHONE"},
    {SimObject::IPAD, "IPAD"},
    {SimObject::UNIVERSAL, "UNIVERSAL"},
};
const EnumTable gPlatformTargetTable(kPlatformTargets);

}  // namespace

//-----------------------------------------------------------------------------
// SimFieldDictionary

SimFieldDictionary::SimFieldDictionary() {
  for (Entry*& e : mHashTable) e = nullptr;
}

SimFieldDictionary::~SimFieldDictionary() {
  for (Entry*& head : mHashTable) {
    while (head) {
      Entry* next = head->next;
      freeEntry(head);
      head = next;
    }
  }
}

// Turns a stored number into text on demand. Kind and number are left as they are, so the entry
// can still be read as a number afterwards; only the stale mark is cleared.
void SimFieldDictionary::Entry::makeText() {
  char buf[32];
  U32 n = kind == IntValue ? Con::formatIntText(buf, number.i) : Con::formatFloatText(buf, sizeof buf, number.f);
  buf[n] = 0;
  storeValue(this, buf, n + 1);
  textStale = false;
}

SimFieldDictionary::Entry* SimFieldDictionary::findOrAdd(StringTableEntry slotName) {
  // Repeated writes to one field skip the bucket walk. The null test matters because a cleared
  // cache has a null mLastName, which a null slotName would otherwise match with an outdated
  // mLastEntry.
  if (slotName == mLastName && slotName) return mLastEntry;
  Entry** walk = &mHashTable[bucketOf(slotName)];
  while (*walk && (*walk)->slotName != slotName) walk = &(*walk)->next;
  Entry* field = *walk;
  if (!field) {
    field = allocEntry();
    field->slotName = slotName;
    *walk = field;  // end of the chain
    ++mVersion;
  }
  mLastName = slotName;
  mLastEntry = field;
  return field;
}

// Stores text, or removes the field when the text is null or empty, so the dictionary does not
// keep a field set to "" through here. The version changes when a field appears or goes, not when
// only its value changes.
void SimFieldDictionary::setFieldValue(StringTableEntry slotName, const char* value) {
  if (!slotName) return;
  if (!value) value = "";
  if (!*value) {
    Entry** walk = &mHashTable[bucketOf(slotName)];
    while (*walk && (*walk)->slotName != slotName) walk = &(*walk)->next;
    if (Entry* field = *walk) {
      *walk = field->next;
      // The entry is about to be recycled, so the one-entry cache must forget it. Clearing the
      // name is enough, since findOrAdd tests the name before it uses the entry.
      if (field == mLastEntry) mLastName = nullptr;
      freeEntry(field);
      ++mVersion;
    }
    return;
  }
  Entry* field = findOrAdd(slotName);
  // The value may be this field's own text (a field copied onto itself).
  storeValue(field, value, strlen(value) + 1);
  // The kind is set after the text is stored, and turns a field that held a number before into
  // plain text.
  field->kind = Entry::TextValue;
  field->textStale = false;
}

const char* SimFieldDictionary::getFieldValue(StringTableEntry slotName) const {
  Entry* e = findEntry(slotName);
  return e ? e->text() : nullptr;
}

// Merges rather than replaces: fields of the same name are overwritten, and those that only this
// dictionary has stay.
void SimFieldDictionary::copyFrom(const SimFieldDictionary* other) {
  if (!other || other == this) return;
  ++mVersion;
  for (Entry* head : other->mHashTable)
    for (Entry* e = head; e; e = e->next) {
      // A number is copied as the number: the copy's text is made from it
      // when read, the same text.
      if (e->textStale) {
        if (e->kind == Entry::IntValue) setFieldInt(e->slotName, e->number.i);
        else setFieldFloat(e->slotName, e->number.f);
        continue;
      }
      setFieldValue(e->slotName, e->textStore);
      // setFieldValue has just marked the copy as text. If the source also holds a number, its
      // kind and number are put back so that the copy need not parse the text again.
      if (e->kind) {
        Entry* copy = findEntry(e->slotName);
        copy->kind = e->kind;
        copy->number = e->number;
      }
    }
}

U32 SimFieldDictionary::getFieldCount() const {
  U32 n = 0;
  for (Entry* head : mHashTable)
    for (Entry* e = head; e; e = e->next) ++n;
  return n;
}

// Counts through the buckets in order and along each chain, so an index is only good until a field
// is added or removed. An index past the end gives null.
SimFieldDictionary::Entry* SimFieldDictionary::getEntry(U32 index) const {
  for (Entry* head : mHashTable)
    for (Entry* e = head; e; e = e->next)
      if (index-- == 0) return e;
  return nullptr;
}

//-----------------------------------------------------------------------------
// Construction and persistent fields

SimObject::SimObject(U8 linkMask)
    : nextNameObject(reinterpret_cast<SimObject*>(~uintptr_t(0))),
      nextManagerNameObject(reinterpret_cast<SimObject*>(~uintptr_t(0))),
      mNSLinkMask(linkMask) {}

SimObject::~SimObject() {
  // The dictionary goes first and the pointer is nulled, because the notifications below may call
  // watchers that still read this object's fields; they then find none.
  delete mFieldDictionary;
  mFieldDictionary = nullptr;
  // An object destroyed without deleteObject must not stay findable; the
  // pointers and watchers still registered with it are told either way.
  if (isProperlyAdded() || mGroup) detachFromSim();
  else runDeleteNotifications();
}

void SimObject::initPersistFields() {
  addGroup("SimBase");
  addField("canSaveDynamicFields", TypeBool, Offset(mCanSaveFieldDictionary, SimObject));
  addField("internalName", TypeString, Offset(mInternalName, SimObject));
  addProtectedField("PlatformTarget", TypeEnum, Offset(mPlatformTarget, SimObject), &setPlatformTargetField,
                    &defaultProtectedGetFn, 1, &gPlatformTargetTable);
  addProtectedField("parentGroup", TypeSimObjectPtr, Offset(mGroup, SimObject), &setParentGroup,
                    &defaultProtectedGetFn, 1, nullptr, "Group hierarchy parent of the object.");
  endGroup("SimBase");

  addGroup("Namespace Linking");
  addProtectedField("superclass", TypeString, Offset(mSuperClassName, SimObject), &setSuperClassField,
                    &defaultProtectedGetFn, 1, nullptr, "Script SuperClass of object.");
  addProtectedField("class", TypeString, Offset(mClassName, SimObject), &setClassField, &defaultProtectedGetFn, 1,
                    nullptr, "Script Class of object.");
  endGroup("Namespace Linking");
}

// The move goes through addObject so that the group's own list and mGroup change together.
// Returning false tells the field writers not to store the value over mGroup themselves. A name
// that finds no group leaves the parent as it was.
bool SimObject::setParentGroup(ConsoleObject* obj, const char* data) {
  SimObject* self = static_cast<SimObject*>(obj);
  if (SimGroup* group = dynamic_cast<SimGroup*>(Sim::findObject(data))) group->addObject(self);
  return false;
}

// Interns the name through the setter and returns false, so the caller does not store the raw
// value on top. The two hooks after this one work the same way.
bool SimObject::setClassField(ConsoleObject* obj, const char* data) {
  static_cast<SimObject*>(obj)->setClassNamespace(data);
  return false;
}

bool SimObject::setSuperClassField(ConsoleObject* obj, const char* data) {
  static_cast<SimObject*>(obj)->setSuperClassNamespace(data);
  return false;
}

bool SimObject::setPlatformTargetField(ConsoleObject* obj, const char* data) {
  static_cast<SimObject*>(obj)->setPlatformTarget(platformTargetFromName(data));
  return false;
}

//-----------------------------------------------------------------------------
// Virtual operations

bool SimObject::isMethod(const char* methodName) {
  if (!methodName || !*methodName || !mNameSpace) return false;
  return mNameSpace->lookup(StringTable->insert(methodName)) != nullptr;
}

void SimObject::dumpClassHierarchy() {
  for (AbstractClassRep* rep = getClassRep(); rep; rep = rep->getParentClass())
    Con::warnf("%s ->", rep->getClassName());
}

// The base class accepts no arguments, so any that are given make this fail.
bool SimObject::processArguments(S32 argc, const char**) { return argc == 0; }

bool SimObject::onAdd() {
  mFlags |= Added;
  // Nothing is linked yet: linking must not first undo links that other
  // objects of the same class made.
  mNameSpace = nullptr;
  linkNamespaces();
  return true;
}

void SimObject::onRemove() {
  mFlags &= ~Added;
  unlinkNamespaces();
}

void SimObject::buildFilterList() { Con::executef(this, 1, "buildFilterList"); }

void SimObject::copyTo(SimObject* object) {
  if (!object || object == this) return;
  object->mClassName = mClassName;
  object->mSuperClassName = mSuperClassName;
  object->linkNamespaces();
}

//-----------------------------------------------------------------------------
// Namespace chain

static bool nonEmpty(StringTableEntry s) { return s && *s; }

// Builds the chain from the native class outwards: superclass, class, then object name. With
// superclass Base, class Door and name door1 on a SimObject, it links SimObject-Base, Base-Door
// and Door-door1, and mNameSpace becomes door1's. Bit 2 of the link mask allows the superclass
// step and bit 1 the class step.
void SimObject::linkNamespaces() {
  if (mNameSpace) unlinkNamespaces();
  AbstractClassRep* rep = getClassRep();
  if (!rep) return;
  StringTableEntry parent = StringTable->insert(rep->getClassName());

  if ((mNSLinkMask & 2) && nonEmpty(mSuperClassName)) {
    // When the link is refused the name is cleared, so unlinkNamespaces will not try to undo a
    // link that was never made. The next step then links to the last parent that did work.
    if (Con::linkNamespaces(parent, mSuperClassName)) parent = mSuperClassName;
    else mSuperClassName = StringTable->insert("");
  }
  if ((mNSLinkMask & 1) && nonEmpty(mClassName)) {
    if (Con::linkNamespaces(parent, mClassName)) parent = mClassName;
    else mClassName = StringTable->insert("");
  }
  if (nonEmpty(mObjectName) && Con::linkNamespaces(parent, mObjectName)) parent = mObjectName;
  mNameSpace = Con::lookupNamespace(parent);
}

// Undoes the chain from the innermost name outwards. For Base, Door and door1 it unlinks
// Door-door1, then Base-Door, then SimObject-Base. The child moves up a level only when the unlink
// succeeded, so a missing level is passed over. The names must still be those used for linking.
void SimObject::unlinkNamespaces() {
  if (!mNameSpace) return;
  AbstractClassRep* rep = getClassRep();
  StringTableEntry className = rep ? StringTable->insert(rep->getClassName()) : nullptr;
  auto superStep = [&](StringTableEntry child) {
    if ((mNSLinkMask & 2) && nonEmpty(mSuperClassName) && Con::unlinkNamespaces(mSuperClassName, child))
      return mSuperClassName;
    return child;
  };
  if (className) {
    if (nonEmpty(mObjectName)) {
      StringTableEntry child = mObjectName;
      if ((mNSLinkMask & 1) && nonEmpty(mClassName) && Con::unlinkNamespaces(mClassName, child)) child = mClassName;
      child = superStep(child);
      Con::unlinkNamespaces(className, child);
    } else if (nonEmpty(mClassName)) {
      StringTableEntry child = superStep(mClassName);
      Con::unlinkNamespaces(className, child);
    } else if ((mNSLinkMask & 2) && nonEmpty(mSuperClassName)) {
      Con::unlinkNamespaces(className, mSuperClassName);
    }
  }
  mNameSpace = nullptr;
}

void SimObject::setClassNamespace(const char* name) { mClassName = StringTable->insert(name ? name : ""); }
void SimObject::setSuperClassNamespace(const char* name) { mSuperClassName = StringTable->insert(name ? name : ""); }
// A null leaves the old name in place, unlike the class and superclass setters above, which turn
// null into an empty name.
void SimObject::setInternalName(const char* name) {
  if (name) mInternalName = StringTable->insert(name);
}

const char* SimObject::completeMethodName(const char* prevText, S32 baseLen, bool forward) {
  return mNameSpace ? mNameSpace->tabComplete(prevText, baseLen, forward) : nullptr;
}

//-----------------------------------------------------------------------------
// Fields

const char* SimObject::staticFieldText(const Field* fld, const char* array) {
  S32 index = 0;
  // No index at all is accepted only for single-element fields, while an empty index reads as 0.
  // On a four-element field, a null index gives "", an empty one gives element 0 and "4" gives ""
  // because it is out of range.
  if (array) index = atoi(array);
  else if (fld->elementCount != 1) return "";
  if (index < 0 || index >= fld->elementCount) return "";
  const char* text = Con::getData(fld->type, fld->getAddress(this), index, fld->table, fld->flag);
  // A read hook gets the plain text of the field and its answer replaces it; null becomes ""
  // below.
  if (fld->getDataFn) text = fld->getDataFn(this, text);
  return text ? text : "";
}

// The key of a dynamic field read: an empty index names the field itself
// (slot names are interned).
static StringTableEntry dynamicReadKey(StringTableEntry slotName, const char* array) {
  if (array && (array[0] || isLongName(slotName))) {
    char buf[256];
    indexedKey(buf, slotName, array);
    return StringTable->insert(buf);
  }
  return slotName;
}

const char* SimObject::getDataField(StringTableEntry slotName, const char* array) {
  if (!slotName) return "";
  // A static field hides a dynamic one of the same name. A marker does not: its name falls through
  // to the dictionary.
  if (mFlags & ModStaticFields) {
    if (const Field* fld = findField(slotName); fld && !isMarker(*fld)) return staticFieldText(fld, array);
  }
  if (mFlags & ModDynamicFields) {
    if (!mFieldDictionary) return "";
    const char* v = mFieldDictionary->getFieldValue(dynamicReadKey(slotName, array));
    return v ? v : "";
  }
  return "";
}

// Looks a field up without making text out of a number. True means the dynamic side answered:
// entry is the field, or null when it is not set, and text is untouched. False means the value is
// in text, from a static field or "" when nothing applies.
bool SimObject::findFieldForRead(StringTableEntry slotName, const char* array, SimFieldDictionary::Entry*& entry,
                                 const char*& text) {
  // mPlainDynamicName remembers a name already known to have no static field, so repeated reads of
  // it skip findField. The dynamic flag is tested each time, since it may have been switched off
  // meanwhile.
  if (slotName && slotName == mPlainDynamicName && (!array || !array[0]) && (mFlags & ModDynamicFields)) {
    entry = mFieldDictionary ? mFieldDictionary->findEntry(slotName) : nullptr;
    return true;
  }
  if (slotName) {
    bool noStatic = false;
    if (mFlags & ModStaticFields) {
      const Field* fld = findField(slotName);
      if (fld && !isMarker(*fld)) {
        text = staticFieldText(fld, array);
        return false;
      }
      // Set only when the static fields were really searched and nothing matched, not even a
      // marker. With static fields switched off the name must not be remembered, or it would go on
      // hiding a static field once they are switched on again.
      noStatic = !fld;
    }
    if (mFlags & ModDynamicFields) {
      StringTableEntry key = dynamicReadKey(slotName, array);
      if (noStatic && key == slotName && !isLongName(slotName)) mPlainDynamicName = slotName;
      entry = mFieldDictionary ? mFieldDictionary->findEntry(key) : nullptr;
      return true;
    }
  }
  text = "";
  return false;
}

// Writes a number to a dynamic field without going through text. False means nothing was done and
// the caller has to use setDataField; true means the write is settled, even if it was dropped
// because dynamic fields are off.
bool SimObject::setDataFieldNumber(StringTableEntry slotName, const char* array, bool isInt, S32 i, F64 f) {
  if (!slotName) return false;
  StringTableEntry key = slotName;
  if (slotName != mPlainDynamicName || (array && array[0])) {
    const bool checkStatic = mFlags & ModStaticFields;
    // Static fields need their hooks and type conversion, so they are left to setDataField.
    // Markers are too, which then ignores the write.
    if (checkStatic && findField(slotName)) return false;
    if (!(mFlags & ModDynamicFields)) return true;
    if (array && (array[0] || isLongName(slotName))) {
      char buf[256];
      if (!indexedKey(buf, slotName, array)) return false;  // setDataField reports it
      key = StringTable->insert(buf);
    } else if (checkStatic && !isLongName(slotName)) {
      mPlainDynamicName = slotName;
    }
  } else if (!(mFlags & ModDynamicFields)) {
    return true;
  }
  if (!mFieldDictionary) mFieldDictionary = new SimFieldDictionary;
  if (isInt) mFieldDictionary->setFieldInt(key, i);
  else mFieldDictionary->setFieldFloat(key, f);
  return true;
}

void SimObject::setDataField(StringTableEntry slotName, const char* array, const char* value) {
  if (!slotName) return;
  if (!value) value = "";
  if (mFlags & ModStaticFields) {
    if (const Field* fld = findField(slotName)) {
      // A write to a marker's name ends here and does not create a dynamic field.
      if (isMarker(*fld)) return;
      // Index text that is not a number reads as 0, and so does a missing index.
      S32 index = array ? atoi(array) : 0;
      if (index >= 0 && index < fld->elementCount) {
        char prepBuf[2048];
        prepBuf[0] = 0;
        ConsoleBaseType* type = ConsoleBaseType::getType(fld->type);
        const char* prepped = type ? type->prepData(value, prepBuf, sizeof prepBuf) : value;
        char hookBuf[2048];
        // The prepared text may be the caller's value itself or lie in prepBuf. The hook gets a
        // separate copy of at most 2047 characters, while the store below uses the value as it was
        // passed in.
        copyForHook(hookBuf, prepped);
        // A hook may run script; the object is written to after it, so it
        // cannot be deleted meanwhile (a script gets the refusal). A group
        // it joined in the hook still takes it along when deleted.
        ++mBusy;
        bool store = true;
        if (fld->setDataFn) {
          SimObjectPtr<SimObject> alive(this);
          store = fld->setDataFn(this, hookBuf);
          // The object was deleted during the hook, so not even mBusy may be touched any more; the
          // count is deliberately left as it is.
          if (!alive) return;
        }
        if (store) Con::setData(fld->type, fld->getAddress(this), index, 1, &value, fld->table, fld->flag);
        --mBusy;
      } else if (fld->validator) {
        fld->validator->validateType(this, fld->getAddress(this));
      }
      // Runs also when the hook did the work itself and nothing was stored here.
      onStaticModified(slotName, value);
      return;
    }
  }
  if (mFlags & ModDynamicFields) {
    if (!mFieldDictionary) mFieldDictionary = new SimFieldDictionary;
    StringTableEntry key = slotName;
    if (array && (array[0] || isLongName(slotName))) {
      char buf[256];
      // A key that would not fit is refused rather than cut short, so two
      // long names never end up sharing one field.
      if (!indexedKey(buf, slotName, array)) {
        Con::errorf("SimObject::setDataField - field name '%s' with index '%s' is too long.", slotName, array);
        return;
      }
      key = StringTable->insert(buf);
    }
    // An empty value removes the field, as the dictionary keeps no empty text.
    mFieldDictionary->setFieldValue(key, value);
  }
}

S32 SimObject::staticFieldType(StringTableEntry slotName) const {
  const Field* fld = findField(slotName);
  return fld && !isMarker(*fld) ? fld->type : 0;
}

void SimObject::assignDynamicFieldsFrom(SimObject* source) {
  if (!source || source == this || !source->mFieldDictionary) return;
  if (!mFieldDictionary) mFieldDictionary = new SimFieldDictionary;
  mFieldDictionary->copyFrom(source->mFieldDictionary);
}

// Static fields are copied only between objects of the same class, dynamic ones between any two.
// The writes do not pass through setDataField, so the field flags are not consulted and
// onStaticModified is not called.
void SimObject::assignFieldsFrom(SimObject* source, StringTableEntry lastField) {
  if (!source || source == this) return;
  // Every value is read before any is written: a write hook may run scripts
  // that change or delete the source.
  struct Value {
    const Field* field;
    S32 index;
    std::string text;
  };
  std::vector<Value> values;
  if (source->getClassRep() == getClassRep() && getClassRep()) {
    for (const Field& fld : getFieldList()) {
      if (isMarker(fld)) continue;
      for (S32 i = 0; i < fld.elementCount; ++i) {
        const char* text = Con::getData(fld.type, fld.getAddress(source), i, fld.table, fld.flag);
        if (fld.getDataFn) text = fld.getDataFn(source, text);
        // The text is copied into the list at once, so later reads and the source's deletion
        // cannot affect it. Fields that have no text are left out and keep the value this object
        // has.
        if (text) values.push_back({&fld, i, text});
      }
    }
    // The named field is written after all the others.
    if (lastField)
      std::stable_partition(values.begin(), values.end(), [&](const Value& v) { return v.field->pFieldname != lastField; });
  }
  // A private copy of the source's dynamic fields, for the same reason as the list of values: the
  // source may be gone by the time they are written.
  SimFieldDictionary dynamicFields;
  const bool haveDynamic = source->mFieldDictionary != nullptr;
  if (haveDynamic) dynamicFields.copyFrom(source->mFieldDictionary);

  // As in setDataField: no hook's script may delete the object meanwhile,
  // but a group it joined in a hook takes it along when deleted.
  SimObjectPtr<SimObject> alive(this);
  ++mBusy;
  for (const Value& v : values) {
    const Field& fld = *v.field;
    char prepBuf[2048];
    prepBuf[0] = 0;
    ConsoleBaseType* type = ConsoleBaseType::getType(fld.type);
    const char* prepped = type ? type->prepData(v.text.c_str(), prepBuf, sizeof prepBuf) : v.text.c_str();
    char hookBuf[2048];
    copyForHook(hookBuf, prepped);
    // Without a hook the value is stored directly; with one, the hook decides by its answer.
    const bool store = !fld.setDataFn || fld.setDataFn(this, hookBuf);
    // As the object no longer exists, mBusy is not lowered on this way out.
    if (!alive) return;
    if (store) {
      const char* arg = hookBuf;
      Con::setData(fld.type, fld.getAddress(this), v.index, 1, &arg, fld.table, fld.flag);
    }
  }
  --mBusy;
  if (!haveDynamic) return;
  // Tested only now because a hook may have created the dictionary. Dynamic fields come last, so
  // the source's values win over those a hook set under the same names.
  if (!mFieldDictionary) mFieldDictionary = new SimFieldDictionary;
  mFieldDictionary->copyFrom(&dynamicFields);
}

void SimObject::addFieldFilter(const char* fieldName) {
  StringTableEntry f = StringTable->insert(fieldName ? fieldName : "");
  if (!mFieldFilter.contains(f)) mFieldFilter.push_back(f);
}

// Names are interned, so the search compares pointers; a name that was not added changes nothing.
void SimObject::removeFieldFilter(const char* fieldName) {
  StringTableEntry f = StringTable->insert(fieldName ? fieldName : "");
  S32 i = mFieldFilter.find_next(f);
  if (i >= 0) mFieldFilter.erase(U32(i));
}

// Looks only in the dictionary, so an object without dynamic fields, or without this one, counts
// as not locked. isHidden works the same way.
bool SimObject::isLocked() {
  if (!mFieldDictionary) return false;
  const char* v = mFieldDictionary->getFieldValue(StringTable->insert("locked"));
  return v && consoleTextToBool(v);
}

bool SimObject::isHidden() {
  if (!mFieldDictionary) return false;
  const char* v = mFieldDictionary->getFieldValue(StringTable->insert("hidden"));
  return v && consoleTextToBool(v);
}

// Goes through setDataField, so it has no effect while dynamic fields are switched off. Clearing
// stores "false" and leaves the field in the dictionary.
void SimObject::setLocked(bool on) { setDataField(StringTable->insert("locked"), nullptr, on ? "true" : "false"); }
void SimObject::setHidden(bool on) { setDataField(StringTable->insert("hidden"), nullptr, on ? "true" : "false"); }

const char* SimObject::getFullPlatformTarget() const {
  char* buf = Con::getConversionBuffer(256);
  snprintf(buf, 256, "%s %d", platformTargetName(mPlatformTarget), mPlatformTarget);
  return buf;
}

// Case does not matter, and a null or unknown name falls back to IPHONE instead of failing.
S32 SimObject::platformTargetFromName(const char* name) {
  if (!name) return IPHONE;
  for (const auto& e : kPlatformTargets)
    if (strcasecmp(name, e.label) == 0) return e.index;
  return IPHONE;
}

const char* SimObject::platformTargetName(S32 target) {
  for (const auto& e : kPlatformTargets)
    if (e.index == target) return StringTable->insert(e.label);
  return "";
}

// The buffer is shared by all objects, so the next call overwrites the text. The id is printed
// signed: 0xFFFFFFFF comes out as "-1".
const char* SimObject::getIdString() const {
  static char buf[64];
  snprintf(buf, sizeof buf, "%d", S32(mId));
  return buf;
}

//-----------------------------------------------------------------------------
// Ownership

bool SimObject::isChildOfGroup(SimGroup* group) const {
  if (!group) return false;
  // The walk is bounded: a corrupted chain must not hang the caller.
  U32 depth = 0;
  // The walk starts at the object itself, so a group counts as its own child.
  for (const SimObject* walk = this; walk && depth < 100000; walk = walk->mGroup, ++depth)
    if (walk == group) return true;
  return false;
}

bool SimObject::joinSet(const char* setName) {
  SimSet* set = nullptr;
  // The look-up casts to SimSet, so a name that belongs to another kind of object counts as not
  // found. The answer says that the set was found, not that the membership changed; leaveSet
  // follows the same rule.
  if (!isProperlyAdded() || !Sim::findObject(setName, set)) return false;
  set->addObject(this);
  return true;
}

bool SimObject::leaveSet(const char* setName) {
  SimSet* set = nullptr;
  if (!isProperlyAdded() || !Sim::findObject(setName, set)) return false;
  set->removeObject(this);
  return true;
}

//-----------------------------------------------------------------------------
// Delete notification

void SimObject::addNotify(Notify* n) {
  n->prev = nullptr;
  n->next = mNotifyList;
  if (mNotifyList) mNotifyList->prev = n;
  mNotifyList = n;
}

void SimObject::unlinkNotify(Notify* n) {
  // A record without a predecessor is taken to be the head, so a record that is not in this
  // object's list must not be passed in.
  if (n->prev)
    n->prev->next = n->next;
  else
    mNotifyList = n->next;
  if (n->next) n->next->prev = n->prev;
  n->next = n->prev = nullptr;
}

// Removes both halves of a watch, whichever half is given. The record must be in this object's
// list, and it is recycled on return, so callers have to read what they need from it beforehand.
void SimObject::dropWatch(Notify* n) {
  // The other record lives in the list of the object this one names.
  if (Notify* other = n->pair) {
    static_cast<SimObject*>(n->ptr)->unlinkNotify(other);
    freeNotify(other);
  }
  unlinkNotify(n);
  freeNotify(n);
}

void SimObject::removeNotify(void* ptr, S32 type) {
  if (Notify* n = takeNotify(ptr, type)) freeNotify(n);
}

// Unlinks the newest matching record and hands it to the caller, who must free or reuse it.
SimObject::Notify* SimObject::takeNotify(void* ptr, S32 type) {
  for (Notify* n = mNotifyList; n; n = n->next) {
    if (n->ptr == ptr && n->type == type) {
      unlinkNotify(n);
      return n;
    }
  }
  return nullptr;
}

// Makes this object a watcher of the other. The other gets a WatchedBy record naming this one, and
// this one a WatchRequest naming the other, paired so that either end can remove both. Each call
// adds another pair, and so another onDeleteNotify; clearNotify removes one pair per call.
void SimObject::deleteNotify(SimObject* other) {
  if (!other || other == this) return;
  Notify* by = allocNotify();
  by->type = Notify::WatchedBy;
  by->ptr = this;
  other->addNotify(by);
  Notify* req = allocNotify();
  req->type = Notify::WatchRequest;
  req->ptr = other;
  addNotify(req);
  by->pair = req;
  req->pair = by;
}

void SimObject::clearNotify(SimObject* other) {
  if (!other) return;
  // Either record of the watch will do: both lists are searched together,
  // so a watcher of many objects pays for the shorter list.
  Notify* mine = mNotifyList;
  Notify* theirs = other->mNotifyList;
  while (mine || theirs) {
    if (mine) {
      if (mine->type == Notify::WatchRequest && mine->ptr == other) return dropWatch(mine);
      mine = mine->next;
    }
    if (theirs) {
      if (theirs->type == Notify::WatchedBy && theirs->ptr == this) return other->dropWatch(theirs);
      theirs = theirs->next;
    }
  }
}

// The pointer is written through when the object goes, so it must stay at its address until it is
// unregistered. Keeping the returned record lets dropReference remove it without a search, which
// unregisterReference needs.
SimObject::Notify* SimObject::registerReference(SimObject** ptr) {
  Notify* n = allocNotify();
  n->type = Notify::PointerRef;
  n->ptr = ptr;
  addNotify(n);
  return n;
}

void SimObject::unregisterReference(SimObject** ptr) { removeNotify(ptr, Notify::PointerRef); }

void SimObject::dropReference(Notify* record) {
  unlinkNotify(record);
  freeNotify(record);
}

// Drops the watches this object asked for, so it hears of no further deletions. Its own watchers
// and registered pointers stay in the list for runDeleteNotifications.
void SimObject::withdrawNotifications() {
  for (Notify* n = mNotifyList; n;) {
    // Read first because dropWatch recycles n. The saved record stays valid, since the other half
    // of a watch is in another object's list; deleteNotify refuses to watch oneself.
    Notify* next = n->next;
    if (n->type == Notify::WatchRequest) dropWatch(n);
    n = next;
  }
}

void SimObject::runDeleteNotifications() {
  // Records are taken off one at a time: a watcher's onDeleteNotify may add
  // or remove records of this object.
  while (Notify* n = mNotifyList) {
    if (n->type == Notify::WatchedBy) {
      // The watcher is read out and the pair removed before the call, so the callback finds no
      // trace of this watch and may change the list freely.
      SimObject* watcher = static_cast<SimObject*>(n->ptr);
      dropWatch(n);
      watcher->onDeleteNotify(this);
    } else if (n->type == Notify::PointerRef) {
      unlinkNotify(n);
      *static_cast<SimObject**>(n->ptr) = nullptr;
      freeNotify(n);
    } else if (n->type == Notify::WatchRequest) {
      // Only left when withdrawNotifications did not run (destruction of an
      // object that was never unregistered).
      dropWatch(n);
    } else {
      unlinkNotify(n);
      freeNotify(n);
    }
  }
}

//-----------------------------------------------------------------------------
// dump

void SimObject::dump() {
  auto byName = [](const char* a, const char* b) { return strcasecmp(a, b) < 0; };
  Con::printf("Member Fields:");
  std::vector<const Field*> fields;
  for (const Field& f : getFieldList())
    if (!isMarker(f)) fields.push_back(&f);
  std::sort(fields.begin(), fields.end(),
            [&](const Field* a, const Field* b) { return byName(a->pFieldname, b->pFieldname); });
  std::vector<char> escaped;
  auto printField = [&](const char* fieldName, S32 index, bool array, const char* value) {
    // Leaves room for four output characters per input character plus the terminator: a
    // 10-character value gets 41 bytes.
    escaped.assign(strlen(value) * 4 + 1, 0);
    expandEscape(escaped.data(), value);
    // Long values are printed whole rather than cut at a fixed line size.
    if (array) Con::printf("  %s[%d] = \"%s\"", fieldName, index, escaped.data());
    else Con::printf("  %s = \"%s\"", fieldName, escaped.data());
  };
  for (const Field* f : fields) {
    for (S32 i = 0; i < f->elementCount; ++i) {
      // Reads the stored data directly, so a field's read hook is not applied and the output can
      // differ from what getDataField returns.
      const char* v = Con::getData(f->type, f->getAddress(this), i, f->table, f->flag);
      if (!v) continue;
      std::string value = v;
      printField(f->pFieldname, i, f->elementCount > 1, value.c_str());
    }
  }
  Con::printf("Tagged Fields:");
  if (mFieldDictionary) {
    std::vector<SimFieldDictionary::Entry*> entries;
    // Collects the entries so they can be sorted, and leaves out those whose name is also in the
    // static field list.
    for (U32 b = 0; b < SimFieldDictionary::HashTableSize; ++b)
      for (auto* e = mFieldDictionary->bucket(b); e; e = e->next)
        if (!findField(e->slotName)) entries.push_back(e);
    std::sort(entries.begin(), entries.end(), [&](auto* a, auto* b) { return byName(a->slotName, b->slotName); });
    for (auto* e : entries) printField(e->slotName, 0, false, e->text());
  }
  Con::printf("Methods:");
  if (mNameSpace) {
    Vector<Namespace::Entry*> list;
    mNameSpace->getEntryList(&list);
    std::vector<Namespace::Entry*> sorted(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end(),
              [&](auto* a, auto* b) { return byName(a->mFunctionName, b->mFunctionName); });
    // Entries with a type below ScriptFunctionType are not printed, and a method without usage
    // text gets an empty one.
    for (Namespace::Entry* e : sorted)
      if (e->mType >= Namespace::Entry::ScriptFunctionType)
        Con::printf("  %s() - %s", e->mFunctionName, e->mUsage ? e->mUsage : "");
  }
}
