// The instruction writer against the instruction table, the disassembler and
// the compiled-file reader: for every instruction, the words the writer puts
// down are exactly the words the other two step over.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/codeBlock.h"
#include "console/codeEmit.h"
#include "console/compiler.h"
#include "consoleTestUtil.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "disassembler.h"

using namespace Compiler;

namespace {

constexpr U32 kSampleParams = 2;
StringTableEntry gSampleNames[kSampleParams];

// A valid operand for each letter. Targets point at the Return written after
// the instruction; string and float operands at the first table entry.
template <U32 Op, size_t I>
auto sampleOperand() {
  constexpr char letter = gOpcodeInfo[Op].operands[I];
  if constexpr (letter == 'N')
    return gSampleNames[0];
  else if constexpr (letter == 'P')
    return ParamList{gSampleNames, kSampleParams};
  else if constexpr (letter == 'T')
    return opSize(Op, kSampleParams);
  else if constexpr (letter == 'C')
    return 'x';
  else
    return U32(letter == 'B' || letter == 'K' ? 1 : 0);
}

template <U32 Op, size_t... I>
U32 emitSample(CodeWriter& code, std::index_sequence<I...>) {
  return emit<Op>(code, 0, sampleOperand<Op, I>()...);
}

using SampleEmitter = U32 (*)(CodeWriter&);

template <size_t... Op>
constexpr std::array<SampleEmitter, sizeof...(Op)> sampleEmitters(std::index_sequence<Op...>) {
  return {+[](CodeWriter& code) { return emitSample<Op>(code, std::make_index_sequence<operandCount(Op)>()); }...};
}

// Little-endian bytes appended through one resize and copy, which GCC 12's
// optimiser follows without seeing phantom overflows in vector growth.
struct ByteWriter {
  std::vector<U8> bytes;
  void put(const void* data, size_t n) {
    if (n == 0) return;
    size_t at = bytes.size();
    bytes.resize(at + n);
    memcpy(bytes.data() + at, data, n);
  }
  void u8(U8 v) { put(&v, 1); }
  void u32(U32 v) {
    U8 b[4] = {U8(v), U8(v >> 8), U8(v >> 16), U8(v >> 24)};
    put(b, 4);
  }
  void f64(F64 v) { put(&v, 8); }
};

// The compiled-file form of a script (after the version word).
std::vector<U8> fileBytes(const CompiledScript& s) {
  ByteWriter out;
  out.u32(U32(s.globalStrings.size()));
  out.put(s.globalStrings.data(), s.globalStrings.size());
  out.u32(U32(s.functionStrings.size()));
  out.put(s.functionStrings.data(), s.functionStrings.size());
  out.u32(U32(s.globalFloats.size()));
  for (F64 f : s.globalFloats) out.f64(f);
  out.u32(U32(s.functionFloats.size()));
  for (F64 f : s.functionFloats) out.f64(f);
  out.u32(U32(s.code.size()));
  out.u32(0);  // no line pairs
  for (CodeWord w : s.code) {
    if (w < 0xFF) {
      out.u8(U8(w));
    } else {
      out.u8(0xFF);
      out.u32(U32(w));
    }
  }
  out.u32(U32(s.identPatches.size()));
  for (const auto& ident : s.identPatches) {
    out.u32(ident.offset);
    out.u32(U32(ident.positions.size()));
    for (U32 pos : ident.positions) out.u32(pos);
  }
  return std::move(out.bytes);
}

}  // namespace

TEST(CodeEmit, EveryInstructionSpansWhatTheDisassemblerAndTheReaderStepOver) {
  corvex::test::ConsoleCapture capture;
  gSampleNames[0] = StringTable->insert("sampleName");
  gSampleNames[1] = StringTable->insert("%sampleParam");
  constexpr auto emitters = sampleEmitters(std::make_index_sequence<OP_Invalid>());

  for (U32 op = 0; op < OP_Invalid; ++op) {
    SCOPED_TRACE(gOpcodeInfo[op].name);
    resetTables();
    setPatchedIdents(true);  // identifiers as in a compiled file: 0, their positions listed
    getGlobalStringTable().add("text");
    getFunctionStringTable().add("text");
    getGlobalFloatTable().add(1.5);
    getFunctionFloatTable().add(1.5);

    CompiledScript script;
    script.code.assign(64, 0);
    CodeWriter writer;
    writer.words = script.code.data();
    writer.size = U32(script.code.size());
    U32 end = emitters[op](writer);
    bool hasParams = strchr(gOpcodeInfo[op].operands, 'P') != nullptr;
    ASSERT_EQ(end, opSize(op, hasParams ? kSampleParams : 0));
    end = emit<OP_Return>(writer, end);
    ASSERT_FALSE(writer.overflow);
    script.code.resize(end);
    script.globalStrings = getGlobalStringTable().build();
    script.functionStrings = getFunctionStringTable().build();
    script.globalFloats = getGlobalFloatTable().build();
    script.functionFloats = getFunctionFloatTable().build();
    script.identPatches = getIdentTable().list;

    // The disassembler steps over the whole instruction onto the Return.
    char returnLine[32];
    snprintf(returnLine, sizeof returnLine, "\n%04u  Return\nlines:\n", end - 1);
    std::string listing = corvex::test::disassemble(script);
    EXPECT_EQ(listing.find('<'), std::string::npos) << listing;
    EXPECT_EQ(listing.find('\n'), listing.find(returnLine)) << listing;

    // The reader checks every operand and every identifier position; a
    // breakpoint is the debugger's and never in a file.
    if (op == OP_Breakpoint) continue;
    std::vector<U8> bytes = fileBytes(script);
    MemStream st(U32(bytes.size()), bytes.data());
    CodeBlock* block = new CodeBlock;
    EXPECT_TRUE(block->read(StringTable->insert("codeEmitTest.cs"), st));
    EXPECT_EQ(block->codeSize, end);
    delete block;
  }
  resetTables();
  setPatchedIdents(false);
  consoleAllocReset();
}
