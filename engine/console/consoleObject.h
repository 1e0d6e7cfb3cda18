#pragma once
// Class representatives: one static object per scriptable class that knows
// its script name, parent, namespace, network class ids and persistent
// fields, and creates instances by name or by class id.
//
// A scriptable class:
//
//   class MyThing : public SimObject {
//     typedef SimObject Parent;
//     Point2F mPosition;
//    public:
//     static void initPersistFields() {
//       Parent::initPersistFields();          // inherited fields first
//       addField("position", TypePoint2F, Offset(mPosition, MyThing));
//     }
//     DECLARE_CONOBJECT(MyThing);
//   };
//   IMPLEMENT_CONOBJECT(MyThing);              // in its source file
//
// A field's value is reached with field.getAddress(object) and read or
// written through Con::getData / Con::setData with the field's type.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "console/consoleTypes.h"
#include "core/tVector.h"
#include "platform/types.h"

class Namespace;
class ConsoleObject;
class TypeValidator;

enum NetClassGroups {
  NetClassGroupGame = 0,
  NetClassGroupCommunity,
  NetClassGroup3,
  NetClassGroup4,
  NetClassGroupsCount,
  NetClassGroupGameMask = 1 << NetClassGroupGame,
  NetClassGroupCommunityMask = 1 << NetClassGroupCommunity,
  NetClassGroup3Mask = 1 << NetClassGroup3,
  NetClassGroup4Mask = 1 << NetClassGroup4,
  NetClassGroupsAllMask = (1 << NetClassGroupsCount) - 1,
};

enum NetClassTypes {
  NetClassTypeNone = -1,
  NetClassTypeObject = 0,
  NetClassTypeDataBlock,
  NetClassTypeEvent,
  NetClassTypesCount,
};

enum NetEventDirection {
  NetEventDirAny = 0,
  NetEventDirServerToClient,
  NetEventDirClientToServer,
};

// Where a persistent field lives inside its object. An accessor from the
// object to the field's address is well defined for every class, including
// those with virtual functions and several bases, where byte offsets taken
// with offsetof are not. Declare one with the Offset macro below.
class FieldOffset {
 public:
  using Accessor = void* (*)(ConsoleObject*);
  constexpr FieldOffset() = default;
  constexpr explicit FieldOffset(Accessor accessor) : mAccessor(accessor) {}
  // Address of the field in `object` (which must be of the declaring class
  // or derived from it); null for a marker field or a null object.
  void* in(ConsoleObject* object) const { return mAccessor && object ? mAccessor(object) : nullptr; }
  bool isSet() const { return mAccessor != nullptr; }

 private:
  Accessor mAccessor = nullptr;
};

// Offset(mPosition, MyClass): the field mPosition of MyClass, for addField.
// `member` may name a nested member (mBounds.point) or an array element.
#define Offset(member, ClassName)                                                      \
  ::FieldOffset([](::ConsoleObject* object_) -> void* {                                \
    return static_cast<void*>(std::addressof(static_cast<ClassName*>(object_)->member)); \
  })

class AbstractClassRep {
 public:
  // Protected fields: the set hook returns whether the plain write follows;
  // the get hook supplies the text read.
  typedef bool (*SetDataNotify)(ConsoleObject* obj, const char* data);
  typedef const char* (*GetDataNotify)(ConsoleObject* obj, const char* data);

  enum ACRFieldTypes {
    StartGroupFieldType = -3,
    EndGroupFieldType = -2,
    DepricatedFieldType = -1,
  };

  struct Field {
    StringTableEntry pFieldname = nullptr;  // group markers: name_begingroup / name_endgroup
    StringTableEntry pGroupname = nullptr;  // group markers only
    StringTableEntry pFieldDocs = nullptr;
    bool groupExpand = false;
    S32 type = 0;  // console type id, or one of ACRFieldTypes
    FieldOffset offset;
    S32 elementCount = 1;
    const EnumTable* table = nullptr;
    U32 flag = 0;
    TypeValidator* validator = nullptr;
    SetDataNotify setDataFn = nullptr;
    GetDataNotify getDataFn = nullptr;

