// The source manager and its update, on the recording OpenAL with an
// injected clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/audioBuffer.h"
#include "audio/audioTestUtil.h"
#include "audio/openAL.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// These tests run with the driver already open on mFake, the recording OpenAL. The AudioInit tests
// use plain TEST because they open and close the driver themselves.
class AudioManager : public AudioFixture {};

// The table is not a straight line: linear 0.5 gives gain 0.123, and it takes linear 0.9140625 to
// reach gain 0.5. Input outside 0 to 1 is clamped. NaN needs its own rule, since comparisons with
// it are false and a plain clamp could let it through to the table index.
TEST(AudioGain, MappingFollowsTheTableAndNeverIndexesWithANaN) {
  const struct {
    F32 linear, gain;
  } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.123f}, {0.9140625f, 0.5f},
               {0.999f, 0.99f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_EQ(Audio::linearToGain(c.linear), c.gain) << c.linear;
  EXPECT_EQ(Audio::linearToGain(std::numeric_limits<F32>::quiet_NaN()), 0.0f);
  EXPECT_EQ(Audio::gainToLinear(0.5f), 0.9140625f);
  EXPECT_EQ(Audio::gainToLinear(std::numeric_limits<F32>::quiet_NaN()), 0.0f);
  EXPECT_EQ(Audio::gainToLinear(2.0f), 1.0f);
}

TEST(AudioInit, OpensWhatTheDeviceGives) {
  // Sixteen slots is the ceiling: a device with 40 sources gives 16, one with 5 gives 5. A device
  // with no sources counts as a failed open, just like no device.
  const struct {
    int maxSources;
    bool device;
    bool opens;
    size_t slots;
  } cases[] = {{16, true, true, 16}, {40, true, true, 16}, {5, true, true, 5}, {0, true, false, 0},
               {16, false, false, 0}};
  for (const auto& c : cases) {
    FakeAL fake;
    fake.setMaxSources(c.maxSources);
    fake.setDevice(c.device);
    EXPECT_EQ(OpenALInit(), c.opens) << c.maxSources;
    EXPECT_EQ(alxIsOpen(), c.opens);
    EXPECT_EQ(alxGetStateView().slots.size(), c.slots);
    // This also runs for the rows where the open failed, so shutdown has to cope with nothing
    // being open.
    OpenALShutdownDriver();
    EXPECT_FALSE(fake.hasContext());
    EXPECT_EQ(fake.sourceCount(), 0);
  }
}

TEST(AudioInit, WithoutTheLibraryNothingOpensAndNothingIsCreated) {
  Platform::setLibraryOverride("OpenAl32.dll", "/no/such/libopenal.so");
  EXPECT_FALSE(OpenALInit());
  // With no library loaded, these calls must answer from the manager alone: handle 0, value 0, and
  // an update that simply returns.
  SoundDescription d = description(1.0f);
  EXPECT_EQ(alxCreateSource(&d, "tone.wav"), 0u);
  EXPECT_EQ(alxGetSourcef(1, AL_GAIN), 0.0f);
  alxUpdate();
  OpenALShutdownDriver();
  // The override would outlast this test, so it is cleared for the tests that follow in the same
  // process.
  Platform::setLibraryOverride("OpenAl32.dll", nullptr);
}

TEST_F(AudioManager, OneShotsAtOrBelowTheCullingVolumeAreNotCreated) {
  // The score is volume times channel volume and must be above 0.05, not equal to it: 0.05 * 1.0
  // is refused, 0.06 * 1.0 is created, and 1.0 * 0.04 is refused although the sound itself is
  // loud.
  const struct {
    F32 volume, channel;
    bool created;
  } cases[] = {{0.04f, 1.0f, false}, {0.05f, 1.0f, false}, {0.06f, 1.0f, true}, {1.0f, 0.0f, false},
               {1.0f, 0.04f, false}, {1.0f, 0.5f, true}};
  for (const auto& c : cases) {
    alxSetChannelVolume(0, c.channel);
    EXPECT_EQ(create(description(c.volume)) != 0, c.created) << c.volume << " " << c.channel;
    alxStopAll();
  }
}

