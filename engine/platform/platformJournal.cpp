/*
 * Passes 32-bit values to and from whichever stream is attached, through one global pointer that
 * this code never deletes.
 */
#include "platform/platformJournal.h"

#include "core/stream.h"

namespace Journal {
namespace {
Stream* gStream = nullptr;
}

void attach(Stream* stream) { gStream = stream; }
Stream* attached() { return gStream; }

bool read(U32& value) {
  U32 v = 0;
  if (!gStream || !gStream->read(&v)) return false;
  value = v;
  return true;
}

void write(U32 value) {
  if (gStream) gStream->write(value);
}
}  // namespace Journal
