// The audio data blocks' network forms: packed through a BitStream and
// compared bit for bit with a small writer of the same forms in Python
// (tests/fixtures/sound/audio-block-bits.py), then read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "audio/audioDataBlock.h"
#include "console/simManager.h"
#include "console/simTestUtil.h"
#include "core/bitStream.h"
#include "testUtil.h"

namespace audioDataBlockTest {

using corvex::test::SimTest;

// What the Python writer gives: "<bit count> <hex bytes>".
std::string pythonForm(const std::string& kind, const std::string& fields) {
  std::string out;
  // The fields become part of a shell command line, so they must arrive already quoted, as
  // forPython leaves them. A failed run is recorded but does not stop the test; its output is
  // still returned and compared.
  int rc = corvex::test::runCommand("python3 " CORVEX_TEST_FIXTURES "/sound/audio-block-bits.py " + kind + " " + fields, &out);
  EXPECT_EQ(rc, 0) << out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// The same for a packed stream.
std::string engineForm(const BitStream& stream, const U8* data) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  // The bit count is rounded up to whole bytes, so 6 bits print as one byte. Unused bits of the
  // last byte are printed too, which is why pack clears the buffer first.
  for (S32 i = 0; i < (stream.getBitPosition() + 7) / 8; ++i) {
    hex += digits[data[i] >> 4];
    hex += digits[data[i] & 15];
  }
  return std::to_string(stream.getBitPosition()) + " " + hex;
}

class AudioBlockForms : public SimTest {
 protected:
  // Sets script fields ("name=value" words; values without blanks but for
  // coneVector, whose three numbers are joined by commas here).
  static void setFields(SimObject* obj, const std::string& fields) {
    size_t pos = 0;
    // Words must be parted by single blanks. An empty string sets nothing and leaves the block at
    // its defaults.
    while (pos < fields.size()) {
      size_t end = fields.find(' ', pos);
      if (end == std::string::npos) end = fields.size();
      std::string item = fields.substr(pos, end - pos);
      size_t eq = item.find('=');
      std::string value = item.substr(eq + 1);
      for (char& c : value)
        if (c == ',') c = ' ';
      obj->setDataField(StringTable->insert(item.substr(0, eq).c_str()), nullptr, value.c_str());
      pos = end + 1;
    }
  }
  static std::string forPython(const std::string& fields) {
    // Each name=value is one argument; a vector's blanks are quoted.
    std::string quoted, word;
    size_t pos = 0;
    // The test is <= and not <, so an empty field string still yields one empty quoted argument.
    // Otherwise the last word moves pos past the size and ends the loop.
    while (pos <= fields.size()) {
      size_t end = fields.find(' ', pos);
      if (end == std::string::npos) end = fields.size();
      word = fields.substr(pos, end - pos);
      for (char& c : word)
        if (c == ',') c = ' ';
      // The quotes keep a vector such as coneVector=0 0 1 together as one shell argument.
      quoted += "'" + word + "' ";
      pos = end + 1;
    }
    return quoted;
  }
  template <class T>
  std::string pack(T* block) {
    // Clearing makes the leftover bits of the last byte predictable and removes what an earlier,
    // longer pack left behind.
    std::memset(mData, 0, sizeof mData);
    BitStream stream(mData, sizeof mData);
    block->packData(&stream);
    EXPECT_FALSE(stream.hasError());
    return engineForm(stream, mData);
  }
  template <class T>
  T* unpackInto(T* block) {
    // Reads from the start of the shared buffer, so it sees whatever was packed or written there
    // last. Another pack in between would replace the data.
    BitStream stream(mData, sizeof mData);
    block->unpackData(&stream);
    return block;
  }
  // A block added as script adds one (its onAdd checks run).
  template <class T>
  T* added(const std::string& fields, bool network = false) {
    T* block = new T;
    setFields(block, fields);
    // The order matters: fields are set before registering so that the checks in onAdd see them,
    // and the id is assigned before registering so that the block is registered under it.
    if (network) block->assignId();
    EXPECT_TRUE(block->registerObject());
    // Deleted with the simulation.
    if (!network) Sim::getRootGroup()->addObject(block);
    return block;
  }

