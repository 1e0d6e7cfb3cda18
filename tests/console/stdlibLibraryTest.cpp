// The script library's logging, lookup and platform functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleLibraryUtil.h"
#include "console/dictionary.h"
#include "console/scriptPath.h"
#include "consoleTestUtil.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "stdlibTestUtil.h"
#include "testUtil.h"

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;

// Addresses handed to recordOpen, in call order. It is global because a plain function has no
// object to keep them in.
std::vector<std::string> gOpened;
// Takes the place of the desktop opener, so nothing is launched. Returning true reports a
// successful start; the end of the test uses false to get the failure message.
bool recordOpen(const char* address) {
  gOpened.push_back(address);
  return true;
}

// Of the eight calls below, five reach the opener. The other three, two refused schemes and a
// missing folder, each leave one console line instead.
TEST(StdlibLibrary, AddressesOpenOnlyWithSafeSchemes) {
  ConsoleCapture capture;
  ConsoleLib::desktopOpener() = recordOpen;
  gOpened.clear();
  std::string dir = corvex::test::makeTempDir("stdlibweb");
  corvex::test::writeFile(dir + "/page.html", "<p>");
  // Makes page.html an existing file relative to the current folder, so it opens as a file:
  // address. The name example.org/a b matches no file here and gets http: in front.
  ASSERT_TRUE(Platform::setCurrentDirectory(dir.c_str()));

  callGlobal({"gotoWebPage", "example.org/a b"});
  callGlobal({"gotoWebPage", "page.html"});
  callGlobal({"gotoWebPage", "HTTPS://example.org/x"});
  callGlobal({"gotoWebPage", "javascript://alert(1)"});
  callGlobal({"gotoWebPage", "smb://host/share"});
  callGlobal({"openFolder", dir});
  callGlobal({"openFolder", dir + "/missing"});
  callGlobal({"gotoWebPage", std::string(5000, 'x')});

  // An ASSERT rather than an EXPECT, because the lines below index the vector and must not run if
  // it is shorter.
  ASSERT_EQ(gOpened.size(), 5u);
  EXPECT_EQ(gOpened[0], "http://example.org/a b");
  EXPECT_EQ(gOpened[1], "file://" + dir + "/page.html");
  // The scheme is recognised in capitals too, and the address is passed on as it was written.
  EXPECT_EQ(gOpened[2], "HTTPS://example.org/x");
  EXPECT_EQ(gOpened[3], "file://" + dir);
  // The 5000 characters of the last call arrive cut to 2047.
  EXPECT_EQ(gOpened[4].size(), 2047u);
  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "2 gotoWebPage - refusing to open \"javascript://alert(1)\": only http:, https: and file: "
                      "addresses are opened");
  // The line between, lines[1], belongs to the smb address; it is counted above but its text is
  // not compared.
  EXPECT_EQ(lines[2], "2 openFolder - no such folder: " + dir + "/missing");

  // No opener available: said so on the console.
  ConsoleLib::desktopOpener() = [](const char*) { return false; };
  capture.clear();
  callGlobal({"gotoWebPage", "http://example.org"});
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"2 gotoWebPage - could not start xdg-open for \"http://example.org\""});
  corvex::test::removeTree(dir);
}

TEST(StdlibLibrary, TraceLogModeAndPlatformAnswers) {
  ConsoleCapture capture;
  callGlobal({"trace", "1"});
  EXPECT_TRUE(gEvalState.traceOn);
  callGlobal({"trace", "0"});
  EXPECT_FALSE(gEvalState.traceOn);
  callGlobal({"setLogMode", "2"});
  EXPECT_EQ(Con::getLogMode(), 2);
  // Puts the mode back to 0, so the value 2 does not carry over into later tests.
  callGlobal({"setLogMode", "0"});
  EXPECT_EQ(Con::getLogMode(), 0);
  auto lines = capture.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "0 Console trace is on.");
  EXPECT_EQ(lines[1], "0 Console trace is off.");

  EXPECT_EQ(callGlobal({"runBatchFile", "x.bat", "a b"}), "-1");
  EXPECT_EQ(callGlobal({"isBatchFileDone", "3"}), "0");
  EXPECT_EQ(callGlobal({"isToolBuild"}), "0");
  EXPECT_EQ(callGlobal({"isiPhoneBuild"}), "0");
}

// A placeholder callback: the checks using it look entries up by name, so its result does not
// matter.
const char* fakeFn(SimObject*, S32, const char**) { return ""; }

