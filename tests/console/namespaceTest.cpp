#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTestUtil.h"
#include "console/simObject.h"
#include "core/stringTable.h"

namespace {

using corvex::test::ConsoleCapture;

StringTableEntry ste(const char* s) { return StringTable->insert(s); }

// Callbacks that answer with a fixed marker, so a lookup shows which
// definition it found.
const char* answerBase(SimObject*, S32, const char**) { return "base"; }
const char* answerP(SimObject*, S32, const char**) { return "P"; }
const char* answerQ(SimObject*, S32, const char**) { return "Q"; }
const char* answerParent(SimObject*, S32, const char**) { return "parent"; }
const char* answerChild(SimObject*, S32, const char**) { return "child"; }

const char* call(Namespace* ns, const char* fn) {
  Namespace::Entry* e = ns->lookup(ste(fn));
  if (!e) return "<missing>";
  const char* argv[] = {fn};
  return e->execute(1, argv, nullptr);
}

TEST(Namespace, LookupFollowsParentsAndNearerHidesFarther) {
  Con::init();
  Namespace* parent = Namespace::find(ste("NsLookupParent"));
  Namespace* child = Namespace::find(ste("NsLookupChild"));
  parent->addCommand(ste("shared"), answerParent, "", 0, 0);
  parent->addCommand(ste("onlyParent"), answerParent, "", 0, 0);
  ASSERT_TRUE(child->classLinkTo(parent));
  EXPECT_STREQ(call(child, "shared"), "parent");
  child->addCommand(ste("shared"), answerChild, "", 0, 0);
  EXPECT_STREQ(call(child, "shared"), "child");
  EXPECT_STREQ(call(child, "onlyParent"), "parent");
  EXPECT_STREQ(call(parent, "shared"), "parent");
  EXPECT_EQ(child->lookup(ste("nowhere")), nullptr);

  Vector<Namespace::Entry*> list;
  child->getEntryList(&list);
  std::vector<std::string> names;
  for (Namespace::Entry* e : list) names.push_back(std::string(e->mFunctionName) + "@" + e->mNamespace->mName);
  EXPECT_EQ(names, (std::vector<std::string>{"onlyParent@NsLookupParent", "shared@NsLookupChild"}));
}

TEST(Namespace, RedefinitionKeepsTheEntry) {
  Con::init();
  Namespace* ns = Namespace::find(ste("NsRedefine"));
  ns->addCommand(ste("f"), answerBase, "", 0, 0);
  Namespace::Entry* first = ns->lookup(ste("f"));
  ns->addCommand(ste("g"), answerBase, "", 0, 0);
  ns->addCommand(ste("f"), answerP, "", 0, 0);
  EXPECT_EQ(ns->lookup(ste("f")), first);
  EXPECT_STREQ(call(ns, "f"), "P");
}

TEST(Namespace, ClassLinkRefusals) {
  ConsoleCapture capture;
  Namespace* a = Namespace::find(ste("NsLinkA"));
  Namespace* b = Namespace::find(ste("NsLinkB"));
  Namespace* c = Namespace::find(ste("NsLinkC"));
  Namespace* other = Namespace::find(ste("NsLinkOther"));
  ASSERT_TRUE(b->classLinkTo(a));
  ASSERT_TRUE(c->classLinkTo(b));
  EXPECT_TRUE(c->classLinkTo(b));  // the same parent again is fine
  EXPECT_FALSE(c->classLinkTo(other));
  // a under its own descendant c would make lookups go round for ever
  EXPECT_FALSE(a->classLinkTo(c));
  EXPECT_FALSE(a->classLinkTo(a));
  EXPECT_FALSE(c->unlinkClass(other));
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                "2 Error: cannot change namespace parent linkage of NsLinkC from NsLinkB to NsLinkOther.",
                "2 Error: cannot link namespace NsLinkA to NsLinkC: it would make a loop.",
                "2 Error: cannot link namespace NsLinkA to NsLinkA: it would make a loop.",
                "2 Namespace::unlinkClass - cannot unlink namespace parent linkage for NsLinkC for NsLinkB.",
            }));
  EXPECT_EQ(a->mParent, nullptr);
  // Two links need two unlinks.
  EXPECT_TRUE(c->unlinkClass(b));
  EXPECT_EQ(c->mParent, b);
  EXPECT_TRUE(c->unlinkClass(b));
  EXPECT_EQ(c->mParent, nullptr);
  EXPECT_TRUE(c->classLinkTo(other));
}