TEST_F(AudioManager, ChannelsOutsideTheRangeCreateNothing) {
  // Valid channels are 0 to 31. The smallest S32 is tried as well because it stays negative even
  // when negated.
  for (S32 type : {32, -1, 1000, std::numeric_limits<S32>::min()})
    EXPECT_EQ(create(description(1.0f, false, false, type)), 0u) << type;
  EXPECT_NE(create(description(1.0f, false, false, 31)), 0u);
}

TEST_F(AudioManager, HandlesCountUpAndCarryOnlyTheLoopingAndStreamingBits) {
  AudioHandle a = create(description(1.0f));
  AudioHandle b = create(description(1.0f, true));
  EXPECT_EQ(a & ~Audio::HandleMask, 0u);
  EXPECT_EQ(b, (a + 1) | Audio::LoopingBit);
  // The slot marks a created but unplayed sound with InactiveBit, while the handle given to the
  // caller lacks that bit. Comparing the two therefore has to allow for it.
  EXPECT_EQ(alxGetStateView().slots[0].handle, a | Audio::InactiveBit);
}

TEST_F(AudioManager, SetupSendsTheDescriptionInOrder) {
  SoundDescription d = description(0.5f, false, true);
  d.mConeVector.set(0, 1, 0);
  Matrix4F t = at(1, 2, 3);
  AudioHandle h = create(d, &t);
  ALuint s = sourceOf(h);
  ASSERT_NE(s, 0u);
  std::string src = std::to_string(s);
  // The "alSource" prefix would also match alSourcePlay, so the exact comparison shows that
  // creating a sound does not start it. The expected 0.123 is volume 0.5 after the gain table, 1 2
  // 3 comes from the transform and 0 1 0 from the cone vector.
  Lines setup;
  for (const std::string& line : mFake->log())
    if (line.rfind("alSource", 0) == 0) setup.push_back(line);
  EXPECT_EQ(setup, (Lines{"alSourcei " + src + " 4105 1001", "alSourcef " + src + " 4106 0.123",
                          "alSourcei " + src + " 4103 0", "alSourcef " + src + " 4099 1",
                          "alSourcei " + src + " 4097 360", "alSourcei " + src + " 4098 360",
                          "alSourcef " + src + " 4130 1", "alSourcei " + src + " 514 0",
                          "alSourcefv " + src + " 4100 1 2 3", "alSourcefv " + src + " 4101 0 1 0",
                          "alSourcef " + src + " 4128 1", "alSourcef " + src + " 4131 100"}));
}

TEST_F(AudioManager, WithEverySourceBusyLouderSoundsWinAndLoopsWait) {
  // These fill all sixteen sources with equal scores of 0.5, so a newcomer must score higher to
  // take one.
  for (int i = 0; i < 16; ++i) ASSERT_NE(play(description(0.5f)), 0u);
  mFake->clearLog();
  EXPECT_EQ(play(description(0.4f)), 0u) << "nothing is cheaper";
  EXPECT_TRUE(mFake->calls("alSourceStop").empty());

  // A looping sound too quiet to win a source still gets a handle. It waits in loopingInactive
  // until it is played, then in loopingCulled, from where an update can bring it back.
  AudioHandle loop = create(description(0.3f, true));
  ASSERT_NE(loop, 0u);
  EXPECT_TRUE(loop & Audio::LoopingBit);
  EXPECT_EQ(sourceOf(loop), 0u);
  EXPECT_EQ(alxGetStateView().loopingInactive.size(), 1u);
  EXPECT_EQ(alxPlayHandle(loop), loop);
  EXPECT_EQ(alxGetStateView().loopingCulled.size(), 1u);
  EXPECT_EQ(alxGetSourcei(loop, AL_LOOPING), AL_TRUE);

  AudioHandle louder = play(description(0.6f));
  EXPECT_EQ(slotOf(louder), 0) << "the first of the equal lowest scores is culled";
}

TEST_F(AudioManager, ChannelVolumeZeroStillKeepsALoopingSoundWaiting) {
  alxSetChannelVolume(2, 0.0f);
  // The score is 1.0 * 0.0 = 0, which refuses the one-shot below but not the loop: its channel may
  // be turned up later.
  AudioHandle loop = create(description(1.0f, true, false, 2));
  ASSERT_NE(loop, 0u);
  EXPECT_EQ(sourceOf(loop), 0u);
  EXPECT_EQ(alxGetStateView().loopingInactive.size(), 1u);
  EXPECT_EQ(create(description(1.0f, false, false, 2)), 0u);
}

