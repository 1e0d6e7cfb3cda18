// Sounds played through the real OpenAL library, whose wave backend writes
// what it mixed to a file (selected through ALSOFT_CONF by the CTest
// registration; skipped elsewhere). The backend writes in real time and
// completes the file's header only when the device closes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/audioTestUtil.h"

using namespace corvex::test;

namespace {

// The two channels of a 16-bit stereo WAV, as any WAV writer lays it out
// (the backend writes the extensible format, which Python's wave refuses).
struct Played {
  U32 rate = 0;
  std::vector<F32> left, right;

  static Played read(const std::string& bytes) {
    Played p;
    size_t pos = 12;
    U16 channels = 0, bits = 0;
    while (pos + 8 <= bytes.size()) {
      U32 size;
      memcpy(&size, bytes.data() + pos + 4, 4);
      std::string id = bytes.substr(pos, 4);
      const char* body = bytes.data() + pos + 8;
      if (id == "fmt ") {
        memcpy(&channels, body + 2, 2);
        memcpy(&p.rate, body + 4, 4);
        memcpy(&bits, body + 14, 2);
      } else if (id == "data" && channels == 2 && bits == 16) {
        size = U32(std::min<size_t>(size, bytes.size() - pos - 8));
        for (U32 i = 0; i + 4 <= size; i += 4) {
          S16 l, r;
          memcpy(&l, body + i, 2);
          memcpy(&r, body + i + 2, 2);
          p.left.push_back(l / 32768.0f);
          p.right.push_back(r / 32768.0f);
        }
      }
      pos += 8 + size + (size & 1);
    }
    return p;
  }
  // Loudness in dB of full scale over [from, to) seconds; -200 for silence.
  static F32 db(const std::vector<F32>& ch, F32 from, F32 to, U32 rate) {
    size_t a = size_t(from * rate), b = std::min(ch.size(), size_t(to * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(ch[i]) * ch[i];
    if (b <= a || sum == 0) return -200;
    return F32(10 * std::log10(sum / double(b - a)));
  }
  // Seconds from the first to the last sample above the threshold.
  F32 soundingSeconds(F32 threshold) const {
    size_t first = SIZE_MAX, last = 0;
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) {
        first = std::min(first, i);
        last = i;
      }
    return first == SIZE_MAX ? 0 : F32(last - first + 1) / rate;
  }
  size_t firstSounding(F32 threshold) const {
    for (size_t i = 0; i < left.size(); ++i)
      if (std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold) return i;
    return SIZE_MAX;
  }
};

class AudioWave : public testing::Test {
 protected:
  void SetUp() override {
    const char* out = getenv("CORVEX_WAVE_OUTPUT");
    if (!out || !getenv("ALSOFT_CONF")) GTEST_SKIP() << "runs under its CTest registration with the wave backend";
    mOutput = out;
    Con::init();
    if (!ResourceManager) {
      ResManager::create();
      mOwnResources = true;
    }
    mDir = makeTempDir("audiowave");
    // Half a second of a 1 kHz tone at half of full scale.
    writeFile(mDir + "/tone.wav", toneWav(22050, 44100, 1, 16, 1000, 0.5));
  }
  void TearDown() override {
    OpenALShutdownDriver();
    if (mOwnResources) ResManager::destroy();
    if (!mDir.empty()) removeTree(mDir);
  }
  // Opens the device, runs `body`, closes it and reads what was written.
  template <class F>
  Played session(F body) {
    EXPECT_TRUE(OpenALInit());
    body();
    OpenALShutdownDriver();
    return Played::read(readFile(mOutput));
  }
  AudioHandle playTone(const SoundDescription& d, const Matrix4F* transform = nullptr) {
    AudioHandle h = alxCreateSource(&d, (mDir + "/tone.wav").c_str(), transform);
    EXPECT_NE(h, 0u);
    return alxPlayHandle(h);
  }
  static void wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  std::string mOutput, mDir;
  bool mOwnResources = false;
};

TEST_F(AudioWave, AToneSoundsForItsLengthAtItsLevel) {
  Played p = session([&] {
    playTone(description(1.0f));
    wait(900);
  });
  ASSERT_EQ(p.rate, 44100u);
  EXPECT_NEAR(p.soundingSeconds(0.01f), 0.5f, 0.03f);
  size_t start = p.firstSounding(0.01f);
  ASSERT_NE(start, SIZE_MAX);
  F32 from = F32(start) / p.rate + 0.05f;
  // A sine at half scale is -9 dB RMS; the mixer's pan to both channels of a
  // centred source leaves each at about -17 dB (measured -16.9).
  F32 left = Played::db(p.left, from, from + 0.3f, p.rate), right = Played::db(p.right, from, from + 0.3f, p.rate);
  EXPECT_NEAR(left, right, 0.5f);
  EXPECT_NEAR(left, -16.9f, 1.5f);
}

TEST_F(AudioWave, StoppedSoundsFallSilent) {
  Played p = session([&] {
    AudioHandle h = playTone(description(1.0f, true));
    wait(400);
    alxStop(h);
    wait(400);
  });
  size_t start = p.firstSounding(0.01f);
  ASSERT_NE(start, SIZE_MAX);
  F32 end = F32(p.left.size()) / p.rate;
  EXPECT_LT(Played::db(p.left, end - 0.2f, end, p.rate), -90.0f);
  EXPECT_LT(Played::db(p.right, end - 0.2f, end, p.rate), -90.0f);
  EXPECT_GT(p.soundingSeconds(0.01f), 0.3f) << "it looped while it played";
}

TEST_F(AudioWave, ASourceOnTheRightIsHeardOnTheRight) {
  Played p = session([&] {
    SoundDescription d = description(1.0f, false, true);
    d.mReferenceDistance = 10;
    Matrix4F t = at(5, 0, 0);
    playTone(d, &t);
    wait(800);
  });
  size_t start = p.firstSounding(0.01f);
  ASSERT_NE(start, SIZE_MAX);
  F32 from = F32(start) / p.rate + 0.05f;
  EXPECT_LT(Played::db(p.left, from, from + 0.3f, p.rate), -60.0f);
  EXPECT_GT(Played::db(p.right, from, from + 0.3f, p.rate), -12.0f);
}

TEST_F(AudioWave, HalfTheLinearVolumeIsEighteenDecibelsDown) {
  auto level = [&](F32 volume) {
    Played p = session([&] {
      playTone(description(volume));
      wait(800);
    });
    size_t start = p.firstSounding(0.001f);
    F32 from = start == SIZE_MAX ? 0 : F32(start) / p.rate + 0.05f;
    return Played::db(p.left, from, from + 0.3f, p.rate);
  };
  F32 full = level(1.0f), half = level(0.5f);
  EXPECT_NEAR(full - half, 18.2f, 0.5f) << full << " " << half;
}

}  // namespace
