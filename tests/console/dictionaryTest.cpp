// Variable dictionaries: globals, locals in call frames, growth, bound
// engine storage, pattern deletion and backtraces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleTestUtil.h"
#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTypes.h"
#include "console/dictionary.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/stringTable.h"

namespace {

StringTableEntry ste(const char* s) { return StringTable->insert(s); }

// Globals and the frames cached by namespaces outlive a single test, so the tests use their own
// name prefixes and remove what could disturb others. Only the console capture is new for each
// test.
class Variables : public ::testing::Test {
 protected:
  corvex::test::ConsoleCapture console;
  static void SetUpTestSuite() {
    Con::init();
    ConsoleBaseType::initialize();
  }
  // Frames can be left over when an ASSERT ends a test early, and the backtrace test leaves its
  // three on purpose. Popping them here keeps the next test from starting inside a call.
  void TearDown() override {
    while (!gEvalState.stack.empty()) gEvalState.popFrame();
  }
};

TEST_F(Variables, TableGrowsThroughThePrimeSizes) {
  Dictionary d;
  // No buckets exist until the first variable is stored, so a lookup has to cope with size 0.
  EXPECT_EQ(d.getTable()->size, 0u);
  EXPECT_EQ(d.lookup(ste("$nothing")), nullptr);  // an empty table finds nothing

  // The table may become exactly as full as it has buckets: 53 variables fit in 53, and the 54th
  // makes it grow to 97.
  for (int i = 0; i < 53; ++i) d.setVariable(ste(("$grow" + std::to_string(i)).c_str()), "x");
  EXPECT_EQ(d.getTable()->size, 53u);
  EXPECT_EQ(d.getTable()->count, 53u);
  d.setVariable(ste("$grow53"), "x");
  EXPECT_EQ(d.getTable()->size, 97u);
  // Every variable survives the rebuild.
  for (int i = 0; i < 54; ++i) EXPECT_NE(d.lookup(ste(("$grow" + std::to_string(i)).c_str())), nullptr);

  // The result is the first listed prime strictly above n, so 52 gives 53 but 53 gives 97. Above
  // the largest prime there is nothing to move to, and 4294967295 gets 4294967291, which is
  // smaller than n.
  const std::pair<U32, U32> primes[] = {{0, 53}, {52, 53}, {53, 97}, {96, 97}, {97, 193},
                                        {3221225473u, 4294967291u}, {4294967295u, 4294967291u}};
  for (auto [n, p] : primes) EXPECT_EQ(Dictionary::getNextPrime(n), p) << n;
}

TEST_F(Variables, NameHashFoldsCaseAndCoversHighBytes) {
  // Folding goes to lower case: "a" hashes as 97, whereas an unfolded "A" would give 65 * 65 =
  // 4225, low byte 129.
  EXPECT_EQ(Dictionary::hashName("$ABC"), Dictionary::hashName("$abc"));
  EXPECT_EQ(Dictionary::hashName("a"), 193u);              // 97 * 97 = 9409, low byte 193
  // Each further character shifts the hash left by one and is then xored in: 193 becomes 386, and
  // 386 ^ 132 is 262.
  EXPECT_EQ(Dictionary::hashName("ab"), (193u << 1) ^ 132u);  // 98 * 98 = 9604, low byte 132
  EXPECT_EQ(Dictionary::hashName("\xC8"), 64u);            // 200 * 200 = 40000, low byte 64
  EXPECT_EQ(Dictionary::hashName("\xFF"), 1u);             // 255 * 255 = 65025, low byte 1
}

TEST_F(Variables, NamesDifferingInTheirLastDigitsSpreadOverTheBuckets) {
  // Array elements ($bench0 .. $bench99999) differ only at their end: the
  // table must still keep its chains short, and find each name in any case.
  Dictionary d;
  constexpr int kNames = 100000;
  for (int i = 0; i < kNames; ++i) d.setVariable(ste(("$bench" + std::to_string(i)).c_str()), std::to_string(i).c_str());
  // Read after the last insertion, since growth changes the buckets.
  Dictionary::HashTableData* table = d.getTable();
  ASSERT_EQ(table->count, U32(kNames));
  U32 longest = 0, used = 0;
  for (U32 b = 0; b < table->size; ++b) {
    U32 n = 0;
    for (auto* node = table->data[b]; node; node = node->next) ++n;
    longest = n > longest ? n : longest;
    used += n ? 1 : 0;
  }
  EXPECT_LE(longest, 12u);
  EXPECT_GT(used, U32(kNames / 2));
  // The step of 997 samples 101 of the names, from 0 to 99700. Their upper-case spelling also
  // checks that lookup folds case.
  for (int i = 0; i < kNames; i += 997) {
    Dictionary::Entry* e = d.lookup(ste(("$BENCH" + std::to_string(i)).c_str()));
    ASSERT_NE(e, nullptr) << i;
    EXPECT_EQ(e->getIntValue(), i);
  }
  EXPECT_EQ(Dictionary::lookupHash("$Bench12"), Dictionary::lookupHash("$bENCH12"));
  // The same characters in another order must hash apart, which a plain sum of characters would
  // not manage.
  EXPECT_NE(Dictionary::lookupHash("$bench12"), Dictionary::lookupHash("$bench21"));
}

TEST_F(Variables, GlobalsIgnoreCase) {
  Con::setVariable("$Case::Value", "one");
  EXPECT_STREQ(Con::getVariable("$case::value"), "one");
  EXPECT_STREQ(Con::getVariable("CASE::VALUE"), "one");  // "$" added when missing
  Con::setVariable("case::value", "two");
  EXPECT_STREQ(Con::getVariable("$Case::Value"), "two");
  EXPECT_TRUE(Con::removeVariable("$CASE::value"));
  // The first call removed the one variable behind both spellings, so there is nothing left.
  // Reading it afterwards gives an empty string, not null.
  EXPECT_FALSE(Con::removeVariable("$case::value"));
  EXPECT_STREQ(Con::getVariable("$Case::Value"), "");
}

TEST_F(Variables, TextEntriesCarryNumbers) {
  Dictionary d;
  Dictionary::Entry* e = d.add(ste("$num"), nullptr);
  // Storing text also fills both number fields from its leading part; the integer drops the
  // fraction and the trailing letters are ignored.
  e->setStringValue("12.75abc");
  EXPECT_EQ(e->ival, 12);
  EXPECT_FLOAT_EQ(e->fval, 12.75f);
  EXPECT_EQ(e->bufferLen, 16u);  // 8 + 16 rounded down to 16
  // The buffer size is the length plus 16, rounded down to a multiple of 16: 16 + 16 = 32. That
  // always leaves at least one byte for the terminator.
  e->setStringValue(std::string(16, '7').c_str());
  EXPECT_EQ(e->bufferLen, 32u);
  // The block also shrinks: 1 + 16 = 17 rounds down to 16. The 40 characters that follow need 56,
  // rounded down to 48.
  e->setStringValue("x");
  EXPECT_EQ(e->bufferLen, 16u);
  e->setStringValue(std::string(40, '8').c_str());  // grows again from the larger block
  EXPECT_EQ(e->bufferLen, 48u);
  EXPECT_EQ(e->getStringValue(), std::string(40, '8'));
  std::string longText(256, '9');
  // A text this long is kept whole but not converted, so both numbers read 0 although it consists
  // of digits.
  e->setStringValue(longText.c_str());
  EXPECT_EQ(e->ival, 0);
  EXPECT_EQ(e->fval, 0.f);
  EXPECT_EQ(e->getStringValue(), longText);

  e->setIntValue(-5);
  EXPECT_EQ(e->type, Dictionary::Entry::TypeInternalInt);
  EXPECT_STREQ(e->getStringValue(), "-5");
  e->setFloatValue(0.25f);
  EXPECT_STREQ(e->getStringValue(), "0.25");
  // The integer is cut towards zero from the stored float, while the text form keeps the fraction.
  EXPECT_EQ(e->getIntValue(), 0);
  // Null is accepted and stored as an empty text.
  e->setStringValue(nullptr);
  EXPECT_STREQ(e->getStringValue(), "");
}

TEST_F(Variables, WrappersConvertAndFallBackToDefaults) {
  Con::setIntVariable("$wrap::int", -17);
  Con::setFloatVariable("$wrap::float", 2.5f);
  Con::setBoolVariable("$wrap::bool", true);
  EXPECT_STREQ(Con::getVariable("$wrap::int"), "-17");
  EXPECT_EQ(Con::getIntVariable("$wrap::int", 3), -17);
  EXPECT_FLOAT_EQ(Con::getFloatVariable("$wrap::float"), 2.5f);
  EXPECT_TRUE(Con::getBoolVariable("$wrap::bool"));
  // Words count as booleans too, whatever their case.
  Con::setVariable("$wrap::word", "True");
  EXPECT_TRUE(Con::getBoolVariable("$wrap::word"));
  // Missing or empty values give the default.
  EXPECT_EQ(Con::getIntVariable("$wrap::missing", 42), 42);
  EXPECT_FLOAT_EQ(Con::getFloatVariable("$wrap::missing", 1.5f), 1.5f);
  EXPECT_TRUE(Con::getBoolVariable("$wrap::missing", true));
  Con::setVariable("$wrap::empty", "");
  // An existing but empty variable counts as missing here, so the default wins over 0.
  EXPECT_EQ(Con::getIntVariable("$wrap::empty", 7), 7);

  EXPECT_STREQ(Con::prependDollar("$x"), "$x");
  EXPECT_STREQ(Con::prependDollar("x"), "$x");
  EXPECT_STREQ(Con::prependPercent("x"), "%x");
}

TEST_F(Variables, UndefinedReadsWarnOnlyWhenAsked) {
  // Starts as true so that the check below proves the lookup wrote to it.
  bool found = true;
  EXPECT_STREQ(gEvalState.globalVars.getVariable(ste("$undefined::one"), &found), "");
  EXPECT_FALSE(found);
  EXPECT_TRUE(console.entries().empty());

  bool warn = true;
  Con::addVariable("$Con::warnUndefinedVariables", TypeBool, &warn);
  Con::getVariable("$undefined::two");
  // The warning flag is bound to a local of this test, so the binding must be gone before the
  // local is.
  Con::removeVariable("$Con::warnUndefinedVariables");
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].level, 1);
  EXPECT_EQ(console.entries()[0].text, " *** Accessed undefined variable '$undefined::two'");
}

