// Registration records made by the macros: result kinds follow the C++
// return type, and group and namespace-usage records reach the registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "console/consoleTestUtil.h"
#include "core/stringTable.h"

namespace {

// High is second in the list but has the value 3, so the test can tell the enumerator's value from
// its position.
enum class Gear { Low = 1, High = 3 };
// Adds up argument counts rather than calls; see regTestVoid.
int gRegVoidCalls = 0;

}  // namespace

// argc includes the function's own name, so argv[1] is the first real argument and exists only
// when argc is above 1.
ConsoleFunction(regTestText, const char*, 0, 1, "([text])") { return argc > 1 ? argv[1] : "none"; }
ConsoleFunction(regTestUnsigned, U32, 0, 0, "()") { return 7u; }
ConsoleFunction(regTestEnum, Gear, 0, 0, "()") { return Gear::High; }
ConsoleFunction(regTestDouble, double, 0, 0, "()") { return 2.5; }
ConsoleFunction(regTestBool, bool, 0, 0, "()") { return false; }
ConsoleFunction(regTestVoid, void, 0, ConsoleAnyArgs, "(...)") { gRegVoidCalls += argc; }

// The two-argument form documents the namespace itself. The three-argument forms below open a
// group when given a usage text and close it when given null.
static ConsoleConstructor gRegTestNamespaceUsage("RegTestNs", "what RegTestNs is for");
static ConsoleConstructor gRegTestGroupOpen("RegTestNs", "RegTestGroup", "grouped things");
static ConsoleConstructor gRegTestGroupClose("RegTestNs", "RegTestGroup", nullptr);

namespace {

// Looks each function up to check the kind the macro recorded, then calls it by name to check how
// the result turns into text: an enum as its number, false as "0", void as empty.
TEST(Registration, ResultKindFollowsReturnType) {
  corvex::test::ConsoleCapture capture;
  struct Case {
    std::vector<const char*> call;
    S32 type;
    const char* result;
  } cases[] = {
      {{"regTestText"}, Namespace::Entry::StringCallbackType, "none"},
      {{"regTestText", "hi"}, Namespace::Entry::StringCallbackType, "hi"},
      {{"regTestUnsigned"}, Namespace::Entry::IntCallbackType, "7"},
      {{"regTestEnum"}, Namespace::Entry::IntCallbackType, "3"},
      {{"regTestDouble"}, Namespace::Entry::FloatCallbackType, "2.5"},
      {{"regTestBool"}, Namespace::Entry::BoolCallbackType, "0"},
      {{"regTestVoid", "a", "b", "c", "d", "e"}, Namespace::Entry::VoidCallbackType, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call[0]);
    Namespace::Entry* e = Namespace::global()->lookup(StringTable->insert(c.call[0]));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mType, c.type);
    EXPECT_STREQ(Con::executeGlobal(S32(c.call.size()), const_cast<const char**>(c.call.data())), c.result);
  }
  // regTestVoid ran once, with its name and five arguments, which makes 6.
  EXPECT_EQ(gRegVoidCalls, 6);
  EXPECT_TRUE(capture.lines().empty());
}

TEST(Registration, GroupAndNamespaceUsageRecords) {
  corvex::test::ConsoleCapture capture;
  Namespace* ns = Namespace::find(StringTable->insert("RegTestNs"));
  EXPECT_STREQ(ns->getUsage(), "what RegTestNs is for");
  std::vector<Namespace::Entry*> markers;
  // Group markers share the entry list with ordinary functions, so they are picked out by type.
  for (Namespace::Entry* e = ns->mEntryList; e; e = e->mNext)
    if (e->mType == Namespace::Entry::GroupMarker) markers.push_back(e);
  ASSERT_EQ(markers.size(), 2u);
  for (Namespace::Entry* m : markers) {
    EXPECT_STREQ(m->cb.mGroupName, "RegTestGroup");
    // A closing record without usage takes the opening one's.
    EXPECT_STREQ(m->mUsage, "grouped things");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The rest of the generated name is left open.
    EXPECT_EQ(std::string(m->mFunctionName).rfind("RegTestGroup_", 0), 0u);
    // Markers only document: calling one fails the argument check.
    const char* argv[] = {m->mFunctionName, "1"};
    EXPECT_STREQ(m->execute(2, argv, nullptr), "");
  }
  // Two markers were called and each call was refused, which gives four lines in all.
  EXPECT_EQ(capture.lines().size(), 4u);
}

}  // namespace
