/*
 * Keeps the registry of console classes and uses it to create objects by name or by network id.
 * Class records first link themselves into one list; initialize then gives each its namespace,
 * collects its fields through a shared temporary list, and numbers the network classes of each
 * group and type. The bit stream functions at the end size their ids by that numbering. Classes
 * must be registered before initialize runs, because it does its work only once. A separate list
 * picks a script parser by file extension.
 */
#include "console/consoleObject.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "core/bitUtil.h"
#include "core/crc.h"
#include "core/stringTable.h"

// Constant initialisation puts the null head in place before any constructor of a static object
// runs, so records registered during start-up are not wiped by a later initialiser.
constinit AbstractClassRep* AbstractClassRep::classLinkList = nullptr;
constinit bool AbstractClassRep::initialized = false;

namespace {
// The position in classes is the class id within that group and type; bitSize is the number of
// bits such an id takes in a stream.
struct ClassTable {
  Vector<AbstractClassRep*> classes;
  U32 bitSize = 0;
};
ClassTable gClassTables[NetClassGroupsCount][NetClassTypesCount];
U32 gClassCRC[NetClassGroupsCount] = {};

// The word is split low byte first by shifting, so the checksum does not depend on the machine's
// byte order: 0x0102 is fed as 02 01 00 00.
U32 crcWord(U32 word, U32 crc) {
  U8 bytes[4] = {U8(word), U8(word >> 8), U8(word >> 16), U8(word >> 24)};
  return calculateCRC(bytes, 4, crc);
}

// Class type first, then the name byte by byte.
bool classOrder(const AbstractClassRep* a, const AbstractClassRep* b) {
  if (a->getClassType() != b->getClassType()) return a->getClassType() < b->getClassType();
  return strcmp(a->getClassName(), b->getClassName()) < 0;
}
}  // namespace

//-----------------------------------------------------------------------------

void AbstractClassRep::registerClassRep(AbstractClassRep* rep) {
  // New records go to the front, so the list runs in reverse order of registration. Code that
  // needs a stable order sorts with classOrder.
  rep->mNextClass = classLinkList;
  classLinkList = rep;
}

AbstractClassRep* AbstractClassRep::findClassRep(const char* className) {
  if (!className) return nullptr;
  for (AbstractClassRep* walk = classLinkList; walk; walk = walk->mNextClass)
    if (strcmp(walk->mClassName, className) == 0) return walk;
  return nullptr;
}

// Names are compared as pointers, so fieldName must come from the string table; equal text stored
// elsewhere finds nothing.
const AbstractClassRep::Field* AbstractClassRep::scanFields(StringTableEntry fieldName) const {
  for (const Field& f : mFieldList)
    if (f.pFieldname == fieldName) return &f;
  return nullptr;
}

// Builds an open-addressed table from field name to position. A slot holds the position plus one,
// leaving zero to mean empty. The size is a power of two at least twice the field count, so five
// fields get 16 slots and a mask of 15; with half the slots or more free, a probe always reaches
// an empty one. It must be rebuilt whenever mFieldList changes.
void AbstractClassRep::buildFieldIndex() {
  mFieldIndex.reset();
  mFieldIndexMask = 0;
  if (mFieldList.empty()) return;
  U32 size = 4;
  while (size < mFieldList.size() * 2) size <<= 1;
  mFieldIndex = std::make_unique<U32[]>(size);
  mFieldIndexMask = size - 1;
  for (U32 pos = 0; pos < mFieldList.size(); ++pos) {
    StringTableEntry name = mFieldList[pos].pFieldname;
    U32 i = fieldSlot(name) & mFieldIndexMask;
    while (mFieldIndex[i] && mFieldList[mFieldIndex[i] - 1].pFieldname != name) i = (i + 1) & mFieldIndexMask;
    // A repeated name keeps its first declaration, as the scan did.
    if (!mFieldIndex[i]) mFieldIndex[i] = pos + 1;
  }
}

// A class counts as derived from itself, since the walk starts at this record. A null argument
// gives false.
bool AbstractClassRep::isClass(const AbstractClassRep* other) const {
  for (const AbstractClassRep* walk = this; walk; walk = walk->mParentClass)
    if (walk == other) return true;
  return false;
}

void AbstractClassRep::linkParentNamespace() const {
  if (mParentClass) Con::classLinkNamespaces(mParentClass->mNamespace, mNamespace);
}

