#pragma once
// The manifest of registered engine functions and methods: each subsystem's
// test lists its rows and checks them through the namespace lookup, with the
// argument counts scripts see (not counting the name or the object).
#include <cstddef>

#include "console/console.h"

namespace corvex::test {

constexpr S32 AnyArgs = ConsoleAnyArgs;

struct ManifestRow {
  const char* ns;  // null for global functions
  const char* fn;
  S32 minArgs;
  S32 maxArgs;  // AnyArgs for no limit
};

void checkManifest(const ManifestRow* rows, size_t count);

template <size_t N>
void checkManifest(const ManifestRow (&rows)[N]) {
  checkManifest(rows, N);
}

}  // namespace corvex::test