TEST_F(AudioManager, PlayingTwiceDoesNotRestart) {
  AudioHandle h = create(description(1.0f));
  EXPECT_EQ(alxPlayHandle(h), h);
  // OpenAL restarts a source that is told to play while playing, so the manager must return the
  // handle without calling alSourcePlay again.
  EXPECT_EQ(alxPlayHandle(h), h);
  EXPECT_EQ(mFake->calls("alSourcePlay").size(), 1u);
  EXPECT_TRUE(alxIsPlaying(h));
}

TEST_F(AudioManager, GainsPassThroughTheTableBothWays) {
  AudioHandle h = play(description(1.0f));
  ALuint s = sourceOf(h);
  // AL_GAIN is the value OpenAL receives, AL_GAIN_LINEAR the one before the table. Setting either
  // must be readable as the other: gain 0.5 reads as linear 0.9140625, and linear 0.5 reads as
  // gain 0.123.
  alxSourcef(h, AL_GAIN, 0.5f);
  EXPECT_EQ(alxGetSourcef(h, AL_GAIN_LINEAR), 0.9140625f);
  EXPECT_EQ(mFake->sourceF(s, AL_GAIN), 0.5f);
  alxSourcef(h, AL_GAIN_LINEAR, 0.5f);
  EXPECT_EQ(mFake->sourceF(s, AL_GAIN), 0.123f);
  EXPECT_EQ(alxGetSourcef(h, AL_GAIN), 0.123f);

  // The source is at linear 0.5 by now, so channel volume 0.5 makes 0.25. The product is taken
  // before the table, not after it.
  EXPECT_TRUE(alxSetChannelVolume(0, 0.5f));
  EXPECT_EQ(mFake->sourceF(s, AL_GAIN), Audio::linearToGain(0.25f)) << "playing sources follow their channel";
  // Volumes are clamped to 0 to 1 and NaN becomes 0, and the call still returns true. False is
  // kept for a channel that does not exist.
  EXPECT_TRUE(alxSetChannelVolume(3, 1.5f));
  EXPECT_EQ(alxGetChannelVolume(3), 1.0f);
  EXPECT_TRUE(alxSetChannelVolume(3, std::numeric_limits<F32>::quiet_NaN()));
  EXPECT_EQ(alxGetChannelVolume(3), 0.0f);
  EXPECT_FALSE(alxSetChannelVolume(32, 0.5f));
  EXPECT_FALSE(alxSetChannelVolume(-1, 0.5f));
  EXPECT_EQ(alxGetChannelVolume(32), 0.0f);

  alxListenerf(AL_GAIN_LINEAR, 0.5f);
  EXPECT_EQ(alxGetListenerf(AL_GAIN_LINEAR), 0.5f);
  EXPECT_EQ(alxGetListenerf(AL_GAIN), 0.123f);
}

TEST_F(AudioManager, AWaitingLoopKeepsItsSettings) {
  for (int i = 0; i < 16; ++i) play(description(0.9f));
  AudioHandle loop = create(description(0.3f, true));
  ASSERT_EQ(sourceOf(loop), 0u);
  mFake->clearLog();
  // The loop has no source, so these values go to its record, from which the getters below read
  // them back.
  alxSourcef(loop, AL_PITCH, 1.5f);
  alxSourcef(loop, AL_GAIN, 0.5f);
  alxSource3f(loop, AL_POSITION, 4, 5, 6);
  alxSourcei(loop, AL_CONE_OUTER_ANGLE, 90);
  alxSourcef(loop, AL_CONE_OUTER_GAIN, 0.25f);
  EXPECT_TRUE(mFake->log().empty()) << "no source holds it";
  EXPECT_EQ(alxGetSourcef(loop, AL_PITCH), 1.5f);
  EXPECT_EQ(alxGetSourcef(loop, AL_GAIN_LINEAR), 0.9140625f);
  EXPECT_EQ(alxGetSourcef(loop, AL_CONE_OUTER_GAIN), 0.0f) << "not kept";
  F32 x, y, z;
  alxGetSource3f(loop, AL_POSITION, &x, &y, &z);
  EXPECT_EQ(Point3F(x, y, z), Point3F(4, 5, 6));
  EXPECT_EQ(alxGetSourcei(loop, AL_CONE_OUTER_ANGLE), 90);
  // An unknown handle reads as 0, and a sound that is not a stream has position -1.
  EXPECT_EQ(alxGetSourcef(0x7777, AL_PITCH), 0.0f);
  EXPECT_EQ(alxGetStreamPosition(loop), -1.0f);
}

