/*
 * Exercises the resource manager against real files in a temporary folder that serves as both
 * current and main directory. A test writes files with put(), which bypasses the manager, and then
 * lets the manager discover them through a lookup or a folder scan. Loading turns a file into an
 * instance through the create function of its extension and takes a lock; unlocking leaves the
 * instance cached until a purge. The instances count themselves, so after the manager is destroyed
 * the fixture can tell whether one was leaked.
 */
#include "core/resManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "core/filterStream.h"
#include "core/findMatch.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "testUtil.h"

namespace {

namespace fs = std::filesystem;

// Holds the file's text and counts the instances alive. A test reads the count to see whether a
// purge really deleted something, and TearDown expects zero.
struct TextRes : ResourceInstance {
  static int live;
  std::string text;
  TextRes() { ++live; }
  explicit TextRes(std::string t) : text(std::move(t)) { ++live; }
  ~TextRes() override { --live; }
};
int TextRes::live = 0;

// Takes the length from the stream and skips the read for an empty file, which gives an instance
// with empty text.
ResourceInstance* createText(Stream& s) {
  auto* r = new TextRes;
  r->text.resize(s.getStreamSize());
  if (!r->text.empty()) s.read(U32(r->text.size()), r->text.data());
  return r;
}
// Leaves the stream unread; its fixed result differs from createText's, and createNothing stands
// for a create function that fails.
ResourceInstance* createOther(Stream&) { return new TextRes("other"); }
ResourceInstance* createNothing(Stream&) { return nullptr; }

std::string readAll(Stream* s) {
  std::string out(s->getStreamSize(), '\0');
  if (!out.empty()) s->read(U32(out.size()), out.data());
  return out;
}

class ResManagerTest : public ::testing::Test {
 protected:
  // The order matters: the manager is created after both directories point at the temporary
  // folder. The root is made canonical, with symbolic links resolved, because tests build full
  // paths from it and compare them with the manager's.
  void SetUp() override {
    root = fs::canonical(corvex::test::makeTempDir("res")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    oldMain = Platform::getMainDirectory() ? Platform::getMainDirectory() : "";
    Platform::setMainDirectory(root.c_str());
    ResManager::create();
    rm = ResourceManager;
    TextRes::live = 0;
  }
  // The manager goes first, since it deletes the instances it still holds, including locked ones
  // such as "mem/held.txt"; the count is meaningful only after that. The old directory is restored
  // before the tree is removed, so that the process is not left inside a deleted folder.
  void TearDown() override {
    ResManager::destroy();
    EXPECT_EQ(TextRes::live, 0);
    Platform::setCurrentDirectory(oldCwd.c_str());
    Platform::setMainDirectory(oldMain.c_str());
    corvex::test::removeTree(root);
  }
  std::string oldMain;
  // Writes straight to disk, creating missing parent folders. The manager is not told, so a file
  // put after a scan tests lookup on the spot.
  void put(const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    corvex::test::writeFile(root + "/" + rel, bytes);
  }
  std::string open(const char* path) {
    Stream* s = rm->openStream(path);
    if (!s) return "<none>";
    std::string text = readAll(s);
    rm->closeStream(s);
    return text;
  }

  std::string root, oldCwd;
  ResManager* rm = nullptr;
};

// The ResourceObject pointer is the identity of a file here: if another spelling made a second
// object, locks and cached instances would be split between the two.
TEST_F(ResManagerTest, FindsFilesWhateverTheLetterCaseOfTheRequest) {
  put("Data/Img/Kart.PNG", "kart");
  const std::vector<std::string> requests = {"Data/Img/Kart.PNG", "data/img/kart.png", "DATA/IMG/KART.png",
                                             root + "/dAtA/iMg/kArT.pNg"};
  // Found on the spot (no scan yet), then again after scanning the folder
  // under another spelling: always the one object and the file's bytes.
  ResourceObject* first = rm->find(requests[0].c_str());
  ASSERT_NE(first, nullptr);
  for (int pass = 0; pass < 2; ++pass) {
    for (const std::string& r : requests) {
      SCOPED_TRACE(r);
      EXPECT_EQ(rm->find(r.c_str()), first);
      EXPECT_EQ(open(r.c_str()), "kart");
      EXPECT_EQ(rm->getSize(r.c_str()), 4u);
    }
    rm->addPath("DATA");
  }
  // A new key whose first spelling differs from the disk still opens.
  put("Data/Img/Duck.png", "duck");
  // The file was put after the last scan, so the manager has to find the disk's spelling during
  // this very request.
  EXPECT_EQ(open("DATA/IMG/DUCK.PNG"), "duck");
  EXPECT_EQ(rm->find("data/img/nothere.png"), nullptr);

  // Writing under another spelling goes into the existing folder and file.
  FileStream out;
  ASSERT_TRUE(rm->openFileForWrite(out, "DATA/IMG/KART.PNG"));
  out.write(3, "new");
  out.close();
  // The shorter text also shows that the old content was cut off: "new" written over "kart"
  // without truncation would read "newt".
  EXPECT_EQ(corvex::test::readFile(root + "/Data/Img/Kart.PNG"), "new");
  EXPECT_FALSE(fs::exists(root + "/DATA"));
}

// One path and name can exist in several places at once. The dictionary keeps them in one chain,
// and a plain find returns the foremost, so the order decides which copy a caller gets.
TEST_F(ResManagerTest, ChainOrderPutsDiskBeforeArchivesAndLaterArchivesFirst) {
  StringTableEntry p = StringTable->insert((root + "/data/pack/img").c_str());
  StringTableEntry n = StringTable->insert("a.png");
  StringTableEntry zp = StringTable->insert((root + "/data").c_str());
  // Build one key's chain the way scans and add() place objects.
  ResDictionary dict;
  // Both steps are needed: insert() files the object under its key, then pushBehind() moves it to
  // its place among objects with the same key. The path and name must be set before insert(), as
  // they form that key.
  auto make = [&](U32 flags, StringTableEntry zipName) {
    auto* o = new ResourceObject;
    o->path = p;
    o->name = n;
    o->zipPath = zipName ? zp : nullptr;
    o->zipName = zipName;
    o->flags = flags;
    dict.insert(o);
    dict.pushBehind(o, flags & ResourceObject::Added ? 3 : 2);
    return o;
  };
  // The chain grows as memory; a, memory; b, a, memory; disk, b, a, memory. Archive c then goes
  // behind the disk file but ahead of b, so find() still returns the disk file.
  ResourceObject* memory = make(ResourceObject::Added, nullptr);
  ResourceObject* packA = make(ResourceObject::VolumeBlock, StringTable->insert("a.zip"));
  EXPECT_EQ(dict.find(p, n), packA);
  ResourceObject* packB = make(ResourceObject::VolumeBlock, StringTable->insert("b.zip"));
  EXPECT_EQ(dict.find(p, n), packB);
  ResourceObject* disk = make(ResourceObject::File, nullptr);
  EXPECT_EQ(dict.find(p, n), disk);
  ResourceObject* packC = make(ResourceObject::VolumeBlock, StringTable->insert("c.zip"));
  EXPECT_EQ(dict.find(p, n), disk);
  // Naming the archive as well reaches a copy that the plain lookup hides behind others.
  EXPECT_EQ(dict.find(p, n, zp, StringTable->insert("a.zip")), packA);

  // Chain: disk, c, b, a, memory.
  std::vector<ResourceObject*> chain;
  // Objects with other keys can share a bucket and so turn up along nextEntry, hence the filter.
  // Comparing pointers is enough because both strings come from the string table.
  for (ResourceObject* o = dict.find(p, n); o; o = o->nextEntry)
    if (o->path == p && o->name == n) chain.push_back(o);
  EXPECT_EQ(chain, (std::vector<ResourceObject*>{disk, packC, packB, packA, memory}));

  // Growth keeps each key's order.
  std::vector<ResourceObject*> filler;
  // With the five objects above this makes 1105 entries, enough to force the table to grow.
  // Rehashing moves the objects to new buckets and must not reverse objects of the same key, or an
  // archive could come to hide the disk file.
  for (U32 i = 0; i < 1100; ++i) {
    auto* o = new ResourceObject;
    o->path = p;
    o->name = StringTable->insert(("f" + std::to_string(i)).c_str());
    dict.insert(o);
    filler.push_back(o);
  }
  EXPECT_EQ(dict.getBucketCount(), 2045u);
  std::vector<ResourceObject*> after;
  for (ResourceObject* o = dict.find(p, n); o; o = o->nextEntry)
    if (o->path == p && o->name == n) after.push_back(o);
  EXPECT_EQ(after, chain);
  for (ResourceObject* o : filler) EXPECT_EQ(dict.find(p, o->name), o);
  // The objects belong to the test. They are taken out before being deleted, so that the
  // dictionary's links do not run through freed memory.
  for (ResourceObject* o : chain) {
    dict.remove(o);
    delete o;
  }
  for (ResourceObject* o : filler) {
    dict.remove(o);
    delete o;
  }
  EXPECT_EQ(dict.getItemCount(), 0u);
}

// Of the seven names, two are valid and keep their given order, the empty one is skipped silently
// and four are refused with a message. A mod path has to be a single existing folder that is not
// excluded, which rules out "..", "CVS" and "modA/scripts".
TEST_F(ResManagerTest, ModPathsKeepTheirOrderAndRefuseWhatIsNoModFolder) {
  put("modB/scripts/b.cs", "b");
  put("modA/scripts/a.cs", "a");
  put("modA/CVS/entries.txt", "x");
  put("CVS/x.txt", "x");
  put("other/o.txt", "o");
  rm->addPath("other");
  const char* name = nullptr;
  EXPECT_NE(rm->findMatch("other/*", &name), nullptr);

  corvex::test::ConsoleCapture capture;
  const char* mods[] = {"modB", "", "nothere", "..", "CVS", "modA/scripts", "modA"};
  rm->setModPaths(7, mods);
  EXPECT_STREQ(rm->getModPaths(), "modB;modA");
  // The base path is the last valid entry of the list, not the first.
  EXPECT_STREQ(rm->getBasePath(), "modA");
  EXPECT_STREQ(rm->getModPathOf("modA/scripts/a.cs"), "modA");
  EXPECT_STREQ(rm->getModPathOf("modB/scripts/b.cs"), "modB");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "2 setModPaths: invalid mod path directory name: 'nothere'",
                                 "2 setModPaths: invalid mod path directory name: '..'",
                                 "2 setModPaths: invalid mod path directory name: 'CVS'",
                                 "2 setModPaths: invalid mod path directory name: 'modA/scripts'",
                             }));
  // Files of the old set are forgotten; excluded folders were never scanned.
  EXPECT_EQ(rm->findMatch("other/*", &name), nullptr);
  EXPECT_EQ(rm->findMatch("*CVS*", &name), nullptr);
  std::vector<std::string> found;
  // Passing the previous object continues the walk after it, and null ends it. The results are
  // sorted because the order of the walk is not part of what is tested.
  for (ResourceObject* o = rm->findMatch("mod*.cs", &name); o; o = rm->findMatch("mod*.cs", &name, o))
    found.push_back(name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"modA/scripts/a.cs", "modB/scripts/b.cs"}));

  // Nothing valid: the set stays as it was.
  const char* bad[] = {"nothere"};
  // The list is checked before the old set is dropped; otherwise a call with nothing but bad names
  // would leave the manager without files.
  rm->setModPaths(1, bad);
  EXPECT_STREQ(rm->getModPaths(), "modB;modA");
  EXPECT_NE(rm->findMatch("modA/*", &name), nullptr);
}

