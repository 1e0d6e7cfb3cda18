// Shapes the evaluator fuses when a block first runs: positions, line
// lookup and breakpoints see the original instructions.
#include <gtest/gtest.h>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/evalFused.h"
#include "console/stringStack.h"
#include "consoleTestUtil.h"

using corvex::test::ConsoleCapture;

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

}  // namespace
