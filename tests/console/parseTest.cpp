// Parser: productions, precedence, quirks, error reports and limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/ast.h"
#include "console/console.h"
#include "console/consoleObject.h"
#include "console/scan.h"
#include "consoleTestUtil.h"
#include "parseDump.h"
#include "parseGolden.h"

using corvex::test::ConsoleCapture;
using corvex::test::dumpTree;
using corvex::test::parseScript;

namespace {

std::string parseFixture(const char* name) { return std::string(CORVEX_TEST_FIXTURES) + "/script/" + name; }

TEST(ParseTrees, GoldenTreeForEachProduction) {
  ConsoleCapture capture;
  corvex::test::checkGoldenFile(parseFixture("trees.txt"), [](const corvex::test::GoldenCase& c) {
    auto parsed = parseScript(c.script.c_str());
    // A result of 0 is left out, so only a case that fails to parse has a "result N" line above
    // its tree.
    std::string out = parsed.result ? "result " + std::to_string(parsed.result) + "\n" : "";
    return out + dumpTree(parsed.root);
  });
}

// Expression of one statement "%x = <text>;" as its bracketed form.
std::string exprOf(const std::string& text) {
  auto parsed = parseScript(("%x = " + text + ";").c_str(), nullptr);
  if (parsed.result || !parsed.root) return "<error>";
  std::string dump = dumpTree(parsed.root);
  // "[1] (= %x EXPR)\n"
  size_t start = dump.find("(= %x ") + 6;
  // Drops the closing bracket and the newline as well. For "1" the dump has 13 characters and
  // start is 10, so 13 - 10 - 2 leaves the one character "1".
  return dump.substr(start, dump.size() - start - 2);
}

TEST(ParsePrecedence, EveryPairOfBinaryLevelsGroupsTheHigherFirst) {
  ConsoleCapture capture;
  // One operator per level, lowest first, with its name in the dump.
  struct Level {
    const char* op;
    const char* dumped;
  } levels[] = {
      {"||", "||"}, {"&&", "&&"}, {"|", "|"},   {"^", "^"},   {"&", "&"},   {"==", "=="},
      {"<", "<"},   {"@", "@"},   {"<<", "<<"}, {"+", "+"},   {"*", "*"},
  };
  const int n = int(std::size(levels));
  for (int lo = 0; lo < n; ++lo) {
    // Starting hi at lo gives each pair of levels once: 11 same-level cases and 55 mixed ones. The
    // table must stay in ascending order, since lo is taken to bind more loosely than hi.
    for (int hi = lo; hi < n; ++hi) {
      std::string L = levels[lo].dumped, H = levels[hi].dumped;
      std::string text1 = std::string("%a ") + levels[lo].op + " %b " + levels[hi].op + " %c";
      std::string text2 = std::string("%a ") + levels[hi].op + " %b " + levels[lo].op + " %c";
      if (lo == hi) {
        // Same level: left-associative.
        EXPECT_EQ(exprOf(text1), "(" + L + " (" + L + " %a %b) %c)") << text1;
      } else {
        // Both orders are needed: grouping always to the right would pass the first check, and
        // always to the left the second. "%a + %b * %c" gives (+ %a (* %b %c)), and "%a * %b + %c"
        // gives (+ (* %a %b) %c).
        EXPECT_EQ(exprOf(text1), "(" + L + " %a (" + H + " %b %c))") << text1;
        EXPECT_EQ(exprOf(text2), "(" + L + " (" + H + " %a %b) %c)") << text2;
      }
    }
  }
}

TEST(ParsePrecedence, OperatorsOfOneLevelAreInterchangeable) {
  ConsoleCapture capture;
  const std::vector<std::vector<std::string>> groups = {
      {"==", "!="}, {"<", ">", "<=", ">="}, {"@", "NL", "TAB", "SPC", "$=", "!$="}, {"<<", ">>"}, {"+", "-"},
      {"*", "/", "%"}};
  for (const auto& group : groups) {
    for (const auto& first : group) {
      for (const auto& second : group) {
        // Each operator is also paired with itself. With "-" first and "+" second, "%a - %b + %c"
        // must give (+ (- %a %b) %c).
        std::string text = "%a " + first + " %b " + second + " %c";
        // Left-associative: the first operator is the inner one.
        EXPECT_EQ(exprOf(text), "(" + second + " (" + first + " %a %b) %c)") << text;
      }
    }
  }
}

TEST(ParsePrecedence, UnaryAndPostfixBindTighterThanAnyBinary) {
  ConsoleCapture capture;
  struct Case {
    const char* text;
    const char* dump;
  } cases[] = {
      {"-%a * %b", "(* (neg %a) %b)"},
      {"!%a == %b", "(== (! %a) %b)"},
      {"~%a + 1", "(+ (~ %a) 1)"},
      {"-%a.b", "(neg (. %a b))"},
      {"%a.b * %c.d", "(* (. %a b) (. %c d))"},
      {"%a->b @ %c", "(@ (-> %a b) %c)"},
      {"-%a.f(1)", "(neg (method f %a 1))"},
      {"%a || %b ? 1 : 2", "(? (|| %a %b) 1 2)"},
      {"%a ? %b : %c || %d", "(? %a %b (|| %c %d))"},
  };
  // The member and method rows put the access inside the negation; the two conditional rows show
  // ?: taking a whole || expression as its condition or last branch.
  for (const Case& c : cases) EXPECT_EQ(exprOf(c.text), c.dump) << c.text;
}

TEST(ParseErrors, InputsOutsideTheGrammarAreRejected) {
  ConsoleCapture capture;
  const char* bad[] = {
      "do { %i++; } while (%i < 3);",  // no ";" after a do loop
      "f(1,2,);",
      ";",
      "%a;",                       // a bare expression is no statement
      "1 + 2;",
      "namespace Foo {}",
      "%x = 1 + /// doc\n 2;",     // a doc comment only where a statement stands
      "switch (%a) { default: x(); }",
      "switch (%a) { }",
      "switch (%a) { case 1: a(); default: b(); case 2: c(); }",
      "datablock D(N) { };",
      "new Foo() { new Bar(); a = 1; };",  // fields before children
      "function f() { function g() {} }",
      "package P { %x = 1; };",
      "package P { function f() {} }",   // ";" after the package block
      "if (%a) else b();",
      "%x = \"\\cz\"; foo();",
      "\"\\cq\".go(); foo();",           // a bad escape at a statement start still fails
      "%x = $0a;",
      "%x = 1 # 2;",
      "foo(",
      "{ a(); }",                        // a block is no statement of its own
  };
  for (const char* text : bad) {
    auto parsed = parseScript(text);
    // The exact value matters: 2 would mean that the parser stack overflowed, not that the grammar
    // refused the text.
    EXPECT_EQ(parsed.result, 1) << text;
    EXPECT_TRUE(parsed.errorFlag) << text;
  }
}

TEST(ParseErrors, StatementsBeforeTheErrorStayInTheRoot) {
  ConsoleCapture capture;
  auto parsed = parseScript("a();\nb();\nc(;\nd();\n");
  EXPECT_EQ(parsed.result, 1);
  EXPECT_EQ(dumpTree(parsed.root), "[1] (call a)\n[2] (call b)\n");
}

TEST(ParseErrors, ReportGivesLineContextAndScriptErrorVariables) {
  ConsoleCapture capture;
  Con::setVariable("$ScriptError", "");
  // Reset once before the file, so the hash runs on from case to case, while $ScriptError and the
  // captured lines are cleared for each case and hold only its own reports.
  CSResetErrorHash();
  corvex::test::checkGoldenFile(parseFixture("errors.txt"), [&](const corvex::test::GoldenCase& c) {
    capture.clear();
    Con::setVariable("$ScriptError", "");
    parseScript(c.script.c_str(), "scripts/bad.cs");
    std::string out;
    for (const std::string& line : capture.lines()) out += line + "\n";
    return out;
  });
}

TEST(ParseErrors, ContextIsBoundedAndEndsAtLineBreaks) {
  ConsoleCapture capture;
  std::string text;
  // 400 lines of 5 characters put 2000 on each side of the error, more than either limit, so both
  // ends of the context have to be cut.
  for (int i = 0; i < 400; ++i) text += "a();\r";  // lone carriage returns read as line breaks
  text += "b(;\n";
  for (int i = 0; i < 400; ++i) text += "c();\n";
  parseScript(text.c_str(), "long.cs");
  std::string context;
  for (const std::string& line : capture.lines())
    if (line.find("##") != std::string::npos && line.rfind("2 ", 0) == 0) context = line.substr(2);
  ASSERT_FALSE(context.empty());
  EXPECT_EQ(context.find('\r'), std::string::npos);
  size_t marks = context.find("##");
  ASSERT_NE(marks, std::string::npos);
  // At most 1015 characters before the mark, starting right after a line
  // break; the part after the mark stops at a line break as well.
  EXPECT_LE(marks, 1015u);
  EXPECT_GT(marks, 256u);
  EXPECT_EQ(context.substr(0, 4), "a();");
  // The marks stand around the c that follows the faulty line, not around the ";" that breaks it.
  EXPECT_NE(context.find("b(;\n##c##();\n"), std::string::npos);
  // Five characters are the marked "##c##" itself, and up to 512 may follow it.
  EXPECT_LE(context.size() - marks, 5u + 512u);
  EXPECT_EQ(context.back(), ';');
}

TEST(ParseErrors, ScriptErrorAccumulatesAndTheHashCountsFrom1000) {
  ConsoleCapture capture;
  Con::setVariable("$ScriptError", "");
  CSResetErrorHash();
  parseScript("a(;", "one.cs");
  EXPECT_STREQ(Con::getVariable("$ScriptErrorHash"), "1000");
  EXPECT_STREQ(Con::getVariable("$ScriptError"), "one.cs Line: 1 - Syntax error.");
  parseScript("\n\nb(;", "two.cs");
  EXPECT_STREQ(Con::getVariable("$ScriptErrorHash"), "1001");
  EXPECT_STREQ(Con::getVariable("$ScriptError"), "one.cs Line: 1 - Syntax error.\ntwo.cs Line: 3 - Syntax error.");
}

TEST(ParseErrors, ConsoleInputReportsOnlyTheMessage) {
  ConsoleCapture capture;
  Con::setVariable("$ScriptError", "");
  parseScript("a(;", nullptr);
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "2 parse error");
  EXPECT_STREQ(Con::getVariable("$ScriptError"), "");
}