// One update without any time passing is enough. A created sound that holds a source must be
// played before the next alxUpdate, or its handle is dead, even if it loops.
TEST_F(AudioManager, FinishedAndUnplayedSoundsLoseTheirSourceAtTheUpdate) {
  AudioHandle done = play(description(1.0f));
  AudioHandle unplayed = create(description(1.0f));
  AudioHandle playing = play(description(1.0f));
  AudioHandle unplayedLoop = create(description(1.0f, true));
  mFake->finish(sourceOf(done));
  alxUpdate();
  EXPECT_EQ(alxPlayHandle(unplayedLoop), 0u);
  EXPECT_TRUE(alxGetStateView().looping.empty()) << "its record goes with it";
  EXPECT_EQ(sourceOf(done), 0u);
  EXPECT_EQ(alxPlayHandle(done), 0u);
  EXPECT_FALSE(alxIsPlaying(done));
  EXPECT_EQ(alxPlayHandle(unplayed), 0u);
  EXPECT_TRUE(alxIsPlaying(playing));
}

// Sixteen busy sources scoring 0.5, one looping sound culled by a louder one.
class AudioRestart : public AudioManager {
 protected:
  // The loop takes one source and fifteen shots at 0.9 take the rest, so the last shot, at 1.0,
  // finds none free and takes the source with the lowest score. That is the loop's only if
  // loopDesc scores below the shots, as 0.8 does.
  AudioHandle cullLoop(const SoundDescription& loopDesc, const Matrix4F* transform = nullptr) {
    AudioHandle loop = play(loopDesc, transform);
    for (int i = 0; i < 15; ++i) mShots.push_back(play(description(0.9f)));
    mShots.push_back(play(description(1.0f)));
    EXPECT_EQ(sourceOf(loop), 0u);
    EXPECT_EQ(alxGetStateView().loopingCulled.size(), 1u);
    return loop;
  }
  std::vector<AudioHandle> mShots;
};

TEST_F(AudioRestart, ACulledLoopComesBackHalfASecondLaterWhenASourceIsFree) {
  AudioHandle loop = cullLoop(description(0.8f, true));
  mFake->finish(sourceOf(mShots[3]));
  // The first update frees the finished source but leaves the loop waiting at 400 ms. At exactly
  // 500 ms the second one brings it back.
  advance(400);
  alxUpdate();
  EXPECT_EQ(sourceOf(loop), 0u) << "culled 400 ms ago";
  advance(100);
  alxUpdate();
  ALuint s = sourceOf(loop);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(mFake->state(s), AL_PLAYING);
  // The new source may have served a one-shot before, so the looping flag has to be sent again
  // along with the sound.
  EXPECT_EQ(mFake->sourceI(s, AL_LOOPING), AL_TRUE);
  EXPECT_TRUE(alxGetStateView().loopingCulled.empty());
}

TEST_F(AudioRestart, OnlyScoresAboveATenthComeBack) {
  const struct {
    F32 volume;
    bool back;
  } cases[] = {{0.1f, false}, {0.11f, true}};
  for (const auto& c : cases) {
    // Culled by louder one-shots; then every one-shot finishes.
    AudioHandle loop = play(description(c.volume, true));
    // Fifteen shots fill the free sources and the sixteenth culls the loop.
    for (int i = 0; i < 16; ++i) play(description(1.0f));
    ASSERT_EQ(sourceOf(loop), 0u);
    for (const auto& slot : alxGetStateView().slots) mFake->finish(slot.source);
    // 600 ms is past the half-second wait, so the score alone decides: 0.1 stays out, 0.11
    // returns.
    advance(600);
    alxUpdate();
    EXPECT_EQ(sourceOf(loop) != 0, c.back) << c.volume;
    alxStopAll();
  }
}

