// The run-time OpenAL binding against the recording stand-in library.
#include <gtest/gtest.h>

#include "audio/fakeAL.h"
#include "audio/openAL.h"
#include "console/consoleTestUtil.h"
#include "testUtil.h"

using corvex::test::ConsoleCapture;
using corvex::test::FakeAL;

namespace {

// The entry points are global function pointers, so bindings left by one test would leak into the
// next. TearDown runs after a FakeAL local to the test body is gone; clearing the override again
// matters for the test that sets it by hand.
class OpenALBinding : public testing::Test {
 protected:
  void TearDown() override {
    OpenALUnload();
    Platform::setLibraryOverride("OpenAl32.dll", nullptr);
  }
};

// Callers may use the entry points with no library loaded, so the pointers must lead to callable
// defaults. The error queries answer with an error instead of success, which keeps a missing
// library from looking like a working one.
TEST_F(OpenALBinding, WithoutTheLibraryEveryEntryPointAnswersItsDefault) {
  Platform::setLibraryOverride("OpenAl32.dll", "/no/such/libopenal.so");
  ConsoleCapture cap;
  EXPECT_FALSE(OpenALLoad());
  EXPECT_TRUE(cap.lines().empty()) << "a missing library is not reported";
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(alcGetError(nullptr), ALC_INVALID_DEVICE);
  EXPECT_EQ(alGetEnumValue("AL_GAIN"), AL_INVALID_ENUM);
  EXPECT_EQ(alcOpenDevice(nullptr), nullptr);
  EXPECT_EQ(alcGetCurrentContext(), nullptr);
  EXPECT_EQ(alIsBuffer(1), AL_FALSE);
  EXPECT_EQ(alGetString(AL_VERSION), nullptr);
  EXPECT_EQ(alGetFloat(AL_GAIN), 0.0f);
  EXPECT_EQ(EAXGet(nullptr, 0, 0, nullptr, 0), 0);
  // 7 is a marker: a default that wrote zeros or made-up names into the array would change it.
  ALuint names[2] = {7, 7};
  alGenSources(2, names);  // does nothing
  EXPECT_EQ(names[0], 7u);
}

// The extension names are optional: both are reported at level 0 and the load still succeeds,
// unlike a missing core name, which is reported at level 2.
TEST_F(OpenALBinding, LoadsTheStandInAndReportsTheMissingExtensionNames) {
  FakeAL fake;
  ConsoleCapture cap;
  ASSERT_TRUE(OpenALLoad());
  EXPECT_EQ(cap.lines(), (Lines{"0  Missing OpenAL Extension function 'EAXSet'",
                                "0  Missing OpenAL Extension function 'EAXGet'"}));
  EXPECT_NE(alcOpenDevice(nullptr), nullptr);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);

  // After unloading, the pointers have to return to the defaults, or they would still lead into a
  // library that may be closed.
  OpenALUnload();
  EXPECT_EQ(alcOpenDevice(nullptr), nullptr);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

// This library also lacks the EAX names, yet just the core name is reported, so a load that fails
// on a core name ends without reporting extensions. The last two checks show that no half-bound
// set remains.
TEST_F(OpenALBinding, AMissingCoreNameFailsTheLoadAndLeavesTheDefaults) {
  FakeAL fake(CORVEX_FAKEAL_NODOPPLER);
  ConsoleCapture cap;
  EXPECT_FALSE(OpenALLoad());
  EXPECT_EQ(cap.lines(), (Lines{"2  Missing OpenAL function 'alDopplerVelocity'"}));
  EXPECT_EQ(alcOpenDevice(nullptr), nullptr);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

// Nothing is loaded first here: each binder is called by itself, returns false and logs at its own
// level. A name the binding does not know at all is reported like a known one that is absent.
TEST_F(OpenALBinding, SingleNameBindersReportNamesTheyCannotFind) {
  FakeAL fake(CORVEX_FAKEAL_NODOPPLER);
  ConsoleCapture cap;
  EXPECT_FALSE(OpenALBindFunction("alDopplerVelocity"));
  EXPECT_FALSE(OpenALBindExtensionFunction("EAXSet"));
  EXPECT_FALSE(OpenALBindFunction("alNoSuchThing"));
  EXPECT_EQ(cap.lines(), (Lines{"2  Missing OpenAL function 'alDopplerVelocity'",
                                "0  Missing OpenAL Extension function 'EAXSet'",
                                "2  Missing OpenAL function 'alNoSuchThing'"}));
}

TEST_F(OpenALBinding, ALoadWhileLoadedStartsOver) {
  FakeAL fake;
  ASSERT_TRUE(OpenALLoad());
  // The address can be compared across the second load because the FakeAL keeps its own handle
  // open, so the library stays mapped at the same place.
  alGetError_t bound = alGetError;
  ASSERT_TRUE(OpenALLoad());
  EXPECT_EQ(alGetError, bound);
  // Resetting the defaults swaps the pointers without a call to OpenALUnload.
  OpenALResetDefaults();
  EXPECT_NE(alGetError, bound);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
}

}  // namespace
