#pragma once
// Console data types: each converts between the text a script sees and the
// value an engine field or bound variable holds. Types register themselves at
// static-initialisation time; ids follow construction order and are never
// persisted.
#include "platform/types.h"

struct EnumTable;

class ConsoleBaseType {
 public:
  // `idPtr` receives the new type's id (the number of types built before it).
  ConsoleBaseType(S32 size, S32* idPtr, const char* typeName);
  virtual ~ConsoleBaseType() = default;
  ConsoleBaseType(const ConsoleBaseType&) = delete;
  ConsoleBaseType& operator=(const ConsoleBaseType&) = delete;

  // Builds the id table; Con::init runs it. Safe to call again.
  static void initialize();
  // The type with that id, or null for an id no type has.
  static ConsoleBaseType* getType(S32 typeID);
  // The type of that name ("TypeBool"), or null.
  static ConsoleBaseType* getTypeByName(const char* typeName);
  static ConsoleBaseType* getListHead();
  ConsoleBaseType* getListNext() const { return mListNext; }

  S32 getTypeID() const { return mTypeID; }
  S32 getTypeSize() const { return mTypeSize; }
  const char* getTypeName() const { return mTypeName; }
  void setInspectorFieldType(const char* name) { mInspectorFieldType = name; }
  const char* getInspectorFieldType() const { return mInspectorFieldType; }

  // Parses argc texts into the value at dptr.
  virtual void setData(void* dptr, S32 argc, const char** argv, const EnumTable* tbl, U32 flag) = 0;
  // The value at dptr as text (a return buffer or an interned string).
  virtual const char* getData(void* dptr, const EnumTable* tbl, U32 flag) = 0;
  virtual const char* getTypeClassName() = 0;
  virtual bool isDatablock() { return false; }
  // Prepares a value before it is set (used when copying fields).
  virtual const char* prepData(const char* data, char* /*buffer*/, U32 /*bufferLen*/) { return data; }

 private:
  ConsoleBaseType* mListNext;
  S32 mTypeID;
  S32 mTypeSize;
  const char* mTypeName;
  const char* mInspectorFieldType = nullptr;
};

namespace Con {
// Set or read element `index` of a typed value at `base`. An unknown type id
// prints an error and sets nothing / reads "".
void setData(S32 type, void* base, S32 index, S32 argc, const char** argv,
             const EnumTable* tbl = nullptr, U32 flag = 0);
const char* getData(S32 type, void* base, S32 index, const EnumTable* tbl = nullptr, U32 flag = 0);
}  // namespace Con

// Declares a type id variable in a header: DefineConsoleType(TypePoint2F)
#define DefineConsoleType(type) extern S32 type;

// Defines a console type in one source file, then its two conversions:
//
//   ConsoleType(TypePoint2F, sizeof(Point2F), "Point2F")
//   ConsoleSetType(TypePoint2F) { ...dptr, argc, argv, tbl, flag... }
//   ConsoleGetType(TypePoint2F) { ...return text for dptr... }
#define ConsoleType(type, size, className)                                                   \
  S32 type = -1;                                                                             \
  namespace {                                                                                \
  class ConsoleType##type final : public ConsoleBaseType {                                   \
   public:                                                                                   \
    ConsoleType##type() : ConsoleBaseType(S32(size), &type, #type) {}                        \
    void setData(void* dptr, S32 argc, const char** argv, const EnumTable* tbl, U32 flag)    \
        override;                                                                            \
    const char* getData(void* dptr, const EnumTable* tbl, U32 flag) override;               \
    const char* getTypeClassName() override { return className; }                           \
  };                                                                                         \
  ConsoleType##type gConsoleType##type##Instance;                                            \
  }

// As ConsoleType, for a type that also overrides prepData:
//   ConsolePrepType(TypeFilename) { ...data, buffer, bufferLen... }
#define ConsolePrepTypeDecl(type, size, className)                                           \
  S32 type = -1;                                                                             \
  namespace {                                                                                \
  class ConsoleType##type final : public ConsoleBaseType {                                   \
   public:                                                                                   \
    ConsoleType##type() : ConsoleBaseType(S32(size), &type, #type) {}                        \
    void setData(void* dptr, S32 argc, const char** argv, const EnumTable* tbl, U32 flag)    \
        override;                                                                            \
    const char* getData(void* dptr, const EnumTable* tbl, U32 flag) override;               \
    const char* getTypeClassName() override { return className; }                           \
    const char* prepData(const char* data, char* buffer, U32 bufferLen) override;           \
  };                                                                                         \
  ConsoleType##type gConsoleType##type##Instance;                                            \
  }

#define ConsoleSetType(type)                                                                 \
  void ConsoleType##type::setData([[maybe_unused]] void* dptr, [[maybe_unused]] S32 argc,    \
                                  [[maybe_unused]] const char** argv,                        \
                                  [[maybe_unused]] const EnumTable* tbl,                     \
                                  [[maybe_unused]] U32 flag)

#define ConsoleGetType(type)                                                                 \
  const char* ConsoleType##type::getData([[maybe_unused]] void* dptr,                        \
                                         [[maybe_unused]] const EnumTable* tbl,              \
                                         [[maybe_unused]] U32 flag)

#define ConsolePrepType(type)                                                                \
  const char* ConsoleType##type::prepData([[maybe_unused]] const char* data,                 \
                                          [[maybe_unused]] char* buffer,                     \
                                          [[maybe_unused]] U32 bufferLen)