void AbstractClassRep::initialize() {
  if (initialized) return;

  // Namespaces are assigned in a pass of their own because linkParentNamespace reads the parent's
  // mNamespace, and the list order does not put parents first.
  for (AbstractClassRep* walk = classLinkList; walk; walk = walk->mNextClass) {
    walk->mNamespace = Con::lookupNamespace(StringTable->insert(walk->mClassName));
    if (walk->mNamespace) walk->mNamespace->mClassRep = walk;
  }

  FieldList& temp = ConsoleObject::tempFieldList();
  for (AbstractClassRep* walk = classLinkList; walk; walk = walk->mNextClass) {
    // The field functions below append to this one shared list, so it is emptied before each class
    // fills it; otherwise fields of the previous class would leak in. The class keeps its own
    // copy, and the index is built from that copy.
    temp.clear();
    walk->init();
    walk->mFieldList = temp;
    walk->buildFieldIndex();
  }
  temp.clear();

  for (U32 group = 0; group < NetClassGroupsCount; ++group) {
    for (U32 type = 0; type < NetClassTypesCount; ++type) {
      ClassTable& table = gClassTables[group][type];
      table.classes.clear();
      // The mask has one bit per group, so a class with mask 5 enters the tables of groups 0 and 2
      // and gets a separate id in each.
      for (AbstractClassRep* walk = classLinkList; walk; walk = walk->mNextClass)
        if (walk->mClassType == S32(type) && (walk->mClassGroupMask & (1u << group)))
          table.classes.push_back(walk);
      if (table.classes.empty()) {
        table.bitSize = 0;
        continue;
      }
      // Sorting makes the ids depend only on the set of classes and not on the order in which they
      // registered.
      std::sort(table.classes.begin(), table.classes.end(), classOrder);
      for (U32 i = 0; i < table.classes.size(); ++i) table.classes[i]->mClassId[group] = S32(i);
      // Five classes give 6, rounded up to 8, so ids take 3 bits; eight classes give 9, rounded up
      // to 16, so 4 bits.
      table.bitSize = U32(getBinLog2(getNextPow2(table.classes.size() + 1)));
    }
    // The checksum covers type, id and name with its terminator for every class in the group, so
    // adding, removing or renaming one changes the input. A group without classes keeps the
    // starting value.
    U32 crc = 0xFFFFFFFFu;
    for (U32 type = 0; type < NetClassTypesCount; ++type) {
      const ClassTable& table = gClassTables[group][type];
      for (U32 id = 0; id < table.classes.size(); ++id) {
        const char* name = table.classes[id]->mClassName;
        crc = crcWord(type, crc);
        crc = crcWord(id, crc);
        crc = calculateCRC(name, U32(strlen(name)) + 1, crc);
      }
    }
    gClassCRC[group] = crc;
  }

  initialized = true;
}

U32 AbstractClassRep::getClassCount(U32 group, U32 type) {
  if (group >= NetClassGroupsCount || type >= NetClassTypesCount) return 0;
  return gClassTables[group][type].classes.size();
}

U32 AbstractClassRep::getClassCRC(U32 group) { return group < NetClassGroupsCount ? gClassCRC[group] : 0; }

U32 AbstractClassRep::getClassBitSize(U32 group, U32 type) {
  if (group >= NetClassGroupsCount || type >= NetClassTypesCount) return 0;
  return gClassTables[group][type].bitSize;
}

AbstractClassRep* AbstractClassRep::getClassById(U32 group, U32 type, S32 classId) {
  if (group >= NetClassGroupsCount || type >= NetClassTypesCount) return nullptr;
  const auto& classes = gClassTables[group][type].classes;
  // The sign is tested before the cast to unsigned; an id from outside the table yields null.
  if (classId < 0 || U32(classId) >= classes.size()) return nullptr;
  return classes[U32(classId)];
}

// A null or empty base selects every class, while an unknown base gives an empty string. The base
// itself is part of the result, which is ordered by class type and then by name.
std::string AbstractClassRep::enumerateClasses(const char* baseClass) {
  AbstractClassRep* base = nullptr;
  if (baseClass && *baseClass) {
    base = findClassRep(baseClass);
    if (!base) return "";
  }
  std::vector<AbstractClassRep*> found;
  for (AbstractClassRep* walk = classLinkList; walk; walk = walk->mNextClass)
    if (!base || walk->isClass(base)) found.push_back(walk);
  std::sort(found.begin(), found.end(), classOrder);
  std::string out;
  for (AbstractClassRep* rep : found) {
    if (!out.empty()) out += '\t';
    out += rep->mClassName;
  }
  return out;
}