TEST_F(Variables, EngineBoundVariablesReadAndWriteTheirStorage) {
  S32 count = 5;
  F32 scale = 1.5f;
  bool flag = false;
  const char* name = nullptr;
  EXPECT_TRUE(Con::addVariable("bound::count", TypeS32, &count));  // "$" added
  Con::addVariable("$bound::scale", TypeF32, &scale);
  Con::addVariable("$bound::flag", TypeBool, &flag);
  Con::addVariable("$bound::name", TypeString, &name);

  EXPECT_STREQ(Con::getVariable("$bound::count"), "5");
  Con::setVariable("$BOUND::count", "12");
  EXPECT_EQ(count, 12);
  // Changed from the C++ side only: the next read must fetch the value from the storage and not
  // from a remembered text.
  count = -3;
  EXPECT_EQ(Con::getIntVariable("$bound::count"), -3);
  Con::setFloatVariable("$bound::scale", 0.125f);
  EXPECT_FLOAT_EQ(scale, 0.125f);
  Con::setVariable("$bound::flag", "true");
  EXPECT_TRUE(flag);
  Con::setVariable("$bound::name", "Hello");
  EXPECT_STREQ(name, "Hello");

  // Binding an existing text variable drops its text and uses the storage.
  Con::setVariable("$bound::late", "text");
  S32 late = 9;
  Con::addVariable("$bound::late", TypeS32, &late);
  EXPECT_STREQ(Con::getVariable("$bound::late"), "9");

  // An integer store on a bound entry goes through its type.
  Dictionary::Entry* e = gEvalState.globalVars.lookup(ste("$bound::count"));
  ASSERT_NE(e, nullptr);
  // Goes to the entry directly, past the console wrappers, and must still write to count without
  // turning the entry into a plain integer.
  e->setIntValue(77);
  EXPECT_EQ(count, 77);

  // These entries hold addresses of locals in this test. Left in the global dictionary, they would
  // point at dead stack memory once it returns.
  for (const char* v : {"$bound::count", "$bound::scale", "$bound::flag", "$bound::name", "$bound::late"})
    Con::removeVariable(v);
}

