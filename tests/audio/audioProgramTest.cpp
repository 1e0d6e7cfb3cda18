// Sound from scripts: the real skidlark runs a script tree with OpenAL on its
// wave backend, which writes what was mixed to a file that these tests read
// back. The AudioScripts cases run with no window (under their own CTest
// registration, labelled audio); the AudioProgram cases run the example game
// in demo/ on an Xvfb server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/audioTestUtil.h"
#include "audio/wavePlayed.h"
#include "gui/canvas/skidlarkUnderX.h"
#include "testUtil.h"

using namespace corvex::test;

namespace audioProgramTest {

// Makes OpenAL Soft mix into played.wav in `dir` instead of a sound card. The fixed rate and
// stereo layout are what the tests expect when they read the file back.
std::string waveConfig(const std::string& dir, const char* drivers = "wave") {
  return std::string("[general]\ndrivers = ") + drivers +
         "\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = " + dir + "/played.wav\n";
}

// The shell's exit status is 0 only if both tools are found.
bool haveSoundTools() { return runCommand("command -v sox >/dev/null && command -v oggenc >/dev/null") == 0; }

// A test makes its sound files with sh(), calls run() once, then measures mPlayed. The start, gap
// and onset helpers read mPlayed too, so they mean nothing before run() has returned.
class AudioScripts : public testing::Test {
 protected:
  void SetUp() override {
    // Both skips come before the directory is made. TearDown still runs after a skip and then
    // finds mDir empty.
    if (!getenv("CORVEX_AUDIO_SCRIPTS"))
      GTEST_SKIP() << "runs under its CTest registration (real time, real OpenAL)";
    CORVEX_NEEDS_TOOL(haveSoundTools(), "needs sox and oggenc");
    mDir = makeTempDir("audioscripts");
  }
  void TearDown() override {
    if (!mDir.empty()) removeTree(mDir);
  }
  // The assertion returns from this helper only, so after a failed command the test is marked
  // failed but its body carries on.
  void sh(const std::string& command) { ASSERT_EQ(runCommand("cd '" + mDir + "' && " + command), 0) << command; }

  // Runs `body` as the root script, with OpenAL open from its start and
  // closed (completing the file) when the program quits after `seconds`.
  std::string run(const std::string& body, F32 seconds) {
    writeFile(mDir + "/alsoft.conf", waveConfig(mDir));
    char quitAt[32];
    // The script's schedule() counts in milliseconds: 2.0 seconds becomes 2000.
    std::snprintf(quitAt, sizeof quitAt, "%d", int(seconds * 1000));
    // The quit is scheduled after the body has run, so its delay and those scheduled in the body
    // count from nearly the same moment.
    writeFile(mDir + "/main.cs", "function onExit() { OpenALShutdownDriver(); }\n"
                                 "if (!OpenALInitDriver()) echo(\"OpenAL did not open\");\n" +
                                     body + "\nschedule(" + quitAt + ", 0, \"quit\");\n");
    std::string out;
    // HOME and XDG_DATA_HOME point into the temporary directory, which keeps the user's own
    // settings out of the run. The timeout ends a script that fails to quit, and 2>&1 puts error
    // output into `out` for the failure messages.
    mExit = runCommand("cd '" + mDir + "' && timeout 90 env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy CORVEX_BATCH=1 "
                       "HOME='" + mDir + "' XDG_DATA_HOME='" + mDir + "/data' ALSOFT_CONF='" + mDir +
                           "/alsoft.conf' '" CORVEX_SKIDLARK "' main.cs 2>&1",
                       &out);
    // This must wait until the program has exited, because the wave file is complete only after
    // the driver closes.
    mPlayed = Played::read(readFile(mDir + "/played.wav"));
    return out;
  }
  // Every window of 20 ms in [from, to) seconds is louder than `floorDb`.
  bool noGap(F32 from, F32 to, F32 floorDb) const {
    // Checks the left channel only. A remainder shorter than 20 ms is not looked at, and a range
    // shorter than one window passes.
    for (F32 t = from; t + 0.02f <= to; t += 0.02f)
      if (Played::db(mPlayed.left, t, t + 0.02f, mPlayed.rate) < floorDb) return false;
    return true;
  }
  // Starts (seconds) of sounds that follow at least `gap` seconds of silence.
  std::vector<F32> onsets(F32 gap) const {
    std::vector<F32> out;
    const F32 step = 0.005f, length = F32(mPlayed.left.size()) / F32(mPlayed.rate);
    // A time far before zero lets the first sound count as an onset however early it comes.
    F32 lastLoud = -1000.0f;
    for (F32 t = 0.0f; t + step <= length; t += step) {
      // Steps of 5 ms below -50 dB count as silence. With a gap of 0.1, loud steps at 0.20 and
      // 0.25 belong to one sound, while the next loud step at 0.70 starts another.
      if (Played::db(mPlayed.left, t, t + step, mPlayed.rate) < -50.0f) continue;
      if (t - lastLoud > gap) out.push_back(t);
      lastLoud = t;
    }
    return out;
  }
  // Returns -1 if nothing was heard, so a test that measures from here should first assert that
  // the result is not negative.
  F32 start() const {
    size_t first = mPlayed.firstSounding(0.01f);
    return first == SIZE_MAX ? -1.0f : F32(first) / F32(mPlayed.rate);
  }

