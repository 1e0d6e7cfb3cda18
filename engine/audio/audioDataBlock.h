#pragma once
// The audio data blocks: a profile names what to play (a file, a
// description, a sample environment), a description how to play it. The two
// environment blocks are data only: stored, checked, sent and handed on with
// a sound, never applied to OpenAL.
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "console/simDataBlock.h"
#include "core/resManager.h"

// Fields naming a data block of one class; each holds a
// SimObjectPtr of that class, so a deleted block reads as none.
DefineConsoleType(TypeAudioDescriptionPtr)
DefineConsoleType(TypeAudioEnvironmentPtr)
DefineConsoleType(TypeAudioSampleEnvironmentPtr)
DefineConsoleType(TypeAudioProfilePtr)

class AudioDescription : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioDescription() = default;
  DECLARE_CONOBJECT(AudioDescription);
  static void initPersistFields();

  bool onAdd() override;
  void packData(BitStream* stream) override;
  void unpackData(BitStream* stream) override;

  const SoundDescription* getDescription() const { return &mDescription; }

  SoundDescription mDescription;
};

// A reverb environment, by preset or by explicit parameters.
class AudioEnvironment : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  // The 26 room presets, by name only.
  enum Room {
    GENERIC,
    PADDEDCELL,
    ROOM,
    BATHROOM,
    LIVINGROOM,
    STONEROOM,
    AUDITORIUM,
    CONCERTHALL,
    CAVE,
    ARENA,
    HANGAR,
    CARPETEDHALLWAY,
    HALLWAY,
    STONECORRIDOR,
    ALLEY,
    FOREST,
    CITY,
    MOUNTAINS,
    QUARRY,
    PLAIN,
    PARKINGLOT,
    SEWERPIPE,
    UNDERWATER,
    DRUGGED,
    DIZZY,
    PSYCHOTIC,
    NumRooms
  };

  AudioEnvironment() = default;
  DECLARE_CONOBJECT(AudioEnvironment);
  static void initPersistFields();

  void packData(BitStream* stream) override;
  void unpackData(BitStream* stream) override;

  bool mUseRoom = true;
  S32 mRoom = GENERIC;
  S32 mRoomHF = 0;
  S32 mReflections = 0;
  S32 mReverb = 0;
  F32 mRoomRolloffFactor = 0.1f;
  F32 mDecayTime = 0.1f;
  F32 mDecayHFRatio = 0.1f;
  F32 mReflectionsDelay = 0.0f;
  F32 mReverbDelay = 0.0f;
  S32 mRoomVolume = 0;
  F32 mEffectVolume = 0.0f;
  F32 mDamping = 0.0f;
  F32 mEnvironmentSize = 10.0f;
  F32 mEnvironmentDiffusion = 1.0f;
  F32 mAirAbsorption = 0.0f;
  S32 mFlags = 0;
};

// Per-sound environment settings, handed to the source manager with a sound.
class AudioSampleEnvironment : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioSampleEnvironment() = default;
  DECLARE_CONOBJECT(AudioSampleEnvironment);
  static void initPersistFields();

  void packData(BitStream* stream) override;
  void unpackData(BitStream* stream) override;

  S32 mDirect = 0;
  S32 mDirectHF = 0;
  S32 mRoom = 0;
  // No field sets it; it still travels in the network form.
  S32 mUnnamed = 0;
  F32 mObstruction = 0.0f;
  F32 mObstructionLFRatio = 0.0f;
  F32 mOcclusion = 0.0f;
  F32 mOcclusionLFRatio = 0.0f;
  F32 mOcclusionRoomRatio = 0.0f;
  F32 mRoomRolloff = 0.0f;
  F32 mAirAbsorption = 0.0f;
  S32 mOutsideVolumeHF = 0;
  S32 mFlags = 0;
};

class AudioProfile : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioProfile();
  ~AudioProfile() override;
  DECLARE_CONOBJECT(AudioProfile);
  static void initPersistFields();

  bool onAdd() override;
  void onRemove() override;
  bool preload(bool server, char errorBuffer[256]) override;
  void packData(BitStream* stream) override;
  void unpackData(BitStream* stream) override;

  StringTableEntry mFilename = nullptr;
  SimObjectPtr<AudioDescription> mDescriptionObject;
  SimObjectPtr<AudioSampleEnvironment> mSampleEnvironment;
  bool mPreload = false;
  // Held while preloaded.
  Resource<AudioBuffer> mBuffer;

 private:
  void releaseBuffer();
};

namespace AudioDataBlocks {
// Whether a file name received from a peer may be read: a relative path
// with no "." or ".." segment and no backslash.
bool isSafeReceivedPath(const char* name);
}  // namespace AudioDataBlocks
