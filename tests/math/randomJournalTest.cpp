// setRandomSeed under the journal: recording writes the seed, playback
// takes the recorded seed whatever the script passes; and the math start-up
// report with the extensions mathInit asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/consoleTestUtil.h"
#include "../console/stdlibTestUtil.h"
#include "../nullGame.h"
#include "../testUtil.h"
#include "console/console.h"
#include "core/resManager.h"
#include "platform/journal.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "platform/platformCPU.h"

namespace {
using corvex::test::callGlobal;

// Draws go through the console function, so they use the generator scripts see and come back as
// strings. The bound is inclusive: each value lies in 0..1000.
std::vector<std::string> draws(int n) {
  std::vector<std::string> v;
  for (int i = 0; i < n; ++i) v.push_back(callGlobal({"getRandom", "1000"}));
  return v;
}

TEST(RandomJournal, PlaybackRepeatsTheRecordedSeed) {
  Con::init();
  corvex::test::NullGame game;
  // A resource manager may already exist in this process; only one created here is destroyed at
  // the end.
  const bool ownResManager = !ResourceManager;
  if (ownResManager) ResManager::create();
  const std::string dir = corvex::test::makeTempDir("randomJournal");
  ResourceManager->setWriteablePath(dir.c_str());
  const std::string path = dir + "/seed.jrn";

  ASSERT_TRUE(Journal::record(path.c_str()));
  callGlobal({"setRandomSeed", "4242"});
  const std::vector<std::string> recorded = draws(5);
  Journal::stop();

  ASSERT_TRUE(Journal::play(path.c_str(), false));
  // 7 differs from the recorded 4242, so matching draws can only come from the journal.
  callGlobal({"setRandomSeed", "7"});
  EXPECT_EQ(draws(5), recorded);
  EXPECT_EQ(MRandom::lastSeed(), 4242);
  Journal::stop();

  // Without a journal the argument is the seed.
  callGlobal({"setRandomSeed", "4242"});
  EXPECT_EQ(draws(5), recorded);
  // The console reports the generator's current state, which the five draws have moved on from
  // 4242.
  EXPECT_EQ(callGlobal({"getRandomSeed"}), std::to_string(MRandom::script().getState()));

  // The path is cleared before its directory is removed, so the manager does not keep pointing at
  // a deleted folder.
  ResourceManager->setWriteablePath("");
  if (ownResManager) ResManager::destroy();
  corvex::test::removeTree(dir);
}

TEST(RandomJournal, ScriptRanges) {
  Con::init();
  callGlobal({"setRandomSeed", "1"});
  EXPECT_EQ(callGlobal({"getRandom", "0"}), "0");
  EXPECT_EQ(callGlobal({"getRandom", "-3"}), "0");
  for (int i = 0; i < 100; ++i) {
    // The bounds are passed high first; the result must still lie in 2..5.
    const int v = std::stoi(callGlobal({"getRandom", "5", "2"}));
    ASSERT_GE(v, 2);
    ASSERT_LE(v, 5);
  }
  // Seed 1: the first value is 16807, so 16807 mod 11 for getRandom(10).
  callGlobal({"setRandomSeed", "1"});
  // 16807 = 11 * 1527 + 10, so the draw is 10, the upper bound itself.
  EXPECT_EQ(callGlobal({"getRandom", "10"}), std::to_string(16807 % 11));
}

// The processor flags and the MathFn pointers are process-wide. TearDown restores the flags and
// reinstalls the C routines, so the SSE choice does not reach later tests.
struct MathStartup : ::testing::Test {
  void SetUp() override {
    Con::init();
    saved = Platform::SystemInfo.processor.properties;
  }
  void TearDown() override {
    Platform::SystemInfo.processor.properties = saved;
    installMathLibraryC();
  }
  U32 saved = 0;
};

TEST_F(MathStartup, ReportFollowsTheProcessorAndTheRequest) {
  corvex::test::ConsoleCapture capture;
  Platform::SystemInfo.processor.properties = CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_MMX;  // no SSE
  // Only "bogus" is an unknown name. SSE and 3dnow are known but absent from the flags, so they
  // add neither an error nor an "Installing" line.
  callGlobal({"mathInit", "SSE", "3dnow", "bogus"});
  EXPECT_EQ(MathFn::multiplyMatrices, &MathFn::multiplyMatricesC);

  Platform::SystemInfo.processor.properties = CPU_PROP_C | CPU_PROP_FPU | CPU_PROP_MMX | CPU_PROP_SSE;
  // After "detect" the flags alone decide, and the extra word gives no error.
  callGlobal({"mathInit", "detect", "ignored"});
  EXPECT_EQ(MathFn::multiplyMatrices, &MathFn::multiplyMatricesSSE);

  const std::vector<std::string> want = {
      "Error: MathInit(): ignoring unknown math extension 'bogus'",
      std::string(81, '-'),
      "Math Initialization:",
      "   Installing Standard C extensions",
      "   Installing Assembly extensions",
      " ",
      std::string(81, '-'),
      "Math Initialization:",
      "   Installing Standard C extensions",
      "   Installing Assembly extensions",
      "   Installing FPU extensions",
      "   Installing MMX extensions",
      "   Installing SSE extensions",
      " ",
  };
  std::vector<std::string> got;
  // Drops the two characters ahead of each captured message; substr throws on a line shorter than
  // that.
  for (const std::string& line : capture.lines()) got.push_back(line.substr(2));
  EXPECT_EQ(got, want);
}

}  // namespace
