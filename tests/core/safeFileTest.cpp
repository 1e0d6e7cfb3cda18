// Every writer a script reaches replaces its file through one routine: a save
// that fails keeps the old bytes, says why, returns false and leaves no
// temporary file; a save killed half-way leaves the old or the new file and
// the next save sweeps its temporary file away; a compiled script cut short
// is compiled again. All of it on the real program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"

using namespace corvex::test;
namespace fs = std::filesystem;

namespace {

const char* const kPrefsFolder = "/home/data/Brindlemark/Skidlark HD v0.9.5";

// The program, bounded in time, with the test's own home.
const std::string kEnvironment = "timeout -k 10 100 env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 HOME=\"$PWD/home\" "
                                 "XDG_DATA_HOME=\"$PWD/home/data\"";
const std::string kLaunch = kEnvironment + " '" CORVEX_SKIDLARK "'";

// Helpers every writer's script uses: a 256 KiB text and a 200-byte line.
const char* const kCommon =
    "function onExit() {}\n"
    "function bigText() { %s = \"0123456789abcdef\"; for (%i = 0; %i < 14; %i++) %s = %s @ %s; return %s; }\n"
    "function line200() { %s = \"\"; for (%i = 0; %i < 20; %i++) %s = %s @ \"0123456789\"; return %s; }\n"
    // What a script sees of an archive's save: closeArchive returns nothing.
    "function zipHolds(%f, %e) { %z = new ZipObject(); %s = %z.openArchive(%f) ? %z.openFileForRead(%e) : 0;"
    " %z.closeArchive(); %z.delete(); return %s != 0; }\n";

struct Writer {
  const char* name;
  bool inPrefs;        // written to the per-user copy of the name
  const char* file;    // the target's name inside its folder
  const char* script;  // writes w/<name>/<file> (in %f) and leaves its result in %r
};

// Each writes far more than the 64 KiB a full disk or the size limit leaves.
const Writer kWriters[] = {
    {"fileobject", true, "options.txt",
     "%o = new FileObject(); %ok = %o.openForWrite(%f); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %c = %o.close(); %o.delete();"
     "echo(\"FILEOBJECT open \" @ %ok @ \" close \" @ %c); %r = %ok && %c;"},
    {"fileappend", true, "log.txt",
     "%o = new FileObject(); %ok = %o.openForAppend(%f); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %r = %o.close() && %ok; %o.delete();"},
    {"filestream", false, "data.bin",
     "%o = new FileStreamObject(); %ok = %o.open(%f, \"write\"); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %r = %o.close() && %ok; %o.delete();"},
    {"copyfrom", false, "copy.bin",
     "%in = new FileStreamObject(); %in.open(\"big.bin\", \"read\"); %o = new FileStreamObject();"
     "%ok = %o.open(%f, \"write\") && %o.copyFrom(%in); %r = %o.close() && %ok; %o.delete(); %in.delete();"},
    {"export", false, "vars.cs",
     "%l = line200(); for (%i = 0; %i < 1000; %i++) $Big::v[%i] = %l; %r = export(\"$Big::*\", %f);"},
    {"actionmap", false, "map.cs",
     "%m = new ActionMap(BigMap); %l = line200(); for (%i = 0; %i < 4; %i++) %l = %l @ %l;"
     "for (%k = 0; %k < 26; %k++) %m.bindCmd(keyboard, getSubStr(\"abcdefghijklmnopqrstuvwxyz\", %k, 1), %l, %l);"
     "%r = %m.save(%f); %m.delete();"},
    {"xml", true, "doc.xml",
     "%d = new SimXMLDocument(); %d.addNewElement(\"r\"); %d.addText(bigText()); %r = %d.saveFile(%f); %d.delete();"},
    {"objectsave", true, "objs.cs",
     "%o = new ScriptObject(); %l = line200(); for (%i = 0; %i < 1000; %i++) %o.setFieldValue(\"f\" @ %i, %l);"
     "%r = %o.save(%f); %o.delete();"},
    {"saveobject", false, "objs.obj",
     "%o = new ScriptObject(); %l = line200(); for (%i = 0; %i < 1000; %i++) %o.setFieldValue(\"f\" @ %i, %l);"
     "%r = saveObject(%o, %f); %o.delete();"},
    // The script is the target's name without ".dso".
    {"compile", false, "big.cs.dso", "%r = compile(getSubStr(%f, 0, strlen(%f) - 4));"},
    {"extract", false, "big.txt",
     "%z = new ZipObject(); %z.openArchive(\"big.zip\"); %r = %z.extractFile(\"big.txt\", %f); %z.closeArchive(); %z.delete();"},
    {"png2jpg", false, "pic.jpg", "%r = png2jpg(getSubStr(%f, 0, strlen(%f) - 4) @ \".png\") == 0;"},
    // An archive (noise that does not deflate) written over an old one.
    {"zipwrite", false, "save.zip",
     "%z = new ZipObject(); %ok = %z.openArchive(%f, \"write\") && %z.addFile(\"noise.bin\", \"noise.bin\");"
     "%z.closeArchive(); %z.delete(); %r = %ok && zipHolds(%f, \"noise.bin\");"},
    {"zipreadwrite", false, "save.zip",
     "%z = new ZipObject(); %ok = %z.openArchive(%f, \"readwrite\") && %z.addFile(\"noise.bin\", \"noise.bin\");"
     "%z.closeArchive(); %z.delete(); %r = %ok && zipHolds(%f, \"noise.bin\");"},
};

struct Condition {
  const char* name;
  const char* reason;  // what the console line gives as the system's reason
};
const Condition kConditions[] = {
    {"readonly", "Read-only file system"},
    {"folder", "Is a directory"},
    {"full", "No space left on device"},
    {"sizelimit", "File too large"},
};

std::string oldBytes(const Writer& w) { return std::string("old ") + w.name + " bytes that must survive\n"; }

// An archive's old file is an archive, which a read-write open must read.
bool isArchive(const Writer& w) { return std::string(w.file).find(".zip") != std::string::npos; }

// A script of about 165 KiB that compiles to far more than 64 KiB.
std::string bigScript() {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "$Big::s" + std::to_string(i) + " = \"" + std::to_string(i) + "_0123456789abcdef0123456789abcdef\";\n";
  return text;
}

// Single-quoted for the shell.
std::string sq(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
  return found;
}

// Every writer's function write_<name>(%f), which returns its result.
std::string writerFunctions() {
  std::string text = kCommon;
  for (const Writer& w : kWriters)
    text += std::string("function write_") + w.name + "(%f) { " + w.script + " return %r; }\n";
  return text;
}

// A line that saves through writer w to path (relative to the game folder)
// and prints "RESULT <tag> 1" or "RESULT <tag> 0".
std::string saveLine(const Writer& w, const std::string& path, const std::string& tag) {
  return "echo(\"RESULT " + tag + " \" @ (write_" + w.name + "(\"" + path + "\") ? 1 : 0));\n";
}

const Writer& writerNamed(const char* name) {
  for (const Writer& w : kWriters)
    if (std::string(w.name) == name) return w;
  return kWriters[0];
}

uint32_t modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? uint32_t(st.st_mode & 07777) : 0u;
}