TEST(StdlibLibrary, VariablesFunctionsAndMethodsByName) {
  ConsoleCapture capture;
  Con::setVariable("$lib::value", "42");
  EXPECT_EQ(callGlobal({"getVariable", "$lib::value"}), "42");
  // An unset variable reads as empty text, with no error value to tell it from an empty one.
  EXPECT_EQ(callGlobal({"getVariable", "$lib::none"}), "");

  // The limits count the function name itself, so 1 and 1 mean a function without arguments.
  Con::addCommand("libTestFunction", fakeFn, "", 1, 1);
  EXPECT_EQ(callGlobal({"isFunction", "libTestFunction"}), "1");
  EXPECT_EQ(callGlobal({"isFunction", "libNoSuchFunction"}), "0");

  Con::addCommand("LibParent", "inherited", fakeFn, "", 2, 2);
  // The parent comes first. LibChild declares nothing of its own, so finding the method there
  // depends on this link.
  Con::linkNamespaces("LibParent", "LibChild");
  EXPECT_EQ(callGlobal({"isMethod", "LibChild", "inherited"}), "1");
  EXPECT_EQ(callGlobal({"isMethod", "LibChild", "missing"}), "0");
  // A namespace that nobody has declared is a plain "0", not an error.
  EXPECT_EQ(callGlobal({"isMethod", "LibBrandNew", "inherited"}), "0");

  std::string main = Platform::getMainDirectory();
  // The answer is the first folder below the main directory. A bare file name has no such folder
  // and gives empty text.
  EXPECT_EQ(callGlobal({"getModNameFromPath", main + "/game/x.cs"}), "game");
  EXPECT_EQ(callGlobal({"getModNameFromPath", "x.cs"}), "");
}

TEST(StdlibLibrary, DsoFolderFollowsTheScript) {
  ConsoleCapture capture;
  std::string cwd = Platform::getCurrentDirectory();
  // A relative script path is completed with the current directory and its file name dropped; an
  // absolute one only loses the file name.
  EXPECT_EQ(callGlobal({"getDSOPath", "game/scripts/a.cs"}), cwd + "/game/scripts");
  EXPECT_EQ(callGlobal({"getDSOPath", "/abs/a.cs"}), "/abs");
  {
    // Makes game/scripts/a.cs the running script until the closing brace. The "~" stands for the
    // first folder of that path, so ~/b.cs lies in game, not in game/scripts.
    corvex::test::RunningBlock block("game/scripts/a.cs");
    EXPECT_EQ(callGlobal({"getDSOPath", "~/b.cs"}), cwd + "/game");
  }
  {
    // A script in the game folder itself: its compiled files go beside it.
    corvex::test::RunningBlock root("main.cs");
    EXPECT_EQ(callGlobal({"getDSOPath", "~/b.cs"}), cwd);
  }
  // This path begins with a slash and names no folder, so "~" has nothing to stand for and the
  // result is empty.
  corvex::test::RunningBlock bad("/nofolder.cs");
  EXPECT_EQ(callGlobal({"getDSOPath", "~/b.cs"}), "");
}

std::vector<std::string> gCompiled;
// Stands in for the script compiler. It notes the path in argv[1] and fails for paths containing
// "bad", so the number of failures is known beforehand.
bool fakeCompile(SimObject*, S32, const char** argv) {
  gCompiled.push_back(argv[1]);
  return std::string(argv[1]).find("bad") == std::string::npos;
}

TEST(StdlibLibrary, CompilePathCountsFailures) {
  ConsoleCapture capture;
  // The main directory, and the current one further down, are process-wide settings, so both are
  // saved here and put back at the end.
  std::string oldMain = Platform::getMainDirectory();
  std::string root = corvex::test::makeTempDir("stdlibcompile");
  Platform::setMainDirectory(root.c_str());
  Platform::createPath((root + "/game/").c_str());
  for (const char* name : {"game/good.cs", "game/bad.cs", "game/readme.txt"})
    corvex::test::writeFile(root + "/" + name, "x");
  Con::addCommand("compile", fakeCompile, "", 2, 2);
  std::string oldCwd = Platform::getCurrentDirectory();
  ASSERT_TRUE(Platform::setCurrentDirectory(root.c_str()));
  ResManager::create();
  ResourceManager->addPath(root.c_str());

  // The first number counts failures, the second the files tried. The pattern matches good.cs and
  // bad.cs but not readme.txt, and bad.cs fails.
  EXPECT_EQ(callGlobal({"compilePath", "game/*.cs"}), "1 2");
  EXPECT_EQ(gCompiled.size(), 2u);
  EXPECT_EQ(callGlobal({"compilePath", "nothing/*.cs"}), "0 0");
  {
    // Outside the game folder: no mod folder to expand "~" against.
    corvex::test::RunningBlock bad("/nofolder.cs");
    // A path that cannot be expanded gives -1 in place of the failure count, which tells it apart
    // from a pattern that matches nothing, "0 0".
    EXPECT_EQ(callGlobal({"compilePath", "~/*.cs"}), "-1 0");
  }

  ResManager::destroy();
  Platform::setCurrentDirectory(oldCwd.c_str());
  Platform::setMainDirectory(oldMain.c_str());
  corvex::test::removeTree(root);
}

TEST(StdlibLibrary, CompanyAndProductNameThePreferencesFolder) {
  ConsoleCapture capture;
  callGlobal({"setCompanyAndProduct", "Acme", "Racer"});
  EXPECT_STREQ(Con::getVariable("$Game::CompanyName"), "Acme");
  EXPECT_STREQ(Con::getVariable("$Game::ProductName"), "Racer");
  // The folder is built from the two names just set: the user data directory, then the company,
  // then the product.
  EXPECT_EQ(std::string(getPrefsPath()), std::string(Platform::getUserDataDirectory()) + "/Acme/Racer");
}

}  // namespace
