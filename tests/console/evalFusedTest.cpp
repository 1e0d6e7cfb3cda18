// Shapes the evaluator fuses when a block first runs: positions, line
// lookup and breakpoints see the original instructions.
#include <gtest/gtest.h>

#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/evalFused.h"
#include "console/stringStack.h"
#include "consoleTestUtil.h"
#include "simTestUtil.h"

using corvex::test::ConsoleCapture;

namespace {

S32 gInterruptAfter = 0;

}  // namespace

// Stands for the quit signal: interrupts the running scripts after a
// number of its calls.
ConsoleFunction(fusedTestTick, void, 0, 0, "() Interrupts the scripts after gInterruptAfter calls.") {
  if (gInterruptAfter > 0 && --gInterruptAfter == 0) Con::interruptScripts();
}

namespace {

const char* kLoopScript =
    "function fusedLoop(%n)\n"               // 1
    "{\n"                                     // 2
    "   %s = 0;\n"                            // 3
    "   for (%i = 0; %i < %n; %i++)\n"        // 4
    "      %s++;\n"                           // 5
    "   return %s @ \"/\" @ %i;\n"            // 6
    "}\n";                                    // 7

// Position of the first statement of a line.
U32 linePosition(CodeBlock* block, U32 line) {
  for (U32 i = 0; i < block->lineBreakPairCount; i++)
    if ((block->lineBreakPairs[i * 2] >> 8) == line) return block->lineBreakPairs[i * 2 + 1];
  ADD_FAILURE() << "no statement on line " << line;
  return 0;
}

TEST(EvalFused, BreakpointOnAFusedShapeRunsTheSavedInstructionAndClearsToIt) {
  ConsoleCapture cap;
  auto* block = new CodeBlock;
  block->compileExec(StringTable->insert("fusedLoop.cs"), kLoopScript, false);
  ASSERT_TRUE(block->breakListComputed);
  // The body "%s++;" begins a fused shape once the block has run.
  U32 body = linePosition(block, 5);
  EXPECT_TRUE(Compiler::isFusedOpcode(block->code[body]));
  U32 line, op;
  block->findBreakLine(body, line, op);
  EXPECT_EQ(line, 5u);
  EXPECT_EQ(op, U32(Compiler::OP_LoadImmediateFloat));
  EXPECT_STREQ(block->getFileLine(body + 3), "fusedLoop.cs (5)");

  EXPECT_STREQ(Con::evaluate("return fusedLoop(5);"), "5/5");
  ASSERT_TRUE(block->setBreakpoint(5));
  EXPECT_EQ(block->code[body], U64(Compiler::OP_Breakpoint));
  // No debugger: the saved (original) instruction runs in the shape's place.
  EXPECT_STREQ(Con::evaluate("return fusedLoop(7);"), "7/7");
  EXPECT_EQ(block->code[body], U64(Compiler::OP_Breakpoint));
  block->clearBreakpoint(5);
  EXPECT_EQ(block->code[body], U64(Compiler::OP_LoadImmediateFloat));
  EXPECT_STREQ(Con::evaluate("return fusedLoop(3);"), "3/3");
  block->setAllBreaks();
  EXPECT_STREQ(Con::evaluate("return fusedLoop(2);"), "2/2");
  block->clearAllBreaks();
  EXPECT_STREQ(Con::evaluate("return fusedLoop(4);"), "4/4");
}

class EvalFusedSim : public corvex::test::SimTest {};

TEST_F(EvalFusedSim, BreakpointOnAFieldReadShapeRunsTheSavedInstruction) {
  auto* block = new CodeBlock;
  block->compileExec(StringTable->insert("fusedField.cs"),
                     "function fusedField(%o)\n"   // 1
                     "{\n"                         // 2
                     "   %a = %o.n;\n"             // 3: the read starts the statement
                     "   %o.n = %a + 1;\n"         // 4
                     "   return %o.n;\n"           // 5
                     "}\n",
                     false);
  Con::evaluate("new ScriptObject(FusedFieldObj) { n = 4; };");
  EXPECT_STREQ(Con::evaluate("return fusedField(FusedFieldObj);"), "5");
  U32 read = linePosition(block, 3);
  EXPECT_TRUE(Compiler::isFusedOpcode(block->code[read]));
  U32 line, op;
  block->findBreakLine(read, line, op);
  EXPECT_EQ(op, U32(Compiler::OP_SelectVariable));
  ASSERT_TRUE(block->setBreakpoint(3));
  EXPECT_STREQ(Con::evaluate("return fusedField(FusedFieldObj.getId());"), "6");
  block->clearBreakpoint(3);
  EXPECT_EQ(block->code[read], U64(Compiler::OP_SelectVariable));
  EXPECT_STREQ(Con::evaluate("return fusedField(\"FusedFieldObj\");"), "7");
  Con::evaluate("FusedFieldObj.delete();");
}

TEST(EvalFused, EndlessLoopsOfEveryShapeStopOnAnInterrupt) {
  // Each loop's back edge is a different instruction (a fused test, a plain
  // test, a jump); the interrupt arrives inside a call, as from the quit
  // signal's handler. (A loop without calls is the hostile signal test's.)
  const char* loops[] = {
      "function fusedStop1() { for (%i = 0; %i < 1; %i *= 1) fusedTestTick(); return \"ran on\"; }",
      "function fusedStop2() { %i = 0; while (%i != 1) { %i = 0; fusedTestTick(); } return \"ran on\"; }",
      "function fusedStop3() { while (1) fusedTestTick(); return \"ran on\"; }",
      "function fusedStop4() { %t = \"a\"; while (%t $= \"a\") fusedTestTick(); return \"ran on\"; }",
  };
  for (size_t i = 0; i < sizeof loops / sizeof loops[0]; i++) {
    ConsoleCapture cap;
    Con::evaluate(loops[i]);
    gInterruptAfter = 1000;
    std::string call = "fusedStop" + std::to_string(i + 1) + "();";
    EXPECT_STREQ(Con::evaluate(call.c_str()), "") << loops[i];
    bool reported = false;
    for (const auto& l : cap.lines()) reported |= l.find("interrupted; the run is abandoned.") != std::string::npos;
    EXPECT_TRUE(reported) << loops[i];
    // The next run goes on normally.
    EXPECT_STREQ(Con::evaluate("return 1 + 1;"), "2");
  }
  gInterruptAfter = 0;
}

}  // namespace
