#include "core/zip/zipArchive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "core/crc.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/zip/zipStreams.h"
#include "platform/platformFile.h"
#include "testUtil.h"

namespace {

namespace fs = std::filesystem;
using corvex::test::readFile;
using corvex::test::runCommand;
using corvex::test::writeFile;

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string readEntry(Zip::ZipArchive& zip, const char* path) {
  Stream* s = zip.openFile(path, Zip::ZipArchive::Read);
  if (!s) return "<none>";
  std::string out(s->getStreamSize(), '\0');
  bool ok = out.empty() || s->read(U32(out.size()), out.data());
  zip.closeFile(s);
  return ok ? out : "<failed>";
}

// What unzip -p prints for one entry.
std::string unzipP(const std::string& archive, const std::string& entry, const char* options = "") {
  std::string out;
  runCommand(std::string("unzip ") + options + " -p " + quote(archive) + " " + quote(entry) + " 2>/dev/null", &out);
  return out;
}

bool hasLine(const corvex::test::ConsoleCapture& con, const std::string& part) {
  for (const std::string& l : con.lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// Files whose names begin with the archive's: what its saves left beside it.
std::vector<std::string> filesBeside(const std::string& archive) {
  std::vector<std::string> found;
  const fs::path path(archive);
  for (const auto& e : fs::directory_iterator(path.parent_path())) {
    const std::string name = e.path().filename().string();
    if (name != path.filename().string() && name.rfind(path.filename().string(), 0) == 0) found.push_back(name);
  }
  return found;
}

}  // namespace

class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::canonical(corvex::test::makeTempDir("zip")).string();
    oldCwd = Platform::getCurrentDirectory();
    ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
    ResManager::create();
  }
  void TearDown() override {
    ResManager::destroy();
    Zip::ZipArchive::setVerbose(false);
    Platform::setCurrentDirectory(oldCwd.c_str());
    corvex::test::removeTree(root);
  }
  void put(const std::string& rel, const std::string& bytes) {
    fs::create_directories(fs::path(root + "/" + rel).parent_path());
    writeFile(root + "/" + rel, bytes);
  }
  // Source files of varied kinds under src/.
  void makeSources() {
    std::mt19937 rng(26);
    std::string noise(300000, '\0');
    for (char& c : noise) c = char(rng());
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + " of some text\n";
    put("src/a.txt", "hello");
    put("src/noise.bin", noise);
    put("src/text.txt", text);
    put("src/empty.txt", "");
    put("src/sub/dir/deep.txt", "deep\n");
    put("src/with space.txt", "spaced\n");
  }
  void makeFixtures() {
    ASSERT_EQ(runCommand("python3 " CORVEX_TEST_FIXTURES "/zip/make-archives.py " + quote(root + "/py")), 0);
  }

  std::string root, oldCwd;
  corvex::test::ConsoleCapture con;
};