  std::string mDir;
  int mExit = -1;
  Played mPlayed;
};

TEST_F(AudioScripts, AProfileIsPlayed) {
  sh("sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.5 sine 1000 vol 0.5");
  std::string out = run("new AudioDescription(Plain);\n"
                        "new AudioProfile(Tone) { filename = \"tone.wav\"; description = Plain; };\n"
                        "echo(\"played \", alxPlay(Tone) != 0);",
                        1.0f);
  EXPECT_EQ(mExit, 0) << out;
  EXPECT_NE(out.find("played 1"), std::string::npos) << out;
  ASSERT_EQ(mPlayed.rate, 44100u) << out;
  EXPECT_NEAR(mPlayed.soundingSeconds(0.01f), 0.5f, 0.03f);
  // A sine crosses zero twice per period, so 1000 Hz gives 2000 crossings a second. The window
  // from 0.1 to 0.4 s keeps clear of both ends of the half-second tone.
  EXPECT_NEAR(mPlayed.crossingsPerSecond(start() + 0.1f, start() + 0.4f), 2000.0f, 40.0f);
}

TEST_F(AudioScripts, ALoopingSoundStopsWhenToldAndSilenceFollows) {
  // 0.1 s of 500 Hz is exactly 50 periods, so the end of the tone meets its start without a jump.
  sh("sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.1 sine 500 vol 0.5");
  std::string out = run("new AudioDescription(Looping) { isLooping = true; };\n"
                        "new AudioProfile(Tone) { filename = \"tone.wav\"; description = Looping; };\n"
                        "$h = alxPlay(Tone);\n"
                        "schedule(300, 0, \"alxStop\", $h);",
                        0.9f);
  EXPECT_EQ(mExit, 0) << out;
  EXPECT_NEAR(mPlayed.soundingSeconds(0.01f), 0.3f, 0.06f) << "it looped past its 0.1 s, then stopped";
  // The sound stops at about 0.3 s and the program quits at 0.9 s, so the last 0.3 s lie well
  // after the stop.
  F32 end = F32(mPlayed.left.size()) / F32(mPlayed.rate);
  EXPECT_LT(Played::db(mPlayed.left, end - 0.3f, end, mPlayed.rate), -90.0f);
  EXPECT_LT(Played::db(mPlayed.right, end - 0.3f, end, mPlayed.rate), -90.0f);
}

TEST_F(AudioScripts, AnOggStreamLoopsWithoutSilenceAtTheLoopPoint) {
  sh("sox -n -r 22050 -c 1 -b 16 one.wav synth 1 sine 441 vol 0.5 && oggenc -Q -o one.ogg one.wav");
  std::string out = run("new AudioDescription(Music) { isLooping = true; isStreaming = true; };\n"
                        "new AudioProfile(Song) { filename = \"one.ogg\"; description = Music; };\n"
                        "$h = alxPlay(Song);\n"
                        "echo(\"stream \", $h != 0, \" lasts \", alxGetStreamDuration($h));\n"
                        "schedule(2500, 0, \"alxStop\", $h);",
                        2.9f);
  EXPECT_EQ(mExit, 0) << out;
  EXPECT_NE(out.find("stream 1 lasts 1"), std::string::npos) << out;
  F32 s = start();
  ASSERT_GE(s, 0.0f) << out;
  EXPECT_NEAR(mPlayed.soundingSeconds(0.01f), 2.5f, 0.15f);
  // The file lasts 1 s, so this range contains the loop points near 1 s and 2 s and ends before
  // the stop at 2.5 s.
  EXPECT_TRUE(noGap(s + 0.05f, s + 2.3f, -40.0f)) << "no silence where the file starts again";
}

TEST_F(AudioScripts, AnOggStreamIsPlayedWholeAndThenStops) {
  sh("sox -n -r 22050 -c 1 -b 16 one.wav synth 1 sine 441 vol 0.5 && oggenc -Q -o one.ogg one.wav");
  // The script does not stop the sound, so the stream has to end by itself. check() runs at 1.8 s,
  // about 0.8 s after the last sample.
  std::string out = run("new AudioDescription(Once) { isStreaming = true; };\n"
                        "new AudioProfile(Song) { filename = \"one.ogg\"; description = Once; };\n"
                        "$h = alxPlay(Song);\n"
                        "function check() { echo(\"after it: playing \", alxIsPlaying($h), \" position \","
                        " alxGetStreamPosition($h)); }\n"
                        "schedule(1800, 0, \"check\");",
                        2.0f);
  EXPECT_EQ(mExit, 0) << out;
  EXPECT_NE(out.find("after it: playing 0 position -1"), std::string::npos) << "the manager let it go\n" << out;
  F32 s = start();
  ASSERT_GE(s, 0.0f) << out;
  EXPECT_NEAR(mPlayed.soundingSeconds(0.01f), 1.0f, 0.05f);
  EXPECT_TRUE(noGap(s + 0.02f, s + 0.95f, -40.0f));
}

TEST_F(AudioScripts, AWavStreamWithAChunkBeforeItsDataPlaysAsSoxDecodesIt) {
  // The two channels sweep in opposite directions, so a left channel that received the right one's
  // samples would not match. The raw file is sox's own decoding, used as the reference.
  sh("sox -n -r 44100 -c 2 -b 16 sweep.wav synth 0.5 sine 300-3000 sine 3000-300 vol 0.5 && "
     "sox sweep.wav -t raw -e signed -b 16 -L sweep.raw");
  // sox's file with a LIST chunk put before "data".
  std::string wav = readFile(mDir + "/sweep.wav");
  size_t fmt = wav.find("fmt "), data = wav.find("data");
  ASSERT_NE(fmt, std::string::npos);
  ASSERT_NE(data, std::string::npos);
  U32 fmtSize = 0;
  // A chunk is a four-byte tag, a four-byte size and its content. The size is read from just
  // behind the tag, and the copy below takes 8 + fmtSize bytes to include both.
  std::memcpy(&fmtSize, wav.data() + fmt + 4, 4);
  std::string body = "WAVE" + wav.substr(fmt, 8 + fmtSize) + "LIST";
  putLE(body, 14, 4);
  // "INFO", then one sub-chunk "ISFT" of two bytes; 14 bytes in all.
  body += std::string("INFOISFT\x02\0\0\0x\0", 14);
  body += wav.substr(data);
  std::string file = "RIFF";
  // The RIFF size counts everything after the size field itself. `body` already begins with
  // "WAVE", so its length is that number.
  putLE(file, U32(body.size()), 4);
  writeFile(mDir + "/listed.wav", file + body);

  std::string out = run("new AudioDescription(Streamed) { isStreaming = true; };\n"
                        "new AudioProfile(Sweep) { filename = \"listed.wav\"; description = Streamed; };\n"
                        "echo(\"stream \", alxPlay(Sweep) != 0);",
                        1.0f);
  EXPECT_EQ(mExit, 0) << out;
  EXPECT_NE(out.find("stream 1"), std::string::npos) << out;

  std::string raw = readFile(mDir + "/sweep.raw");
  std::vector<F32> want;
  // A frame is 4 bytes, left sample first, so stepping by 4 and copying 2 picks out the left
  // channel. Dividing by 32768 brings it into the range -1 to 1.
  for (size_t i = 0; i + 4 <= raw.size(); i += 4) {
    S16 l;
    std::memcpy(&l, raw.data() + i, 2);
    want.push_back(l / 32768.0f);
  }
  size_t first = mPlayed.firstSounding(0.001f);
  ASSERT_NE(first, SIZE_MAX) << out;
  // The best alignment near the start, and how closely the two agree there.
  double best = -1;
  // A sweep starts from zero, so the first sample above the threshold can come after the true
  // start, and lags on both sides are tried. The lower limit stops at 0 because size_t would wrap
  // around.
  for (size_t lag = first > 64 ? first - 64 : 0; lag < first + 64; ++lag) {
    double dot = 0, a2 = 0, b2 = 0;
    for (size_t i = 0; i < want.size() && lag + i < mPlayed.left.size(); ++i) {
      dot += double(want[i]) * mPlayed.left[lag + i];
      a2 += double(want[i]) * want[i];
      b2 += double(mPlayed.left[lag + i]) * mPlayed.left[lag + i];
    }
    // This is the correlation divided by the energy of both signals, so a difference in volume
    // does not matter and 1 means the same shape. The check on the energies avoids dividing by
    // zero for silence.
    if (a2 > 0 && b2 > 0) best = std::max(best, dot / std::sqrt(a2 * b2));
  }
  EXPECT_GT(best, 0.995);
  EXPECT_NEAR(mPlayed.soundingSeconds(0.001f), 0.5f, 0.02f);
}

TEST_F(AudioScripts, AProfilePlayedOnTheRightIsHeardOnTheRight) {
  sh("sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.5 sine 1000 vol 0.5");
  // The tone is mono because OpenAL places only mono sounds in space. At x = 5 it is straight to
  // the right of the default listener and within the reference distance of 10.
  std::string out = run("new AudioDescription(Spatial) { is3D = true; referenceDistance = 10; };\n"
                        "new AudioProfile(Tone) { filename = \"tone.wav\"; description = Spatial; };\n"
                        "alxPlay(Tone, 5, 0, 0);",
                        1.0f);
  EXPECT_EQ(mExit, 0) << out;
  F32 s = start();
  ASSERT_GE(s, 0.0f) << out;
  EXPECT_LT(Played::db(mPlayed.left, s + 0.05f, s + 0.35f, mPlayed.rate), -60.0f);
  EXPECT_GT(Played::db(mPlayed.right, s + 0.05f, s + 0.35f, mPlayed.rate), -12.0f);
}

// The example game's sound functions, called as the race scripts will call
// them, on the game's own sounds.
TEST_F(AudioScripts, TheRaceSoundsOfTheExampleGame) {
  // The game is copied because run() writes its own main.cs into the directory, and the source
  // tree must stay untouched.
  runCommand("cp -R '" CORVEX_SOURCE_DIR "/demo/.' '" + mDir + "'");
  // The beeps come at 200, 700, 1200 and 1700 ms with the arguments 3, 2, 1 and 0. The engine
  // stops at 4200 ms and the skid starts at 4400 ms, leaving enough silence for onsets(0.1f) to
  // separate them.
  std::string out = run("exec(\"audio.cs\");\n"
                        "for (%i = 0; %i < 4; %i++)\n"
                        "   schedule(200 + 500 * %i, 0, \"playCountdownBeep\", 3 - %i);\n"
                        "schedule(2400, 0, \"startEngineSound\");\n"
                        "schedule(2400, 0, \"setEngineSpeed\", 0);\n"
                        "schedule(3000, 0, \"setEngineSpeed\", 14);\n"
                        "schedule(3600, 0, \"setEngineSpeed\", 28);\n"
                        "schedule(4200, 0, \"stopEngineSound\");\n"
                        "schedule(4400, 0, \"playSkidSound\");\n",
                        5.0f);
  EXPECT_EQ(mExit, 0) << out;
  // The sounds as they started, each after some silence (the timings of a
  // loaded machine vary, so each is measured from its own start): four
  // beeps, the engine, the skid.
  std::vector<F32> starts = onsets(0.1f);
  // The elements up to starts[5] are read below, so a wrong count must end the test here. A break
  // in the engine sound at a change of speed would show up as an extra onset.
  ASSERT_EQ(starts.size(), 6u) << testing::PrintToString(starts) << out;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    F32 at = starts[size_t(i)];
    if (i > 0) {
      EXPECT_NEAR(at - starts[size_t(i) - 1], 0.5f, 0.12f);
    }
    EXPECT_GT(Played::db(mPlayed.left, at + 0.02f, at + 0.1f, mPlayed.rate), -30.0f);
    // Three low (440 Hz), then one high (880 Hz).
    EXPECT_NEAR(mPlayed.crossingsPerSecond(at + 0.02f, at + 0.1f), i < 3 ? 880.0f : 1760.0f, 60.0f);
  }
  // The engine (120 Hz recorded) at pitch 0.6, then 1.3, then 2.0.
  F32 e = starts[4];
  // The speed changes 0.6 and 1.2 s after the engine starts, and the engine stops at 1.8 s. The
  // three windows stay 0.15 s away from those moments. Expected crossings are twice the pitched
  // frequency: 2 * 120 * 0.6 = 144, then 312, then 480.
  F32 idle = mPlayed.crossingsPerSecond(e + 0.1f, e + 0.45f);
  F32 half = mPlayed.crossingsPerSecond(e + 0.75f, e + 1.05f);
  F32 full = mPlayed.crossingsPerSecond(e + 1.35f, e + 1.65f);
  EXPECT_NEAR(idle, 144.0f, 20.0f);
  EXPECT_NEAR(half, 312.0f, 30.0f);
  EXPECT_NEAR(full, 480.0f, 40.0f);
  EXPECT_LT(idle, half);
  EXPECT_LT(half, full);
  // Stopped, then the skid.
  EXPECT_NEAR(starts[5] - e, 2.0f, 0.15f);
  // The window lies inside the 0.2 s between the engine's stop and the skid, and ends 20 ms early
  // so as not to catch the skid's first samples.
  EXPECT_LT(Played::db(mPlayed.left, starts[5] - 0.12f, starts[5] - 0.02f, mPlayed.rate), -60.0f);
}