std::uintmax_t treeBytes(const std::string& folder) {
  std::uintmax_t total = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) total += (e.file_size() + 4095) / 4096 * 4096;
  return total;
}

class SafeFileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = makeTempDir("safefile");
    std::string big(300000, 'z');
    for (size_t i = 0; i < big.size(); i += 61) big[i] = '\n';
    writeFile(dir + "/big.bin", big);
    fs::create_directories(dir + "/zipsrc");
    writeFile(dir + "/zipsrc/big.txt", big);
    ASSERT_EQ(runCommand("cd " + sq(dir + "/zipsrc") + " && zip -q -0 ../big.zip big.txt"), 0);
    std::string noise(200000, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : noise) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = char(x >> 24);
    }
    writeFile(dir + "/noise.bin", noise);
    fs::create_directories(dir + "/oldzip");
    writeFile(dir + "/oldzip/save.txt", "the old saved game\n");
    ASSERT_EQ(runCommand("cd " + sq(dir + "/oldzip") + " && zip -q ../old.zip save.txt"), 0);
  }
  void TearDown() override { removeTree(dir); }

  std::string folderOf(const Writer& w) const { return folderFor(w.name, w.inPrefs); }
  std::string folderFor(const std::string& name, bool inPrefs) const {
    return dir + (inPrefs ? kPrefsFolder : "") + "/w/" + name;
  }

  // What writer w's save of folder/file reads (the script compile compiles,
  // the picture png2jpg converts) and, with old, the file it replaces.
  void stage(const Writer& w, const std::string& folder, const std::string& file, bool old = true) {
    fs::create_directories(folder);
    if (old) writeFile(folder + "/" + file, isArchive(w) ? readFile(dir + "/old.zip") : oldBytes(w));
    const std::string stem = file.substr(0, file.size() - 4);
    if (std::string(w.name) == "compile") writeFile(folder + "/" + stem, bigScript());
    if (std::string(w.name) == "png2jpg") fs::copy_file(dir + "/pic.png", folder + "/" + stem + ".png");
  }

  bool makePicture() {
    return runCommand("cd " + sq(dir) + " && convert -size 400x400 xc: +noise Random pic.png") == 0;
  }

  // Runs script (bash) in a user and mount namespace of its own from the
  // test folder; its output is returned in out.
  int runInNamespace(const std::string& script, std::string& out) {
    writeFile(dir + "/run.sh", script);
    out.clear();
    return runCommand("cd " + sq(dir) + " && unshare -rm bash run.sh 2>&1", &out);
  }

  int runProgram(std::string& out) {
    out.clear();
    return runCommand("cd " + sq(dir) + " && " + kLaunch + " 2>&1", &out);
  }

  std::string dir;
};

