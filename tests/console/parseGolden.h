#pragma once
// Golden case files for the script front end. A file holds cases:
//   === name
//   <script text>
//   ---
//   <expected output>
// With CORVEX_UPDATE_GOLDEN=1 in the environment the file is rewritten with
// the actual outputs instead of being compared (review the diff).
#include <functional>
#include <string>
#include <vector>

namespace corvex::test {

struct GoldenCase {
  std::string name;
  std::string script;
  std::string expected;
};

std::vector<GoldenCase> readGoldenCases(const std::string& path);

// Runs produce on every case of the file and compares with the expected
// text (gtest failures name the case).
void checkGoldenFile(const std::string& path, const std::function<std::string(const GoldenCase&)>& produce);

}  // namespace corvex::test
