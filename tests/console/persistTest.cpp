// Saving objects as script text inside marked regions and as object streams.
#include <optional>
#include <gtest/gtest.h>

#include <filesystem>

#include "console/consoleTypes.h"
#include "console/scriptObject.h"
#include "console/simPersist.h"
#include "console/simSet.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "simTestUtil.h"
#include "testUtil.h"

// Static fields of each kind the writers treat differently.
class PersistThing : public SimObject {
  // Needed by initPersistFields, which calls up through this name to register the inherited fields
  // before its own.
  typedef SimObject Parent;

 public:
  // Starts at a literal, so a reader of the field gets an empty text, not null, until a script
  // sets it.
  const char* mLabel = "";
  // Element 1 starts at 2, and makeTree changes it to 5. That tells a value that travelled from
  // one the constructor left: the text form gives back 5, the object stream 2.
  S32 mTriple[3] = {1, 2, 3};
  static void initPersistFields() {
    Parent::initPersistFields();
    addGroup("Persist");
    addField("label", TypeString, Offset(mLabel, PersistThing));
    // The count of 3 registers the array as one indexed field and must match the size of mTriple,
    // or a script index could reach past it.
    addField("triple", TypeS32, Offset(mTriple, PersistThing), 3);
    endGroup("Persist");
  }
  DECLARE_CONOBJECT(PersistThing);
};
IMPLEMENT_CONOBJECT(PersistThing);

// Can be created by class name but does not derive from SimObject. MalformedStreamsAreRefused
// names it in a stream to reach the check that comes after creation succeeds.
class PersistPlain : public ConsoleObject {
  typedef ConsoleObject Parent;

 public:
  DECLARE_CONOBJECT(PersistPlain);
};
// Without this registration the name could not be created at all, and the stream test would see
// the "Could not create object" message instead of "is not a SimObject".
IMPLEMENT_CONOBJECT(PersistPlain);

namespace corvex::test {

// Gives each test a fresh temporary folder, which also serves as the main folder, and its own
// resource manager on top of what SimTest sets up. Tests put their files under mDir through path()
// and compare them with golden files read through fixture().
class PersistTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The folder has to be made before the main-folder scope can name it, and the resource manager
    // is created with that scope already in place.
    mDir = makeTempDir("persist");
    mMainDir.emplace(mDir);
    ResManager::create();
  }
  void TearDown() override {
    // Undoes SetUp from the top: resource manager, then the simulation, and the folder last, when
    // nothing set up here is still working with it.
    ResManager::destroy();
    SimTest::TearDown();
    removeTree(mDir);
  }
  std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }
  // Reads the golden files from the source tree rather than from mDir, so a test cannot overwrite
  // what it is compared with.
  std::string fixture(const char* name) { return readFile(std::string(CORVEX_SOURCE_DIR) + "/tests/fixtures/persist/" + name); }
  std::string path(const char* name) const { return mDir + "/" + name; }
  // A set holding a thing with static, array and dynamic fields, and a group.
  SimObject* makeTree() {
    // note, Zeta and alpha match no field PersistThing registers, so they become dynamic, while
    // triple[1] changes just the middle element. PThing and PGroup are made on their own and then
    // added. A set does not own its members, which is why the tests delete all three by name.
    // PInner is nested in PGroup and goes with it.
    eval("new SimSet(PTree) { note = \"tree \\\"quoted\\\"\"; };"
         "new PersistThing(PThing) { label = \"hello\"; triple[1] = 5; Zeta = \"z\"; alpha = \"a\"; };"
         "new SimGroup(PGroup) { new ScriptObject(PInner) { deep = \"1\"; }; };"
         "PTree.add(PThing); PTree.add(PGroup);");
    return Sim::findObject("PTree");
  }
  std::string mDir;
  // Optional because the scope needs mDir, which is empty until SetUp runs. It ends with the
  // fixture object, after TearDown.
  std::optional<corvex::test::MainDirScope> mMainDir;
};

