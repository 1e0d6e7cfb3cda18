// The object model's engine functions and methods, checked through the
// namespace lookup with the argument counts scripts see.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/manifest.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace {

// checkManifest adds 1 to a global function's counts and 2 to a method's before comparing. The
// global schedule, with at least 3 arguments, and SimObject's, with at least 2, are therefore both
// expected with a minimum of 4, and their AnyArgs as a maximum of 0. They need separate rows
// because each is looked up in its own namespace. A fixed count works the same way: getField with
// 1 and 1 is expected as 3 and 3.
const corvex::test::ManifestRow kManifest[] = {
    // registry
    {nullptr, "nameToID", 1, 1},
    {nullptr, "isObject", 1, 1},
    // events and schedules
    {nullptr, "schedule", 3, corvex::test::AnyArgs},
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
    {"SimObject", "call", 0, corvex::test::AnyArgs},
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
    {"SimObject", "schedule", 2, corvex::test::AnyArgs},
    // SimSet
    {"SimSet", "add", 1, corvex::test::AnyArgs},
    {"SimSet", "remove", 1, corvex::test::AnyArgs},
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

// The check runs from the table to the registry, so a new function or method is covered only once
// it has a row above. Nothing listed is called.
TEST(ManifestSim, RegistrationsAreFoundWithTheirArgumentCounts) {
  // The length comes from the array's type, so rows can be added without a count to update.
  corvex::test::checkManifest(kManifest);
}

}  // namespace
