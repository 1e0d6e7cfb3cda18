// The WAV and Ogg Vorbis readers against files from sox, oggenc and a small
// writer of unusual layouts, with the sample bytes compared to what sox and
// oggdec decode.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "audio/soundReaders.h"
#include "core/memStream.h"
#include "testUtil.h"

using namespace corvex::test;

namespace {

// The sound files are made once for the whole suite in a shared temporary folder, and the tests
// just read them. Two sources feed it: a Python script that writes the WAV cases with a manifest,
// and sox with oggenc for ordinary files. Tests that depend on the second kind check sHaveTools
// first.
class SoundReaders : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    sDir = makeTempDir("soundreaders");
    sHaveTools = runCommand("command -v sox && command -v oggenc && command -v oggdec") == 0;
    // This runs before the tool check, so the manifest tests work on a machine without sox. Its
    // result is not checked here; those tests fail when the manifest cannot be opened.
    // CORVEX_TEST_FIXTURES must be a string literal, as it is joined to its neighbours at compile
    // time.
    runCommand("python3 " CORVEX_TEST_FIXTURES "/sound/make-wavs.py " + sDir + "/cases");
    if (!sHaveTools) return;
    const std::string d = sDir + "/";
    // Each {} stands for the suite's folder. The entries that make an Ogg file also keep the WAV
    // it was encoded from, and && makes the whole entry fail if either step does.
    const char* make[] = {
        "sox -n -r 22050 -c 2 -b 16 {}stereo16.wav synth 0.5 sine 440 sine 660",
        "sox -n -r 8000 -c 1 -b 8 {}mono8.wav synth 0.3 sine 300",
        "sox -n -r 11025 -c 2 -b 8 {}stereo8.wav synth 0.3 sine 300 sine 500",
        "sox -n -r 44100 -c 1 -b 16 {}mono16.wav synth 0.4 sine 1000",
        "sox -n -r 44100 -c 1 -b 24 {}mono24.wav synth 0.1 sine 1000",
        "sox -n -r 44100 -c 2 -b 16 {}tone.wav synth 1.5 sine 440 sine 550 && oggenc -Q -o {}tone.ogg {}tone.wav",
        "sox -n -r 22050 -c 1 -b 16 {}mono.wav synth 0.7 sine 440 && oggenc -Q -o {}mono.ogg {}mono.wav",
        "sox -n -r 44100 -c 6 -b 16 {}six.wav synth 0.3 sine 440 && oggenc -Q -o {}six.ogg {}six.wav",
    };
    // Taken by value because the placeholders are replaced in place. The search restarts at the
    // front after each replacement, so the tone entry takes three rounds and the loop ends when no
    // {} is left; the folder's own path must therefore not contain {}.
    for (std::string cmd : make) {
      for (size_t p; (p = cmd.find("{}")) != std::string::npos;) cmd.replace(p, 2, d);
      ASSERT_EQ(runCommand(cmd), 0) << cmd;
    }
  }
  static void TearDownTestSuite() { removeTree(sDir); }

  static std::string path(const std::string& name) { return sDir + "/" + name; }
  // What a standard tool decodes the file to.
  static std::string decodedBy(const std::string& command) {
    // Standard error is discarded so that a tool's messages cannot mix with the sample bytes being
    // compared.
    std::string out;
    EXPECT_EQ(runCommand(command + " 2>/dev/null", &out), 0) << command;
    return out;
  }

  // Both readers share this signature, so one helper serves WAV and Ogg. The bytes are copied
  // because MemStream is given a writable pointer, and the copy lives until the reader returns.
  static bool read(const std::string& bytes, bool (*reader)(Stream&, DecodedSound&, std::string&),
                   DecodedSound& out, std::string& error) {
    std::string copy = bytes;
    MemStream stream(U32(copy.size()), copy.data(), true, false);
    return reader(stream, out, error);
  }
  static std::string pcm(const DecodedSound& s) { return std::string(s.data.begin(), s.data.end()); }

  static inline std::string sDir;
  static inline bool sHaveTools = false;
};