// Every entry of archives made by Info-ZIP and python reads as unzip -p gives it.
TEST_F(ZipTest, ArchivesOfOtherToolsReadAsUnzipReadsThem) {
  makeSources();
  makeFixtures();
  put("comment.txt", "a comment for the archive\n");
  struct Made {
    const char* name;
    const char* command;
  } made[] = {
      {"stored.zip", "zip -q -0 -r ../stored.zip ."},
      {"best.zip", "zip -q -9 -r ../best.zip ."},
      {"comment.zip", "zip -q -r -z ../comment.zip . < ../comment.txt"},
      {"nodirs.zip", "zip -q -D -r ../nodirs.zip ."},
      {"crypt.zip", "zip -q -P plovkirt -r ../crypt.zip ."},
  };
  std::vector<std::string> archives;
  for (const Made& m : made) {
    ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && " + m.command), 0) << m.name;
    archives.push_back(root + "/" + m.name);
  }
  for (const char* py : {"unusual.zip", "descriptors.zip", "many.zip"}) archives.push_back(root + "/py/" + py);

  for (const std::string& path : archives) {
    SCOPED_TRACE(path);
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(path.c_str()));
    std::string listing;
    ASSERT_EQ(runCommand("zipinfo -1 " + quote(path), &listing), 0);
    U32 files = 0;
    const char* options = path.find("crypt") != std::string::npos ? "-P plovkirt" : "";
    size_t start = 0;
    while (start < listing.size()) {
      size_t end = listing.find('\n', start);
      std::string name = listing.substr(start, end - start);
      start = end + 1;
      if (name.empty() || name.back() == '/') continue;
      ++files;
      // Keep the many-entry archive quick: every 97th entry.
      if (path.find("many") != std::string::npos && files % 97) continue;
      EXPECT_EQ(readEntry(zip, name.c_str()), unzipP(path, name, options)) << name;
    }
    EXPECT_EQ(zip.numEntries(), files);
  }

  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive((root + "/comment.zip").c_str()));
  EXPECT_EQ(zip.getEndOfCentralDir().mZipComment, "a comment for the archive");
  // Names are case-sensitive; backslashes read as slashes.
  EXPECT_NE(zip.findFileInfo("sub/dir/deep.txt"), nullptr);
  EXPECT_NE(zip.findFileInfo("sub\\dir\\deep.txt"), nullptr);
  EXPECT_EQ(zip.findFileInfo("SUB/dir/deep.txt"), nullptr);
}

TEST_F(ZipTest, EntryStreamsReadInPiecesAndRewind) {
  put("src/ten.txt", "aaaaaaaaab");
  ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && zip -q -9 ../ten.zip ten.txt"), 0);
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive((root + "/ten.zip").c_str()));
  Stream* s = zip.openFile("ten.txt");
  ASSERT_NE(s, nullptr);
  char buf[8] = {};
  EXPECT_TRUE(s->read(4, buf));
  EXPECT_TRUE(s->read(4, buf));
  EXPECT_TRUE(s->read(4, buf));
  EXPECT_EQ(std::string(buf, 2), "ab");
  // Past the end nothing is delivered: the read fails (a success would leave
  // the caller's old bytes looking like data).
  EXPECT_FALSE(s->read(4, buf));
  EXPECT_EQ(s->getStatus(), Stream::EOS);
  EXPECT_FALSE(s->read(1, buf));
  ASSERT_TRUE(s->setPosition(0));
  EXPECT_TRUE(s->read(3, buf));
  EXPECT_EQ(std::string(buf, 3), "aaa");
  ASSERT_TRUE(s->setPosition(7));
  EXPECT_TRUE(s->read(3, buf));
  EXPECT_EQ(std::string(buf, 3), "aab");
  // Two entries of one archive read side by side.
  Stream* t = zip.openFile("ten.txt");
  ASSERT_TRUE(s->setPosition(0));
  EXPECT_TRUE(t->read(5, buf));
  EXPECT_TRUE(s->read(2, buf + 5));
  EXPECT_EQ(std::string(buf, 7), "aaaaaaa");
  EXPECT_EQ(zip[0].mCompressMethod, 8);
  zip.closeFile(s);
  zip.closeFile(t);
}

