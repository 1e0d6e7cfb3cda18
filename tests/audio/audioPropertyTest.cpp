// Random create, play, stop, move, channel-volume, finish and update steps
// over about twenty sounds, streams among them, with the manager's rules
// checked after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "audio/audioTestUtil.h"
#include "audio/testStream.h"

using namespace corvex::test;

namespace {

// Drives the audio manager with seeded random steps and checks its rules after each one. A step
// picks an operation and a handle, clears the fake library's call log, acts, drops ended sounds
// from mLive and then compares a snapshot of the manager with mLive and the count of live test
// streams. Creation is also checked against a snapshot taken just before it, and stops and moves
// against the call log. Handles are compared under Audio::HandleMask, because the other bits hold
// flags such as InactiveBit and not identity.
bool same(AudioHandle a, AudioHandle b) { return (a & Audio::HandleMask) == (b & Audio::HandleMask); }

bool listed(const std::vector<AudioHandle>& list, AudioHandle h) {
  return std::any_of(list.begin(), list.end(), [&](AudioHandle x) { return same(x, h); });
}

// The source a log line of a source call names, 0 for other calls.
ALuint sourceOfCall(const std::string& line) {
  // The trailing space is part of each prefix: it keeps "alSourcef " from matching an "alSourcefv"
  // line, and it puts the source number right after the prefix for stoul, which stops at the first
  // character that is no digit.
  static const char* perSource[] = {"alSourcei ", "alSourcef ", "alSourcefv ", "alSource3f ", "alGetSourcei ",
                                    "alGetSourcef ", "alGetSourcefv ", "alSourcePlay ", "alSourceStop ",
                                    "alSourcePause ", "alSourceRewind "};
  for (const char* p : perSource)
    if (line.rfind(p, 0) == 0) return ALuint(std::stoul(line.substr(strlen(p))));
  return 0;
}

class AudioProperties : public AudioFixture {
 protected:
  struct Sound {
    AudioHandle handle;
    bool looping, streaming;
    bool played = false;  // an unplayed sound may be forgotten at an update
  };

  void checkInvariants(const std::string& step) {
    auto view = alxGetStateView();
    std::vector<AudioHandle> inSlots;
    for (const auto& slot : view.slots) {
      if (!slot.handle) continue;
      ASSERT_FALSE(listed(inSlots, slot.handle)) << step << ": a handle in two slots";
      inSlots.push_back(slot.handle);
      // Looping streams are left out here: a stream may hold a slot without a looping record.
      if ((slot.handle & Audio::LoopingBit) && !(slot.handle & Audio::StreamingBit)) {
        ASSERT_TRUE(listed(view.looping, slot.handle)) << step << ": a looping sound without its record";
      }
      if (slot.handle & Audio::StreamingBit) {
        ASSERT_TRUE(listed(view.streaming, slot.handle)) << step << ": a stream's slot without its stream";
      }
    }
    for (AudioHandle h : view.looping) {
      bool waiting = listed(view.loopingCulled, h) || listed(view.loopingInactive, h);
      // ASSERT_NE on two bools is an exclusive or: it fails when the handle is both waiting and in
      // a slot, and also when it is neither.
      ASSERT_NE(waiting, listed(inSlots, h)) << step << ": a record is in a slot or waiting, never both or none";
      if (waiting) {
        ASSERT_TRUE(h & Audio::InactiveBit) << step;
      }
    }
    for (AudioHandle h : view.streaming) {
      bool waiting = listed(view.streamingCulled, h) || listed(view.streamingInactive, h);
      ASSERT_NE(waiting, listed(inSlots, h)) << step << ": a stream is in a slot or waiting";
    }
    for (const auto& [handle, sound] : mLive) {
      // Only a looping sound that has been played must still have its record. One-shots and
      // streams may end by themselves, and an unplayed sound may be dropped.
      if (sound.looping && !sound.streaming && sound.played) {
        ASSERT_TRUE(listed(view.looping, handle)) << step << ": a looping sound vanished before its stop";
      }
    }
    // Counts stream objects against listed streams, so a stream that was dropped from the lists
    // but not destroyed shows up here.
    ASSERT_EQ(TestStream::live, S32(view.streaming.size())) << step;
  }

