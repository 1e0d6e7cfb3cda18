// File-system script functions on a small folder tree made for each test.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scriptPath.h"
#include "consoleTestUtil.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "gameFolderTestUtil.h"
#include "stdlibTestUtil.h"
#include "testUtil.h"

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;

// Gives each test a fresh folder tree under mRoot, with paths in the tests written relative to it.
class FileFunctions : public testing::Test {
 protected:
  void SetUp() override {
    mFolder.emplace("stdlibfiles");
    mRoot = mFolder->root();
    Platform::createPath((mRoot + "/game/sub/").c_str());
    Platform::createPath((mRoot + "/other/").c_str());
    write("game/a.cs", "echo(\"a\");\n");
    write("game/b.cs", "");
    write("game/sub/c.cs", std::string(70000, 'c'));  // longer than one read
    write("game/x.txt", "text");
    write("other/d.cs", "d");
    // Mounted last, once the whole tree is on disk; the searches and counts below expect exactly
    // these files.
    mFolder->mount();
  }
  void TearDown() override { mFolder.reset(); }
  void write(const std::string& rel, const std::string& bytes) { corvex::test::writeFile(mRoot + "/" + rel, bytes); }
  std::string path(const std::string& rel) const { return mRoot + "/" + rel; }

  // Optional, so that the folder can be set up in SetUp and given up in TearDown and not just with
  // the fixture object.
  std::optional<corvex::test::GameFolder> mFolder;
  std::string mRoot;
  ConsoleCapture mCapture;
};

// Runs a whole search through a pair of functions: the first call starts it, the next calls
// continue it, and empty text ends it. The result is sorted, so the tests do not depend on the
// order in which files are found.
std::vector<std::string> searchAll(const char* first, const char* next, const std::string& pattern) {
  std::vector<std::string> found;
  for (std::string f = callGlobal({first, pattern}); !f.empty(); f = callGlobal({next, pattern})) {
    found.push_back(f);
    // Keeps a search that does not end from hanging the test; the oversized list then fails the
    // comparison.
    if (found.size() > 100) break;
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(FileFunctions, SearchFindsEveryMatchOnce) {
  using V = std::vector<std::string>;
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "game/*.cs"), (V{"game/a.cs", "game/b.cs", "game/sub/c.cs"}));
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "GAME/*.CS"), (V{"game/a.cs", "game/b.cs", "game/sub/c.cs"}));
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "*.txt"), (V{"game/x.txt"}));
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "none/*"), V{});
  // A tab separates the patterns, and the matches of both come back as one search.
  EXPECT_EQ(searchAll("findFirstFileMultiExpr", "findNextFileMultiExpr", "*.txt\tother/*"),
            (V{"game/x.txt", "other/d.cs"}));
  EXPECT_EQ(callGlobal({"findNextFile", "*"}), "");  // the search has ended

  EXPECT_EQ(callGlobal({"getFileCount", "game/*.cs"}), "3");
  EXPECT_EQ(callGlobal({"getFileCount", "*.png"}), "0");
  // The empty pattern between the two tabs adds nothing: one .txt file and one file in other/ make
  // 2.
  EXPECT_EQ(callGlobal({"getFileCountMultiExpr", "*.txt\t\tother/*"}), "2");

  // Relative to the running script; the count takes the pattern as given.
  corvex::test::RunningBlock block("game/sub/main.cs");
  // With game/sub/main.cs as the running script, "./" stands for game/sub/ and "~/" for game/. The
  // count further down does not expand "./", so it finds nothing.
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "./*.cs"), (V{"game/sub/c.cs"}));
  EXPECT_EQ(searchAll("findFirstFile", "findNextFile", "~/*.txt"), (V{"game/x.txt"}));
  EXPECT_EQ(callGlobal({"getFileCount", "./*.cs"}), "0");
}

TEST_F(FileFunctions, CrcMatchesZlib) {
  for (const char* rel : {"game/a.cs", "game/b.cs", "game/sub/c.cs"}) {
    SCOPED_TRACE(rel);
    std::string out;
    // Python's zlib serves as an independent reference, so python3 must be available where the
    // test runs.
    ASSERT_EQ(corvex::test::runCommand("python3 -c 'import sys, zlib; print(zlib.crc32(open(sys.argv[1], \"rb\").read()))' " +
                                           path(rel),
                                       &out),
              0);
    // zlib inverts at the end; the engine's sum does not.
    U32 expected = U32(std::stoul(out)) ^ 0xFFFFFFFFu;
    // The sum is printed as a signed number. For the empty game/b.cs zlib gives 0, which inverts
    // to 0xFFFFFFFF and prints as -1, the same text a missing file or a folder gives below.
    EXPECT_EQ(callGlobal({"getFileCRC", rel}), std::to_string(S32(expected)));
  }
  EXPECT_EQ(callGlobal({"getFileCRC", "game/missing.cs"}), "-1");
  EXPECT_EQ(callGlobal({"getFileCRC", "game"}), "-1");
}