// The race's event sounds, each heard after the one before has died away:
// pick-up, boost, bump, lap, finish.
TEST_F(AudioScripts, TheRaceEventSoundsOfTheExampleGame) {
  runCommand("cp -R '" CORVEX_SOURCE_DIR "/demo/.' '" + mDir + "'");
  // Each sound must fall below -50 dB more than 0.1 s before the next begins, or onsets() would
  // join the two and the count of five would be wrong.
  std::string out = run("exec(\"audio.cs\");\n"
                        "schedule(200, 0, \"playPickupSound\");\n"
                        "schedule(1000, 0, \"playBoostSound\");\n"
                        "schedule(2000, 0, \"playBumpSound\");\n"
                        "schedule(2800, 0, \"playLapSound\");\n"
                        "schedule(3800, 0, \"playFinishSound\");\n",
                        5.2f);
  EXPECT_EQ(mExit, 0) << out;
  std::vector<F32> starts = onsets(0.1f);
  ASSERT_EQ(starts.size(), 5u) << testing::PrintToString(starts) << out;
  // These are the differences between the scheduled times 200, 1000, 2000, 2800 and 3800 ms, so
  // gaps[i - 1] belongs to sounds i - 1 and i.
  const F32 gaps[] = {0.8f, 1.0f, 0.8f, 1.0f};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_NEAR(starts[i] - starts[i - 1], gaps[i - 1], 0.15f);
    }
    EXPECT_GT(Played::db(mPlayed.left, starts[i] + 0.01f, starts[i] + 0.06f, mPlayed.rate), -30.0f);
  }
}