  // Shared by pack, unpackInto and the streams the tests open directly; it holds one packed block
  // at a time.
  U8 mData[256];
};

TEST_F(AudioBlockForms, EveryBlockPacksAsTheReferenceWriterDoes) {
  struct Case {
    const char* kind;
    const char* fields;
  };
  const Case cases[] = {
      {"description", ""},
      {"description", "volume=0.5 type=9"},
      {"description", "volume=0.75 isLooping=1 loopCount=3 minLoopGap=100 maxLoopGap=250 isStreaming=1 type=31"},
      {"description",
       "is3D=1 referenceDistance=2.5 maxDistance=40 coneInsideAngle=90 coneOutsideAngle=180 coneOutsideVolume=0.25 "
       "coneVector=0,0,1 environmentLevel=0.5 type=2"},
      {"description", "is3D=1 coneVector=1,0,0"},
      {"environment", ""},
      {"environment", "useRoom=1 room=ARENA"},
      {"environment",
       "useRoom=0 roomHF=-100 reflections=-2000 reverb=300 roomRolloffFactor=2 decayTime=25 decayHFRatio=0.5 "
       "reflectionsDelay=0.02 reverbDelay=0.05 roomVolume=-500 effectVolume=0.5 damping=1.5 environmentSize=7.5 "
       "environmentDiffusion=0.8 airAbsorption=-5 flags=63"},
      {"environment", "useRoom=0 decayTime=0 environmentSize=1000 airAbsorption=-1000"},
      {"sample", ""},
      {"sample",
       "direct=-100 directHF=-200 room=-300 obstruction=0.5 obstructionLFRatio=0.25 occlusion=1 occlusionLFRatio=0.75 "
       "occlusionRoomRatio=2.5 roomRolloff=10 airAbsorption=3 outsideVolumeHF=-50 flags=5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.fields);
    std::string engine;
    std::string kind = c.kind;
    if (kind == "description")
      engine = pack(added<AudioDescription>(c.fields));
    else if (kind == "environment")
      engine = pack(added<AudioEnvironment>(c.fields));
    else
      engine = pack(added<AudioSampleEnvironment>(c.fields));
    // Both writers start from the same field text, so a difference lies in the form itself: the
    // bit count shows a field of another width, the bytes another value or order.
    EXPECT_EQ(engine, pythonForm(kind, forPython(c.fields)));
  }
}

TEST_F(AudioBlockForms, WhatArrivesIsWhatTheFormsCarry) {
  // A channel above 7 arrives as its low three bits.
  AudioDescription* sent = added<AudioDescription>("type=9 volume=0.5");
  pack(sent);
  AudioDescription received;
  unpackInto(&received);
  // 9 is 1001 in binary and its low three bits are 001, so it arrives as 1.
  EXPECT_EQ(received.mDescription.mType, 1);
  // The volume travels in six bits: 0.5 * 63 is 31.5, cut to 31, so it comes back as about 0.492.
  EXPECT_NEAR(received.mDescription.mVolume, 31.0f / 63.0f, 1e-6f);

  // A description without is3D sends none of its 3-D settings.
  AudioDescription* flat = added<AudioDescription>("referenceDistance=7 maxDistance=9");
  pack(flat);
  AudioDescription flatReceived;
  unpackInto(&flatReceived);
  // The sender's 7 and 9 stay behind; the receiver shows its own defaults, 1 and 100.
  EXPECT_EQ(flatReceived.mDescription.mReferenceDistance, 1.0f);
  EXPECT_EQ(flatReceived.mDescription.mMaxDistance, 100.0f);

  // A preset sends one flag and five bits; the receiver's own parameters stay.
  AudioEnvironment* preset = added<AudioEnvironment>("room=ARENA decayTime=5");
  // Hex 13 is 010011 in six bits: the lowest bit is the flag and the other five hold 9, the
  // preset's number.
  EXPECT_EQ(pack(preset), "6 13");
  AudioEnvironment presetReceived;
  // Both values differ from what the sender holds, so the checks can tell a parameter that was
  // left alone from one that was overwritten.
  presetReceived.mDecayTime = 3.0f;
  presetReceived.mUseRoom = false;
  unpackInto(&presetReceived);
  EXPECT_TRUE(presetReceived.mUseRoom);
  EXPECT_EQ(presetReceived.mRoom, AudioEnvironment::ARENA);
  EXPECT_EQ(presetReceived.mDecayTime, 3.0f);

  // decayTime 25 arrives as 20; reverbDelay 0.05 travels as 63 of 127.
  AudioEnvironment* env = added<AudioEnvironment>("useRoom=0 decayTime=25 reverbDelay=0.05");
  pack(env);
  BitStream peek(mData, sizeof mData);
  peek.readFlag();
  // Steps over the seven fields ahead of reverbDelay, whose widths must match the packed form
  // exactly. The delay is scaled to a range of 0.1, so 0.05 becomes 63.5 of 127 and is cut to 63.
  for (S32 bits : {14, 15, 14, 8, 8, 8, 9}) peek.readInt(bits);
  EXPECT_EQ(peek.readInt(7), 63);
  AudioEnvironment envReceived;
  unpackInto(&envReceived);
  EXPECT_FLOAT_EQ(envReceived.mDecayTime, 20.0f);
  EXPECT_FLOAT_EQ(envReceived.mReverbDelay, 63.0f / 127.0f * 0.1f);
  EXPECT_EQ(envReceived.mRoomHF, 0);
  EXPECT_NEAR(envReceived.mEnvironmentSize, 10.0f, 0.1f);

  AudioSampleEnvironment* sample = added<AudioSampleEnvironment>("direct=-100 occlusion=0.5 flags=9");
  sample->mUnnamed = 42;
  pack(sample);
  AudioSampleEnvironment sampleReceived;
  unpackInto(&sampleReceived);
  EXPECT_EQ(sampleReceived.mDirect, -100);
  EXPECT_EQ(sampleReceived.mUnnamed, 42);
  // 9 has the bits 8 and 1 set, and the 8 is not carried.
  EXPECT_EQ(sampleReceived.mFlags, 1);
  // Nine bits hold the fraction: 0.5 * 511 is 255.5, cut to 255.
  EXPECT_NEAR(sampleReceived.mOcclusion, 255.0f / 511.0f, 1e-6f);
}

TEST_F(AudioBlockForms, ANonFiniteDistanceReceivedKeepsTheDefault) {
  const F32 nan = std::numeric_limits<F32>::quiet_NaN(), inf = std::numeric_limits<F32>::infinity();
  std::memset(mData, 0, sizeof mData);
  BitStream stream(mData, sizeof mData);
  // Written by hand because the bad values have to reach the reader directly. The order and widths
  // must follow the description's packed form, or every later field would be read from the wrong
  // bits.
  stream.writeFloat(1.0f, 6);
  stream.writeFlag(false);
  stream.writeFlag(false);
  stream.writeFlag(true);
  stream.write(nan);
  stream.write(inf);
  stream.writeInt(90, 9);
  stream.writeInt(180, 9);
  stream.writeFloat(1.0f, 6);
  stream.writeNormalVector(Point3F(0, 0, 1), 8);
  stream.write(-nan);
  stream.writeInt(0, 3);
  AudioDescription received;
  // Starts at 5 to show which value a refused distance falls back to: the class default of 1, not
  // what the receiver held before.
  received.mDescription.mReferenceDistance = 5.0f;
  unpackInto(&received);
  EXPECT_TRUE(received.mDescription.mIs3D);
  EXPECT_EQ(received.mDescription.mReferenceDistance, 1.0f);
  EXPECT_EQ(received.mDescription.mMaxDistance, 100.0f);
  EXPECT_EQ(received.mDescription.mEnvironmentLevel, 0.0f);
  // The angle lies after both refused distances, so this checks that they were still consumed and
  // reading stayed in step.
  EXPECT_EQ(received.mDescription.mConeOutsideAngle, 180);
}

TEST_F(AudioBlockForms, AProfileTravelsByIdsAndTakesOnlyGameRelativeFiles) {
  AudioDescription* desc = added<AudioDescription>("volume=0.5", true);
  AudioSampleEnvironment* env = added<AudioSampleEnvironment>("", true);
  AudioProfile* profile = added<AudioProfile>("filename=sounds/engine.wav", true);
  profile->mDescriptionObject = desc;
  profile->mSampleEnvironment = env;
  pack(profile);
  BitStream peek(mData, sizeof mData);
  EXPECT_TRUE(peek.readFlag());
  // An id is sent less 3 and in ten bits, after a flag saying that there is one. This covers ids 3
  // to 1026, so the blocks here are created with network ids.
  EXPECT_EQ(U32(peek.readInt(10)), desc->getId() - 3);

  AudioProfile received;
  unpackInto(&received);
  EXPECT_EQ(received.mDescriptionObject.getObject(), desc);
  EXPECT_EQ(received.mSampleEnvironment.getObject(), env);
  ASSERT_NE(received.mFilename, nullptr);
  EXPECT_STREQ(received.mFilename, "sounds/engine.wav");
  EXPECT_TRUE(received.mPreload);

  // Ids of blocks of another class read as none.
  profile->mDescriptionObject = nullptr;
  profile->mSampleEnvironment = nullptr;
  pack(profile);
  BitStream wrong(mData, sizeof mData);
  // Overwrites the first eleven bits with a flag and the id of a sample environment where a
  // description is expected. The bits behind them were laid out for a profile without ids, so only
  // the description is checked.
  wrong.writeFlag(true);
  wrong.writeInt(S32(env->getId() - 3), 10);
  AudioProfile mismatched;
  unpackInto(&mismatched);
  EXPECT_EQ(mismatched.mDescriptionObject.getObject(), nullptr);

  // A name that would leave the game folder is not taken.
  for (const char* name : {"../secret.wav", "sounds/../../x.wav", "/etc/passwd", "~/x.wav", "a\\..\\b.wav", "..",
                           "c:/x.wav"}) {
    SCOPED_TRACE(name);
    // Set directly on the sender, so the name is packed as it stands and it is up to the receiver
    // to refuse it.
    profile->mFilename = StringTable->insert(name);
    pack(profile);
    // Cleared between packing and unpacking, so the one line counted below comes from the
    // unpacking.
    capture.clear();
    AudioProfile refused;
    unpackInto(&refused);
    EXPECT_EQ(refused.mFilename, nullptr);
    EXPECT_EQ(linesWith("AudioProfile::unpackData - refused sound file name").size(), 1u);
  }
  for (const char* name : {"sounds/x.wav", "./x.ogg", "a..b/c.wav", "sounds/...wav"}) {
    SCOPED_TRACE(name);
    // Two dots are refused as a whole folder name, not wherever they occur, so "a..b" and "...wav"
    // pass. The refused list above shows that a backslash counts as a separator too.
    EXPECT_TRUE(AudioDataBlocks::isSafeReceivedPath(name));
  }
}

TEST_F(AudioBlockForms, ProfilesLetGoOfDeletedBlocks) {
  AudioDescription* desc = added<AudioDescription>("");
  AudioProfile* profile = added<AudioProfile>("filename=x.wav");
  setFields(profile, "description=" + std::to_string(desc->getId()));
  EXPECT_EQ(profile->mDescriptionObject.getObject(), desc);
  EXPECT_EQ(std::string(profile->getDataField(StringTable->insert("description"), nullptr)),
            std::to_string(desc->getId()));
  desc->deleteObject();
  // The profile's reference clears itself when the block is deleted, so it does not dangle.
  // Creating a source from a profile without a description then gives 0 and no handle.
  EXPECT_EQ(profile->mDescriptionObject.getObject(), nullptr);
  EXPECT_EQ(alxCreateSourceFromProfile(profile), 0u);
}

}  // namespace audioDataBlockTest
