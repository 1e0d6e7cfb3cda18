// Compiled script files: exact bytes, reading back, damaged files refused,
// failed compiles leave nothing, line lookup and breakpoints.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/ast.h"
#include "console/codeBlock.h"
#include "console/scan.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "consoleTestUtil.h"
#include "disassembler.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;

namespace {

// Compiles text into the bytes of a compiled file (version word included).
std::vector<U8> compileBytes(const char* text, const char* name = "dsoTest.cs") {
  // Each call gets a folder of its own, so one compile cannot pick up another's output. A failed
  // compile is reported but does not stop here; with no file to read, the result is then empty.
  std::string dir = corvex::test::makeTempDir("dso");
  corvex::test::MainDirScope mainDir(dir);  // compiled files are written only under the game folder
  std::string path = dir + "/out.dso";
  EXPECT_TRUE(CodeBlock::compileToFile(path.c_str(), name, text)) << text;
  std::ifstream in(path, std::ios::binary);
  return std::vector<U8>(std::istreambuf_iterator<char>(in), {});
}

// Two lower-case digits per byte, so the golden strings can be written field by field; the buffer
// holds the digits and the NUL.
std::string hex(const std::vector<U8>& bytes) {
  std::string out;
  char buf[4];
  for (U8 b : bytes) {
    snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

// Reads bytes (after the version word) into a new block; null when refused.
CodeBlock* readDsoBytes(const std::vector<U8>& bytes, const char* name = "dsoRead.cs") {
  // CodeBlock::read starts after the version word. Input shorter than 4 bytes becomes an empty
  // stream instead of moving the iterator past the end; 6 bytes leave 2.
  std::vector<U8> copy(bytes.begin() + (bytes.size() >= 4 ? 4 : bytes.size()), bytes.end());
  MemStream st(U32(copy.size()), copy.data());
  CodeBlock* block = new CodeBlock;
  // A refused block is deleted here. An accepted one belongs to the caller, and the tests either
  // delete it or run it with exec, not both.
  if (!block->read(StringTable->insert(name), st)) {
    delete block;
    return nullptr;
  }
  return block;
}

// A listing of a block as the disassembler shows compiled code.
std::string listBlock(CodeBlock* block, const Compiler::CompiledScript& like) {
  Compiler::CompiledScript s;
  s.code.assign(block->code, block->code + block->codeSize);
  // A block without strings may have a null table, which assign must not be given, so an empty
  // text takes its place. The explicit length keeps the NULs between the strings.
  s.globalStrings.assign(block->globalStrings ? block->globalStrings : "", block->globalStringsSize);
  s.functionStrings.assign(block->functionStrings ? block->functionStrings : "", block->functionStringsSize);
  s.globalFloats.assign(block->globalFloats, block->globalFloats + block->globalFloatsCount);
  s.functionFloats.assign(block->functionFloats, block->functionFloats + block->functionFloatsCount);
  // The line pairs are copied from the other script, so comparing listings says nothing about
  // them.
  s.lineBreakPairs = like.lineBreakPairs;
  s.breakPairCount = like.breakPairCount;
  return corvex::test::disassemble(s);
}

TEST(DsoFormat, GoldenBytesOfASmallScript) {
  ConsoleCapture cap;
  // The integer 255 takes the long form: byte 255, then the U32.
  std::vector<U8> bytes = compileBytes("$dsoA = 255;");
  // Numbers are stored low byte first. The string table takes 6 bytes: five characters and the
  // NUL. The code size counts words, not bytes: the 12 code bytes unpack to 8 words, because 255
  // takes five bytes but is one word. Counting from 0, the name operand of SelectVariableCreate is
  // word 3, which is the position in the identifier list at the end.
  EXPECT_EQ(hex(bytes),
            "2b000000"                  // version 43
            "06000000" "2464736f4100"   // top-level strings: "$dsoA"
            "00000000"                  // function strings
            "00000000" "00000000"       // float tables
            "08000000" "01000000"       // code size, one line pair
            "40" "ffff000000"           // LoadImmediateInt 255
            "23" "00" "00"              // SelectVariableCreate $dsoA
            "29" "3f" "0b"              // SaveVariableInt, IntToNone, Return
            "01000000" "00000000"       // pair: line 1 at 0
            "01000000" "00000000" "01000000" "03000000");  // one identifier: offset 0 at 3
}

TEST(DsoFormat, EmptyScriptIsOneReturn) {
  ConsoleCapture cap;
  std::vector<U8> bytes = compileBytes("");
  // All tables and lists are empty; what remains is a code size of 1 and the single Return word.
  EXPECT_EQ(hex(bytes), "2b000000" "00000000" "00000000" "00000000" "00000000" "01000000" "00000000" "0b" "00000000");
  CodeBlock* block = readDsoBytes(bytes);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->codeSize, 1u);
  delete block;
}

// Uses both sets of tables, since 0.5 belongs to the function and the other texts to the top
// level. The expected results follow from it: dsoAdd(1, 2) is 1 + 0.5 + 2 = 3.5, so the text is
// "x3.5 255" and the last case matches, while the loop adds 0 + 1 + 2 = 3.
const char* kScript =
    "function dsoAdd(%a, %b)\n"
    "{\n"
    "   %a = %a + 0.5;\n"
    "   return %a + %b;\n"
    "}\n"
    "$dsoText = \"x\" @ dsoAdd(1, 2) SPC 255;\n"
    "for (%i = 0; %i < 3; %i++)\n"
    "   $dsoSum += %i;\n"
    "switch$ ($dsoText) { case \"x3.5 255\": $dsoHit = 1; }\n";

TEST(DsoFormat, ReadBackEqualsTheCompiledCodeAndRuns) {
  ConsoleCapture cap;
  std::vector<U8> bytes = compileBytes(kScript);
  CodeBlock* block = readDsoBytes(bytes);
  ASSERT_TRUE(block);

  // The same text compiled for running at once has the names in place.
  Compiler::CompiledScript direct;
  {
    // The error flag and scanner are reset before parsing so nothing carries over from the compile
    // above. The second allocator reset must wait until compileStatements has gone through the
    // statement list that the parse built.
    consoleAllocReset();
    CSClearErrorFlag();
    CSSetScanBuffer(kScript, "dsoTest.cs");
    CSRestart();
    ASSERT_EQ(CSParse(), 0);
    ASSERT_TRUE(Compiler::compileStatements(gStatementList, direct, false));
    consoleAllocReset();
  }
  // Listings are compared instead of raw words because they show identifiers by name, which also
  // proves that reading back put the right name at each position.
  EXPECT_EQ(listBlock(block, direct), corvex::test::disassemble(direct));

  block->exec(0, "dsoRead.cs", nullptr, 0, nullptr, false, nullptr, -1);
  EXPECT_STREQ(Con::getVariable("$dsoText"), "x3.5 255");
  EXPECT_STREQ(Con::getVariable("$dsoSum"), "3");
  EXPECT_STREQ(Con::getVariable("$dsoHit"), "1");
  // Calls the function the block declared when it ran: 1 + 0.5 + 1 = 2.5.
  EXPECT_STREQ(Con::evaluate("return dsoAdd(1, 1);"), "2.5");
}

TEST(DsoFormat, ParameterNamedNowhereElseReadsAsEmptyAndIsSkipped) {
  ConsoleCapture cap;
  // The body never mentions %onlyHere, so its only occurrence is in the declaration's parameter
  // list. The call still passes a value for it.
  std::vector<U8> bytes = compileBytes("function dsoLonely(%onlyHere) { return \"ok\"; }");
  CodeBlock* block = readDsoBytes(bytes);
  ASSERT_TRUE(block);
  block->exec(0, "dsoRead.cs", nullptr, 0, nullptr, false, nullptr, -1);
  EXPECT_STREQ(Con::evaluate("return dsoLonely(1);"), "ok");
}

// Damage applied to a good file; each must be refused with an error.
struct Damage {
  const char* what;
  // Cutting to 6 bytes leaves the version word and half of the first size.
  size_t keep;      // truncate to this many bytes (0: keep all)
  // Counted from the start, or back from the end when fromEnd is set: 4 from the end is the file's
  // last 32-bit word.
  size_t at;        // byte to overwrite (from the end when negative-offset flag)
  bool fromEnd;
  // Left empty by the cases that only truncate; otherwise these replace as many bytes in place,
  // and the length stays the same.
  std::vector<U8> bytes;
};

TEST(DsoFormat, DamagedFilesAreRefused) {
  ConsoleCapture cap;
  const std::vector<U8> good = compileBytes("$dsoA = 255; if ($dsoA) $dsoB = 1.5;");
  // The undamaged file must be accepted first, otherwise the refusals below would prove nothing
  // about the damage.
  CodeBlock* intact = readDsoBytes(good);
  ASSERT_TRUE(intact);
  delete intact;
  // Offsets into the good file: header 4, top-level strings 4 + n, ...
  const Damage cases[] = {
      {"truncated in the header", 6, 0, false, {}},
      {"truncated in the code", good.size() - 30, 0, false, {}},
      {"truncated in the patches", good.size() - 3, 0, false, {}},
      {"string table size beyond the file", 0, 4, false, {0xff, 0xff, 0xff, 0x00}},
      {"patch position beyond the code", 0, 4, true, {0xff, 0x00, 0x00, 0x00}},
      {"patch position inside an instruction", 0, 4, true, {0x00, 0x00, 0x00, 0x00}},
      {"patch count huge", 0, 8, true, {0xff, 0xff, 0xff, 0x7f}},
  };
  for (const Damage& d : cases) {
    std::vector<U8> bytes = good;
    if (d.keep) bytes.resize(d.keep);
    if (!d.bytes.empty()) {
      // Computed after any truncation, so an offset from the end refers to the shortened file. The
      // table size case writes at 4, just after the version word, and claims 0x00ffffff bytes.
      size_t pos = d.fromEnd ? bytes.size() - d.at : d.at;
      for (size_t i = 0; i < d.bytes.size(); i++) bytes[pos + i] = d.bytes[i];
    }
    // Without this, messages from an earlier case would satisfy the check that this one printed an
    // error.
    cap.clear();
    EXPECT_EQ(readDsoBytes(bytes), nullptr) << d.what;
    EXPECT_FALSE(cap.lines().empty()) << d.what;
  }
}

// Code words whose operands point outside the block.
TEST(DsoFormat, BadOperandsAreRefused) {
  ConsoleCapture cap;
  // Writes a file by hand in the order read expects: version, top-level strings, function strings,
  // both float tables, code size, line pair count, code, identifier count. Each code byte becomes
  // one word, so code.size() is also the word count. That holds only while no byte is 255, which
  // starts the long form.
  auto build = [](std::vector<U8> code, U32 strings = 0, U32 floats = 0) {
    std::vector<U8> out = {0x2b, 0, 0, 0};
    auto u32 = [&](U32 v) {
      for (int i = 0; i < 4; i++) out.push_back(U8(v >> (8 * i)));
    };
    u32(strings);
    // Zero bytes make each position an empty string, so a size of 2 gives the valid offsets 0 and
    // 1.
    for (U32 i = 0; i < strings; i++) out.push_back(0);
    u32(0);
    u32(floats);
    // Eight bytes per float; the function float count that follows is zero.
    for (U32 i = 0; i < floats * 8; i++) out.push_back(0);
    u32(0);
    u32(U32(code.size()));
    u32(0);
    out.insert(out.end(), code.begin(), code.end());
    // No identifiers to fill in, so name and cache words in the code must be zero already, as two
    // of the cases check.
    u32(0);
    return out;
  };
  using namespace Compiler;
  const U8 ret = OP_Return;
  // The cases come in near pairs, one just inside a limit and one outside. With { OP_Jump, 2, ret
  // }, word 2 is the Return; target 1 is the jump's own operand and 9 lies past the three words.
  const struct {
    const char* what;
    std::vector<U8> code;
    bool ok;
  } cases[] = {
      {"plain return", {ret}, true},
      {"jump to the return", {OP_Jump, 2, ret}, true},
      {"jump beyond the code", {OP_Jump, 9, ret}, false},
      {"jump into an operand", {OP_Jump, 1, ret}, false},
      {"string offset beyond the table", {OP_LoadImmediateString, 5, OP_StringToNone, ret}, false},
      {"string offset inside the table", {OP_LoadImmediateString, 1, OP_StringToNone, ret}, true},
      {"tagged string beyond the table", {OP_TagToString, 2, OP_StringToNone, ret}, false},
      {"float index beyond the table", {OP_LoadImmediateFloat, 1, OP_FloatToNone, ret}, false},
      {"float index inside the table", {OP_LoadImmediateFloat, 0, OP_FloatToNone, ret}, true},
      {"operands run past the end", {OP_LoadImmediateInt}, false},
      {"identifier word not empty", {OP_SelectVariableCreate, 7, 0, ret}, false},
      {"identifier cache word not empty", {OP_SelectVariableCreate, 0, 7, ret}, false},
      {"call kind out of range", {OP_PushFrame, OP_CallFunction, 0, 0, 0, 0, 9, OP_StringToNone, ret}, false},
      {"call of no function", {OP_PushFrame, OP_CallFunction, 0, 0, 0, 0, 0, OP_StringToNone, ret}, true},
      {"pops from empty stacks", {OP_IntToNone, OP_FloatToNone, OP_Add, OP_RewindString, ret}, true},
      {"parameter count past the end", {OP_DeclareFunction, 0, 0, 0, 0, 0, 0, 0, 0, 200, ret}, false},
      {"breakpoint in a file", {OP_Breakpoint, ret}, false},
      {"no final return", {OP_LoadImmediateInt, 1, OP_IntToNone}, false},
      {"last word a Return number inside an operand", {OP_LoadImmediateInt, OP_Return}, false},
  };
  for (const auto& c : cases) {
    cap.clear();
    // Every case gets two string bytes and one float, so string offset 1 and float index 0 are
    // accepted, while offsets 2 and 5 and index 1 are refused.
    CodeBlock* block = readDsoBytes(build(c.code, 2, 1));
    EXPECT_EQ(block != nullptr, c.ok) << c.what;
    if (block) {
      // Accepted code is run as well, so popping from empty stacks or calling no function must
      // also be survived at run time.
      block->exec(0, nullptr, nullptr, 0, nullptr, false, nullptr, -1);
    }
  }
}

TEST(DsoFormat, FailedCompileLeavesNoFile) {
  ConsoleCapture cap;
  std::string dir = corvex::test::makeTempDir("dsofail");
  corvex::test::MainDirScope mainDir(dir);
  // Nothing here creates "sub", so the successful compile below depends on compileToFile making
  // it.
  std::string path = dir + "/sub/bad.dso";
  EXPECT_FALSE(CodeBlock::compileToFile(path.c_str(), "bad.cs", "function ( {"));
  EXPECT_FALSE(std::ifstream(path).good());
  // A stale file from an older compile goes too.
  ASSERT_TRUE(CodeBlock::compileToFile(path.c_str(), "bad.cs", "$x = 1;"));
  EXPECT_TRUE(std::ifstream(path).good());
  // The failure now comes with a good file already in place, which must not remain as if it were
  // the result of the new text.
  EXPECT_FALSE(CodeBlock::compileToFile(path.c_str(), "bad.cs", "$x = ;"));
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST(CodeBlockLines, BreakListsLinesAndBreakpoints) {
  ConsoleCapture cap;
  const struct {
    const char* script;
    std::vector<S32> breaks;
  } cases[] = {
      {"$a=1;\n$a=2;\n$a=3;\n\n$a=5;\n", {0, 3, 1, 1}},
      {"\n$a=1; $a=2;\n", {1, 1, -1, 1}},
      // The declaration sits on "function", the closing Return on "}".
      {"function f(%a)\n{\n   %b = %a;\n   %c = %b;\n}\n$a = 6;\n", {0, 1, 1, 4}},
  };
  for (const auto& c : cases) {
    CodeBlock* block = readDsoBytes(compileBytes(c.script), "dsoLines.cs");
    ASSERT_TRUE(block);
    EXPECT_EQ(std::vector<S32>(block->breakList, block->breakList + block->breakListSize), c.breaks) << c.script;
    delete block;
  }

  CodeBlock* block = readDsoBytes(compileBytes("$a=1;\n$a=2;\n\n$a=4;\n"), "dsoLines.cs");
  ASSERT_TRUE(block);
  bool found = false;
  U32 line, op;
  // The pairs lie flat in one array, line word first and code position second, so index 3 is the
  // position of the second statement and index 5 that of the third.
  block->findBreakLine(block->lineBreakPairs[3], line, op);
  EXPECT_EQ(line, 2u);
  EXPECT_STREQ(block->getFileLine(block->lineBreakPairs[5]), "dsoLines.cs (4)");
  // Gives the first line with a break at or after the one asked for: 3 is blank, so the answer is
  // 4. Zero means there is none.
  EXPECT_EQ(block->findFirstBreakLine(3), 4u);
  EXPECT_EQ(block->findFirstBreakLine(9), 0u);
  EXPECT_TRUE(block->setBreakpoint(2));
  EXPECT_FALSE(block->setBreakpoint(3));
  // Setting a breakpoint overwrites the opcode at the statement's position, which is why the
  // original instruction has to be saved.
  EXPECT_EQ(block->code[block->lineBreakPairs[3]], U64(Compiler::OP_Breakpoint));
  // A block with a breakpoint still runs its code: the saved instruction.
  block->exec(0, "dsoLines.cs", nullptr, 0, nullptr, false, nullptr, -1);
  EXPECT_STREQ(Con::getVariable("$a"), "4");
  // The earlier block was handed to exec and is not deleted here.
  block = readDsoBytes(compileBytes("$a=1;\n$a=2;\n"), "dsoLines2.cs");
  block->setAllBreaks();
  block->clearAllBreaks();
  // Shows that no breakpoint word is left at a statement; the opcodes put back are not themselves
  // compared.
  for (U32 i = 0; i < block->lineBreakPairCount; i++)
    EXPECT_NE(block->code[block->lineBreakPairs[i * 2 + 1]], U64(Compiler::OP_Breakpoint));
  delete block;

  // Inside a function body: breakpoints land on the body's statements and
  // run-time errors name the statement's own line.
  const char* fnScript =
      "function dsoLineFn(%a)\n"   // 1
      "{\n"                         // 2
      "\n"                          // 3
      "   %b = %a + 1;\n"           // 4
      "   %c = dsoNoSuchFn(%b);\n"  // 5
      "   return %c;\n"             // 6
      "}\n";                        // 7
  block = readDsoBytes(compileBytes(fnScript), "dsoFnLines.cs");
  ASSERT_TRUE(block);
  // One pair for the "function" line, three for the statements and one for the closing brace. The
  // assertion also keeps the index into expectLine within its five entries.
  ASSERT_EQ(block->lineBreakPairCount, 5u);
  for (U32 i = 0; i < block->lineBreakPairCount; i++) {
    const U32 expectLine[] = {1, 4, 5, 6, 7};
    // In a loaded block the line number sits above the low eight bits of its word, so it has to be
    // shifted down before comparing.
    EXPECT_EQ(block->lineBreakPairs[i * 2] >> 8, expectLine[i]) << i;
  }
  EXPECT_EQ(block->findFirstBreakLine(2), 4u);
  EXPECT_EQ(block->findFirstBreakLine(5), 5u);
  EXPECT_EQ(block->findFirstBreakLine(7), 7u);
  EXPECT_EQ(block->findFirstBreakLine(8), 0u);
  ASSERT_TRUE(block->setBreakpoint(4));
  EXPECT_EQ(block->code[block->lineBreakPairs[3]], U64(Compiler::OP_Breakpoint));
  block->clearAllBreaks();
  // Running the block only declares the function. Its body runs in the evaluate call below, after
  // the capture is cleared, so the error found there comes from the call.
  block->exec(0, "dsoFnLines.cs", nullptr, 0, nullptr, false, nullptr, -1);
  cap.clear();
  Con::evaluate("dsoLineFn(1);");
  found = false;
  for (const auto& l : cap.lines())
    found |= l.find("dsoFnLines.cs (5): Unable to find function dsoNoSuchFn") != std::string::npos;
  EXPECT_TRUE(found);

  // Console text: "<input>" and the statement's line.
  cap.clear();
  Con::evaluate("$dsoOk = 1;\n$dsoOk = dsoUndefinedFn();");
  found = false;
  for (const auto& l : cap.lines()) found |= l.find("<input> (2): Unable to find function dsoUndefinedFn") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST(CodeBlockList, NewerBlockOfTheSameNameReplacesTheListedOne) {
  ConsoleCapture cap;
  std::vector<U8> bytes = compileBytes("function dsoVersion() { return 1; }");
  CodeBlock* first = readDsoBytes(bytes, "dsoSame.cs");
  ASSERT_TRUE(first);
  first->exec(0, "dsoSame.cs", nullptr, 0, nullptr, false, nullptr, -1);  // keeps a reference through its function
  EXPECT_EQ(CodeBlock::find(StringTable->insert("dsoSame.cs")), first);
  // Reading a block under a name already in the list is enough to replace the entry; the new block
  // need not run.
  CodeBlock* second = readDsoBytes(compileBytes("function dsoOther() { return 2; }"), "dsoSame.cs");
  ASSERT_TRUE(second);
  EXPECT_EQ(CodeBlock::find(StringTable->insert("dsoSame.cs")), second);
  // The replaced block is still alive, because the function it declared can be called.
  EXPECT_STREQ(Con::evaluate("return dsoVersion();"), "1");
  delete second;
  // Deleting the newer block empties the entry; the older one does not come back under the name.
  EXPECT_EQ(CodeBlock::find(StringTable->insert("dsoSame.cs")), nullptr);
}

}  // namespace
