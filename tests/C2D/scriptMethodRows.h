// Script methods checked against the console's registry: a table of rows
// giving each method's argument counts as scripts see them and its result kind.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "console/console.h"
#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace scriptMethodRows {

typedef Namespace::Entry E;
constexpr S32 Str = E::StringCallbackType, Int = E::IntCallbackType, Flt = E::FloatCallbackType,
              Non = E::VoidCallbackType, Bol = E::BoolCallbackType;

struct Row {
  const char* name;
  S32 minArgs, maxArgs;  // script arguments only
  S32 kind;
};

// Each row's method must be registered on the class itself (not a parent)
// with its counts and kind; onlyWhenRegistered passes over rows the class
// does not register itself.
inline void checkRows(const char* nsName, const Row* rows, size_t count, bool onlyWhenRegistered = false) {
  Con::init();
  Namespace* ns = Namespace::find(StringTable->insert(nsName));
  ASSERT_NE(ns, nullptr);
  for (size_t i = 0; i < count; ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(std::string(nsName) + "::" + row.name);
    E* e = ns->lookup(StringTable->insert(row.name));
    if (onlyWhenRegistered && (!e || e->mNamespace != ns)) continue;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->mNamespace, ns) << "registered on a parent class";
    EXPECT_EQ(e->mType, row.kind);
    EXPECT_EQ(e->mMinArgs, row.minArgs + 2);
    EXPECT_EQ(e->mMaxArgs, row.maxArgs + 2);
  }
}

}  // namespace scriptMethodRows
