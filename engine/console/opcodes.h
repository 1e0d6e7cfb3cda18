#pragma once
// The script instruction set: one table, expanded by the code generator, the
// disassembler and the evaluator's dispatch. The numbers are part of the
// compiled-file format, so entries are never reordered.
//
// Operand letters, one per operand, in code order:
//   N  identifier (two words: the name, then a cache word written as 0)
//   T  absolute code position        U  unsigned 32-bit value
//   S  byte offset in the current string table
//   F  index in the current float table
//   B  flag (0 or 1)                 C  a character
//   K  call kind (0 function, 1 method, 2 parent)
//   P  parameter count n, then n identifiers
// Every other letter takes one word. The code generator writes instructions
// from these letters (codeEmit.h) and sizes them with opSize, and the
// compiled-file reader steps over them the same way.
// Stack effect: i = integer stack, f = float stack, s = string stack,
// o = current object/field/variable selection, a = argument frames.
#include <array>
#include <iterator>

#include "platform/types.h"

#define CONSOLE_OPCODES(X)                                        \
  X(DeclareFunction, "NNNBTP", "-")                               \
  X(CreateObject, "NBBBT", "a-1 o=new i+0")                       \
  X(AddObject, "B", "i+0")                                        \
  X(EndObject, "B", "i+0")                                        \
  X(JumpIfFloatFalse, "T", "f-1")                                 \
  X(JumpIfFalse, "T", "i-1")                                      \
  X(JumpIfFloatTrue, "T", "f-1")                                  \
  X(JumpIfTrue, "T", "i-1")                                       \
  X(JumpIfFalseKeep, "T", "i-1 or keep")                          \
  X(JumpIfTrueKeep, "T", "i-1 or keep")                           \
  X(Jump, "T", "-")                                               \
  X(Return, "", "s-0 leaves frame")                               \
  X(CompareEqual, "", "f-2 i+1")                                  \
  X(CompareGreater, "", "f-2 i+1")                                \
  X(CompareGreaterEqual, "", "f-2 i+1")                           \
  X(CompareLess, "", "f-2 i+1")                                   \
  X(CompareLessEqual, "", "f-2 i+1")                              \
  X(CompareNotEqual, "", "f-2 i+1")                               \
  X(BitXor, "", "i-1")                                            \
  X(Modulo, "", "i-1")                                            \
  X(BitAnd, "", "i-1")                                            \
  X(BitOr, "", "i-1")                                             \
  X(Not, "", "i+0")                                               \
  X(NotFloat, "", "f-1 i+1")                                      \
  X(Complement, "", "i+0")                                        \
  X(ShiftRight, "", "i-1")                                        \
  X(ShiftLeft, "", "i-1")                                         \
  X(LogicalAnd, "", "i-1")                                        \
  X(LogicalOr, "", "i-1")                                         \
  X(Add, "", "f-1")                                               \
  X(Subtract, "", "f-1")                                          \
  X(Multiply, "", "f-1")                                          \
  X(Divide, "", "f-1")                                            \
  X(Negate, "", "f+0")                                            \
  X(SelectVariable, "N", "o=var")                                 \
  X(SelectVariableCreate, "N", "o=var")                           \
  X(SelectArrayVariable, "", "s-1 o=var")                         \
  X(SelectArrayVariableCreate, "", "s-1 o=var")                   \
  X(LoadVariableInt, "", "i+1")                                   \
  X(LoadVariableFloat, "", "f+1")                                 \
  X(LoadVariableString, "", "s+1")                                \
  X(SaveVariableInt, "", "i+0")                                   \
  X(SaveVariableFloat, "", "f+0")                                 \
  X(SaveVariableString, "", "s+0")                                \
  X(SelectObject, "", "s-1 o=obj")                                \
  X(SelectNewObject, "", "o=new")                                 \
  X(SelectInternalObject, "B", "s-2 i+1")                         \
  X(SelectField, "N", "o=field")                                  \
  X(SelectFieldArray, "", "s-1 o=field")                          \
  X(LoadFieldInt, "", "i+1")                                      \
  X(LoadFieldFloat, "", "f+1")                                    \
  X(LoadFieldString, "", "s+1")                                   \
  X(SaveFieldInt, "", "i+0")                                      \
  X(SaveFieldFloat, "", "f+0")                                    \
  X(SaveFieldString, "", "s+0")                                   \
  X(StringToInt, "", "s-1 i+1")                                   \
  X(StringToFloat, "", "s-1 f+1")                                 \
  X(StringToNone, "", "s-1")                                      \
  X(FloatToInt, "", "f-1 i+1")                                    \
  X(FloatToString, "", "f-1 s+1")                                 \
  X(FloatToNone, "", "f-1")                                       \
  X(IntToFloat, "", "i-1 f+1")                                    \
  X(IntToString, "", "i-1 s+1")                                   \
  X(IntToNone, "", "i-1")                                         \
  X(LoadImmediateInt, "U", "i+1")                                 \
  X(LoadImmediateFloat, "F", "f+1")                               \
  X(TagToString, "S", "s+1")                                      \
  X(LoadImmediateString, "S", "s+1")                              \
  X(DocBlockString, "S", "s+1")                                   \
  X(LoadImmediateIdent, "N", "s+1")                               \
  X(CallFunctionResolve, "NNK", "a-1 s+1")                        \
  X(CallFunction, "NNK", "a-1 s+1")                               \
  X(AdvanceString, "", "s+0 opens")                               \
  X(AdvanceStringAppendChar, "C", "s+0 opens")                    \
  X(AdvanceStringComma, "", "s+0 opens")                          \
  X(AdvanceStringNul, "", "s+0 opens")                            \
  X(RewindString, "", "s-1 joins")                                \
  X(TerminateRewindString, "", "s-1")                             \
  X(CompareStrings, "", "s-2 i+1")                                \
  X(PushArgument, "", "s-1 a+arg")                                \
  X(PushFrame, "", "a+frame")                                     \
  X(Breakpoint, "", "-")

