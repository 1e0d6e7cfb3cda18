// The object model's engine functions and methods, checked through the
// namespace lookup with the argument counts scripts see.
#include <gtest/gtest.h>

#include <string>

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
    // registry
    {nullptr, "nameToID", 1, 1},
    {nullptr, "isObject", 1, 1},
    // events and schedules
    {nullptr, "schedule", 3, Any},
    {nullptr, "cancel", 1, 1},
    {nullptr, "isEventPending", 1, 1},
    {nullptr, "getEventTimeLeft", 1, 1},
    {nullptr, "getTimeSinceStart", 1, 1},
    {nullptr, "getScheduleDuration", 1, 1},
    {nullptr, "getSimTime", 0, 0},
    {nullptr, "cancelAllSchedules", 0, 0},
    // data blocks
    {nullptr, "deleteDataBlocks", 0, 0},
    // SimObject
    {"SimObject", "call", 0, Any},
    {"SimObject", "delete", 0, 0},
    {"SimObject", "dump", 0, 0},
    {"SimObject", "dumpClassHierarchy", 0, 0},
    {"SimObject", "getClassName", 0, 0},
    {"SimObject", "getClassNamespace", 0, 0},
    {"SimObject", "getSuperClassNamespace", 0, 0},
    {"SimObject", "setClassNamespace", 0, 1},
    {"SimObject", "setSuperClassNamespace", 0, 1},
    {"SimObject", "getDynamicFieldCount", 0, 0},
    {"SimObject", "getDynamicField", 1, 1},
    {"SimObject", "getFieldCount", 0, 0},
    {"SimObject", "getField", 1, 1},
    {"SimObject", "getFieldType", 1, 1},
    {"SimObject", "getFieldValue", 1, 1},
    {"SimObject", "setFieldValue", 2, 2},
    {"SimObject", "getFullPlatformTarget", 0, 0},
    {"SimObject", "setFullPlatformTarget", 1, 1},
    {"SimObject", "getGroup", 0, 0},
    {"SimObject", "getId", 0, 0},
    {"SimObject", "getInternalName", 0, 0},
    {"SimObject", "setInternalName", 1, 1},
    {"SimObject", "getName", 0, 0},
    {"SimObject", "setName", 1, 1},
    {"SimObject", "getType", 0, 0},
    {"SimObject", "isChildOfGroup", 1, 1},
    {"SimObject", "isMemberOfClass", 1, 1},
    {"SimObject", "isMethod", 1, 1},
    {"SimObject", "schedule", 2, Any},
    // SimSet
    {"SimSet", "add", 1, Any},
    {"SimSet", "remove", 1, Any},
    {"SimSet", "clear", 0, 0},
    {"SimSet", "getCount", 0, 0},
    {"SimSet", "getObject", 1, 1},
    {"SimSet", "isMember", 1, 1},
    {"SimSet", "listObjects", 0, 0},
    {"SimSet", "reorderChild", 2, 2},
    {"SimSet", "bringToFront", 1, 1},
    {"SimSet", "pushToBack", 1, 1},
    {"SimSet", "findObjectByInternalName", 1, 2},
};

TEST(ManifestSim, RegistrationsAreFoundWithTheirArgumentCounts) {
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
