// Zip and bit-stream speed. Reading a deflated entry is set beside Info-ZIP's
// `unzip -p` on the same archive (goal: no slower than 1.1 times); encrypted
// entries of 10, 20 and 40 KiB are read line by line (goal: time linear in
// the size); bit streams report how many megabits they write and read per
// second.
//
//   build/zip_bench          (optimised build; needs zip and unzip)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/bitStream.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/zip/zipArchive.h"

namespace {

namespace fs = std::filesystem;

struct Archive {
  std::string dir, path;
  size_t size = 0;
};

// A 32 MiB entry of mixed text and noise, deflated by zip -6.
const Archive& archive() {
  static Archive a = [] {
    Archive made;
    made.dir = (fs::temp_directory_path() / ("zipbench-" + std::to_string(getpid()))).string();
    fs::create_directories(made.dir);
    std::mt19937 rng(1);
    std::string data;
    while (data.size() < (32u << 20)) {
      data += "kart " + std::to_string(rng() % 100000) + " lap time " + std::to_string(rng() % 1000) + "\n";
      if (rng() % 8 == 0)
        for (int i = 0; i < 64; ++i) data += char(rng());
    }
    std::ofstream(made.dir + "/entry.bin", std::ios::binary) << data;
    made.size = data.size();
    made.path = made.dir + "/bench.zip";
    std::string cmd = "cd '" + made.dir + "' && zip -q -6 bench.zip entry.bin";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "zip failed\n");
    return made;
  }();
  return a;
}

void BM_EngineReadDeflatedEntry(benchmark::State& state) {
  const Archive& a = archive();
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    Zip::ZipArchive zip;
    zip.openArchive(a.path.c_str());
    Stream* s = zip.openFile("entry.bin");
    size_t left = s->getStreamSize();
    while (left) {
      U32 n = U32(std::min(left, buffer.size()));
      s->read(n, buffer.data());
      left -= n;
    }
    zip.closeFile(s);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size));
}

void BM_UnzipP(benchmark::State& state) {
  const Archive& a = archive();
  std::string cmd = "unzip -p '" + a.path + "' entry.bin > /dev/null";
  for (auto _ : state) std::system(cmd.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size));
}

constexpr int kValues = 1 << 16;
constexpr int kWidths[] = {1, 3, 5, 8, 13, 16, 20, 32};

S64 totalBits() {
  S64 bits = 0;
  for (int i = 0; i < kValues; ++i) bits += kWidths[i % 8];
  return bits;
}

