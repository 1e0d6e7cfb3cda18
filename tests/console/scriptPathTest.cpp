// Script path expansion against the running script, path expandos and the
// reverse collapse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/scriptPath.h"
#include "consoleTestUtil.h"
#include "core/stringTable.h"
#include "platform/platformFile.h"
#include "stdlibTestUtil.h"

namespace {

using corvex::test::callGlobal;
using corvex::test::ConsoleCapture;
using corvex::test::RunningBlock;

// Runs the expansion into a buffer filled with X and one byte larger than the size it reports, so
// a result left without a terminator shows up as stray X characters. ok, when given, receives the
// return value.
std::string expand(const char* path, U32 size = 1024, bool* ok = nullptr) {
  std::vector<char> out(size + 1, 'X');
  bool r = Con::expandScriptPath(out.data(), size, path);
  if (ok) *ok = r;
  return out.data();
}

TEST(ScriptPath, RelativeToTheRunningScript) {
  ConsoleCapture capture;
  // block is the name of the running script, null for none. "~/" gives the script's top folder and
  // "./" the folder it is in, so for game/scripts/a.cs they give game and game/scripts. "~x/y" has
  // no slash right after the tilde and stays as it is.
  struct Case {
    const char* block;
    const char* path;
    const char* expected;
  } cases[] = {
      {"game/scripts/a.cs", "~/data/x.png", "game/data/x.png"},
      {"game/scripts/a.cs", "./b.cs", "game/scripts/b.cs"},
      {"game/scripts/a.cs", "data/x.png", "data/x.png"},
      {"game/scripts/a.cs", "~x/y", "~x/y"},
      {"game/a.cs", "./b.cs", "game/b.cs"},
      // A script in the game folder itself: that folder is its mod folder too.
      {"main.cs", "~/x.cs", "x.cs"},
      {"main.cs", "./x.cs", "x.cs"},
      {nullptr, "~/x", "~/x"},  // from the console prompt
      {nullptr, "./x", "./x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block ? c.block : "(none)") + " " + c.path);
    // Lives for one pass of the loop, so each case sees its own running script and no other.
    RunningBlock block(c.block);
    bool ok = false;
    EXPECT_EQ(expand(c.path, 1024, &ok), c.expected);
    EXPECT_TRUE(ok);
    // Both script functions must agree with the C++ call.
    EXPECT_EQ(callGlobal({"expandFilename", c.path}), c.expected);
    EXPECT_EQ(callGlobal({"expandOldFilename", c.path}), c.expected);
  }
  EXPECT_TRUE(capture.lines().empty());
}

TEST(ScriptPath, ABlockLoadedByFullPathUnderTheMainFolder) {
  ConsoleCapture capture;
  std::string main = Platform::getMainDirectory();
  // The main folder's part of the name must be left out when the top folder is worked out, which
  // makes it "game" and not the first folder of the full path.
  RunningBlock block((main + "/game/scripts/a.cs").c_str());
  EXPECT_EQ(expand("~/x.cs"), "game/x.cs");
  EXPECT_EQ(expand("./x.cs"), "game/scripts/x.cs");
}

TEST(ScriptPath, ErrorsGiveAnEmptyResult) {
  ConsoleCapture capture;
  bool ok = true;
  {
    // The slash at the start leaves nothing in front of it to serve as the mod folder.
    RunningBlock block("/main.cs");
    EXPECT_EQ(expand("~/x.cs", 1024, &ok), "");
    EXPECT_FALSE(ok);
  }
  {
    RunningBlock block("game/scripts/a.cs");
    EXPECT_EQ(expand("./abcdef", 19, &ok), "");  // 12 + 7 characters and the end do not fit 19
    EXPECT_FALSE(ok);
    // The 19 characters of the result and the terminator fill the 20 bytes exactly.
    EXPECT_EQ(expand("./abcdef", 20, &ok), "game/scripts/abcdef");
    EXPECT_TRUE(ok);
    // The limit holds for a path that needs no expansion too: 10 characters and the terminator
    // need 11 bytes.
    EXPECT_EQ(expand("0123456789", 10, &ok), "");
    EXPECT_FALSE(ok);
    std::string longName(5000, 'n');
    EXPECT_EQ(callGlobal({"expandFilename", "./" + longName}), "");
  }
  auto lines = capture.lines();
  // The fourth line comes from the 5000-character name; it is counted, but its text is not
  // compared.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "2 Illegal CodeBlock path detected (no mod directory): /main.cs");
  EXPECT_EQ(lines[1], "2 Buffer overflow attempting to expand filename: ./abcdef");
  EXPECT_EQ(lines[2], "2 Buffer overflow attempting to expand filename: 0123456789");
}

TEST(ScriptPath, ExpandosAndTheNewerExpansion) {
  ConsoleCapture capture;
  char out[1024];
  Con::addPathExpando("Project", "/proj");
  // The last argument marks the expando as usable from tools only, which is why "^tools/x" fails
  // below.
  Con::addPathExpando("tools", "/tools", true);
  EXPECT_TRUE(Con::isPathExpando("project"));
  // Matches the prefix without regard to case and returns the interned path, so this compares
  // pointers.
  EXPECT_EQ(Con::getExpandoPrefixed("/PROJ/a", "/proj"), StringTable->insert("/proj"));
  EXPECT_EQ(Con::getExpandoPrefixed("/other/a", "/proj"), nullptr);

  struct Case {
    const char* path;
    const char* expected;
    bool ok;
  } cases[] = {
      {"^project/art/x.png", "/proj/art/x.png", true},
      {"^tools/x", "", false},
      {"^nothing/x", nullptr, true},  // used as it is, against the current folder
      {"~/x.cs", "/proj/x.cs", true},   // no running block: the project
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Con::expandScriptFilename(out, sizeof out, c.path), c.ok);
    // A null expectation stands for the path joined unchanged to the current folder, which is
    // known only at run time.
    std::string expected = c.expected ? c.expected : std::string(Platform::getCurrentDirectory()) + "/" + c.path;
    EXPECT_EQ(std::string(out), expected);
  }
  {
    // The block's full path decides here, not its short name: "./" gives /root/game/scripts, and
    // "../" goes one folder up to /root/game.
    RunningBlock block("game/scripts/a.cs", "/root/game/scripts/a.cs", "game");
    EXPECT_TRUE(Con::expandScriptFilename(out, sizeof out, "./b.cs"));
    EXPECT_STREQ(out, "/root/game/scripts/b.cs");
    EXPECT_TRUE(Con::expandScriptFilename(out, sizeof out, "../c.cs"));
    EXPECT_STREQ(out, "/root/game/c.cs");
  }
  Con::removePathExpando("PROJECT");
  EXPECT_FALSE(Con::isPathExpando("project"));
  {
    // A script in the game folder itself: "~" is the game folder, never a
    // folder named "~" (the one elsewhere keeps the message).
    const std::string main = Platform::getMainDirectory();
    RunningBlock block("main.cs", (main + "/main.cs").c_str(), nullptr);
    EXPECT_TRUE(Con::expandScriptFilename(out, sizeof out, "~/x.dat"));
    EXPECT_EQ(std::string(out), main + "/x.dat");
  }
  // With the project expando removed and no script running, nothing is left for "~" to stand for.
  // The call still returns true, and the third message is the sign of the failure.
  EXPECT_TRUE(Con::expandScriptFilename(out, sizeof out, "~/x.cs"));

  auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "2 expandScriptFilename - attempting to use tools only expando \"tools\" from outside of tools");
  EXPECT_EQ(lines[1], "2 expandScriptFilename - Ignoring invalid path expando \"nothing\"");
  EXPECT_EQ(lines[2], "2 expandScriptFilename - ~ expansion failed for mod and ^game when processing '~/x.cs'");
  // Expandos are global and outlast the test, so this one is removed before another test registers
  // the same name.
  Con::removePathExpando("tools");
}