TEST_F(ZipTest, WrittenArchivesPassOtherTools) {
  std::mt19937 rng(5);
  std::string noise(2600000, '\0');  // its deflate output passes the 2 MiB buffer
  for (char& c : noise) c = char(rng());
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive((root + "/new.zip").c_str(), Zip::ZipArchive::Write));
    Stream* a = zip.openFile("a.txt", Zip::ZipArchive::Write);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(zip.openFile("a.txt", Zip::ZipArchive::Write), nullptr);  // already open
    a->write(5, "hello");
    zip.closeFile(a);
    Stream* n = zip.openFile("dir/noise.bin", Zip::ZipArchive::Write);
    ASSERT_NE(n, nullptr);
    n->write(U32(noise.size()), noise.data());
    zip.closeFile(n);
    zip.getEndOfCentralDir().setZipComment("engine comment");
    EXPECT_TRUE(zip.closeArchive());
  }
  std::string zipPath = root + "/new.zip", out;
  EXPECT_EQ(runCommand("unzip -t " + quote(zipPath), &out), 0) << out;
  out.clear();
  EXPECT_EQ(runCommand("zipinfo -v " + quote(zipPath) + " >/dev/null"), 0);
  EXPECT_EQ(runCommand("python3 -c \"import sys, zipfile; sys.exit(zipfile.ZipFile(sys.argv[1]).testzip() is not None)\" " +
                       quote(zipPath)),
            0);
  EXPECT_EQ(unzipP(zipPath, "a.txt"), "hello");
  EXPECT_EQ(unzipP(zipPath, "dir/noise.bin"), noise);
  ASSERT_EQ(runCommand("python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                       "i = z.getinfo('a.txt'); print(i.compress_type, i.create_version, i.extract_version, z.comment.decode())\" " +
                       quote(zipPath), &out), 0);
  EXPECT_EQ(out, "8 9 20 engine comment\n");
  out.clear();

  // Read-write: delete one, replace one, add one; nothing is left beside the archive.
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(zipPath.c_str(), Zip::ZipArchive::ReadWrite));
    EXPECT_TRUE(zip.deleteFile("dir/noise.bin"));
    Stream* a = zip.openFile("a.txt", Zip::ZipArchive::Write);
    a->write(7, "goodbye");
    zip.closeFile(a);
    // Written and closed: readable before the archive is closed.
    EXPECT_EQ(readEntry(zip, "a.txt"), "goodbye");
    Stream* b = zip.openFile("b/c.txt", Zip::ZipArchive::Write);
    b->write(3, "new");
    zip.closeFile(b);
    EXPECT_TRUE(zip.closeArchive());
  }
  EXPECT_TRUE(filesBeside(zipPath).empty());
  EXPECT_EQ(runCommand("unzip -t " + quote(zipPath), &out), 0) << out;
  out.clear();
  ASSERT_EQ(runCommand("zipinfo -1 " + quote(zipPath), &out), 0);
  EXPECT_EQ(out, "a.txt\nb/c.txt\n");
  EXPECT_EQ(unzipP(zipPath, "a.txt"), "goodbye");
  EXPECT_EQ(unzipP(zipPath, "b/c.txt"), "new");
  // Deleted data does not stay behind in the file.
  EXPECT_LT(fs::file_size(zipPath), 1000u);
}

TEST_F(ZipTest, ReadWriteKeepsArchivesOfOtherTools) {
  makeFixtures();
  std::string path = root + "/py/descriptors.zip", out;
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(path.c_str(), Zip::ZipArchive::ReadWrite));
    Stream* s = zip.openFile("three.txt", Zip::ZipArchive::Write);
    s->write(5, "three");
    zip.closeFile(s);
    EXPECT_TRUE(zip.closeArchive());
  }
  EXPECT_EQ(runCommand("unzip -t " + quote(path), &out), 0) << out;
  std::string one;
  for (int i = 0; i < 1000; ++i) one += "one ";
  EXPECT_EQ(unzipP(path, "one.txt"), one);
  EXPECT_EQ(unzipP(path, "three.txt"), "three");
}