// The example game on an X server.
TEST(AudioProgram, TheExampleGamePlaysItsMusic) {
  CANVAS_NEEDS_DISPLAY();
  std::string conf = makeTempDir("audioprogram");
  writeFile(conf + "/alsoft.conf", waveConfig(conf));
  // Set in this process so that the game started below inherits it.
  setenv("ALSOFT_CONF", (conf + "/alsoft.conf").c_str(), 1);
  {
    SkidlarkUnderX game(CORVEX_SOURCE_DIR "/demo");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("The first screen is up.")) << game.output();
    ASSERT_NE(game.findWindow("Skidlark HD"), "") << game.output();
    // The music plays during this wait, which has to be longer than the 1.0 s of sound required
    // below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(game.focus());
    ASSERT_TRUE(game.xdo("key --window " + game.window() + " Escape"));
    // Waiting for the exit matters for the recording as well as for the status, since the wave
    // file is read right after this block.
    EXPECT_EQ(game.waitForExit(), 0) << game.output();
    EXPECT_EQ(game.output().find("No sound"), std::string::npos) << game.output();
  }
  unsetenv("ALSOFT_CONF");
  Played p = Played::read(readFile(conf + "/played.wav"));
  // The recording is already in memory, so the directory can go before the assertions below, one
  // of which may end the test.
  removeTree(conf);
  EXPECT_GT(p.soundingSeconds(0.01f), 1.0f) << "the music was heard";
  size_t first = p.firstSounding(0.01f);
  ASSERT_NE(first, SIZE_MAX);
  F32 at = F32(first) / F32(p.rate);
  EXPECT_GT(Played::db(p.left, at + 0.1f, at + 0.9f, p.rate), -40.0f);
  EXPECT_GT(Played::db(p.right, at + 0.1f, at + 0.9f, p.rate), -40.0f);
}

