// Evaluation of script text: expressions of every operator family, text and
// number conversions, control flow, functions, packages and the limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/codeBlock.h"
#include "console/console.h"
#include "console/dictionary.h"
#include "console/stringStack.h"
#include "consoleTestUtil.h"
#include "sim/netStringTable.h"

using corvex::test::ConsoleCapture;

namespace {

// Copies the result at once, so that a test can hold one result while it evaluates further text.
std::string eval(const std::string& text) { return Con::evaluate(text.c_str()); }

// Looks for a part of a line and not the whole, so the checks do not depend on what the console
// puts before or after the message.
bool anyLineContains(const ConsoleCapture& cap, const std::string& part) {
  for (const auto& l : cap.lines())
    if (l.find(part) != std::string::npos) return true;
  return false;
}

// One row of the table below. The script is the body of a function, without its braces, and has to
// reach a return; otherwise there is no text to compare.
struct ExprCase {
  const char* script;
  const char* expected;
};

// Each script's last statement is a return, whose text is compared.
const ExprCase kExpressions[] = {
    // Arithmetic works on floats; results print with %g.
    {"return 1 + 2;", "3"},
    {"return 7 - 10;", "-3"},
    {"return 2.5 * 4;", "10"},
    {"return 1 / 3;", "0.333333"},
    {"return 1 / 0;", "inf"},
    {"return -(4);", "-4"},
    {"return 10 - 2 - 3;", "5"},
    {"return 2 * 3 + 4 * 5;", "26"},
    {"return 1e10 + 1;", "1e+10"},
    // Integer operators.
    {"return 17 % 5;", "2"},
    {"return 5 % 0;", "0"},
    {"return 6 & 3;", "2"},
    {"return 6 | 3;", "7"},
    {"return 6 ^ 3;", "5"},
    {"return 1 << 4;", "16"},
    {"return 256 >> 4;", "16"},
    {"return 1 << 64;", "0"},
    {"return 1 << 200;", "0"},
    {"return ~0;", "-1"},
    {"return !0;", "1"},
    {"return !5;", "0"},
    {"return !0.0;", "1"},
    {"return 1 && 0;", "0"},
    {"return 1 || 0;", "1"},
    {"return 1 && 1;", "1"},
    // Comparisons.
    {"return 1 < 2;", "1"},
    {"return 2 <= 1;", "0"},
    {"return 3 == 3.0;", "1"},
    {"return 3 != 3;", "0"},
    {"return 4 > 3;", "1"},
    {"return 4 >= 5;", "0"},
    // Strings: concatenation, separators, comparison without case.
    {"return \"a\" @ \"b\";", "ab"},
    {"return \"a\" SPC \"b\";", "a b"},
    {"return \"a\" TAB \"b\";", "a\tb"},
    {"return \"a\" NL \"b\";", "a\nb"},
    {"return \"ABC\" $= \"abc\";", "1"},
    {"return \"ABC\" !$= \"abd\";", "1"},
    {"return 1 @ 2 + 3;", "15"},
    // Text to number: unsigned 32-bit integers, doubles.
    {"%x = \"-1\"; return %x % 10;", "-1"},
    {"return \"12abc\" + 1;", "13"},
    {"return \"abc\" * 2;", "0"},
    {"return \"0.5\" + \"0.25\";", "0.75"},
    {"%v = 3; %v += 2; return %v;", "5"},
    {"%v = 3; %v *= 2.5; return %v;", "7.5"},
    {"%v = 7; %v %= 4; return %v;", "3"},
    {"%v = 1; %v++; %v++; return %v;", "3"},
    {"%v = 1; %v--; return %v;", "0"},
    {"%v = 1; %v <<= 3; return %v;", "8"},
    // Conditional expression, array variables.
    {"return 1 ? \"yes\" : \"no\";", "yes"},
    {"return 0 ? \"yes\" : \"no\";", "no"},
    {"%a[1, 2] = 5; return %a1_2;", "5"},
    {"%a[\"x\"] = 7; return %ax;", "7"},
    {"$evalT::g[3] = 4; return $evalT::g3;", "4"},
    // Components of texts.
    {"%x = \"5 6\"; return %x.y;", "6"},
    {"%v = \"1 2 3\"; %v.y = 9; return %v;", "1 9 3"},
    {"%v = \"1\"; %v.z = 7; return %v;", "1  7"},
    {"%v = \"1 2 3\"; return %v.w;", ""},
    // Control flow.
    {"%s = 0; for (%i = 0; %i < 10; %i++) %s += %i; return %s;", "45"},
    {"%s = \"\"; %i = 0; while (%i < 5) { %s = %s @ %i; %i++; } return %s;", "01234"},
    {"%s = 0; for (%i = 0; %i < 10; %i++) { if (%i == 3) continue; if (%i == 6) break; %s += %i; } return %s;",
     "12"},
    {"if (0) return \"a\"; else if (1) return \"b\"; else return \"c\";", "b"},
    {"switch (2) { case 1: return \"one\"; case 2 or 3: return \"two\"; default: return \"d\"; }", "two"},
    {"switch (9) { case 1: return \"one\"; default: return \"d\"; }", "d"},
    {"switch$ (\"B\") { case \"a\": return 1; case \"b\": return 2; } return 3;", "2"},
    {"switch$ (\"z\") { case \"a\": return 1; } return 3;", "3"},
};

// Runs each row as a function body. Some rows are chosen so that a wrong rule gives another text:
// 10 - 2 - 3 is 5 only when grouped from the left (from the right it would be 11), and setting z
// on "1" gives "1  7" with two blanks, because the absent y is left as an empty word.
TEST(EvalExpressions, ResultsOfEveryOperatorFamily) {
  ConsoleCapture cap;
  for (const auto& c : kExpressions) {
    // A fresh function each time keeps locals apart.
    std::string text = std::string("function evalCase() {") + c.script + "} return evalCase();";
    // The definition and the call are in one text, so each round replaces evalCase before calling
    // it. The script is printed on failure, since the loop would not show which row went wrong.
    EXPECT_EQ(eval(text), c.expected) << c.script;
  }
}

TEST(EvalExpressions, UndefinedFloatToIntegerResultsAreDefined) {
  ConsoleCapture cap;
  // NaN, infinities and huge values convert without undefined behaviour.
  EXPECT_EQ(eval("return (0/0) | 0;"), "0");
  // The expected values fit a clamp to the signed 64-bit range followed by keeping the low 32
  // bits. The largest value ends in 32 one bits, which read as -1; the smallest ends in 32 zero
  // bits, which gives 0 on the next line.
  EXPECT_EQ(eval("return (1/0) | 0;"), "-1");
  EXPECT_EQ(eval("return (-1/0) | 0;"), "0");
  // 1e30 is far beyond 64 bits, so it must behave like the largest signed 64-bit number. Comparing
  // two evaluations avoids writing down the remainder itself.
  EXPECT_EQ(eval("return 1e30 % 7;"), eval("return 9223372036854775807 % 7;"));
}

// Covers how arguments reach parameters and how each call keeps its own locals while other calls
// run inside it.
TEST(EvalFunctions, ParametersCallsAndRecursion) {
  ConsoleCapture cap;
  eval("function evalAdd(%a, %b) { return %a + %b; }");
  EXPECT_EQ(eval("return evalAdd(2, 3);"), "5");
  // Missing parameters are empty; extra arguments are ignored.
  eval("function evalShow(%a, %b) { return \"[\" @ %a @ \"|\" @ %b @ \"]\"; }");
  EXPECT_EQ(eval("return evalShow(1);"), "[1|]");
  EXPECT_EQ(eval("return evalShow(1, 2, 3);"), "[1|2]");
  eval("function evalFact(%n) { if (%n <= 1) return 1; return %n * evalFact(%n - 1); }");
  // 10! is 3628800; %g prints six significant digits, hence 3.6288e+06 and not the full integer.
  EXPECT_EQ(eval("return evalFact(10);"), "3.6288e+06");
  eval("function evalFib(%n) { if (%n < 2) return %n; return evalFib(%n - 1) + evalFib(%n - 2); }");
  // Both recursive calls stand in one expression, so the result of the first has to survive while
  // the second runs.
  EXPECT_EQ(eval("return evalFib(15);"), "610");
  // Locals of the caller survive a recursive call.
  eval("function evalKeep(%n) { %mine = %n; if (%n > 0) evalKeep(%n - 1); return %mine; }");
  // Six nested calls each set their own %mine, from 5 down to 0. If they shared one variable, the
  // outermost call would return 0.
  EXPECT_EQ(eval("return evalKeep(5);"), "5");
  // Globals set in functions.
  eval("function evalSetG(%v) { $evalGlobal = %v; }");
  eval("evalSetG(42);");
  EXPECT_EQ(eval("return $evalGlobal;"), "42");
  // Reads the same global from engine code, which must see the value the script function stored.
  EXPECT_STREQ(Con::getVariable("$evalGlobal"), "42");
}

// A call carries as many arguments as the largest maximum any registered
// function declares (at least 20); one beyond that says what it dropped.
TEST(EvalFunctions, ManyArgumentsPassUpToTheLargestDeclaredMaximum) {
  ConsoleCapture cap;
  eval("function evalArgs(%a0,%a1,%a2,%a3,%a4,%a5,%a6,%a7,%a8,%a9,%a10,%a11,%a12,%a13,%a14,%a15,%a16,%a17,%a18,"
       "%a19,%a20) { return %a0 @ \"-\" @ %a19 @ \"-\" @ %a20; }");
  // Of 25 arguments, 21 have a parameter: %a0 is 1, %a19 is 20 and %a20 is 21. The last four are
  // dropped.
  EXPECT_EQ(eval("return evalArgs(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25);"),
            "1-20-21");
  const U32 limit = StringStack::argLimit();
  EXPECT_GE(limit, 65u);  // setCollisionPolyCustom: a count and 64 coordinates
  std::string args = "0";
  // The list starts with "0" and the loop adds 1 to limit + 1, which makes limit + 2 arguments.
  // With a limit of 65 that is 67 values, 0 to 66, two more than a call can carry.
  for (U32 i = 1; i < limit + 2; i++) args += "," + std::to_string(i);
  eval("function evalArgCount(%a) { return %a; }");
  EXPECT_EQ(eval("return evalArgCount(" + args + ");"), "0");
  EXPECT_TRUE(anyLineContains(cap, "evalArgCount: " + std::to_string(limit + 2) + " arguments given; only the first " +
                                       std::to_string(limit) + " are passed."));
}

TEST(EvalFunctions, UndefinedFunctionWarnsWithFileAndLine) {
  ConsoleCapture cap;
  EXPECT_EQ(eval("return evalNoSuchFunction(1);"), "");
  EXPECT_TRUE(anyLineContains(cap, "<input> (1): Unable to find function evalNoSuchFunction")) << cap.lines()[0];
  EXPECT_EQ(eval("return EvalNoNs::evalNoNsFn();"), "");
  EXPECT_TRUE(anyLineContains(cap, "Unable to find function EvalNoNs::evalNoNsFn"));
}

TEST(EvalFunctions, NamespacesParentAndPackages) {
  ConsoleCapture cap;
  eval("function EvalBase::greet(%x) { return \"base\" @ %x; }");
  eval("function EvalKid::greet(%x) { return \"kid\" @ Parent::greet(%x); }");
  // The parent comes first, the child second. The link must exist before the call below, because
  // Parent:: inside EvalKid::greet finds EvalBase::greet through it.
  ASSERT_TRUE(Con::linkNamespaces("EvalBase", "EvalKid"));
  EXPECT_EQ(eval("return EvalKid::greet(1);"), "kidbase1");

  eval("function evalPkgFn() { return \"plain\"; }");
  eval("package EvalPkg { function evalPkgFn() { return \"pkg\" @ Parent::evalPkgFn(); } };");
  eval("function evalCallPkg() { return evalPkgFn(); }");
  // Defining a package does not switch it on, so the plain function still answers.
  EXPECT_EQ(eval("return evalCallPkg();"), "plain");
  eval("activatePackage(EvalPkg);");
  // While the package is active its version is found first, and Parent:: leads to the function it
  // covers: "pkg" + "plain".
  EXPECT_EQ(eval("return evalPkgFn();"), "pkgplain");
  eval("deactivatePackage(EvalPkg);");
  // Deactivating uncovers the earlier function again; it was hidden, not replaced.
  EXPECT_EQ(eval("return evalPkgFn();"), "plain");
}

// Engine functions: result kinds flow to the stacks, argument counts are
// checked, a void result used as a value warns.
S32 evalIntFn(SimObject*, S32, const char** argv) { return atoi(argv[1]) * 2; }
F32 evalFloatFn(SimObject*, S32, const char**) { return 2.5f; }
bool evalBoolFn(SimObject*, S32, const char**) { return true; }
void evalVoidFn(SimObject*, S32, const char**) {}
// Fills a buffer from the console and not a local array, which would be gone after the return. 601
// bytes hold 600 characters and the terminating zero.
const char* evalBigFn(SimObject*, S32, const char**) {
  char* buf = Con::getReturnBuffer(601);
  memset(buf, 'x', 600);
  buf[600] = 0;
  return buf;
}

TEST(EvalEngineCalls, ResultKindsArgumentCountsAndVoid) {
  ConsoleCapture cap;
  // The last two numbers are the least and greatest argument count, with the function name in
  // argv[0] included. 2, 2 thus means exactly one script argument, read as argv[1]; 1, 1 means
  // none.
  Con::addCommand("evalIntFn", &evalIntFn, "evalIntFn(n)", 2, 2);
  Con::addCommand("evalFloatFn", &evalFloatFn, "", 1, 1);
  Con::addCommand("evalBoolFn", &evalBoolFn, "", 1, 1);
  Con::addCommand("evalVoidFn", &evalVoidFn, "", 1, 1);
  Con::addCommand("evalBigFn", &evalBigFn, "", 1, 1);
  EXPECT_EQ(eval("return evalIntFn(21);"), "42");
  // The integer result is used as a number here and as text on the line before, so it has to
  // arrive properly in both roles.
  EXPECT_EQ(eval("return evalIntFn(21) + 1;"), "43");
  EXPECT_EQ(eval("return evalFloatFn() * 2;"), "5");
  EXPECT_EQ(eval("return evalFloatFn();"), "2.5");
  EXPECT_EQ(eval("return evalBoolFn() + 1;"), "2");
  EXPECT_EQ(eval("return evalBigFn();"), std::string(600, 'x'));

  cap.clear();
  // evalIntFn reads argv[1] without looking at its count, so it relies on the caller's check to
  // turn away a call with no argument.
  EXPECT_EQ(eval("return evalIntFn();"), "");
  EXPECT_TRUE(anyLineContains(cap, "::evalIntFn - wrong number of arguments."));
  EXPECT_TRUE(anyLineContains(cap, "usage: evalIntFn(n)"));

  cap.clear();
  // As a statement of its own the call wants no value, so there must be no warning; the assignment
  // below asks for one and gets it.
  eval("evalVoidFn();");
  EXPECT_FALSE(anyLineContains(cap, "uses result of void function call"));
  eval("%x = evalVoidFn();");
  // The two blanks after "in" belong to the expected text: nothing stands between them for this
  // call made outside any function.
  EXPECT_TRUE(anyLineContains(cap, "Call to evalVoidFn in  uses result of void function call."));
}

TEST(EvalRun, TracingPrintsEntryAndExit) {
  ConsoleCapture cap;
  eval("function evalTraced(%a, %b) { return 3; }");
  // Tracing is switched on after the definition and off again before the checks, because the flag
  // is global and would otherwise stay on for later tests.
  gEvalState.traceOn = true;
  cap.clear();
  eval("evalTraced(1, 2);");
  gEvalState.traceOn = false;
  EXPECT_TRUE(anyLineContains(cap, "Entering evalTraced(1, 2)"));
  EXPECT_TRUE(anyLineContains(cap, "Leaving evalTraced() - return 3"));
}

TEST(EvalRun, LocalAtTopLevelWithoutFrameIsEmpty) {
  ConsoleCapture cap;
  EXPECT_EQ(eval("return %evalNeverSet;"), "");
}

TEST(EvalRun, SyntaxErrorsAndEmptyTextFailCleanly) {
  ConsoleCapture cap;
  // Empty text counts as a failed evaluation and is reported, although the result is the same
  // empty text a valid script can give.
  EXPECT_EQ(eval(""), "");
  EXPECT_TRUE(anyLineContains(cap, "Con::Evaluate() failed"));
  cap.clear();
  EXPECT_EQ(eval("return 1 +;"), "");
  // Statements before the error still run.
  eval("$evalBefore = 5; $evalAfter = ;");
  EXPECT_STREQ(Con::getVariable("$evalBefore"), "5");
}

TEST(EvalRun, RunawayRecursionIsReportedAndSurvived) {
  ConsoleCapture cap;
  // Each level calls itself twice, so ending just the deepest call would not do: every level above
  // would go on to its second call and the work would keep doubling. The whole run has to be given
  // up.
  eval("function evalForever(%n) { evalForever(%n + 1); evalForever(%n + 1); return 1; }");
  // "after" must not come back, which shows that the statements following the failed call are
  // abandoned too.
  EXPECT_EQ(eval("evalForever(0); return \"after\";"), "");
  EXPECT_TRUE(anyLineContains(cap, "nest deeper than"));
  // The next evaluation runs normally and the stacks are balanced.
  U32 frames = STR.frameCount();
  EXPECT_EQ(eval("return 1 + 1;"), "2");
  // The number of frames must be the same before and after a normal run, and the call depth must
  // be back at 0, so the abandoned run left nothing behind.
  EXPECT_EQ(STR.frameCount(), frames);
  EXPECT_EQ(Con::getExecDepth(), 0u);
}

TEST(EvalRun, DeepExpressionsAndHugeStrings) {
  ConsoleCapture cap;
  // An expression nesting hundreds of calls deep keeps values on the stacks.
  eval("function evalDeep(%n) { if (%n <= 0) return 0; return 1 + evalDeep(%n - 1); }");
  // Each level keeps its 1 waiting until the inner call returns, so 500 additions are pending at
  // the deepest point. This depth must stay within the nesting limit.
  EXPECT_EQ(eval("return evalDeep(500);"), "500");
  // A text of some megabytes is built and measured.
  eval("function evalGrow() { %s = \"0123456789\"; for (%i = 0; %i < 18; %i++) %s = %s @ %s; return %s; }");
  // Ten characters doubled 18 times: 10 * 262144 = 2621440.
  EXPECT_EQ(eval("return evalGrow();").size(), 2621440u);
}

}  // namespace

