#pragma once
// The WAV and Ogg Vorbis readers: a whole sound file to PCM bytes with its
// OpenAL format and frequency, without OpenAL.
#include <string>
#include <vector>

#include "audio/alTypes.h"

class Stream;
struct OggVorbis_File;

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

// Where the PCM data of a WAV file lies: the chunks are walked as readWAVData
// walks them, and the stream is left at the first byte of "data".
struct WAVLayout {
  ALenum format = 0;
  U32 frequency = 0;
  U32 frameBytes = 0;
  U32 dataBytes = 0;  // whole frames, no more than the file holds
};
bool readWAVLayout(Stream& stream, WAVLayout& out, std::string& error);

// ov_open_callbacks on an engine stream (seek and tell only when the stream
// can position): vorbisfile's result.
int openOggStream(Stream& stream, OggVorbis_File* vf);