    void* getAddress(ConsoleObject* object) const { return offset.in(object); }
  };
  typedef Vector<Field> FieldList;

  AbstractClassRep(const AbstractClassRep&) = delete;
  AbstractClassRep& operator=(const AbstractClassRep&) = delete;
  virtual ~AbstractClassRep() = default;
  virtual ConsoleObject* create() const = 0;

  const char* getClassName() const { return mClassName; }
  AbstractClassRep* getParentClass() const { return mParentClass; }
  AbstractClassRep* getNextClass() const { return mNextClass; }
  Namespace* getNameSpace() const { return mNamespace; }
  S32 getClassType() const { return mClassType; }
  U32 getClassGroupMask() const { return mClassGroupMask; }
  S32 getNetEventDir() const { return mNetEventDir; }
  // Id within a network class group, -1 when the class has none there.
  S32 getClassId(U32 group) const { return group < NetClassGroupsCount ? mClassId[group] : -1; }
  const FieldList& getFieldList() const { return mFieldList; }

  // The field with this interned name, or null.
  const Field* findField(StringTableEntry fieldName) const {
    if (!mFieldIndex) return scanFields(fieldName);
    for (U32 i = fieldSlot(fieldName) & mFieldIndexMask;; i = (i + 1) & mFieldIndexMask) {
      U32 pos = mFieldIndex[i];
      if (!pos) return nullptr;
      if (mFieldList[pos - 1].pFieldname == fieldName) return &mFieldList[pos - 1];
    }
  }
  // True when `other` is this class or one of its ancestors.
  bool isClass(const AbstractClassRep* other) const;

  static void registerClassRep(AbstractClassRep* rep);
  // Links namespaces, builds field lists and class id tables. Con::init runs
  // it; later calls do nothing.
  static void initialize();
  static bool isInitialized() { return initialized; }
  static AbstractClassRep* getClassList() { return classLinkList; }
  // Exact (case-sensitive) class name.
  static AbstractClassRep* findClassRep(const char* className);

  // Class tables per network group and class type, sorted by type then name.
  static U32 getClassCount(U32 group, U32 type);
  static U32 getClassBitSize(U32 group, U32 type);
  static AbstractClassRep* getClassById(U32 group, U32 type, S32 classId);
  // Checksum of a group's class list (every class of the group in id order,
  // with its type, id and name): two programs agree exactly when their
  // tables do. 0 for a group outside the tables.
  static U32 getClassCRC(U32 group);

  // Tab-separated class names, sorted by type then name: all classes, or the
  // class named `baseClass` and its descendants ("" when it has no class).
  static std::string enumerateClasses(const char* baseClass);

 protected:
  AbstractClassRep() = default;
  // Done once at start-up: links the namespace to the parent's and declares
  // the fields into the temporary list.
  virtual void init() const = 0;

  U32 mClassGroupMask = 0;
  S32 mClassType = NetClassTypeNone;
  S32 mNetEventDir = NetEventDirAny;
  S32 mClassId[NetClassGroupsCount] = {-1, -1, -1, -1};
  const char* mClassName = nullptr;
  AbstractClassRep* mNextClass = nullptr;
  AbstractClassRep* mParentClass = nullptr;
  Namespace* mNamespace = nullptr;
  FieldList mFieldList;
  // Positions in mFieldList by interned name (open addressing on the name's
  // address; a slot holds position + 1, 0 when empty), built once the list
  // is final: every field access by name asks findField first.
  std::unique_ptr<U32[]> mFieldIndex;
  U32 mFieldIndexMask = 0;

  // Links this class's namespace below its parent class's namespace.
  void linkParentNamespace() const;
  void buildFieldIndex();
  const Field* scanFields(StringTableEntry fieldName) const;
  static U32 fieldSlot(StringTableEntry name) {
    U32 h = U32(reinterpret_cast<uintptr_t>(name) >> 2) * 0x9E3779B1u;
    return h ^ (h >> 15);
  }

