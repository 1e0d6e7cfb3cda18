#pragma once
// The base of every object scripts can see: id, names, flags, method
// namespace chain, dynamic fields and delete notification.
#include "console/consoleObject.h"
#include "core/tVector.h"
#include "platform/types.h"

class Namespace;
class Stream;
class SimGroup;
class SimSet;

typedef U32 SimObjectId;

// Dynamic fields: name -> text, 19 buckets keyed by the interned name's
// address. A value is never empty: setting "" removes the field.
class SimFieldDictionary {
 public:
  enum { HashTableSize = 19 };
  struct Entry {
    // An integer or float the evaluator wrote is kept as the number; its
    // text ("%d" / "%g", as the text would have been) is made when first
    // read and kept.
    enum Kind : U8 { TextValue = 0, IntValue = 1, FloatValue = 2 };

    StringTableEntry slotName = nullptr;
    Entry* next = nullptr;
    char* textStore = nullptr;
    // Bytes allocated for the text: a new value that fits is copied in place.
    U32 capacity = 0;
    Kind kind = TextValue;
    // A number whose text has not been made yet.
    bool textStale = false;
    union {
      S32 i;
      F64 f;
    } number = {0};

    // The value's text, never null for an entry in a dictionary.
    const char* text() {
      if (textStale) makeText();
      return textStore;
    }

   private:
    void makeText();
  };

  SimFieldDictionary();
  ~SimFieldDictionary();
  SimFieldDictionary(const SimFieldDictionary&) = delete;
  SimFieldDictionary& operator=(const SimFieldDictionary&) = delete;

  void setFieldValue(StringTableEntry slotName, const char* value);
  // A number kept as the number (see Entry); the field's text is the
  // number's "%d" / "%g" text.
  // Inline with the entry last found: a script writes one field in turn.
  void setFieldInt(StringTableEntry slotName, S32 value) {
    if (!slotName) return;
    Entry* field = slotName == mLastName ? mLastEntry : findOrAdd(slotName);
    field->kind = Entry::IntValue;
    field->number.i = value;
    field->textStale = true;
  }
  void setFieldFloat(StringTableEntry slotName, F64 value) {
    if (!slotName) return;
    Entry* field = slotName == mLastName ? mLastEntry : findOrAdd(slotName);
    field->kind = Entry::FloatValue;
    field->number.f = value;
    field->textStale = true;
  }
  // The stored text, or null.
  const char* getFieldValue(StringTableEntry slotName) const;
  // The field's entry, or null.
  Entry* findEntry(StringTableEntry slotName) const {
    if (slotName == mLastName && slotName) return mLastEntry;
    for (Entry* e = mHashTable[bucketOf(slotName)]; e; e = e->next)
      if (e->slotName == slotName) {
        mLastName = slotName;
        mLastEntry = e;
        return e;
      }
    return nullptr;
  }
  void copyFrom(const SimFieldDictionary* other);
  U32 getVersion() const { return mVersion; }
  U32 getFieldCount() const;
  // The entry at a position in bucket order, or null.
  Entry* getEntry(U32 index) const;
  Entry* bucket(U32 i) const { return mHashTable[i]; }

  static U32 bucketOf(StringTableEntry name) { return U32((reinterpret_cast<uintptr_t>(name) >> 2) % HashTableSize); }

 private:
  // The field's entry, made at the end of its bucket's chain when new.
  Entry* findOrAdd(StringTableEntry slotName);
  Entry* mHashTable[HashTableSize];
  U32 mVersion = 0;
  // The entry last found: a script reads and writes one field in turn.
  // Forgotten when an entry is removed.
  mutable StringTableEntry mLastName = nullptr;
  mutable Entry* mLastEntry = nullptr;
};

