#pragma once
// Audio services the main loop calls.
#include "platform/types.h"

// Periodic update of the sound sources (gains, finished and culled sources,
// streaming). Called at most every 125 ms; the elapsed time is informational.
void alxUpdate(U32 elapsedMs);