// Each manifest line holds a case name, a format and a rate. The format is either the word
// "refused" or an OpenAL format number in hex, and the expected samples lie beside the WAV in a
// .pcm file.
TEST_F(SoundReaders, WavLayoutsReadAsTheWriterExpects) {
  std::ifstream manifest(path("cases/manifest.txt"));
  ASSERT_TRUE(manifest) << "the case writer did not run";
  std::string line;
  int cases = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, format;
    U32 rate = 0;
    fields >> name >> format >> rate;
    SCOPED_TRACE(name);
    DecodedSound sound;
    std::string error;
    bool ok = read(readFile(path("cases/" + name + ".wav")), readWAVData, sound, error);
    ++cases;
    if (format == "refused") {
      // A refusal must come with a message and leave no samples behind, so a caller cannot mistake
      // partial data for a sound.
      EXPECT_FALSE(ok);
      EXPECT_FALSE(error.empty());
      EXPECT_TRUE(sound.data.empty());
      continue;
    }
    ASSERT_TRUE(ok) << error;
    // Base 16 matters: the text 1101 becomes 0x1101, which is AL_FORMAT_MONO16, where a decimal
    // reading would give another number.
    EXPECT_EQ(sound.format, ALenum(std::stoul(format, nullptr, 16)));
    EXPECT_EQ(sound.frequency, rate);
    EXPECT_EQ(pcm(sound), readFile(path("cases/" + name + ".pcm")));
  }
  // Guards against an empty or shortened manifest, with which the loop would pass while checking
  // little or nothing.
  EXPECT_GT(cases, 20);
}

// Streaming reads a file's layout and then its data chunk piece by piece: it
// must find the same format and the same bytes as the whole read.
TEST_F(SoundReaders, StreamLayoutFindsWhatTheWholeReadFinds) {
  std::ifstream manifest(path("cases/manifest.txt"));
  ASSERT_TRUE(manifest) << "the case writer did not run";
  std::string line;
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find(' '));
    SCOPED_TRACE(name);
    // Of several data chunks the whole read keeps the last, streaming plays
    // the first.
    if (name == "twodata") continue;
    std::string bytes = readFile(path("cases/" + name + ".wav"));
    DecodedSound sound;
    std::string soundError, layoutError;
    const bool whole = read(bytes, readWAVData, sound, soundError);
    // This stream reads directly from bytes, which has to outlive it, because the samples are read
    // through it further down.
    MemStream stream(U32(bytes.size()), bytes.data(), true, false);
    WAVLayout layout;
    // Both ways of reading must agree on whether a file is acceptable, and on the message when it
    // is not, so a sound is not refused in one mode and played in the other.
    ASSERT_EQ(readWAVLayout(stream, layout, layoutError), whole);
    if (!whole) {
      EXPECT_EQ(layoutError, soundError);
      continue;
    }
    EXPECT_EQ(layout.format, sound.format);
    EXPECT_EQ(layout.frequency, sound.frequency);
    // The sizes must match before going on, since dataBytes sets how much the next read asks for.
    // That read has no seek before it: readWAVLayout must leave the stream at the first sample
    // byte.
    ASSERT_EQ(layout.dataBytes, sound.data.size());
    std::string data(layout.dataBytes, '\0');
    ASSERT_TRUE(stream.read(layout.dataBytes, data.data()));
    EXPECT_EQ(data, pcm(sound));
  }
}

