#pragma once
// Audio data blocks as the GUI sees them: a sound profile that a field can
// name. Sources are made from it by the audio calls in audio.h.
#include "console/consoleTypes.h"
#include "console/simDataBlock.h"

DefineConsoleType(TypeAudioProfilePtr)

class AudioProfile : public SimDataBlock {
  typedef SimDataBlock Parent;

 public:
  AudioProfile();
  DECLARE_CONOBJECT(AudioProfile);
  static void initPersistFields();
};