// Compares with the same golden file three times: after a save over an old block, after a save
// over its own output, and after a save of the objects rebuilt by running the file. A writer that
// added or lost a byte on each pass would fail the second or third check.
TEST_F(PersistTest, TextFormMatchesGoldenAndRunsBack) {
  SimObject* tree = makeTree();
  ASSERT_TRUE(tree);
  std::string file = path("level.cs");
  // The first line ends in CRLF and the others in a bare LF, so the save has to find the markers
  // in a file with mixed line ends.
  writeFile(file, "// before\r\n//--- OBJECT WRITE BEGIN ---\nold block\n//--- OBJECT WRITE END ---\n// after\n");
  ASSERT_TRUE(tree->save(file.c_str()));
  EXPECT_EQ(readFile(file), fixture("level.cs"));
  // Saving again replaces the block and keeps what surrounds it.
  ASSERT_TRUE(tree->save(file.c_str()));
  EXPECT_EQ(readFile(file), fixture("level.cs"));
  // The variable must read as empty once the save is over.
  EXPECT_STREQ(Con::getVariable("$DocRoot"), "");

  // Running the file back makes the same objects.
  eval("PTree.delete(); PThing.delete(); PGroup.delete();");
  // Makes sure the originals are gone. Otherwise the lookups below could find them and pass
  // without the file having made anything.
  ASSERT_EQ(Sim::findObject("PThing"), nullptr);
  std::string text = readFile(file);
  eval(text);
  SimSet* back = dynamic_cast<SimSet*>(Sim::findObject("PTree"));
  ASSERT_TRUE(back);
  // The two members are PThing and PGroup; PInner counts under PGroup, not here.
  EXPECT_EQ(back->size(), 2u);
  EXPECT_EQ(eval("return PTree.note;"), "tree \"quoted\"");
  // Joins "hello", "5", "z" and "a" with no separator, so one comparison covers a static field, an
  // array element and both dynamic fields.
  EXPECT_EQ(eval("return PThing.label @ PThing.triple[1] @ PThing.Zeta @ PThing.alpha;"), "hello5za");
  EXPECT_EQ(eval("return PInner.deep;"), "1");
  ASSERT_TRUE(back->save(file.c_str()));
  EXPECT_EQ(readFile(file), fixture("level.cs"));
}

// The script method takes the text around the block from the shipped file but writes the result to
// the path getPrefsPath gives. The C++ save in the test above writes straight to the path it is
// handed.
TEST_F(PersistTest, ScriptSaveWritesAPerUserCopyOfTheShippedFile) {
  makeTree();
  std::string file = path("level.cs");
  writeFile(file, "// before\r\n//--- OBJECT WRITE BEGIN ---\nold block\n//--- OBJECT WRITE END ---\n// after\n");
  ResourceManager->addPath(mDir.c_str());
  ASSERT_EQ(call(Sim::findObject("PTree"), "save", file.c_str()), "1");
  EXPECT_EQ(readFile(getPrefsPath(file.c_str())), fixture("level.cs"));
  EXPECT_EQ(readFile(file).substr(0, 10), "// before\r");  // the shipped file is untouched
}

TEST_F(PersistTest, SelectedOnlyWritesSelectedObjectsAtTheirSetsLevel) {
  SimObject* tree = makeTree();
  std::string file = path("sel.cs");
  // The second argument limits the save to selected objects. With none selected the save still
  // succeeds and writes the two markers with nothing between them.
  ASSERT_TRUE(tree->save(file.c_str(), true));
  EXPECT_EQ(readFile(file), "//--- OBJECT WRITE BEGIN ---\r\n//--- OBJECT WRITE END ---\r\n");
  Sim::findObject("PInner")->setSelected(true);
  ASSERT_TRUE(tree->save(file.c_str(), true));
  // PInner sits inside PGroup, which sits inside PTree, but neither of those is selected. It is
  // therefore written at the outermost level, without indent and without a surrounding "new" for
  // its group.
  EXPECT_EQ(readFile(file),
            "//--- OBJECT WRITE BEGIN ---\r\n"
            "new ScriptObject(PInner) {\r\n"
            "   canSaveDynamicFields = \"1\";\r\n"
            "   PlatformTarget = \"UNIVERSAL\";\r\n"
            "      deep = \"1\";\r\n"
            "};\r\n"
            "//--- OBJECT WRITE END ---\r\n");
}

