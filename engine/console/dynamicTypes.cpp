/*
 * Registry of console types, and the calls that convert a value in engine storage through its type
 * id. Each type's constructor links it into a list and takes the next id. An id-indexed table is
 * built from that list and rebuilt by the lookup when the number of types has changed. The data
 * calls look up the type, step to the wanted element and hand over to the type's own conversion.
 */
#include "console/dynamicTypes.h"

#include <cstring>
#include <vector>

#include "console/console.h"

namespace {
// Constant-initialised, so types built in any translation unit, in any order,
// find the list ready.
constinit ConsoleBaseType* gTypeList = nullptr;
constinit S32 gTypeCount = 0;

// A function-local static is built on first use, so the table is ready even for a lookup made
// during static initialisation.
std::vector<ConsoleBaseType*>& typeTable() {
  static std::vector<ConsoleBaseType*> table;
  return table;
}
}  // namespace

// The id is the count before this type is added: the first gets 0, the next 1. New types go to the
// head of the list, so it runs newest first.
ConsoleBaseType::ConsoleBaseType(S32 size, S32* idPtr, const char* typeName)
    : mListNext(gTypeList), mTypeID(gTypeCount++), mTypeSize(size), mTypeName(typeName) {
  gTypeList = this;
  if (idPtr) *idPtr = mTypeID;
}

void ConsoleBaseType::initialize() {
  auto& table = typeTable();
  // The extra last slot stays null.
  table.assign(size_t(gTypeCount) + 1, nullptr);
  for (ConsoleBaseType* t = gTypeList; t; t = t->mListNext) table[size_t(t->mTypeID)] = t;
}

ConsoleBaseType* ConsoleBaseType::getType(S32 typeID) {
  if (typeID < 0 || typeID >= gTypeCount) return nullptr;
  auto& table = typeTable();
  // A type built after the last table makes the sizes differ, which forces a rebuild here.
  if (table.size() != size_t(gTypeCount) + 1) initialize();
  return table[size_t(typeID)];
}

ConsoleBaseType* ConsoleBaseType::getTypeByName(const char* typeName) {
  if (!typeName) return nullptr;
  for (ConsoleBaseType* t = gTypeList; t; t = t->mListNext)
    if (strcmp(t->mTypeName, typeName) == 0) return t;
  return nullptr;
}

ConsoleBaseType* ConsoleBaseType::getListHead() { return gTypeList; }

namespace Con {
void setData(S32 type, void* base, S32 index, S32 argc, const char** argv, const EnumTable* tbl,
             U32 flag) {
  ConsoleBaseType* cbt = ConsoleBaseType::getType(type);
  if (!cbt) {
    Con::errorf("Con::setData - unknown console type %d", type);
    return;
  }
  // The index counts elements, not bytes: index 2 of a 12-byte type is 24 bytes past base.
  cbt->setData(static_cast<char*>(base) + ptrdiff_t(index) * cbt->getTypeSize(), argc, argv, tbl,
               flag);
}

const char* getData(S32 type, void* base, S32 index, const EnumTable* tbl, U32 flag) {
  ConsoleBaseType* cbt = ConsoleBaseType::getType(type);
  if (!cbt) {
    Con::errorf("Con::getData - unknown console type %d", type);
    return "";
  }
  return cbt->getData(static_cast<char*>(base) + ptrdiff_t(index) * cbt->getTypeSize(), tbl, flag);
}
}  // namespace Con
