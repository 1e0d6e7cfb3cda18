// The three stream kinds on the recording OpenAL, which keeps buffer queues
// as the real library does (a buffer without data cannot be queued, a
// queued buffer cannot be deleted).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "audio/audioStreamSource.h"
#include "audio/audioTestUtil.h"
#include "audio/openAL.h"
#include "testUtil.h"

using namespace corvex::test;

namespace audioStreamKindsTest {

// sox and oggenc make the Ogg files; without them those cases skip.
bool haveOggTools() {
  // -1 means not asked yet; the shell commands run once and later calls reuse the answer.
  static int have = -1;
  if (have < 0) have = runCommand("command -v sox >/dev/null && command -v oggenc >/dev/null") == 0;
  return have == 1;
}

// Gives each test a source number and a baseline buffer count. Tests build a file, open a stream
// on it without starting it, call initStream, and then move playback on by hand with
// mFake->process before updateBuffers. Comparing the buffer count with the baseline at the end
// shows whether the stream deleted what it generated.
class AudioStreamKinds : public AudioFixture {
 protected:
  void SetUp() override {
    AudioFixture::SetUp();
    // The base SetUp may have failed fatally, and the lines below need a working driver with at
    // least one slot.
    if (HasFatalFailure()) return;
    mBaseBuffers = mFake->bufferCount();
    // A source nothing else uses.
    mSource = alxGetStateView().slots.back().source;
  }
  // A mono 16-bit Ogg file of `samples` samples at 22050 Hz.
  std::string makeOgg(const std::string& name, U32 samples, int channels = 1) {
    std::string wav = file(name + ".src.wav"), ogg = file(name);
    writeFile(wav, toneWav(samples, 22050, U16(channels), 16, 440));
    EXPECT_EQ(runCommand("oggenc -Q -o '" + ogg + "' '" + wav + "'"), 0);
    return ogg;
  }
  std::string makeWav(const std::string& name, const std::string& bytes) {
    writeFile(file(name), bytes);
    return file(name);
  }
  template <class T>
  std::unique_ptr<T> open(const std::string& path, bool looping = false) {
    auto stream = std::make_unique<T>(path.c_str());
    // Source and looping flag are set before the caller runs initStream, which already queues
    // buffers on the source.
    stream->mSource = mSource;
    stream->mDescription.mIsLooping = looping;
    return stream;
  }
  // The bytes of the buffer the source would play next.
  int queued() const { return mFake->queued(mSource); }

