#pragma once
// The event pump: SDL events become platform events, at most a fixed number
// per main-loop pass; platform start-up, shutdown and per-pass processing.
#include <SDL2/SDL.h>

#include "platform/types.h"

namespace LinuxEvents {

constexpr U32 kPumpLimit = 100;

// Handles one SDL event; true when it asks the program to quit.
bool handleEvent(const SDL_Event& event);
// Takes at most `limit` events off SDL's queue; sets `quit` when one asked to
// quit (the rest stay queued). Returns the number handled.
U32 pump(U32 limit, bool& quit);

// Platform start-up and shutdown (library steps) and the per-pass step.
bool platformInit();
void platformShutdown();
void platformProcess();

// The pacing wait: returns after at most ms, earlier when input arrives
// (SDL events, a watched descriptor, or wake() from any thread): true then.
bool waitForInput(U32 ms);
void wake();

}  // namespace LinuxEvents
