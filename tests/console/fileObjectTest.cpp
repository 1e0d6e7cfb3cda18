// Script file and stream objects over a small folder made for each test.
#include <gtest/gtest.h>

#include <optional>

#include "console/fileObject.h"
#include "console/scriptPath.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "platform/platformFile.h"
#include "gameFolderTestUtil.h"
#include "simTestUtil.h"
#include "testUtil.h"

namespace corvex::test {

// Each test gets a fresh folder holding game/lines.txt, mounted through the resource manager.
// mFolder is optional so that SetUp can build it after the simulation starts and TearDown can
// destroy it before the simulation ends.
class FileObjectTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    mFolder.emplace("fileobject");
    mRoot = mFolder->root();
    Platform::createPath((mRoot + "/game/").c_str());
    // Holds all three line ends, CR LF, lone CR and lone LF, and a last line without any. It is
    // written before mount(), which is meant to run once the files exist.
    writeFile(mRoot + "/game/lines.txt", "a\r\nb\rc\nd");
    mFolder->mount();
  }
  void TearDown() override {
    mFolder.reset();
    SimTest::TearDown();
  }
  // A registered object owned by the root group, so the simulation frees it.
  template <typename T>
  T* owned() {
    T* obj = make<T>();
    Sim::getRootGroup()->addObject(obj);
    return obj;
  }
  std::optional<GameFolder> mFolder;
  std::string mRoot;
};

TEST_F(FileObjectTest, ReadsLinesWithEveryLineEnd) {
  FileObject* f = owned<FileObject>();
  EXPECT_EQ(call(f, "isEOF"), "1");  // nothing loaded
  EXPECT_EQ(call(f, "readLine"), "");
  ASSERT_EQ(call(f, "openForRead", "game/lines.txt"), "1");
  EXPECT_EQ(call(f, "peekLine"), "a");
  EXPECT_EQ(call(f, "peekLine"), "a");
  std::vector<std::string> got;
  while (call(f, "isEOF") == "0") got.push_back(call(f, "readLine"));
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(call(f, "peekLine"), "");
  EXPECT_EQ(call(f, "openForRead", "game/missing.txt"), "0");
  EXPECT_EQ(call(f, "isEOF"), "1");
}

TEST_F(FileObjectTest, WritesIntoThePreferencesFolderAndReadsThatCopyBack) {
  FileObject* f = owned<FileObject>();
  ASSERT_EQ(call(f, "openForWrite", "game/lines.txt"), "1");
  call(f, "writeLine", "one");
  call(f, "close");
  ASSERT_EQ(call(f, "openForAppend", "game/lines.txt"), "1");
  call(f, "writeLine", "two");
  call(f, "close");
  std::string prefs = getPrefsPath("game/lines.txt");
  // Append kept "one", and writeLine ended both lines with CR LF.
  EXPECT_EQ(readFile(prefs), "one\r\ntwo\r\n");
  EXPECT_EQ(readFile(mRoot + "/game/lines.txt"), "a\r\nb\rc\nd");  // the shipped file is untouched

  // The same script path now leads to the preferences copy: the first line is "one", not the "a"
  // of the shipped file.
  ASSERT_EQ(call(f, "openForRead", "game/lines.txt"), "1");
  EXPECT_EQ(call(f, "readLine"), "one");
  EXPECT_EQ(call(f, "readLine"), "two");
  EXPECT_EQ(call(f, "openForWrite", ""), "0");
}

TEST_F(FileObjectTest, WritesOnlyWhereTheResourceManagerAllows) {
  ResourceManager->setWriteablePath((mRoot + "/allowed").c_str());
  FileObject* f = owned<FileObject>();
  // From game, the first .. reaches the root and the second would leave it.
  EXPECT_EQ(call(f, "openForWrite", "game/../../x.txt"), "0");  // stays inside the preferences folder
  FileStreamObject* s = owned<FileStreamObject>();
  EXPECT_EQ(call(s, "open", (mRoot + "/game/x.txt").c_str(), "write"), "0");
  EXPECT_FALSE(Platform::isFile((mRoot + "/game/x.txt").c_str()));
  EXPECT_EQ(call(s, "open", (mRoot + "/allowed/x.txt").c_str(), "write"), "0");  // no folders are made
  Platform::createPath((mRoot + "/allowed/").c_str());
  // Same path and mode as the refused call above; only the folder is new.
  EXPECT_EQ(call(s, "open", (mRoot + "/allowed/x.txt").c_str(), "write"), "1");
}