TEST(Namespace, PackagesStackAndUnstack) {
  ConsoleCapture capture;
  Namespace* base = Namespace::find(ste("NsPkgBase"));
  base->addCommand(ste("foo"), answerBase, "", 0, 0);
  base->addCommand(ste("bar"), answerBase, "", 0, 0);
  Namespace::find(ste("NsPkgBase"), ste("NsPkgP"))->addCommand(ste("foo"), answerP, "", 0, 0);
  Namespace::find(ste("NsPkgBase"), ste("NsPkgQ"))->addCommand(ste("foo"), answerQ, "", 0, 0);
  Namespace::find(nullptr, ste("NsPkgQ"))->addCommand(ste("nsPkgGlobalFn"), answerQ, "", 0, 0);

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
    if (s.action[0] == '+') Namespace::activatePackage(ste(s.action + 1));
    if (s.action[0] == '-') Namespace::deactivatePackage(ste(s.action + 1));
    EXPECT_STREQ(call(base, "foo"), s.foo);
    EXPECT_STREQ(call(base, "bar"), s.bar);
    EXPECT_EQ(Con::isFunction("nsPkgGlobalFn"), s.globalFn);
  }
  EXPECT_TRUE(Namespace::isPackage(ste("NsPkgP")));
  EXPECT_FALSE(Namespace::isPackage(ste("NsPkgNone")));
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Namespace, UnlinkAndRelinkPackagesAroundADefinition) {
  Con::init();
  Namespace* base = Namespace::find(ste("NsRelinkBase"));
  base->addCommand(ste("foo"), answerBase, "", 0, 0);
  Namespace::find(ste("NsRelinkBase"), ste("NsRelinkP"))->addCommand(ste("foo"), answerP, "", 0, 0);
  Namespace::activatePackage(ste("NsRelinkP"));
  EXPECT_STREQ(call(base, "foo"), "P");
  Namespace::unlinkPackages();
  EXPECT_STREQ(call(base, "foo"), "base");
  // A definition made while unlinked lands in the base namespace itself.
  base->addCommand(ste("foo"), answerQ, "", 0, 0);
  Namespace::relinkPackages();
  EXPECT_STREQ(call(base, "foo"), "P");
  Namespace::deactivatePackage(ste("NsRelinkP"));
  EXPECT_STREQ(call(base, "foo"), "Q");
}

TEST(Namespace, PackageLimit) {
  ConsoleCapture capture;
  U32 already = Namespace::getActivePackagesCount();
  std::vector<StringTableEntry> names;
  for (U32 i = already; i < Namespace::MaxActivePackages; ++i) {
    names.push_back(ste(("NsLimit" + std::to_string(i)).c_str()));
    Namespace::activatePackage(names.back());
  }
  EXPECT_EQ(Namespace::getActivePackagesCount(), U32(Namespace::MaxActivePackages));
  Namespace::activatePackage(ste("NsLimitOneTooMany"));
  EXPECT_EQ(capture.lines(),
            std::vector<std::string>{"0 ActivatePackage(NsLimitOneTooMany) failed - Max package limit reached: 512"});
  EXPECT_FALSE(Namespace::isActivePackage(ste("NsLimitOneTooMany")));
  Namespace::deactivatePackage(names.front());
  EXPECT_EQ(Namespace::getActivePackagesCount(), already);
}

// Engine callbacks of each result kind.
S32 intResult(SimObject*, S32 argc, const char**) { return -7 * argc; }
F32 floatResult(SimObject*, S32, const char**) { return 0.25f; }
bool boolResult(SimObject*, S32, const char**) { return true; }
int gVoidCalls = 0;
void voidResult(SimObject*, S32, const char**) { ++gVoidCalls; }