TEST_F(AudioRestart, AFarLoopWaitsForTheListener) {
  SoundDescription d = description(1.0f, true, true);
  d.mReferenceDistance = 1;
  d.mMaxDistance = 50;
  Matrix4F t = at(10, 0, 0);
  AudioHandle loop = play(d, &t);
  ASSERT_NE(sourceOf(loop), 0u);
  // The listener is at the origin, so at 80 the loop is past its maximum of 50 and is the one the
  // sixteenth shot culls. The record takes the new position too, which is why the loop returns at
  // 80 and not at 10.
  alxSource3f(loop, AL_POSITION, 80, 0, 0);
  for (int i = 0; i < 16; ++i) play(description(1.0f));
  ASSERT_EQ(sourceOf(loop), 0u);
  for (const auto& slot : alxGetStateView().slots) mFake->finish(slot.source);
  advance(600);
  alxUpdate();
  EXPECT_EQ(sourceOf(loop), 0u) << "beyond its maximum distance it scores 0";
  // The listener is now 5 from the loop. The clock need not advance again, as the wait was already
  // over at the last update.
  alListener3f(AL_POSITION, 75, 0, 0);
  alxUpdate();
  EXPECT_NE(sourceOf(loop), 0u);
  float pos[3];
  ASSERT_TRUE(mFake->sourceV(sourceOf(loop), AL_POSITION, pos));
  EXPECT_EQ(pos[0], 80.0f);
}

TEST_F(AudioManager, DistantSourcesAreMutedAtTheUpdate) {
  SoundDescription d = description(1.0f, false, true);
  d.mMaxDistance = 100;
  const struct {
    F32 x, gain;
  } cases[] = {{101, 0.0f}, {100, 1.0f}, {50, 1.0f}};
  for (const auto& c : cases) {
    // The sound starts at the origin and is moved afterwards, because a one-shot created beyond
    // its maximum distance would score 0 and get no handle.
    Matrix4F t = at(0, 0, 0);
    AudioHandle h = play(d, &t);
    alxSource3f(h, AL_POSITION, c.x, 0, 0);
    alxUpdate();
    // Muting starts strictly beyond the maximum: 100 still has its full gain, 101 has 0.
    EXPECT_EQ(mFake->sourceF(sourceOf(h), AL_GAIN), c.gain) << c.x;
    alxStop(h);
  }
}

TEST_F(AudioManager, StopForgetsTheSoundAndItsSource) {
  AudioHandle loop = play(description(1.0f, true));
  ALuint s = sourceOf(loop);
  alxStop(loop);
  EXPECT_EQ(mFake->state(s), AL_STOPPED);
  // The buffer is detached from the source too, and the loop's record goes back to the free list.
  EXPECT_EQ(mFake->sourceI(s, AL_BUFFER), 0);
  EXPECT_EQ(sourceOf(loop), 0u);
  EXPECT_TRUE(alxGetStateView().looping.empty());
  EXPECT_EQ(alxGetStateView().loopingFree, 1u);
  EXPECT_EQ(alxPlayHandle(loop), 0u);
  // A handle already forgotten and handle 0 have nothing to stop, so both calls need only return.
  alxStop(loop);
  alxStop(0);
}

TEST_F(AudioManager, WaveLengthIsWideEnoughForLongSounds) {
  // Ten seconds of CD stereo: the size times 8000 passes 32 bits.
  writeFile(file("long.wav"), toneWav(441000, 44100, 2, 16));
  Resource<AudioBuffer> buffer = AudioBuffer::find(file("long.wav").c_str());
  ASSERT_TRUE(buffer);
  ALuint name = buffer->getALBuffer();
  ASSERT_NE(name, 0u);
  // 441000 frames of 4 bytes are 1764000 bytes. Times 8000 that is 14112000000, and divided by
  // 44100 * 2 * 16 bits per second it gives 10000 ms.
  EXPECT_EQ(alxGetWaveLen(name), 10000u);
  ConsoleCapture cap;
  EXPECT_EQ(alxGetWaveLen(9999), 0u);
  EXPECT_EQ(cap.lines(), (Lines{"2 alxGetWaveLen: invalid buffer"}));
}

