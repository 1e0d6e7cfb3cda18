// skidlark on a real terminal: a script turns on the console window, typed
// script runs on the main thread, its output shows, and quit() ends the game.
#include <gtest/gtest.h>

#include <string>

#include "testUtil.h"
#include "tmuxSession.h"

namespace {

TEST(SkidlarkConsole, TypedScriptRunsAndPrintsOnTheTerminal) {
  CORVEX_NEEDS_TOOL(corvex::test::runCommand("command -v tmux >/dev/null") == 0, "tmux not installed");
  std::string dir = corvex::test::makeTempDir("skidcon");
  corvex::test::writeFile(dir + "/main.cs",
                          "function onExit() { echo(\"bye\"); }\n"
                          "$Pref::timeManagerProcessInterval = 10;\n"
                          "enableWinConsole(true);\n");
  corvex::test::TmuxSession tmux;
  std::string cmd = "cd '" + dir + "' && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 TERM=xterm '" CORVEX_SKIDLARK "'";
  ASSERT_EQ(tmux.run("new-session -d -s conwin -x 100 -y 40 \"" + cmd + "\""), 0);
  tmux.run("set-option -t conwin remain-on-exit on");
  ASSERT_TRUE(tmux.waitLastLine("%")) << "no prompt";

  tmux.run("send-keys -t conwin -l 'echo(6*7)\\;'");
  tmux.run("send-keys -t conwin Enter");
  EXPECT_TRUE(tmux.waitScreenHas("42"));
  tmux.run("send-keys -t conwin -l 'quit()\\;'");
  tmux.run("send-keys -t conwin Enter");
  EXPECT_TRUE(tmux.waitScreenHas("bye"));
  corvex::test::removeTree(dir);
}

}  // namespace