TEST_F(SafeFileRun, EveryWriterKeepsTheOldFileAndSaysWhyWhenTheSaveFails) {
  CORVEX_NEEDS_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick convert");
  ASSERT_EQ(runCommand("cd " + sq(dir) + " && convert -size 400x400 xc: +noise Random pic.png"), 0);
  std::string main = kCommon;
  for (const Writer& w : kWriters)
    main += std::string("function write_") + w.name + "(%f) { " + w.script + " return %r; }\n" + "echo(\"RESULT " +
            w.name + " \" @ (write_" + w.name + "(\"w/" + w.name + "/" + w.file + "\") ? 1 : 0));\n";
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);

  const std::string oldArchive = readFile(dir + "/old.zip");
  auto before = [&](const Writer& w) { return isArchive(w) ? oldArchive : oldBytes(w); };
  for (const Condition& c : kConditions) {
    SCOPED_TRACE(c.name);
    const std::string cond = c.name;
    std::string prepare = "set -e\n", collect;
    for (const Writer& w : kWriters) {
      const std::string folder = folderOf(w), stage = dir + "/stage/" + w.name, after = dir + "/after/" + w.name;
      removeTree(folder);
      removeTree(after);
      fs::create_directories(folder);
      fs::create_directories(stage);
      fs::create_directories(after);
      if (cond == "folder") fs::create_directories(stage + "/" + w.file);
      else writeFile(stage + "/" + w.file, before(w));
      if (std::string(w.name) == "compile") writeFile(stage + "/big.cs", bigScript());
      if (std::string(w.name) == "png2jpg") fs::copy_file(dir + "/pic.png", stage + "/pic.png");
      // A disk that holds what is there and 64 KiB more.
      if (cond == "full")
        prepare += "mount -t tmpfs -o size=" + std::to_string(treeBytes(stage) / 1024 + 64) + "k tmpfs " +
                   sq(folder) + "\n";
      prepare += "cp -a " + sq(stage) + "/. " + sq(folder) + "/\n";
      if (cond == "readonly")
        prepare += "mount --bind " + sq(folder) + " " + sq(folder) + "\nmount -o remount,bind,ro " + sq(folder) +
                   " " + sq(folder) + "\n";
      // What the program left, seen before the namespace's mounts go away.
      collect += "cp -a " + sq(folder) + "/. " + sq(after) + "/\n";
    }
    // An ignored SIGXFSZ stays ignored across exec: writes then fail with EFBIG.
    const std::string limit = cond == "sizelimit" ? "trap '' XFSZ; ulimit -f 64; " : "";
    std::string out;
    const int rc = runInNamespace(prepare + "set +e\n(" + limit + "exec " + kLaunch + ")\nrc=$?\n" + collect +
                                      "exit $rc\n",
                                  out);
    EXPECT_EQ(rc, 0) << out;
    // What a script sees of a failed options save.
    const bool opens = cond == "full" || cond == "sizelimit";
    EXPECT_NE(out.find(opens ? "FILEOBJECT open 1 close 0" : "FILEOBJECT open 0 close 0"), std::string::npos) << out;
    for (const Writer& w : kWriters) {
      SCOPED_TRACE(w.name);
      const std::string target = folderOf(w) + "/" + w.file, after = dir + "/after/" + w.name;
      EXPECT_NE(out.find(std::string("RESULT ") + w.name + " 0"), std::string::npos) << out;
      if (cond == "folder") {
        EXPECT_TRUE(fs::is_directory(after + "/" + w.file));
      } else if (std::string(w.name) == "compile" && cond != "readonly") {
        // An old compiled file came from an older script: it must not
        // shadow the script, so a compile that fails removes it.
        EXPECT_FALSE(fs::exists(after + "/" + w.file));
      } else {
        EXPECT_EQ(readFile(after + "/" + w.file), before(w));
      }
      EXPECT_NE(out.find("could not save '" + target + "': "), std::string::npos) << out;
      EXPECT_TRUE(leftovers(after).empty());
      removeTree(dir + "/stage/" + w.name);
    }
    EXPECT_NE(out.find(std::string("(") + c.reason + ")"), std::string::npos) << out;
  }
}