TEST_F(PersistTest, SaveFailuresLeaveTheFileAlone) {
  SimObject* tree = makeTree();
  std::string file = path("broken.cs");
  // With a begin marker and no end marker the save cannot tell where the old block stops. It must
  // fail before writing, because replacing up to the end of the file would lose the text that
  // follows.
  const std::string text = "keep\r\n//--- OBJECT WRITE BEGIN ---\r\nno end marker\r\n";
  writeFile(file, text);
  EXPECT_FALSE(tree->save(file.c_str()));
  EXPECT_EQ(readFile(file), text);
  EXPECT_EQ(linesWith("without \"//--- OBJECT WRITE END ---\"").size(), 1u);

  // A folder in the way of the file: the write fails and no temporary remains.
  std::string blocked = path("blocked");
  // Makes "blocked" a directory that already holds a folder, so no file can take its name.
  Platform::createPath((blocked + "/x/").c_str());
  EXPECT_FALSE(tree->save(blocked.c_str()));
  // Looks at the top level of mDir, beside the blocked target, and does not descend into
  // subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(mDir))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  EXPECT_EQ(readFile(file), text);
  // An empty file name, a target that cannot be written and an unknown object each come back to
  // the script as "0".
  EXPECT_EQ(call(tree, "save", ""), "0");
  EXPECT_EQ(callGlobal("saveObject", "PTree", blocked.c_str()), "0");
  EXPECT_EQ(callGlobal("saveObject", "NoSuchObject", path("x.obj").c_str()), "0");
}

// Saves the tree in binary form, checks the bytes, deletes the objects and loads them again.
// Unlike the text form, this one does not carry array elements.
TEST_F(PersistTest, ObjectStreamRoundTrip) {
  makeTree();
  // Dynamic fields travel in hash order, which follows interned addresses:
  // one per object keeps the bytes fixed.
  eval("PThing.alpha = \"\";");
  std::string file = path("tree.obj");
  ASSERT_EQ(callGlobal("saveObject", "PTree", file.c_str()), "1");
  EXPECT_EQ(readFile(file), fixture("tree.obj"));

  // All three go before the load, so the names looked up afterwards can belong only to objects
  // made from the stream.
  eval("PTree.delete(); PThing.delete(); PGroup.delete();");
  // loadObject answers with the id of the new object as text, and with "0" when it fails, as the
  // missing file below shows.
  S32 id = atoi(callGlobal("loadObject", file.c_str()).c_str());
  ASSERT_NE(id, 0);
  SimSet* back = dynamic_cast<SimSet*>(Sim::findObject(id));
  ASSERT_TRUE(back);
  // The object's name travels with it, so looking it up by id and by name must give the same
  // object.
  EXPECT_EQ(back, Sim::findObject("PTree"));
  ASSERT_EQ(back->size(), 2u);
  // The 2 is the constructor's value of mTriple[1], not the 5 set by makeTree. alpha is absent
  // because it was cleared before the save.
  EXPECT_EQ(eval("return PThing.label @ PThing.triple[1] @ PThing.Zeta;"), "hello2z");  // arrays travel as ""
  EXPECT_EQ(eval("return PInner.deep;"), "1");
  EXPECT_EQ(callGlobal("loadObject", path("missing.obj").c_str()), "0");
  // Puts the loaded set into the root group, so that it has an owner when TearDown takes the
  // simulation down.
  Sim::getRootGroup()->addObject(back);
}

TEST_F(PersistTest, FileObjectWritesObjectsAsScriptText) {
  makeTree();
  ResourceManager->addPath(mDir.c_str());
  eval("new FileObject(PFile);");
  SimObject* f = Sim::findObject("PFile");
  ASSERT_EQ(call(f, "openForWrite", (mDir + "/out.cs").c_str()), "1");
  // The last argument is text to put in front of the object. The output has no region markers,
  // unlike that of save.
  call(f, "writeObject", "PInner", "// inner\r\n");
  // An unknown name logs one error and adds nothing to the file, which the exact comparison below
  // confirms.
  call(f, "writeObject", "NoSuchObject");
  call(f, "close");
  EXPECT_EQ(linesWith("FileObject::writeObject - Invalid Object!").size(), 1u);
  // The file was opened by its path under mDir, but the bytes are found at the per-user path.
  EXPECT_EQ(readFile(getPrefsPath((mDir + "/out.cs").c_str())),
            "// inner\r\n"
            "new ScriptObject(PInner) {\r\n"
            "   canSaveDynamicFields = \"1\";\r\n"
            "   PlatformTarget = \"UNIVERSAL\";\r\n"
            "      deep = \"1\";\r\n"
            "};\r\n");
}