  void run(U32 seed, int steps) {
    // All choices come from this one generator, so the seed in a failure message is enough to
    // repeat the run with the same standard library.
    std::mt19937 rng(seed);
    auto uniform = [&](F32 a, F32 b) { return std::uniform_real_distribution<F32>(a, b)(rng); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    std::vector<AudioHandle> handles;  // every handle ever given, live or not
    for (int i = 0; i < steps; ++i) {
      int op = std::uniform_int_distribution<int>(0, 7)(rng);
      // Stopped and ended handles stay in the list on purpose: the manager must also cope with
      // calls on sounds that are gone.
      AudioHandle h = handles.empty() ? 0 : handles[std::uniform_int_distribution<size_t>(0, handles.size() - 1)(rng)];
      std::string step = "seed " + std::to_string(seed) + " step " + std::to_string(i) + " op " + std::to_string(op);
      // Read before the step, because after alxStop the handle no longer leads to the source it
      // held.
      ALuint heldBefore = sourceOf(h);
      mFake->clearLog();
      switch (op) {
        case 0:
        case 1: {  // create, and mostly play
          if (mLive.size() >= 20) break;
          SoundDescription d = description(uniform(0.02f, 1.0f), chance(0.4), chance(0.4), int(rng() % 3));
          d.mIsStreaming = chance(0.2);
          // Positions run from -80 to 80, so some sounds start beyond this distance and others
          // within it.
          d.mMaxDistance = 60;
          Matrix4F t = at(uniform(-80, 80), 0, 0);
          // Brings the scores up to date before the snapshot; checkCull compares those scores with
          // the choice the creation makes.
          alxUpdateScores(true);
          auto before = alxGetStateView();
          AudioHandle n = alxCreateSource(&d, d.mIsStreaming ? "x.stream" : file("tone.wav").c_str(), &t);
          if (!n) break;
          checkCull(before, n, step);
          handles.push_back(n);
          mLive[n & Audio::HandleMask] = {n, d.mIsLooping, d.mIsStreaming};
          if (chance(0.8) && alxPlayHandle(n)) mLive[n & Audio::HandleMask].played = true;
          break;
        }
        case 2:
          // The count test comes before operator[], which would otherwise add an entry for a
          // handle that has already left mLive.
          if (h && alxPlayHandle(h) && mLive.count(h & Audio::HandleMask)) mLive[h & Audio::HandleMask].played = true;
          break;
        case 3:
          if (!h) break;
          alxStop(h);
          mLive.erase(h & Audio::HandleMask);
          checkOnlyTouched(heldBefore, step);
          break;
        case 4:
          if (!h) break;
          alxSource3f(h, AL_POSITION, uniform(-80, 80), 0, 0);
          checkOnlyTouched(heldBefore, step);
          break;
        case 5:
          alxSetChannelVolume(int(rng() % 3), chance(0.2) ? 0.0f : uniform(0.0f, 1.0f));
          break;
        case 6: {  // a source plays to its end, or a stream runs out
          auto view = alxGetStateView();
          if (!view.slots.empty()) mFake->finish(view.slots[rng() % view.slots.size()].source);
          if (TestStream::last && chance(0.3)) TestStream::last->playedOut = true;
          break;
        }
        case 7:
          advance(U32(rng() % 700));
          alxUpdate();
          break;
      }
      // Takes ended sounds out of mLive; otherwise they would go on counting towards the limit of
      // 20 and creation would stop.
      dropForgotten();
      checkInvariants(step);
      // A failed ASSERT returns only from checkInvariants, so the loop has to ask for it and end
      // here.
      if (HasFatalFailure()) return;
    }
  }

  // A culled slot was the lowest scorer, and below the newcomer.
  void checkCull(const AudioStateView& before, AudioHandle created, const std::string& step) {
    auto after = alxGetStateView();
    for (size_t i = 0; i < after.slots.size(); ++i) {
      // A cull happened only if the newcomer sits in a slot that was occupied before; a slot that
      // was free proves nothing about scores.
      if (!same(after.slots[i].handle, created) || !before.slots[i].handle) continue;
      F32 lowest = before.slots[i].score;
      for (size_t j = 0; j < before.slots.size(); ++j) {
        EXPECT_GE(before.slots[j].score, lowest) << step;
        // With scores 0.5, 0.2, 0.2 the slot at index 1 must go: had index 2 gone, the equal score
        // at index 1 would fail this check.
        if (j < i) {
          EXPECT_GT(before.slots[j].score, lowest) << step << ": the first of equal scores goes";
        }
      }
      EXPECT_LT(lowest, after.slots[i].score) << step << ": culled a sound no quieter than the newcomer";
    }
  }

  // Setting a sound's parameters touches no source but its own.
  void checkOnlyTouched(ALuint held, const std::string& step) {
    for (const std::string& line : mFake->log()) {
      ALuint s = sourceOfCall(line);
      if (s) {
        // When the handle had no source, held is 0 and any call that names a source fails.
        EXPECT_EQ(s, held) << step << ": " << line;
      }
    }
  }

  // One-shots and streams end by themselves; they leave the live set then.
  void dropForgotten() {
    for (auto it = mLive.begin(); it != mLive.end();) {
      // Looping sounds that are not streams stay in mLive, so that checkInvariants notices if the
      // manager loses one.
      if (!it->second.looping || it->second.streaming) {
        if (!alxIsPlayingOrPending(it->second.handle)) {
          it = mLive.erase(it);
          continue;
        }
      }
      ++it;
    }
  }

  std::map<AudioHandle, Sound> mLive;
  TestStreamScope mStreams;
};

TEST_F(AudioProperties, RandomStepsKeepEveryRule) {
  for (U32 seed = 1; seed <= 12; ++seed) {
    run(seed, 400);
    if (HasFatalFailure()) return;
    // The next seed starts with no sounds and no expectations left over from this one.
    alxStopAll();
    mLive.clear();
    EXPECT_EQ(TestStream::live, 0);
  }
}

TEST_F(AudioProperties, RandomStepsOnFewSourcesKeepEveryRule) {
  // The driver is restarted so that it comes up with the limit of four sources. With up to 20 live
  // sounds, culling and waiting then happen far more often than in the test above.
  OpenALShutdownDriver();
  mFake->setMaxSources(4);
  ASSERT_TRUE(OpenALInit());
  for (U32 seed = 100; seed < 106; ++seed) {
    run(seed, 400);
    if (HasFatalFailure()) return;
    alxStopAll();
    mLive.clear();
  }
}

}  // namespace
