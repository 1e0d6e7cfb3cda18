#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "../console/simTestUtil.h"
#include "console/simEvents.h"
#include "platform/platformExecute.h"

namespace {
std::vector<std::string> gDone;
}

ConsoleFunction(onExecuteDone, void, 1, 1, "(ok) Test hook.") { gDone.push_back(argv[1]); }

namespace corvex::test {

TEST(ShellExecuteSplit, QuotingRule) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"-project \"my game\" main.cs", {"-project", "my game", "main.cs"}},
      {"x\"two words\"y", {"x\"two words\"y"}},
      {"\" a", {" a"}},  // an unclosed quote runs to the end
      {"\"\" z", {"", "z"}},
      {"a;rm -rf $HOME", {"a;rm", "-rf", "$HOME"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Platform::splitParameters(c.text), c.words) << c.text;
}

class ShellExecuteTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gDone.clear();
  }
  // Runs sim steps until onExecuteDone was called or the time is up.
  bool pumpUntilDone(int maxMs) {
    for (int waited = 0; waited < maxMs; waited += 10) {
      Sim::advanceTime(10);
      if (!gDone.empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(ShellExecuteTest, RunsInBackgroundAndReportsOnMainThread) {
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(callGlobal("shellExecute", "/bin/sleep", "0.3"), "1");
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(250));
  Sim::advanceTime(1);
  EXPECT_TRUE(gDone.empty());  // still running; nothing reported yet
  ASSERT_TRUE(pumpUntilDone(60000));
  EXPECT_EQ(gDone, std::vector<std::string>{"1"});
}

TEST_F(ShellExecuteTest, ParametersAndFolderReachTheProgram) {
  std::string dir = ::testing::TempDir() + "shellExec";
  mkdir(dir.c_str(), 0700);
  // touch creates its argument relative to the working folder; a shell would
  // have run the second command instead.
  EXPECT_EQ(callGlobal("shellExecuteBlocking", "/usr/bin/touch", "\"a b\" c;touch d", dir.c_str()), "1");
  EXPECT_EQ(gDone, std::vector<std::string>{"1"});
  EXPECT_EQ(access((dir + "/a b").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/c;touch").c_str(), F_OK), 0);
  EXPECT_EQ(access((dir + "/d").c_str(), F_OK), 0);  // a plain word, made by touch itself
  EXPECT_NE(access((dir + "/c").c_str(), F_OK), 0);
}

TEST_F(ShellExecuteTest, MissingFileStartsNothing) {
  for (const char* fn : {"shellExecute", "shellExecuteBlocking"}) {
    EXPECT_EQ(callGlobal(fn, "/nonexistent/program"), "0") << fn;
    EXPECT_EQ(callGlobal(fn, ""), "0") << fn;
  }
  Sim::advanceTime(500);
  EXPECT_TRUE(gDone.empty());
}

}  // namespace corvex::test