TEST(ParseLimits, DeepNestingOverflowsTheParserStackAndCanParseAgain) {
  ConsoleCapture capture;
  std::string deep = "%x = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
  auto parsed = parseScript(deep.c_str(), nullptr);
  EXPECT_EQ(parsed.result, 2);
  EXPECT_TRUE(parsed.errorFlag);
  bool reported = false;
  for (const std::string& line : capture.lines()) reported |= line == "2 parser stack overflow";
  EXPECT_TRUE(reported);

  // Nesting that fits in the grown stack parses, and the parser is usable
  // again after the overflow.
  std::string fits = "%x = " + std::string(2000, '(') + "1" + std::string(2000, ')') + ";";
  // A tenth of the depth that failed. State left over from the overflow would make this parse or
  // the next one go wrong.
  EXPECT_EQ(parseScript(fits.c_str(), nullptr).result, 0);
  EXPECT_EQ(dumpTree(parseScript("a();", nullptr).root), "[1] (call a)\n");
}

TEST(ParseLimits, LongFlatScriptsKeepEveryStatement) {
  ConsoleCapture capture;
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "f(1, 2);\n";
  auto parsed = parseScript(text.c_str(), nullptr);
  // 20000 nested brackets overflow the parser stack, so 50000 statements giving 0 shows that a
  // flat list does not use up stack for each statement.
  ASSERT_EQ(parsed.result, 0);
  int count = 0;
  for (StmtNode* walk = parsed.root; walk; walk = walk->next) count++;
  EXPECT_EQ(count, 50000);
}

