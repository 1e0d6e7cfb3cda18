// SimObject: static and dynamic fields, the persistent fields and their
// hooks, delete notification, SimObjectPtr, namespace chains, and deleting
// an object from inside its own callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/consoleInternal.h"
#include "simTestUtil.h"

// A class with an array field, a single field and a modification count.
class SimTestFields : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(SimTestFields);
  S32 arr[3] = {0, 0, 0};
  F32 single = 0;
  // Counts each call of onStaticModified, including those for writes that changed nothing.
  int modified = 0;
  static void initPersistFields() {
    // The parent's fields are added first, so the inherited ones are there beside the two below.
    Parent::initPersistFields();
    // The last argument is the number of elements; left out, as for "single", the field has one.
    addField("arr", TypeS32, Offset(arr, SimTestFields), 3);
    addField("single", TypeF32, Offset(single, SimTestFields));
  }
  void onStaticModified(const char*, const char*) override { ++modified; }
};
IMPLEMENT_CONOBJECT(SimTestFields);

// Counts the objects it was told about.
class SimTestWatcher : public SimObject {
  typedef SimObject Parent;

 public:
  DECLARE_CONOBJECT(SimTestWatcher);
  // In the order of deletion. The pointers are only compared, never followed, as their objects are
  // on the way out.
  std::vector<SimObject*> told;
  void onDeleteNotify(SimObject* obj) override { told.push_back(obj); }
};
IMPLEMENT_CONOBJECT(SimTestWatcher);

