// The video layer against a stand-in display device: mode lists and their
// text, stepping, gamma bookkeeping, device switching and the script
// functions; plus the pure helpers of the OpenGL device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleTestUtil.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxOGLVideo.h"
#include "platformLinux/linuxWindow.h"
#include "qgl/glBinding.h"
#include "recordingGame.h"

namespace {

using corvex::test::ConsoleCapture;

// Adds counts of the texture kill and resurrect calls to what RecordingGame keeps, so a test can
// tell whether a device change dropped the textures and brought them back.
struct VideoCountingGame : corvex::test::RecordingGame {
  int kills = 0;
  int resurrects = 0;
  void textureKill() override { ++kills; }
  void textureResurrect() override { ++resurrects; }
};

// Records what the layer asks of it; modes always succeed.
class FakeDevice : public DisplayDevice {
 public:
  explicit FakeDevice(const char* name, std::vector<Resolution> modes = {}) {
    mDeviceName = name;
    for (const Resolution& r : modes) mResolutionList.push_back(r);
  }
  void initDevice() override {}
  // Goes on through setScreenMode, so one activation leaves an entry in both activations and
  // modes. A test that counts mode changes has to clear modes after the device is selected, as
  // install does.
  bool activate(U32 w, U32 h, U32 bpp, bool fs) override {
    activations.push_back(Resolution(w, h, bpp));
    return setScreenMode(w, h, bpp, fs, true, false);
  }
  void shutdown() override { ++shutdowns; }
  // Tells Video the new mode and full-screen flag, which getRes and isFullScreen then report. It
  // returns true for any size, so a refusal seen in a test comes from the layer above.
  bool setScreenMode(U32 w, U32 h, U32 bpp, bool fs, bool, bool) override {
    modes.push_back(Resolution(w, h, bpp));
    Video::setCurrentResolution(Resolution(w, h, bpp));
    Video::setFullScreenFlag(fs);
    return true;
  }
  void swapBuffers() override {}
  const char* getDriverInfo() override { return "fake"; }
  // Fills g even when it returns false, so a caller that ignored the result would take 1.0 as the
  // base.
  bool getGammaCorrection(F32& g) override {
    ++gammaReads;
    g = 1.0f;
    return gammaReadable;
  }
  bool setGammaCorrection(F32 g) override {
    gammaSets.push_back(g);
    return true;
  }
  bool setVerticalSync(bool) override { return false; }

