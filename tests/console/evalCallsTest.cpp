// Script-to-script calls run inside the evaluator's loop; calls from the
// engine nest runs. Both count toward one depth limit, and an abandoned run
// leaves no frame, stack entry or depth behind.
#include <gtest/gtest.h>

#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/dictionary.h"
#include "console/stringStack.h"
#include "consoleTestUtil.h"

using corvex::test::ConsoleCapture;

namespace evalCallsTest {

S32 gInterruptAfter = 0;

size_t countLines(const ConsoleCapture& cap, const std::string& part) {
  size_t n = 0;
  for (const auto& l : cap.lines()) n += l.find(part) != std::string::npos;
  return n;
}

}  // namespace evalCallsTest

// Stands for the quit signal arriving while a script runs.
ConsoleFunction(evalCallsTick, void, 0, 0, "() Interrupts the scripts after a number of calls.") {
  if (evalCallsTest::gInterruptAfter > 0 && --evalCallsTest::gInterruptAfter == 0) Con::interruptScripts();
}

// The script function whose call is in progress, as engine code asks for it.
ConsoleFunction(evalCallsWhoCalls, const char*, 0, 0, "() The innermost script function called from script.") {
  StringTableEntry name = Con::getCurrentCallFunctionName();
  return name ? name : "-";
}

// Engine code calling back into script in the middle of a script call.
ConsoleFunction(evalCallsReenter, const char*, 2, 2, "(fn, arg) Calls the script function fn from the engine.") {
  return Con::executefGlobal(2, argv[1], argv[2]);
}