namespace {

using corvex::test::SimTest;

class SimObjects : public SimTest {
 protected:
  // Field calls take string table entries, so plain text has to be interned before it is used as a
  // field name.
  StringTableEntry ste(const char* s) { return StringTable->insert(s); }
};

TEST_F(SimObjects, StaticFieldsWithIndexes) {
  auto* obj = make<SimTestFields>();
  obj->setDataField(ste("arr"), "1", "7");
  obj->setDataField(ste("single"), nullptr, "2.5");
  EXPECT_EQ(obj->arr[1], 7);
  EXPECT_EQ(obj->single, 2.5f);
  EXPECT_EQ(obj->modified, 2);

  struct Row {
    const char* field;
    const char* index;
    const char* expect;
  };
  // For three elements the valid indexes are 0 to 2, so 3 and -1 read as empty text. A single
  // field accepts "0" or no index at all, but not "1".
  const Row rows[] = {
      {"arr", "1", "7"},     {"arr", "0", "0"},        {"arr", nullptr, ""},  // several elements need an index
      {"arr", "3", ""},      {"arr", "-1", ""},        {"single", nullptr, "2.5"},
      {"single", "0", "2.5"}, {"single", "1", ""},     {"SINGLE", nullptr, "2.5"},
  };
  for (const Row& r : rows) {
    // The index may be null, which std::string cannot be built from, so it is replaced in the
    // trace text.
    SCOPED_TRACE(std::string(r.field) + "[" + (r.index ? r.index : "none") + "]");
    EXPECT_EQ(std::string(obj->getDataField(ste(r.field), r.index)), r.expect);
  }
  // Out of range: the storage stays, the modification is still reported.
  obj->setDataField(ste("arr"), "5", "9");
  EXPECT_EQ(obj->arr[0] + obj->arr[1] + obj->arr[2], 7);
  EXPECT_EQ(obj->modified, 3);
  EXPECT_EQ(obj->getFieldDictionary(), nullptr);  // static names never become dynamic
  EXPECT_EQ(obj->staticFieldType(ste("single")), TypeF32);
  EXPECT_EQ(obj->staticFieldType(ste("nothing")), 0);

  // Without static access the names fall through to dynamic fields.
  obj->setModStaticFields(false);
  // Creates a dynamic field that has the same name as the static one. The member keeps 2.5, and
  // reads return "dyn" for as long as static access is off.
  obj->setDataField(ste("single"), nullptr, "dyn");
  EXPECT_EQ(obj->single, 2.5f);
  EXPECT_STREQ(obj->getDataField(ste("single"), nullptr), "dyn");
  // With both kinds switched off a write has nowhere to go: it is dropped, and the read gives
  // empty text.
  obj->setModDynamicFields(false);
  obj->setDataField(ste("other"), nullptr, "x");
  EXPECT_STREQ(obj->getDataField(ste("other"), nullptr), "");
  obj->deleteObject();
}

TEST_F(SimObjects, DynamicFields) {
  SimObject* obj = make();
  // The index is joined to the name to make the key, "pos" and "3" giving "pos3". Both ways of
  // asking below reach this same entry.
  obj->setDataField(ste("pos"), "3", "1 2");
  obj->setDataField(ste("color"), nullptr, "red");
  EXPECT_STREQ(obj->getDataField(ste("pos3"), nullptr), "1 2");
  EXPECT_STREQ(obj->getDataField(ste("pos"), "3"), "1 2");
  EXPECT_STREQ(obj->getDataField(ste("Color"), nullptr), "red");
  EXPECT_STREQ(obj->getDataField(ste("missing"), nullptr), "");
  EXPECT_EQ(call(obj, "getDynamicFieldCount"), "2");
  // The version counts changes to the set of entries, not to their values, so code that remembers
  // an entry can tell when it has to look again.
  U32 version = obj->getFieldDictionary()->getVersion();
  call(obj, "setFieldValue", "color", "blue");  // a changed value is no new entry
  EXPECT_EQ(obj->getFieldDictionary()->getVersion(), version);
  EXPECT_EQ(call(obj, "getFieldValue", "color"), "blue");
  // Setting empty text removes the entry. The count drops from 2 to 1 and the version goes up by
  // one.
  call(obj, "setFieldValue", "color", "");
  EXPECT_EQ(call(obj, "getDynamicFieldCount"), "1");
  EXPECT_EQ(obj->getFieldDictionary()->getVersion(), version + 1);

  EXPECT_EQ(call(obj, "getDynamicField", "0"), "pos3");
  // A negative index is treated as 0, while one past the end gives empty text and a warning.
  EXPECT_EQ(call(obj, "getDynamicField", "-4"), "pos3");
  capture.clear();
  EXPECT_EQ(call(obj, "getDynamicField", "1"), "");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"1 Invalid dynamic field index passed to SimObject::getDynamicField!"});

  // A name and index too long for one key is refused, not cut short.
  std::string longName(250, 'n');
  // 250 characters and a 9-digit index make a key of 259. Cutting it short could make it match the
  // key of another field.
  obj->setDataField(ste(longName.c_str()), "123456789", "v");
  EXPECT_EQ(linesWith("is too long").size(), 1u);
  EXPECT_EQ(call(obj, "getDynamicFieldCount"), "1");

  obj->setLocked(true);
  EXPECT_TRUE(obj->isLocked());
  EXPECT_FALSE(obj->isHidden());
  obj->setLocked(false);
  EXPECT_FALSE(obj->isLocked());

  SimObject* copy = make();
  // The copy has its own entries, so it does not depend on the source for them.
  copy->assignDynamicFieldsFrom(obj);
  EXPECT_STREQ(copy->getDataField(ste("pos3"), nullptr), "1 2");
  copy->deleteObject();
  obj->deleteObject();
}

