#pragma once
// The code generator's one way of writing an instruction: the opcode, then
// its operands as the instruction table lays them out, so no node counts or
// places words by hand.
//
//   ip = emit<OP_Jump>(code, ip, target);        // layout checked at compile time
//   ip = emit(code, ip, OP_Add);                 // opcode chosen at run time, no operands
//
// Operand kinds: an identifier ('N') is a StringTableEntry, a parameter list
// ('P') a ParamList, every other letter an integer or flag of one word.
// The first pass sizes the same instructions with opSize / opsSize.
#include <type_traits>

#include "console/compiler.h"
#include "console/opcodes.h"
#include "platform/platformAssert.h"

namespace Compiler {

// The names of a 'P' operand, written as its count and then each name.
struct ParamList {
  const StringTableEntry* names = nullptr;
  U32 count = 0;
};

namespace emitDetail {

template <typename T>
constexpr char kindOf() {
  if constexpr (std::is_same_v<T, StringTableEntry>)
    return 'N';
  else if constexpr (std::is_same_v<T, ParamList>)
    return 'P';
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return 'W';
  else
    return '?';
}

constexpr char kindOfLetter(char letter) { return letter == 'N' || letter == 'P' ? letter : 'W'; }

template <U32 Op, typename... Operands>
constexpr bool operandsMatch() {
  constexpr char kinds[] = {kindOf<Operands>()..., '\0'};
  const char* layout = gOpcodeInfo[Op].operands;
  for (U32 i = 0; i < sizeof...(Operands); ++i)
    if (kindOfLetter(layout[i]) != kinds[i]) return false;
  return true;
}

inline U32 put(CodeWriter& code, U32 ip, StringTableEntry name) { return compileIdent(name, code, ip); }

inline U32 put(CodeWriter& code, U32 ip, const ParamList& list) {
  code[ip++] = list.count;
  for (U32 i = 0; i < list.count; ++i) ip = compileIdent(list.names[i], code, ip);
  return ip;
}

// One-word operands hold 32 bits, as the compiled file stores them.
template <typename T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>)
inline U32 put(CodeWriter& code, U32 ip, T value) {
  code[ip] = CodeWord(U32(value));
  return ip + 1;
}

}  // namespace emitDetail

template <U32 Op, typename... Operands>
inline U32 emit(CodeWriter& code, U32 ip, Operands... operands) {
  static_assert(Op < OP_Invalid, "not an instruction");
  static_assert(sizeof...(Operands) == operandCount(Op), "operand count differs from the instruction table");
  static_assert(emitDetail::operandsMatch<Op, Operands...>(), "operand kinds differ from the instruction table");
  code[ip++] = Op;
  ((ip = emitDetail::put(code, ip, operands)), ...);
  return ip;
}

// An instruction without operands whose opcode is picked at run time
// (operators, typed loads and saves, conversions).
inline U32 emit(CodeWriter& code, U32 ip, U32 op) {
  AssertFatal(op < OP_Invalid && operandCount(op) == 0, "emit: this instruction takes operands");
  code[ip] = op;
  return ip + 1;
}

// Fills in operand `index` of the instruction already written at `at`: a
// forward jump's target once the code it skips is written.
inline void setOperand(CodeWriter& code, U32 at, U32 index, U32 value) {
  if (at >= code.size) {  // the first pass counted short; the compile fails
    code.overflow = true;
    return;
  }
  U32 op = U32(code[at]);
  AssertFatal(op < OP_Invalid && index < operandCount(op) &&
                  emitDetail::kindOfLetter(gOpcodeInfo[op].operands[index]) == 'W',
              "setOperand: no such one-word operand");
  code[at + operandOffset(op, index)] = value;
}

}  // namespace Compiler
