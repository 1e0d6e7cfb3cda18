#pragma once
// CRC-32 (the reflected 0xEDB88320 polynomial of zip and PNG). No inversion
// happens inside: the caller passes the start value and inverts the result
// itself where its format asks for it (zip: start 0xFFFFFFFF, invert).
#include "platform/types.h"

class Stream;

U32 calculateCRC(const void* data, U32 length, U32 crc = 0xFFFFFFFF);
// Folds the whole stream into crc, reading from position 0, and leaves the
// stream at position 0. A read that fails ends the sum with a console error.
U32 calculateCRCStream(Stream& stream, U32 crc = 0xFFFFFFFF);