TEST(Namespace, ArgumentCountsAndResults) {
  ConsoleCapture capture;
  Namespace* ns = Namespace::find(ste("NsArgs"));
  ns->addCommand(ste("two"), intResult, "two(a, b)", 3, 3);
  ns->addCommand(ste("oneUp"), intResult, "oneUp(a, ...)", 2, 0);
  ns->addCommand(ste("upToTwo"), floatResult, "upToTwo([a [, b]])", 0, 3);
  ns->addCommand(ste("flag"), boolResult, "flag()", 1, 1);
  ns->addCommand(ste("act"), voidResult, "act()", 1, 1);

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
  const char* argv[10] = {"x", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fn) + " argc " + std::to_string(c.argc));
    capture.clear();
    argv[0] = c.fn;
    EXPECT_STREQ(ns->lookup(ste(c.fn))->execute(c.argc, argv, nullptr), c.result);
    if (c.warned) {
      std::string usage = ns->lookup(ste(c.fn))->mUsage;
      EXPECT_EQ(capture.lines(), (std::vector<std::string>{"1 NsArgs::" + std::string(c.fn) +
                                                               " - wrong number of arguments.",
                                                           "1 usage: " + usage}));
    } else {
      EXPECT_TRUE(capture.lines().empty());
    }
  }
  EXPECT_EQ(gVoidCalls, 1);
}

TEST(Namespace, ToolsOnlyFunctionsRefuse) {
  ConsoleCapture capture;
  Con::addCommand("nsToolsOnly", intResult, "", 1, 1, true);
  EXPECT_STREQ(Con::executefGlobal(1, "nsToolsOnly"), "");
  EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                 "2 (null)::nsToolsOnly - attempting to call tools only function from outside of tools"});
}

TEST(Namespace, GlobalCallsAndUnknownCommands) {
  ConsoleCapture capture;
  Con::addCommand("nsGlobalTwice", intResult, "nsGlobalTwice(x)", 2, 2);
  EXPECT_STREQ(Con::executefGlobal(2, "nsGlobalTwice", "1"), "-14");
  EXPECT_STREQ(Con::executefGlobal(2, "nsNoSuchFunction", "1"), "");
  EXPECT_STREQ(Con::executefGlobal(1, "nsGlobalTwice"), "");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"1 nsNoSuchFunction: Unknown command.",
                                                       "1 (null)::nsGlobalTwice - wrong number of arguments.",
                                                       "1 usage: nsGlobalTwice(x)"}));
  EXPECT_TRUE(Con::isFunction("NSGLOBALTWICE"));
  EXPECT_FALSE(Con::isFunction("nsNeverInterned_x9q"));
}

// A stand-in object: the console never looks inside it, only through hooks.
struct FakeObjects {
  // Real objects, unregistered: Con::execute asks them whether they forward
  // to components; the hooks below answer the rest.
  static SimObject* withNamespace() {
    static SimObject obj;
    return &obj;
  }
  static SimObject* without() {
    static SimObject obj;
    return &obj;
  }
  static inline SimObject* current = nullptr;
  static inline std::vector<std::string> seen;
};

const char* methodRecorder(SimObject* obj, S32 argc, const char** argv) {
  std::string line = std::string(argv[0]) + " this=" + argv[1] + " argc=" + std::to_string(argc);
  for (S32 i = 2; i < argc; ++i) line += std::string(" ") + argv[i];
  line += obj == FakeObjects::withNamespace() ? " obj ok" : " obj wrong";
  FakeObjects::seen.push_back(line);
  return "done";
}

TEST(Namespace, ExecutefOnObjects) {
  ConsoleCapture capture;
  Con::Hooks saved = Con::hooks();
  Namespace* ns = Namespace::find(ste("NsObjectClass"));
  ns->addCommand(ste("onPoke"), methodRecorder, "", 2, 0);
  Con::hooks().objectNamespace = [](SimObject* o) { return o == FakeObjects::withNamespace() ? Namespace::find(ste("NsObjectClass")) : nullptr; };
  Con::hooks().objectId = [](SimObject* o) { return o == FakeObjects::withNamespace() ? 1234 : 99; };
  Con::hooks().getThisObject = [] { return FakeObjects::current; };
  Con::hooks().setThisObject = [](SimObject* o) { FakeObjects::current = o; };

  EXPECT_STREQ(Con::executef(FakeObjects::withNamespace(), 3, "onPoke", "x", "y"), "done");
  EXPECT_STREQ(Con::executef(FakeObjects::withNamespace(), 1, "onUndefinedCallback"), "");
  EXPECT_STREQ(Con::executef(FakeObjects::without(), 1, "onPoke"), "");
  EXPECT_EQ(FakeObjects::current, nullptr);
  EXPECT_EQ(FakeObjects::seen, std::vector<std::string>{"onPoke this=1234 argc=4 x y obj ok"});
  EXPECT_EQ(capture.lines(), std::vector<std::string>{"1 Con::execute - 99 has no namespace: onPoke"});
  Con::hooks() = saved;
}

