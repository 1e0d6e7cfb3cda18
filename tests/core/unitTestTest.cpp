// The in-program unit-test registry and runner: selection by prefix, the
// printed progress and summary, and registrations that come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/simTestUtil.h"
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
  }
  void TearDown() override { Con::removeConsumer(capture); }
};

// The engine registers its two sample tests and nothing else.
std::vector<std::string> registeredNames() {
  std::vector<std::string> names;
  for (TestRegistry* r = TestRegistry::getFirst(); r; r = r->getNext()) names.push_back(r->getName());
  return names;
}

TEST_F(UnitTestRunner, NoTestSelected) {
  TestRun run;
  EXPECT_TRUE(run.test("Nothing/"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running Nothing/ tests", "-- 0 tests run (with 0 sub-tests)"}));
}

TEST_F(UnitTestRunner, PrefixIgnoresCaseAndListRunsNewestFirst) {
  TestRegistration<Passing> simple("Widgets/Simple");
  TestRegistration<Passing> advanced("Widget/Advanced");
  TestRegistration<Failing> other("Math/Other");

  TestRun all;
  EXPECT_TRUE(all.test("WIDGET"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running WIDGET tests", "-- Testing: Widget/Advanced",
                                              "-- Testing: Widgets/Simple", "-- 2 tests run (with 4 sub-tests)",
                                              "-- No reported failures"}));

  gLines.clear();
  TestRun one;
  EXPECT_TRUE(one.test("Widgets"));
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
  const std::vector<std::string> before = registeredNames();
  {
    DynamicTestRegistration gone("Dynamic/Gone", &kept);
    EXPECT_EQ(registeredNames().front(), "Dynamic/Gone");
  }
  EXPECT_EQ(registeredNames(), before);

  DynamicTestRegistration stays("Dynamic/Stays", &kept);
  TestRun first, second;
  EXPECT_TRUE(first.test("Dynamic"));
  // The registered object is the caller's: it survives the run and runs again.
  EXPECT_TRUE(second.test("Dynamic"));
  EXPECT_EQ(second.getSubTestCount(), 2);
  EXPECT_EQ(kept.getSubTestCount(), 4);
}

// The engine's sample tests of the component system, run as the runner's
// users would: they need a running simulation.
class SampleUnitTests : public corvex::test::SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    gLines.clear();
    Con::addConsumer(::capture);
  }
  void TearDown() override {
    Con::removeConsumer(::capture);
    SimTest::TearDown();
  }
};

TEST_F(SampleUnitTests, TheEngineRegistersTheTwoComponentSamples) {
  EXPECT_EQ(registeredNames(),
            (std::vector<std::string>{"Component/MoreAdvancedComponent", "Components/SimpleComponent"}));
}

TEST_F(SampleUnitTests, PrefixesSelectTheSamples) {
  // A child registered on its own keeps its interface in its own cache, so
  // the container finds none and the simple sample reports its failure.
  const std::string simpleFailure =
      "** Failed: This really shouldn't be possible to fail given the setup of the test";
  // The advanced sample adds its children before any is registered, so their
  // "onComponentAdd" callbacks find no namespace yet.
  const std::string noNamespace = "Con::execute - 0 has no namespace: onComponentAdd";
  TestRun both;
  EXPECT_FALSE(both.test("component"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running component tests", "-- Testing: Component/MoreAdvancedComponent",
                                              noNamespace, noNamespace, "-- Testing: Components/SimpleComponent",
                                              simpleFailure,
                                              "-- 2 tests run (with 3 sub-tests)", "** 1 reported failure"}));

  gLines.clear();
  TestRun simple;
  EXPECT_FALSE(simple.test("Components"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running Components tests", "-- Testing: Components/SimpleComponent",
                                              simpleFailure, "-- 1 test run (with 1 sub-test)",
                                              "** 1 reported failure"}));

  gLines.clear();
  TestRun advanced;
  EXPECT_TRUE(advanced.test("Component/"));
  EXPECT_EQ(gLines, (std::vector<std::string>{"-- Running Component/ tests",
                                              "-- Testing: Component/MoreAdvancedComponent", noNamespace,
                                              noNamespace, "-- 1 test run (with 2 sub-tests)",
                                              "-- No reported failures"}));
}

}  // namespace