  int mBaseBuffers = 0;
  ALuint mSource = 0;
};

TEST_F(AudioStreamKinds, TheFactoryChoosesByTheEndOfTheName) {
  struct Case {
    const char* name;
    const char* kind;
  };
  // Endings match in any case but need their dot, so "ogg" alone yields nothing, and only the last
  // ending counts, as in "x.ogg.txt". The mixed kind is chosen by its whole name.
  const Case cases[] = {{"music/THEME.OGG", "vorbis"}, {"a.ogg", "vorbis"},   {"loop.Wav", "wav"},
                        {"OGGMIXEDSTREAM", "mixed"},   {"oggMixedStream", "mixed"}, {"a.mp3", nullptr},
                        {"ogg", nullptr},              {"", nullptr},         {"x.ogg.txt", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AudioStreamSource> s(createStreamSource(c.name));
    const char* kind = !s                                               ? nullptr
                       : dynamic_cast<VorbisStreamSource*>(s.get())    ? "vorbis"
                       : dynamic_cast<WavStreamSource*>(s.get())       ? "wav"
                       : dynamic_cast<OggMixedStreamSource*>(s.get()) ? "mixed"
                                                                        : "other";
    // EXPECT_STREQ takes two null pointers as equal, which is how the names without a stream kind
    // pass.
    EXPECT_STREQ(kind, c.kind);
    if (s) {
      EXPECT_STRCASEEQ(s->mFilename, c.name);
      EXPECT_FALSE(s->bReady);
      EXPECT_EQ(s->mPitch, 1.0f);
    }
  }
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers) << "nothing is opened by the factory";
}

TEST_F(AudioStreamKinds, AShortVorbisFileFillsOneBufferAndEndsAtOnce) {
  CORVEX_NEEDS_TOOL(haveOggTools(), "needs sox and oggenc");
  // 10000 mono samples of 2 bytes make 20000 bytes, less than one piece of 32768, so one of the 16
  // generated buffers is filled and the other 15 must stay off the queue.
  auto s = open<VorbisStreamSource>(makeOgg("short.ogg", 10000));  // 20000 bytes
  ASSERT_TRUE(s->initStream());
  EXPECT_TRUE(s->isEndOfData());
  EXPECT_EQ(s->getTotalBytes(), 20000u);
  EXPECT_EQ(queued(), 1) << "only filled buffers are queued";
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers + 16);
  EXPECT_EQ(mFake->sourceI(mSource, AL_LOOPING), AL_FALSE);
  EXPECT_NEAR(s->GetTotalTime(), 10000.0f / 22050.0f, 1e-3f);
  s->freeStream();
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, ALoopingVorbisStreamSeeksBackAndGoesOnFilling) {
  CORVEX_NEEDS_TOOL(haveOggTools(), "needs sox and oggenc");
  // 80000 bytes split into 32768 + 32768 + 14464, so the first fill reaches the end of the file
  // with three buffers queued.
  auto s = open<VorbisStreamSource>(makeOgg("three.ogg", 40000), true);  // 80000 bytes: three pieces
  ASSERT_TRUE(s->initStream());
  EXPECT_EQ(queued(), 3);
  EXPECT_TRUE(s->isEndOfData());
  alSourcePlay(mSource);
  // Two buffers are played and handed back. The refill has to seek to the start to find data for
  // them, which clears the end-of-data state.
  mFake->process(mSource, 2);
  ASSERT_TRUE(s->updateBuffers());
  EXPECT_EQ(queued(), 3) << "refilled from the start";
  EXPECT_FALSE(s->isEndOfData());
  // Two full pieces were read since the seek: 80000 - 65536 leaves 14464 bytes.
  EXPECT_EQ(s->getBytesLeft(), 80000u - 2 * 32768u);
  EXPECT_EQ(mFake->state(mSource), AL_PLAYING);
  s->freeStream();
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, AWavStreamWalksItsChunks) {
  // An 18-byte "fmt " and a LIST chunk before the data: only the samples play.
  std::string plain = toneWav(1000, 8000, 1, 16);
  // toneWav writes a plain 44-byte header, so the samples start at offset 44 and the 16-byte
  // format body at offset 20.
  std::string pcm = plain.substr(44);
  std::string out = "RIFF";
  std::string body = "WAVEfmt ";
  // 18 bytes are the usual 16 plus a 2-byte extension size, written as 0 below. A reader that
  // assumes 16 would look for the next chunk two bytes early.
  putLE(body, 18, 4);
  body += plain.substr(20, 16);
  putLE(body, 0, 2);
  body += "LIST";
  // An odd chunk size: the pad byte that follows is not counted in the 9, and a reader that does
  // not skip it misses the "data" chunk.
  putLE(body, 9, 4);
  body += "INFOjunk!";
  body += '\0';  // pad byte
  body += "data";
  putLE(body, U32(pcm.size()), 4);
  body += pcm;
  // The RIFF size counts everything after the size field, so it can be written only once the body
  // is complete.
  putLE(out, U32(body.size()), 4);
  auto s = open<WavStreamSource>(makeWav("list.wav", out + body));
  ASSERT_TRUE(s->initStream());
  EXPECT_EQ(s->getTotalBytes(), pcm.size());
  auto data = mFake->calls("alBufferData");
  ASSERT_EQ(data.size(), 1u);
  EXPECT_NE(data[0].find(" 4353 2000 8000"), std::string::npos) << data[0];  // MONO16, 2000 bytes
  EXPECT_TRUE(s->isEndOfData());
  s->freeStream();
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, AWavStreamOfExactlyOnePieceEndsAtOnce) {
  // 16384 samples of 2 bytes are exactly 32768. The stream must see the end right after the full
  // piece, without another read that returns nothing.
  auto s = open<WavStreamSource>(makeWav("piece.wav", toneWav(16384, 8000, 1, 16)));
  ASSERT_TRUE(s->initStream());
  EXPECT_EQ(queued(), 1);
  EXPECT_TRUE(s->isEndOfData());
  EXPECT_EQ(s->GetElapsedTime(), -1.0f);
  EXPECT_EQ(s->GetTotalTime(), -1.0f);

  // A data chunk that claims more than the file holds ends where the file does.
  std::string cut = toneWav(40000, 8000, 1, 16).substr(0, 44 + 3 * 16384 + 1);
  auto t = open<WavStreamSource>(makeWav("cut.wav", cut));
  ASSERT_TRUE(t->initStream());
  // The header claims 80000 bytes, but 3 * 16384 + 1 = 49153 remain. The odd byte is half a sample
  // and is dropped, which leaves 49152 bytes: one full piece and one of 16384.
  EXPECT_EQ(t->getTotalBytes(), 3u * 16384u);
  EXPECT_EQ(queued(), 2);
  EXPECT_TRUE(t->isEndOfData());
}