TEST_F(ZipTest, MistakesGiveErrorsAndNeutralResults) {
  put("src/a.txt", "hello");
  ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && zip -q ../a.zip a.txt"), 0);
  std::string zipPath = root + "/a.zip";
  std::string before = readFile(zipPath);
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(zipPath.c_str()));
    con.clear();
    EXPECT_EQ(zip.openFile("b.txt", Zip::ZipArchive::Write), nullptr);
    EXPECT_TRUE(hasLine(con, "open for reading only"));
    EXPECT_FALSE(zip.deleteFile("a.txt"));
    EXPECT_TRUE(zip.closeArchive());
  }
  EXPECT_EQ(readFile(zipPath), before);

  // Nothing touches the archive before it is closed, and a new archive that
  // cannot take its place leaves it as it was.
  for (auto mode : {Zip::ZipArchive::Write, Zip::ZipArchive::ReadWrite}) {
    SCOPED_TRACE(mode);
    {
      Zip::ZipArchive zip;
      ASSERT_TRUE(zip.openArchive(zipPath.c_str(), mode));
      Stream* s = zip.openFile("b.txt", Zip::ZipArchive::Write);
      s->write(1, "b");
      zip.closeFile(s);
      EXPECT_EQ(readFile(zipPath), before);
      // A folder takes the archive's place (the archive open for reading
      // goes on being read): the rename over it fails.
      fs::rename(zipPath, root + "/a.zip.away");
      fs::create_directory(zipPath);
      writeFile(zipPath + "/x", "x");
      con.clear();
      EXPECT_FALSE(zip.closeArchive());
      EXPECT_TRUE(hasLine(con, "ZipArchive::closeArchive - could not save '" + zipPath + "': it could not be replaced"));
    }
    EXPECT_EQ(readFile(zipPath + "/x"), "x");
    fs::remove_all(zipPath);
    EXPECT_EQ(filesBeside(zipPath), std::vector<std::string>{"a.zip.away"});
    fs::rename(root + "/a.zip.away", zipPath);
  }

  // A temporary file left by a save that was killed (no process can have
  // that id) is swept away by the next save.
  const std::string leftover = zipPath + ".tmp4194305_0";
  writeFile(leftover, std::string(100000, 'g'));
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(zipPath.c_str(), Zip::ZipArchive::ReadWrite));
    Stream* s = zip.openFile("c.txt", Zip::ZipArchive::Write);
    s->write(1, "c");
    zip.closeFile(s);
    EXPECT_TRUE(zip.closeArchive());
  }
  EXPECT_TRUE(filesBeside(zipPath).empty());
  EXPECT_EQ(unzipP(zipPath, "c.txt"), "c");
  std::string out;
  EXPECT_EQ(runCommand("unzip -t " + quote(zipPath), &out), 0) << out;
  EXPECT_LT(fs::file_size(zipPath), 1000u);

  // Unsafe names cannot be written either.
  Zip::ZipArchive w;
  ASSERT_TRUE(w.openArchive((root + "/w.zip").c_str(), Zip::ZipArchive::Write));
  for (const char* bad : {"../x.txt", "/x.txt", "C:/x.txt", "a/../../x.txt", "a\\..\\..\\x.txt"}) {
    con.clear();
    EXPECT_EQ(w.openFile(bad, Zip::ZipArchive::Write), nullptr) << bad;
    EXPECT_TRUE(hasLine(con, "refused")) << bad;
  }
  w.closeArchive();
}

// Hostile archives are refused with an error and touch nothing outside.
TEST_F(ZipTest, HostileArchivesAreRefused) {
  makeFixtures();
  struct Case {
    const char* file;
    bool opens;           // the directory is read
    const char* entry;    // entry that must not read
    const char* message;  // part of the error line
  } cases[] = {
      {"escape-dotdot", true, "../evil.txt", "refused"},
      {"escape-absolute", true, "/tmp/evil.txt", "refused"},
      {"escape-drive", true, "C:/evil.txt", "refused"},
      {"escape-inner-dotdot", true, "a/../../evil.txt", "refused"},
      {"escape-backslash", true, "../evil.txt", "refused"},
      {"lying-compressed-size", true, "big.txt", "runs past the end"},
      {"lying-uncompressed-size", true, "big.txt", "holds fewer bytes than the"},
      {"short-compressed-size", true, "big.txt", "unexpected end of data"},
      {"damaged-deflate", true, "big.txt", "damaged deflate data"},
      {"truncated-central-directory", false, nullptr, "Error reading central directory"},
      {"too-many-entries", false, nullptr, "Error reading central directory"},
      {"spans-disks", false, nullptr, "span multiple disks"},
  };
  Zip::ZipArchive::setVerbose(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = root + "/py/" + c.file + ".zip";
    con.clear();
    Zip::ZipArchive zip;
    ASSERT_EQ(zip.openArchive(path.c_str()), c.opens);
    if (c.opens) {
      EXPECT_EQ(readEntry(zip, "good.txt"), "fine\n");
      std::string got = readEntry(zip, c.entry);
      EXPECT_TRUE(got == "<none>" || got == "<failed>") << got;
      // Extraction of everything stays inside the target folder.
      fs::create_directories(root + "/out/x");
      for (U32 i = 0; i < zip.numEntries(); ++i) {
        std::string target = root + "/out/x/" + zip[i].mFilename;
        zip.extractFile(zip[i].mFilename.c_str(), target.c_str());
      }
    }
    EXPECT_TRUE(hasLine(con, c.message));
  }
  EXPECT_FALSE(fs::exists(root + "/out/evil.txt"));
  EXPECT_FALSE(fs::exists(root + "/evil.txt"));
  EXPECT_FALSE(fs::exists("/tmp/evil.txt"));
}

