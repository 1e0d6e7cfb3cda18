/*
 * Replays stored inputs through a fuzz target's body as a GoogleTest check when CORVEX_FUZZ_ENGINE
 * is not defined. The body signals through reached(), and the test fails if no input did so.
 */
#ifndef CORVEX_FUZZ_ENGINE
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzzTarget.h"

namespace corvex::fuzz {

namespace {
bool gReplayInputReached = false;
}  // namespace

void reached() { gReplayInputReached = true; }

void replayCorpus(const char* name, int (*body)(const uint8_t*, size_t)) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(CORVEX_FUZZ_CORPUS) / name;
  // On failure this returns from the function, before directory_iterator could throw on a missing
  // folder.
  ASSERT_TRUE(fs::is_directory(dir)) << "no corpus at " << dir;
  size_t count = 0, reachedCount = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().string());
    gReplayInputReached = false;
    // An empty file gives size 0 and perhaps a null pointer, so bodies must check size before
    // reading data[0].
    body(bytes.data(), bytes.size());
    // Adds 0 or 1: an input that calls reached() in both of a target's passes still counts once.
    reachedCount += gReplayInputReached;
    ++count;
  }
  EXPECT_GT(count, 0u) << "empty corpus " << dir;
  EXPECT_GT(reachedCount, 0u) << "fuzz target " << name << ": none of the " << count << " inputs in " << dir
                              << " reached the code the target is named for (the target's "
                                 "corvex::fuzz::reached() was never called)";
}

}  // namespace corvex::fuzz
#endif