TEST_F(FileObjectTest, StreamObjectNeedsAnAttachedStream) {
  // Made with plain new, not owned(), because registration is meant to fail and the root group
  // never gets the object; the test deletes it itself.
  StreamObject* s = new StreamObject;
  EXPECT_FALSE(s->registerObject());
  EXPECT_EQ(linesWith("StreamObject::onAdd - StreamObject can not be instantiated from script.").size(), 1u);
  delete s;
  // A file stream object registers fine but has no stream until opened.
  FileStreamObject* fs = owned<FileStreamObject>();
  for (const char* m : {"getStatus", "readLine", "readString", "readSTString"}) EXPECT_EQ(call(fs, m), "") << m;
  // isEOS answers 0 without a stream, unlike FileObject's isEOF, which answers 1 with nothing
  // loaded.
  for (const char* m : {"getPosition", "getStreamSize", "isEOS"}) EXPECT_EQ(call(fs, m), "0") << m;
  EXPECT_EQ(call(fs, "setPosition", "3"), "0");
}

TEST_F(FileObjectTest, FileStreamObjectModesAndStreamMethods) {
  FileStreamObject* fs = owned<FileStreamObject>();
  std::string path = mRoot + "/game/data.bin";
  EXPECT_EQ(call(fs, "open", path.c_str(), "append"), "0");
  EXPECT_EQ(linesWith("FileStreamObject::open - Mode must be one of Read, Write, ReadWrite or WriteAppend.").size(), 1u);
  ASSERT_EQ(call(fs, "open", path.c_str(), "rEaDwRiTe"), "1");
  EXPECT_EQ(call(fs, "getStatus"), "Ok");
  call(fs, "writeString", "hello");
  call(fs, "writeString", "truncated text", "4");
  call(fs, "writeLongString", "100", "long");
  call(fs, "writeLine", "line");
  // "hello" takes 6 bytes, one more than its text; the string cut to 4 characters takes 5; the
  // long string takes 4 bytes more than its text, 8; the line takes 4 plus CR LF, 6. That makes
  // 25.
  EXPECT_EQ(call(fs, "getStreamSize"), std::to_string(6 + 5 + 8 + 6));
  EXPECT_EQ(call(fs, "setPosition", "0"), "1");
  // The reads repeat the order of the writes. readSTString reads back what writeString wrote, so
  // the two must agree on the format.
  EXPECT_EQ(call(fs, "readString"), "hello");
  EXPECT_EQ(call(fs, "readSTString"), "trun");
  EXPECT_EQ(call(fs, "readLongString", "100"), "long");
  EXPECT_EQ(call(fs, "readLine"), "line");
  // All 25 bytes are used up, so this read runs into the end and the status becomes EOS.
  call(fs, "readLine");
  EXPECT_EQ(call(fs, "isEOS"), "1");
  EXPECT_EQ(call(fs, "getStatus"), "EOS");
  call(fs, "close");
  EXPECT_EQ(call(fs, "getStatus"), "");

  // copyFrom takes the rest of another stream object's stream.
  FileStreamObject* src = owned<FileStreamObject>();
  ASSERT_EQ(call(src, "open", path.c_str(), "READ"), "1");
  // Skips the 6 bytes of "hello", which leaves copyFrom 19 of the 25 bytes to take.
  call(src, "setPosition", "6");
  std::string copy = mRoot + "/game/copy.bin";
  ASSERT_EQ(call(fs, "open", copy.c_str(), "Write"), "1");
  EXPECT_EQ(call(fs, "copyFrom", std::to_string(src->getId()).c_str()), "1");
  EXPECT_EQ(call(fs, "copyFrom", "noSuchObject"), "0");
  call(fs, "close");
  EXPECT_EQ(readFile(copy), readFile(path).substr(6));
}

}  // namespace corvex::test
