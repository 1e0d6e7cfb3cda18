/*
 * Looks each row up by namespace and name and compares the registered entry with it, ending at the
 * first name not found, since ASSERT_NE returns from the function.
 */
#include "console/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace corvex::test {

void checkManifest(const ManifestRow* rows, size_t count) {
  Con::init();
  for (size_t i = 0; i < count; ++i) {
    const ManifestRow& row = rows[i];
    SCOPED_TRACE(std::string(row.ns ? row.ns : "") + "::" + row.fn);
    Namespace* ns = row.ns ? Namespace::find(StringTable->insert(row.ns)) : Namespace::global();
    Namespace::Entry* e = ns->lookup(StringTable->insert(row.fn));
    ASSERT_NE(e, nullptr);
    EXPECT_GT(e->mType, Namespace::Entry::ScriptFunctionType);
    // The registry counts the name, and for methods the object too.
    S32 extra = row.ns ? 2 : 1;
    EXPECT_EQ(e->mMinArgs, row.minArgs + extra);
    // An entry's maximum of 0 stands for no limit, so AnyArgs gets no extra added.
    EXPECT_EQ(e->mMaxArgs, row.maxArgs == AnyArgs ? 0 : row.maxArgs + extra);
    EXPECT_FALSE(e->mToolOnly);
  }
}

}  // namespace corvex::test
