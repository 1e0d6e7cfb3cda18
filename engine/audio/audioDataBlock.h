#pragma once
// The audio data blocks: a profile names what to play (a file, a
// description, a sample environment), a description how to play it.
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "console/consoleTypes.h"
#include "console/simDataBlock.h"
#include "core/resManager.h"

DefineConsoleType(TypeAudioProfilePtr)

class AudioDescription : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioDescription() = default;
  DECLARE_CONOBJECT(AudioDescription);

  const SoundDescription* getDescription() const { return &mDescription; }

  SoundDescription mDescription;
};

// Per-sound environment settings, handed to the source manager with a sound.
class AudioSampleEnvironment : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioSampleEnvironment() = default;
  DECLARE_CONOBJECT(AudioSampleEnvironment);
};

class AudioProfile : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioProfile();
  DECLARE_CONOBJECT(AudioProfile);
  static void initPersistFields();

  StringTableEntry mFilename = nullptr;
  SimObjectPtr<AudioDescription> mDescriptionObject;
  SimObjectPtr<AudioSampleEnvironment> mSampleEnvironment;
  bool mPreload = false;
  // Held while preloaded.
  Resource<AudioBuffer> mBuffer;
};