TEST_F(SimObjects, PersistentFieldsAndTheirHooks) {
  SimObject* obj = make();
  // These names are persistent fields, so each value goes to its member and not to the dynamic
  // fields. That is why the object still has no field dictionary after five writes.
  obj->setDataField(ste("internalName"), nullptr, "persistInner");
  obj->setDataField(ste("PlatformTarget"), nullptr, "ipad");
  obj->setDataField(ste("class"), nullptr, "SomeClass");
  obj->setDataField(ste("superclass"), nullptr, "SomeSuper");
  obj->setDataField(ste("canSaveDynamicFields"), nullptr, "0");
  EXPECT_EQ(call(obj, "getInternalName"), "persistInner");
  EXPECT_EQ(obj->getPlatformTarget(), SimObject::IPAD);
  // The full form is the name, a space and the number. The name is matched without regard to case
  // and always given back in capitals here: "ipad" reads as "IPAD".
  EXPECT_EQ(call(obj, "getFullPlatformTarget"), "IPAD 1");
  EXPECT_STREQ(obj->getDataField(ste("PlatformTarget"), nullptr), "IPAD");
  call(obj, "setFullPlatformTarget", "nonsense");
  // Text that matches no platform falls back to the value 0, whose name is IPHONE.
  EXPECT_EQ(call(obj, "getFullPlatformTarget"), "IPHONE 0");
  obj->setPlatformTarget(7);
  // A number without a name is kept as it is. The name part is then empty, which leaves the space
  // in front.
  EXPECT_EQ(call(obj, "getFullPlatformTarget"), " 7");
  EXPECT_EQ(call(obj, "getClassNamespace"), "SomeClass");
  EXPECT_EQ(call(obj, "getSuperClassNamespace"), "SomeSuper");
  EXPECT_FALSE(obj->getCanSaveDynamicFields());
  EXPECT_EQ(obj->getFieldDictionary(), nullptr);
  // Called with no argument, the method clears the script class.
  call(obj, "setClassNamespace");
  EXPECT_EQ(call(obj, "getClassNamespace"), "");

  // Six fields have the indexes 0 to 5. Index 6 gives empty text.
  EXPECT_EQ(call(obj, "getFieldCount"), "6");
  EXPECT_EQ(call(obj, "getField", "0"), "canSaveDynamicFields");
  EXPECT_EQ(call(obj, "getField", "5"), "class");
  EXPECT_EQ(call(obj, "getField", "6"), "");
  EXPECT_EQ(call(obj, "getFieldType", "internalName"), "string");
  EXPECT_EQ(call(obj, "getFieldType", "nothing"), "");
  EXPECT_EQ(call(obj, "getClassName"), "SimObject");
  EXPECT_EQ(call(obj, "isMemberOfClass", "simobject"), "1");
  EXPECT_EQ(call(obj, "isMemberOfClass", "SimSet"), "0");
  SimGroup* group = make<SimGroup>("FieldTestGroup");
  // The class test follows the C++ inheritance, so a SimGroup counts as a SimSet.
  EXPECT_EQ(call(group, "isMemberOfClass", "SimSet"), "1");
  group->addObject(obj);
  EXPECT_EQ(call(obj, "isChildOfGroup", group->getIdString()), "1");
  EXPECT_EQ(call(obj, "isChildOfGroup", "FieldTestGroup"), "0");  // an id, not a name
  EXPECT_STREQ(obj->getDataField(ste("parentGroup"), nullptr), "FieldTestGroup");
  group->deleteObject();
}

TEST_F(SimObjects, AssignFieldsFromCopiesStaticAndDynamic) {
  auto* src = make<SimTestFields>();
  // Written straight to the members, so the copy must read the current storage and cannot rely on
  // earlier setDataField calls.
  src->arr[2] = 5;
  src->single = 1.5f;
  src->setDataField(ste("extra"), nullptr, "e");
  auto* dst = make<SimTestFields>();
  dst->assignFieldsFrom(src);
  EXPECT_EQ(dst->arr[2], 5);
  EXPECT_EQ(dst->single, 1.5f);
  EXPECT_STREQ(dst->getDataField(ste("extra"), nullptr), "e");
  SimObject* plain = make();
  plain->assignFieldsFrom(src);  // other class: dynamic fields only
  EXPECT_STREQ(plain->getDataField(ste("extra"), nullptr), "e");
  // The casts give the list one element type, SimObject*.
  for (SimObject* o : {static_cast<SimObject*>(src), static_cast<SimObject*>(dst), plain}) o->deleteObject();
}