class SimObject : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  enum Flags : U32 {
    Deleted = 1u << 0,
    Removed = 1u << 1,
    // Deleted while held: gone for scripts, its memory kept until the last
    // holder lets go.
    FreePending = 1u << 2,
    Added = 1u << 3,
    Selected = 1u << 4,
    Expanded = 1u << 5,
    ModStaticFields = 1u << 6,
    ModDynamicFields = 1u << 7,
  };
  enum PlatformTarget { IPHONE = 0, IPAD = 1, UNIVERSAL = 2 };

  struct Notify {
    enum Type { WatchRequest = 0, WatchedBy = 1, PointerRef = 2, Free = 3 };
    S32 type = Free;
    void* ptr = nullptr;
    Notify* next = nullptr;
    Notify* prev = nullptr;
    // A watch is two records, one in each object's list: each points at
    // the other, so either side drops both without searching.
    Notify* pair = nullptr;
  };

  // Keeps an object's memory while code is inside it: a deletion meanwhile
  // does at once all that scripts can see and frees the object when the
  // last hold ends. The code checks isRemoved() after a callback before
  // going on.
  class Hold {
   public:
    explicit Hold(SimObject* object) : mObject(object) {
      if (mObject) ++mObject->mHoldCount;
    }
    ~Hold() {
      if (mObject) mObject->releaseHold();
    }
    Hold(Hold&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Hold& operator=(Hold&&) = delete;

   private:
    SimObject* mObject;
  };

  explicit SimObject(U8 linkMask = 0);
  ~SimObject() override;
  SimObject(const SimObject&) = delete;
  SimObject& operator=(const SimObject&) = delete;

  DECLARE_CONOBJECT(SimObject);
  static void initPersistFields();

  // ---- virtual operations
  virtual bool isMethod(const char* methodName);
  virtual void dumpClassHierarchy();
  virtual bool processArguments(S32 argc, const char** argv);
  virtual bool onAdd();
  virtual void onRemove();
  virtual void onGroupAdd() {}
  virtual void onGroupRemove() {}
  virtual void onStaticModified(const char* /*slotName*/, const char* /*newValue*/ = nullptr) {}
  virtual void inspectPreApply() {}
  virtual void inspectPostApply() {}
  virtual void onDeleteNotify(SimObject* /*object*/) {}
  virtual SimObject* findObject(const char* /*path*/) { return nullptr; }
  virtual void buildFilterList();
  virtual void copyTo(SimObject* object);
  virtual bool handlesConsoleMethod(const char* /*methodName*/, const char** /*routing*/) { return false; }

  // ---- what the evaluator asks of the objects a script declares or calls,
  // answered by the classes above the console that differ.
  // A message object ("newmsg" makes only these; they take message ids).
  virtual bool isMessageObject() const { return false; }
  // Registers an object a script declared; false (with the reason printed)
  // when it could not be.
  virtual bool registerDeclaredObject(const char* /*fileLine*/) { return registerObject(); }
  // An object declared inside this one's declaration: true when this object
  // took it in (a component container), false to place it as a set would.
  // A callback of the adoption may delete the child.
  virtual bool adoptDeclaredChild(SimObject* /*child*/, const char* /*fileLine*/) { return false; }
  // A method call handlesConsoleMethod routed to the children first
  // ("-2"): passes it on to them. Nothing for objects without children.
  virtual void forwardMethodToChildren(S32 /*argc*/, const char** /*argv*/) {}

  // ---- persistence (simPersist.cpp). The base versions also handle sets.
  enum WriteFlags { SelectedOnly = 1u << 0 };
  // Replaces the marked region of the file with this object's script text.
  virtual bool save(const char* path, bool selectedOnly = false);
  // One "new" block as script text.
  virtual void write(Stream& stream, U32 tabStop, U32 flags = 0);
  virtual void writeFields(Stream& stream, U32 tabStop);
  // Whether a field line is written (not for empty values or parentGroup).
  virtual bool writeField(StringTableEntry fieldName, const char* value);
  // Name and field records (and a set's members) for object streams.
  virtual bool writeObject(Stream* stream);
  virtual bool readObject(Stream* stream);

  // ---- registry (the ids and names are kept by the simulation)
  bool registerObject();
  bool registerObjectWithId(U32 id);
  bool registerObjectNamed(const char* name);
  bool registerObjectNamedWithId(const char* name, U32 id);
  void unregisterObject();
  void deleteObject();
  void setId(SimObjectId id);
  void assignName(const char* name);

  SimObjectId getId() const { return mId; }
  // Given at each registration and never given again: tells an object from
  // a later one that took its id (and perhaps its address).
  U64 getObjectSerial() const { return mObjectSerial; }
  bool isHeld() const { return mHoldCount != 0; }
  // Frees an object its owner is done with (a group's member when the group
  // goes), or marks it deleted and leaves that to its last holder.
  void destroyWhenReleased() {
    if (!mHoldCount) {
      delete this;
      return;
    }
    mFlags |= Deleted | FreePending;
  }
  // Deleted, with only its holders still inside it.
  bool isFreePending() const { return (mFlags & FreePending) != 0; }
  const char* getIdString() const;
  StringTableEntry getName() const { return mObjectName; }
  SimGroup* getGroup() const { return mGroup; }
  U32 getFlags() const { return mFlags; }
  bool isProperlyAdded() const { return (mFlags & Added) != 0; }
  bool isDeleted() const { return (mFlags & Deleted) != 0; }
  bool isRemoved() const { return (mFlags & (Deleted | Removed)) != 0; }
  bool isSelected() const { return (mFlags & Selected) != 0; }
  bool isExpanded() const { return (mFlags & Expanded) != 0; }
  void setSelected(bool on) { setFlag(Selected, on); }
  void setExpanded(bool on) { setFlag(Expanded, on); }
  void setModStaticFields(bool on) { setFlag(ModStaticFields, on); }
  void setModDynamicFields(bool on) { setFlag(ModDynamicFields, on); }
  U32 getType() const { return mTypeMask; }
  void setType(U32 bits) { mTypeMask = bits; }

  // ---- namespaces
  Namespace* getNamespace() const { return mNameSpace; }
  void linkNamespaces();
  void unlinkNamespaces();
  StringTableEntry getClassNamespace() const { return mClassName; }
  StringTableEntry getSuperClassNamespace() const { return mSuperClassName; }
  void setClassNamespace(const char* name);
  void setSuperClassNamespace(const char* name);
  StringTableEntry getInternalName() const { return mInternalName; }
  void setInternalName(const char* name);
  const char* completeMethodName(const char* prevText, S32 baseLen, bool forward);

  // ---- fields
  const char* getDataField(StringTableEntry slotName, const char* array);
  void setDataField(StringTableEntry slotName, const char* array, const char* value);
  // The evaluator's field access, with one static-field test and one
  // dictionary walk. Read: true with the dynamic field's entry (null when
  // there is none); false with the text of a static field, or "" when the
  // object has no dynamic fields. Write of a number: true when it was kept
  // as a dynamic field's number (or ignored as setDataField would); false
  // when the caller must write its text with setDataField.
  bool findFieldForRead(StringTableEntry slotName, const char* array, SimFieldDictionary::Entry*& entry,
                        const char*& text);
  bool setDataFieldNumber(StringTableEntry slotName, const char* array, bool isInt, S32 i, F64 f);
  S32 staticFieldType(StringTableEntry slotName) const;
  SimFieldDictionary* getFieldDictionary() const { return mFieldDictionary; }
  // Copies the static fields (of a source of the same class) and the dynamic
  // fields; the field named lastField, if any, is written after the others.
  void assignFieldsFrom(SimObject* source, StringTableEntry lastField = nullptr);
  void assignDynamicFieldsFrom(SimObject* source);
  bool getCanSaveDynamicFields() const { return mCanSaveFieldDictionary; }
  void setCanSaveDynamicFields(bool on) { mCanSaveFieldDictionary = on; }
  Vector<StringTableEntry>& getFieldFilter() { return mFieldFilter; }
  void addFieldFilter(const char* fieldName);
  void removeFieldFilter(const char* fieldName);
  void clearFieldFilters() { mFieldFilter.clear(); }
  bool isFieldFiltered(StringTableEntry fieldName) const { return mFieldFilter.contains(fieldName); }

  bool isLocked();
  bool isHidden();
  void setLocked(bool on);
  void setHidden(bool on);

  S32 getPlatformTarget() const { return mPlatformTarget; }
  void setPlatformTarget(S32 target) { mPlatformTarget = target; }
  const char* getFullPlatformTarget() const;
  static S32 platformTargetFromName(const char* name);
  static const char* platformTargetName(S32 target);

  // ---- ownership
  bool isChildOfGroup(SimGroup* group) const;
  bool joinSet(const char* set);
  bool leaveSet(const char* set);

  // ---- delete notification
  void deleteNotify(SimObject* other);
  void clearNotify(SimObject* other);
  // The record returned lets its holder drop it without a search
  // (dropReference), as long as the pointer is still set.
  Notify* registerReference(SimObject** ptr);
  void unregisterReference(SimObject** ptr);
  void dropReference(Notify* record);
  void withdrawNotifications();
  void runDeleteNotifications();
  Notify* takeNotify(void* ptr, S32 type);

  // Lists the fields and methods on the console.
  void dump();

 protected:
  StringTableEntry mObjectName = nullptr;
  SimObject* nextNameObject;      // link in the owning group's name dictionary
  SimObject* nextManagerNameObject;  // link in the global name dictionary
  SimObject* nextIdObject = nullptr;
  SimGroup* mGroup = nullptr;
  U32 mFlags = ModStaticFields | ModDynamicFields;
  Notify* mNotifyList = nullptr;
  Vector<StringTableEntry> mFieldFilter;
  SimObjectId mId = 0;
  Namespace* mNameSpace = nullptr;
  U32 mTypeMask = 0;
  S32 mPlatformTarget = UNIVERSAL;
  SimFieldDictionary* mFieldDictionary = nullptr;
  // The last field name found to be no field of the class (which gains no
  // fields once registered) and short enough to be its own key: without an
  // index it names a dynamic field as it is, with no static-field test.
  StringTableEntry mPlainDynamicName = nullptr;
  bool mCanSaveFieldDictionary = true;
  StringTableEntry mInternalName = nullptr;
  StringTableEntry mClassName = nullptr;
  StringTableEntry mSuperClassName = nullptr;
  U8 mNSLinkMask;

  // Nesting of registration and unregistration in progress: deleting the
  // object from inside its own onAdd or onRemove is refused.
  U32 mBusy = 0;
  U32 mHoldCount = 0;
  U64 mObjectSerial = 0;

  void releaseHold() {
    if (--mHoldCount == 0 && (mFlags & FreePending)) delete this;
  }
  void setFlag(U32 bit, bool on) { mFlags = on ? (mFlags | bit) : (mFlags & ~bit); }
  void addNotify(Notify* n);
  void removeNotify(void* ptr, S32 type);
  void unlinkNotify(Notify* n);
  // Unlinks and frees both records of a watch; `n` is in this list.
  void dropWatch(Notify* n);

  // Steps of unregistering shared by registerObject's undo path.
  void detachFromSim();

  friend class SimGroup;
  friend class SimSet;
  friend class SimNameDictionary;
  friend class SimIdDictionary;
  friend struct SimObjectAccess;

 private:
  // A static field element's text ("" outside the element range).
  const char* staticFieldText(const Field* fld, const char* array);
  static bool setParentGroup(ConsoleObject* obj, const char* data);
  static bool setClassField(ConsoleObject* obj, const char* data);
  static bool setSuperClassField(ConsoleObject* obj, const char* data);
  static bool setPlatformTargetField(ConsoleObject* obj, const char* data);
};