namespace Compiler {

enum Opcode : U32 {
#define CONSOLE_OPCODE_ENUM(name, operands, effect) OP_##name,
  CONSOLE_OPCODES(CONSOLE_OPCODE_ENUM)
#undef CONSOLE_OPCODE_ENUM
  OP_Invalid  // marks a missing conversion; never in valid code
};

struct OpcodeInfo {
  const char* name;
  const char* operands;
  const char* stackEffect;
};

// Indexed by Opcode; OP_Invalid has no entry.
inline constexpr OpcodeInfo gOpcodeInfo[] = {
#define CONSOLE_OPCODE_INFO(name, operands, effect) {#name, operands, effect},
    CONSOLE_OPCODES(CONSOLE_OPCODE_INFO)
#undef CONSOLE_OPCODE_INFO
};

// Code words of one operand letter. A 'P' list takes one word for its count
// here; each of its names takes kParamNameWords more.
constexpr U32 operandLetterWords(char letter) { return letter == 'N' ? 2 : 1; }
constexpr U32 kParamNameWords = 2;

// Operand count, words without a 'P' list's names, and whether there is a
// 'P' list, of every instruction; worked out from the letters once.
struct OpcodeLayout {
  U8 operands = 0;
  U8 words = 0;
  bool paramList = false;
};

inline constexpr auto gOpcodeLayout = [] {
  std::array<OpcodeLayout, std::size(gOpcodeInfo)> table{};
  for (size_t op = 0; op < table.size(); ++op) {
    table[op].words = 1;
    for (const char* p = gOpcodeInfo[op].operands; *p; ++p) {
      table[op].operands++;
      table[op].words = U8(table[op].words + operandLetterWords(*p));
      if (*p == 'P') table[op].paramList = true;
    }
  }
  return table;
}();

constexpr U32 operandCount(U32 op) { return gOpcodeLayout[op].operands; }

// Words of one instruction, opcode included; paramCount is the length of
// its 'P' list, if it has one.
constexpr U32 opSize(U32 op, U32 paramCount = 0) {
  const OpcodeLayout& layout = gOpcodeLayout[op];
  return layout.words + (layout.paramList ? kParamNameWords * paramCount : 0);
}

// Words of a run of instructions without 'P' lists.
template <typename... Ops>
constexpr U32 opsSize(Ops... ops) {
  return (opSize(ops) + ...);
}

// Position of operand `index` from the opcode word. A 'P' list only ever
// comes last, so no operand's position depends on a list length.
constexpr U32 operandOffset(U32 op, U32 index) {
  U32 at = 1;
  for (U32 i = 0; i < index; ++i) at += operandLetterWords(gOpcodeInfo[op].operands[i]);
  return at;
}

static_assert(
    [] {
      for (const OpcodeInfo& info : gOpcodeInfo)
        for (const char* p = info.operands; *p; ++p)
          if (*p == 'P' && p[1]) return false;
      return true;
    }(),
    "a parameter list must be the last operand");

static_assert(OP_DeclareFunction == 0 && OP_Return == 11 && OP_LoadImmediateInt == 64 &&
                  OP_CallFunctionResolve == 70 && OP_PushFrame == 80 && OP_Breakpoint == 81 &&
                  OP_Invalid == 82,
              "opcode numbers are part of the compiled-file format");

}  // namespace Compiler