TEST_F(FileFunctions, QueriesOfFilesAndFolders) {
  EXPECT_EQ(callGlobal({"isFile", "game/a.cs"}), "1");
  EXPECT_EQ(callGlobal({"isFile", path("game/a.cs")}), "1");
  EXPECT_EQ(callGlobal({"isFile", "game/missing.cs"}), "0");
  EXPECT_EQ(callGlobal({"isFile", "game"}), "0");
  EXPECT_EQ(callGlobal({"fileSize", "game/sub/c.cs"}), "70000");
  EXPECT_EQ(callGlobal({"fileSize", "game/missing.cs"}), "-1");
  EXPECT_EQ(callGlobal({"isDirectory", path("game/sub")}), "1");
  EXPECT_EQ(callGlobal({"isDirectory", path("game/a.cs")}), "0");

  // A copy in the preferences folder counts as present.
  std::string prefs = getPrefsPath("game/saved.txt");
  // createPath gets the full file name and makes the folders up to the last slash, which is why
  // the folder paths in SetUp end in one.
  Platform::createPath(prefs.c_str());
  corvex::test::writeFile(prefs, "saved");
  EXPECT_EQ(callGlobal({"isFile", "game/saved.txt"}), "1");

  // Lists the direct subfolders by name, separated by a tab: game/sub and the files do not appear.
  EXPECT_EQ(callGlobal({"getDirectoryList", mRoot}), "game\tother");
  EXPECT_EQ(callGlobal({"getDirectoryList", mRoot + "/game", "1"}), "sub");
  EXPECT_EQ(callGlobal({"getDirectoryList", mRoot + "/nothing"}), "");
}

TEST_F(FileFunctions, WritesStayInsideTheGameAndUserFolders) {
  EXPECT_EQ(callGlobal({"isWriteableFileName", "game/new.txt"}), "1");
  EXPECT_EQ(callGlobal({"isWriteableFileName", "../../etc/passwd"}), "0");

  std::string outside = corvex::test::makeTempDir("stdliboutside");
  corvex::test::writeFile(outside + "/keep.txt", "keep");
  char rel[1024];
  // Expresses the outside file relative to the main folder and keeps a copy. Put behind
  // "game/../", which cancels itself out, it names the same file by climbing out of the game
  // folder.
  snprintf(rel, sizeof rel, "%s", Platform::makeRelativePathName((outside + "/keep.txt").c_str(), mRoot.c_str()));
  mCapture.clear();
  EXPECT_EQ(callGlobal({"fileDelete", outside + "/keep.txt"}), "0");
  EXPECT_EQ(callGlobal({"fileDelete", std::string("game/../") + rel}), "0");
  // Neither the full path nor the climbing one may have touched the file.
  EXPECT_EQ(corvex::test::readFile(outside + "/keep.txt"), "keep");
  auto lines = mCapture.lines();
  // One message for each refused delete. This has to be an ASSERT, since the next line reads
  // lines[0].
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "2 fileDelete - not allowed to delete " + outside + "/keep.txt");
  corvex::test::removeTree(outside);

  // Inside the main folder a file goes, and is no longer found; a missing
  // one reports false.
  EXPECT_EQ(callGlobal({"isFile", "game/x.txt"}), "1");
  EXPECT_EQ(callGlobal({"fileDelete", "game/x.txt"}), "1");
  EXPECT_FALSE(Platform::isFile(path("game/x.txt").c_str()));
  // The file must be gone from the lookup and the count as well as from the disk; an entry left
  // behind would still answer "1".
  EXPECT_EQ(callGlobal({"isFile", "game/x.txt"}), "0");
  EXPECT_EQ(callGlobal({"getFileCount", "*.txt"}), "0");
  EXPECT_EQ(callGlobal({"fileDelete", "game/x.txt"}), "0");
}

// Works on text alone, so it needs no folder tree. Backslashes count as separators and come out as
// slashes. The extension starts at the last dot of the whole path, so "dir.v2/file" gives
// ".v2/file", while fileBase looks at the name only and gives "file". A path without a folder
// part, or with just a leading slash, has an empty filePath.
TEST(FilePathParts, TakeTheRightPiece) {
  ConsoleCapture capture;
  struct Case {
    const char* fn;
    const char* path;
    const char* expected;
  } cases[] = {
      {"fileBase", "a\\b.c\\file.tar.gz", "file.tar"},
      {"fileExt", "a\\b.c\\file.tar.gz", ".gz"},
      {"fileExt", "dir.v2/file", ".v2/file"},
      {"fileExt", "noext", ""},
      {"fileBase", "dir.v2/file", "file"},
      {"fileName", "a\\b.c\\file.tar.gz", "file.tar.gz"},
      {"fileName", "plain", "plain"},
      {"filePath", "a\\b.c\\file.tar.gz", "a/b.c"},
      {"filePath", "plain", ""},
      {"filePath", "/top", ""},
  };
  for (const Case& c : cases) {
    // Names the function and the path on failure, since the table repeats the same paths for
    // several functions.
    SCOPED_TRACE(std::string(c.fn) + " " + c.path);
    EXPECT_EQ(callGlobal({c.fn, c.path}), c.expected);
  }
}

}  // namespace