// A pointer that becomes null when its object goes away.
template <class T>
class SimObjectPtr {
 public:
  SimObjectPtr() = default;
  SimObjectPtr(T* obj) { set(obj); }  // NOLINT: converts like a pointer
  SimObjectPtr(const SimObjectPtr& other) { set(other.getObject()); }
  ~SimObjectPtr() { release(); }
  SimObjectPtr& operator=(const SimObjectPtr& other) {
    if (this != &other) reset(other.getObject());
    return *this;
  }
  SimObjectPtr& operator=(T* obj) {
    reset(obj);
    return *this;
  }
  T* operator->() const { return getObject(); }
  T& operator*() const { return *getObject(); }
  operator T*() const { return getObject(); }  // NOLINT
  T* getObject() const { return static_cast<T*>(mObj); }
  bool isNull() const { return mObj == nullptr; }

 private:
  void reset(T* obj) {
    if (obj == getObject()) return;
    release();
    set(obj);
  }
  void set(T* obj) {
    mObj = obj;
    if (mObj) mRecord = mObj->registerReference(&mObj);
  }
  // Many pointers may name one object (every control above the focus names
  // it): each drops its own record, never searching the object's list.
  void release() {
    if (mObj) mObj->dropReference(mRecord);
    mObj = nullptr;
    mRecord = nullptr;
  }
  // First: a field read through TypeSimObjectPtr reads it as a plain pointer.
  SimObject* mObj = nullptr;
  SimObject::Notify* mRecord = nullptr;
};