TEST_F(AudioManager, BuffersAreMadeOnceAndForgottenWhenTheDeviceCloses) {
  Resource<AudioBuffer> buffer = AudioBuffer::find(file("tone.wav").c_str());
  ASSERT_TRUE(buffer);
  ALuint name = buffer->getALBuffer();
  ASSERT_NE(name, 0u);
  EXPECT_EQ(buffer->getALBuffer(), name);
  EXPECT_EQ(mFake->calls("alBufferData").size(), 1u) << "read once";
  int format, size, freq;
  ASSERT_TRUE(mFake->bufferInfo(name, format, size, freq));
  EXPECT_EQ(format, AL_FORMAT_MONO16);
  EXPECT_EQ(size, 16000);
  EXPECT_EQ(freq, 8000);

  OpenALShutdownDriver();
  // peekALBuffer reads the stored name without making a buffer, as getALBuffer would do here.
  EXPECT_EQ(buffer->peekALBuffer(), 0u) << "a later device may give the same name to another sound";
  EXPECT_EQ(mFake->bufferCount(), 0);
  ASSERT_TRUE(OpenALInit());
  EXPECT_NE(buffer->getALBuffer(), 0u);
}

TEST_F(AudioManager, FindServesAMissingWavByItsOggTwin) {
  writeFile(file("a.ogg"), "not really ogg");
  writeFile(file("b.wav"), toneWav(10));
  // The fallback goes one way: a missing .wav is served by its .ogg, whatever the case of the
  // extension, but a missing .ogg is not served by a .wav. The content of a.ogg is no Ogg data, so
  // find cannot be decoding it.
  const struct {
    const char* request;
    const char* found;
  } cases[] = {{"a.wav", "a.ogg"}, {"a.WAV", "a.ogg"}, {"a.ogg", "a.ogg"},
               {"b.ogg", nullptr}, {"b.wav", "b.wav"}, {"c.wav", nullptr}};
  for (const auto& c : cases) {
    Resource<AudioBuffer> buffer = AudioBuffer::find(file(c.request).c_str());
    if (!c.found) {
      EXPECT_FALSE(buffer) << c.request;
      continue;
    }
    ASSERT_TRUE(buffer) << c.request;
    std::string name = buffer->getFilename();
    EXPECT_EQ(name.substr(name.size() - 5), c.found) << c.request;
  }
}

// Something else the resource manager holds under a sound's name.
struct NotASound : ResourceInstance {};

TEST_F(AudioManager, AResourceOfAnotherKindIsNoSound) {
  writeFile(file("pic.png"), "png");
  ASSERT_TRUE(ResourceManager->add(file("pic.png").c_str(), new NotASound));
  // The name is found, so the lookup has to check the kind of object before using it as an
  // AudioBuffer.
  EXPECT_FALSE(AudioBuffer::find(file("pic.png").c_str()));
  SoundDescription d = description(1.0f);
  EXPECT_EQ(alxCreateSource(&d, file("pic.png").c_str()), 0u);
}

TEST_F(AudioManager, ADamagedFileIsReportedOnceAndPlaysNothing) {
  // The length 12 is given because the text holds zero bytes, which would otherwise end it early.
  // The header is well formed but no chunks follow it.
  writeFile(file("bad.wav"), std::string("RIFF\x04\0\0\0WAVE", 12));
  SoundDescription d = description(1.0f);
  ConsoleCapture cap;
  EXPECT_EQ(alxCreateSource(&d, file("bad.wav").c_str()), 0u);
  // The failure is remembered: the second attempt returns 0 again without another message.
  EXPECT_EQ(alxCreateSource(&d, file("bad.wav").c_str()), 0u);
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_NE(cap.lines()[0].find("bad.wav"), std::string::npos) << cap.lines()[0];
  EXPECT_EQ(cap.lines()[0].rfind("2 ", 0), 0u);
  EXPECT_EQ(mFake->bufferCount(), 0) << "the half-made buffer is deleted";
}

}  // namespace
