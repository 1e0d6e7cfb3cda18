/*
 * Tests the console's function tables: lookup through parent namespaces, packages that override
 * functions while active, argument checks, and tab completion. Most tests register C++ callbacks
 * that return a fixed marker, then look the function up again, so the returned text tells which
 * definition won. The tables are reached through static calls and shared between tests, so each
 * test uses name prefixes of its own, and a test that activates packages deactivates them before
 * it ends. Console output is compared as captured lines that begin with a level number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTestUtil.h"
#include "console/dictionary.h"
#include "console/simObject.h"
#include "console/simTestUtil.h"
#include "core/stringTable.h"

namespace {

using corvex::test::ConsoleCapture;
using NamespaceObjects = corvex::test::SimTest;

// Namespace calls take interned names, not plain text. Equal text gives the same entry, so a name
// can be interned again at each use.
StringTableEntry nsSte(const char* s) { return StringTable->insert(s); }

// Callbacks that answer with a fixed marker, so a lookup shows which
// definition it found.
const char* answerBase(SimObject*, S32, const char**) { return "base"; }
const char* answerP(SimObject*, S32, const char**) { return "P"; }
const char* answerQ(SimObject*, S32, const char**) { return "Q"; }
const char* answerParent(SimObject*, S32, const char**) { return "parent"; }
const char* answerChild(SimObject*, S32, const char**) { return "child"; }

// Looks fn up from ns and runs it with the name alone as argv and no object. A failed lookup
// becomes "<missing>", so a string comparison reports it instead of dereferencing null. The
// callbacks called through here are registered with limits 0, 0, which accept this one-element
// argv.
const char* call(Namespace* ns, const char* fn) {
  Namespace::Entry* e = ns->lookup(nsSte(fn));
  if (!e) return "<missing>";
  const char* argv[] = {fn};
  return e->execute(1, argv, nullptr);
}

TEST(Namespace, LookupFollowsParentsAndNearerHidesFarther) {
  Con::init();
  Namespace* parent = Namespace::find(nsSte("NsLookupParent"));
  Namespace* child = Namespace::find(nsSte("NsLookupChild"));
  parent->addCommand(nsSte("shared"), answerParent, "", 0, 0);
  parent->addCommand(nsSte("onlyParent"), answerParent, "", 0, 0);
  // Linked before child has a "shared" of its own, so the next check can be answered only through
  // the parent.
  ASSERT_TRUE(child->classLinkTo(parent));
  EXPECT_STREQ(call(child, "shared"), "parent");
  // Defined after a lookup has already gone to the parent. An answer remembered from that lookup
  // would show up below as "parent".
  child->addCommand(nsSte("shared"), answerChild, "", 0, 0);
  EXPECT_STREQ(call(child, "shared"), "child");
  EXPECT_STREQ(call(child, "onlyParent"), "parent");
  EXPECT_STREQ(call(parent, "shared"), "parent");
  EXPECT_EQ(child->lookup(nsSte("nowhere")), nullptr);

  // The hidden parent "shared" must not be listed a second time. Each name is paired with its
  // owning namespace, and the comparison also fixes the order of the entries.
  Vector<Namespace::Entry*> list;
  child->getEntryList(&list);
  std::vector<std::string> names;
  for (Namespace::Entry* e : list) names.push_back(std::string(e->mFunctionName) + "@" + e->mNamespace->mName);
  EXPECT_EQ(names, (std::vector<std::string>{"onlyParent@NsLookupParent", "shared@NsLookupChild"}));
}

TEST(Namespace, RedefinitionKeepsTheEntry) {
  Con::init();
  Namespace* ns = Namespace::find(nsSte("NsRedefine"));
  ns->addCommand(nsSte("f"), answerBase, "", 0, 0);
  // Held across the redefinition, as calling code might hold it.
  Namespace::Entry* first = ns->lookup(nsSte("f"));
  // With g added in between, f is no longer the latest entry when it is defined again.
  ns->addCommand(nsSte("g"), answerBase, "", 0, 0);
  ns->addCommand(nsSte("f"), answerP, "", 0, 0);
  // The same pointer must come back: whoever kept the entry then runs the new callback without
  // another lookup.
  EXPECT_EQ(ns->lookup(nsSte("f")), first);
  EXPECT_STREQ(call(ns, "f"), "P");
}

TEST(Namespace, ClassLinkRefusals) {
  ConsoleCapture capture;
  Namespace* a = Namespace::find(nsSte("NsLinkA"));
  Namespace* b = Namespace::find(nsSte("NsLinkB"));
  Namespace* c = Namespace::find(nsSte("NsLinkC"));
  Namespace* other = Namespace::find(nsSte("NsLinkOther"));
  // Builds the chain c to b to a, which the loop checks below depend on.
  ASSERT_TRUE(b->classLinkTo(a));
  ASSERT_TRUE(c->classLinkTo(b));
  EXPECT_TRUE(c->classLinkTo(b));  // the same parent again is fine
  EXPECT_FALSE(c->classLinkTo(other));
  // a under its own descendant c would make lookups go round for ever
  EXPECT_FALSE(a->classLinkTo(c));
  EXPECT_FALSE(a->classLinkTo(a));
  // The parent of c is b, so asking to unlink it from other is refused and the link stays.
  EXPECT_FALSE(c->unlinkClass(other));
  // One line for each refused call, in call order; the accepted links print nothing.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "2 Error: cannot change namespace parent linkage of NsLinkC from NsLinkB to NsLinkOther.",
                "2 Error: cannot link namespace NsLinkA to NsLinkC: it would make a loop.",
                "2 Error: cannot link namespace NsLinkA to NsLinkA: it would make a loop.",
                "2 Namespace::unlinkClass - cannot unlink namespace parent linkage for NsLinkC for NsLinkB.",
            }));
  // The refused loops must leave a without a parent.
  EXPECT_EQ(a->mParent, nullptr);
  // Two links need two unlinks.
  EXPECT_TRUE(c->unlinkClass(b));
  // c was linked to b twice, so the first unlink lowers the count from 2 to 1 and the parent
  // stays.
  EXPECT_EQ(c->mParent, b);
  EXPECT_TRUE(c->unlinkClass(b));
  EXPECT_EQ(c->mParent, nullptr);
  // The link refused earlier is accepted once c has no parent.
  EXPECT_TRUE(c->classLinkTo(other));
}

TEST(Namespace, PackagesStackAndUnstack) {
  ConsoleCapture capture;
  Namespace* base = Namespace::find(nsSte("NsPkgBase"));
  base->addCommand(nsSte("foo"), answerBase, "", 0, 0);
  base->addCommand(nsSte("bar"), answerBase, "", 0, 0);
  // The second argument names the package. Its version of foo stays out of sight until the package
  // is activated.
  Namespace::find(nsSte("NsPkgBase"), nsSte("NsPkgP"))->addCommand(nsSte("foo"), answerP, "", 0, 0);
  Namespace::find(nsSte("NsPkgBase"), nsSte("NsPkgQ"))->addCommand(nsSte("foo"), answerQ, "", 0, 0);
  // A null namespace name means the global one. No other definition of this function exists, so
  // its presence shows whether NsPkgQ is active.
  Namespace::find(nullptr, nsSte("NsPkgQ"))->addCommand(nsSte("nsPkgGlobalFn"), answerQ, "", 0, 0);

  // The rows are steps, not separate cases: each starts from the packages the row before left
  // active.
  struct Step {
    const char* action;  // "+name" activates, "-name" deactivates
    const char* foo;
    const char* bar;
    bool globalFn;
  } steps[] = {
      {"", "base", "base", false},
      {"+NsPkgP", "P", "base", false},
      {"+NsPkgQ", "Q", "base", true},
      {"+NsPkgP", "Q", "base", true},  // already active: nothing happens
      {"-NsPkgQ", "P", "base", false},
      {"+NsPkgQ", "Q", "base", true},
      {"-NsPkgP", "base", "base", false},  // takes Q with it
      {"-NsPkgP", "base", "base", false},  // not active: nothing happens
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    // The text after the sign is the package name. The first row is empty, so its first character
    // is the terminator, neither branch runs, and the starting state is checked.
    if (s.action[0] == '+') Namespace::activatePackage(nsSte(s.action + 1));
    if (s.action[0] == '-') Namespace::deactivatePackage(nsSte(s.action + 1));
    EXPECT_STREQ(call(base, "foo"), s.foo);
    // Neither package defines bar, so it must stay reachable while both are stacked on top.
    EXPECT_STREQ(call(base, "bar"), s.bar);
    EXPECT_EQ(Con::isFunction("nsPkgGlobalFn"), s.globalFn);
  }
  // NsPkgP is inactive by now: being a package does not depend on being active.
  EXPECT_TRUE(Namespace::isPackage(nsSte("NsPkgP")));
  EXPECT_FALSE(Namespace::isPackage(nsSte("NsPkgNone")));
  // Activating an active package and deactivating an inactive one are silent as well as harmless
  // to the stack.
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Namespace, UnlinkAndRelinkPackagesAroundADefinition) {
  Con::init();
  Namespace* base = Namespace::find(nsSte("NsRelinkBase"));
  base->addCommand(nsSte("foo"), answerBase, "", 0, 0);
  Namespace::find(nsSte("NsRelinkBase"), nsSte("NsRelinkP"))->addCommand(nsSte("foo"), answerP, "", 0, 0);
  Namespace::activatePackage(nsSte("NsRelinkP"));
  EXPECT_STREQ(call(base, "foo"), "P");
  // Lifts the active packages off for a while; relinkPackages below puts them back, so NsRelinkP
  // does not have to be activated again.
  Namespace::unlinkPackages();
  EXPECT_STREQ(call(base, "foo"), "base");
  // A definition made while unlinked lands in the base namespace itself.
  base->addCommand(nsSte("foo"), answerQ, "", 0, 0);
  Namespace::relinkPackages();
  EXPECT_STREQ(call(base, "foo"), "P");
  // Uncovers what the base now holds. "Q" shows that the definition made while unlinked replaced
  // "base" and did not go into the package.
  Namespace::deactivatePackage(nsSte("NsRelinkP"));
  EXPECT_STREQ(call(base, "foo"), "Q");
}

TEST(Namespace, PackageLimit) {
  ConsoleCapture capture;
  // Counted first because packages may already be active. Only the free slots are filled: with
  // none active, the names run from NsLimit0 to NsLimit511.
  U32 already = Namespace::getActivePackagesCount();
  std::vector<StringTableEntry> names;
  for (U32 i = already; i < Namespace::MaxActivePackages; ++i) {
    names.push_back(nsSte(("NsLimit" + std::to_string(i)).c_str()));
    Namespace::activatePackage(names.back());
  }
  EXPECT_EQ(Namespace::getActivePackagesCount(), U32(Namespace::MaxActivePackages));
  Namespace::activatePackage(nsSte("NsLimitOneTooMany"));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"0 ActivatePackage(NsLimitOneTooMany) failed - Max package limit reached: 512"});
  // A refused package must not be recorded as active.
  EXPECT_FALSE(Namespace::isActivePackage(nsSte("NsLimitOneTooMany")));
  // Deactivating a package also takes those activated after it, so removing the first one restores
  // the old count. This needs at least one name in the list.
  Namespace::deactivatePackage(names.front());
  EXPECT_EQ(Namespace::getActivePackagesCount(), already);
}

// Engine callbacks of each result kind.
S32 intResult(SimObject*, S32 argc, const char**) { return -7 * argc; }
F32 floatResult(SimObject*, S32, const char**) { return 0.25f; }
bool boolResult(SimObject*, S32, const char**) { return true; }
// A void callback and a refused call both answer "", so this counter is what proves that the
// callback ran.
int gVoidCalls = 0;
void voidResult(SimObject*, S32, const char**) { ++gVoidCalls; }

TEST(Namespace, ArgumentCountsAndResults) {
  ConsoleCapture capture;
  Namespace* ns = Namespace::find(nsSte("NsArgs"));
  // The limits are a minimum and a maximum that count the function name, so 3, 3 means exactly two
  // arguments. A maximum of 0 means no upper limit, which is why oneUp accepts 9.
  ns->addCommand(nsSte("two"), intResult, "two(a, b)", 3, 3);
  ns->addCommand(nsSte("oneUp"), intResult, "oneUp(a, ...)", 2, 0);
  ns->addCommand(nsSte("upToTwo"), floatResult, "upToTwo([a [, b]])", 0, 3);
  ns->addCommand(nsSte("flag"), boolResult, "flag()", 1, 1);
  ns->addCommand(nsSte("act"), voidResult, "act()", 1, 1);

  struct Case {
    const char* fn;
    S32 argc;  // counting the name
    const char* result;
    bool warned;
  } cases[] = {
      {"two", 3, "-21", false},   {"two", 2, "", true},       {"two", 4, "", true},
      {"oneUp", 1, "", true},     {"oneUp", 2, "-14", false}, {"oneUp", 9, "-63", false},
      {"upToTwo", 1, "0.25", false}, {"upToTwo", 3, "0.25", false}, {"upToTwo", 4, "", true},
      {"flag", 1, "1", false},    {"flag", 2, "", true},      {"act", 1, "", false},
  };
  // Slot 0 is overwritten with the function name for each case. The largest argc in the table is
  // 9, within these ten entries.
  const char* argv[10] = {"x", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " argc " + std::to_string(c.argc));
    capture.clear();
    argv[0] = c.fn;
    EXPECT_STREQ(ns->lookup(nsSte(c.fn))->execute(c.argc, argv, nullptr), c.result);
    // A refusal prints two lines, the second built from the usage text given at registration.
    if (c.warned) {
      std::string usage = ns->lookup(nsSte(c.fn))->mUsage;
      EXPECT_EQ(capture.lines(), (std::vector<std::string>{"1 NsArgs::" + std::string(c.fn) +
                                                               " - wrong number of arguments.",
                                                           "1 usage: " + usage}));
    } else {
      EXPECT_TRUE(capture.lines().empty());
    }
  }
  // The single "act" row must have run its callback exactly once.
  EXPECT_EQ(gVoidCalls, 1);
}

TEST(Namespace, ToolsOnlyFunctionsRefuse) {
  ConsoleCapture capture;
  // The final true marks the function as tools only. One argument fits the limits 1, 1, so the
  // refusal comes from that flag; a call that ran would return "-7".
  Con::addCommand("nsToolsOnly", intResult, "", 1, 1, true);
  EXPECT_STREQ(Con::executefGlobal(1, "nsToolsOnly"), "");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "2 (null)::nsToolsOnly - attempting to call tools only function from outside of tools"});
}

TEST(Namespace, GlobalCallsAndUnknownCommands) {
  ConsoleCapture capture;
  Con::addCommand("nsGlobalTwice", intResult, "nsGlobalTwice(x)", 2, 2);
  // Two arguments counting the name: -7 * 2 gives "-14".
  EXPECT_STREQ(Con::executefGlobal(2, "nsGlobalTwice", "1"), "-14");
  EXPECT_STREQ(Con::executefGlobal(2, "nsNoSuchFunction", "1"), "");
  EXPECT_STREQ(Con::executefGlobal(1, "nsGlobalTwice"), "");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"1 nsNoSuchFunction: Unknown command.",
                                                       "1 (null)::nsGlobalTwice - wrong number of arguments.",
                                                       "1 usage: nsGlobalTwice(x)"}));
  // Function names are matched without regard to case.
  EXPECT_TRUE(Con::isFunction("NSGLOBALTWICE"));
  EXPECT_FALSE(Con::isFunction("nsNeverInterned_x9q"));
}

// Records a method call with its object and arguments.
struct PokeLog {
  // Static because the callback is a plain function with no way to receive test data; set it
  // before the call under test.
  static inline SimObject* expected = nullptr;
  static inline std::vector<std::string> seen;
};

// For a method, argv[1] holds the object's id and the script arguments start at index 2. It reads
// argv[1] unchecked, so it must be registered with a minimum of 2.
const char* methodRecorder(SimObject* obj, S32 argc, const char** argv) {
  std::string line = std::string(argv[0]) + " this=" + argv[1] + " argc=" + std::to_string(argc);
  for (S32 i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
  line += obj == PokeLog::expected ? " obj ok" : " obj wrong";
  PokeLog::seen.push_back(line);
  return "done";
}

TEST_F(NamespaceObjects, ExecutefOnObjects) {
  SimObject* target = make<SimObject>();
  Namespace* ns = target->getNamespace();
  ASSERT_NE(ns, nullptr);
  ns->addCommand(nsSte("nsTestPoke"), methodRecorder, "", 2, 0);
  PokeLog::expected = target;
  SimObject loose;  // never registered: no namespace
  // Drops whatever was printed during setup, so that the final comparison sees the calls below
  // alone.
  capture.clear();

  // The object id is inserted after the name: the three arguments given here arrive as argc=4.
  EXPECT_STREQ(Con::executef(target, 3, "nsTestPoke", "x", "y"), "done");
  // A registered object without such a method answers "" and prints nothing, unlike the object
  // without a namespace on the next line.
  EXPECT_STREQ(Con::executef(target, 1, "nsTestUndefinedCallback"), "");
  EXPECT_STREQ(Con::executef(&loose, 1, "nsTestPoke"), "");
  // The current object must not stay set once the calls have returned.
  EXPECT_EQ(gEvalState.thisObject, nullptr);
  EXPECT_EQ(PokeLog::seen, std::vector<std::string>{"nsTestPoke this=" + std::to_string(target->getId()) +
                                                    " argc=4 x y obj ok"});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"1 Con::execute - 0 has no namespace: nsTestPoke"});
  target->deleteObject();
}

// Completion works on names, so this callback exists just to have something to register.
const char* nsTabA(SimObject*, S32, const char**) { return ""; }

TEST(Namespace, TabCompletionWalksCandidates) {
  Con::init();
  // Registered out of alphabetical order, while the candidates are expected in alphabetical order.
  for (const char* name : {"zqTabBeta", "zqTabAlpha", "zqTabGamma", "zqOther"})
    Con::addCommand(name, nsTabA, "", 0, 0);
  // The text before the word, "echo(", must survive each completion.
  char buf[64] = "echo(zqTab";
  U32 cursor = U32(strlen(buf));
  std::vector<std::string> forward;
  for (int i = 0; i < 4; ++i) {
    // Buffer and cursor are fed back in, as when the key is pressed repeatedly. Going from Alpha
    // to Beta requires the completer to remember the typed stem zqTab, since the buffer no longer
    // ends with it. The fourth press stays on Gamma: there is no wrapping round.
    cursor = Con::tabComplete(buf, cursor, sizeof buf, true);
    forward.push_back(buf);
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"echo(zqTabAlpha", "echo(zqTabBeta", "echo(zqTabGamma",
                                               "echo(zqTabGamma"}));
  // False steps backwards, from Gamma to Beta.
  cursor = Con::tabComplete(buf, cursor, sizeof buf, false);
  EXPECT_STREQ(buf, "echo(zqTabBeta");
  EXPECT_EQ(cursor, strlen(buf));

  char fresh[64] = "zqtab";
  // A new stem searched backwards starts at the last candidate. The lower-case stem still matches
  // and takes on the registered spelling.
  Con::tabComplete(fresh, 5, sizeof fresh, false);
  EXPECT_STREQ(fresh, "zqTabGamma");
  // The result never grows past the room given.
  char small[64] = "zqTabA";
  // zqTabAlpha has ten characters; with room for 8 it is cut to zqTabAlp and the cursor stops at
  // 8.
  EXPECT_EQ(Con::tabComplete(small, 6, 8, true), 8u);
  EXPECT_STREQ(small, "zqTabAlp");
}

}  // namespace

namespace {

TEST_F(NamespaceObjects, TabCompletionOfObjectsAndVariables) {
  SimObject* kart = make<SimObject>("MyKart");
  // The name contains "::", which completion must treat as part of the variable and not as the end
  // of a word.
  Con::setVariable("$zqTabPref::Kart::speed", "1");
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"MyKart.getClassN", "MyKart.getClassName"},
      {"echo(MyKart.getClassN", "echo(MyKart.getClassName"},
      {"Missing.getClassN", "Missing.getClassN"},  // no such object: unchanged
      {".getClassN", ".getClassN"},                // no object name: unchanged
      {"echo($zqTabPref::K", "echo($zqTabPref::Kart::speed"},
  };
  for (const Case& c : cases) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s", c.input);
    U32 cursor = Con::tabComplete(buf, U32(strlen(buf)), sizeof buf, true);
    EXPECT_STREQ(buf, c.output) << c.input;
    EXPECT_EQ(cursor, strlen(c.output));
    // Input equal to output marks the rows where nothing may be completed.
    if (strcmp(c.input, c.output) == 0) {
      // Pressing again on the same input must not fall through to functions.
      Con::tabComplete(buf, U32(strlen(buf)), sizeof buf, true);
      EXPECT_STREQ(buf, c.output) << c.input << " again";
    }
  }
  kart->deleteObject();
}

}  // namespace

#include "console/dictionary.h"

namespace {

// Script functions hold a reference to their code block; a recursive call
// runs in a frame of its own; a long result is cut to the result buffer.
TEST(Namespace, ScriptFunctionsRunTheirCode) {
  ConsoleCapture capture;
  Con::evaluate("function NsScript::walk(%n) { return \"old\"; }", false, "nsWalkOld.cs");
  Namespace* ns = Namespace::find(nsSte("NsScript"));
  Namespace::Entry* entry = ns->lookup(nsSte("walk"));
  ASSERT_NE(entry, nullptr);
  CodeBlock* oldCode = entry->mCode;
  ASSERT_NE(oldCode, nullptr);
  // Without this reference the redefinition could free the block, and reading its count afterwards
  // would touch dead memory. Taken before oldRefs is read, so it is included there.
  oldCode->incRefCount();  // keeps it alive to watch its count
  U32 oldRefs = oldCode->refCount;

  // walk(2) sets %mine to "level2" and then calls walk(1) and walk(0), which set their own. If the
  // calls shared a frame, the outer one would return "level0". The argument 9 takes the branch
  // that builds 5000 characters.
  Con::evaluate(
      "function NsScript::walk(%n) {"
      "  %mine = \"level\" @ %n;"
      "  if (%n > 0) %inner = NsScript::walk(%n - 1);"
      "  if (%n == 9) { %s = \"\"; for (%i = 0; %i < 5000; %i++) %s = %s @ \"r\"; return %s; }"
      "  return %mine;"
      "}",
      false, "nsWalkNew.cs");
  EXPECT_EQ(ns->lookup(nsSte("walk")), entry);  // same entry, new code
  EXPECT_NE(entry->mCode, oldCode);
  // Exactly one reference is gone, the one the entry held on its old code.
  EXPECT_EQ(oldCode->refCount, oldRefs - 1);
  oldCode->decRefCount();

  const char* argv[] = {"walk", "2"};
  EXPECT_STREQ(entry->execute(2, argv, nullptr), "level2");
  // The depth must be back to 0 after the nested calls have unwound.
  EXPECT_EQ(entry->mCallDepth, 0);
  const char* argvLong[] = {"walk", "9"};
  // Of the 5000 characters built, 4095 come back.
  EXPECT_EQ(std::string(entry->execute(2, argvLong, nullptr)), std::string(4095, 'r'));

  // A declaration without a body has no code to run.
  ns->addFunction(nsSte("bodiless"), nullptr, 0);
  const char* argv2[] = {"bodiless"};
  EXPECT_STREQ(ns->lookup(nsSte("bodiless"))->execute(1, argv2, nullptr), "");
  // entry points into the list being cleared, so it must not be used after this.
  ns->clearEntries();
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Namespace, PackagesCarryTheirFrameDictionaries) {
  Con::init();
  Namespace* base = Namespace::find(nsSte("NsFrameBase"));
  Namespace* pkg = Namespace::find(nsSte("NsFrameBase"), nsSte("NsFramePkg"));
  base->addCommand(nsSte("f"), answerBase, "", 0, 0);
  pkg->addCommand(nsSte("f"), answerP, "", 0, 0);
  Dictionary baseFrame, pkgFrame;
  base->mFrameDictionary = &baseFrame;
  pkg->mFrameDictionary = &pkgFrame;
  Namespace::activatePackage(nsSte("NsFramePkg"));
  // Activation exchanges the two frame dictionaries, and each one's scopeNamespace must follow to
  // its new holder.
  EXPECT_EQ(base->mFrameDictionary, &pkgFrame);
  EXPECT_EQ(pkgFrame.scopeNamespace, base);
  EXPECT_EQ(baseFrame.scopeNamespace, pkg);
  // The entries change lists too, so those now in base must name base as their owner.
  for (Namespace::Entry* e = base->mEntryList; e; e = e->mNext) EXPECT_EQ(e->mNamespace, base);
  Namespace::deactivatePackage(nsSte("NsFramePkg"));
  EXPECT_EQ(base->mFrameDictionary, &baseFrame);
  EXPECT_EQ(baseFrame.scopeNamespace, base);
  // The dictionaries are locals of this test while the namespaces live on, so the pointers have to
  // be cleared before returning.
  base->mFrameDictionary = nullptr;
  pkg->mFrameDictionary = nullptr;
}

}  // namespace