void BM_BitStreamWriteInts(benchmark::State& state) {
  std::vector<U8> buffer(kValues * 4 + 16);
  for (auto _ : state) {
    BitStream s(buffer.data(), S32(buffer.size()));
    for (int i = 0; i < kValues; ++i) s.writeInt(i * 2654435761u, kWidths[i % 8]);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["Mbit/s"] = benchmark::Counter(double(totalBits()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_BitStreamReadInts(benchmark::State& state) {
  std::vector<U8> buffer(kValues * 4 + 16);
  BitStream w(buffer.data(), S32(buffer.size()));
  for (int i = 0; i < kValues; ++i) w.writeInt(i * 2654435761u, kWidths[i % 8]);
  for (auto _ : state) {
    BitStream s(buffer.data(), S32(buffer.size()));
    U32 sum = 0;
    for (int i = 0; i < kValues; ++i) sum += U32(s.readInt(kWidths[i % 8]));
    benchmark::DoNotOptimize(sum);
  }
  state.counters["Mbit/s"] = benchmark::Counter(double(totalBits()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

// Unaligned byte blocks, as packets carry them after a few flags.
void BM_BitStreamUnalignedBytes(benchmark::State& state) {
  std::vector<U8> buffer(1 << 20), block(1000, 0x5A);
  for (auto _ : state) {
    BitStream s(buffer.data(), S32(buffer.size()));
    s.writeFlag(true);
    while (s.getPosition() + block.size() + 1 < buffer.size()) s.write(U32(block.size()), block.data());
    s.setPosition(0);
    s.readFlag();
    while (s.getPosition() + block.size() + 1 < buffer.size()) s.read(U32(block.size()), block.data());
  }
  state.counters["Mbit/s"] = benchmark::Counter(2.0 * 8.0 * double(buffer.size()) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_BitStreamStrings(benchmark::State& state) {
  const char* texts[] = {"hello world", "player joined the race", "lap 3 of 5", "Skidlark Game", "kart_07"};
  std::vector<U8> buffer(1 << 16);
  S64 bits = 0;
  for (auto _ : state) {
    BitStream s(buffer.data(), S32(buffer.size()));
    char prev[256] = {};
    s.setStringBuffer(prev);
    for (int i = 0; i < 2000; ++i) s.writeString(texts[i % 5]);
    bits += s.getBitPosition();
    s.setPosition(0);
    char back[256], prevR[256] = {};
    s.setStringBuffer(prevR);
    for (int i = 0; i < 2000; ++i) s.readString(back);
  }
  state.counters["Mbit/s"] = benchmark::Counter(double(bits) / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_EngineReadDeflatedEntry)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnzipP)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BitStreamWriteInts);
BENCHMARK(BM_BitStreamReadInts);
BENCHMARK(BM_BitStreamUnalignedBytes);
BENCHMARK(BM_BitStreamStrings);

// Encrypted entries of 10, 20 and 40 KiB of text read line by line, stored
// and deflated (zip -P, the engine's default password), in alternating
// rounds: every round reads each of the six once, in turn. The time per KiB
// of the 40 KiB entry over that of the 10 KiB one is 1 when reading is
// linear in the entry's size (4 when it grows with its square), and stored
// over deflated compares two entries of the same text read the same way.
struct LinesRow {
  double msPerKiB[3][2] = {};  // [size][stored, deflated], median of the rounds
};

double readLines(Zip::ZipArchive& zip, const char* name) {
  auto start = std::chrono::steady_clock::now();
  Stream* s = zip.openFile(name);
  U8 line[256];
  U32 lines = 0;
  if (s) {
    while (s->getStatus() == Stream::Ok && lines < 1000000) {
      s->readLine(line, sizeof line);
      ++lines;
    }
    zip.closeFile(s);
  }
  benchmark::DoNotOptimize(lines);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

LinesRow encryptedLines(int rounds) {
  const std::string dir = archive().dir;
  const int sizes[3] = {10, 20, 40};
  std::string files;
  for (int kib : sizes) {
    std::string text;
    for (int i = 0; text.size() < size_t(kib) * 1024; ++i) text += "lap " + std::to_string(i) + " of the encrypted race\n";
    text.resize(size_t(kib) * 1024);
    std::ofstream(dir + "/t" + std::to_string(kib) + ".txt", std::ios::binary) << text;
    files += " t" + std::to_string(kib) + ".txt";
  }
  std::string cmd = "cd '" + dir + "' && rm -f crypt0.zip crypt6.zip && zip -q -0 -P plovkirt crypt0.zip" + files +
                    " && zip -q -6 -P plovkirt crypt6.zip" + files;
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "zip failed\n");
  Zip::ZipArchive stored, deflated;
  stored.openArchive((dir + "/crypt0.zip").c_str());
  deflated.openArchive((dir + "/crypt6.zip").c_str());
  std::vector<double> times[3][2];
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "t%d.txt", sizes[k]);
      times[k][0].push_back(readLines(stored, name) / sizes[k]);
      times[k][1].push_back(readLines(deflated, name) / sizes[k]);
    }
  }
  LinesRow row;
  for (int k = 0; k < 3; ++k)
    for (int m = 0; m < 2; ++m) {
      std::vector<double>& t = times[k][m];
      std::sort(t.begin(), t.end());
      row.msPerKiB[k][m] = t[t.size() / 2];
    }
  return row;
}

// Keeps each benchmark's time per iteration for the ratio line.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  _StringTable::create();
  Con::init();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto engine = reporter.times.find("BM_EngineReadDeflatedEntry/min_time:2.000");
  auto unzip = reporter.times.find("BM_UnzipP/min_time:2.000");
  if (engine != reporter.times.end() && unzip != reporter.times.end())
    std::printf("\ndeflated entry read, engine / unzip -p: %.2f (goal: at most 1.10)\n", engine->second / unzip->second);
  const LinesRow row = encryptedLines(15);
  std::printf("\nencrypted entries read line by line, ms per KiB (median of 15 alternating rounds):\n");
  const char* labels[3] = {"10 KiB", "20 KiB", "40 KiB"};
  for (int k = 0; k < 3; ++k)
    std::printf("  %s: stored %.4f, deflated %.4f, stored / deflated %.2f\n", labels[k], row.msPerKiB[k][0],
                row.msPerKiB[k][1], row.msPerKiB[k][0] / row.msPerKiB[k][1]);
  std::printf("  per KiB, 40 KiB / 10 KiB: stored %.2f, deflated %.2f (linear: 1; quadratic: 4)\n",
              row.msPerKiB[2][0] / row.msPerKiB[0][0], row.msPerKiB[2][1] / row.msPerKiB[0][1]);
  fs::remove_all(archive().dir);
  return 0;
}
