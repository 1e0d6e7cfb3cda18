#include "audio/audio.h"

// No sources exist until the audio device is opened.
void alxUpdate(U32 elapsedMs) { (void)elapsedMs; }

// Without an open device no source can be made, so nothing plays.
AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const Matrix4F* transform) {
  (void)profile;
  (void)transform;
  return NULL_AUDIOHANDLE;
}

AUDIOHANDLE alxPlayHandle(AUDIOHANDLE handle) { return handle; }
