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
#include "audio/wavePlayed.h"

using namespace corvex::test;

namespace {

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