// A log grows line by line in place: a logger says when it cannot open its
// file or loses lines.
TEST_F(SafeFileRun, ALoggerSaysWhenItCannotWrite) {
  fs::create_directories(dir + "/logs/folder.log");
  writeFile(dir + "/main.cs", std::string(kCommon) +
                                  "%a = new ConsoleLogger(A, \"logs/folder.log\");"
                                  "echo(\"FOLDER \" @ %a.attach()); %a.delete();\n"
                                  "%b = new ConsoleLogger(B, \"logs/big.log\"); %l = line200();"
                                  "for (%i = 0; %i < 1000; %i++) echo(%l); %b.detach(); %b.delete();\n"
                                  "echo(\"AFTER\"); quit();\n");
  std::string out;
  EXPECT_EQ(runInNamespace("(trap '' XFSZ; ulimit -f 64; exec " + kLaunch + ")\n", out), 0) << out;
  EXPECT_NE(out.find("ConsoleLogger::attach - cannot open 'logs/folder.log' (Is a directory)."), std::string::npos)
      << out;
  EXPECT_NE(out.find("FOLDER 0"), std::string::npos) << out;
  EXPECT_NE(out.find("ConsoleLogger - writing to 'logs/big.log' failed (File too large); lines are lost."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("AFTER"), std::string::npos) << out;
  EXPECT_TRUE(fs::is_directory(dir + "/logs/folder.log"));
  EXPECT_LE(fs::file_size(dir + "/logs/big.log"), 64u * 1024u);
}

// A save killed half-way leaves the old file or the new one, and the next
// save sweeps away the temporary file it left.
TEST_F(SafeFileRun, AKilledSaveLeavesOldOrNewAndTheNextSaveSweepsUp) {
  const std::string build = std::string(kCommon) +
                            "%o = new ScriptObject(Big); %l = bigText();"
                            "for (%i = 0; %i < 12; %i++) %o.setFieldValue(\"f\" @ %i, %l);";
  const std::string forever = build + "while (true) Big.save(\"out/objs.cs\");\n";
  const std::string once = build + "Big.save(\"out/objs.cs\"); quit();\n";
  // An object's save goes to the per-user copy of its file.
  const std::string out = dir + kPrefsFolder + "/out", target = out + "/objs.cs";
  fs::create_directories(out);
  const std::string old = "// old\n";
  std::string saved;  // what a whole save writes
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    writeFile(target, old);
    writeFile(dir + "/main.cs", forever);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("CORVEX_BATCH", "1", 1);
      setenv("HOME", (dir + "/home").c_str(), 1);
      setenv("XDG_DATA_HOME", (dir + "/home/data").c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(CORVEX_SKIDLARK, CORVEX_SKIDLARK, static_cast<char*>(nullptr));
      _exit(127);
    }
    // Killed while a temporary file is being written: stopped once one is
    // seen, killed if it is still there, else let go on.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool ended = false, caught = false;
    int status = 0;
    while (!caught && !ended && std::chrono::steady_clock::now() < limit) {
      if (leftovers(out).empty()) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      kill(pid, SIGSTOP);
      waitpid(pid, &status, WUNTRACED);
      caught = !leftovers(out).empty();
      if (!caught) kill(pid, SIGCONT);
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    ASSERT_FALSE(ended) << "the program ended by itself";
    ASSERT_FALSE(leftovers(out).empty()) << "no save began in time";
    const std::string now = readFile(target);
    if (!saved.empty()) {
      EXPECT_TRUE(now == old || now == saved) << "a partial file under the real name";
    } else {
      EXPECT_TRUE(now == old || now.find("};") != std::string::npos) << "a partial file under the real name";
    }

    std::string shown;
    writeFile(dir + "/main.cs", once);
    EXPECT_EQ(runProgram(shown), 0) << shown;
    EXPECT_TRUE(leftovers(out).empty());
    const std::string whole = readFile(target);
    EXPECT_GT(whole.size(), 12u * 256u * 1024u);
    if (!saved.empty()) {
      EXPECT_EQ(whole, saved);
    }
    saved = whole;
  }
}

// A compiled script cut short (a disk that filled while it was written) is
// set aside and its script compiled again.
TEST_F(SafeFileRun, ACutCompiledScriptIsCompiledAgain) {
  writeFile(dir + "/main.cs", "function onExit() {}\nexec(\"prog.cs\");\nquit();\n");
  writeFile(dir + "/prog.cs", bigScript() + "echo(\"prog ran \" @ $Big::s2999);\n");
  std::string out;
  ASSERT_EQ(runProgram(out), 0) << out;
  const std::string whole = readFile(dir + "/prog.cs.dso");
  ASSERT_GT(whole.size(), 1000u) << out;
  for (size_t length : {size_t(0), size_t(2), size_t(8), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    writeFile(dir + "/prog.cs.dso", whole.substr(0, length));
    ASSERT_EQ(runProgram(out), 0) << out;
    EXPECT_NE(out.find("prog ran 2999_"), std::string::npos) << out;
    EXPECT_NE(out.find("Compiling prog.cs..."), std::string::npos) << out;
    EXPECT_EQ(readFile(dir + "/prog.cs.dso"), whole);
  }
  // Whole again: run without compiling.
  ASSERT_EQ(runProgram(out), 0) << out;
  EXPECT_NE(out.find("prog ran 2999_"), std::string::npos) << out;
  EXPECT_EQ(out.find("Compiling prog.cs..."), std::string::npos) << out;
}

// Deep paths and long names save like short ones, the temporary name fitting
// wherever the name fits, and a leftover of a killed save with a long name is
// swept as any other; a name the file system cannot take is refused with the
// reason before anything is made.
TEST_F(SafeFileRun, LongPathsAndNamesSaveAndTooLongOnesAreRefusedFirst) {
  CORVEX_NEEDS_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick convert");
  ASSERT_TRUE(makePicture());
  struct Row {
    const char* tag;
    size_t pathLength;  // of the whole target path, or
    size_t nameLength;  // of the target's name
    bool saves;
  };
  const Row rows[] = {
      {"path250", 250, 0, true}, {"path300", 300, 0, true}, {"name245", 0, 245, true}, {"name256", 0, 256, false}};
  struct Case {
    const Writer* w;
    const Row* row;
    std::string folder, name;
  };
  // The id of a process that has ended, as a killed save's was.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);

  std::vector<Case> cases;
  std::string main = writerFunctions();
  for (const Row& row : rows) {
    for (const Writer& w : kWriters) {
      Case c{&w, &row, folderOf(w), w.file};
      if (row.pathLength) {
        const size_t fixed = c.folder.size() + 2 + c.name.size();
        ASSERT_LT(fixed, row.pathLength) << "the test folder's path is too long";
        c.folder += "/" + std::string(row.pathLength - fixed, 'p');
      } else {
        // A picture of a name that long could not exist to be converted.
        if (!row.saves && std::string(w.name) == "png2jpg") continue;
        const std::string extension = strchr(w.file, '.');
        c.folder += std::string("/") + row.tag;
        c.name = std::string(row.nameLength - extension.size(), 'n') + extension;
      }
      stage(w, c.folder, c.name, row.saves);
      // A killed save's leftover: the name cut to leave room on a file system
      // of 255-byte names.
      if (row.nameLength && row.saves)
        writeFile(c.folder + "/" + c.name.substr(0, 255 - 25) + ".tmp" + std::to_string(dead) + "_7", "left");
      const std::string relative = "w/" + std::string(w.name) + c.folder.substr(folderOf(w).size()) + "/" + c.name;
      main += saveLine(w, relative, std::string(row.tag) + "/" + w.name);
      cases.push_back(c);
    }
  }
  // A refused name makes no folder either.
  main += saveLine(writerNamed("fileobject"), "w/fileobject/new/" + std::string(252, 'n') + ".txt", "newfolder");
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);

  std::string out;
  ASSERT_EQ(runProgram(out), 0) << out;
  for (const Case& c : cases) {
    const std::string tag = std::string(c.row->tag) + "/" + c.w->name, target = c.folder + "/" + c.name;
    SCOPED_TRACE(tag);
    EXPECT_NE(out.find("RESULT " + tag + (c.row->saves ? " 1" : " 0")), std::string::npos) << out;
    if (c.row->saves) {
      EXPECT_TRUE(fs::exists(target));
      EXPECT_NE(readFile(target), isArchive(*c.w) ? readFile(dir + "/old.zip") : oldBytes(*c.w));
    } else {
      EXPECT_NE(out.find("could not save '" + target + "': its path is too long (File name too long)."),
                std::string::npos)
          << out;
    }
    EXPECT_TRUE(leftovers(c.folder).empty());
  }
  EXPECT_NE(out.find("RESULT newfolder 0"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(folderOf(writerNamed("fileobject")) + "/new"));
}

// A file larger than a stream can hold (a sparse one, costing no disk) that
// any appending writer is asked to append to is refused with the reason and
// keeps every byte; nothing is copied. The same appends to a small file add
// to it.
TEST_F(SafeFileRun, AppendsToAFileOver4GiBAreRefusedAndTheFileKeptWhole) {
  struct Appender {
    const char* name;
    bool inPrefs;
    const char* file;
    const char* script;  // appends to %f, result in %r
    const char* added;   // what the append adds to a small file
  };
  const Appender appenders[] = {
      {"fileobject", true, "log.txt",
       "%o = new FileObject(); %ok = %o.openForAppend(%f); %o.writeLine(\"new line\"); %r = %o.close() && %ok;"
       "%o.delete();",
       "new line"},
      {"readwrite", false, "data.bin",
       "%o = new FileStreamObject(); %ok = %o.open(%f, \"readwrite\"); %o.setPosition(%o.getStreamSize());"
       "%o.writeLine(\"new line\"); %r = %o.close() && %ok; %o.delete();",
       "new line"},
      {"writeappend", false, "data.bin",
       "%o = new FileStreamObject(); %ok = %o.open(%f, \"writeappend\"); %o.setPosition(%o.getStreamSize());"
       "%o.writeLine(\"new line\"); %r = %o.close() && %ok; %o.delete();",
       "new line"},
      {"export", false, "vars.cs", "$Append::line = \"new line\"; %r = export(\"$Append::*\", %f, true);", "new line"},
      {"actionmap", false, "map.cs",
       "%m = new ActionMap(AppendMap); %m.bindCmd(keyboard, \"a\", \"\", \"\"); %r = %m.save(%f, true); %m.delete();",
       "AppendMap"},
      // A logger appends in place; detach tells whether it was attached.
      {"logger", false, "game.log",
       "%l = new ConsoleLogger(AppendLog, %f, true); echo(\"new line\"); %r = %l.detach(); %l.delete();", "new line"},
  };
  const std::string marker = "the end of a large file\n";
  std::string main = kCommon;
  for (const Appender& a : appenders) {
    main += std::string("function append_") + a.name + "(%f) { " + a.script + " return %r; }\n";
    for (const char* size : {"small", "large"}) {
      const std::string folder = folderFor(std::string("append/") + size + "/" + a.name, a.inPrefs);
      fs::create_directories(folder);
      const std::string target = folder + "/" + a.file;
      if (std::string(size) == "small") writeFile(target, marker);
      else
        ASSERT_EQ(runCommand("truncate -s 5G " + sq(target) + " && printf %s " + sq(marker) + " >>" + sq(target)), 0);
      main += std::string("echo(\"RESULT ") + size + "/" + a.name + " \" @ (append_" + a.name + "(\"w/append/" + size +
              "/" + a.name + "/" + a.file + "\") ? 1 : 0));\n";
    }
  }
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);

  std::string out;
  ASSERT_EQ(runProgram(out), 0) << out;
  const std::uintmax_t large = (std::uintmax_t(5) << 30) + marker.size();
  for (const Appender& a : appenders) {
    SCOPED_TRACE(a.name);
    const std::string small = folderFor(std::string("append/small/") + a.name, a.inPrefs) + "/" + a.file;
    const std::string big = folderFor(std::string("append/large/") + a.name, a.inPrefs) + "/" + a.file;
    EXPECT_NE(out.find(std::string("RESULT small/") + a.name + " 1"), std::string::npos) << out;
    const std::string grown = readFile(small);
    EXPECT_EQ(grown.rfind(marker, 0), 0u) << grown;
    EXPECT_NE(grown.find(a.added, marker.size()), std::string::npos) << grown;

    EXPECT_NE(out.find(std::string("RESULT large/") + a.name + " 0"), std::string::npos) << out;
    EXPECT_EQ(fs::file_size(big), large);
    std::ifstream in(big, std::ios::binary);
    in.seekg(std::streamoff(large - marker.size()));
    std::string tail(marker.size(), '\0');
    in.read(tail.data(), std::streamsize(tail.size()));
    EXPECT_EQ(tail, marker);
    struct stat st;
    ASSERT_EQ(::stat(big.c_str(), &st), 0);
    EXPECT_LT(st.st_blocks * 512, 1 << 20) << "the holes were written";
    EXPECT_TRUE(leftovers(fs::path(big).parent_path()).empty());
  }
  EXPECT_NE(out.find("could not save '" + folderFor("append/large/export", false) +
                     "/vars.cs': it is larger than the 4 GiB - 1 bytes a stream can hold (File too large)."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ConsoleLogger::attach - cannot open 'w/append/large/logger/game.log' (File too large)."),
            std::string::npos)
      << out;
}

// Another local user who watches the folders and opens every file made in
// them at once opens none of a save's files: no writer's temporary file, not
// the journal's while it records, not the zip writer's scratch files. The
// watcher does read a file whose mode lets it, so it could see a fault.
TEST_F(SafeFileRun, AnotherUserWatchingTheFoldersOpensNoFileOfASave) {
  CORVEX_NEEDS_TOOL(geteuid() == 0, "root, to watch as another user");
  CORVEX_NEEDS_TOOL(runCommand("command -v setpriv >/dev/null && test -x /usr/bin/python3") == 0,
                    "setpriv and /usr/bin/python3");
  CORVEX_NEEDS_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick convert");
  ASSERT_TRUE(makePicture());
  // The user may pass through every folder up to the watched ones, so only a
  // file's own mode keeps it out.
  for (const std::string& folder : {fs::path(dir).parent_path().string(), dir})
    ASSERT_EQ(::chmod(folder.c_str(), 0711), 0);
  std::map<std::string, std::string> watched;  // label: folder
  for (const Writer& w : kWriters) {
    stage(w, folderOf(w), w.file);
    ASSERT_EQ(::chmod((folderOf(w) + "/" + w.file).c_str(), 0600), 0);
    watched[w.name] = folderOf(w);
  }
  watched["journal"] = dir + "/w/journal";
  watched["scratch"] = dir + "/tmp";
  watched["control"] = dir + "/w/control";
  for (const auto& [label, folder] : watched) fs::create_directories(folder);
  writeFile(dir + "/w/journal/game.jrn", "old journal");
  ASSERT_EQ(::chmod((dir + "/w/journal/game.jrn").c_str(), 0600), 0);
  // Every folder on the way is open to passing through and listing.
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_directory()) fs::permissions(it->path(), fs::perms(0755));
  fs::create_directories(dir + "/seen");
  fs::permissions(dir + "/seen", fs::perms(0777));

  // Each save is made again until the watcher has caught its temporary
  // file (a save can end before the watcher looks).
  std::string main = writerFunctions() + "saveJournal(\"w/journal/game.jrn\");\n";
  for (const Writer& w : kWriters)
    main += std::string("for (%t = 0; %t < 200 && fileSize(\"seen/") + w.name + "\") < 0; %t++) %r = write_" + w.name +
            "(\"w/" + w.name + "/" + w.file + "\");\necho(\"RESULT " + w.name + " \" @ %r @ \" tries \" @ %t);\n";
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);

  std::string labels;
  for (const auto& [label, folder] : watched) labels += " " + sq(label + "=" + folder);
  const std::string script =
      "umask 022\nexport TMPDIR=" + sq(dir + "/tmp") + "\n" +
      "setpriv --reuid=nobody --regid=nogroup --clear-groups /usr/bin/python3 - seen" + labels + " <" +
      sq(CORVEX_SOURCE_DIR "/tests/core/watch-new-files") + " >watch.out 2>&1 &\nwatcher=$!\n" +
      "n=0\nuntil grep -q READY watch.out || ! kill -0 $watcher 2>/dev/null || [ $n -ge 6000 ]; do n=$((n+1)); "
      "sleep 0.01; done\n"
      "grep -q READY watch.out || { kill $watcher; cat watch.out; exit 90; }\n"
      "echo readable >w/control/ctl.txt\n" +
      "(exec " + kLaunch + ")\nrc=$?\n: >w/control/watch.stop\nwait $watcher\nexit $rc\n";
  writeFile(dir + "/watch.sh", script);
  std::string out;
  ASSERT_EQ(runCommand("cd " + sq(dir) + " && bash watch.sh 2>&1", &out), 0) << out;
  const std::string watch = readFile(dir + "/watch.out");
  EXPECT_NE(watch.find("READ control ctl.txt "), std::string::npos) << "the watcher could not read a readable file";
  EXPECT_NE(watch.find("STOPPED"), std::string::npos) << watch;
  std::vector<std::string> read;
  std::istringstream lines(watch);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("READ ", 0) == 0 && line.rfind("READ control ", 0) != 0) read.push_back(line);
  EXPECT_TRUE(read.empty()) << watch;
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.name);
    EXPECT_NE(out.find(std::string("RESULT ") + w.name + " 1"), std::string::npos) << out;
    EXPECT_NE(watch.find(std::string("DENIED ") + w.name + " "), std::string::npos) << watch;
    EXPECT_EQ(modeOf(folderOf(w) + "/" + w.file), 0600u);
    EXPECT_TRUE(leftovers(folderOf(w)).empty());
  }
  EXPECT_NE(watch.find("DENIED journal "), std::string::npos) << watch;
  EXPECT_EQ(modeOf(dir + "/w/journal/game.jrn"), 0600u);
  EXPECT_NE(readFile(dir + "/w/journal/game.jrn"), "old journal");
  EXPECT_TRUE(fs::is_empty(dir + "/tmp")) << "a scratch file outlived the program";
}