TEST_F(AudioStreamKinds, DamagedOrUnsupportedFilesDoNotStream) {
  std::string tooShort = toneWav(1000, 8000, 1, 16);
  // 30 bytes end in the middle of the format chunk, whose body runs from offset 20 to 36.
  std::string cut = tooShort.substr(0, 30);
  std::string eightBitStereo24 = toneWav(100, 8000, 2, 16);
  eightBitStereo24[34] = 24;  // bits per sample
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case wavs[] = {{"cut.wav", cut}, {"bits24.wav", eightBitStereo24},
                       {"text.wav", "just some text, no sound"}};
  for (const Case& c : wavs) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that back() is the message of this file and not of the one
    // before.
    ConsoleCapture capture;
    auto s = open<WavStreamSource>(makeWav(c.name, c.bytes));
    EXPECT_FALSE(s->initStream());
    ASSERT_FALSE(capture.entries().empty());
    EXPECT_NE(capture.entries().back().text.find("for streaming"), std::string::npos);
    // freeStream must also work after an initStream that failed.
    s->freeStream();
    EXPECT_EQ(queued(), 0);
  }
  {
    ConsoleCapture capture;
    auto s = open<VorbisStreamSource>(makeWav("fake.ogg", "OggS but not really a vorbis stream at all"));
    EXPECT_FALSE(s->initStream());
    ASSERT_FALSE(capture.entries().empty());
    EXPECT_EQ(capture.entries().back().level, 2);
    EXPECT_NE(capture.entries().back().text.find("Could not open '"), std::string::npos);
  }
  if (haveOggTools()) {
    ConsoleCapture capture;
    // A valid Ogg file this time: it opens, and is then turned down for its three channels.
    auto s = open<VorbisStreamSource>(makeOgg("three.ogg", 1000, 3));
    EXPECT_FALSE(s->initStream());
    ASSERT_FALSE(capture.entries().empty());
    EXPECT_NE(capture.entries().back().text.find("; 3 channels at 22050 Hz are not supported"), std::string::npos)
        << capture.entries().back().text;
  }
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
  // Through the source manager: no sound at all.
  SoundDescription d = description(1.0f);
  d.mIsStreaming = true;
  // The same damaged file as above, now through the manager, which must answer 0 and leave no
  // buffers behind.
  EXPECT_EQ(alxCreateSource(&d, file("fake.ogg").c_str()), 0u);
  EXPECT_EQ(alxCreateSource(&d, file("missing.wav").c_str()), 0u);
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, AStreamThatRanDryIsRefilledAndRestartedThenPlaysOut) {
  // 40 pieces of 32768 bytes.
  auto s = open<WavStreamSource>(makeWav("long.wav", toneWav(40 * 16384, 8000, 1, 16)));
  // A start fills all 16 buffers and leaves 24 of the 40 pieces unread.
  ASSERT_TRUE(s->initStream());
  EXPECT_EQ(queued(), 16);
  alSourcePlay(mSource);
  mFake->process(mSource, 16);  // ran dry before the update came
  ASSERT_EQ(mFake->state(mSource), AL_STOPPED);
  // A stopped source alone does not mean the stream is over; there is still data to read.
  EXPECT_FALSE(s->hasPlayedOut());
  mFake->clearLog();
  // Refilling is not enough here: OpenAL does not resume a stopped source when buffers are queued,
  // so the update must also play it again.
  ASSERT_TRUE(s->updateBuffers());
  EXPECT_EQ(queued(), 16);
  EXPECT_EQ(mFake->state(mSource), AL_PLAYING);
  auto log = mFake->log();
  auto play = std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("alSourcePlay", 0) == 0; });
  auto lastQueue = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) {
    return l.rfind("alSourceQueueBuffers", 0) == 0;
  });
  ASSERT_NE(play, log.end());
  // base() of a reverse iterator points one past the element found, hence the + 1 on the other
  // side. With the last queue call at index 5 and the play at 6, this compares 6 with 7.
  EXPECT_LT(std::distance(log.begin(), lastQueue.base()), std::distance(log.begin(), play) + 1)
      << "refilled before it plays again";

  // The rest: 24 more pieces, then the end.
  for (int round = 0; round < 4 && !s->isEndOfData(); ++round) {
    mFake->process(mSource, 16);
    ASSERT_TRUE(s->updateBuffers());
  }
  EXPECT_TRUE(s->isEndOfData());
  EXPECT_FALSE(s->hasPlayedOut()) << "still playing its last pieces";
  mFake->process(mSource, 16);
  // With no data left the update still succeeds, but it only takes back the played buffers and
  // must not restart the source.
  ASSERT_TRUE(s->updateBuffers());
  EXPECT_EQ(queued(), 0);
  EXPECT_EQ(mFake->state(mSource), AL_STOPPED);
  EXPECT_TRUE(s->hasPlayedOut());
  s->freeStream();
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, AStreamPlayedOutIsStoppedAndLeavesNoBuffer) {
  SoundDescription d = description(1.0f);
  d.mIsStreaming = true;
  // 8000 samples are 16000 bytes, so the whole sound fits in one buffer.
  AudioHandle h = alxCreateSource(&d, makeWav("one.wav", toneWav(8000, 8000, 1, 16)).c_str());
  ASSERT_NE(h, 0u);
  alxPlayHandle(h);
  ALuint source = sourceOf(h);
  mFake->process(source, 16);
  alxUpdate();  // the source ran dry on its last piece
  // The stream may need a second update before it is gone; only the state after both is checked.
  alxUpdate();
  EXPECT_EQ(sourceOf(h), 0u);
  EXPECT_TRUE(alxGetStateView().streaming.empty());
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

TEST_F(AudioStreamKinds, ACulledStreamFreesItsBuffersAndReopensItsFileOnRestart) {
  SoundDescription d = description(0.5f);
  d.mIsStreaming = true;
  AudioHandle h = alxCreateSource(&d, makeWav("long.wav", toneWav(20 * 16384, 8000, 1, 16)).c_str());
  ASSERT_NE(h, 0u);
  alxPlayHandle(h);
  std::vector<AudioHandle> shots;
  // Plays one-shots until no slot is free. The snapshot is taken anew each turn because each play
  // changes the slots.
  for (;;) {
    bool free = false;
    for (const auto& slot : alxGetStateView().slots) free |= slot.handle == 0;
    if (!free) break;
    shots.push_back(play(description(0.9f)));
  }
  mFake->clearLog();
  // All sources are taken, and the stream at 0.5 is quieter than the shots at 0.9, so it is the
  // one that gives way.
  AudioHandle loud = play(description(1.0f));
  ASSERT_NE(loud, 0u);
  ASSERT_EQ(sourceOf(h), 0u);
  // Buffers of the stream plus the one buffer of tone.wav.
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers + 1) << "the stream's buffers were deleted";

  // Frees one source for the waiting stream; the log is cleared next so that only the calls of its
  // return are counted.
  alxStop(shots[3]);
  mFake->clearLog();
  advance(600);
  alxUpdate();
  ALuint source = sourceOf(h);
  ASSERT_NE(source, 0u) << "came back";
  EXPECT_EQ(mFake->calls("alGenBuffers 16").size(), 1u) << "opened again";
  // The file holds 20 pieces, so a stream opened from the start fills all 16 buffers again.
  EXPECT_EQ(mFake->queued(source), 16);
  EXPECT_EQ(mFake->state(source), AL_PLAYING);
  alxStopAll();
  // The buffer of tone.wav outlives the sounds that used it.
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers + 1);
}