// Entries read byte by byte and line by line give exactly what unzip -p
// prints, with or without a final newline; once the data is used up every
// read fails with status EOS. An entry whose record lies never yields more
// than it declares: the read that reaches the declared size fails when more
// data follows, and data that stops short of it ends in EOS; both say so.
TEST_F(ZipTest, EntriesReadAsUnzipPrintsThemAndNeverPastTheirDeclaredSize) {
  makeFixtures();
  struct Liar {
    const char* archive;
    const char* entry;
    U32 declared;
    const char* bytes;  // what byte-by-byte reads deliver
    Stream::Status status;
    const char* message;
  } liars[] = {
      {"endings", "small-deflated.txt", 1, "", Stream::IOError, "small-deflated.txt holds more than the 1 bytes it declares"},
      {"endings", "small-stored.txt", 1, "", Stream::IOError, "small-stored.txt holds more than the 1 bytes it declares"},
      {"endings", "big-deflated.txt", 100, "ech", Stream::EOS, "big-deflated.txt ends after 3 of the 100 bytes it declares"},
      {"endings", "big-stored.txt", 100, "ech", Stream::EOS, "big-stored.txt ends after 3 of the 100 bytes it declares"},
      {"declares-4gib", "deflated.txt", 0xFFFFFFFF, "ech", Stream::EOS, "deflated.txt ends after 3 of the 4294967295 bytes"},
      {"declares-4gib", "stored.txt", 0xFFFFFFFF, "ech", Stream::EOS, "stored.txt ends after 3 of the 4294967295 bytes"},
  };
  for (const Liar& l : liars) {
    SCOPED_TRACE(l.entry);
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive((root + "/py/" + l.archive + ".zip").c_str()));
    Stream* s = zip.openFile(l.entry);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getStreamSize(), l.declared);
    con.clear();
    std::string bytes;
    char c = 0;
    while (bytes.size() < 1000 && s->read(1, &c)) bytes += c;
    EXPECT_EQ(bytes, l.bytes);
    EXPECT_EQ(s->getStatus(), l.status);
    EXPECT_FALSE(s->read(1, &c));
    EXPECT_EQ(con.lines().size(), 1u);
    EXPECT_TRUE(hasLine(con, l.message));
    // One large read, as a reader of the whole entry does: refused whole.
    ASSERT_TRUE(s->setPosition(0));
    std::vector<char> all(std::min<U32>(l.declared, 1 << 16));
    EXPECT_FALSE(s->read(U32(all.size()), all.data()));
    zip.closeFile(s);
  }

  const std::string archive = root + "/py/endings.zip";
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive(archive.c_str()));
  ASSERT_EQ(zip.numEntries(), 10u);
  for (U32 i = 0; i < zip.numEntries(); ++i) {
    const std::string name = zip[i].mFilename;
    if (name.starts_with("small") || name.starts_with("big")) continue;
    SCOPED_TRACE(name);
    const std::string expect = unzipP(archive, name);
    ASSERT_FALSE(expect.empty());

    con.clear();
    Stream* s = zip.openFile(name.c_str());
    ASSERT_NE(s, nullptr);
    std::string bytes;
    char c = 0;
    while (bytes.size() < 1000 && s->read(1, &c)) bytes += c;
    EXPECT_EQ(bytes, expect);
    EXPECT_EQ(s->getStatus(), Stream::EOS);
    EXPECT_FALSE(s->read(1, &c));
    zip.closeFile(s);

    // readLine drops every CR and ends a line at LF or at the end of the data.
    std::vector<std::string> expectLines(1);
    for (char ch : expect) {
      if (ch == '\n') expectLines.emplace_back();
      else if (ch != '\r') expectLines.back() += ch;
    }
    s = zip.openFile(name.c_str());
    ASSERT_NE(s, nullptr);
    std::vector<std::string> lines;
    U8 line[256];
    while (lines.size() < 100) {
      s->readLine(line, sizeof line);
      lines.emplace_back(reinterpret_cast<char*>(line));
      if (s->getStatus() == Stream::EOS) break;
    }
    EXPECT_EQ(lines, expectLines);
    zip.closeFile(s);
    EXPECT_TRUE(con.lines().empty());
  }
}

