// Class representatives: registration, class ids, fields, creation and the
// script parser registry. The test classes use network group 4, which no
// engine class uses, so their ids are fixed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"

namespace {

// The two removal flags start with the opposite of the values expected later, so they can only be
// right if initPersistFields really ran and stored both results.
bool gRemovedTemp = false;
bool gRemovedMissing = true;
S32 gSetHookCalls = 0;

struct Vec2 {
  F32 x = 0, y = 0;
};

// Virtual functions and an extra base put the fields where offsetof cannot
// be trusted.
struct Mixin {
  virtual ~Mixin() = default;
  // Filler that should stay zero. A field offset computed from the wrong base address could write
  // in here, and the field address test looks for that.
  S32 mixinPad[5] = {};
};
}  // namespace

class ClassRepTestAlpha : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  S32 mCount = 0;
  F32 mValues[3] = {};
  Vec2 mPos;
  S32 mGuarded = 0;
  virtual S32 kind() const { return 1; }

  // The return value tells the caller whether to do the plain write itself; this hook stores
  // nothing. "4" gives true and is written, "5" gives false and the member keeps its old value.
  // The counter goes up in both cases.
  static bool setGuarded(ConsoleObject* obj, const char* data) {
    ++gSetHookCalls;
    // Only even values pass through to the plain write.
    return (atoi(data) % 2) == 0 && obj != nullptr;
  }
  static const char* getGuarded(ConsoleObject*, const char*) { return "hidden"; }

  static void initPersistFields() {
    Parent::initPersistFields();
    addGroup("Rendering Options", "How it draws");
    addField("count", TypeS32, Offset(mCount, ClassRepTestAlpha), "a count");
    addField("values", TypeF32, Offset(mValues, ClassRepTestAlpha), 3);
    // An offset may point into a nested member, so a script field can expose one coordinate of a
    // struct without a type for the whole struct.
    addField("posY", TypeF32, Offset(mPos.y, ClassRepTestAlpha));
    endGroup("Rendering Options");
    addSimpleProtectedField("guarded", TypeS32, Offset(mGuarded, ClassRepTestAlpha), setGuarded, getGuarded);
    addDeprecatedField("oldField");
    // This field exists only to be removed again. It shares its storage with count, and it is
    // removed under a name in different case, which shows that removal ignores case and goes by
    // name, not by offset.
    addField("temporary", TypeS32, Offset(mCount, ClassRepTestAlpha));
    gRemovedTemp = removeField("TEMPORARY");
    gRemovedMissing = removeField("noSuchField");
  }
  DECLARE_CONOBJECT(ClassRepTestAlpha);
};
IMPLEMENT_CO_NETCLASS(ClassRepTestAlpha, NetClassGroup4Mask, NetClassTypeObject, NetEventDirAny);

// With Mixin as the first base, the ConsoleObject part need not start where the object starts, so
// field offsets have to be relative to the ConsoleObject pointer. Parent names the console class
// and not Mixin, because the field lists and the class tree follow Parent.
class ClassRepTestZeta : public Mixin, public ClassRepTestAlpha {
  typedef ClassRepTestAlpha Parent;

 public:
  const char* mLabel = nullptr;
  S32 kind() const override { return 2; }
  static void initPersistFields() {
    Parent::initPersistFields();
    addField("label", TypeString, Offset(mLabel, ClassRepTestZeta));
  }
  DECLARE_CONOBJECT(ClassRepTestZeta);
};
IMPLEMENT_CO_NETCLASS(ClassRepTestZeta, NetClassGroup4Mask, NetClassTypeObject, NetEventDirAny);

// No fields of its own: inherits Alpha's list unchanged.
class ClassRepTestMid : public ClassRepTestAlpha {
  typedef ClassRepTestAlpha Parent;

 public:
  DECLARE_CONOBJECT(ClassRepTestMid);
};
IMPLEMENT_CO_NETCLASS(ClassRepTestMid, NetClassGroup4Mask, NetClassTypeObject, NetEventDirAny);

// The pure virtual function means no instance can be made, yet the class is still registered and
// can be found by name. It belongs to no network group, so it has no class id.
class ClassRepTestAbstract : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  virtual void mustOverride() = 0;
  DECLARE_CONOBJECT(ClassRepTestAbstract);
};
IMPLEMENT_CONOBJECT(ClassRepTestAbstract);

// Four event classes in group 4: ids need 3 bits.
#define CLASSREP_TEST_EVENT(name)                                              \
  class name : public ConsoleObject {                                          \
    typedef ConsoleObject Parent;                                              \
                                                                               \
   public:                                                                     \
    DECLARE_CONOBJECT(name);                                                   \
  };                                                                           \
  IMPLEMENT_CO_NETCLASS(name, NetClassGroup4Mask, NetClassTypeEvent, NetEventDirClientToServer)