  std::vector<Resolution> activations;
  std::vector<Resolution> modes;
  std::vector<F32> gammaSets;
  int shutdowns = 0;
  int gammaReads = 0;
  bool gammaReadable = true;
};

const char* callVideoFunction(std::vector<const char*> argv) { return Con::executeGlobal(S32(argv.size()), argv.data()); }

bool videoHasLine(const ConsoleCapture& cap, const std::string& text) {
  for (const std::string& l : cap.lines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// Video's state is global, so each test starts and ends with it destroyed and reset. The fixture
// holds dev to inspect it and never deletes it; the tests leave it alone after Video::destroy.
struct VideoLayer : ::testing::Test {
  ConsoleCapture cap;
  VideoCountingGame game;
  FakeDevice* dev = nullptr;

  // Makes the device current in windowed mode, then empties the logs, except activations, so that
  // a test sees its own calls. The start mode needn't be in the list: one test starts at
  // 800x600x16 with that size offered at 32 only.
  void install(std::vector<Resolution> modes, Resolution start = Resolution(800, 600, 32)) {
    dev = new FakeDevice("Fake", std::move(modes));
    ASSERT_TRUE(Video::installDevice(dev));
    ASSERT_TRUE(Video::setDevice("Fake", start.w, start.h, start.bpp, false));
    dev->modes.clear();
    dev->gammaSets.clear();
    dev->gammaReads = 0;
    cap.clear();
  }
  void SetUp() override {
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    Con::setVariable("$pref::Video::clipHigh", "");
    Con::setVariable("$pref::Video::only16", "");
  }
  // gtest calls this before the members are destroyed, so game and cap still exist while
  // Video::destroy runs.
  void TearDown() override {
    Video::destroy();
    Video::resetState();
    Video::resetGammaState();
    Con::setVariable("$pref::Video::clipHigh", "");
    Con::setVariable("$pref::Video::only16", "");
  }
};

// The preferences remove entries from the device's list itself, so each step works on what the one
// before left: clipHigh takes out 1280x1024x32 for good, then only16 takes out 800x600x32 and two
// modes remain.
TEST_F(VideoLayer, ResolutionListTextAndItsPermanentFilters) {
  install({{640, 480, 16}, {1280, 1024, 32}, {800, 600, 32}, {1152, 864, 16}});
  EXPECT_STREQ(callVideoFunction({"getResolutionList", "Fake"}), "640 480 16\t1280 1024 32\t800 600 32\t1152 864 16");

  Con::setVariable("$pref::Video::clipHigh", "1");
  EXPECT_STREQ(Video::getResolutionList(), "640 480 16\t800 600 32\t1152 864 16");
  Con::setVariable("$pref::Video::clipHigh", "0");
  EXPECT_STREQ(Video::getResolutionList(), "640 480 16\t800 600 32\t1152 864 16") << "clipped modes stay gone";

  Con::setVariable("$pref::Video::only16", "1");
  EXPECT_STREQ(Video::getResolutionList(), "640 480 16\t1152 864 16");

  dev->getResolutionList().clear();
  // An empty list gives a null pointer to C++ callers, while the script function turns it into an
  // empty string.
  EXPECT_EQ(Video::getResolutionList(), nullptr);
  EXPECT_STREQ(callVideoFunction({"getResolutionList", "Fake"}), "");

  cap.clear();
  EXPECT_STREQ(callVideoFunction({"getResolutionList", "Nope"}), "");
  EXPECT_TRUE(videoHasLine(cap, "\"Nope\" display device not found!"));
  EXPECT_FALSE(callVideoFunction({"isDeviceFullScreenOnly", "Nope"})[0] == '1');
}

TEST_F(VideoLayer, SteppingThroughModesOfTheCurrentDepth) {
  struct Case {
    std::vector<Resolution> list;
    Resolution current;
    bool next;
    bool ok;
    Resolution expected;
  };
  // When no larger or smaller mode of the depth is left, the step falls back on a position in the
  // list, not on a size. In the fourth case 1024x768 is the largest, so next takes the last entry,
  // 800x600, although that is smaller. In the third the last entry is 800x600x16, whose depth
  // isn't 32, so the step fails.
  const Case cases[] = {
      {{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {800, 600, 16}}, {800, 600, 32}, true, true, {1024, 768, 32}},
      {{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {800, 600, 16}}, {800, 600, 32}, false, true, {640, 480, 32}},
      // Largest of its depth: the last entry, refused when its depth differs.
      {{{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {800, 600, 16}}, {1024, 768, 32}, true, false, {0, 0, 0}},
      {{{640, 480, 32}, {1024, 768, 32}, {800, 600, 32}}, {1024, 768, 32}, true, true, {800, 600, 32}},
      // Smallest: the first entry.
      {{{640, 480, 32}, {1024, 768, 32}}, {640, 480, 32}, false, true, {640, 480, 32}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh "Fake" device, so the fixture's reset runs by hand inside the loop,
    // in addition to the calls gtest makes.
    SetUp();
    install(c.list, c.current);
    EXPECT_EQ(c.next ? Video::nextRes() : Video::prevRes(), c.ok);
    if (c.ok) {
      ASSERT_EQ(dev->modes.size(), 1u);
      EXPECT_EQ(dev->modes[0], c.expected) << c.current.w << (c.next ? " next" : " prev");
    } else {
      // A refused step must not reach the device.
      EXPECT_TRUE(dev->modes.empty());
    }
    TearDown();
  }
  SetUp();
  install({});
  dev->getResolutionList().clear();
  EXPECT_FALSE(Video::nextRes());
}

// A script value v is clamped, here 2 to 1, and stored as the offset 0.5 - v; the device gets base
// plus offset. For 2 that is 0.5 - 1 = -0.5, and 1.0 - 0.5 = 0.5 is sent. An offset equal to the
// stored one makes no device call.
TEST_F(VideoLayer, GammaOffsetReadsBaseOnceAndSkipsRepeats) {
  install({{800, 600, 32}});
  // Activation already read the base (1.0) and applied it.
  EXPECT_EQ(Video::getGammaBase(), 1.0f);

  callVideoFunction({"videoSetGammaCorrection", "0.5"});  // offset 0: as stored
  EXPECT_TRUE(dev->gammaSets.empty());
  callVideoFunction({"videoSetGammaCorrection", "2"});  // clamped to 1
  ASSERT_EQ(dev->gammaSets.size(), 1u);
  EXPECT_FLOAT_EQ(dev->gammaSets[0], 0.5f);
  callVideoFunction({"videoSetGammaCorrection", "2"});
  EXPECT_EQ(dev->gammaSets.size(), 1u);
  callVideoFunction({"videoSetGammaCorrection", "bogus"});  // 0: offset 0.5
  ASSERT_EQ(dev->gammaSets.size(), 2u);
  EXPECT_FLOAT_EQ(dev->gammaSets[1], 1.5f);
  EXPECT_FLOAT_EQ(Video::getGammaOffset(), 0.5f);
}

TEST_F(VideoLayer, GammaWithoutReadableBaseStoresOnlyTheOffset) {
  // install isn't used here: it selects the device before gammaReadable could be turned off, and
  // it empties gammaSets, which has to show that activation set no gamma.
  dev = new FakeDevice("Fake", {{800, 600, 32}});
  dev->gammaReadable = false;
  Video::installDevice(dev);
  ASSERT_TRUE(Video::setDevice("Fake", 800, 600, 32, false));
  EXPECT_TRUE(dev->gammaSets.empty());
  callVideoFunction({"videoSetGammaCorrection", "0.25"});
  EXPECT_TRUE(dev->gammaSets.empty());
  EXPECT_FLOAT_EQ(Video::getGammaOffset(), 0.25f);
  // -1.0 marks a base that was not read. The fake put 1.0 into g, so the false return is what kept
  // it out.
  EXPECT_EQ(Video::getGammaBase(), -1.0f);
}

TEST_F(VideoLayer, ScriptFunctionsOnTheCurrentMode) {
  install({{800, 600, 32}, {1024, 768, 16}}, Resolution(800, 600, 16));
  EXPECT_STREQ(callVideoFunction({"getRes"}), "800 600 16");
  EXPECT_STREQ(callVideoFunction({"getDisplayDeviceList"}), "Fake");

  EXPECT_STREQ(callVideoFunction({"setRes", "1024", "768", "24"}), "1");
  ASSERT_EQ(dev->modes.size(), 1u);
  EXPECT_EQ(dev->modes.back(), Resolution(1024, 768, 16)) << "an odd depth keeps the current one";

  EXPECT_STREQ(callVideoFunction({"switchBitDepth"}), "0");
  EXPECT_TRUE(videoHasLine(cap, "Can only switch bit depth in full-screen mode!"));
  EXPECT_EQ(dev->modes.size(), 1u);

  // Width and height 0 are raised to the smallest, 320, and depth 0 keeps the current 16. The
  // "true" turns on full screen, which the bit depth switch below depends on.
  EXPECT_STREQ(callVideoFunction({"setScreenMode", "0", "0", "0", "true"}), "1");
  EXPECT_EQ(dev->modes.back(), Resolution(320, 320, 16));
  EXPECT_STREQ(callVideoFunction({"isFullScreen"}), "1");
  EXPECT_STREQ(callVideoFunction({"switchBitDepth"}), "1");
  EXPECT_EQ(dev->modes.back(), Resolution(320, 320, 32));
}

TEST_F(VideoLayer, DeviceSwitching) {
  install({{800, 600, 32}});
  // Unknown name: warning, the device stays.
  EXPECT_STREQ(callVideoFunction({"setDisplayDevice", "Nope"}), "0");
  EXPECT_TRUE(videoHasLine(cap, "\"Nope\" display device not found!"));
  EXPECT_EQ(Video::getCurrentDevice(), dev);
  EXPECT_EQ(dev->shutdowns, 0);

  // Same device, no sizes: reactivated in the current mode, no texture kill.
  dev->activations.clear();
  EXPECT_STREQ(callVideoFunction({"setDisplayDevice", "Fake"}), "1");
  ASSERT_EQ(dev->activations.size(), 1u);
  EXPECT_EQ(dev->activations[0], Resolution(800, 600, 32));
  EXPECT_EQ(game.kills, 0);
  EXPECT_TRUE(videoHasLine(cap, "Activating the Fake display device..."));
  EXPECT_TRUE(videoHasLine(cap, "Max Texture Size reported as"));

  // Another device: the old one shuts down, textures are carried across.
  auto* other = new FakeDevice("Other", {{640, 480, 16}});
  Video::installDevice(other);
  EXPECT_TRUE(Video::setDevice("Other", 640, 480, 16, false));
  EXPECT_EQ(dev->shutdowns, 1);
  // A switch kills the textures and resurrects them once each; a resurrect flag still set
  // afterwards would mean the restore was left pending.
  EXPECT_EQ(game.kills, 1);
  EXPECT_EQ(game.resurrects, 1);
  EXPECT_FALSE(Video::isResurrectSet());
  EXPECT_STREQ(callVideoFunction({"getDisplayDeviceList"}), "Fake\tOther");

  Video::destroy();
  EXPECT_EQ(Video::getCurrentDevice(), nullptr);
  EXPECT_FALSE(Video::toggleFullScreen());
  EXPECT_STREQ(callVideoFunction({"getVideoDriverInfo"}), "");
}

TEST_F(VideoLayer, DeactivationOnlyShutsDownWhenForcedOrFullScreen) {
  install({{800, 600, 32}});
  Video::deactivate(false);
  EXPECT_EQ(dev->shutdowns, 0);
  Video::reactivate(false);
  EXPECT_EQ(game.reactivations, 1);
  dev->activations.clear();
  // Forcing shuts the device down even in a window and kills the textures, and the forced
  // reactivate has to undo both: one activation and one resurrect.
  Video::deactivate(true);
  EXPECT_EQ(dev->shutdowns, 1);
  EXPECT_EQ(game.kills, 1);
  Video::reactivate(true);
  ASSERT_EQ(dev->activations.size(), 1u);
  EXPECT_EQ(game.resurrects, 1);
}

TEST(VideoStartup, WithoutADisplayNoDeviceAndNoWindow) {
  ConsoleCapture cap;
  const char* saved = std::getenv("SDL_VIDEODRIVER");
  // Copied because setenv may overwrite the text getenv pointed to. saved itself is used later
  // only to tell a variable that was unset from an empty one.
  std::string keep = saved ? saved : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  Con::setVariable("$pref::Video::displayDevice", "OpenGL");
  Platform::initWindow(640, 480, "headless");
  if (saved)
    setenv("SDL_VIDEODRIVER", keep.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
  EXPECT_TRUE(videoHasLine(cap, "0 Video Initialization:"));
  EXPECT_TRUE(videoHasLine(cap, "   Accelerated OpenGL display device not detected."));
  EXPECT_TRUE(videoHasLine(cap, "\"OpenGL\" display device not found!"));
  EXPECT_EQ(Video::getCurrentDevice(), nullptr);
  EXPECT_STREQ(Platform::getWindowTitle(), "headless");
  EXPECT_FALSE(Video::setResolution(800, 600, 32));
  Video::swapBuffers();
  Video::destroy();
  LinuxWindow::shutdownVideo();
}

TEST(VideoModes, NearestFullScreenMode) {
  Vector<Resolution> list;
  for (Resolution r : {Resolution(1024, 768, 32), Resolution(800, 600, 32), Resolution(800, 600, 16)})
    list.push_back(r);
  struct Case {
    Resolution want, got;
  };
  // The distance is the width difference plus the height difference. For 1000x700 that is 24 + 68
  // = 92 to 1024x768 and 200 + 100 = 300 to 800x600. For 912x684 both are 112 + 84 = 196, so the
  // earlier entry of the matching depth wins.
  const Case cases[] = {
      {{1000, 700, 32}, {1024, 768, 32}},  // 92 against 300
      {{800, 600, 16}, {800, 600, 16}},    // exact beats the earlier near one
      {{810, 600, 16}, {800, 600, 16}},    // depth breaks the tie
      {{912, 684, 32}, {1024, 768, 32}},   // equal distances: the earliest
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinuxVideo::chooseMode(list, c.want.w, c.want.h, c.want.bpp), c.got) << c.want.w << "x" << c.want.h;
  EXPECT_EQ(LinuxVideo::chooseMode(Vector<Resolution>(), 333, 444, 16), Resolution(333, 444, 16));
}

// 320x240 goes because its height is below 320, and 1024x768x8 because of its depth; 320x320 is
// just large enough. The second 800x600x32 is a duplicate, but 800x600x16 is not, as the depth
// counts too. Kept modes stay in order of arrival.
TEST(VideoModes, DesktopModesKeptOnceAndOnlyUsableOnes) {
  Vector<Resolution> list;
  for (Resolution r : {Resolution(800, 600, 32), Resolution(320, 240, 32), Resolution(1024, 768, 8),
                       Resolution(800, 600, 32), Resolution(320, 320, 16), Resolution(800, 600, 16)})
    LinuxVideo::addDesktopMode(list, r);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], Resolution(800, 600, 32));
  EXPECT_EQ(list[1], Resolution(320, 320, 16));
  EXPECT_EQ(list[2], Resolution(800, 600, 16));
}

TEST(VideoGamma, RampRoundTripAndUnusableRamp) {
  // Three tables of 256 entries, one for each colour, one after the other. All three get the same
  // curve.
  U16 ramp[768];
  for (F32 g : {1.0f, 0.6f, 2.2f}) {
    LinuxVideo::buildGammaRamp(g, ramp);
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[256 + 100], ramp[100]);
    EXPECT_EQ(ramp[512 + 200], ramp[200]);
    F32 back = 0;
    ASSERT_TRUE(LinuxVideo::estimateGamma(ramp, back));
    EXPECT_NEAR(back, g, 0.05f);
  }
  LinuxVideo::buildGammaRamp(1.0f, ramp);
  EXPECT_EQ(ramp[128], 32767);  // 128/256 * 65535, truncated
  // Apart from the first entry each one is at full scale, so the curve says nothing about an
  // exponent. The estimate has to fail and leave g as it was, which the 7 shows.
  for (U16& v : ramp) v = 65535;
  ramp[0] = 0;
  F32 g = 7;
  EXPECT_FALSE(LinuxVideo::estimateGamma(ramp, g));
  EXPECT_EQ(g, 7);
}

TEST(CardProfile, Scores) {
  // Value-initialised, so every capability is false and the score is the floor of 25. Multitexture
  // and compiled vertex arrays add 40 together, the other six 35, which makes 100.
  OpenGLCapabilities caps{};
  EXPECT_EQ(LinuxVideo::gpuScore(caps), 25);
  caps.multitexture = true;
  caps.compiledVertexArrays = true;
  EXPECT_EQ(LinuxVideo::gpuScore(caps), 65);
  caps.vertexArrayRange = caps.fxt1 = caps.s3tc = caps.textureCompression = caps.packedPixels =
      caps.textureEnvCombine = true;
  EXPECT_EQ(LinuxVideo::gpuScore(caps), 100);

  struct Clock {
    U32 mhz;
    S32 score;
  };
  for (Clock c : {Clock{399, 0}, Clock{400, 5}, Clock{599, 5}, Clock{600, 10}, Clock{799, 10}, Clock{800, 15}})
    EXPECT_EQ(LinuxVideo::processorScore(c.mhz), c.score) << c.mhz;

  struct Pick {
    S32 total;
    const char* script;
  };
  for (Pick p : {Pick{33, "LowProfile.cs"}, Pick{34, "MediumProfile.cs"}, Pick{66, "MediumProfile.cs"},
                 Pick{67, "HighProfile.cs"}})
    EXPECT_STREQ(LinuxVideo::profileScriptForScore(p.total), p.script) << p.total;
}

// The console variables outlive a test, so they are cleared before and after it. The profile lists
// aren't cleared here; a run of profileCard uses them up.
struct CardProfiling : ::testing::Test {
  ConsoleCapture cap;
  void SetUp() override {
    for (const char* v : {"$DisableSystemProfiling", "$pref::Video::defaultsVendor", "$pref::Video::defaultsRenderer",
                          "$pref::Video::allowOpenGL", "$pref::Video::preferOpenGL"})
      Con::setVariable(v, "");
  }
  void TearDown() override { SetUp(); }
  // flags12 needs at least 12 characters; a '1' becomes "1" and anything else "0". With the
  // function name, vendor, renderer and profile name the call has 16 arguments.
  static void addProfile(const char* vendor, const char* renderer, const char* flags12, const char* name) {
    std::vector<const char*> argv = {"addCardProfile", vendor, renderer};
    static const char* const kBit[2] = {"0", "1"};
    for (int i = 0; i < 12; ++i) argv.push_back(kBit[flags12[i] == '1']);
    argv.push_back(name);
    callVideoFunction(argv);
  }
};

TEST_F(CardProfiling, FirstMatchSetsPreferencesWithInvertedCapabilities) {
  addProfile("Intel", "*", "111111111111", "");  // a match without a name: defaults win
  addProfile("Mesa", "llvmpipe", "100000010001", "Soft");
  // Fits the card as well, since * takes any renderer, but comes later. Its first flag is 0 where
  // Soft has 1, so using it would give other preferences.
  addProfile("Mesa", "*", "011111111111", "Other");
  callVideoFunction({"addOSCardProfile", "Mesa", "llvm", "0", "1", "1"});
  LinuxVideo::profileCard("Mesa/X.org", "llvmpipe (LLVM 15.0.6, 256 bits)");

  struct Pref {
    const char* name;
    const char* value;
  };
  for (Pref p : {Pref{"$pref::Video::safeModeOn", "1"}, Pref{"$pref::OpenGL::disableEXTCompiledVertexArray", "1"},
                 Pref{"$pref::OpenGL::disableSubImage", "1"}, Pref{"$pref::Video::clipHigh", "0"},
                 Pref{"$pref::Video::deleteContext", "1"}, Pref{"$pref::OpenGL::disableARBTextureCompression", "0"},
                 Pref{"$pref::OpenGL::noDrawArraysAlpha", "1"}, Pref{"$pref::Video::only16", "0"},
                 Pref{"$pref::Video::profiledVendor", "Mesa/X.org"}, Pref{"$pref::Video::allowOpenGL", "0"},
                 Pref{"$pref::Video::preferOpenGL", "1"}, Pref{"$pref::Video::defaultsVendor", "Mesa/X.org"}})
    EXPECT_STREQ(Con::getVariable(p.name), p.value) << p.name;
}

TEST_F(CardProfiling, NoMatchGivesDefaultsAndListsAreFreed) {
  addProfile("Mesa", "*", "011111111111", "Other");
  callVideoFunction({"addOSCardProfile", "Mesa", "*", "0", "0", "0"});
  LinuxVideo::profileCard("Vendor", "Renderer");
  // The lists went with the first run: nothing from them applies now.
  Con::setVariable("$pref::Video::defaultsVendor", "");
  LinuxVideo::profileCard("Mesa", "x");
  for (const char* name : {"$pref::Video::safeModeOn", "$pref::Interior::lockArrays", "$pref::Video::deleteContext",
                           "$pref::Video::allowOpenGL", "$pref::Video::preferOpenGL"})
    EXPECT_STREQ(Con::getVariable(name), "1") << name;
  EXPECT_STREQ(Con::getVariable("$pref::OpenGL::disableSubImage"), "0");
}

TEST_F(CardProfiling, DisabledSystemProfilingLeavesDefaultsMarkersAlone) {
  // The card's vendor is still recorded, but no defaults are applied: defaultsVendor and
  // allowOpenGL stay as SetUp left them.
  Con::setVariable("$DisableSystemProfiling", "1");
  LinuxVideo::profileCard("V", "R");
  EXPECT_STREQ(Con::getVariable("$pref::Video::profiledVendor"), "V");
  EXPECT_STREQ(Con::getVariable("$pref::Video::defaultsVendor"), "");
  EXPECT_STREQ(Con::getVariable("$pref::Video::allowOpenGL"), "");
}

}  // namespace