//-----------------------------------------------------------------------------

ConsoleObject* ConsoleObject::create(const char* className) {
  AbstractClassRep* rep = AbstractClassRep::findClassRep(className);
  return rep ? rep->create() : nullptr;
}

ConsoleObject* ConsoleObject::createByClassId(U32 groupId, U32 typeId, S32 classId) {
  AbstractClassRep* rep = AbstractClassRep::getClassById(groupId, typeId, classId);
  if (!rep) {
    Con::errorf("ConsoleObject::create - no class with id %d in group %u and type %u", classId,
                groupId, typeId);
    return nullptr;
  }
  return rep->create();
}

const char* ConsoleObject::getClassName() const {
  AbstractClassRep* rep = getClassRep();
  return rep ? rep->getClassName() : "";
}

// A class without a record gets a shared empty list, so callers can loop over the result without a
// check.
const ConsoleObject::FieldList& ConsoleObject::getFieldList() const {
  static const FieldList empty;
  AbstractClassRep* rep = getClassRep();
  return rep ? rep->getFieldList() : empty;
}

ConsoleObject::FieldList& ConsoleObject::tempFieldList() {
  static FieldList list;
  return list;
}

namespace {
// Group markers sit in the field list as entries of their own, so they need names there: "Net
// Info" with "_begingroup" becomes "Net_Info_begingroup".
StringTableEntry groupMarkerName(const char* groupName, const char* suffix) {
  std::string name = groupName ? groupName : "";
  std::replace(name.begin(), name.end(), ' ', '_');
  name += suffix;
  return StringTable->insert(name.c_str());
}

}  // namespace

void ConsoleObject::addGroup(const char* groupName, const char* docs) {
  Field f;
  f.pFieldname = groupMarkerName(groupName, "_begingroup");
  f.pGroupname = internOrNull(groupName);
  f.pFieldDocs = internOrNull(docs);
  f.type = AbstractClassRep::StartGroupFieldType;
  f.setDataFn = defaultProtectedSetFn;
  f.getDataFn = defaultProtectedGetFn;
  tempFieldList().push_back(f);
}

void ConsoleObject::endGroup(const char* groupName) {
  Field f;
  f.pFieldname = groupMarkerName(groupName, "_endgroup");
  f.pGroupname = internOrNull(groupName);
  f.type = AbstractClassRep::EndGroupFieldType;
  f.setDataFn = defaultProtectedSetFn;
  f.getDataFn = defaultProtectedGetFn;
  tempFieldList().push_back(f);
}

void ConsoleObject::addProtectedField(const char* fieldName, S32 type, FieldOffset offset,
                                      AbstractClassRep::SetDataNotify setDataFn,
                                      AbstractClassRep::GetDataNotify getDataFn, S32 elementCount,
                                      const EnumTable* table, const char* docs) {
  Field f;
  f.pFieldname = StringTable->insert(fieldName);
  f.pFieldDocs = internOrNull(docs);
  f.type = type;
  f.offset = offset;
  f.elementCount = elementCount;
  f.table = table;
  // Missing accessors are replaced by the defaults, so a field added here has both functions set.
  f.setDataFn = setDataFn ? setDataFn : defaultProtectedSetFn;
  f.getDataFn = getDataFn ? getDataFn : defaultProtectedGetFn;
  tempFieldList().push_back(f);
}

void ConsoleObject::addField(const char* fieldName, S32 type, FieldOffset offset, S32 elementCount,
                             const EnumTable* table, const char* docs) {
  addProtectedField(fieldName, type, offset, nullptr, nullptr, elementCount, table, docs);
}

void ConsoleObject::addFieldV(const char* fieldName, S32 type, FieldOffset offset,
                              TypeValidator* validator, const char* docs) {
  // addField appends, so the new field is the last one and its index is the size minus one. The
  // field stores the validator's pointer and not a copy, so the validator must live as long as the
  // field; null means no validation.
  addField(fieldName, type, offset, 1, nullptr, docs);
  if (validator) validator->fieldIndex = S32(tempFieldList().size()) - 1;
  tempFieldList().last().validator = validator;
}