const char* nsTabA(SimObject*, S32, const char**) { return ""; }

TEST(Namespace, TabCompletionWalksCandidates) {
  Con::init();
  for (const char* name : {"zqTabBeta", "zqTabAlpha", "zqTabGamma", "zqOther"})
    Con::addCommand(name, nsTabA, "", 0, 0);
  char buf[64] = "echo(zqTab";
  U32 cursor = U32(strlen(buf));
  std::vector<std::string> forward;
  for (int i = 0; i < 4; ++i) {
    cursor = Con::tabComplete(buf, cursor, sizeof buf, true);
    forward.push_back(buf);
  }
  EXPECT_EQ(forward, (std::vector<std::string>{"echo(zqTabAlpha", "echo(zqTabBeta", "echo(zqTabGamma",
                                               "echo(zqTabGamma"}));
  cursor = Con::tabComplete(buf, cursor, sizeof buf, false);
  EXPECT_STREQ(buf, "echo(zqTabBeta");
  EXPECT_EQ(cursor, strlen(buf));

  char fresh[64] = "zqtab";
  Con::tabComplete(fresh, 5, sizeof fresh, false);
  EXPECT_STREQ(fresh, "zqTabGamma");
  // The result never grows past the room given.
  char small[64] = "zqTabA";
  EXPECT_EQ(Con::tabComplete(small, 6, 8, true), 8u);
  EXPECT_STREQ(small, "zqTabAlp");
}

}  // namespace

namespace {

TEST(ConsoleTabComplete, ObjectsAndVariables) {
  Con::init();
  Con::Hooks saved = Con::hooks();
  static int fakeStorage;
  Con::hooks().findObject = [](const char* name) {
    return std::string(name) == "MyKart" ? reinterpret_cast<SimObject*>(&fakeStorage) : nullptr;
  };
  Con::hooks().objectTabComplete = [](SimObject*, const char* text, S32 baseLen, bool) -> const char* {
    return std::string(text, size_t(baseLen)) == "getP" ? "getPosition" : nullptr;
  };
  Con::hooks().globalVariableTabComplete = [](const char*, S32, bool) -> const char* { return "$pref::Kart::speed"; };

  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"MyKart.getP", "MyKart.getPosition"},
      {"echo(MyKart.getP", "echo(MyKart.getPosition"},
      {"Missing.getP", "Missing.getP"},  // no such object: unchanged
      {".getP", ".getP"},                // no object name: unchanged
      {"echo($pref::K", "echo($pref::Kart::speed"},
  };
  for (const Case& c : cases) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s", c.input);
    U32 cursor = Con::tabComplete(buf, U32(strlen(buf)), sizeof buf, true);
    EXPECT_STREQ(buf, c.output) << c.input;
    EXPECT_EQ(cursor, strlen(c.output));
    if (strcmp(c.input, c.output) == 0) {
      // Pressing again on the same input must not fall through to functions.
      Con::tabComplete(buf, U32(strlen(buf)), sizeof buf, true);
      EXPECT_STREQ(buf, c.output) << c.input << " again";
    }
  }
  Con::hooks() = saved;
}

}  // namespace

#include "console/dictionary.h"