TEST_F(SoundReaders, WavFilesFromSoxMatchWhatSoxDecodes) {
  CORVEX_NEEDS_TOOL(sHaveTools, "sox, oggenc or oggdec missing");
  const struct {
    const char* name;
    ALenum format;
    U32 rate;
  } cases[] = {{"stereo16.wav", AL_FORMAT_STEREO16, 22050},
               {"mono8.wav", AL_FORMAT_MONO8, 8000},
               {"stereo8.wav", AL_FORMAT_STEREO8, 11025},
               {"mono16.wav", AL_FORMAT_MONO16, 44100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(read(readFile(path(c.name)), readWAVData, sound, error)) << error;
    EXPECT_EQ(sound.format, c.format);
    EXPECT_EQ(sound.frequency, c.rate);
    // Raw output has no header, so sox's bytes can be compared directly with the decoded samples.
    std::string expected = decodedBy("sox " + path(c.name) + " -t raw -");
    EXPECT_EQ(sound.data.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a failure from printing the binary samples; the size
    // check above gives the readable hint.
    EXPECT_TRUE(pcm(sound) == expected);
  }
  DecodedSound sound;
  std::string error;
  EXPECT_FALSE(read(readFile(path("mono24.wav")), readWAVData, sound, error)) << "24-bit would play as noise";
}

TEST_F(SoundReaders, AWavCutAtAnyPointGivesWholeFramesOrNothing) {
  CORVEX_NEEDS_TOOL(sHaveTools, "sox missing");
  const std::string whole = readFile(path("stereo16.wav"));
  DecodedSound full;
  std::string error;
  ASSERT_TRUE(read(whole, readWAVData, full, error));
  // The data's start is worked out from the sizes, which holds as long as nothing follows the data
  // chunk in this file.
  const size_t header = whole.size() - full.data.size();
  // Every chunk edge of the header, and a few places inside the data.
  for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(8), size_t(12), size_t(16), size_t(20), size_t(30),
                     size_t(36), size_t(40), header - 1, header, header + 1, header + 3, header + 4, header + 4001,
                     whole.size() - 1}) {
    SCOPED_TRACE(cut);
    DecodedSound sound;
    // The cut file's header still announces the full data size, so the reader has to go by the
    // bytes actually present.
    bool ok = read(whole.substr(0, cut), readWAVData, sound, error);
    // A frame here is 4 bytes, two channels of 16 bits. A cut at header + 3 gives 0 frames and
    // must be refused, header + 4 gives 1, and header + 4001 gives 1000 frames, or 4000 bytes,
    // with the odd byte dropped.
    size_t frames = cut > header ? (cut - header) / 4 : 0;
    EXPECT_EQ(ok, frames > 0);
    EXPECT_EQ(sound.data.size(), frames * 4);
    EXPECT_TRUE(pcm(sound) == pcm(full).substr(0, frames * 4));
  }
}

TEST_F(SoundReaders, OggFilesMatchWhatOggdecDecodes) {
  CORVEX_NEEDS_TOOL(sHaveTools, "sox, oggenc or oggdec missing");
  const struct {
    const char* name;
    ALenum format;
    U32 rate;
  } cases[] = {{"tone.ogg", AL_FORMAT_STEREO16, 44100}, {"mono.ogg", AL_FORMAT_MONO16, 22050}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(read(readFile(path(c.name)), readOggData, sound, error)) << error;
    EXPECT_EQ(sound.format, c.format);
    EXPECT_EQ(sound.frequency, c.rate);
    // -R asks oggdec for raw samples without a header and -o - sends them to standard output, so
    // the comparison is byte for byte.
    std::string expected = decodedBy("oggdec -Q -R -o - " + path(c.name));
    EXPECT_EQ(sound.data.size(), expected.size());
    EXPECT_TRUE(pcm(sound) == expected);
  }
}

TEST_F(SoundReaders, OggInMoreThanTwoChannelsOrDamagedIsRefused) {
  CORVEX_NEEDS_TOOL(sHaveTools, "sox, oggenc or oggdec missing");
  DecodedSound sound;
  std::string error;
  EXPECT_FALSE(read(readFile(path("six.ogg")), readOggData, sound, error));
  // The message has to name the channel count, so that whoever supplied the file can see why it
  // was refused.
  EXPECT_NE(error.find("6 channels"), std::string::npos) << error;
  // Empty input and a valid WAV are both not Ogg, and the reader must return false for them
  // instead of failing in some other way.
  EXPECT_FALSE(read("", readOggData, sound, error));
  EXPECT_FALSE(read(readFile(path("tone.wav")), readOggData, sound, error));
  // Cut short: what decodes before the cut, never more than the whole.
  const std::string whole = readFile(path("tone.ogg"));
  DecodedSound full;
  ASSERT_TRUE(read(whole, readOggData, full, error));
  for (size_t cut : {size_t(10), size_t(100), size_t(4000), whole.size() / 2, whole.size() - 10}) {
    SCOPED_TRACE(cut);
    DecodedSound part;
    // Either outcome is accepted for a cut file, because how much decodes depends on where the cut
    // falls among the Ogg pages. If it succeeds, the data must end on a whole 4-byte stereo frame.
    if (read(whole.substr(0, cut), readOggData, part, error)) {
      EXPECT_LE(part.data.size(), full.data.size());
      EXPECT_EQ(part.data.size() % 4, 0u);
    }
  }
}

}  // namespace
