// Streaming sounds in the source manager, with a stream kind of the tests.
#include <gtest/gtest.h>

#include "audio/audioTestUtil.h"
#include "audio/testStream.h"

using namespace corvex::test;

namespace {

// Follows streaming sounds through the source manager: start, refill, playing out, culling and
// return. The stream kind of the tests reads no audio; its static counters show how often the
// manager started, refilled and freed a stream, and its flags make a start fail or a stream report
// that it has played out. Most tests create and play a stream, change the fake library or those
// flags, and then call alxUpdate, where the manager reacts. The culling tests first fill the other
// sources, so that a louder newcomer pushes out the quiet stream.
class AudioStreams : public AudioFixture {
 protected:
  AudioHandle createStream(F32 volume, bool looping = false) {
    SoundDescription d = description(volume, looping);
    d.mIsStreaming = true;
    return alxCreateSource(&d, "music.stream");
  }
  // Fills every other source with one-shots at `volume`.
  std::vector<AudioHandle> fill(F32 volume) {
    std::vector<AudioHandle> shots;
    while (true) {
      // Taken anew on each turn, since the play below changes which slots are free.
      auto view = alxGetStateView();
      bool free = false;
      for (const auto& slot : view.slots) free |= slot.handle == 0;
      if (!free) break;
      shots.push_back(play(description(volume)));
    }
    return shots;
  }
  TestStreamScope mStreams;
};

TEST_F(AudioStreams, AStreamStartsAtCreationAndIsRefilledWhilePlaying) {
  AudioHandle h = createStream(0.8f);
  ASSERT_NE(h, 0u);
  EXPECT_TRUE(h & Audio::StreamingBit);
  EXPECT_EQ(TestStream::inits, 1);
  ALuint s = sourceOf(h);
  ASSERT_NE(s, 0u);
  // The -1 is the answer for a value that was never set, so this shows that the manager attached
  // no single buffer.
  EXPECT_EQ(mFake->sourceI(s, AL_BUFFER, -1), -1) << "a stream queues its own buffers";
  EXPECT_EQ(mFake->sourceI(s, AL_SOURCE_RELATIVE), AL_TRUE);
  EXPECT_EQ(alxGetStreamPosition(h), 1.5f);
  EXPECT_EQ(alxGetStreamDuration(h), 3.0f);
  // Without the streaming bit the handle is not treated as a stream, and the answer is -1.
  EXPECT_EQ(alxGetStreamPosition(h & ~Audio::StreamingBit), -1.0f);

  alxUpdate();
  EXPECT_EQ(sourceOf(h), s) << "a loading stream keeps its source";
  EXPECT_EQ(TestStream::updates, 0) << "not refilled before it plays";
  EXPECT_EQ(alxPlayHandle(h), h);
  EXPECT_EQ(mFake->state(s), AL_PLAYING);
  alxUpdate();
  EXPECT_EQ(TestStream::updates, 1);
}

TEST_F(AudioStreams, AStreamThatCannotStartIsNoSound) {
  TestStream::failInit = true;
  // Both forms are tried because a looping sound also gets a looping record, which must not be
  // left behind.
  for (bool looping : {false, true}) {
    EXPECT_EQ(createStream(0.8f, looping), 0u);
    auto view = alxGetStateView();
    EXPECT_TRUE(view.streaming.empty());
    EXPECT_TRUE(view.looping.empty());
    for (const auto& slot : view.slots) EXPECT_EQ(slot.handle, 0u);
  }
  EXPECT_EQ(TestStream::live, 0);
  SoundDescription d = description(0.8f);
  d.mIsStreaming = true;
  EXPECT_EQ(alxCreateSource(&d, "music.unknown"), 0u) << "no kind reads it";
}

TEST_F(AudioStreams, APlayingStreamKeepsItsSourceUntilItSaysItIsDone) {
  AudioHandle h = createStream(0.8f);
  alxPlayHandle(h);
  ALuint s = sourceOf(h);
  // The fake source stops, as it does when refills come late. For a one-shot that would be the
  // end; for a stream only its own word counts.
  mFake->finish(s);  // ran dry for a moment
  alxUpdate();
  EXPECT_EQ(sourceOf(h), s) << "the source is the stream's while it lives";
  EXPECT_EQ(alxGetStateView().streaming.size(), 1u);

  ASSERT_NE(TestStream::last, nullptr);
  TestStream::last->playedOut = true;
  alxUpdate();
  EXPECT_EQ(sourceOf(h), 0u);
  EXPECT_TRUE(alxGetStateView().streaming.empty());
  EXPECT_EQ(TestStream::live, 0);
}

TEST_F(AudioStreams, ALoopingStreamIsNotStoppedWhenItSaysItPlayedOut) {
  AudioHandle h = createStream(0.8f, true);
  alxPlayHandle(h);
  // For a looping stream the same flag must not end the sound.
  TestStream::last->playedOut = true;
  alxUpdate();
  EXPECT_NE(sourceOf(h), 0u);
}

TEST_F(AudioStreams, ACulledStreamComesBackInTheSourceItFrees) {
  AudioHandle h = createStream(0.5f);
  alxPlayHandle(h);
  std::vector<AudioHandle> shots = fill(0.9f);
  AudioHandle loud = play(description(1.0f));
  ASSERT_NE(loud, 0u);
  ASSERT_EQ(sourceOf(h), 0u);
  // Losing the source frees the stream, but its handle stays listed as culled so that it can
  // return.
  EXPECT_EQ(TestStream::frees, 1);
  EXPECT_EQ(alxGetStateView().streamingCulled.size(), 1u);
  EXPECT_EQ(alxGetSourcei(h, AL_LOOPING), AL_FALSE) << "without a source it answers its own setting";

  // One one-shot becomes cheaper than the stream.
  alxSourcef(shots[4], AL_GAIN_LINEAR, 0.2f);
  // Noted before the update, because afterwards the shot has no slot to ask for.
  S32 freed = slotOf(shots[4]);
  advance(500);
  alxUpdate();
  EXPECT_EQ(slotOf(h), freed);
  EXPECT_EQ(sourceOf(shots[4]), 0u);
  // One start at creation and one at the return.
  EXPECT_EQ(TestStream::inits, 2) << "started again in its new source";
  EXPECT_EQ(mFake->state(sourceOf(h)), AL_PLAYING);
}

TEST_F(AudioStreams, ARestartThatFailsStopsTheStream) {
  AudioHandle h = createStream(0.5f);
  alxPlayHandle(h);
  std::vector<AudioHandle> shots = fill(0.9f);
  play(description(1.0f));
  mFake->finish(sourceOf(shots[0]));
  // Set only now, so that the first start succeeds and just the restart fails. The stream must
  // then be gone altogether and not go back to waiting.
  TestStream::failInit = true;
  advance(600);
  alxUpdate();
  EXPECT_EQ(sourceOf(h), 0u);
  EXPECT_TRUE(alxGetStateView().streaming.empty());
  EXPECT_EQ(TestStream::live, 0);
}

TEST_F(AudioStreams, ALoopingStreamComesBackWithoutItsBufferlessRecord) {
  AudioHandle h = createStream(0.5f, true);
  ASSERT_TRUE(h & Audio::LoopingBit);
  alxPlayHandle(h);
  fill(0.9f);
  AudioHandle loud = play(description(1.0f));
  ASSERT_EQ(sourceOf(h), 0u);
  // Ends the newcomer, so that a source is free for the stream at the next update.
  mFake->finish(sourceOf(loud));
  advance(600);
  alxUpdate();
  EXPECT_NE(sourceOf(h), 0u);
  auto view = alxGetStateView();
  EXPECT_TRUE(view.looping.empty()) << "its record had no buffer to play";
  EXPECT_EQ(view.streaming.size(), 1u);
  // The source must not loop by itself: it would repeat its queued buffers, while the stream is
  // the one that goes back to the start of its data.
  EXPECT_EQ(alxGetSourcei(h, AL_LOOPING), 0) << "streams keep looping off on the source";
  alxStop(h);
  EXPECT_EQ(TestStream::live, 0);
}

}  // namespace