TEST_F(AudioStreamKinds, TheMixedPoolHandsOutBuffersAndCountsTime) {
  auto s = open<OggMixedStreamSource>("oggMixedStream");
  ASSERT_TRUE(s->initStream());
  // The pool generates its 128 buffers at the start but queues none; the caller fills and queues
  // them.
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers + 128);
  EXPECT_EQ(s->GetTotalTime(), 1.0f);
  EXPECT_TRUE(s->updateBuffers());
  EXPECT_FALSE(s->hasPlayedOut());
  // An empty buffer's length is unknown: it counts as no time.
  std::vector<U8> half(2000);  // an eighth of a second of 8 kHz 16-bit mono
  for (int i = 0; i < 128; ++i) {
    ALuint b = s->GetAvailableBuffer();
    ASSERT_NE(b, 0u);
    // Data goes in before QueueBuffer, since a buffer without data cannot be queued.
    alBufferData(b, AL_FORMAT_MONO16, half.data(), ALsizei(half.size()), 8000);
    ASSERT_TRUE(s->QueueBuffer(b));
  }
  EXPECT_EQ(s->GetAvailableBuffer(), 0u) << "all in use, none played";
  alSourcePlay(mSource);
  EXPECT_TRUE(s->isPlaying());
  mFake->process(mSource, 2);
  EXPECT_NE(s->GetAvailableBuffer(), 0u);
  // Two buffers have played but only one has been asked for again, and the time is that of one:
  // 2000 bytes / (2 * 8000) = 0.125 seconds.
  EXPECT_NEAR(s->GetElapsedTime(), 0.125f, 1e-6f);
  // Destroyed without freeStream, to show that the destructor alone deletes the buffers.
  s.reset();  // the destructor frees a ready pool
  EXPECT_EQ(mFake->bufferCount(), mBaseBuffers);
}

}  // namespace audioStreamKindsTest
