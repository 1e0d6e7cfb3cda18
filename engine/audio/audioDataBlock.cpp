#include "audio/audioDataBlock.h"

#include <cstdio>

#include "console/console.h"
#include "console/simManager.h"

IMPLEMENT_CO_DATABLOCK_V1(AudioDescription);
IMPLEMENT_CO_DATABLOCK_V1(AudioSampleEnvironment);
IMPLEMENT_CO_DATABLOCK_V1(AudioProfile);

AudioProfile::AudioProfile() = default;

void AudioProfile::initPersistFields() { Parent::initPersistFields(); }

// A field naming an audio profile; an empty or unknown name holds none.
ConsoleType(TypeAudioProfilePtr, sizeof(AudioProfile*), "AudioProfilePtr")

ConsoleSetType(TypeAudioProfilePtr) {
  AudioProfile* profile = nullptr;
  if (argc == 1 && argv[0] && *argv[0] && !Sim::findObject(argv[0], profile))
    Con::errorf("TypeAudioProfilePtr: \"%s\" is not an audio profile", argv[0]);
  *static_cast<AudioProfile**>(dptr) = profile;
}

ConsoleGetType(TypeAudioProfilePtr) {
  AudioProfile* profile = *static_cast<AudioProfile**>(dptr);
  if (!profile) return "";
  char* buffer = Con::getConversionBuffer(256);
  if (profile->getName() && *profile->getName()) std::snprintf(buffer, 256, "%s", profile->getName());
  else std::snprintf(buffer, 256, "%u", profile->getId());
  return buffer;
}
