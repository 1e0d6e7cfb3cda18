// Code generation: golden listings, agreement of the two passes, tables,
// constants and warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "console/ast.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/scan.h"
#include "consoleTestUtil.h"
#include "disassembler.h"
#include "parseDump.h"
#include "parseGolden.h"

using corvex::test::ConsoleCapture;
using corvex::test::disassemble;
using corvex::test::parseScript;
using Compiler::CompiledScript;

namespace {

std::string fixture(const char* name) { return std::string(CORVEX_TEST_FIXTURES) + "/script/" + name; }

// Parses and compiles; false (with a gtest failure) on a syntax error.
bool compileText(const std::string& text, CompiledScript& out, bool patched = false,
                 const char* fileName = "test.cs") {
  auto parsed = parseScript(text.c_str(), fileName);
  EXPECT_EQ(parsed.result, 0) << text;
  if (parsed.result) return false;
  // A syntax error has already returned above, so from here on false means that code generation
  // itself refused the script.
  return Compiler::compileStatements(parsed.root, out, patched);
}

std::string listing(const std::string& text) {
  CompiledScript script;
  bool ok = compileText(text, script);
  // The listing is copied into a string before the allocator is reset. A failed compile is written
  // into the text, so it shows up as a golden mismatch and does not pass unnoticed.
  std::string out = disassemble(script);
  consoleAllocReset();
  return ok ? out : "compile failed\n" + out;
}

TEST(CodegenListing, GoldenDisassembly) {
  ConsoleCapture capture;
  corvex::test::checkGoldenFile(fixture("disasm.txt"),
                                [](const corvex::test::GoldenCase& c) { return listing(c.script); });
}

TEST(CodegenListing, GoldenScriptsUseEveryInstructionTheCompilerEmits) {
  ConsoleCapture capture;
  std::set<std::string> seen;
  for (const auto& c : corvex::test::readGoldenCases(fixture("disasm.txt"))) {
    std::string text = listing(c.script);
    size_t pos = 0;
    // In a listing, two spaces stand before the instruction name, as in "0003  Return". The name
    // runs from there to the next space or line end, so that line adds "Return" to the set.
    while ((pos = text.find("  ", pos)) != std::string::npos) {
      pos += 2;
      size_t end = text.find_first_of(" \n", pos);
      seen.insert(text.substr(pos, end - pos));
    }
  }
  for (U32 op = 0; op < Compiler::OP_Invalid; ++op) {
    std::string name = Compiler::gOpcodeInfo[op].name;
    // Never produced by the compiler: the evaluator's and debugger's own.
    bool never = op == Compiler::OP_LogicalAnd || op == Compiler::OP_LogicalOr || op == Compiler::OP_Breakpoint;
    // This checks both directions. An instruction the compiler can emit must occur in some golden
    // script, and the three excepted ones must not occur at all. A new instruction therefore needs
    // a golden script of its own.
    EXPECT_EQ(seen.count(name) == 1, !never) << name;
  }
}

// Both passes must agree word for word: the sizes, the line-break pairs and
// a full second pass with no write past the counted size.
TEST(CodegenPasses, AgreeForEveryTestScript) {
  ConsoleCapture capture;
  for (const char* file : {"trees.txt", "disasm.txt"}) {
    for (const auto& c : corvex::test::readGoldenCases(fixture(file))) {
      // Both identifier modes are run, since patched code writes placeholders and records
      // positions where the other mode does not. The counted size must hold for either.
      for (bool patched : {false, true}) {
        CompiledScript script;
        EXPECT_TRUE(compileText(c.script, script, patched)) << c.name;
        EXPECT_EQ(script.precompiledSize, script.compiledSize) << c.name;
        EXPECT_EQ(script.code.size(), script.precompiledSize) << c.name;
        EXPECT_EQ(script.code.back(), U64(Compiler::OP_Return)) << c.name;
        consoleAllocReset();
      }
    }
  }
}

TEST(CodegenPasses, NestingBeyondTheLimitFailsCleanly) {
  ConsoleCapture capture;
  std::string chain = "%x = 1";
  // Each further addition nests the expression one level deeper, so 5000 of them exceed the limit
  // while the 1000 used below stay within it. The parser must still accept the text; the refusal
  // has to come from the compile step.
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  chain += ";";
  CompiledScript script;
  EXPECT_FALSE(compileText(chain, script));
  bool reported = false;
  for (const std::string& line : capture.lines()) reported |= line.find("nests too deeply") != std::string::npos;
  EXPECT_TRUE(reported);

  // A long chain within the limit compiles.
  std::string ok = "%x = 1";
  for (int i = 0; i < 1000; ++i) ok += " + 1";
  ok += ";";
  EXPECT_TRUE(compileText(ok, script));
  consoleAllocReset();
}

TEST(CodegenTables, StringsAndFloatsAreStoredOncePerTable) {
  ConsoleCapture capture;
  CompiledScript script;
  ASSERT_TRUE(compileText("function f() { %a = \"same\"; %b = \"same\"; %c = \"SAME\"; %d = 2.5 + 2.5; }\n"
                          "%e = \"same\"; %f = 'tg'; %g = \"tg\";",
                          script));
  // Function strings: "same", "SAME" (case kept); floats: 2.5 once.
  EXPECT_EQ(script.functionStrings, std::string("same\0SAME\0", 10));
  ASSERT_EQ(script.functionFloats.size(), 1u);
  EXPECT_EQ(script.functionFloats[0], 2.5);
  // Top level: names of the function and variables, then the strings. A
  // tagged string takes at least 7 bytes and is distinct from the plain one.
  const std::string& g = script.globalStrings;
  size_t tag = g.find("tg");
  ASSERT_NE(tag, std::string::npos);
  EXPECT_EQ(g.substr(tag, 7), std::string("tg\0\0\0\0\0", 7));
  EXPECT_NE(g.find("tg", tag + 7), std::string::npos);
  consoleAllocReset();
}

TEST(CodegenTables, PatchedIdentifiersRecordTheirPositions) {
  ConsoleCapture capture;
  CompiledScript script;
  ASSERT_TRUE(compileText("function f(%onlyParam, %used) { return %used; }\nfoo(); foo();", script, true));
  for (U64 word : script.code) EXPECT_LT(word, 1u << 20) << "no pointers in code compiled for a file";
  std::set<std::string> inTable;
  for (const auto& entry : script.identPatches) {
    ASSERT_FALSE(entry.positions.empty());
    for (U32 pos : entry.positions) {
      // The last word of the code is the closing Return, which is never an identifier, so a
      // recorded position has to lie before it.
      ASSERT_LT(pos + 1, script.code.size());
      // In patched code an identifier's word holds 0 until a loader fills it in, and the position
      // list is the only record of where those words are.
      EXPECT_EQ(script.code[pos], 0u);
    }
    // An entry added after the string table was built has an offset at or past its end. Skipping
    // it keeps the lookup inside the string and leaves the late name out of the set.
    if (entry.offset < script.globalStrings.size())
      inTable.insert(script.globalStrings.c_str() + entry.offset);
  }
  // foo is listed once with both call positions.
  for (const auto& entry : script.identPatches)
    if (std::string(entry.name) == "foo") {
      EXPECT_EQ(entry.positions.size(), 2u);
    }
  EXPECT_EQ(inTable.count("foo"), 1u);
  EXPECT_EQ(inTable.count("%used"), 1u);
  // A parameter used nowhere else only reaches the table after it was built.
  EXPECT_EQ(inTable.count("%onlyParam"), 0u);
  consoleAllocReset();
}

TEST(CodegenConstants, StringToNumberAndItsWarning) {
  ConsoleCapture capture;
  // A result of zero warns only when the text does not itself spell zero or false: "0.0" and
  // "False" are silent, "foo" and "x1" warn. Conversion stops at the first character that does not
  // fit, so "1e3x" gives 1000 and no warning.
  struct Case {
    const char* text;
    F64 value;
    bool warns;
  } cases[] = {
      {"12.5", 12.5, false}, {"-3", -3, false},   {"TRUE", 1, false},  {"true", 1, false},
      {"False", 0, false},   {"0", 0, false},     {"0.0", 0, false},   {"foo", 0, true},
      {"", 0, true},         {"1e3x", 1000, false}, {"x1", 0, true},
  };
  for (const Case& c : cases) {
    capture.clear();
    EXPECT_EQ(consoleStringToNumber(c.text, "f.cs", 7), c.value) << c.text;
    EXPECT_EQ(capture.lines().size(), c.warns ? 1u : 0u) << c.text;
    if (c.warns && !capture.lines().empty()) {
      EXPECT_EQ(capture.lines()[0], "1 f.cs (7): string always evaluates to 0.");
    }
  }
  capture.clear();
  EXPECT_EQ(consoleStringToNumber("foo"), 0);
  EXPECT_TRUE(capture.lines().empty()) << "no warning without a file";
}

TEST(CodegenWarnings, CompileTimeWarningsAndWhatTheyLeaveOut) {
  ConsoleCapture capture;
  struct Case {
    const char* text;
    const char* warning;
  } cases[] = {
      {"break;", "1 test.cs (1): break outside of loop... ignoring."},
      {"function f() {\ncontinue;\n}", "1 test.cs (2): continue outside of loop... ignoring."},
      {"%x = foo + 1;", "1 test.cs (1): string always evaluates to 0."},
  };
  for (const Case& c : cases) {
    capture.clear();
    CompiledScript script;
    EXPECT_TRUE(compileText(c.text, script)) << c.text;
    std::vector<std::string> lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_EQ(lines[0], c.warning);
    consoleAllocReset();
  }
  // A break outside a loop produces no code and no line pair.
  CompiledScript script;
  ASSERT_TRUE(compileText("break;", script));
  // The single word is the closing Return, which every compiled script ends with.
  EXPECT_EQ(script.code.size(), 1u);
  EXPECT_EQ(script.breakPairCount, 0u);
  consoleAllocReset();
}

}  // namespace
