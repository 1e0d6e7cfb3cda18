#pragma once
// Instructions the evaluator makes for itself when a code block first runs:
// one instruction in place of a whole shape the code generator emits for a
// common statement. Only the shape's first word is replaced; its other words
// stay where they were, so every position, jump target, line lookup and the
// compiled file are unchanged, and a jump into the middle of a shape runs
// the original instructions. These numbers never appear in compiled files
// (their words are below 256), and a shape that holds a statement start
// after its first word is left alone, so breakpoints (which go only on
// statement starts) always find an original instruction or replace the
// fused one with their own and run the saved original.
#include "console/opcodes.h"

namespace Compiler {

enum FusedOpcode : U32 {
  kFusedBase = 256,
  // %v op= constant as a statement:
  //   LoadImmediateFloat F; SelectVariable[Create] N; LoadVariableFloat;
  //   Add|Subtract|Multiply|Divide; SaveVariableFloat; FloatToNone
  OP_FusedVarAdd = kFusedBase,
  OP_FusedVarSubtract,
  OP_FusedVarMultiply,
  OP_FusedVarDivide,
  // if/loop test of a variable against a constant:
  //   LoadImmediateFloat F; SelectVariable[Create] N; LoadVariableFloat;
  //   Compare*; JumpIfTrue|JumpIfFalse T
  OP_FusedVarEqualJumpTrue,
  OP_FusedVarGreaterJumpTrue,
  OP_FusedVarGreaterEqualJumpTrue,
  OP_FusedVarLessJumpTrue,
  OP_FusedVarLessEqualJumpTrue,
  OP_FusedVarNotEqualJumpTrue,
  OP_FusedVarEqualJumpFalse,
  OP_FusedVarGreaterJumpFalse,
  OP_FusedVarGreaterEqualJumpFalse,
  OP_FusedVarLessJumpFalse,
  OP_FusedVarLessEqualJumpFalse,
  OP_FusedVarNotEqualJumpFalse,
  // a variable with a constant inside an expression (the value stays on the
  // float stack):
  //   LoadImmediateFloat F; SelectVariable[Create] N; LoadVariableFloat;
  //   Add|Subtract|Multiply|Divide
  OP_FusedVarAddValue,
  OP_FusedVarSubtractValue,
  OP_FusedVarMultiplyValue,
  OP_FusedVarDivideValue,
  // a variable read as text:
  //   SelectVariable[Create] N; LoadVariableString
  OP_FusedVarLoadString,
  // %v += or -= constant followed at once by a test of the same variable
  // that jumps when true (a loop's step and its condition): both, selecting
  // the variable once. The test keeps its own fused word, so a jump to it
  // runs it alone. In the order of the test shapes above.
  OP_FusedVarAddThenEqual,
  OP_FusedVarAddThenGreater,
  OP_FusedVarAddThenGreaterEqual,
  OP_FusedVarAddThenLess,
  OP_FusedVarAddThenLessEqual,
  OP_FusedVarAddThenNotEqual,
  OP_FusedVarSubtractThenEqual,
  OP_FusedVarSubtractThenGreater,
  OP_FusedVarSubtractThenGreaterEqual,
  OP_FusedVarSubtractThenLess,
  OP_FusedVarSubtractThenLessEqual,
  OP_FusedVarSubtractThenNotEqual,
  // a field of the object a variable holds, read (the load instruction runs
  // as itself):
  //   SelectVariable N; LoadVariableString; SelectObject; SelectField F;
  //   LoadFieldInt|LoadFieldFloat|LoadFieldString
  OP_FusedVarFieldLoad,
  // a value assigned to a field of the object a variable holds; a number
  // value is kept aside while the object is found instead of being advanced
  // over (the save instruction runs as itself):
  //   AdvanceString; SelectVariable N; LoadVariableString; SelectObject;
  //   SelectField F; TerminateRewindString; SaveFieldString
  OP_FusedVarFieldSave,
  // a call whose arguments are all numbers made by a conversion right
  // before each push (and reached only from it), paired with its frame
  // push when the block is first run: the arguments go into a typed window
  // instead of the string stack's frame, which is built from the window
  // only where the call does not enter a script function directly. The
  // frame push keeps its word (a statement may start there) and finds its
  // pairing in the block's table.
  //   PushArgument / CallFunction / CallFunctionResolve
  OP_TypedPushArgument,
  OP_TypedCall,
  OP_TypedCallResolve,
  kFusedEnd
};

constexpr U32 kFusedCount = kFusedEnd - kFusedBase;
// Words of each shape.
constexpr U32 kFusedStatementWords = 9;  // the statement and test shapes
constexpr U32 kFusedValueWords = 7;
constexpr U32 kFusedLoadStringWords = 4;
constexpr U32 kFusedFieldLoadWords = 9;
constexpr U32 kFusedFieldSaveWords = 11;

// The instruction a fused shape began with.
constexpr U32 fusedOriginalOpcode(U64 word) {
  return word == OP_FusedVarLoadString || word == OP_FusedVarFieldLoad ? U32(OP_SelectVariable)
         : word == OP_FusedVarFieldSave                                 ? U32(OP_AdvanceString)
         : word == OP_TypedPushArgument                                 ? U32(OP_PushArgument)
         : word == OP_TypedCall                                         ? U32(OP_CallFunction)
         : word == OP_TypedCallResolve                                  ? U32(OP_CallFunctionResolve)
                                                                        : U32(OP_LoadImmediateFloat);
}

inline bool isFusedOpcode(U64 word) { return word - kFusedBase < kFusedCount; }

}  // namespace Compiler