namespace evalCallsTest {

TEST(EvalCalls, InterruptDeepInNestedCallsLeavesNothingBehind) {
  ConsoleCapture cap;
  Con::evaluate(
      "function evalCallsSpin(%n) {\n"
      "  %mine = \"m\" @ %n;\n"
      "  if (%n > 0) return evalCallsSpin(%n - 1) @ %mine;\n"
      "  while (1) evalCallsTick();\n"
      "  return \"ran on\";\n"
      "}\n"
      "function evalCallsSum(%n) { if (%n <= 0) return 0; return %n + evalCallsSum(%n - 1); }\n");
  const U32 framesBefore = U32(gEvalState.stack.size());
  Con::evaluate("trace(true);");
  gInterruptAfter = 100;
  EXPECT_STREQ(Con::evaluate("return \"<\" @ evalCallsSpin(20) @ \">\";"), "");
  Con::evaluate("trace(false);");
  gInterruptAfter = 0;
  EXPECT_EQ(countLines(cap, "interrupted; the run is abandoned."), 1u);
  // Every frame entered is left, innermost first, each with an empty result.
  EXPECT_EQ(countLines(cap, "Entering evalCallsSpin("), 21u);
  EXPECT_EQ(countLines(cap, "Leaving evalCallsSpin() - return "), 21u);
  EXPECT_EQ(gEvalState.stack.size(), framesBefore);
  EXPECT_EQ(Con::getCurrentCallEntry(), nullptr);
  EXPECT_EQ(Con::getExecDepth(), 0u);
  // The next run finds calls and locals as before.
  cap.clear();
  EXPECT_STREQ(Con::evaluate("return evalCallsSum(10);"), "55");
  EXPECT_EQ(countLines(cap, "abandoned"), 0u);
}

TEST(EvalCalls, DepthLimitCountsScriptAndEngineCallsAlike) {
  ConsoleCapture cap;
  Con::evaluate(
      "function evalCallsPlain(%n) { $evalCallsDeepest = %n; return evalCallsPlain(%n + 1); }\n"
      "function evalCallsViaEngine(%n) { $evalCallsDeepest = %n; return call(\"evalCallsViaEngine\", %n + 1); }\n"
      "function evalCallsMixed(%n) {\n"
      "  $evalCallsDeepest = %n;\n"
      "  if (%n % 3 == 0) return evalCallsReenter(\"evalCallsMixed\", %n + 1);\n"
      "  return evalCallsMixed(%n + 1);\n"
      "}\n");
  for (const char* fn : {"evalCallsPlain", "evalCallsViaEngine", "evalCallsMixed"}) {
    cap.clear();
    Con::setVariable("$evalCallsDeepest", "");
    const U32 framesBefore = U32(gEvalState.stack.size());
    std::string run = std::string(fn) + "(1); $evalCallsAfter = \"went on\";";
    Con::setVariable("$evalCallsAfter", "");
    EXPECT_STREQ(Con::evaluate(run.c_str()), "") << fn;
    // The top-level run is the first of the nested runs.
    EXPECT_EQ(Con::getIntVariable("$evalCallsDeepest"), S32(CodeBlock::MaxCallDepth) - 1) << fn;
    EXPECT_EQ(countLines(cap, "script calls nest deeper than 900; the run is abandoned."), 1u) << fn;
    EXPECT_STREQ(Con::getVariable("$evalCallsAfter"), "") << fn;
    EXPECT_EQ(gEvalState.stack.size(), framesBefore) << fn;
    EXPECT_EQ(Con::getExecDepth(), 0u) << fn;
  }
}

TEST(EvalCalls, EngineCallbacksInsideCallsSeeTheirOwnFramesAndResults) {
  ConsoleCapture cap;
  Con::evaluate(
      "function evalCallsInner(%n) { %k = %n; if (%n <= 0) return \"i\"; return evalCallsInner(%n - 1) @ %k; }\n"
      "function evalCallsOuter(%n) {\n"
      "  %k = \"o\" @ %n;\n"
      "  %r = evalCallsReenter(\"evalCallsInner\", %n);\n"
      "  return %k @ \"[\" @ %r @ \"]\" @ evalCallsInner(2) @ %k;\n"
      "}\n"
      "function evalCallsRunaway(%n) { return evalCallsRunaway(%n + 1); }\n"
      "function evalCallsCallsRunaway() {\n"
      "  %r = evalCallsReenter(\"evalCallsRunaway\", 1);\n"
      "  $evalCallsAfter = \"went on\";\n"
      "  return \"ran on\";\n"
      "}\n");
  EXPECT_STREQ(Con::evaluate("return evalCallsOuter(3) @ \"|\" @ evalCallsOuter(1);"), "o3[i123]i12o3|o1[i1]i12o1");
  // A run abandoned inside the engine's call abandons the run that made it.
  Con::setVariable("$evalCallsAfter", "");
  EXPECT_STREQ(Con::evaluate("return evalCallsCallsRunaway();"), "");
  EXPECT_STREQ(Con::getVariable("$evalCallsAfter"), "");
  EXPECT_EQ(Con::getExecDepth(), 0u);
  EXPECT_STREQ(Con::evaluate("return evalCallsOuter(2);"), "o2[i12]i12o2");
}

TEST(EvalCalls, EngineCodeSeesTheInnermostScriptCall) {
  ConsoleCapture cap;
  Con::evaluate(
      "function evalCallsAsk() { return evalCallsWhoCalls(); }\n"
      "function evalCallsAskAfter() { %r = evalCallsAsk(); return %r @ \"/\" @ evalCallsWhoCalls(); }\n"
      "function evalCallsAskDeep(%n) { if (%n > 0) return evalCallsAskDeep(%n - 1); return evalCallsWhoCalls(); }\n"
      "function evalCallsAskReentered() { return evalCallsReenter(\"evalCallsAsk\", 0); }\n"
      "function evalCallsAskReenteredAfter() { evalCallsAsk(); return evalCallsReenter(\"evalCallsAsk\", 0); }\n");
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"return evalCallsWhoCalls();", "-"},
      {"return evalCallsAsk();", "evalCallsAsk"},
      // The caller's own call is in progress again once its callee returned.
      {"return evalCallsAskAfter();", "evalCallsAsk/evalCallsAskAfter"},
      {"return evalCallsAskDeep(5);", "evalCallsAskDeep"},
      // A run the engine starts is not a script-to-script call: the script
      // call that made the engine call is still the innermost one.
      {"return evalCallsAskReentered();", "evalCallsAskReentered"},
      {"return evalCallsAskReenteredAfter();", "evalCallsAskReenteredAfter"},
  };
  for (const auto& c : cases) EXPECT_STREQ(Con::evaluate(c.script), c.expected) << c.script;
  EXPECT_EQ(Con::getCurrentCallEntry(), nullptr);
}

}  // namespace evalCallsTest
