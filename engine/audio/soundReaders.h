#pragma once
// The WAV and Ogg Vorbis readers: a whole sound file to PCM bytes with its
// OpenAL format and frequency, without OpenAL.
#include <string>
#include <vector>

#include "audio/alTypes.h"

class Stream;

struct DecodedSound {
  ALenum format = 0;  // AL_FORMAT_MONO8 .. AL_FORMAT_STEREO16
  U32 frequency = 0;
  std::vector<U8> data;
};

// Most PCM bytes a sound decodes to (about 50 minutes of CD stereo).
constexpr size_t MaxDecodedSoundBytes = size_t(512) << 20;

// RIFF WAV with 8- or 16-bit PCM in one or two channels. False with the
// reason in `error` for anything else or a file without sound data.
bool readWAVData(Stream& stream, DecodedSound& out, std::string& error);
// Ogg Vorbis in one or two channels, as signed 16-bit little-endian.
bool readOggData(Stream& stream, DecodedSound& out, std::string& error);
