#pragma once
// Calls a registered global script function the way the evaluator does:
// through the namespace lookup, with argv[0] the function name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/consoleInternal.h"
#include "core/stringTable.h"

namespace corvex::test {

inline std::string callGlobal(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  Namespace::Entry* e = Namespace::global()->lookup(StringTable->insert(argv[0]));
  EXPECT_NE(e, nullptr) << argv[0] << " is not registered";
  if (!e) return "<missing>";
  return e->execute(S32(argv.size()), argv.data(), nullptr);
}

}  // namespace corvex::test