void ConsoleObject::addDeprecatedField(const char* fieldName) {
  Field f;
  f.pFieldname = StringTable->insert(fieldName);
  f.type = AbstractClassRep::DepricatedFieldType;
  f.setDataFn = defaultProtectedSetFn;
  f.getDataFn = defaultProtectedGetFn;
  tempFieldList().push_back(f);
}

// Works only while a class is filling the temporary list, as finished classes hold their own
// copies. Case is ignored, and only the first match is removed.
bool ConsoleObject::removeField(const char* fieldName) {
  FieldList& list = tempFieldList();
  for (U32 i = 0; i < list.size(); ++i) {
    if (strcasecmp(list[i].pFieldname, fieldName) == 0) {
      list.erase(i);
      return true;
    }
  }
  return false;
}

//-----------------------------------------------------------------------------
// Script parsers

namespace {
constinit ConsoleParser* gParserList = nullptr;
constinit ConsoleParser* gDefaultParser = nullptr;
}  // namespace

// The extension is copied, so the caller's text need not last. A new parser goes to the front and
// therefore wins over an earlier one with the same extension; one added with def set replaces the
// previous default.
bool ConsoleParser::addParser(const char* ext, GetCurrentFileFn gcf, GetCurrentLineFn gcl, ParseFn p,
                              RestartFn r, SetScanBufferFn ssb, bool def) {
  if (!ext) return false;
  auto* parser = new ConsoleParser;
  parser->ext = strdup(ext);
  parser->getCurrentFile = gcf;
  parser->getCurrentLine = gcl;
  parser->parse = p;
  parser->restart = r;
  parser->setScanBuffer = ssb;
  parser->next = gParserList;
  gParserList = parser;
  if (def) gDefaultParser = parser;
  return true;
}

// Only the text after the last dot counts, so "a.b.cs" looks for "cs" without regard to case. With
// "dir.x/file" it compares "x/file", which normally matches nothing and ends at the default
// parser. The default may be null.
ConsoleParser* ConsoleParser::getParserForFile(const char* fileName) {
  if (!fileName) return gDefaultParser;
  const char* dot = strrchr(fileName, '.');
  if (!dot) return gDefaultParser;
  for (ConsoleParser* p = gParserList; p; p = p->next)
    if (strcasecmp(dot + 1, p->ext) == 0) return p;
  return gDefaultParser;
}

ConsoleParser* ConsoleParser::getParserList() { return gParserList; }

void ConsoleParser::freeParserList() {
  while (gParserList) {
    ConsoleParser* p = gParserList;
    // The head moves on before the parser is deleted, since next lives inside it. The extension
    // came from strdup and so goes back through free.
    gParserList = p->next;
    free(p->ext);
    delete p;
  }
  // The default pointed into the list just released, so it must not outlive it.
  gDefaultParser = nullptr;
}

//-----------------------------------------------------------------------------

ConsoleFunction(enumerateConsoleClasses, const char*, 0, 1, "([baseClass]) Tab-separated names of the classes derived from baseClass (all without one).") {
  // The argument count includes the function name, so a base class is present only when it exceeds
  // one.
  std::string names = AbstractClassRep::enumerateClasses(argc > 1 ? argv[1] : nullptr);
  // The names are copied out because the local string is gone once the function returns.
  char* buf = Con::getConversionBuffer(U32(names.size()) + 1);
  memcpy(buf, names.c_str(), names.size() + 1);
  return buf;
}

// Class ids in bit streams take as many bits as the class numbering of their
// group and type needs, so they are written beside the numbering.
bool BitStream::writeClassId(U32 classId, U32 classType, U32 classGroup) {
  // The width is not stored in the stream, so writer and reader need the same class numbering, or
  // everything after the id is read from the wrong bit.
  return writeInt(S32(classId), S32(AbstractClassRep::getClassBitSize(classGroup, classType)));
}

S32 BitStream::readClassId(U32 classType, U32 classGroup) {
  S32 id = readInt(S32(AbstractClassRep::getClassBitSize(classGroup, classType)));
  // The width can hold more values than there are classes: with five classes, 3 bits can also
  // deliver 5 to 7. Those, and a failed read, become -1, which getClassById turns into null.
  if (mError || U32(id) >= AbstractClassRep::getClassCount(classGroup, classType)) return -1;
  return id;
}
