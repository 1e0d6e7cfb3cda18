#pragma once
// Audio services the main loop and the GUI call.
#include "platform/types.h"

class AudioProfile;
class Matrix4F;

typedef U32 AUDIOHANDLE;
constexpr AUDIOHANDLE NULL_AUDIOHANDLE = 0;

// Periodic update of the sound sources (gains, finished and culled sources,
// streaming). Called at most every 125 ms; the elapsed time is informational.
void alxUpdate(U32 elapsedMs);

// A source made from the profile's description and file, not yet playing;
// NULL_AUDIOHANDLE on failure.
AUDIOHANDLE alxCreateSourceFromProfile(const AudioProfile* profile, const Matrix4F* transform = nullptr);
// Starts a created source; returns the handle, NULL_AUDIOHANDLE when none.
AUDIOHANDLE alxPlayHandle(AUDIOHANDLE handle);