 private:
  static AbstractClassRep* classLinkList;
  static bool initialized;
  friend class ConsoleObject;
};

class ConsoleObject {
 public:
  typedef AbstractClassRep::Field Field;
  typedef AbstractClassRep::FieldList FieldList;

  virtual AbstractClassRep* getClassRep() const { return nullptr; }
  virtual ~ConsoleObject() = default;

  // The root has no representative; each class's DECLARE_CONOBJECT hides it.
  static AbstractClassRep* getStaticClassRep() { return nullptr; }
  static void initPersistFields() {}
  static void consoleInit() {}

  // A new instance of the named class (exact name), or null.
  static ConsoleObject* create(const char* className);
  // A new instance by network class id; null with an error for an id,
  // group or type outside the class tables.
  static ConsoleObject* createByClassId(U32 groupId, U32 typeId, S32 classId);

  const char* getClassName() const;
  const Field* findField(StringTableEntry fieldName) const {
    AbstractClassRep* rep = getClassRep();
    return rep ? rep->findField(fieldName) : nullptr;
  }
  const FieldList& getFieldList() const;

  // Field declarations, only from initPersistFields.
  static void addGroup(const char* groupName, const char* docs = nullptr);
  static void endGroup(const char* groupName);
  static void addField(const char* fieldName, S32 type, FieldOffset offset, S32 elementCount = 1,
                       const EnumTable* table = nullptr, const char* docs = nullptr);
  static void addField(const char* fieldName, S32 type, FieldOffset offset, const char* docs) {
    addField(fieldName, type, offset, 1, nullptr, docs);
  }
  static void addSimpleField(const char* fieldName, S32 type, FieldOffset offset,
                             const char* docs = nullptr) {
    addField(fieldName, type, offset, 1, nullptr, docs);
  }
  static void addFieldV(const char* fieldName, S32 type, FieldOffset offset,
                        TypeValidator* validator, const char* docs = nullptr);
  static void addProtectedField(const char* fieldName, S32 type, FieldOffset offset,
                                AbstractClassRep::SetDataNotify setDataFn,
                                AbstractClassRep::GetDataNotify getDataFn, S32 elementCount = 1,
                                const EnumTable* table = nullptr, const char* docs = nullptr);
  static void addSimpleProtectedField(const char* fieldName, S32 type, FieldOffset offset,
                                      AbstractClassRep::SetDataNotify setDataFn,
                                      AbstractClassRep::GetDataNotify getDataFn,
                                      const char* docs = nullptr) {
    addProtectedField(fieldName, type, offset, setDataFn, getDataFn, 1, nullptr, docs);
  }
  static void addDeprecatedField(const char* fieldName);
  static bool removeField(const char* fieldName);

  // The hooks a plain field gets.
  static bool defaultProtectedSetFn(ConsoleObject*, const char*) { return true; }
  static const char* defaultProtectedGetFn(ConsoleObject*, const char* data) { return data; }

 protected:
  ConsoleObject() = default;

 private:
  friend class AbstractClassRep;
  static FieldList& tempFieldList();
};

template <class T>
class ConcreteClassRep final : public AbstractClassRep {
 public:
  ConcreteClassRep(const char* name, U32 groupMask, S32 classType, S32 netEventDir,
                   AbstractClassRep* parent) {
    static_assert(std::is_base_of_v<ConsoleObject, T>, "scriptable classes derive from ConsoleObject");
    mClassName = name;
    mClassGroupMask = groupMask;
    mClassType = classType;
    mNetEventDir = netEventDir;
    mParentClass = parent;
    registerClassRep(this);
  }
  ConsoleObject* create() const override {
    if constexpr (std::is_abstract_v<T>) return nullptr;
    else return new T;
  }

 protected:
  void init() const override {
    linkParentNamespace();
    T::initPersistFields();
    T::consoleInit();
  }
};

