#pragma once
// The table of OpenAL parameter names that the audio script functions take.
#include "audio/alTypes.h"

namespace AudioEnumFlags {
// What a name applies to and how its value travels.
enum : U32 {
  Source = 0x1,
  Listener = 0x2,
  Context = 0x4,
  Get = 0x10,
  Set = 0x20,
  Int = 0x40,
  Float = 0x80,
  Float3 = 0x100,
  Float6 = 0x200,
};
}  // namespace AudioEnumFlags

// The enum of the first row named `name` (without regard to case) whose
// flags hold every bit of `mask`; -1 when there is none.
ALenum alxLookupEnum(const char* name, U32 mask);
