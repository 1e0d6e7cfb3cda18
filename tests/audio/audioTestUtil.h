#pragma once
// Shared pieces of the audio tests: sound files written on the spot, and a
// source manager opened on the recording OpenAL with an injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "audio/audio.h"
#include "audio/fakeAL.h"
#include "console/consoleTestUtil.h"
#include "core/resManager.h"
#include "math/mMatrix.h"
#include "platform/testClock.h"
#include "testUtil.h"

namespace corvex::test {

inline void putLE(std::string& out, U32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

// A PCM WAV of a sine tone.
inline std::string toneWav(U32 frames, U32 rate = 8000, U16 channels = 1, U16 bits = 16, double hz = 440,
                           double amplitude = 0.5) {
  std::string pcm;
  for (U32 i = 0; i < frames; ++i) {
    double v = amplitude * std::sin(2 * M_PI * hz * i / rate);
    for (U16 c = 0; c < channels; ++c) {
      if (bits == 8)
        putLE(pcm, U32(U8(128 + std::lround(v * 127))), 1);
      else
        putLE(pcm, U32(U16(S16(std::lround(v * 32767)))), 2);
    }
  }
  std::string out = "RIFF";
  putLE(out, U32(36 + pcm.size()), 4);
  out += "WAVEfmt ";
  putLE(out, 16, 4);
  putLE(out, 1, 2);
  putLE(out, channels, 2);
  putLE(out, rate, 4);
  putLE(out, rate * channels * bits / 8, 4);
  putLE(out, channels * bits / 8, 2);
  putLE(out, bits, 2);
  out += "data";
  putLE(out, U32(pcm.size()), 4);
  return out + pcm;
}

// A transform at a position with no rotation.
inline Matrix4F at(F32 x, F32 y, F32 z) {
  Matrix4F m(true);
  m.m[3] = x;
  m.m[7] = y;
  m.m[11] = z;
  return m;
}

inline SoundDescription description(F32 volume, bool looping = false, bool is3D = false, S32 type = 0) {
  SoundDescription d;
  d.mVolume = volume;
  d.mIsLooping = looping;
  d.mIs3D = is3D;
  d.mType = type;
  return d;
}

// A source manager open on the recording OpenAL, a resource manager on a
// temporary folder holding "tone.wav", and a clock that moves when told.
class AudioFixture : public testing::Test {
 protected:
  void SetUp() override {
    mFake = std::make_unique<FakeAL>(fakePath());
    mClock = std::make_unique<ScopedTestClock>();
    mClock->clock.advanceMs(100000);
    Con::init();
    if (!ResourceManager) {
      ResManager::create();
      mOwnResources = true;
    }
    mDir = std::filesystem::canonical(makeTempDir("audio")).string();
    writeFile(file("tone.wav"), toneWav(8000));
    ASSERT_TRUE(OpenALInit());
    mFake->clearLog();
  }
  void TearDown() override {
    OpenALShutdownDriver();
    if (mOwnResources) ResManager::destroy();
    removeTree(mDir);
    mClock.reset();
    mFake.reset();
  }
  virtual const char* fakePath() const { return CORVEX_FAKEAL; }

  std::string file(const std::string& name) const { return mDir + "/" + name; }
  AudioHandle create(const SoundDescription& d, const Matrix4F* transform = nullptr) {
    return alxCreateSource(&d, file("tone.wav").c_str(), transform);
  }
  AudioHandle play(const SoundDescription& d, const Matrix4F* transform = nullptr) {
    AudioHandle h = create(d, transform);
    return h ? alxPlayHandle(h) : h;
  }
  // The OpenAL source that holds the sound, 0 for none.
  static ALuint sourceOf(AudioHandle h) {
    for (const auto& slot : alxGetStateView().slots)
      if (slot.handle && (slot.handle & Audio::HandleMask) == (h & Audio::HandleMask)) return slot.source;
    return 0;
  }
  static S32 slotOf(AudioHandle h) {
    auto view = alxGetStateView();
    for (size_t i = 0; i < view.slots.size(); ++i)
      if (view.slots[i].handle && (view.slots[i].handle & Audio::HandleMask) == (h & Audio::HandleMask))
        return S32(i);
    return -1;
  }
  void advance(U32 ms) { mClock->clock.advanceMs(ms); }

  std::unique_ptr<FakeAL> mFake;
  std::unique_ptr<ScopedTestClock> mClock;
  std::string mDir;
  bool mOwnResources = false;
};

}  // namespace corvex::test
