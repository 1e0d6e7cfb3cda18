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
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"

using namespace corvex::test;
namespace fs = std::filesystem;

namespace {

const char* const kPrefsFolder = "/home/data/Brindlemark/Skidlark HD v0.9.5";

// Helpers every writer's script uses: a 256 KiB line and a zip entry as large.
const char* const kCommon =
    "function onExit() {}\n"
    "function bigText() { %s = \"0123456789abcdef\"; for (%i = 0; %i < 14; %i++) %s = %s @ %s; return %s; }\n"
    "function line200() { %s = \"\"; for (%i = 0; %i < 20; %i++) %s = %s @ \"0123456789\"; return %s; }\n";

struct Writer {
  const char* name;
  bool inPrefs;        // written to the per-user copy of the name
  const char* file;    // the target's name inside its folder
  const char* script;  // writes w/<name>/<file> (in %f) and leaves its result in %r
};

// Each writes far more than a 64 KiB disk or file size limit holds.
const Writer kWriters[] = {
    {"fileobject", true, "options.txt",
     "%o = new FileObject(); %ok = %o.openForWrite(%f); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %r = %ok && %o.close(); %o.delete();"},
    {"fileappend", true, "log.txt",
     "%o = new FileObject(); %ok = %o.openForAppend(%f); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %r = %ok && %o.close(); %o.delete();"},
    {"filestream", false, "data.bin",
     "%o = new FileStreamObject(); %ok = %o.open(%f, \"write\"); %l = line200();"
     "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); %r = %ok && %o.close(); %o.delete();"},
    {"copyfrom", false, "copy.bin",
     "%in = new FileStreamObject(); %in.open(\"big.bin\", \"read\"); %o = new FileStreamObject();"
     "%ok = %o.open(%f, \"write\") && %o.copyFrom(%in); %r = %o.close() && %ok; %o.delete(); %in.delete();"},
    {"export", false, "vars.cs",
     "%l = line200(); for (%i = 0; %i < 1000; %i++) $Big::v[%i] = %l; %r = export(\"$Big::*\", %f);"},
    {"actionmap", false, "map.cs",
     "%m = new ActionMap(BigMap); %l = line200(); for (%i = 0; %i < 400; %i++) %l = %l @ \"x\";"
     "for (%k = 0; %k < 26; %k++) %m.bindCmd(keyboard, getSubStr(\"abcdefghijklmnopqrstuvwxyz\", %k, 1), %l, %l);"
     "%r = %m.save(%f); %m.delete();"},
    {"xml", true, "doc.xml",
     "%d = new SimXMLDocument(); %d.addNewElement(\"r\"); %d.addText(bigText()); %r = %d.saveFile(%f); %d.delete();"},
    {"objectsave", false, "objs.cs",
     "%o = new ScriptObject(); %l = line200(); for (%i = 0; %i < 1000; %i++) %o.setFieldValue(\"f\" @ %i, %l);"
     "%r = %o.save(%f); %o.delete();"},
    {"saveobject", false, "objs.obj",
     "%o = new ScriptObject(); %l = line200(); for (%i = 0; %i < 1000; %i++) %o.setFieldValue(\"f\" @ %i, %l);"
     "%r = saveObject(%o, %f); %o.delete();"},
    {"compile", false, "big.cs.dso", "%r = compile(filePath(%f) @ \"/big.cs\");"},
    {"extract", false, "big.txt",
     "%z = new ZipObject(); %z.openArchive(\"big.zip\"); %r = %z.extractFile(\"big.txt\", %f); %z.closeArchive(); %z.delete();"},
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

std::string bigScript() {
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "$Big::s" + std::to_string(i) + " = \"" + std::to_string(i) + "_0123456789abcdef0123456789abcdef\";\n";
  return text;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
  return found;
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
    ASSERT_EQ(runCommand("cd " + quoted(dir + "/zipsrc") + " && zip -q -0 ../big.zip big.txt"), 0);
  }
  void TearDown() override { removeTree(dir); }

  std::string folderOf(const Writer& w) const {
    return dir + (w.inPrefs ? kPrefsFolder : "") + "/w/" + w.name;
  }

  // Runs the program as env says, inside its own user and mount namespace
  // where `prepare` (shell) runs first.
  int run(const std::string& prepare, const std::string& launch, std::string& out) {
    std::string cmd = "cd " + quoted(dir) + " && unshare -rm sh -c " +
                      quoted(prepare + " exec env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 HOME=\"$PWD/home\" "
                                       "XDG_DATA_HOME=\"$PWD/home/data\" " + launch + " '" CORVEX_SKIDLARK "'") +
                      " 2>&1";
    return runCommand(cmd, &out);
  }

  std::string dir;
};

TEST_F(SafeFileRun, EveryWriterKeepsTheOldFileAndSaysWhyWhenTheSaveFails) {
  std::string main = kCommon;
  for (const Writer& w : kWriters)
    main += std::string("function write_") + w.name + "(%f) { " + w.script + " return %r; }\n" +
            "echo(\"RESULT " + w.name + " \" @ (write_" + w.name + "(\"w/" + w.name + "/" + w.file + "\") ? 1 : 0));\n";
  main += "quit();\n";
  writeFile(dir + "/main.cs", main);

  for (const Condition& c : kConditions) {
    SCOPED_TRACE(c.name);
    std::string prepare;
    for (const Writer& w : kWriters) {
      const std::string folder = folderOf(w), stage = dir + "/stage/" + w.name;
      removeTree(folder);
      fs::create_directories(folder);
      fs::create_directories(stage);
      if (std::string(c.name) == "folder") {
        fs::create_directories(stage + "/" + w.file);
      } else {
        writeFile(stage + "/" + w.file, oldBytes(w));
      }
      if (std::string(w.name) == "compile") writeFile(stage + "/big.cs", bigScript());
      if (std::string(c.name) == "full") prepare += "mount -t tmpfs -o size=64k tmpfs " + quoted(folder) + " && ";
      prepare += "cp -a " + quoted(stage) + "/. " + quoted(folder) + "/ && ";
      if (std::string(c.name) == "readonly")
        prepare += "mount --bind " + quoted(folder) + " " + quoted(folder) + " && mount -o remount,bind,ro " +
                   quoted(folder) + " " + quoted(folder) + " && ";
    }
    // An ignored SIGXFSZ stays ignored across exec: writes then fail with EFBIG.
    const std::string launch = std::string(c.name) == "sizelimit" ? "bash -c 'trap \"\" XFSZ; ulimit -f 64; exec \"$0\"'" : "";
    std::string out;
    int rc = run(prepare, launch, out);
    EXPECT_EQ(rc, 0) << out;
    for (const Writer& w : kWriters) {
      SCOPED_TRACE(w.name);
      const std::string folder = folderOf(w), target = folder + "/" + w.file;
      EXPECT_NE(out.find(std::string("RESULT ") + w.name + " 0"), std::string::npos) << out;
      // The namespace and its mounts are gone: the files are read from the
      // stage for the mounted rows, where the program wrote through them.
      const std::string seen = std::string(c.name) == "full" ? "" : target;
      if (std::string(c.name) == "folder") {
        EXPECT_TRUE(fs::is_directory(target));
      } else if (!seen.empty()) {
        EXPECT_EQ(readFile(seen), oldBytes(w));
      }
      EXPECT_NE(out.find("could not save '" + target + "'"), std::string::npos) << out;
      EXPECT_NE(out.find(std::string("(") + c.reason + ")"), std::string::npos) << out;
      EXPECT_TRUE(leftovers(folder).empty());
      removeTree(dir + "/stage/" + w.name);
    }
  }
}

// The full disk row again, this time reading the files inside the
// namespace before the tmpfs goes away.
TEST_F(SafeFileRun, AFullDiskKeepsTheOldBytes) {
  writeFile(dir + "/main.cs", std::string(kCommon) +
                                  "%o = new FileObject(); %o.openForWrite(\"opts/options.txt\"); %l = line200();"
                                  "for (%i = 0; %i < 1000; %i++) %o.writeLine(%l); echo(\"CLOSE \" @ %o.close());"
                                  "%o.delete(); quit();\n");
  const std::string folder = dir + kPrefsFolder + "/opts";
  fs::create_directories(folder);
  std::string out;
  const std::string q = quoted(folder);
  int rc = runCommand("cd " + quoted(dir) + " && unshare -rm sh -c " +
                          quoted("mount -t tmpfs -o size=64k tmpfs " + q + " && printf 'fullscreen = 1;\\n' > " + q +
                                 "/options.txt && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 HOME=\"$PWD/home\" "
                                 "XDG_DATA_HOME=\"$PWD/home/data\" '" CORVEX_SKIDLARK "'; echo; echo BYTES; cat " + q +
                                 "/options.txt; echo FILES; ls -a " + q) +
                          " 2>&1",
                      &out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("CLOSE 0"), std::string::npos) << out;
  EXPECT_NE(out.find("FileObject::openForWrite - could not save '" + folder + "/options.txt': a write failed (No space left on device)."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("BYTES\nfullscreen = 1;\nFILES\n.\n..\noptions.txt\n"), std::string::npos) << out;
}

// A save killed half-way leaves the old file or the new one, and the next
// save sweeps away the temporary file it left.
TEST_F(SafeFileRun, AKilledSaveLeavesOldOrNewAndTheNextSaveSweepsUp) {
  const std::string build = std::string(kCommon) +
                            "%o = new ScriptObject(Big); %l = bigText();"
                            "for (%i = 0; %i < 40; %i++) %o.setFieldValue(\"f\" @ %i, %l);";
  const std::string forever = build + "while (true) Big.save(\"out/objs.cs\");\n";
  const std::string once = build + "Big.save(\"out/objs.cs\"); quit();\n";
  fs::create_directories(dir + "/out");
  const std::string target = dir + "/out/objs.cs";
  const std::string old = "// old\n";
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
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(CORVEX_SKIDLARK, CORVEX_SKIDLARK, static_cast<char*>(nullptr));
      _exit(127);
    }
    // Killed while a temporary file is being written.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (leftovers(dir + "/out").empty() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_FALSE(leftovers(dir + "/out").empty()) << "no save began in time";
    const std::string now = readFile(target);
    if (now != old) EXPECT_NE(now.find("};"), std::string::npos) << "a partial file under the real name";
    std::string out;
    writeFile(dir + "/main.cs", once);
    EXPECT_EQ(runCommand("cd " + quoted(dir) + " && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 '" CORVEX_SKIDLARK
                         "' 2>&1",
                         &out),
              0)
        << out;
    EXPECT_TRUE(leftovers(dir + "/out").empty());
    EXPECT_NE(readFile(target).find("};"), std::string::npos);
  }
}