TEST_F(Variables, LocalsAreKeptApartPerFunctionAndPerRecursion) {
  Namespace* ns = Namespace::find(ste("DictionaryTestNs"));
  StringTableEntry i = ste("%i");

  gEvalState.pushFrame(ste("first"), ns);
  Dictionary* frame = gEvalState.currentFrame();
  // Variables are stored under name and function together, so %i of "first" and %i of "second" are
  // two entries in one frame. They stay there after the pop, because the frame is cached with its
  // namespace.
  frame->add(i, ste("first"), false)->setStringValue("1");
  gEvalState.popFrame();

  gEvalState.pushFrame(ste("second"), ns);
  EXPECT_EQ(gEvalState.currentFrame(), frame);  // the namespace's cached frame
  EXPECT_EQ(frame->lookup(i, ste("second")), nullptr);
  frame->add(i, ste("second"), false)->setStringValue("2");
  EXPECT_STREQ(frame->lookup(i, ste("first"))->getStringValue(), "1");
  EXPECT_STREQ(frame->lookup(i, ste("second"))->getStringValue(), "2");

  // A recursive call gets its own frame, and popping it frees it.
  gEvalState.pushFrame(ste("second"), ns, 2);
  Dictionary* inner = gEvalState.currentFrame();
  EXPECT_NE(inner, frame);
  EXPECT_TRUE(inner->isOwner);
  EXPECT_EQ(inner->lookupDirect(i, ste("second")), nullptr);
  inner->add(i, ste("second"), false)->setStringValue("inner");
  gEvalState.popFrame();
  EXPECT_STREQ(frame->lookup(i, ste("second"))->getStringValue(), "2");

  // The console wrappers act on the innermost frame.
  Con::setLocalVariable("tmp", "local");
  EXPECT_STREQ(Con::getLocalVariable("%tmp"), "local");
  EXPECT_STREQ(Con::getVariable("$tmp"), "");

  // Removing a name removes it for every function.
  frame->remove(frame->lookup(i, ste("first")));
  EXPECT_EQ(frame->lookupDirect(i, ste("first")), nullptr);
  EXPECT_EQ(frame->lookupDirect(i, ste("second")), nullptr);
  gEvalState.popFrame();

  // A frame that refers to another shares its variables and leaves them
  // behind when popped.
  gEvalState.pushFrame(ste("second"), ns);
  // The index counts from the bottom of the stack. It was empty before the push above, so 0 is
  // that frame.
  gEvalState.pushFrameRef(0);
  EXPECT_NE(gEvalState.currentFrame(), frame);
  // "local" was set before the namespace's frame was last popped; it is still there because the
  // cached frame was pushed again.
  EXPECT_STREQ(Con::getLocalVariable("tmp"), "local");
  Con::setLocalVariable("tmp", "changed");
  gEvalState.popFrame();
  EXPECT_STREQ(Con::getLocalVariable("tmp"), "changed");
  gEvalState.popFrame();

  // Without a frame the local wrappers do nothing.
  Con::setLocalVariable("tmp", "x");
  EXPECT_STREQ(Con::getLocalVariable("tmp"), "");
}

