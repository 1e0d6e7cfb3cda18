// Loads one picture file through the engine's readers and prints the time of
// the decode alone, in milliseconds (best of N). Used by bench/run-bitmap-bench.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "qgl/gBitmap.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bitmap_bench FILE [REPEAT]\n");
    return 2;
  }
  const int repeat = argc > 2 ? std::atoi(argv[2]) : 1;
  _StringTable::create();
  Con::init();
  FILE* f = std::fopen(argv[1], "rb");
  if (!f) return 1;
  std::vector<U8> bytes;
  U8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  // The reader is chosen by the path alone: ".png" in lower case anywhere in it selects PNG,
  // everything else goes to the JPEG reader.
  const bool png = std::strstr(argv[1], ".png") != nullptr;

  double best = 1e30;
  // A repeat of 0, a negative one or text that isn't a number still gives one decode.
  for (int i = 0; i < (repeat > 0 ? repeat : 1); ++i) {
    // Stream and bitmap are new in each round and made before the clock starts, so a decode reads
    // from the first byte and their set-up isn't timed.
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    GBitmap bitmap;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = png ? bitmap.readPNG(stream) : bitmap.readJPEG(stream);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!ok) return 1;
    if (ms < best) best = ms;
  }
  std::printf("%.3f\n", best);
  Con::shutdown();
  return 0;
}
