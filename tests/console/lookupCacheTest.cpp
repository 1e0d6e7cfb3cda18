// The look-up shortcuts of fields, objects and methods: each must answer
// what the plain search would, after every change that could make it stale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleObject.h"
#include "console/simObject.h"
#include "console/simTestUtil.h"
#include "core/stringTable.h"

// Two fields of one name: the first declaration is the one found. A
// protected field records what its set hook is handed.
class LookupCacheTwinFields : public SimObject {
  typedef SimObject Parent;

 public:
  S32 mFirst = 1;
  S32 mSecond = 2;
  StringTableEntry mHooked = nullptr;
  static inline std::string hookSaw;
  static bool recordHook(ConsoleObject*, const char* data) {
    hookSaw = data;
    return true;
  }
  static void initPersistFields() {
    Parent::initPersistFields();
    addField("twin", TypeS32, Offset(mFirst, LookupCacheTwinFields));
    addField("twin", TypeS32, Offset(mSecond, LookupCacheTwinFields));
    addSimpleProtectedField("hooked", TypeString, Offset(mHooked, LookupCacheTwinFields), recordHook, nullptr);
  }
  DECLARE_CONOBJECT(LookupCacheTwinFields);
};
IMPLEMENT_CONOBJECT(LookupCacheTwinFields);

