#pragma once
// The journal's value channel: values that must come out the same on
// playback (a random seed) are written while a journal is recorded and read
// back while it is played. The journal attaches the stream it records to or
// plays from; with none attached nothing is written and reads fail.
#include "platform/types.h"

class Stream;

namespace Journal {
void attach(Stream* stream);
Stream* attached();
// False (value untouched) when no stream is attached or it is exhausted.
bool read(U32& value);
void write(U32 value);
}  // namespace Journal
