/*
 * Splits a golden file into cases with a small line-driven state machine, then either compares
 * each case's output with the stored text or rebuilds the whole file from the outputs.
 */
#include "parseGolden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "testUtil.h"

namespace corvex::test {

std::vector<GoldenCase> readGoldenCases(const std::string& path) {
  std::vector<GoldenCase> cases;
  std::istringstream in(readFile(path));
  std::string line;
  // Until the first header, part is None and lines are dropped, so cases.back() is not reached on
  // an empty list.
  enum { None, Script, Expected } part = None;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back(GoldenCase{line.substr(4), "", ""});
      part = Script;
    } else if (part == Script && line == "---") {
      part = Expected;
    } else if (part == Script) {
      cases.back().script += line + "\n";
    } else if (part == Expected) {
      cases.back().expected += line + "\n";
    }
  }
  return cases;
}

void checkGoldenFile(const std::string& path, const std::function<std::string(const GoldenCase&)>& produce) {
  std::vector<GoldenCase> cases = readGoldenCases(path);
  ASSERT_FALSE(cases.empty()) << "no cases in " << path;
  const char* update = getenv("CORVEX_UPDATE_GOLDEN");
  std::string rewritten;
  for (const GoldenCase& c : cases) {
    std::string actual = produce(c);
    if (update && *update) {
      // The output must end with a newline, or the next header would join its last line.
      rewritten += "=== " + c.name + "\n" + c.script + "---\n" + actual;
    } else {
      EXPECT_EQ(actual, c.expected) << "case: " << c.name;
    }
  }
  if (update && *update) writeFile(path, rewritten);
}

}  // namespace corvex::test
