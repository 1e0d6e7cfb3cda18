#ifndef CORVEX_FUZZ_ENGINE
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzzTarget.h"

namespace corvex::fuzz {

void replayCorpus(const char* name, int (*body)(const uint8_t*, size_t)) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(CORVEX_FUZZ_CORPUS) / name;
  ASSERT_TRUE(fs::is_directory(dir)) << "no corpus at " << dir;
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    body(bytes.data(), bytes.size());
    ++count;
  }
  EXPECT_GT(count, 0u) << "empty corpus " << dir;
}

}  // namespace corvex::fuzz
#endif
