/*
 * Checks how assertions are reported, along two outcomes: a fatal one ends the process with code
 * 1, while a warning, or a call made without a handler, returns to its caller. The fatal cases run
 * in a death-test child, which first starts the console, sends its lines to standard error and
 * creates the handler, so that exit code and text can both be matched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platform/platformAssert.h"

namespace {

// In the dying child, console lines go to standard error where the death
// test can see them.
void toStderr(S32 level, const char* line) { fprintf(stderr, "[%d] %s|\n", level, line); }

void prepareChild() {
  Con::init();
  Con::addConsumer(toStderr);
  PlatformAssert::create();
}

class AssertDeath : public testing::Test {
 protected:
  // The threadsafe style starts the test program anew for the child, which runs the test body
  // again from its beginning up to the death statement.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AssertDeath, FatalAssertionReportsAndExitsWithOne) {
  EXPECT_EXIT(
      {
        prepareChild();
        AssertFatal(1 + 1 == 3, "arithmetic broke");
      },
      testing::ExitedWithCode(1),
      "\\[2\\] Fatal-ISV: \\(.*assertTest\\.cpp @ [0-9]+\\) arithmetic broke\\|\n"
      "\\[0\\] Fatal-ISV: \\(.*assertTest\\.cpp @ [0-9]+\\)\narithmetic broke\\|");
}

TEST_F(AssertDeath, DisabledAssertsExitWithoutTheBox) {
  // The pattern is anchored at both ends, so the additional level 0 message seen in the previous
  // test would make this one fail.
  EXPECT_EXIT(
      {
        prepareChild();
        Con::setVariable("$FP::DisableAsserts", "1");
        AssertISV(false, "quiet");
      },
      testing::ExitedWithCode(1), "^\\[2\\] Fatal-ISV: \\(.*@ [0-9]+\\) quiet\\|\n$");
}

TEST_F(AssertDeath, ScriptAssertUsesItsOwnSite) {
  prepareChild();
  Con::executefGlobal(3, "Assert", "1", "fine");
  Con::executefGlobal(3, "Assert", "true", "fine");
  // The child repeats this body before its own prepareChild call, so the consumer is taken out
  // here and added afresh there.
  Con::removeConsumer(toStderr);
  EXPECT_EXIT(
      {
        prepareChild();
        Con::executefGlobal(3, "Assert", "0", "script said no");
      },
      testing::ExitedWithCode(1), "\\[2\\] Fatal-ISV: \\(platform/platformAssert @ 161\\) script said no\\|");
  PlatformAssert::destroy();
}

TEST(Assert, WarningsReturnAndPrint) {
  corvex::test::ConsoleCapture capture;
  PlatformAssert::create();
  EXPECT_TRUE(PlatformAssert::processAssert(PlatformAssert::Warning, "w.cpp", 12, "odd"));
  EXPECT_FALSE(PlatformAssert::processingAssert());
  PlatformAssert::destroy();
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"1 Warning: (w.cpp @ 12) odd"});
}

TEST(Assert, WithoutHandlerPrintsToStandardOutput) {
  PlatformAssert::destroy();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(PlatformAssert::processAssert(PlatformAssert::Fatal_ISV, "x.cpp", 3, "m"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nFatal-ISV: (x.cpp @ 3) m\n");
}

TEST(Assert, FormatTempStringIsBoundedAndShared) {
  std::string big(5000, 'q');
  const char* a = formatTempString("%s", big.c_str());
  EXPECT_EQ(std::string(a), std::string(4095, 'q'));
  // Both calls return the same buffer, so this one overwrites the first result. That is why the
  // first text is checked before it: 5000 characters cut to 4095, plus a terminator.
  const char* b = formatTempString("%d-%s", 7, "x");
  EXPECT_EQ(a, b);
  EXPECT_STREQ(b, "7-x");
}

}  // namespace
