/*
 * Runs the file layer against a real file system and holds its answers against what find, diff,
 * date and getconf report. Tests on the fixture work in a temporary folder made for each of them,
 * and several fill it with the same tree of awkward entries before they scan or copy it. The path
 * tests at the end need no such folder; they compare text, or change process-wide state such as
 * the environment and the working directory. Excluded folder names come from built-in defaults
 * while the console is down and from a variable once it runs, so tests that start the console shut
 * it down again.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "platform/platformFileReplace.h"
#include "testUtil.h"

using corvex::test::readFile;
using corvex::test::runCommand;
using corvex::test::writeFile;

namespace {
// Gives each test a private folder and brings the process back to its old working directory,
// because the working directory is shared by all tests in the program and one of them moves into
// its folder.
class PlatformFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = corvex::test::makeTempDir("files");
    ASSERT_FALSE(mDir.empty());
    char cwd[4096];
    // Saved before the test body runs, since FileListingMatchesFind changes into mDir to try
    // relative paths.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    mOldCwd = cwd;
  }
  void TearDown() override {
    // Has to come before the removal: a later test would otherwise start in a working directory
    // that no longer exists.
    ASSERT_EQ(chdir(mOldCwd.c_str()), 0);
    corvex::test::removeTree(mDir);
  }
  // Joins with a slash in every case, so path("") is mDir with a trailing slash.
  std::string path(const std::string& rel) const { return mDir + "/" + rel; }
  // The single quotes keep a name with spaces in one shell argument, so rel must not contain a
  // single quote itself. A failed ASSERT returns from this helper only; the calling test carries
  // on.
  void mkdirs(const std::string& rel) { ASSERT_EQ(runCommand("mkdir -p '" + path(rel) + "'"), 0); }

  // A tree with the things a start-up scan must survive: excluded folders,
  // a link loop, a link to a folder, a named pipe and a link to a file.
  void makeTree() {
    mkdirs("a/b/c");
    mkdirs("a/.svn");
    // The mixed case is deliberate input: this folder is skipped only if excluded names are
    // compared without regard to case.
    mkdirs("d/CvS/deep");
    mkdirs("empty");
    writeFile(path("top.txt"), "top");
    writeFile(path("a/one.cs"), "one");
    writeFile(path("a/b/two.png"), std::string(300, 'x'));
    // An empty file still has to be listed, with size 0.
    writeFile(path("a/b/c/three"), "");
    writeFile(path("a/.svn/hidden"), "no");
    writeFile(path("d/CvS/deep/hidden"), "no");
    writeFile(path("d/space name.txt"), "sp");
    // The target is relative to a, so the link leads back to mDir itself; a scan that followed it
    // would go round through a/loop/a/loop and so on.
    ASSERT_EQ(symlink("..", path("a/loop").c_str()), 0);
    // Following this one would end, but it would report the contents of a again under d/linkToA.
    ASSERT_EQ(symlink(path("a").c_str(), path("d/linkToA").c_str()), 0);
    ASSERT_EQ(symlink("../top.txt", path("d/linkToFile").c_str()), 0);
    ASSERT_EQ(mkfifo(path("a/pipe").c_str(), 0600), 0);
  }

  // A set drops order and repeats, which suits output from find, whose order is not sorted.
  // Callers that care about repeats must check them separately.
  static std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.insert(l);
    return out;
  }

  std::string mDir;
  std::string mOldCwd;
};
}  // namespace

// Reuses one File object for every mode, so anything left over from an earlier open would upset
// the next case. The content afterwards tells the modes apart: Write empties "hello" first and
// leaves "XY", while ReadWrite and WriteAppend replace its first two bytes and leave "XYllo".
TEST_F(PlatformFileTest, FileModesAndStatus) {
  const std::string p = path("f.bin");
  File f;
  EXPECT_EQ(f.getStatus(), File::Closed);
  // Closing a file that was never opened is harmless and reports the same status as a real close.
  EXPECT_EQ(f.close(), File::Closed);
  EXPECT_EQ(f.open(p.c_str(), File::Read), File::FileNotFound);
  EXPECT_FALSE(f.hasCapability(File::FileRead));

  struct Case {
    File::AccessMode mode;
    // Zero for an open that fails: such a File must offer neither reading nor writing.
    U32 caps;
    const char* before;  // nullptr: missing
    const char* after;   // after writing "XY" at 0 (when it may write)
    File::Status openStatus;
  };
  const Case cases[] = {
      {File::Read, File::FileRead, "hello", "hello", File::Ok},
      {File::Write, File::FileWrite, "hello", "XY", File::Ok},
      {File::Write, File::FileWrite, nullptr, "XY", File::Ok},
      {File::ReadWrite, File::FileRead | File::FileWrite, "hello", "XYllo", File::Ok},
      {File::ReadWrite, File::FileRead | File::FileWrite, nullptr, "XY", File::Ok},
      {File::WriteAppend, File::FileWrite, "hello", "XYllo", File::Ok},
      {File::WriteAppend, File::FileWrite, nullptr, "XY", File::Ok},
      {File::ReadWriteNew, File::FileRead | File::FileWrite, nullptr, "XY", File::Ok},
      {File::ReadWriteNew, 0, "hello", "hello", File::IOError},
  };
  for (const Case& c : cases) {
    ::unlink(p.c_str());
    if (c.before) writeFile(p, c.before);
    EXPECT_EQ(f.open(p.c_str(), c.mode), c.openStatus) << c.mode;
    EXPECT_EQ(f.hasCapability(File::FileRead), (c.caps & File::FileRead) != 0) << c.mode;
    EXPECT_EQ(f.hasCapability(File::FileWrite), (c.caps & File::FileWrite) != 0) << c.mode;
    if (c.openStatus == File::Ok) {
      // Holds for WriteAppend too, which is why its two bytes land on the "he" of "hello" rather
      // than after the "o".
      EXPECT_EQ(f.getPosition(), 0u);
      if (c.caps & File::FileWrite) {
        EXPECT_EQ(f.write(2, "XY"), File::Ok);
      }
    }
    // Also runs after a refused open, where close must still end in Closed so that the next case
    // can start.
    EXPECT_EQ(f.close(), File::Closed);
    // For the refused ReadWriteNew this proves that the existing file was neither emptied nor
    // changed.
    EXPECT_EQ(readFile(p), c.after) << c.mode;
  }
}

TEST_F(PlatformFileTest, FilePositionsAndEndOfFile) {
  const std::string p = path("ten.bin");
  writeFile(p, "0123456789");
  File f;
  ASSERT_EQ(f.open(p.c_str(), File::ReadWrite), File::Ok);
  EXPECT_EQ(f.getSize(), 10u);
  EXPECT_EQ(f.setPosition(4), File::Ok);
  // With false the offset counts from the current position: 4 + 2 gives 6, and the -1 below gives
  // 5.
  EXPECT_EQ(f.setPosition(2, false), File::Ok);
  EXPECT_EQ(f.getPosition(), 6u);
  EXPECT_EQ(f.setPosition(-1, false), File::Ok);
  EXPECT_EQ(f.getPosition(), 5u);

  char buf[16] = {};
  // No read below returns 99, so a count that was left unwritten would show.
  U32 got = 99;
  EXPECT_EQ(f.read(0, buf, &got), File::Ok);
  // Five bytes remain from position 5, so a request for eight delivers "56789" and reports the end
  // in the same call. The data is valid although the status is not Ok.
  EXPECT_EQ(f.read(8, buf, &got), File::EOS) << "short read";
  EXPECT_EQ(got, 5u);
  EXPECT_EQ(std::string(buf, 5), "56789");
  EXPECT_EQ(f.read(1, buf, &got), File::EOS) << "no reading in EOS";
  EXPECT_EQ(got, 0u);
  // The position is 10 after the short read, so the two bytes extend the file to 12.
  EXPECT_EQ(f.write(2, "ab"), File::Ok) << "writing in EOS is allowed";
  EXPECT_EQ(f.getSize(), 12u);

  // Standing exactly at the size already counts as the end; moving back to 0 clears that state.
  EXPECT_EQ(f.setPosition(12), File::EOS);
  EXPECT_EQ(f.setPosition(0), File::Ok);
  // A read that takes exactly the last byte is complete and stays Ok. EOS means that fewer bytes
  // came than were asked for.
  EXPECT_EQ(f.read(12, buf, &got), File::Ok);
  EXPECT_EQ(std::string(buf, 12), "0123456789ab");
  // The position is 12, so the move would lead to -88. Unlike EOS, this status blocks later calls
  // until setStatus resets it, as the next lines show.
  EXPECT_EQ(f.setPosition(-100, false), File::UnknownError);
  EXPECT_EQ(f.getSize(), 0u) << "no size in an error status";
  EXPECT_EQ(f.setPosition(0), File::UnknownError) << "error status sticks";
  f.setStatus(File::Ok);
  EXPECT_EQ(f.setPosition(0), File::Ok);

  // Opening again closes the old file first.
  ASSERT_EQ(f.open(p.c_str(), File::Read), File::Ok);
  // Refused because the new mode is read-only, which shows that the earlier ReadWrite access did
  // not survive the second open.
  EXPECT_EQ(f.write(1, "z"), File::IOError);
}

// Sizes and positions are 64-bit: a sparse file of 5 GiB, which costs no disk.
TEST_F(PlatformFileTest, SizesAndPositionsPast4GiB) {
  const std::string p = path("large.bin");
  // 5 GiB is 5368709120 bytes. Cut to 32 bits it would read as 1 GiB, so a narrowed value anywhere
  // on the way fails the comparison instead of passing by luck.
  const U64 large = U64(5) << 30;
  ASSERT_EQ(runCommand("truncate -s 5G '" + p + "'"), 0);
  File f;
  ASSERT_EQ(f.open(p.c_str(), File::ReadWrite), File::Ok);
  EXPECT_EQ(f.getSize(), large);
  // The position equals the size, hence EOS, and the write that follows is still allowed from
  // there.
  EXPECT_EQ(f.setPosition(S64(large)), File::EOS);
  EXPECT_EQ(f.getPosition(), large);
  EXPECT_EQ(f.write(3, "END"), File::Ok);
  // The write left the position at large + 3, so this returns to large, where "END" begins.
  EXPECT_EQ(f.setPosition(-3, false), File::Ok);
  char buf[3] = {};
  EXPECT_EQ(f.read(3, buf), File::Ok);
  EXPECT_EQ(std::string(buf, 3), "END");
  f.close();
  EXPECT_EQ(Platform::getFileSize(p.c_str()), S64(large + 3));
  Vector<FileInfo> files;
  // The listing carries sizes in its own field, so it needs a check apart from getFileSize.
  ASSERT_TRUE(Platform::dumpPath(mDir.c_str(), files, 0));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].fileSize, large + 3);
  struct stat st;
  ASSERT_EQ(stat(p.c_str(), &st), 0);
  // st_blocks counts units of 512 bytes, so this keeps the space really used below 1 MiB and
  // confirms that the file stayed sparse.
  EXPECT_LT(st.st_blocks * 512, 1 << 20);
}

// A temporary file is owner-only from its creation, whatever the umask, and
// gets its final mode on the descriptor; it is never made through a link.
TEST_F(PlatformFileTest, NewFilesAreOwnerOnlyAndNeverMadeThroughALink) {
  // Masks off the file type bits, leaving just the permissions. A failed stat gives 0, which
  // matches none of the modes expected below.
  auto modeOf = [](const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
  };
  // With the mask cleared the system removes no permission bits, so 0600 can come only from the
  // mode that open asked for.
  const mode_t oldMask = umask(0);
  File f;
  ASSERT_EQ(f.open(path("new.tmp").c_str(), File::ReadWriteNew), File::Ok);
  EXPECT_EQ(modeOf(path("new.tmp")), 0600u);
  EXPECT_EQ(f.setMode(0644), File::Ok);
  EXPECT_EQ(modeOf(path("new.tmp")), 0644u);
  f.close();
  umask(oldMask);

  writeFile(path("target"), "t");
  ASSERT_EQ(symlink(path("target").c_str(), path("linked").c_str()), 0);
  ASSERT_EQ(symlink(path("nowhere").c_str(), path("dangling").c_str()), 0);
  // The two links fail differently if followed: "linked" would reach an existing file, whereas
  // "dangling" would create its missing target. Both must be refused because the name itself is
  // already taken.
  for (const char* link : {"linked", "dangling"})
    EXPECT_EQ(f.open(path(link).c_str(), File::ReadWriteNew), File::IOError) << link;
  EXPECT_FALSE(Platform::pathExists(path("nowhere").c_str()));
  EXPECT_EQ(readFile(path("target")), "t");
}

TEST_F(PlatformFileTest, NonFilesDoNotOpenOrHang) {
  // A plain blocking open of a pipe for reading waits for a writer, and none ever comes here, so a
  // mistake would hang the run rather than fail it.
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  File f;
  for (File::AccessMode m : {File::Read, File::ReadWrite}) {
    EXPECT_NE(f.open(path("pipe").c_str(), m), File::Ok);
    EXPECT_NE(f.open(mDir.c_str(), m), File::Ok);
  }
  EXPECT_NE(f.open("", File::Read), File::Ok);
  EXPECT_NE(f.open(nullptr, File::Read), File::Ok);
  // After a row of failed opens the object must not be left claiming success.
  EXPECT_EQ(f.getStatus() == File::Ok, false);
}

TEST_F(PlatformFileTest, TestsAndQueries) {
  makeTree();
  struct Case {
    const char* path;
    bool file, dir;
    // The expected size is -1 for everything that is not a regular file, so an empty file (0)
    // stays distinct from a folder, a pipe or a missing path. Links count as what they point to.
    S32 size;
  };
  // Kept in named strings because the table stores only their c_str() pointers, which would dangle
  // if they came from temporaries.
  const std::string top = path("top.txt"), a = path("a"), pipe = path("a/pipe"),
                    linkDir = path("d/linkToA"), linkFile = path("d/linkToFile"), missing = path("nope");
  const Case cases[] = {
      {top.c_str(), true, false, 3},       {a.c_str(), false, true, -1},
      {pipe.c_str(), false, false, -1},    {linkDir.c_str(), false, true, -1},
      {linkFile.c_str(), true, false, 3},  {missing.c_str(), false, false, -1},
      {"", false, false, -1},              {nullptr, false, false, -1},
  };
  for (const Case& c : cases) {
    const char* name = c.path ? c.path : "(null)";
    EXPECT_EQ(Platform::isFile(c.path), c.file) << name;
    EXPECT_EQ(Platform::isDirectory(c.path), c.dir) << name;
    EXPECT_EQ(Platform::getFileSize(c.path), c.size) << name;
  }
  EXPECT_TRUE(Platform::isSubDirectory(mDir.c_str(), "a"));
  // Unlike the excluded names, real folder names are matched with their case.
  EXPECT_FALSE(Platform::isSubDirectory(mDir.c_str(), "A"));
  EXPECT_FALSE(Platform::isSubDirectory(mDir.c_str(), "top.txt"));
  EXPECT_FALSE(Platform::isSubDirectory(mDir.c_str(), ""));
  EXPECT_FALSE(Platform::isSubDirectory(nullptr, "a"));
  EXPECT_TRUE(Platform::hasSubDirectory(mDir.c_str()));
  EXPECT_FALSE(Platform::hasSubDirectory(path("empty").c_str()));
  // This folder holds a file but no folder, so having some content is not enough.
  EXPECT_FALSE(Platform::hasSubDirectory(path("a/.svn").c_str()));
}

TEST_F(PlatformFileTest, FileTimes) {
  const std::string p = path("t.txt");
  writeFile(p, "t");
  FileTime created = 0, modified = 0;
  ASSERT_TRUE(Platform::getFileTimes(p.c_str(), &created, &modified));
  // A FileTime counts steps of 100 ns from 1601. 1577836800 is 2020-01-01 in seconds since 1970,
  // 11644473600 is the number of seconds from 1601 to 1970, and the factor turns seconds into
  // steps.
  const FileTime year2020 = (1577836800ULL + 11644473600ULL) * 10000000ULL;
  EXPECT_GT(modified, year2020);
  // Both outputs are optional; the result then just tells whether the times could be read.
  EXPECT_TRUE(Platform::getFileTimes(p.c_str(), nullptr, nullptr));
  EXPECT_FALSE(Platform::getFileTimes(path("missing").c_str(), &created, &modified));
  EXPECT_FALSE(Platform::getFileTimes("", &created, &modified));

  const FileTime then = year2020 + 12345670ULL;  // 2020-01-01 00:00:01.234567
  ASSERT_TRUE(Platform::setFileTimes(p.c_str(), then, then));
  ASSERT_TRUE(Platform::getFileTimes(p.c_str(), nullptr, &modified));
  EXPECT_EQ(modified, then);
  std::string stamp;
  // Reads the time through another program, since a conversion error shared by the setter and the
  // getter would cancel out in the comparison above.
  runCommand("date -u -r '" + p + "' +%Y-%m-%dT%H:%M:%S", &stamp);
  EXPECT_EQ(stamp, "2020-01-01T00:00:01\n");
  ASSERT_TRUE(Platform::touchFile(p.c_str()));
  ASSERT_TRUE(Platform::getFileTimes(p.c_str(), nullptr, &modified));
  EXPECT_GT(modified, then);
  EXPECT_FALSE(Platform::touchFile(path("missing").c_str()));
}

TEST_F(PlatformFileTest, FileListingMatchesFind) {
  makeTree();
  Vector<FileInfo> files;
  // The list of excluded names belongs to the process, not to a call, so names from earlier tests
  // have to go first.
  Platform::clearExcludedDirectories();
  Platform::addExcludedDirectory(".svn");
  Platform::addExcludedDirectory("CVS");
  EXPECT_TRUE(Platform::isExcludedDirectory("cvs"));
  ASSERT_TRUE(Platform::dumpPath(mDir.c_str(), files, -1));
  // Emptied here so that the listings further down see a/.svn again.
  Platform::clearExcludedDirectories();

  std::set<std::string> listed;
  for (const FileInfo& fi : files) {
    std::string full = std::string(fi.pFullPath) + "/" + fi.pFileName;
    // Comparing sets later cannot reveal a file reported twice, so the insertion itself is
    // checked.
    EXPECT_TRUE(listed.insert(full).second) << "listed twice: " << full;
    EXPECT_EQ(S64(fi.fileSize), Platform::getFileSize(full.c_str())) << full;
  }
  std::string found;
  // The -xtype f test looks at the target of a link, so d/linkToFile is expected while the pipe
  // and the links to folders are not. By default find does not enter linked folders, which is the
  // behaviour asked of dumpPath.
  ASSERT_EQ(runCommand("find '" + mDir + "' -iname .svn -prune -o -iname cvs -prune -o -xtype f -print",
                       &found),
            0);
  EXPECT_EQ(listed, linesOf(found));
  EXPECT_EQ(listed.count(path("d/linkToFile")), 1u);

  // Depth 0: only the folder's own files; depth 1: one level more.
  struct DepthCase { S32 depth; size_t count; };
  // Depth 0 finds top.txt. Depth 1 adds a/one.cs, d/space name.txt and d/linkToFile, making 4; the
  // pipe and the two folder links add nothing.
  for (DepthCase c : {DepthCase{0, 1}, DepthCase{1, 4}}) {
    Vector<FileInfo> some;
    ASSERT_TRUE(Platform::dumpPath(mDir.c_str(), some, c.depth));
    EXPECT_EQ(some.size(), c.count) << "depth " << c.depth;
  }

  // Paths keep the caller's relative form.
  ASSERT_EQ(chdir(mDir.c_str()), 0);
  Vector<FileInfo> rel;
  ASSERT_TRUE(Platform::dumpPath("a", rel, -1));
  std::set<std::string> relListed;
  // The bar marks where the folder part ends and the file name begins, so a wrong split cannot go
  // unnoticed as it would with a slash.
  for (const FileInfo& fi : rel) relListed.insert(std::string(fi.pFullPath) + "|" + fi.pFileName);
  const std::set<std::string> expectRel = {"a|one.cs", "a/b|two.png", "a/b/c|three", "a/.svn|hidden"};
  EXPECT_EQ(relListed, expectRel) << "nothing excluded when the list is empty";

  Vector<FileInfo> none;
  EXPECT_FALSE(Platform::dumpPath(path("missing").c_str(), none, -1));
  EXPECT_EQ(none.size(), 0u);
}

TEST_F(PlatformFileTest, DirectoryListings) {
  makeTree();
  // Before the console runs, the default excluded names apply.
  ASSERT_FALSE(Con::isActive());
  Vector<StringTableEntry> dirs;
  ASSERT_TRUE(Platform::dumpDirectories(mDir.c_str(), dirs, -1, false));
  std::set<std::string> listed(dirs.begin(), dirs.end());
  EXPECT_EQ(std::string(dirs[0]), mDir) << "the base comes first";
  std::string found;
  runCommand("find '" + mDir + "' -iname .svn -prune -o -iname cvs -prune -o -type d -print", &found);
  EXPECT_EQ(listed, linesOf(found));
  // dumpDirectories fills the shared list for its own scan and clears it at the end, so a name
  // added by hand does not outlast such a call.
  EXPECT_FALSE(Platform::isExcludedDirectory(".svn")) << "list emptied afterwards";

  struct Case {
    std::string base;
    S32 depth;
    bool noBase;
    std::vector<std::string> expect;
  };
  // With noBase the text of the base is cut off exactly as given: from the base without a trailing
  // slash a result keeps its leading one ("/a"), and with the slash it does not ("a"). The depth
  // counts as in dumpPath, with -1 for no limit.
  const std::vector<Case> cases = {
      {mDir, 0, true, {"/a", "/d", "/empty"}},
      {mDir + "/", 0, true, {"a", "d", "empty"}},
      {mDir, 0, false, {mDir, mDir + "/a", mDir + "/d", mDir + "/empty"}},
      {mDir + "/", 1, true, {"a", "a/b", "d", "empty"}},
      {mDir + "/a", -1, true, {"/b", "/b/c"}},
  };
  for (const Case& c : cases) {
    Vector<StringTableEntry> out;
    ASSERT_TRUE(Platform::dumpDirectories(c.base.c_str(), out, c.depth, c.noBase));
    // Compared as a vector, so the order counts as well: a parent comes before its children, and
    // siblings come by name.
    std::vector<std::string> got(out.begin(), out.end());
    EXPECT_EQ(got, c.expect) << c.base << " depth " << c.depth;
  }
  Vector<StringTableEntry> none;
  EXPECT_FALSE(Platform::dumpDirectories(path("missing").c_str(), none, -1, false));

  // Then the resource manager's setting names them.
  Con::init();
  // Names are split at the semicolon and compared without case. "b" removes a/b with everything
  // below it and "D" removes d. The setting replaces the defaults, which is why a/.svn appears in
  // the expected list.
  Con::setVariable("$Pref::ResourceManager::excludedDirectories", "b;D");
  Vector<StringTableEntry> some;
  ASSERT_TRUE(Platform::dumpDirectories((mDir + "/").c_str(), some, -1, true));
  const std::vector<std::string> expect = {"a", "a/.svn", "empty"};
  EXPECT_EQ(std::vector<std::string>(some.begin(), some.end()), expect);
  Con::shutdown();
}

TEST_F(PlatformFileTest, CopyTreeMatchesDiff) {
  makeTree();
  ::unlink(path("a/pipe").c_str());
  ::unlink(path("a/loop").c_str());
  ::unlink(path("d/linkToA").c_str());
  ::unlink(path("d/linkToFile").c_str());
  ::rename(path("a/.svn").c_str(), path("a/svn").c_str());
  ::rename(path("d/CvS").c_str(), path("d/cvs2").c_str());
  // The pipe and the links are gone by now and the two special folders have ordinary names,
  // leaving plain files and folders that diff can compare one for one.
  Con::init();
  Con::setVariable("$Pref::ResourceManager::excludedDirectories", "");
  // At 70000 bytes the file is larger than 64 KiB, so a copy working in blocks up to that size
  // needs more than one round.
  std::string bin(70000, '\0');
  // Stepping by 7 runs through all 256 byte values, zero included, so a copy that stops at a zero
  // byte or loses a piece gives different content.
  for (size_t i = 0; i < bin.size(); ++i) bin[i] = char(i * 7 + 3);
  writeFile(path("a/b/big.bin"), bin);

  const std::string src = path("");
  // The parent exists but "out" does not; pathCopy has to create the top folder of the copy
  // itself.
  const std::string dst = corvex::test::makeTempDir("copy") + "/out";
  ASSERT_TRUE(Platform::pathCopy(mDir.c_str(), dst.c_str(), true));
  std::string diff;
  // diff returns 0 only when both trees hold the same names and contents, and 2>&1 puts its
  // complaints into the failure message.
  EXPECT_EQ(runCommand("diff -r '" + mDir + "' '" + dst + "' 2>&1", &diff), 0) << diff;

  // No overwriting an existing tree or file when asked not to.
  EXPECT_FALSE(Platform::pathCopy(mDir.c_str(), dst.c_str(), true));
  EXPECT_FALSE(Platform::pathCopy(path("top.txt").c_str(), (dst + "/top.txt").c_str(), true));
  writeFile(path("top.txt"), "changed");
  EXPECT_TRUE(Platform::pathCopy(path("top.txt").c_str(), (dst + "/top.txt").c_str(), false));
  EXPECT_EQ(readFile(dst + "/top.txt"), "changed");
  EXPECT_FALSE(Platform::pathCopy(path("missing").c_str(), (dst + "/x").c_str(), false));
  EXPECT_FALSE(Platform::pathCopy(nullptr, dst.c_str(), false));
  // Cuts the four characters of "/out" to remove the temporary folder around the copy, which
  // TearDown does not know about.
  corvex::test::removeTree(dst.substr(0, dst.size() - 4));
  Con::shutdown();
}

TEST_F(PlatformFileTest, CreateDeleteRename) {
  const std::string deep = path("x/y/z/file.txt");
  // Creates the folders up to the last slash and leaves the final part alone, so callers can pass
  // the full name of a file they are about to write.
  EXPECT_TRUE(Platform::createPath(deep.c_str()));
  EXPECT_TRUE(Platform::isDirectory(path("x/y/z").c_str()));
  EXPECT_FALSE(Platform::isFile(deep.c_str())) << "the last part is a file name";
  EXPECT_TRUE(Platform::createPath(deep.c_str())) << "existing folders are fine";

  writeFile(deep, "d");
  // deleteFile takes folders too, but just empty ones: the same call succeeds below once the file
  // has been moved out.
  EXPECT_FALSE(Platform::deleteFile(path("x/y/z").c_str())) << "folder not empty";
  EXPECT_TRUE(Platform::fileRename(deep.c_str(), path("x/moved.txt").c_str()));
  EXPECT_EQ(readFile(path("x/moved.txt")), "d");
  EXPECT_TRUE(Platform::deleteFile(path("x/moved.txt").c_str()));
  EXPECT_FALSE(Platform::isFile(path("x/moved.txt").c_str()));
  EXPECT_TRUE(Platform::deleteFile(path("x/y/z").c_str()));
  EXPECT_FALSE(Platform::deleteFile(path("x/y/z").c_str()));

  // Paths longer than 259 bytes are refused.
  writeFile(path("short"), "s");
  // Fills the name up to 260 bytes in total; a 20-byte mDir, for example, gets a slash and 239
  // letters. Dropping one letter further down gives 259, the longest path fileRename accepts.
  std::string longName = mDir + "/" + std::string(260 - mDir.size() - 1, 'n');
  ASSERT_EQ(longName.size(), 260u);
  EXPECT_FALSE(Platform::fileRename(path("short").c_str(), longName.c_str()));
  longName.pop_back();
  EXPECT_TRUE(Platform::fileRename(path("short").c_str(), longName.c_str()));
  EXPECT_FALSE(Platform::fileRename(nullptr, longName.c_str()));
  EXPECT_FALSE(Platform::deleteFile(nullptr));

  // The replace routine's rename and removal take what the system takes.
  const std::string deepFolder = mDir + "/" + std::string(200, 'd'), far = deepFolder + "/" + std::string(100, 'f');
  mkdirs(std::string(200, 'd'));
  writeFile(deepFolder + "/near", "n");
  // The target has parts of 200 and 100 letters, so its total passes 259 bytes although each part
  // is modest. fileRename and deleteFile refuse it, while replaceFile and removeFile hand it to
  // the system.
  EXPECT_FALSE(Platform::fileRename((deepFolder + "/near").c_str(), far.c_str()));
  EXPECT_TRUE(Platform::replaceFile((deepFolder + "/near").c_str(), far.c_str()));
  EXPECT_EQ(readFile(far), "n");
  EXPECT_FALSE(Platform::deleteFile(far.c_str()));
  EXPECT_TRUE(Platform::removeFile(far.c_str()));
  EXPECT_FALSE(Platform::removeFile(far.c_str()));
  // Callers can tell an absent file from another failure by errno, so it must be read before any
  // other call changes it.
  EXPECT_EQ(errno, ENOENT);

  // The limits are the file system's, asked of the nearest folder that exists.
  std::string name, length;
  ASSERT_EQ(runCommand("getconf NAME_MAX '" + mDir + "'", &name), 0);
  ASSERT_EQ(runCommand("getconf PATH_MAX '" + mDir + "'", &length), 0);
  U32 maxName = 0, maxPath = 0;
  // Neither "missing" nor "folder" exists, so the query has to climb to mDir, the folder that
  // getconf was asked about.
  Platform::getPathLimits((mDir + "/missing/folder").c_str(), maxName, maxPath);
  EXPECT_EQ(maxName, U32(std::stoul(name)));
  // PATH_MAX includes the terminating null, so the longest usable path is one byte shorter: 4096
  // becomes 4095.
  EXPECT_EQ(maxPath, U32(std::stoul(length)) - 1);
}

TEST_F(PlatformFileTest, TemporaryNames) {
  setenv("TMPDIR", mDir.c_str(), 1);
  EXPECT_EQ(std::string(Platform::getTemporaryDirectory()), mDir);
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    std::string name = Platform::getTemporaryFileName();
    // rfind with position 0 can match just at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind(mDir + "/cgb.", 0), 0u) << name;
    // Together with the prefix this fixes the shape of the name: the sample text stands for its
    // length, not for its digits.
    EXPECT_EQ(name.size(), mDir.size() + strlen("/cgb.12345678.ab.tmp")) << name;
    // The call supplies a name and creates nothing, so a name is reserved only once the caller has
    // opened it.
    EXPECT_FALSE(Platform::isFile(name.c_str()));
    // The caller creates it exclusively; a second exclusive open fails.
    File f, g;
    ASSERT_EQ(f.open(name.c_str(), File::ReadWriteNew), File::Ok);
    EXPECT_EQ(g.open(name.c_str(), File::ReadWriteNew), File::IOError);
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 3u);
  Con::init();
  EXPECT_EQ(std::string(Con::executefGlobal(1, "getTemporaryDirectory")), mDir);
  Con::shutdown();
  setenv("TMPDIR", path("missing").c_str(), 1);
  // A TMPDIR that names no existing folder is passed over in favour of the working directory.
  EXPECT_EQ(Platform::getTemporaryDirectory(), Platform::getCurrentDirectory());
  unsetenv("TMPDIR");
}

TEST(PlatformPath, MakeFullPath) {
  struct Case { const char* path; const char* base; const char* expect; };
  // Each ".." removes one folder, so "../../b" from /x/y/z gives /x/b, and climbing stops at the
  // root. A ".." that ends the path is kept as written. Backslashes become slashes, doubled
  // slashes shrink to one, and a rooted path ignores the base.
  const Case cases[] = {
      {"a/../b", "/x", "/x/b"},
      {"../../b", "/x/y/z", "/x/b"},
      {"/data/f", "/x", "/data/f"},
      {"\\dir\\f", "/x", "/dir/f"},
      {"./f", "/x", "/x/f"},
      {"..", "/x/y", "/x/y/.."},
      {"f", "/x/", "/x/f"},
      {"../../../../f", "/x/y", "/f"},
      {"a//b/", "/x", "/x/a/b/"},
      {"", "/x", "/x/"},
  };
  for (const Case& c : cases) {
    char buf[1024];
    EXPECT_STREQ(Platform::makeFullPath(c.path, buf, sizeof(buf), c.base), c.expect) << c.path;
  }
  char small[6];
  // Six bytes hold five characters and the null, so "/x/abcdef" is cut to "/x/ab" and still
  // terminated.
  EXPECT_STREQ(Platform::makeFullPath("abcdef", small, sizeof(small), "/x"), "/x/ab");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  char buf[1024];
  EXPECT_EQ(std::string(Platform::makeFullPath("q", buf, sizeof(buf))), std::string(cwd) + "/q");
  EXPECT_TRUE(Platform::isFullPath("/a"));
  EXPECT_FALSE(Platform::isFullPath("a/b"));
  EXPECT_FALSE(Platform::isFullPath(nullptr));
}

TEST(PlatformPath, RelativeAndStripped) {
  struct Case { const char* path; const char* base; const char* expect; };
  // Whole folder names are compared, without case. From /a/c to /a/b/f.cs they share /a, so one
  // step up and then b/f.cs. /ab and /a share letters but no folder, hence "../ab/c". A path that
  // is already relative comes back unchanged.
  const Case cases[] = {
      {"/a/b/f.cs", "/a/c", "../b/f.cs"},
      {"/a/b/f.cs", "/A", "b/f.cs"},
      {"/a", "/a", "."},
      {"/a/", "/a", "./"},
      {"/a", "/a/b", ".."},
      {"/a", "/a/b/c/", "../.."},
      {"/ab/c", "/a", "../ab/c"},
      {"rel/x", "/a", "rel/x"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(Platform::makeRelativePathName(c.path, c.base), c.expect) << c.path << " from " << c.base;

  Platform::setMainDirectory("/game/main");
  EXPECT_STREQ(Platform::getMainDirectory(), "/game/main");
  EXPECT_STREQ(Platform::stripBasePath("/game/main/data/x.png"), "data/x.png");
  // The base is matched without case, but the rest keeps the spelling it came with.
  EXPECT_STREQ(Platform::stripBasePath("/GAME/Main/Data/x.png"), "Data/x.png");
  // It begins with the letters of the main directory, yet the match ends in the middle of a folder
  // name, so nothing may be cut.
  const char* outside = "/game/mainly/x.png";
  EXPECT_EQ(Platform::stripBasePath(outside), outside) << "same pointer back";
  // The preferences folder is a second base that stripBasePath recognises, next to the main
  // directory.
  std::string prefs = std::string(getPrefsPath()) + "/saves/s1";
  EXPECT_STREQ(Platform::stripBasePath(prefs.c_str()), "saves/s1");
  // Here a mismatch gives null, whereas stripBasePath returns its argument; callers of this one
  // must test the result.
  EXPECT_EQ(Platform::stripGivenBasePath("/other/x", "/game"), nullptr);
  EXPECT_STREQ(Platform::stripGivenBasePath("/game/x", "/game/"), "x");
}

TEST(PlatformPath, PrefsPath) {
  // The environment has to define XDG_DATA_HOME before the run, because a std::string cannot be
  // built from a null pointer.
  const std::string data = getenv("XDG_DATA_HOME");
  EXPECT_EQ(std::string(getPrefsPath()), data + "/Brindlemark/Skidlark HD v0.9.5");
  EXPECT_EQ(std::string(getPrefsPath("prefs.cs")), data + "/Brindlemark/Skidlark HD v0.9.5/prefs.cs");
  Con::init();
  // Static because the consumer lambda captures nothing and so can reach no ordinary local
  // variable.
  static std::vector<std::string> lines;
  Con::addConsumer([](S32, const char* line) { lines.push_back(line); });
  // A part that is "." or ".." is refused wherever it stands, as is a leading "~", so a name
  // cannot lead out of the preferences folder. Each refusal returns null and logs one line.
  for (const char* bad : {"../x", "a/./b", "~/x", "a/..", "x/../../etc"}) {
    lines.clear();
    EXPECT_EQ(getPrefsPath(bad), nullptr) << bad;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "getPrefsPath - Filename (" + std::string(bad) + ") cannot be relative.");
  }

  Con::setVariable("$Game::CompanyName", "");
  // The two names are looked up separately, so setting one changes one folder of the path and
  // leaves the other at its default.
  Con::setVariable("$Game::ProductName", "Kart");
  EXPECT_EQ(std::string(getPrefsPath("a")), data + "/Brindlemark/Kart/a");
  Con::setVariable("$Game::CompanyName", "Acme");
  Con::setVariable("$Game::ProductName", "");
  EXPECT_EQ(std::string(getPrefsPath("a")), data + "/Acme/Skidlark HD v0.9.5/a");
  Con::setVariable("$Game::CompanyName", "");
  Con::shutdown();

  // Without XDG_DATA_HOME the folder is under the home folder.
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(std::string(getPrefsPath()), std::string(getenv("HOME")) + "/.local/share/Brindlemark/Skidlark HD v0.9.5");
  // Restored because other tests in this program read the variable as well.
  setenv("XDG_DATA_HOME", data.c_str(), 1);
}

TEST(PlatformPath, CurrentAndExecutableFolders) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
  EXPECT_STREQ(Platform::getCurrentDirectory(), cwd);
  EXPECT_TRUE(Platform::setCurrentDirectory("/"));
  EXPECT_STREQ(Platform::getCurrentDirectory(), "/");
  EXPECT_FALSE(Platform::setCurrentDirectory("/no/such/folder"));
  // Back to the old folder, since no fixture does it for this test.
  EXPECT_TRUE(Platform::setCurrentDirectory(cwd));
  std::string exe = std::string(Platform::getExecutablePath()) + "/" + Platform::getExecutableName();
  EXPECT_TRUE(Platform::isFile(exe.c_str())) << exe;
  EXPECT_STREQ(Platform::getExecutableName(), "corvex_tests");
}

TEST_F(PlatformFileTest, DeepTreesStopAtTheDepthLimit) {
  std::string rel;
  for (int i = 0; i < 80; ++i) rel += "n/";
  ASSERT_TRUE(Platform::createPath(path(rel).c_str()));
  // Twenty characters of "n/" are ten levels, well within the limit, while deep.txt sits 80 levels
  // down and beyond it.
  writeFile(path(rel.substr(0, 20) + "shallow.txt"), "s");
  writeFile(path(rel + "deep.txt"), "d");

  testing::internal::CaptureStdout();
  Vector<FileInfo> files;
  // Reaching the limit is not a failure: the scan keeps what it found so far, returns true and
  // reports the cut in its output.
  EXPECT_TRUE(Platform::dumpPath(mDir.c_str(), files, -1));
  Vector<StringTableEntry> dirs;
  EXPECT_TRUE(Platform::dumpDirectories(mDir.c_str(), dirs, -1, true));
  std::string out = testing::internal::GetCapturedStdout();

  ASSERT_EQ(files.size(), 1u);
  EXPECT_STREQ(files[0].pFileName, "shallow.txt");
  EXPECT_LT(dirs.size(), 80u);
  // The bounds leave room for the exact limit to move between 60 and 79 without a change here.
  EXPECT_GE(dirs.size(), 60u);
  EXPECT_NE(out.find("Platform::dumpPath - folders nested deeper than"), std::string::npos) << out;
  EXPECT_NE(out.find("Platform::dumpDirectories - folders nested deeper than"), std::string::npos) << out;
}