TEST_F(PersistTest, AwkwardNamesAndLongValues) {
  // A name no identifier can spell is written quoted; a field name the
  // reader cannot take is left out, so the file still runs.
  ScriptObject* obj = make<ScriptObject>("odd \"name\"");
  obj->setDataField(StringTable->insert("bad name"), nullptr, "x");
  // 300 characters exceed the 255 an object stream can hold, so the same value shows that the text
  // form keeps it whole and the stream cuts it.
  obj->setDataField(StringTable->insert("long"), nullptr, std::string(300, 'L').c_str());
  std::string file = path("odd.cs");
  ASSERT_TRUE(obj->save(file.c_str()));
  // Deleted first, so that the lookup below finds the object made by running the file.
  obj->deleteObject();
  eval(readFile(file));
  SimObject* back = Sim::findObject("odd \"name\"");
  ASSERT_TRUE(back);
  EXPECT_EQ(std::string(back->getDataField(StringTable->insert("long"), nullptr)), std::string(300, 'L'));

  // Object streams cut texts to 255 bytes.
  std::string obj2 = path("odd.obj");
  ASSERT_EQ(callGlobal("saveObject", back->getIdString(), obj2.c_str()), "1");
  back->deleteObject();
  ResourceManager->addPath(mDir.c_str());
  S32 id = atoi(callGlobal("loadObject", obj2.c_str()).c_str());
  SimObject* again = Sim::findObject(id);
  ASSERT_TRUE(again);
  EXPECT_EQ(std::string(again->getDataField(StringTable->insert("long"), nullptr)), std::string(255, 'L'));
  Sim::getRootGroup()->addObject(again);
}

TEST_F(PersistTest, NumbersKeptInFieldsReadAsTheirTexts) {
  // The evaluator keeps these as numbers; every reader must see the texts
  // they would have been stored as.
  eval("new ScriptObject(PNum) { w = 41 + 1; };"
       "PNum.f = 1 / 8; PNum.e = 3000000 * 1; PNum.m = -5 | 0; PNum.z = -0 * 1; PNum.s = \"007\";");
  SimObject* obj = Sim::findObject("PNum");
  ASSERT_TRUE(obj);
  // 41 + 1 gives 42 and 1 / 8 gives 0.125. 3000000 * 1 reads as 3e+06 because seven digits are
  // more than the six kept. -5 | 0 stays signed, and -0 * 1 keeps its minus sign. s was stored as
  // a text, so its leading zeros stay.
  const char* expected[][2] = {{"w", "42"}, {"f", "0.125"}, {"e", "3e+06"}, {"m", "-5"}, {"z", "-0"}, {"s", "007"}};
  SimFieldDictionary* dict = obj->getFieldDictionary();
  ASSERT_TRUE(dict);
  for (auto& c : expected) EXPECT_STREQ(dict->getFieldValue(StringTable->insert(c[0])), c[1]) << c[0];

  obj->dump();
  for (auto& c : expected) {
    // A captured line starts with a number and a space, here "0 ". The two spaces after it are the
    // indent of the dump and are part of the search text, so that a short name such as "e" does
    // not match inside another word.
    std::vector<std::string> lines = linesWith(std::string("  ") + c[0] + " = ");
    ASSERT_EQ(lines.size(), 1u) << c[0];
    EXPECT_EQ(lines[0], std::string("0   ") + c[0] + " = \"" + c[1] + "\"");
  }

  // A copy keeps the numbers and the texts.
  ScriptObject* copy = make<ScriptObject>(nullptr);
  copy->assignDynamicFieldsFrom(obj);
  for (auto& c : expected) EXPECT_STREQ(copy->getDataField(StringTable->insert(c[0]), nullptr), c[1]) << c[0];
  // 42 + 1: the copied entry still works in arithmetic.
  EXPECT_EQ(eval(std::string("return ") + copy->getIdString() + ".w + 1;"), "43");
  copy->deleteObject();

  // The object stream writes the texts.
  std::string file = path("numbers.obj");
  ASSERT_EQ(callGlobal("saveObject", "PNum", file.c_str()), "1");
  obj->deleteObject();
  ResourceManager->addPath(mDir.c_str());
  S32 id = atoi(callGlobal("loadObject", file.c_str()).c_str());
  SimObject* back = Sim::findObject(id);
  ASSERT_TRUE(back);
  for (auto& c : expected) EXPECT_STREQ(back->getDataField(StringTable->insert(c[0]), nullptr), c[1]) << c[0];

  // Texts and numbers replace each other in one entry.
  eval("PNum.w = \"x\"; PNum.f = PNum.w @ 1; PNum.w = 7;");
  // w goes from number to text to number, and f becomes "x" joined with 1. The count stays at 6
  // (w, f, e, m, z, s), so an entry is replaced and not added a second time. PNum now names the
  // loaded object, since the first one was deleted.
  EXPECT_EQ(eval("return PNum.w SPC PNum.f SPC PNum.getDynamicFieldCount();"), "7 x1 6");
  // Setting an empty text removes the entry: the count drops from 6 to 5, and w reads as empty.
  back->setDataField(StringTable->insert("w"), nullptr, "");
  EXPECT_EQ(eval("return PNum.w @ \"|\" @ PNum.getDynamicFieldCount();"), "|5");
  Sim::getRootGroup()->addObject(back);
}

