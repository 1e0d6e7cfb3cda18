#pragma once
// One source per reader of outside data. In the test build each target
// becomes a test that replays fuzz/corpus/<name>/ (seeds and every input that
// once crashed) under the sanitizers; in the fuzz build (clang,
// -DCORVEX_FUZZ=ON) each becomes its own libFuzzer executable.
#include <cstddef>
#include <cstdint>

#ifdef CORVEX_FUZZ_ENGINE
#define FUZZ_TARGET(name)                                                   \
  static int fuzzBody_##name(const uint8_t* data, size_t size);             \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return fuzzBody_##name(data, size);                                     \
  }                                                                         \
  static int fuzzBody_##name(const uint8_t* data, size_t size)
#else
#include <gtest/gtest.h>

namespace corvex::fuzz {
// Feeds every file of fuzz/corpus/<name>/ to body; false when the corpus is missing.
void replayCorpus(const char* name, int (*body)(const uint8_t*, size_t));
}  // namespace corvex::fuzz

#define FUZZ_TARGET(name)                                                   \
  static int fuzzBody_##name(const uint8_t* data, size_t size);             \
  TEST(FuzzCorpus, name) { corvex::fuzz::replayCorpus(#name, fuzzBody_##name); } \
  static int fuzzBody_##name(const uint8_t* data, size_t size)
#endif
