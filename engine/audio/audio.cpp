#include "audio/audio.h"

// No sources exist until the audio device is opened.
void alxUpdate(U32 elapsedMs) { (void)elapsedMs; }