// In the class body (the class also says `typedef Base Parent;`):
//   DECLARE_CONOBJECT(MyClass);
// The members it declares are public, and so is what follows it.
#define DECLARE_CONOBJECT(className)                         \
 public:                                                     \
  static ConcreteClassRep<className> dynClassRep;            \
  static AbstractClassRep* getParentStaticClassRep();        \
  static AbstractClassRep* getStaticClassRep();              \
  AbstractClassRep* getClassRep() const override

#define IMPLEMENT_CO_CLASSREP_(className, groupMask, classType, netEventDir)                      \
  AbstractClassRep* className::getClassRep() const { return &className::dynClassRep; }          \
  AbstractClassRep* className::getStaticClassRep() { return &dynClassRep; }                     \
  AbstractClassRep* className::getParentStaticClassRep() { return Parent::getStaticClassRep(); } \
  ConcreteClassRep<className> className::dynClassRep(#className, groupMask, classType,           \
                                                     netEventDir,                                \
                                                     className::getParentStaticClassRep())

// In one source file, one of:
//   IMPLEMENT_CONOBJECT(MyClass);                  not networked
//   IMPLEMENT_CO_NETOBJECT_V1(MyClass);            ghosted object, game group
//   IMPLEMENT_CO_DATABLOCK_V1(MyClass);            data block, game group
//   IMPLEMENT_CO_NETEVENT_V1(MyClass);             event, either direction
//   IMPLEMENT_CO_CLIENTEVENT_V1 / _SERVEREVENT_V1  event sent by the client / server
//   IMPLEMENT_CO_NETCLASS(MyClass, mask, type, direction)  anything else
#define IMPLEMENT_CONOBJECT(className) \
  IMPLEMENT_CO_CLASSREP_(className, 0, NetClassTypeNone, NetEventDirAny)
#define IMPLEMENT_CO_NETOBJECT_V1(className) \
  IMPLEMENT_CO_CLASSREP_(className, NetClassGroupGameMask, NetClassTypeObject, NetEventDirAny)
#define IMPLEMENT_CO_DATABLOCK_V1(className) \
  IMPLEMENT_CO_CLASSREP_(className, NetClassGroupGameMask, NetClassTypeDataBlock, NetEventDirAny)
#define IMPLEMENT_CO_NETEVENT_V1(className) \
  IMPLEMENT_CO_CLASSREP_(className, NetClassGroupGameMask, NetClassTypeEvent, NetEventDirAny)
#define IMPLEMENT_CO_CLIENTEVENT_V1(className)                                   \
  IMPLEMENT_CO_CLASSREP_(className, NetClassGroupGameMask, NetClassTypeEvent, \
                         NetEventDirClientToServer)
#define IMPLEMENT_CO_SERVEREVENT_V1(className)                                   \
  IMPLEMENT_CO_CLASSREP_(className, NetClassGroupGameMask, NetClassTypeEvent, \
                         NetEventDirServerToClient)
#define IMPLEMENT_CO_NETCLASS(className, groupMask, classType, netEventDir) \
  IMPLEMENT_CO_CLASSREP_(className, groupMask, classType, netEventDir)

// Script parsers by file extension: the script front end registers itself
// for "cs" as the default.
struct ConsoleParser {
  typedef const char* (*GetCurrentFileFn)();
  typedef S32 (*GetCurrentLineFn)();
  typedef S32 (*ParseFn)();
  typedef void (*RestartFn)();
  typedef void (*SetScanBufferFn)(const char* buffer, const char* fileName);

  ConsoleParser* next = nullptr;
  char* ext = nullptr;
  GetCurrentFileFn getCurrentFile = nullptr;
  GetCurrentLineFn getCurrentLine = nullptr;
  ParseFn parse = nullptr;
  RestartFn restart = nullptr;
  SetScanBufferFn setScanBuffer = nullptr;

  static bool addParser(const char* ext, GetCurrentFileFn gcf, GetCurrentLineFn gcl, ParseFn p,
                        RestartFn r, SetScanBufferFn ssb, bool def = false);
  // The parser for a file's extension (no case), else the default.
  static ConsoleParser* getParserForFile(const char* fileName);
  static ConsoleParser* getParserList();
  static void freeParserList();
};