namespace {

// Script functions through fake code blocks: the console only counts their
// references and hands them to the evaluator's hook.
struct FakeCode {
  static inline std::vector<std::string> log;
  static inline int refs[3];
  static CodeBlock* block(int i) { return reinterpret_cast<CodeBlock*>(&refs[i]); }
  static int index(CodeBlock* cb) { return int(reinterpret_cast<int*>(cb) - refs); }
};

TEST(Namespace, ScriptFunctionsThroughTheEvaluatorHook) {
  Con::init();
  Namespace::CodeHooks saved = Namespace::codeHooks();
  FakeCode::log.clear();
  FakeCode::refs[0] = FakeCode::refs[1] = FakeCode::refs[2] = 0;
  Namespace::codeHooks().incRef = [](CodeBlock* cb) { ++*reinterpret_cast<int*>(cb); };
  Namespace::codeHooks().decRef = [](CodeBlock* cb) { --*reinterpret_cast<int*>(cb); };
  static Namespace::Entry* recursing = nullptr;
  Namespace::codeHooks().exec = [](CodeBlock* cb, U32 offset, StringTableEntry fn, Namespace* ns, S32 argc,
                                   const char** argv, bool, StringTableEntry, S32 setFrame) -> const char* {
    FakeCode::log.push_back(std::string(fn) + " block" + std::to_string(FakeCode::index(cb)) + " @" +
                            std::to_string(offset) + " ns=" + ns->mName + " argc=" + std::to_string(argc) +
                            " frame=" + std::to_string(setFrame));
    if (setFrame == 1 && recursing) recursing->execute(argc, argv, nullptr);
    static std::string big(5000, 'r');
    return setFrame == 1 ? big.c_str() : "inner";
  };

  Namespace* ns = Namespace::find(ste("NsScript"));
  ns->addFunction(ste("walk"), FakeCode::block(0), 10, "walk usage");
  Namespace::Entry* entry = ns->lookup(ste("walk"));
  EXPECT_EQ(FakeCode::refs[0], 1);
  ns->addFunction(ste("walk"), FakeCode::block(1), 20);
  EXPECT_EQ(ns->lookup(ste("walk")), entry);  // same entry, new code
  EXPECT_EQ(FakeCode::refs[0], 0);
  EXPECT_EQ(FakeCode::refs[1], 1);

  recursing = entry;
  const char* argv[] = {"walk", "a"};
  std::string result = entry->execute(2, argv, nullptr);
  recursing = nullptr;
  EXPECT_EQ(result, std::string(4095, 'r'));
  EXPECT_EQ(FakeCode::log, (std::vector<std::string>{"walk block1 @20 ns=NsScript argc=2 frame=1",
                                                     "walk block1 @20 ns=NsScript argc=2 frame=2"}));
  EXPECT_EQ(entry->mCallDepth, 0);

  // A declaration without a body has no code to run.
  ns->addFunction(ste("bodiless"), FakeCode::block(2), 0);
  const char* argv2[] = {"bodiless"};
  EXPECT_STREQ(ns->lookup(ste("bodiless"))->execute(1, argv2, nullptr), "");

  ns->clearEntries();
  EXPECT_EQ(FakeCode::refs[1], 0);
  EXPECT_EQ(FakeCode::refs[2], 0);
  Namespace::codeHooks() = saved;
}

TEST(Namespace, PackagesCarryTheirFrameDictionaries) {
  Con::init();
  Namespace* base = Namespace::find(ste("NsFrameBase"));
  Namespace* pkg = Namespace::find(ste("NsFrameBase"), ste("NsFramePkg"));
  base->addCommand(ste("f"), answerBase, "", 0, 0);
  pkg->addCommand(ste("f"), answerP, "", 0, 0);
  Dictionary baseFrame, pkgFrame;
  base->mFrameDictionary = &baseFrame;
  pkg->mFrameDictionary = &pkgFrame;
  Namespace::activatePackage(ste("NsFramePkg"));
  EXPECT_EQ(base->mFrameDictionary, &pkgFrame);
  EXPECT_EQ(pkgFrame.scopeNamespace, base);
  EXPECT_EQ(baseFrame.scopeNamespace, pkg);
  for (Namespace::Entry* e = base->mEntryList; e; e = e->mNext) EXPECT_EQ(e->mNamespace, base);
  Namespace::deactivatePackage(ste("NsFramePkg"));
  EXPECT_EQ(base->mFrameDictionary, &baseFrame);
  EXPECT_EQ(baseFrame.scopeNamespace, base);
  base->mFrameDictionary = nullptr;
  pkg->mFrameDictionary = nullptr;
}

}  // namespace
