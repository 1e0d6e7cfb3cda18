// skidlark records a journal while a person types on its console window and
// time passes; a second run plays the journal back and prints the same
// transcript (typed lines run at the same simulated moment) with no one
// typing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testUtil.h"
#include "tmuxSession.h"

namespace {

using corvex::test::makeTempDir;
using corvex::test::readFile;
using corvex::test::removeTree;
using corvex::test::runCommand;
using corvex::test::writeFile;

// Lines of `text` that the scripts print on purpose.
std::vector<std::string> transcript(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    for (const char* prefix : {"tick ", "typed ", "exit at "})
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
  }
  return out;
}

bool screenHasPrefix(corvex::test::TmuxSession& tmux, const std::string& prefix) {
  for (int i = 0; i < 1200; ++i) {
    for (const std::string& line : tmux.screen())
      if (line.rfind(prefix, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(SkidlarkJournal, ARecordedRunPlaysBackToTheSameTranscript) {
  CORVEX_NEEDS_TOOL(runCommand("command -v tmux >/dev/null") == 0, "tmux not installed");
  std::string dir = makeTempDir("skidjournal");
  // The journaled script and the journal sit in a mod folder.
  std::string game = dir + "/game";
  ASSERT_EQ(mkdir(game.c_str(), 0700), 0);
  // Simulated time counts in 10 ms ticks; typed lines print the tick count.
  writeFile(game + "/common.cs",
            "$n = 0;\n"
            "function tickOn() { $n++; if ($n % 20 == 0) echo(\"tick \" @ $n); schedule(10, 0, tickOn); }\n"
            "function onExit() { echo(\"exit at \" @ $n); }\n"
            "$Pref::timeManagerProcessInterval = 10;\n");
  // The journaled exec keeps common.cs's text in the journal.
  writeFile(dir + "/record.cs",
            "setLogMode(2);\n"
            "enableWinConsole(true);\n"
            "saveJournal(\"game/run.jrn\");\n"
            "exec(\"game/common.cs\", 0, 1);\n"
            "schedule(10, 0, tickOn);\n");
  writeFile(dir + "/play.cs",
            "playJournal(\"game/run.jrn\", true);\n"
            "exec(\"game/common.cs\", 0, 1);\n"
            "schedule(10, 0, tickOn);\n");

  {
    corvex::test::TmuxSession tmux;
    std::string cmd = "cd '" + dir + "' && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 TERM=xterm '" CORVEX_SKIDLARK
                      "' record.cs";
    ASSERT_EQ(tmux.run("new-session -d -s conwin -x 100 -y 40 \"" + cmd + "\""), 0);
    tmux.run("set-option -t conwin remain-on-exit on");
    ASSERT_TRUE(screenHasPrefix(tmux, "tick 20"));
    tmux.run("send-keys -t conwin -l 'echo(\"typed A \" @ $n)\\;'");
    tmux.run("send-keys -t conwin Enter");
    ASSERT_TRUE(screenHasPrefix(tmux, "typed A "));
    ASSERT_TRUE(screenHasPrefix(tmux, "tick 60"));
    tmux.run("send-keys -t conwin -l 'echo(\"typed B \" @ $n)\\;'");
    tmux.run("send-keys -t conwin Enter");
    ASSERT_TRUE(screenHasPrefix(tmux, "typed B "));
    tmux.run("send-keys -t conwin -l 'quit()\\;'");
    tmux.run("send-keys -t conwin Enter");
    ASSERT_TRUE(screenHasPrefix(tmux, "exit at "));
  }
  std::vector<std::string> recorded = transcript(readFile(dir + "/console.log"));
  ASSERT_GE(recorded.size(), 6u) << readFile(dir + "/console.log");

  // Playback runs the recorded text, not what is on disk now.
  writeFile(game + "/common.cs", "echo(\"tick from disk\");\n");
  std::string played;
  int rc = runCommand("cd '" + dir + "' && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 timeout 60 '" CORVEX_SKIDLARK
                      "' play.cs </dev/null 2>&1",
                      &played);
  EXPECT_EQ(rc, 0) << played;
  EXPECT_EQ(transcript(played), recorded) << played;
  EXPECT_NE(played.find("Executing (journal-read) " + game + "/common.cs."), std::string::npos) << played;

  // A copy cut inside its last record stops with an error and does not hang.
  std::string bytes = readFile(game + "/run.jrn");
  ASSERT_GT(bytes.size(), 40u);
  writeFile(game + "/run.jrn", bytes.substr(0, bytes.size() - 3));
  std::string damaged;
  rc = runCommand("cd '" + dir + "' && env SDL_VIDEODRIVER=dummy CORVEX_BATCH=1 timeout 60 '" CORVEX_SKIDLARK
                  "' play.cs </dev/null 2>&1",
                  &damaged);
  EXPECT_EQ(rc, 0) << damaged;
  EXPECT_NE(damaged.find("Journal: damaged record at offset"), std::string::npos) << damaged;
  if (!getenv("KEEP")) removeTree(dir);
}

}  // namespace