// Frames of finished recursive calls are taken again: each must come back
// empty, whatever the previous call left (long texts, numbers, removals).
TEST_F(Variables, RecursiveFramesComeBackEmpty) {
  Namespace* ns = Namespace::find(ste("DictionaryReuseNs"));
  StringTableEntry fn = ste("f"), a = ste("%a"), b = ste("%b");
  // This outer frame stays at stack[0] for all rounds, so the two deeper calls are always found at
  // stack[1] and stack[2].
  gEvalState.pushFrame(fn, ns);
  for (int round = 0; round < 3; ++round) {
    gEvalState.pushFrame(fn, ns, 2);
    gEvalState.pushFrame(fn, ns, 3);
    for (Dictionary* frame : {gEvalState.stack[1], gEvalState.stack[2]}) {
      EXPECT_TRUE(frame->isOwner);
      EXPECT_EQ(frame->getTable()->count, 0u) << "round " << round;
      EXPECT_EQ(frame->lookupDirect(a, fn), nullptr);
      // Every field of the new entry is checked because a reused one could bring back the text,
      // number, type or buffer of an earlier round.
      Dictionary::Entry* e = frame->add(a, fn);
      EXPECT_EQ(e->owner, frame);
      EXPECT_EQ(e->type, Dictionary::Entry::TypeInternalString);
      EXPECT_STREQ(e->getStringValue(), "");
      EXPECT_EQ(e->getIntValue(), 0);
      EXPECT_EQ(e->bufferLen, 0u);
      EXPECT_EQ(e->creatingFunction, nullptr);
      // Round 0 leaves a long text behind for round 1, and round 1 leaves a short one and a
      // removed %b for round 2, so each reuse follows a different kind of leftover.
      e->setStringValue(round == 0 ? "a text long enough to need storage of its own" : "7");
      frame->add(b, fn)->setFloatValue(1.5f);
      if (round == 1) frame->remove(frame->lookupDirect(b, fn));
    }
    // Two frames in use at the same time must not have been handed the same entry.
    EXPECT_NE(gEvalState.stack[1]->lookupDirect(a, fn), gEvalState.stack[2]->lookupDirect(a, fn));
    gEvalState.popFrame();
    gEvalState.popFrame();
  }
  gEvalState.popFrame();
}