// A compiled script cut short (a disk that filled while it was written) is
// set aside and its script compiled again.
TEST_F(SafeFileRun, ACutCompiledScriptIsCompiledAgain) {
  writeFile(dir + "/main.cs", "function onExit() {}\nexec(\"prog.cs\");\nquit();\n");
  writeFile(dir + "/prog.cs", bigScript() + "echo(\"prog ran \" @ $Big::s2999);\n");
  const std::string launch =
      "cd " + quoted(dir) + " && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 '" CORVEX_SKIDLARK "' 2>&1";
  std::string out;
  ASSERT_EQ(runCommand(launch, &out), 0) << out;
  const std::string whole = readFile(dir + "/prog.cs.dso");
  ASSERT_GT(whole.size(), 1000u) << out;
  for (size_t length : {size_t(2), size_t(8), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(length);
    writeFile(dir + "/prog.cs.dso", whole.substr(0, length));
    ASSERT_EQ(runCommand(launch, &out), 0) << out;
    EXPECT_NE(out.find("prog ran 2999_"), std::string::npos) << out;
    EXPECT_NE(out.find("Compiling prog.cs..."), std::string::npos) << out;
    EXPECT_EQ(readFile(dir + "/prog.cs.dso"), whole);
  }
}

}  // namespace