// The four are declared out of alphabetical order on purpose. The id table expects A to D as 0 to
// 3, which shows that ids follow the names and not the order of declaration.
CLASSREP_TEST_EVENT(ClassRepTestEventD);
CLASSREP_TEST_EVENT(ClassRepTestEventB);
CLASSREP_TEST_EVENT(ClassRepTestEventA);
CLASSREP_TEST_EVENT(ClassRepTestEventC);

namespace {
class ClassRep : public ::testing::Test {
 protected:
  corvex::test::ConsoleCapture console;
  // Runs once for the whole suite. The tests share the class table built here, while each gets its
  // own console capture.
  static void SetUpTestSuite() {
    Con::init();
    ConsoleBaseType::initialize();
    AbstractClassRep::initialize();
  }
};

TEST_F(ClassRep, ClassIdTable) {
  const U32 g = NetClassGroup4;
  struct Row {
    const char* name;
    S32 idInGroup4;
  } rows[] = {
      {"ClassRepTestAlpha", 0}, {"ClassRepTestMid", 1},    {"ClassRepTestZeta", 2},
      {"ClassRepTestEventA", 0}, {"ClassRepTestEventB", 1}, {"ClassRepTestEventC", 2},
      {"ClassRepTestEventD", 3}, {"ClassRepTestAbstract", -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AbstractClassRep* rep = AbstractClassRep::findClassRep(r.name);
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->getClassId(g), r.idInGroup4);
    for (U32 other = 0; other < g; ++other) EXPECT_EQ(rep->getClassId(other), -1);
    // Classes with an id must be found again from group, type and id. The abstract class has -1
    // and is left out, since there is no id to look up.
    if (r.idInGroup4 >= 0) {
      EXPECT_EQ(AbstractClassRep::getClassById(g, U32(rep->getClassType()), r.idInGroup4), rep);
    }
  }
  EXPECT_EQ(AbstractClassRep::getClassCount(g, NetClassTypeObject), 3u);
  // The bit size has room for the class count itself, not just for the highest id. Three classes
  // fit in 2 bits, but four need 3, as 4 is 100 in binary, although the ids only run from 0 to 3.
  // With no classes the size is 0.
  EXPECT_EQ(AbstractClassRep::getClassBitSize(g, NetClassTypeObject), 2u);
  EXPECT_EQ(AbstractClassRep::getClassCount(g, NetClassTypeEvent), 4u);
  EXPECT_EQ(AbstractClassRep::getClassBitSize(g, NetClassTypeEvent), 3u);
  EXPECT_EQ(AbstractClassRep::getClassCount(g, NetClassTypeDataBlock), 0u);
  EXPECT_EQ(AbstractClassRep::getClassBitSize(g, NetClassTypeDataBlock), 0u);
  EXPECT_EQ(AbstractClassRep::findClassRep("ClassRepTestEventA")->getNetEventDir(), NetEventDirClientToServer);
}

TEST_F(ClassRep, CreateByNameAndById) {
  ConsoleObject* obj = ConsoleObject::create("ClassRepTestZeta");
  ASSERT_NE(obj, nullptr);
  auto* zeta = dynamic_cast<ClassRepTestZeta*>(obj);
  ASSERT_NE(zeta, nullptr);
  EXPECT_EQ(zeta->kind(), 2);
  EXPECT_STREQ(obj->getClassName(), "ClassRepTestZeta");
  delete obj;

  EXPECT_EQ(ConsoleObject::create("classreptestzeta"), nullptr);  // names are exact
  EXPECT_EQ(ConsoleObject::create("NoSuchClass"), nullptr);
  EXPECT_EQ(ConsoleObject::create(nullptr), nullptr);
  EXPECT_EQ(ConsoleObject::create("ClassRepTestAbstract"), nullptr);
  // None of the failed creations by name may print anything. Creation by id differs: each failure
  // below logs one error.
  EXPECT_TRUE(console.entries().empty());

  // Id 1 is the Mid class in the id table test, so a change in the class names of this group can
  // shift it.
  obj = ConsoleObject::createByClassId(NetClassGroup4, NetClassTypeObject, 1);
  ASSERT_NE(obj, nullptr);
  EXPECT_STREQ(obj->getClassName(), "ClassRepTestMid");
  delete obj;

  // The object ids in this group run from 0 to 2, so 3 is the first one past the end and -1 lies
  // below the start. The last two rows use the group count and the type count, each one past the
  // last valid value.
  struct Bad {
    U32 group, type;
    S32 id;
  } bad[] = {{NetClassGroup4, NetClassTypeObject, 3}, {NetClassGroup4, NetClassTypeObject, -1},
             {NetClassGroupsCount, NetClassTypeObject, 0}, {NetClassGroup4, NetClassTypesCount, 0}};
  for (const Bad& b : bad) {
    console.clear();
    EXPECT_EQ(ConsoleObject::createByClassId(b.group, b.type, b.id), nullptr);
    ASSERT_EQ(console.entries().size(), 1u);
    EXPECT_EQ(console.entries()[0].level, 2);
    EXPECT_EQ(console.entries()[0].text, "ConsoleObject::create - no class with id " + std::to_string(b.id) + " in group " +
                                    std::to_string(b.group) + " and type " + std::to_string(b.type));
  }
}

TEST_F(ClassRep, FieldListsGroupsAndInheritance) {
  AbstractClassRep* alpha = AbstractClassRep::findClassRep("ClassRepTestAlpha");
  struct Expect {
    const char* name;
    S32 type;
  } expected[] = {
      {"Rendering_Options_begingroup", AbstractClassRep::StartGroupFieldType},
      {"count", TypeS32},
      {"values", TypeF32},
      {"posY", TypeF32},
      {"Rendering_Options_endgroup", AbstractClassRep::EndGroupFieldType},
      {"guarded", TypeS32},
      {"oldField", AbstractClassRep::DepricatedFieldType},
  };
  // Group markers are ordinary entries in the list. "Rendering Options" becomes
  // "Rendering_Options_begingroup" as a field name, with the space replaced, while the group name
  // keeps its original text. The removed temporary field must not appear, so the list has exactly
  // seven entries.
  const auto& fields = alpha->getFieldList();
  ASSERT_EQ(fields.size(), dArrayCount(expected));
  for (U32 i = 0; i < fields.size(); ++i) {
    EXPECT_STREQ(fields[i].pFieldname, expected[i].name);
    EXPECT_EQ(fields[i].type, expected[i].type) << expected[i].name;
  }
  EXPECT_STREQ(fields[0].pGroupname, "Rendering Options");
  EXPECT_STREQ(fields[0].pFieldDocs, "How it draws");
  // Only the marker carries the group name. A field inside the group is tied to it by its position
  // between the two markers.
  EXPECT_EQ(fields[1].pGroupname, nullptr);
  EXPECT_EQ(fields[2].elementCount, 3);
  EXPECT_TRUE(gRemovedTemp);
  EXPECT_FALSE(gRemovedMissing);

  // Inherited fields first; a class without fields of its own has its parent's.
  const auto& zetaFields = AbstractClassRep::findClassRep("ClassRepTestZeta")->getFieldList();
  ASSERT_EQ(zetaFields.size(), fields.size() + 1);
  EXPECT_STREQ(zetaFields.last().pFieldname, "label");
  EXPECT_EQ(AbstractClassRep::findClassRep("ClassRepTestMid")->getFieldList().size(), fields.size());

  // findField compares interned pointers.
  EXPECT_EQ(alpha->findField(StringTable->insert("COUNT")), &fields[1]);
  EXPECT_EQ(alpha->findField(StringTable->insert("label")), nullptr);
}

TEST_F(ClassRep, FieldAddressesReachTheMembers) {
  ClassRepTestZeta zeta;
  // The conversion to ConsoleObject can change the address because of the extra base. Field
  // addresses must be taken from this pointer, not from the address of the whole object.
  ConsoleObject* obj = &zeta;
  // Writes a field as a script assignment would: look it up by interned name, turn its offset into
  // an address in this object, and let the field's type convert the text. The index selects the
  // array element, so index 2 of "values" reaches mValues[2].
  auto set = [&](const char* name, S32 index, const char* value) {
    const ConsoleObject::Field* f = obj->findField(StringTable->insert(name));
    ASSERT_NE(f, nullptr) << name;
    Con::setData(f->type, f->getAddress(obj), index, 1, &value, f->table, f->flag);
  };
  set("count", 0, "12");
  set("values", 2, "2.5");
  set("posY", 0, "-1");
  set("label", 0, "hello");
  EXPECT_EQ(zeta.mCount, 12);
  EXPECT_FLOAT_EQ(zeta.mValues[2], 2.5f);
  EXPECT_FLOAT_EQ(zeta.mPos.y, -1.f);
  EXPECT_STREQ(zeta.mLabel, "hello");
  for (S32 pad : zeta.mixinPad) EXPECT_EQ(pad, 0);
  // Group markers have no storage.
  EXPECT_EQ(obj->getFieldList()[0].getAddress(obj), nullptr);
}

TEST_F(ClassRep, ProtectedFieldHooks) {
  ClassRepTestAlpha alpha;
  const ConsoleObject::Field* f = alpha.findField(StringTable->insert("guarded"));
  ASSERT_NE(f, nullptr);
  gSetHookCalls = 0;
  for (const char* value : {"4", "5"}) {
    // The hook is asked first and the write happens only if it agrees. Of "4" and "5", both reach
    // the hook but only "4" is stored, so the count is 2 and the member ends at 4.
    if (f->setDataFn(&alpha, value)) Con::setData(f->type, f->getAddress(&alpha), 0, 1, &value);
  }
  EXPECT_EQ(gSetHookCalls, 2);
  EXPECT_EQ(alpha.mGuarded, 4);
  EXPECT_STREQ(f->getDataFn(&alpha, "4"), "hidden");
  // Plain fields get the pass-through hooks.
  const ConsoleObject::Field* plain = alpha.findField(StringTable->insert("count"));
  EXPECT_TRUE(plain->setDataFn(&alpha, "x"));
  EXPECT_STREQ(plain->getDataFn(&alpha, "x"), "x");
}

TEST_F(ClassRep, NamespacesFollowTheClassTree) {
  AbstractClassRep* alpha = AbstractClassRep::findClassRep("ClassRepTestAlpha");
  AbstractClassRep* zeta = AbstractClassRep::findClassRep("ClassRepTestZeta");
  ASSERT_NE(zeta->getNameSpace(), nullptr);
  EXPECT_EQ(zeta->getNameSpace()->mClassRep, zeta);
  EXPECT_EQ(zeta->getNameSpace()->mParent, alpha->getNameSpace());
  EXPECT_EQ(zeta->getParentClass(), alpha);
  EXPECT_TRUE(zeta->isClass(alpha));
  EXPECT_FALSE(alpha->isClass(zeta));
  // ConsoleObject is the C++ parent but does not count as a parent class here, so the chain of
  // class representatives ends at Alpha.
  EXPECT_EQ(alpha->getParentClass(), nullptr);
}

TEST_F(ClassRep, EnumerateConsoleClasses) {
  const char* argv[2] = {"enumerateConsoleClasses", "ClassRepTestAlpha"};
  // The base class itself is part of the result, followed by its direct and indirect descendants,
  // separated by tabs. The argument count includes the function name, so 2 means one real
  // argument.
  EXPECT_STREQ(Con::executeGlobal(2, argv), "ClassRepTestAlpha\tClassRepTestMid\tClassRepTestZeta");
  argv[1] = "ClassRepTestZeta";
  EXPECT_STREQ(Con::executeGlobal(2, argv), "ClassRepTestZeta");
  argv[1] = "NoSuchClass";
  EXPECT_STREQ(Con::executeGlobal(2, argv), "");

  // Without a base: every class once, object classes before event classes.
  std::string all = Con::executeGlobal(1, argv);
  // The tab in the search text makes the match end at the end of an entry, so a longer class name
  // with the same beginning is not taken for this one.
  size_t alpha = all.find("ClassRepTestAlpha\t"), event = all.find("ClassRepTestEventA\t");
  EXPECT_NE(alpha, std::string::npos);
  EXPECT_NE(event, std::string::npos);
  EXPECT_LT(alpha, event);
  EXPECT_EQ(all.find("ClassRepTestAlpha\t", alpha + 1), std::string::npos);
}

// The two parsers differ only in the number they return, which lets the test see which one was
// chosen.
S32 parseOne() { return 1; }
S32 parseTwo() { return 2; }

TEST_F(ClassRep, ParsersByExtension) {
  ConsoleParser* fallback = ConsoleParser::getParserForFile(nullptr);
  ASSERT_TRUE(ConsoleParser::addParser("crtone", nullptr, nullptr, parseOne, nullptr, nullptr));
  ASSERT_TRUE(ConsoleParser::addParser("crttwo", nullptr, nullptr, parseTwo, nullptr, nullptr));
  // Only the text after the last dot counts, and its case does not matter. The directory name
  // carries the other extension and must not win. For the same reason "x.crtone.other" below goes
  // to the fallback, as its last extension is not registered.
  ConsoleParser* one = ConsoleParser::getParserForFile("dir.crttwo/main.CRTONE");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->parse(), 1);
  EXPECT_EQ(ConsoleParser::getParserForFile("x.crttwo")->parse(), 2);
  EXPECT_EQ(ConsoleParser::getParserForFile("x.crtone.other"), fallback);
  EXPECT_EQ(ConsoleParser::getParserForFile("noextension"), fallback);
}
}  // namespace