TEST_F(Variables, ParentNamespaceFramesAreSearched) {
  Namespace* parent = Namespace::find(ste("DictionaryTestParent"));
  Namespace* child = Namespace::find(ste("DictionaryTestChild"));
  ASSERT_TRUE(child->classLinkTo(parent));
  gEvalState.pushFrame(ste("p"), parent);
  // Stored in the parent's cached frame, which keeps it after the pop. The child never sets
  // %shared, so the read below can only find it through the parent link.
  gEvalState.currentFrame()->setVariable(ste("%shared"), "from parent");
  gEvalState.popFrame();
  gEvalState.pushFrame(ste("c"), child);
  EXPECT_STREQ(Con::getLocalVariable("shared"), "from parent");
  gEvalState.popFrame();
}

TEST_F(Variables, PackageActivationMovesCachedFramesWithTheirNamespaces) {
  Namespace* base = Namespace::find(ste("DictionaryPkgNs"));
  // The same name with a package gives a second namespace, which has a cached frame of its own.
  Namespace* variant = Namespace::find(ste("DictionaryPkgNs"), ste("DictionaryPkg"));
  gEvalState.pushFrame(ste("f"), base);
  Dictionary* baseFrame = gEvalState.currentFrame();
  gEvalState.popFrame();
  gEvalState.pushFrame(ste("f"), variant);
  Dictionary* variantFrame = gEvalState.currentFrame();
  gEvalState.popFrame();

  Namespace::activatePackage(ste("DictionaryPkg"));
  // Activation exchanges what the two namespaces hold, so base now has the variant's frame. Each
  // frame's scopeNamespace must follow, or it would name a namespace that no longer owns it.
  // Deactivation restores both links.
  EXPECT_EQ(base->mFrameDictionary, variantFrame);
  EXPECT_EQ(variantFrame->scopeNamespace, base);
  EXPECT_EQ(baseFrame->scopeNamespace, variant);
  Namespace::deactivatePackage(ste("DictionaryPkg"));
  EXPECT_EQ(base->mFrameDictionary, baseFrame);
  EXPECT_EQ(baseFrame->scopeNamespace, base);
}

