// The in-program unit-test registry and runner: selection by prefix, the
// printed progress and summary, and registrations that come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "core/unitTest.h"

namespace {
using namespace UnitTesting;

std::vector<std::string> gLines;
void capture(S32, const char* text) { gLines.push_back(text); }

struct Passing : UnitTest {
  void run() override { test(true, "fine"); test(1 + 1 == 2, "sums"); }
};
struct Failing : UnitTest {
  void run() override { test(false, "expected failure"); }
};
struct Warning : UnitTest {
  void run() override {
    test(true, "fine");
    warn("careful");
  }
};

class UnitTestRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    Con::init();
    gLines.clear();
    Con::addConsumer(capture);
    // Start from an empty list: this binary registers no tests of its own.
    ASSERT_EQ(TestRegistry::getFirst(), nullptr);
  }
  void TearDown() override { Con::removeConsumer(capture); }
};

TEST_F(UnitTestRunner, NoRegistrations) {
  TestRun run;
  EXPECT_TRUE(run.test(""));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running all unit tests", "-- 0 tests run (with 0 sub-tests)"}));
}

TEST_F(UnitTestRunner, PrefixIgnoresCaseAndListRunsNewestFirst) {
  TestRegistration<Passing> simple("Components/SimpleComponent");
  TestRegistration<Passing> advanced("Component/MoreAdvancedComponent");
  TestRegistration<Failing> other("Math/Other");

  TestRun all;
  EXPECT_TRUE(all.test("component"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running component tests",
                                              "-- Testing: Component/MoreAdvancedComponent",
                                              "-- Testing: Components/SimpleComponent",
                                              "-- 2 tests run (with 4 sub-tests)", "-- No reported failures"}));

  gLines.clear();
  TestRun one;
  EXPECT_TRUE(one.test("Components"));
  EXPECT_EQ(one.getTestCount(), 1);
}

TEST_F(UnitTestRunner, FailuresAndWarningsInTheSummary) {
  TestRegistration<Failing> failing("Fails");
  TestRun run;
  EXPECT_FALSE(run.test("Fails"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running Fails tests", "-- Testing: Fails", "** Failed: expected failure",
                                              "-- 1 test run (with 1 sub-test)", "** 1 reported failure"}));

  TestRegistration<Warning> warning("Warns");
  gLines.clear();
  TestRun warned;
  EXPECT_TRUE(warned.test("Warns"));
  ASSERT_EQ(gLines.size(), 5u);
  EXPECT_EQ(gLines[2], "** Warning: careful");
  EXPECT_EQ(gLines[4], "** 1 reported warning");
}

TEST_F(UnitTestRunner, DynamicRegistrations) {
  Passing kept;
  {
    DynamicTestRegistration gone("Dynamic/Gone", &kept);
  }
  EXPECT_EQ(TestRegistry::getFirst(), nullptr);

  DynamicTestRegistration stays("Dynamic/Stays", &kept);
  TestRun first, second;
  EXPECT_TRUE(first.test("Dynamic"));
  // The registered object is the caller's: it survives the run and runs again.
  EXPECT_TRUE(second.test("Dynamic"));
  EXPECT_EQ(second.getSubTestCount(), 2);
  EXPECT_EQ(kept.getSubTestCount(), 4);
}

}  // namespace
