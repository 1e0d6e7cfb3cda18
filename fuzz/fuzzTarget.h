#pragma once
// One source per reader of outside data. In the test build each target
// becomes a test that replays fuzz/corpus/<name>/ (seeds and every input that
// once crashed) under the sanitizers; in the fuzz build (clang,
// -DCORVEX_FUZZ=ON) each becomes its own libFuzzer executable.
//
// A target calls corvex::fuzz::reached() where the reader or writer it is
// named for has done its work on an input (past every refusal a wrong
// folder, a missing setting or a missing world would cause). A replay in
// which no input of the corpus gets there fails: a target whose every input
// is turned away at the door tests nothing.
#include <cstddef>
#include <cstdint>

#ifdef CORVEX_FUZZ_ENGINE
namespace corvex::fuzz {
// libFuzzer's coverage already shows what a run reaches.
inline void reached() {}
}  // namespace corvex::fuzz

#define FUZZ_TARGET(name)                                                   \
  static int fuzzBody_##name(const uint8_t* data, size_t size);             \
  extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { \
    return fuzzBody_##name(data, size);                                     \
  }                                                                         \
  static int fuzzBody_##name(const uint8_t* data, size_t size)
#else
#include <gtest/gtest.h>

namespace corvex::fuzz {
// Notes that the input being replayed reached the target's code.
void reached();
// Feeds every file of fuzz/corpus/<name>/ to body; fails when the corpus is
// missing or empty, or when no input of it reached the target's code.
void replayCorpus(const char* name, int (*body)(const uint8_t*, size_t));
}  // namespace corvex::fuzz

#define FUZZ_TARGET(name)                                                   \
  static int fuzzBody_##name(const uint8_t* data, size_t size);             \
  TEST(FuzzCorpus, name) { corvex::fuzz::replayCorpus(#name, fuzzBody_##name); } \
  static int fuzzBody_##name(const uint8_t* data, size_t size)
#endif