TEST(ParseRegistry, FrontEndServesCsAndIsTheDefault) {
  CSRegisterParser();
  // An upper-case extension, a missing one and a null name must all lead to the same parser, which
  // is recognised by its function pointers.
  for (const char* name : {"main.cs", "GUI/x.CS", "noext", static_cast<const char*>(nullptr)}) {
    ConsoleParser* parser = ConsoleParser::getParserForFile(name);
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(parser->parse, &CSParse);
    EXPECT_EQ(parser->setScanBuffer, &CSSetScanBuffer);
  }
}

TEST(ParseLimits, ArbitraryBytesGiveASyntaxErrorOrATree) {
  ConsoleCapture capture;
  // Fragments of the language mixed with raw bytes, from a fixed seed.
  const char* pieces[] = {"%a", "$b::c", "(", ")", "{", "}", "[", "]", ";", ",", "=", "+", "@", "?", ":",
                          "new X(", "function f(", "if (", "switch$ (", "case ", "\"", "'", "///", "/*",
                          "\n", "0x", "1.5e", "\xff", "\x80", "-->", "::", "or", "default:", "break"};
  U32 seed = 12345;
  // Steps the generator and returns 15 bits of its state, 0 to 32767. Unsigned arithmetic wraps,
  // so the same 300 texts come out on every run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    int count = int(next() % 40);
    for (int i = 0; i < count; ++i) {
      if (next() % 4 == 0)
        text += char(next() % 256);
      else
        text += pieces[next() % std::size(pieces)];
    }
    auto parsed = parseScript(text.c_str(), "random.cs");
    if (parsed.result) {
      EXPECT_TRUE(parsed.errorFlag) << text;
    }
    // Success without a root leaves nothing to compile. A tree that was accepted must also
    // compile, with the two recorded sizes equal.
    if (parsed.result == 0 && parsed.root) {
      Compiler::CompiledScript script;
      EXPECT_TRUE(Compiler::compileStatements(parsed.root, script, false)) << text;
      EXPECT_EQ(script.precompiledSize, script.compiledSize) << text;
    }
  }
  // Ends the life of the last round's nodes, so no root from the loop may be used after it.
  consoleAllocReset();
}

}  // namespace