// A read-write open of a file that exists but cannot be read as an archive
// fails, says why and leaves every byte; closing the failed archive writes
// nothing. A file that does not exist starts a new archive.
TEST_F(ZipTest, ReadWriteOpensNeverRewriteWhatTheyCannotRead) {
  makeFixtures();
  std::mt19937 rng(7);
  std::string garbage(5000, '\0');
  for (char& c : garbage) c = char(rng());
  put("garbage.zip", garbage);
  put("src/save.txt", "the saved game\n");
  ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && zip -q ../cut.zip save.txt"), 0);
  put("cut.zip", readFile(root + "/cut.zip").substr(0, 60));
  // The long comment puts a valid archive's end record before the last
  // 64 KiB, where it is not looked for.
  std::string listing;
  ASSERT_EQ(runCommand("unzip -Z1 " + quote(root + "/py/long-comment.zip"), &listing), 0);
  ASSERT_EQ(listing, "save.txt\n");
  struct Case {
    const char* file;
    const char* reason;
  } cases[] = {
      {"py/long-comment.zip", "no end of central directory record in its last 64 KiB"},
      {"py/spans-disks.zip", "it spans multiple disks"},
      {"py/truncated-central-directory.zip", "its central directory cannot be read"},
      {"py/escape-dotdot.zip", "it holds entries whose names are refused"},
      {"garbage.zip", "no end of central directory record"},
      {"cut.zip", "no end of central directory record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = root + "/" + c.file;
    const std::string before = readFile(path);
    con.clear();
    {
      Zip::ZipArchive zip;
      EXPECT_FALSE(zip.openArchive(path.c_str(), Zip::ZipArchive::ReadWrite));
      EXPECT_EQ(zip.openFile("save.txt", Zip::ZipArchive::Write), nullptr);
      EXPECT_TRUE(zip.closeArchive());
    }
    EXPECT_TRUE(hasLine(con, std::string(c.file) + ": cannot be opened for writing: " + c.reason));
    EXPECT_EQ(readFile(path), before);
    EXPECT_TRUE(filesBeside(path).empty());
  }

  for (const char* fresh : {"new.zip", "empty.zip"}) {
    SCOPED_TRACE(fresh);
    const std::string path = root + "/" + fresh;
    if (std::string(fresh) == "empty.zip") put(fresh, "");
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(path.c_str(), Zip::ZipArchive::ReadWrite));
    Stream* s = zip.openFile("a.txt", Zip::ZipArchive::Write);
    ASSERT_NE(s, nullptr);
    s->write(5, "fresh");
    zip.closeFile(s);
    EXPECT_TRUE(zip.closeArchive());
    EXPECT_EQ(unzipP(path, "a.txt"), "fresh");
  }
}