TEST_F(SimObjects, DeleteNotificationAndPointers) {
  auto* watcher = make<SimTestWatcher>();
  SimObject* a = make();
  SimObject* b = make();
  watcher->deleteNotify(a);
  watcher->deleteNotify(b);
  // Withdraws the request for b only, so deleting b later must leave the watcher's list at one
  // entry.
  watcher->clearNotify(b);
  SimObjectPtr<SimObject> pa = a;
  // The copy registers itself with the object, so deleting the object clears both pointers and not
  // just the first.
  SimObjectPtr<SimObject> pa2 = pa;
  SimObjectPtr<SimObject> pb;
  pb = b;
  pb = b;  // the same object again: still one registration
  // Moving to a has to drop the registration on b, and moving back the one on a. If a kept an old
  // registration, deleting it would clear pb while pb holds b.
  pb = a;
  pb = b;
  a->deleteObject();
  EXPECT_EQ(watcher->told, std::vector<SimObject*>{a});
  EXPECT_TRUE(pa.isNull());
  EXPECT_TRUE(pa2.isNull());
  EXPECT_EQ(pb.getObject(), b);
  b->deleteObject();
  EXPECT_EQ(watcher->told.size(), 1u);
  EXPECT_TRUE(pb.isNull());

  // A watcher that goes first withdraws its requests.
  SimObject* c = make();
  watcher->deleteNotify(c);
  watcher->deleteObject();
  // If the watcher's request were still listed, this deletion would notify a freed object.
  c->deleteObject();

  // Two watches of one object: clearing one leaves the other, whichever
  // side's list is the longer.
  auto* second = make<SimTestWatcher>();
  std::vector<SimObject*> many;
  // Gives the watcher a list of 50 requests, longer than that of any object it watches.
  // emplace_back returns the new element, which is passed on at once.
  for (int i = 0; i < 50; ++i) second->deleteNotify(many.emplace_back(make()));
  SimObject* d = make();
  second->deleteNotify(d);
  second->deleteNotify(d);
  std::vector<SimObject*> refs(50, d);
  // Registers the address of each element, so the vector must not be resized or destroyed before d
  // is gone. It also makes d's list longer than the watcher's 50-odd entries would need to be
  // searched alone.
  for (SimObject*& ref : refs) d->registerReference(&ref);
  // Takes away one of the two requests on d; the other must still bring a notification.
  second->clearNotify(d);
  for (SimObject* o : many) o->deleteObject();
  d->deleteObject();
  EXPECT_EQ(refs, std::vector<SimObject*>(50, nullptr));
  // 50 from the first loop and one from the request left on d. Two requests cleared would give 50,
  // none cleared 52.
  ASSERT_EQ(second->told.size(), 51u);
  EXPECT_EQ(second->told.back(), d);
  second->deleteObject();
}

TEST_F(SimObjects, NamespaceChainFromNameClassAndSuperclass) {
  Con::addCommand("SoTestSuper", "fromSuper", [](SimObject*, S32, const char**) -> S32 { return 1; }, "", 2, 2);
  Con::addCommand("SoTestClass", "fromClass", [](SimObject*, S32, const char**) -> S32 { return 2; }, "", 2, 2);
  Con::addCommand("SoTestName", "fromName", [](SimObject*, S32, const char**) -> S32 { return 3; }, "", 2, 2);
  auto* obj = new ScriptObject;
  // The class and superclass are set before registration, because registering is what links the
  // chain from the name to the class, the superclass and the engine class.
  obj->setClassNamespace("SoTestClass");
  obj->setSuperClassNamespace("SoTestSuper");
  ASSERT_TRUE(obj->registerObjectNamed("SoTestName"));
  // The three functions return different numbers, so each result shows which namespace answered.
  EXPECT_EQ(call(obj, "fromSuper"), "1");
  EXPECT_EQ(call(obj, "fromClass"), "2");
  EXPECT_EQ(call(obj, "fromName"), "3");
  EXPECT_EQ(call(obj, "getId"), obj->getIdString());
  EXPECT_EQ(call(obj, "call", "fromClass"), "2");
  EXPECT_TRUE(obj->isMethod("fromSuper"));
  EXPECT_FALSE(obj->isMethod("nothing"));
  EXPECT_FALSE(obj->isMethod(""));
  obj->deleteObject();
  // Unlinked again: the names can take another parent.
  EXPECT_EQ(Con::lookupNamespace("SoTestClass")->mParent, nullptr);
  EXPECT_EQ(Con::lookupNamespace("SoTestName")->mParent, nullptr);

  // A plain object does not link its script class.
  SimObject* plain = new SimObject;
  plain->setClassNamespace("SoTestClass");
  ASSERT_TRUE(plain->registerObject());
  EXPECT_FALSE(plain->isMethod("fromClass"));
  plain->deleteObject();
}