TEST(AudioProgram, TheExampleGameRunsSilentlyWithoutASoundDevice) {
  CANVAS_NEEDS_DISPLAY();
  std::string conf = makeTempDir("audioprogram");
  // The OpenAL library is still found here, but it has no device to offer. That differs from a
  // missing library, and the game must carry on.
  writeFile(conf + "/alsoft.conf", "[general]\ndrivers = none\n");
  setenv("ALSOFT_CONF", (conf + "/alsoft.conf").c_str(), 1);
  {
    SkidlarkUnderX game(CORVEX_SOURCE_DIR "/demo");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(game.waitFor("The first screen is up.")) << game.output();
    ASSERT_NE(game.findWindow("Skidlark HD"), "") << game.output();
    ASSERT_TRUE(game.focus());
    ASSERT_TRUE(game.xdo("key --window " + game.window() + " Escape"));
    EXPECT_EQ(game.waitForExit(), 0) << game.output();
    std::string out = game.output();
    const std::string line = "No sound: OpenAL could not be opened, the game runs silently.";
    size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    // The search resumes one character after the first match, so a second copy of the line would
    // be found.
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said once";
    EXPECT_NE(out.find(" Missing OpenAL Extension function 'EAXSet'"), std::string::npos);
    EXPECT_NE(out.find(" Missing OpenAL Extension function 'EAXGet'"), std::string::npos);
    // Nothing else about sound: no script errors from the silent game.
    EXPECT_EQ(out.find("Unable to locate"), std::string::npos) << out;
    EXPECT_EQ(out.find("invalid enum"), std::string::npos) << out;
    // The farewell in the output shows that the silent game reached its normal end.
    EXPECT_NE(out.find("Goodbye."), std::string::npos);
  }
  unsetenv("ALSOFT_CONF");
  removeTree(conf);
}

}  // namespace audioProgramTest