TEST_F(ResManagerTest, ScriptFunctionsDriveTheManager) {
  put("modA/a.txt", "a");
  put("modB/b.txt", "b");
  corvex::test::ConsoleCapture capture;
  Con::executefGlobal(2, "setModPaths", "modA;;modB");
  EXPECT_STREQ(Con::executefGlobal(1, "getModPaths"), "modA;modB");
  EXPECT_STREQ(Con::executefGlobal(1, "isUsingVFS"), "0");
  rm->registerExtension(".txt", createText);
  // The unlock gives back load's lock at once, so the instance is merely cached: it survives until
  // purgeResources and the count goes from 1 to 0.
  rm->unlock(rm->load("modA/a.txt"));
  EXPECT_EQ(TextRes::live, 1);
  Con::executefGlobal(1, "purgeResources");
  EXPECT_EQ(TextRes::live, 0);
  // The pattern is matched against the full path, so the leading star has to cover the root
  // folder. Adding the path again rescans it and brings the file back.
  Con::executefGlobal(2, "removeResPath", "*/modB/*");
  const char* name = nullptr;
  EXPECT_EQ(rm->findMatch("modB/*", &name), nullptr);
  EXPECT_NE(rm->findMatch("modA/*", &name), nullptr);
  Con::executefGlobal(2, "addResPath", "modB");
  EXPECT_NE(rm->findMatch("modB/*", &name), nullptr);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(ResManagerTest, CreateFunctionsAreChosenByExtension) {
  // The part from the last dot on is what gets registered, so a whole file name will do and gives
  // the table entry of ".txt".
  EXPECT_EQ(rm->registerExtension("images/foo.TXT", createText), StringTable->insert(".txt"));
  rm->registerExtension(".png", createOther);
  struct Case {
    const char* name;
    RESOURCE_CREATE_FN fn;
  } cases[] = {
      {"a.txt", createText},  {"A.TXT", createText}, {"a.tar.png", createOther}, {"a.PnG", createOther},
      {"a.bmp", nullptr},     {"noext", nullptr},    {"", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(rm->getCreateFunction(c.name), c.fn) << c.name;
  // The newest registration wins.
  rm->registerExtension("png", createNothing);
  // Registering "png" without its dot does not touch ".png" files, so the earlier function still
  // applies.
  EXPECT_EQ(rm->getCreateFunction("a.png"), createOther);
  rm->registerExtension(".png", createNothing);
  EXPECT_EQ(rm->getCreateFunction("a.png"), createNothing);

  put("a.txt", "hello");
  put("b.bin", "??");
  put("c.png", "..");
  Resource<TextRes> text = rm->load("a.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text, "hello");
  EXPECT_EQ(text->mSourceResource, text.getObject());

  corvex::test::ConsoleCapture capture;
  // Two ways to fail: ".bin" has no create function, which prints the one expected message, while
  // the function for ".png" returns null without one. In both cases load() must give its lock
  // back, or the object would stay locked with nothing in it.
  for (const char* path : {"b.bin", "c.png"}) {
    EXPECT_EQ(rm->load(path), nullptr) << path;
    EXPECT_EQ(rm->find(path)->lockCount, 0) << path;
  }
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"2 ResourceObject::construct: NULL resource create function for 'b.bin'."});
}

// Follows one object through its states: locked twice, locked once, cached in the purge list, and
// emptied by purge(). Only the drop to zero locks puts it in the purge list, which is why the
// first purge leaves the instance alone.
TEST_F(ResManagerTest, LocksKeepInstancesAndPurgeDropsTheUnlocked) {
  rm->registerExtension(".txt", createText);
  put("a.txt", "a");
  ResourceObject* obj = rm->load("a.txt");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(rm->load("a.txt"), obj);
  EXPECT_EQ(obj->lockCount, 2);
  rm->unlock(obj);
  EXPECT_FALSE(obj->isInPurgeList());
  rm->purge();
  EXPECT_EQ(TextRes::live, 1);
  rm->unlock(obj);
  EXPECT_TRUE(obj->isInPurgeList());
  EXPECT_NE(obj->mInstance, nullptr);  // still cached
  ResourceInstance* cached = obj->mInstance;
  // The same instance pointer shows that the cached instance was taken back out of the purge list
  // and not built again from the file.
  EXPECT_EQ(rm->load("a.txt")->mInstance, cached);
  rm->unlock(obj);
  rm->purge();
  EXPECT_EQ(TextRes::live, 0);
  EXPECT_EQ(obj->mInstance, nullptr);
  EXPECT_EQ(rm->find("a.txt"), obj);  // the object stays known

  {
    corvex::test::ConsoleCapture capture;
    rm->unlock(obj);  // not locked: refused, not negative
    EXPECT_EQ(obj->lockCount, 0);
    EXPECT_EQ(capture.lines().size(), 1u);
  }

  // Handles share one lock per copy.
  {
    Resource<TextRes> h1("a.txt");
    Resource<TextRes> h2 = h1;
    // The copy adds a lock, overwriting h1 with an empty handle releases one, and leaving the
    // scope releases the last: 2, 1, 0.
    EXPECT_EQ(obj->lockCount, 2);
    h1 = Resource<TextRes>();
    EXPECT_EQ(obj->lockCount, 1);
    EXPECT_EQ(h2->text, "a");
  }
  EXPECT_EQ(obj->lockCount, 0);
  EXPECT_TRUE(obj->isInPurgeList());

  // Instances made in memory: unlocked ones go with their object at purge.
  EXPECT_TRUE(rm->add("mem/x.txt", new TextRes("x")));
  EXPECT_TRUE(rm->add("mem/held.txt", new TextRes("held"), true));
  ResourceObject* held = rm->find("mem/held.txt");
  ASSERT_NE(rm->find("mem/x.txt"), nullptr);
  EXPECT_EQ(static_cast<TextRes*>(rm->find("mem/x.txt")->mInstance)->text, "x");
  rm->purge();
  EXPECT_EQ(rm->find("mem/x.txt"), nullptr);
  EXPECT_EQ(rm->find("mem/held.txt"), held);
  EXPECT_EQ(static_cast<TextRes*>(held->mInstance)->text, "held");
}

// Keys ignore letter case here as well. When add() refuses, the instance still belongs to the
// caller, who must delete it; after a success the manager owns it.
TEST_F(ResManagerTest, AddRefusesAKeyThatAlreadyHasAnInstance) {
  auto* first = new TextRes("1");
  ASSERT_TRUE(rm->add("mem/x.txt", first, true));
  auto* second = new TextRes("2");
  EXPECT_FALSE(rm->add("MEM/X.TXT", second));
  delete second;
  EXPECT_EQ(rm->find("mem/x.txt")->mInstance, first);
}

// A ".dts" file gets its checksum on a plain load; a ".txt" file keeps 0xFFFFFFFF, the start value
// of the calculation, until a checksum is asked for.
TEST_F(ResManagerTest, ChecksumsCoverTheWholeFile) {
  rm->registerExtension(".dts", createText);
  rm->registerExtension(".txt", createText);
  std::string bytes(20000, 'q');
  bytes[7] = 'x';
  put("shape.dts", bytes);
  put("plain.txt", bytes);
  U32 expected = calculateCRC(bytes.data(), U32(bytes.size()), 0xFFFFFFFF);
  ResourceObject* shape = rm->load("shape.dts");
  EXPECT_EQ(shape->crc, expected);
  ResourceObject* plain = rm->load("plain.txt");
  EXPECT_EQ(plain->crc, 0xFFFFFFFFu);
  rm->unlock(plain);
  // An unlocked instance is rebuilt when a checksum is asked.
  EXPECT_EQ(rm->load("plain.txt", true), plain);
  EXPECT_EQ(plain->crc, expected);
  EXPECT_NE(plain->mInstance, nullptr);
  U32 crc = 0;
  // getCrc() drops the instance it finds, as the null check below shows, so it refuses while
  // someone holds a lock and might be using that instance.
  EXPECT_FALSE(rm->getCrc("plain.txt", crc));  // locked
  rm->unlock(plain);
  ASSERT_TRUE(rm->getCrc("plain.txt", crc));
  EXPECT_EQ(crc, expected);
  EXPECT_EQ(plain->mInstance, nullptr);
  EXPECT_FALSE(rm->getCrc("missing.txt", crc));
  rm->unlock(shape);
}

// With no list set, writing is allowed everywhere. Once there is a list, a name is normalised
// first and its folder then compared with the entries: "b/sub/../x.txt" becomes "b/x.txt" and
// passes, "b/../c/x.txt" becomes "c/x.txt" and fails. The user data folder is allowed without
// being listed.
TEST_F(ResManagerTest, WriteableNamesCompareWholeNormalisedFolders) {
  put("b/keep.txt", "");
  EXPECT_TRUE(rm->isValidWriteFileName("anything/at/all"));  // empty list
  rm->setWriteablePath("a/;b/;");
  std::string prefs = getPrefsPath();
  std::string userData = Platform::getUserDataDirectory();
  struct Case {
    std::string path;
    bool ok;
  } cases[] = {
      {"b/x.txt", true},
      {"a/deep/x.txt", true},
      {"B/X.TXT", true},
      {"./b/x.txt", true},
      {"b/sub/../x.txt", true},
      {"c/x.txt", false},
      {"b/README", false},
      {"b/../c/x.txt", false},
      {"b/../../x.txt", false},
      {"b/../../../../../../../../../../../../etc/passwd.txt", false},
      {"bx/y.txt", false},
      {"/etc/x.conf", false},
      {root + "/b/x.txt", true},
      {prefs + "/prefs.cs", true},
      {prefs + "/../../x.cs", true},  // still under the user data folder
      {userData + "/other/x.cs", true},
      {userData + "/../x.cs", false},
      {std::string(2000, 'b') + "/x.txt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(rm->isValidWriteFileName(c.path.c_str()), c.ok) << c.path;

  // A folder named without its slash does not cover its look-alikes.
  rm->setWriteablePath("b");
  EXPECT_TRUE(rm->isValidWriteFileName("b/x.txt"));
  EXPECT_FALSE(rm->isValidWriteFileName("bx/y.txt"));
  // Two dots count as a step up only when they are a whole path component; "b.." is simply another
  // folder name, and it is not on the list.
  EXPECT_FALSE(rm->isValidWriteFileName("b../x.txt"));

  // An over-long list keeps its whole entries only and stays restrictive.
  corvex::test::ConsoleCapture capture;
  rm->setWriteablePath(("b;" + std::string(1100, 'c')).c_str());
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_TRUE(rm->isValidWriteFileName("b/x.txt"));
  EXPECT_FALSE(rm->isValidWriteFileName("c/x.txt"));
  // Here the sole entry is too long and is dropped. The result must not count as an empty list,
  // since that would allow writing everywhere.
  rm->setWriteablePath(std::string(1100, 'c').c_str());
  EXPECT_FALSE(rm->isValidWriteFileName("c/x.txt"));
}

// The refused names have no folder, climb above the root, or are too long. The accepted one names
// two folders that do not exist yet, and the file can be found afterwards without a scan.
TEST_F(ResManagerTest, WritingCreatesFoldersAndMakesTheFileKnown) {
  FileStream out;
  EXPECT_FALSE(rm->openFileForWrite(out, "bare.txt"));
  EXPECT_FALSE(rm->openFileForWrite(out, "../../../../../../../../../../../../../x/y.txt"));
  EXPECT_FALSE(rm->openFileForWrite(out, (std::string(1100, 'd') + "/x.txt").c_str()));
  ASSERT_TRUE(rm->openFileForWrite(out, "saves/slot1/game.sav"));
  out.write(4, "save");
  out.close();
  EXPECT_EQ(corvex::test::readFile(root + "/saves/slot1/game.sav"), "save");
  ResourceObject* obj = rm->find("saves/slot1/game.sav");
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(obj->flags, U32(ResourceObject::File));
  EXPECT_EQ(open("saves/slot1/game.sav"), "save");
  EXPECT_EQ(obj->fileSize, 4u);
}

// The scan records the file and the test then deletes it, so the object outlives its file. Opening
// and loading have to notice this, and the failed load must leave no lock behind.
TEST_F(ResManagerTest, BadPathsAndVanishedFilesGiveNothing) {
  rm->registerExtension(".txt", createText);
  put("data/gone.txt", "x");
  rm->addPath("data");
  fs::remove(root + "/data/gone.txt");
  EXPECT_EQ(rm->openStream("data/gone.txt"), nullptr);
  EXPECT_EQ(rm->load("data/gone.txt"), nullptr);
  EXPECT_EQ(rm->find("data/gone.txt")->lockCount, 0);

  corvex::test::ConsoleCapture capture;
  std::string longPath = std::string(3000, 'x') + "/a.txt";
  EXPECT_EQ(rm->find(longPath.c_str()), nullptr);
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(rm->find(nullptr), nullptr);
  // A path that ends in a slash has no file name, so there is nothing to look up.
  EXPECT_EQ(rm->find("data/"), nullptr);
  EXPECT_EQ(rm->find("../../../../../../../../../../../../../../../../etc/passwd/"), nullptr);
  rm->addPath("nothere");
  rm->addPath(longPath.c_str());
  EXPECT_EQ(rm->load("nothere/a.txt"), nullptr);
}

// A walk keeps a resource between calls: it must learn when that resource
// was freed, even when a new one has taken its address.
TEST_F(ResManagerTest, AFreedResourceIsToldFromOneThatTookItsPlace) {
  put("data/a.txt", "a");
  put("data/b.txt", "b");
  rm->addPath("data");
  ResourceObject* a = rm->find("data/a.txt");
  ASSERT_NE(a, nullptr);
  U64 serial = a->serial, generation = rm->getFreeGeneration();
  EXPECT_TRUE(rm->isStillKnown(a, serial, generation));
  rm->removePath("*/data/b.txt");
  EXPECT_TRUE(rm->isStillKnown(a, serial, generation));
  // Freeing b is no reason to give up on a. The caller's generation has to agree with the
  // manager's current one after the check.
  EXPECT_EQ(generation, rm->getFreeGeneration());
  rm->removePath("*/data/a.txt");
  // From here on a may point to freed memory, so the test passes it on as a value and does not
  // read through it.
  EXPECT_FALSE(rm->isStillKnown(a, serial, generation));
  // Whatever address the next object gets, the serial differs.
  ResourceObject* again = rm->find("data/a.txt");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->serial, serial);
  // The new object is known to the manager, but the old serial does not belong to it, so a walk
  // that remembered the old one is told to stop.
  EXPECT_FALSE(rm->isStillKnown(again, serial, generation));
  EXPECT_FALSE(rm->isStillKnown(nullptr, 0, generation));
}

TEST_F(ResManagerTest, MissingFilesAreRecordedOnceAskedFor) {
  // Logging is still off, so this miss is not recorded.
  rm->find("a.txt");
  Vector<char*> list;
  EXPECT_FALSE(rm->getMissingFileList(list));
  rm->setMissingFileLogging(true);
  rm->find("a.txt");
  rm->find("b.txt");
  // The list already holds "a.txt", so the call adds just "b.txt" and no duplicate. The entry is
  // made with strdup because the strings are later released with free(), those added by the
  // manager included.
  list.push_back(strdup("a.txt"));
  ASSERT_TRUE(rm->getMissingFileList(list));
  std::vector<std::string> names;
  for (char* p : list) names.push_back(p);
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(rm->getMissingFileList(list));
  for (char* p : list) free(p);
  rm->find("c.txt");
  // Switching logging off also discards the miss of "c.txt" that was still waiting to be fetched.
  rm->setMissingFileLogging(false);
  Vector<char*> empty;
  EXPECT_FALSE(rm->getMissingFileList(empty));
}

TEST_F(ResManagerTest, ClosingAFilterChainLeavesTheInnermostStream) {
  char bytes[16] = "0123456789abcde";
  MemStream base(16, bytes);
  auto* inner = new ResizeFilterStream;
  inner->attachStream(&base);
  // The inner window starts at 2 and shows "23456789ab"; the outer one starts at 1 within that and
  // is 4 long, which gives "3456".
  inner->setStreamOffset(2, 10);
  auto* outer = new ResizeFilterStream;
  outer->attachStream(inner);
  outer->setStreamOffset(1, 4);
  char got[5] = {};
  ASSERT_TRUE(outer->read(4, got));
  EXPECT_STREQ(got, "3456");
  // The filters are made with new because closeStream() deletes them. It must stop at the base
  // stream, which lives on the stack here.
  rm->closeStream(outer);  // frees both filters; base stays ours
  EXPECT_EQ(base.getStreamSize(), 16u);
  rm->closeStream(nullptr);
}

TEST_F(ResManagerTest, FindMatchesFillsTheListWithFullPaths) {
  put("fonts/a.uft", "");
  put("fonts/b.uft", "");
  put("fonts/c.txt", "");
  rm->addPath("fonts");
  WildcardMatchList list("*.uft", 10);
  EXPECT_EQ(rm->findMatches(&list), 2);
  std::vector<std::string> got(list.getMatches().begin(), list.getMatches().end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{root + "/fonts/a.uft", root + "/fonts/b.uft"}));
  // The list's maximum ends the search: two files match, but one is taken and counted.
  WildcardMatchList one("*.uft", 1);
  EXPECT_EQ(rm->findMatches(&one), 1);
}

}  // namespace

namespace {

TEST_F(ResManagerTest, ScansSkipTheExcludedFoldersOfThePreference) {
  put("data/a.txt", "");
  put("data/.svn/b.txt", "");
  put("data/build/c.txt", "");
  corvex::test::ConsoleCapture capture;  // the console holds the preference
  EXPECT_STREQ(Con::getVariable("$Pref::ResourceManager::excludedDirectories"), ".svn;CVS");
  // The new value replaces the default list: "Build" excludes the folder "build" whatever its
  // letter case, the empty entry is skipped, and ".svn" is scanned because it is no longer named.
  Con::setVariable("$Pref::ResourceManager::excludedDirectories", "Build;;CVS");
  rm->addPath("data");
  std::vector<std::string> found;
  const char* name = nullptr;
  for (ResourceObject* o = rm->findMatch("data/*", &name); o; o = rm->findMatch("data/*", &name, o))
    found.push_back(name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"data/.svn/b.txt", "data/a.txt"}));
  EXPECT_FALSE(Platform::isExcludedDirectory("build"));  // cleared after the scan
}

TEST_F(ResManagerTest, EchoReportsEveryOpenedFile) {
  put("data/a.txt", "a");
  corvex::test::ConsoleCapture capture;
  open("data/a.txt");
  rm->setFileNameEcho(true);
  // Of the three opens, this one alone happens with the echo on. The line shows the full path in
  // the disk's spelling, not the capitals of the request.
  open("DATA/A.TXT");
  rm->setFileNameEcho(false);
  open("data/a.txt");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"0 FILE ACCESS: " + root + "/data/a.txt"});
}

}  // namespace
