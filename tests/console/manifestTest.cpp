// Every registered engine function and method, checked through the namespace
// lookup: the registration exists where scripts look for it, with the
// argument counts scripts see (not counting the name or the object).
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace {

constexpr S32 Any = ConsoleAnyArgs;

struct Row {
  const char* ns;  // null for global functions
  const char* fn;
  S32 minArgs;
  S32 maxArgs;  // Any for no limit
};

const Row kManifest[] = {
    // console core
    {nullptr, "cls", 0, 0},
    {nullptr, "getClipboard", 0, 0},
    {nullptr, "setClipboard", 1, 1},
    {nullptr, "isCurrentScriptToolScript", 0, 0},
    // namespaces and packages
    {nullptr, "isPackage", 1, 1},
    {nullptr, "activatePackage", 1, 1},
    {nullptr, "deactivatePackage", 1, 1},
    // assertions and the console window
    {nullptr, "Assert", 2, 2},
    {nullptr, "enableWinConsole", 1, 1},
};

TEST(Manifest, RegistrationsAreFoundWithTheirArgumentCounts) {
  Con::init();
  for (const Row& row : kManifest) {
    SCOPED_TRACE(std::string(row.ns ? row.ns : "") + "::" + row.fn);
    Namespace* ns = row.ns ? Namespace::find(StringTable->insert(row.ns)) : Namespace::global();
    Namespace::Entry* e = ns->lookup(StringTable->insert(row.fn));
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->mType, Namespace::Entry::ScriptFunctionType);
    // The registry counts the name, and for methods the object too.
    S32 extra = row.ns ? 2 : 1;
    EXPECT_EQ(e->mMinArgs, row.minArgs + extra);
    EXPECT_EQ(e->mMaxArgs, row.maxArgs == Any ? 0 : row.maxArgs + extra);
    EXPECT_FALSE(e->mToolOnly);
  }
}

}  // namespace