// The end record is the last consistent one: a stored archive inside the
// archive carries a signature of its own, in the last 64 KiB too.
TEST_F(ZipTest, AnArchiveHoldingAStoredArchiveOpens) {
  put("inner/a.txt", "inside the bundle\n");
  put("outer/other.txt", "beside the bundle\n");
  put("comment.txt", "the outer archive's comment\n");
  ASSERT_EQ(runCommand("cd " + quote(root + "/inner") + " && zip -q ../outer/bundle.zip a.txt && cd ../outer && "
                       "zip -q -0 -z ../outer.zip bundle.zip other.txt < ../comment.txt"),
            0);
  const std::string path = root + "/outer.zip";
  std::string listing;
  ASSERT_EQ(runCommand("unzip -Z1 " + quote(path), &listing), 0);
  ASSERT_EQ(listing, "bundle.zip\nother.txt\n");
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive(path.c_str()));
  ASSERT_EQ(zip.numEntries(), 2u);
  EXPECT_EQ(zip[0].mFilename, "bundle.zip");
  EXPECT_EQ(zip[1].mFilename, "other.txt");
  EXPECT_EQ(zip.getEndOfCentralDir().mZipComment, "the outer archive's comment");
  EXPECT_EQ(readEntry(zip, "bundle.zip"), readFile(root + "/outer/bundle.zip"));
  EXPECT_EQ(readEntry(zip, "other.txt"), "beside the bundle\n");
}

// Writing a name the archive holds twice replaces both records: the archive
// then holds one, and reads see what was written, before and after closing.
TEST_F(ZipTest, WritingANameHeldTwiceReplacesEveryRecord) {
  makeFixtures();
  const std::string path = root + "/py/twice.zip";
  {
    Zip::ZipArchive zip;
    ASSERT_TRUE(zip.openArchive(path.c_str(), Zip::ZipArchive::ReadWrite));
    ASSERT_EQ(zip.numEntries(), 3u);
    Stream* s = zip.openFile("same.txt", Zip::ZipArchive::Write);
    ASSERT_NE(s, nullptr);
    s->write(7, "written");
    zip.closeFile(s);
    EXPECT_EQ(readEntry(zip, "same.txt"), "written");
    EXPECT_TRUE(zip.closeArchive());
  }
  std::string listing;
  ASSERT_EQ(runCommand("unzip -Z1 " + quote(path), &listing), 0);
  EXPECT_EQ(listing, "other.txt\nsame.txt\n");
  EXPECT_EQ(unzipP(path, "same.txt"), "written");
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive(path.c_str()));
  EXPECT_EQ(zip.numEntries(), 2u);
  EXPECT_EQ(readEntry(zip, "same.txt"), "written");
  EXPECT_EQ(readEntry(zip, "other.txt"), "other");
}

// Extraction writes no more than the entry declares and fails, with an
// error, when its data goes on past that size or stops short of it; an
// extraction that fails leaves no file.
TEST_F(ZipTest, ExtractStopsAtTheDeclaredSize) {
  makeFixtures();
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive((root + "/py/endings.zip").c_str()));
  struct Case {
    const char* entry;
    bool ok;
    const char* message;  // part of the error line, or null
    const char* written;  // what the file holds afterwards
  } cases[] = {
      {"passwd-deflated.txt", true, nullptr, "/etc/passwd"},
      {"lines-stored.txt", true, nullptr, "one\r\ntwo\n\nthree\rfour"},
      {"small-deflated.txt", false, "holds more than the 1 bytes it declares", ""},
      {"small-stored.txt", false, "holds more than the 1 bytes it declares", ""},
      {"big-deflated.txt", false, "holds fewer bytes than the 100 it declares", ""},
      {"big-stored.txt", false, "holds fewer bytes than the 100 it declares", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    con.clear();
    const std::string target = root + "/out/" + c.entry;
    EXPECT_EQ(zip.extractFile(c.entry, target.c_str()), c.ok);
    if (c.message) EXPECT_TRUE(hasLine(con, c.message));
    else EXPECT_TRUE(con.lines().empty());
    EXPECT_EQ(readFile(target), c.written);
  }
}

