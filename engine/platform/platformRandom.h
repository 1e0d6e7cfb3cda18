#pragma once
// Random bytes from the operating system, for keys and other secrets: never
// take those from the engine's seeded generators.
#include "platform/types.h"

namespace Platform {
// Fills `size` bytes; false (with a console error) when the system cannot.
bool getRandomBytes(void* buffer, U32 size);
}  // namespace Platform