TEST_F(PersistTest, FiltersComeOnlyFromBuildFilterList) {
  // PF gets the callback through its class name, PFilt. PG has no class, so buildFilterList does
  // not run for it and its secret field should be written.
  eval("function PFilt::buildFilterList(%this) { %this.addFieldFilter(\"secret\"); }"
       "new ScriptObject(PF) { class = \"PFilt\"; secret = \"s\"; open = \"o\"; };"
       "new ScriptObject(PG) { secret = \"s\"; };");
  SimObject* pf = Sim::findObject("PF");
  SimObject* pg = Sim::findObject("PG");
  pg->addFieldFilter("secret");  // outside buildFilterList: no effect
  for (SimObject* obj : {pf, pg}) {
    std::string file = path("f.obj");
    FileStream s;
    ASSERT_TRUE(s.open(file.c_str(), File::Write));
    ASSERT_TRUE(Sim::saveObjectStream(obj, &s));
    // Closed before the file is read back, so that all its bytes are there.
    s.close();
    std::string bytes = readFile(file);
    // Each check compares a condition with "is this pf", so it tests both objects in opposite
    // ways: secret must be missing for PF and present for PG. On the next line open must be
    // present for PF and missing for PG, which has no such field.
    EXPECT_EQ(bytes.find("secret") == std::string::npos, obj == pf) << obj->getName();
    EXPECT_EQ(bytes.find("open") != std::string::npos, obj == pf) << obj->getName();
  }
}

TEST_F(PersistTest, MalformedStreamsAreRefused) {
  // Texts in the stream are one length byte followed by that many characters, so this helper works
  // for up to 255 of them.
  auto str = [](const std::string& s) { return std::string(1, char(s.size())) + s; };
  // Takes the four bytes in the order the machine stores them.
  auto u32 = [](U32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  // An object is its class name, its name, a field count and then name and value pairs; a set adds
  // a member count and its members. The cases break this at successive points. The huge counts
  // have no data behind them and must be refused. "cut value" announces 9 bytes and gives 3, and
  // "cut string" announces 255 and gives 3. A null error means that just the null result is
  // checked.
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"empty", "", "ends before a class name"},
      {"unknown class", str("NoSuchClass") + str("") + u32(0), "Could not create object of class \"NoSuchClass\""},
      {"not a SimObject", str("PersistPlain") + str("") + u32(0), "Object of class \"PersistPlain\" is not a SimObject"},
      {"field count", str("ScriptObject") + str("") + u32(0x7fffffff), "field count"},
      {"cut value", str("ScriptObject") + str("") + u32(1) + str("a") + "\x09" "abc", nullptr},
      {"member count", str("SimSet") + str("") + u32(0) + u32(1000000), "member count"},
      {"bad member", str("SimSet") + str("PBadSet") + u32(0) + u32(1) + str("NoSuchClass") + str("") + u32(0),
       "Could not create object of class"},
      {"cut string", std::string("\xff") + "Sim", "ends before a class name"},
  };
  for (const Case& c : cases) {
    // Drops the messages of the previous case, so that the count of one below belongs to this case
    // alone.
    capture.clear();
    std::string file = path("bad.obj");
    writeFile(file, c.bytes);
    FileStream s;
    ASSERT_TRUE(s.open(file.c_str(), File::Read));
    EXPECT_EQ(Sim::restoreObjectStream(&s), nullptr) << c.what;
    if (c.error) {
      EXPECT_EQ(linesWith(c.error).size(), 1u) << c.what;
    }
  }
  // The outer set was well formed and already had its name when its member failed. It must be
  // discarded too, not left behind half loaded.
  EXPECT_EQ(Sim::findObject("PBadSet"), nullptr);
}

}  // namespace corvex::test