namespace {
// The neutral result depends on the syntax: a field or a method of a missing object gives empty
// text, while -> gives "0".
TEST(EvalRun, ObjectSyntaxWithoutObjectsIsHarmless) {
  ConsoleCapture cap;
  // Names that match no object: neutral results and messages, no crash.
  EXPECT_EQ(eval("return EvalNobody.field;"), "");
  // The assignment has no object to store in, so the value is dropped and the read after it is
  // still empty.
  EXPECT_EQ(eval("EvalNobody.field = 3; return EvalNobody.field;"), "");
  EXPECT_EQ(eval("return EvalNobody->child;"), "0");
  EXPECT_EQ(eval("return EvalNobody.method();"), "");
}
}  // namespace

namespace {
TEST(EvalRun, TaggedStringsRegisterOnceAndRewriteTheirInstruction) {
  ConsoleCapture cap;
  // Creates the string table only if there is none, and destroys it at the end only in that case,
  // so a table made elsewhere is left alone.
  bool made = !gNetStringTable;
  if (made) NetStringTable::create();
  eval("function evalTagged() { return 'evalTagText'; }");
  std::string first = eval("return evalTagged();");
  ASSERT_GE(first.size(), 2u);
  // A tagged string is the byte 1 followed by the id in digits, which is why atoi starts at the
  // second character.
  EXPECT_EQ(first[0], '\x01');
  U32 id = U32(atoi(first.c_str() + 1));
  EXPECT_STREQ(gNetStringTable->lookupString(id), "evalTagText");
  // The second call runs the instruction as the first one left it, and must give the same id
  // instead of registering the text again.
  EXPECT_EQ(eval("return evalTagged();"), first);
  if (made) NetStringTable::destroy();
}
}  // namespace