TEST_F(SimObjects, ClassThatCannotLinkIsCleared) {
  // Gives the namespace SimSet as its parent beforehand. A namespace has one parent, so it cannot
  // be linked under a ScriptObject's chain as well.
  ASSERT_TRUE(Con::linkNamespaces("SimSet", "SoTestTaken"));
  auto* obj = new ScriptObject;
  obj->setClassNamespace("SoTestTaken");
  // The failed link does not refuse the object: it is registered without its script class.
  ASSERT_TRUE(obj->registerObject());
  EXPECT_EQ(call(obj, "getClassNamespace"), "");
  obj->deleteObject();
  // Undoes the link made by the test itself; deleting the object does not remove it.
  Con::unlinkNamespaces("SimSet", "SoTestTaken");
}

TEST_F(SimObjects, DumpListsFieldsAndMethods) {
  auto* obj = make<SimTestFields>();
  obj->arr[1] = 4;
  // Contains a quote, which the dump must escape because it puts values in quotes of its own.
  obj->setDataField(ste("note"), nullptr, "a\"b");
  call(obj, "dump");
  std::vector<std::string> lines = capture.lines();
  // Compares whole lines, so spacing and the prefix in front of each line count too.
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("0 Member Fields:"));
  EXPECT_TRUE(has("0   arr[1] = \"4\""));
  EXPECT_TRUE(has("0   single = \"0\""));
  EXPECT_TRUE(has("0 Tagged Fields:"));
  EXPECT_TRUE(has("0   note = \"a\\\"b\""));
  EXPECT_TRUE(has("0 Methods:"));
  // getId comes from the base class and must still be listed, but just once.
  EXPECT_EQ(linesWith("  getId() - ").size(), 1u);
  obj->deleteObject();
}

TEST_F(SimObjects, DeletingDuringOwnCallbackIsRefused) {
  // onAdd and onRemove of the script class delete the object at once.
  auto selfDelete = [](SimObject* obj, S32, const char**) { obj->deleteObject(); };
  // The plus turns the lambda, which captures nothing, into a plain function pointer that both
  // commands can share.
  Con::addCommand("SoTestSelfDelete", "onAdd", +selfDelete, "", 3, 3);
  Con::addCommand("SoTestSelfDelete", "onRemove", +selfDelete, "", 3, 3);
  auto* obj = new ScriptObject;
  obj->setClassNamespace("SoTestSelfDelete");
  SimObjectPtr<SimObject> ptr = obj;
  // onAdd tries to delete the object in the middle of this call. As that is refused, registration
  // succeeds and obj stays valid for the lines below.
  EXPECT_TRUE(obj->registerObject());
  EXPECT_EQ(linesWith("cannot be deleted now").size(), 1u);
  EXPECT_TRUE(obj->isProperlyAdded());
  obj->deleteObject();  // onRemove tries again: refused, the outer deletion goes on
  // The capture was not cleared in between, so this is one refusal from onAdd and one from
  // onRemove.
  EXPECT_EQ(linesWith("cannot be deleted now").size(), 2u);
  // Asked through the watching pointer, because obj itself must not be used after the deletion.
  EXPECT_TRUE(ptr.isNull());
}

}  // namespace