TEST_F(ZipTest, ExtractChecksTheCrc) {
  put("src/a.txt", "hello");
  ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && zip -q -0 ../a.zip a.txt"), 0);
  std::string bytes = readFile(root + "/a.zip");
  // The stored CRC of the central record (offset 16 of it) made wrong.
  size_t cd = bytes.rfind("PK\x01\x02");
  ASSERT_NE(cd, std::string::npos);
  bytes[cd + 16] ^= 0x55;
  writeFile(root + "/bad.zip", bytes);
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive((root + "/bad.zip").c_str()));
  bool crcFailed = false;
  EXPECT_FALSE(zip.extractFile("a.txt", (root + "/out/a.txt").c_str(), &crcFailed));
  EXPECT_TRUE(crcFailed);
  Zip::ZipArchive good;
  ASSERT_TRUE(good.openArchive((root + "/a.zip").c_str()));
  EXPECT_TRUE(good.extractFile("a.txt", (root + "/out/b/a.txt").c_str(), &crcFailed));
  EXPECT_FALSE(crcFailed);
  EXPECT_EQ(readFile(root + "/out/b/a.txt"), "hello");
}

TEST_F(ZipTest, ThePasswordIsASetting) {
  put("src/secret.txt", "secret text, secret text, secret text\n");
  ASSERT_EQ(runCommand("cd " + quote(root + "/src") + " && zip -q -P other ../other.zip secret.txt"), 0);
  Zip::ZipArchive zip;
  ASSERT_TRUE(zip.openArchive((root + "/other.zip").c_str()));
  EXPECT_NE(readEntry(zip, "secret.txt"), "secret text, secret text, secret text\n");
  Zip::ZipArchive::setPassword("other");
  EXPECT_EQ(readEntry(zip, "secret.txt"), "secret text, secret text, secret text\n");
  Zip::ZipArchive::setPassword("plovkirt");
  for (const std::string& l : con.lines()) EXPECT_EQ(l.find("other"), std::string::npos) << l;
}

class ZipMountTest : public ZipTest {
 protected:
  std::string open(const char* path) {
    Stream* s = ResourceManager->openStream(path);
    if (!s) return "<none>";
    std::string out(s->getStreamSize(), '\0');
    bool ok = out.empty() || s->read(U32(out.size()), out.data());
    ResourceManager->closeStream(s);
    return ok ? out : "<failed>";
  }
};

TEST_F(ZipMountTest, ArchivesServeTheirEntriesAsFolders) {
  put("pack/img/a.png", "from the archive");
  put("pack/b.txt", "b in pack");
  fs::create_directories(root + "/data");
  ASSERT_EQ(runCommand("cd " + quote(root + "/pack") + " && zip -q -9 -r ../data/pack.zip ."), 0);
  fs::remove_all(root + "/pack");
  ResourceManager->addPath(root.c_str());
  EXPECT_EQ(open("data/pack/img/a.png"), "from the archive");
  EXPECT_EQ(open("data/pack/b.txt"), "b in pack");
  EXPECT_EQ(ResourceManager->getSize("data/pack/img/a.png"), 16u);

  // A loose file overrides the entry.
  put("data/pack/img/a.png", "loose");
  ResourceManager->addPath(root.c_str());
  EXPECT_EQ(open("data/pack/img/a.png"), "loose");

  U32 crc = 0;
  EXPECT_TRUE(ResourceManager->getCrc("data/pack/b.txt", crc));
  EXPECT_EQ(crc, calculateCRC("b in pack", 9));
  // Purging leaves the mounted archive usable.
  ResourceManager->purge();
  EXPECT_EQ(open("data/pack/b.txt"), "b in pack");
}