// At the system calls: a save's temporary file is created owner-only,
// exclusively and never through a link, gets its final mode on the
// descriptor, and when it replaces a file it is synced before the rename and
// the folder after; a new file gets the mode a new file gets. The zip
// writer's scratch files are created the same way and removed at once.
TEST_F(SafeFileRun, SavesArePrivateFromBirthAndSyncedBeforeTheyReplace) {
  CORVEX_NEEDS_TOOL(runCommand("command -v strace >/dev/null") == 0, "strace");
  CORVEX_NEEDS_TOOL(runCommand("command -v convert >/dev/null") == 0, "ImageMagick convert");
  ASSERT_TRUE(makePicture());
  std::map<std::string, uint32_t> expected;  // target: the mode it must end with
  std::string main = writerFunctions() + "saveJournal(\"w/journal/game.jrn\");\n";
  for (const Writer& w : kWriters) {
    stage(w, folderOf(w), w.file);
    const std::string target = folderOf(w) + "/" + w.file;
    ASSERT_EQ(::chmod(target.c_str(), 0660), 0);
    expected[target] = 0660;
    main += saveLine(w, "w/" + std::string(w.name) + "/" + w.file, w.name);
  }
  fs::create_directories(dir + "/w/journal");
  writeFile(dir + "/w/journal/game.jrn", "old journal");
  expected[dir + "/w/journal/game.jrn"] = 0600;
  // A new file, under the umask the run has.
  const std::string fresh = folderOf(writerNamed("filestream")) + "/new.bin";
  main += saveLine(writerNamed("filestream"), "w/filestream/new.bin", "new");
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);
  fs::create_directories(dir + "/tmp");

  std::string out;
  // Only the main thread, which saves, is traced; the leak check cannot run
  // under a tracer.
  ASSERT_EQ(runCommand("cd " + sq(dir) + " && umask 027 && TMPDIR=" + sq(dir + "/tmp") + " " + kEnvironment +
                           " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace -qq -s 4096 -o trace.txt"
                           " -e trace=openat,fchmod,fsync,fdatasync,close,rename,renameat,renameat2,unlink,unlinkat '"
                           CORVEX_SKIDLARK "' 2>&1",
                       &out),
            0)
      << out;
  for (const Writer& w : kWriters)
    EXPECT_NE(out.find(std::string("RESULT ") + w.name + " 1"), std::string::npos) << out;
  EXPECT_NE(out.find("RESULT new 1"), std::string::npos) << out;

  struct Created {
    std::string path, flags, mode, finalMode;
    size_t synced = 0;  // the call's number, 0 for none
  };
  std::vector<Created> created;
  std::map<int, size_t> open;  // descriptor: index in created, or npos for another file
  std::map<int, std::string> folders;
  std::map<std::string, size_t> folderSynced;  // folder: the number of its last sync
  struct Rename {
    std::string from, to;
    size_t at;
  };
  std::vector<Rename> renames;
  std::map<std::string, size_t> unlinked;
  const std::regex openCall(R"re(^openat\(AT_FDCWD, "([^"]*)", ([A-Z_|]+)(?:, (0[0-7]+))?\)\s+= (-?\d+))re");
  const std::regex fdCall(R"re(^(fchmod|fsync|fdatasync|close)\((\d+)(?:, (0[0-7]+))?\)\s+= 0)re");
  const std::regex renameCall(
      R"re(^rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)"(?:, 0)?\)\s+= 0)re");
  const std::regex unlinkCall(R"re(^unlink(?:at)?\((?:AT_FDCWD, )?"([^"]*)"(?:, 0)?\)\s+= 0)re");
  std::istringstream trace(readFile(dir + "/trace.txt"));
  size_t at = 0;
  for (std::string line; std::getline(trace, line);) {
    ++at;
    std::smatch m;
    if (std::regex_search(line, m, openCall)) {
      const int fd = std::stoi(m[4]);
      if (fd < 0) continue;
      open[fd] = std::string::npos;
      folders.erase(fd);
      if (m[2].str().find("O_DIRECTORY") != std::string::npos) folders[fd] = m[1];
      if (m[2].str().find("O_CREAT") == std::string::npos || m[1].str().rfind(dir, 0) != 0) continue;
      created.push_back({m[1], m[2], m[3], "", 0});
      open[fd] = created.size() - 1;
    } else if (std::regex_search(line, m, fdCall)) {
      const int fd = std::stoi(m[2]);
      const auto it = open.find(fd);
      if (m[1] == "close") {
        open.erase(fd);
        folders.erase(fd);
      } else if (m[1] == "fchmod" && it != open.end() && it->second != std::string::npos) {
        created[it->second].finalMode = m[3];
      } else if (m[1] != "fchmod" && folders.count(fd)) {
        folderSynced[folders[fd]] = at;
      } else if (m[1] != "fchmod" && it != open.end() && it->second != std::string::npos) {
        created[it->second].synced = at;
      }
    } else if (std::regex_search(line, m, renameCall)) {
      renames.push_back({m[1], m[2], at});
    } else if (std::regex_search(line, m, unlinkCall)) {
      unlinked[m[1]] = at;
    }
  }

  auto findCreated = [&](const std::string& path) -> const Created* {
    for (const Created& c : created)
      if (c.path == path) return &c;
    return nullptr;
  };
  // Everything the program made in the test's folders, scratch files and
  // temporary files alike.
  ASSERT_FALSE(created.empty());
  for (const Created& c : created) {
    SCOPED_TRACE(c.path);
    for (const char* flag : {"O_CREAT", "O_EXCL", "O_NOFOLLOW"})
      EXPECT_NE(c.flags.find(flag), std::string::npos) << c.flags;
    EXPECT_EQ(c.mode, "0600");
    if (c.path.rfind(dir + "/tmp/", 0) == 0) {
      EXPECT_EQ(unlinked.count(c.path), 1u) << "a scratch file kept its name";
    }
  }
  EXPECT_TRUE(fs::is_empty(dir + "/tmp"));
  expected[fresh] = 0640;
  for (const auto& [target, mode] : expected) {
    SCOPED_TRACE(target);
    const Rename* rename = nullptr;
    for (const Rename& r : renames)
      if (r.to == target) rename = &r;
    ASSERT_NE(rename, nullptr);
    const Created* temp = findCreated(rename->from);
    ASSERT_NE(temp, nullptr) << "the replacing file was not made by the save";
    char octal[8];
    snprintf(octal, sizeof octal, "0%o", mode);
    EXPECT_EQ(temp->finalMode, octal);
    EXPECT_EQ(modeOf(target), mode);
    if (target == fresh) continue;
    EXPECT_GT(temp->synced, 0u) << "not synced";
    EXPECT_LT(temp->synced, rename->at) << "synced after the rename";
    const std::string folder = fs::path(target).parent_path().string();
    EXPECT_GT(folderSynced[folder], rename->at) << "the folder was not synced after the rename";
  }
}

}  // namespace