namespace {

using corvex::test::SimTest;
StringTableEntry cacheSte(const char* s) { return StringTable->insert(s); }

const char* answerA(SimObject*, S32, const char**) { return "A"; }
const char* answerB(SimObject*, S32, const char**) { return "B"; }
const char* answerC(SimObject*, S32, const char**) { return "C"; }

const char* found(Namespace* ns, const char* fn) {
  Namespace::Entry* e = ns->lookup(cacheSte(fn));
  return e ? e->cb.mStringCallbackFunc(nullptr, 0, nullptr) : "-";
}

// Every kind of change between two look-ups of the same name in the same
// namespace: the remembered answer must never outlive it.
TEST(LookupCache, MethodLookupSeesEveryChange) {
  Con::init();
  Namespace* base = Namespace::find(cacheSte("LcBase"));
  Namespace* mid = Namespace::find(cacheSte("LcMid"));
  Namespace* leaf = Namespace::find(cacheSte("LcLeaf"));
  Namespace* other = Namespace::find(cacheSte("LcOther"));
  ASSERT_TRUE(mid->classLinkTo(base));
  other->addCommand(cacheSte("m"), answerC, "", 0, 0);

  struct Step {
    const char* what;
    void (*change)(Namespace* base, Namespace* mid, Namespace* leaf, Namespace* other);
    const char* expect;  // what leaf finds for "m"
  } steps[] = {
      {"nothing defined", [](Namespace*, Namespace*, Namespace*, Namespace*) {}, "-"},
      {"defined on the base, not linked yet", [](Namespace* b, Namespace*, Namespace*, Namespace*) {
         b->addCommand(cacheSte("m"), answerA, "", 0, 0);
       }, "-"},
      {"leaf linked", [](Namespace*, Namespace* m, Namespace* l, Namespace*) { ASSERT_TRUE(l->classLinkTo(m)); }, "A"},
      {"a nearer definition", [](Namespace*, Namespace* m, Namespace*, Namespace*) {
         m->addCommand(cacheSte("m"), answerB, "", 0, 0);
       }, "B"},
      {"redefined in place", [](Namespace*, Namespace* m, Namespace*, Namespace*) {
         m->addCommand(cacheSte("m"), answerC, "", 0, 0);
       }, "C"},
      {"package over the base", [](Namespace*, Namespace*, Namespace*, Namespace*) {
         Namespace::find(cacheSte("LcMid"), cacheSte("LcPkg"))->addCommand(cacheSte("m"), answerA, "", 0, 0);
         Namespace::activatePackage(cacheSte("LcPkg"));
       }, "A"},
      {"package off", [](Namespace*, Namespace*, Namespace*, Namespace*) {
         Namespace::deactivatePackage(cacheSte("LcPkg"));
       }, "C"},
      {"leaf unlinked", [](Namespace*, Namespace* m, Namespace* l, Namespace*) { ASSERT_TRUE(l->unlinkClass(m)); }, "-"},
      {"leaf linked elsewhere", [](Namespace*, Namespace*, Namespace* l, Namespace* o) {
         ASSERT_TRUE(l->classLinkTo(o));
       }, "C"},
      {"defined on the leaf itself", [](Namespace*, Namespace*, Namespace* l, Namespace*) {
         l->addCommand(cacheSte("m"), answerB, "", 0, 0);
       }, "B"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(base, mid, leaf, other);
    // Twice, and with another name between, so the second answer comes from
    // what the first remembered.
    EXPECT_STREQ(found(leaf, "m"), s.expect);
    EXPECT_STREQ(found(leaf, "m"), s.expect);
    EXPECT_STREQ(found(leaf, "lcNeverDefined"), "-");
    EXPECT_STREQ(found(leaf, "m"), s.expect);
  }
}

TEST(LookupCache, FieldIndexAnswersAsTheListDoes) {
  Con::init();
  for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass()) {
    SCOPED_TRACE(rep->getClassName());
    const AbstractClassRep::FieldList& list = rep->getFieldList();
    for (U32 i = 0; i < list.size(); ++i) {
      const AbstractClassRep::Field* first = nullptr;
      for (U32 j = 0; j < list.size() && !first; ++j)
        if (list[j].pFieldname == list[i].pFieldname) first = &list[j];
      EXPECT_EQ(rep->findField(list[i].pFieldname), first);
    }
    EXPECT_EQ(rep->findField(cacheSte("lookupCacheNoSuchField")), nullptr);
    EXPECT_EQ(rep->findField(nullptr), nullptr);
  }
}

class LookupCacheSim : public SimTest {};

TEST_F(LookupCacheSim, RepeatedStaticFieldNameKeepsTheFirst) {
  auto* obj = make<LookupCacheTwinFields>();
  EXPECT_STREQ(obj->getDataField(cacheSte("twin"), nullptr), "1");
  obj->setDataField(cacheSte("twin"), nullptr, "5");
  EXPECT_EQ(obj->mFirst, 5);
  EXPECT_EQ(obj->mSecond, 2);
  // The hook sees the text cut to its 2047-character buffer; the field
  // stores the text as given.
  obj->setDataField(cacheSte("hooked"), nullptr, "short");
  EXPECT_EQ(LookupCacheTwinFields::hookSaw, "short");
  std::string big(3000, 'h');
  obj->setDataField(cacheSte("hooked"), nullptr, big.c_str());
  EXPECT_EQ(LookupCacheTwinFields::hookSaw, big.substr(0, 2047));
  EXPECT_EQ(std::string(obj->getDataField(cacheSte("hooked"), nullptr)), big);
  obj->deleteObject();
}

TEST_F(LookupCacheSim, FieldValuesRewrittenInPlace) {
  SimFieldDictionary dict;
  StringTableEntry name = cacheSte("lcValue");
  dict.setFieldValue(name, "abcdef");
  // A value taken from the field's own text, shorter and then longer.
  dict.setFieldValue(name, dict.getFieldValue(name) + 2);
  EXPECT_STREQ(dict.getFieldValue(name), "cdef");
  std::string big(1000, 'x');
  dict.setFieldValue(name, big.c_str());
  EXPECT_EQ(dict.getFieldValue(name), big);
  dict.setFieldValue(name, dict.getFieldValue(name) + 990);
  EXPECT_STREQ(dict.getFieldValue(name), "xxxxxxxxxx");
  std::string grown = std::string(dict.getFieldValue(name)) + big;
  dict.setFieldValue(name, grown.c_str());
  EXPECT_EQ(dict.getFieldValue(name), grown);
  U32 version = dict.getVersion();
  dict.setFieldValue(name, "y");
  EXPECT_STREQ(dict.getFieldValue(name), "y");
  EXPECT_EQ(dict.getVersion(), version);  // a changed value is no new field
  dict.setFieldValue(name, "");
  EXPECT_EQ(dict.getFieldValue(name), nullptr);
  EXPECT_EQ(dict.getVersion(), version + 1);
}

TEST_F(LookupCacheSim, ObjectsFromIdTexts) {
  SimObject* obj = make();
  U32 id = obj->getId();
  std::string text = std::to_string(id);
  struct Row {
    std::string text;
    SimObject* expect;
  } rows[] = {
      {text, obj},
      {"00" + text, obj},                                 // leading zeros
      {text + "abc", obj},                                // the leading digits only
      {text + " ", obj},
      {std::to_string(4294967296ull + id), obj},          // wraps past 32 bits
      {" " + text, nullptr},                              // a name, never interned
      {"0x" + text, nullptr},                             // id 0
      {"-" + text, nullptr},
      {"+" + text, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(Sim::findObject(r.text.c_str()), r.expect);
  }
  obj->deleteObject();
  EXPECT_EQ(Sim::findObject(text.c_str()), nullptr);
  EXPECT_EQ(Sim::findObject(id), nullptr);
  // The same id given to a new object finds the new one.
  SimObject* again = new SimObject;
  ASSERT_TRUE(again->registerObjectWithId(id));
  EXPECT_EQ(Sim::findObject(text.c_str()), again);
  again->deleteObject();
}

TEST_F(LookupCacheSim, IndexedKeysKeepTheirLimits) {
  SimObject* obj = make();
  std::string name(250, 'k');
  StringTableEntry slot = cacheSte(name.c_str());
  obj->setDataField(slot, "12345", "fits");  // 255 characters
  EXPECT_STREQ(obj->getDataField(cacheSte((name + "12345").c_str()), nullptr), "fits");
  EXPECT_STREQ(obj->getDataField(slot, "12345"), "fits");
  obj->setDataField(slot, "123456", "refused");  // 256: refused, not cut
  EXPECT_EQ(linesWith("is too long").size(), 1u);
  // A read whose key does not fit uses its first 255 characters.
  EXPECT_STREQ(obj->getDataField(slot, "123456"), "fits");
  EXPECT_STREQ(obj->getDataField(slot, ""), "");
  obj->deleteObject();
}

// A name asked for again must follow every change of the names between
// the two look-ups.
TEST_F(LookupCacheSim, ObjectsFromNamesFollowEveryChange) {
  auto find = [] { return Sim::findObject("LcNamed"); };
  EXPECT_EQ(find(), nullptr);
  SimObject* first = make("LcNamed");
  EXPECT_EQ(find(), first);
  EXPECT_EQ(find(), first);
  EXPECT_EQ(Sim::findObject("lcnamed"), first);
  SimObject* twin = make("LcNamed");  // the newest of two is found first
  EXPECT_EQ(find(), twin);
  twin->assignName("LcOther");
  EXPECT_EQ(find(), first);
  EXPECT_EQ(Sim::findObject("LcOther"), twin);
  first->unregisterObject();
  EXPECT_EQ(find(), nullptr);
  ASSERT_TRUE(first->registerObject());
  EXPECT_EQ(find(), first);
  first->deleteObject();
  EXPECT_EQ(find(), nullptr);
  SimObject* reborn = make("LcNamed");
  EXPECT_EQ(find(), reborn);
  reborn->assignName("");
  EXPECT_EQ(find(), nullptr);
  twin->assignName("LcNamed");
  EXPECT_EQ(find(), twin);
  twin->deleteObject();
  reborn->deleteObject();
  Sim::shutdown();
  EXPECT_EQ(find(), nullptr);
  Sim::init();
  EXPECT_EQ(find(), nullptr);
  SimObject* after = make("LcNamed");
  EXPECT_EQ(find(), after);
  // Many names asked for in turn, some sharing a slot, one of them deleted
  // half-way.
  std::vector<SimObject*> many;
  for (int i = 0; i < 20; ++i) many.push_back(make(("LcMany" + std::to_string(i)).c_str()));
  for (int round = 0; round < 3; ++round) {
    if (round == 2) many[7]->deleteObject();
    for (int i = 0; i < 20; ++i) {
      SCOPED_TRACE(i);
      SimObject* expect = round == 2 && i == 7 ? nullptr : many[i];
      EXPECT_EQ(Sim::findObject(("LcMany" + std::to_string(i)).c_str()), expect);
    }
  }
  for (int i = 0; i < 20; ++i)
    if (i != 7) many[i]->deleteObject();
  EXPECT_EQ(Sim::findObject(""), nullptr);
  // A name too long to remember is still found.
  std::string longName(100, 'n');
  SimObject* longOne = make(longName.c_str());
  EXPECT_EQ(Sim::findObject(longName.c_str()), longOne);
  EXPECT_EQ(Sim::findObject(longName.c_str()), longOne);
  longOne->deleteObject();
  EXPECT_EQ(Sim::findObject(longName.c_str()), nullptr);
  after->deleteObject();
}

}  // namespace