TEST(ScriptPath, CollapseMakesPathsRelative) {
  ConsoleCapture capture;
  char out[1024];
  std::string cwd = Platform::getCurrentDirectory();
  // A path under the current folder loses that folder and the slash after it.
  EXPECT_TRUE(Con::collapseScriptFilename(out, sizeof out, (cwd + "/a/b.cs").c_str()));
  EXPECT_STREQ(out, "a/b.cs");
  Con::addPathExpando("tools", "/opt/tools");
  // Outside the current folder, a matching expando takes the place of its path: /opt/tools becomes
  // ^tools.
  EXPECT_TRUE(Con::collapseScriptFilename(out, sizeof out, "/opt/tools/gui/x.gui"));
  EXPECT_STREQ(out, "^tools/gui/x.gui");
  Con::removePathExpando("tools");
  // Nothing matches, so the path is copied and cut to fit: 6 bytes hold "/nowh" and the
  // terminator, and the result is still true.
  EXPECT_TRUE(Con::collapseScriptFilename(out, 6, "/nowhere/else"));
  EXPECT_STREQ(out, "/nowh");

  // An array rather than a pointer to a literal, because the conversion writes into it.
  char slashes[] = "a\\b\\c";
  Con::backslashToSlash(slashes);
  EXPECT_STREQ(slashes, "a/b/c");
}

}  // namespace
