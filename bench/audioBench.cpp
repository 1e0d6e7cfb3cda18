// Audio figures for bench/run-audio-bench.
//   audio_bench ogg FILE N      decodes FILE N times with the engine's Ogg
//                               reader; prints the best processor seconds into
//                               a fresh buffer each time and into one reused
//   audio_bench sources N F     N looping 3-D sounds on the OpenAL device the
//                               configuration gives; each of F frames moves
//                               every sound and runs one update; prints the
//                               mean processor milliseconds of a frame
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "audio/soundReaders.h"
#include "console/console.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "math/mMatrix.h"

namespace {

double cpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::string readAll(const char* path) {
  std::string out;
  if (FILE* f = fopen(path, "rb")) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
  }
  return out;
}

// Decodes into a new DecodedSound and into a kept one in turn. The kept one is empty in the first
// round and has to grow as well; taking the minimum lets later rounds, which find its buffer
// already there, decide the figure. An unreadable or empty file gives 1.
int benchOgg(const char* path, int repeat) {
  std::string bytes = readAll(path);
  if (bytes.empty()) return 1;
  double fresh = 1e9, reused = 1e9;
  DecodedSound kept;
  std::string error;
  for (int i = 0; i < repeat; ++i) {
    {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      DecodedSound sound;
      double t = cpuSeconds();
      if (!readOggData(stream, sound, error)) return 1;
      fresh = std::min(fresh, cpuSeconds() - t);
    }
    // A new stream for every decode, so that reading begins at the first byte again.
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    double t = cpuSeconds();
    if (!readOggData(stream, kept, error)) return 1;
    reused = std::min(reused, cpuSeconds() - t);
  }
  printf("%zu %.4f %.4f\n", kept.data.size(), fresh, reused);
  return 0;
}

// Writes the lowest byte first, as WAV files need on any machine: 16036 in four bytes becomes A4
// 3E 00 00.
void putLE(std::string& out, U32 v, int n) {
  for (int i = 0; i < n; ++i) out += char((v >> (8 * i)) & 0xFF);
}

int benchSources(int count, int frames) {
  const char* dir = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
  std::string file = std::string(dir) + "/audio_bench_loop.wav";
  std::string wav = "RIFF";
  // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
  // data chunk's header make 36, plus the samples. At 8000 mono samples of 2 bytes a second, 16000
  // bytes last one second.
  putLE(wav, 36 + 16000, 4);
  wav += "WAVEfmt ";
  putLE(wav, 16, 4);
  putLE(wav, 1, 2);
  putLE(wav, 1, 2);
  putLE(wav, 8000, 4);
  putLE(wav, 16000, 4);
  putLE(wav, 2, 2);
  putLE(wav, 16, 2);
  wav += "data";
  putLE(wav, 16000, 4);
  wav += std::string(16000, '\x10');
  if (FILE* f = fopen(file.c_str(), "wb")) {
    fwrite(wav.data(), 1, wav.size(), f);
    fclose(f);
  }
  _StringTable::create();
  Con::init();
  ResManager::create();
  if (!OpenALInit()) {
    fprintf(stderr, "no OpenAL device\n");
    return 1;
  }
  std::mt19937 rng(7);
  std::uniform_real_distribution<F32> coord(-60.0f, 60.0f);
  SoundDescription d;
  d.mIsLooping = true;
  d.mIs3D = true;
  d.mReferenceDistance = 5;
  d.mMaxDistance = 50;
  std::vector<AudioHandle> handles;
  for (int i = 0; i < count; ++i) {
    Matrix4F t(true);
    t.m[3] = coord(rng);
    t.m[7] = coord(rng);
    AudioHandle h = alxCreateSource(&d, file.c_str(), &t);
    // Sounds that couldn't be created are left out, so the count printed at the end may be lower
    // than the one asked for.
    if (h) handles.push_back(alxPlayHandle(h));
  }
  std::vector<Point3F> pos(handles.size());
  for (auto& p : pos) p.set(coord(rng), coord(rng), 0);
  double total = 0;
  for (int f = 0; f < frames; ++f) {
    // The new positions are worked out before the clock is read, so the frame's time covers
    // handing them to OpenAL and the update.
    for (auto& p : pos) p.x += 0.1f;
    double t = cpuSeconds();
    for (size_t i = 0; i < handles.size(); ++i) alxSource3f(handles[i], AL_POSITION, pos[i].x, pos[i].y, pos[i].z);
    alxUpdate();
    total += cpuSeconds() - t;
  }
  printf("%zu %.4f\n", handles.size(), total * 1000.0 / frames);
  OpenALShutdownDriver();
  ResManager::destroy();
  // The temporary file goes last, after the sounds and the resource manager that may use it have
  // been shut down.
  remove(file.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both modes take exactly three arguments; anything else prints the usage and returns 2.
  if (argc == 4 && std::string(argv[1]) == "ogg") return benchOgg(argv[2], atoi(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "sources") return benchSources(atoi(argv[2]), atoi(argv[3]));
  fprintf(stderr, "usage: audio_bench ogg FILE N | audio_bench sources N FRAMES\n");
  return 2;
}
