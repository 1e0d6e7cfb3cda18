// Every writer a script reaches replaces its file through one routine: a save
// that fails keeps the old bytes, says why, returns false and leaves no
// temporary file; a save killed half-way leaves the old or the new file and
// the next save sweeps its temporary file away; a compiled script cut short
// is compiled again. All of it on the real program.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"

using namespace corvex::test;
namespace fs = std::filesystem;

namespace {

const char* const kPrefsFolder = "/home/data/Brindlemark/Skidlark HD v0.9.5";

// The program, bounded in time, with the test's own home.
const std::string kLaunch = "timeout -k 10 100 env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 HOME=\"$PWD/home\" "
                            "XDG_DATA_HOME=\"$PWD/home/data\" '" CORVEX_SKIDLARK "'";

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
    {"compile", false, "big.cs.dso", "%r = compile(filePath(%f) @ \"/big.cs\");"},
    {"extract", false, "big.txt",
     "%z = new ZipObject(); %z.openArchive(\"big.zip\"); %r = %z.extractFile(\"big.txt\", %f); %z.closeArchive(); %z.delete();"},
    {"png2jpg", false, "pic.jpg", "%r = png2jpg(filePath(%f) @ \"/pic.png\") == 0;"},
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

  std::string folderOf(const Writer& w) const { return dir + (w.inPrefs ? kPrefsFolder : "") + "/w/" + w.name; }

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

}  // namespace