TEST_F(Variables, DeleteVariablesByPattern) {
  Con::setVariable("$pref::Video::fullScreen", "1");
  Con::setVariable("$PREF::Audio::volume", "0.5");
  // Begins like the pattern but lacks the "::", so it must survive; the next name has "pref" only
  // at its end and must survive as well.
  Con::setVariable("$prefs", "keep");
  Con::setVariable("$other::pref", "keep");
  const char* argv[2] = {"deleteVariables", "$pref::*"};
  Con::executeGlobal(2, argv);
  // Uses lookup because getVariable returns an empty string for a missing variable and could not
  // tell it from an empty one.
  EXPECT_EQ(gEvalState.globalVars.lookup(ste("$pref::Video::fullScreen")), nullptr);
  EXPECT_EQ(gEvalState.globalVars.lookup(ste("$pref::Audio::volume")), nullptr);
  EXPECT_STREQ(Con::getVariable("$prefs"), "keep");
  EXPECT_STREQ(Con::getVariable("$other::pref"), "keep");
  Con::removeVariable("$prefs");
  Con::removeVariable("$other::pref");
}

TEST_F(Variables, TabCompletionWalksGlobalNames) {
  Con::setVariable("$tabTest::beta", "");
  Con::setVariable("$tabTest::alpha", "");
  Con::setVariable("$tabTest::gamma", "");
  Dictionary& g = gEvalState.globalVars;
  // The number is how many leading characters the user typed; "$tabTest::" has 10. Names come in
  // alphabetical order although beta was stored first.
  EXPECT_STREQ(g.tabComplete("$tabTest::", 10, true), "$tabTest::alpha");
  // Text beyond the typed length is the completion now showing. The walk moves on from it,
  // forwards with true and backwards with false.
  EXPECT_STREQ(g.tabComplete("$tabTest::alpha", 10, true), "$tabTest::beta");
  EXPECT_STREQ(g.tabComplete("$tabTest::beta", 10, false), "$tabTest::alpha");
  // With a length of 11 the "g" counts as typed, so alpha and beta no longer match.
  EXPECT_STREQ(g.tabComplete("$tabTest::g", 11, true), "$tabTest::gamma");
  EXPECT_EQ(g.tabComplete("$tabTest::z", 11, true), nullptr);
  Con::executefGlobal(2, "deleteVariables", "$tabTest::*");
}

TEST_F(Variables, BacktraceListsFramesOutermostFirst) {
  // The three frames cover each form: no namespace prints the function alone, both print
  // "namespace::function", and a null function leaves the namespace with its bare "::".
  gEvalState.pushFrame(ste("outer"), nullptr);
  gEvalState.pushFrame(ste("inner"), Namespace::find(ste("DictionaryTestNs")));
  gEvalState.pushFrame(nullptr, Namespace::find(ste("DictionaryTestNs")), 2);
  Con::executefGlobal(1, "backtrace");
  ASSERT_EQ(console.entries().size(), 1u);
  EXPECT_EQ(console.entries()[0].text, "BackTrace: ->outer->DictionaryTestNs::inner->DictionaryTestNs::");
  // The scope is taken from the innermost frame.
  EXPECT_EQ(Con::getCurrentScopeNamespaceName(), ste("DictionaryTestNs"));
}

TEST_F(Variables, ObjectFieldPathsReadObjectFields) {
  // Restarts the object system so that objects from earlier tests cannot answer to the names used
  // here.
  Sim::shutdown();
  Sim::init();
  SimObject* mine = new SimObject;
  ASSERT_TRUE(mine->registerObjectNamed("MyObj"));
  SimObject* other = new SimObject;
  ASSERT_TRUE(other->registerObjectNamed("Other"));
  mine->setDataField(ste("position"), nullptr, "1 2");
  mine->setDataField(ste("target"), nullptr, "Other");
  other->setDataField(ste("label"), nullptr, "the other");
  EXPECT_STREQ(Con::getVariable("MyObj.position"), "1 2");
  // The path is followed step by step: the field target holds the text "Other", which is looked up
  // as an object name, and label is then read from that object.
  EXPECT_STREQ(Con::getVariable("MyObj.target.label"), "the other");
  // A path with an unknown object, no field name or no object name reads as empty text.
  EXPECT_STREQ(Con::getVariable("MissingObj.x"), "");
  EXPECT_STREQ(Con::getVariable("MyObj."), "");
  EXPECT_STREQ(Con::getVariable(".position"), "");
  // Both objects are deleted while the object system is still running; it is shut down only
  // afterwards.
  mine->deleteObject();
  other->deleteObject();
  Sim::shutdown();
}
}  // namespace
