#include "audio/soundReaders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#undef OV_EXCLUDE_STATIC_CALLBACKS

#include "core/stream.h"

namespace {

// Skips `count` bytes by reading, at most 1024 at a time; false at the end.
bool skipBytes(Stream& stream, U64 count) {
  U8 scratch[1024];
  while (count > 0) {
    U32 n = U32(std::min<U64>(count, sizeof(scratch)));
    if (!stream.read(n, scratch)) return false;
    count -= n;
  }
  return true;
}


// What a format chunk says, when it is a format the readers play.
struct PCMFormat {
  ALenum format = 0;
  U32 frequency = 0;
  U32 frameBytes = 1;
};

// The RIFF chunk walk both readers share. Each "fmt " chunk is read here:
// one that is not 8- or 16-bit PCM in one or two channels sets `error` and
// `unsupported`, and ends the walk when `stopAtUnsupported`. Each "data"
// chunk after a playable format is handed to `onData(format, size)`, which
// reads from its start and gives back the bytes it read, or nothing to end
// the walk. Other chunks are skipped. False when even the header is missing.
struct WAVWalk {
  PCMFormat format;
  bool havePCM = false;
  bool unsupported = false;
};

template <typename OnData>
bool walkWAV(Stream& stream, WAVWalk& walk, std::string& error, bool stopAtUnsupported, OnData onData) {
  U8 riffId[4], formType[4];
  U32 riffSize = 0;
  if (!stream.read(4, riffId) || !stream.read(&riffSize) || !stream.read(4, formType)) {
    error = "too short for a RIFF header";
    return false;
  }
  // Counted wide and signed: sizes from the file never wrap.
  S64 remaining = S64((U64(riffSize) + 1) & ~U64(1)) - 4;
  while (remaining > 0 && stream.getStatus() == Stream::Ok) {
    char id[4];
    U32 size = 0;
    if (!stream.read(4, id) || !stream.read(&size)) break;
    U64 padded = U64(size) + (size & 1);
    U64 consumed = 0;
    if (memcmp(id, "fmt ", 4) == 0 && size >= 16) {
      U16 tag = 0, channels = 0, blockAlign = 0, bits = 0;
      U32 rate = 0, byteRate = 0;
      if (!stream.read(&tag) || !stream.read(&channels) || !stream.read(&rate) || !stream.read(&byteRate) ||
          !stream.read(&blockAlign) || !stream.read(&bits))
        break;
      consumed = 16;
      walk.havePCM = false;
      if (tag != 1) {
        walk.unsupported = true;
        error = "not PCM (format tag " + std::to_string(tag) + ")";
        if (stopAtUnsupported) break;
      } else if ((bits != 8 && bits != 16) || channels == 0 || channels > 2 || rate == 0) {
        walk.unsupported = true;
        error = std::to_string(channels) + " channels of " + std::to_string(bits) + " bits at " +
                std::to_string(rate) + " Hz is not supported";
        if (stopAtUnsupported) break;
      } else {
        walk.havePCM = true;
        walk.format.format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                           : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
        walk.format.frequency = rate;
        walk.format.frameBytes = U32(channels) * (bits / 8);
      }
    } else if (memcmp(id, "data", 4) == 0 && walk.havePCM) {
      std::optional<U64> read = onData(walk.format, size);
      if (!read) break;
      consumed = *read;
    }
    if (!skipBytes(stream, padded - consumed)) break;
    remaining -= S64(padded) + 8;
  }
  return true;
}

// The whole frames a data chunk of `size` bytes holds, no more than the
// stream still has: the size field may claim more.
U32 wholeFrames(Stream& stream, U32 size, U32 frameBytes) {
  U32 n = std::min(size, streamBytesLeft(stream));
  return n - n % frameBytes;
}

}  // namespace

bool readWAVData(Stream& stream, DecodedSound& out, std::string& error) {
  out = DecodedSound();
  WAVWalk walk;
  bool haveData = false;
  auto readData = [&](const PCMFormat& format, U32 size) -> std::optional<U64> {
    U32 n = wholeFrames(stream, size, format.frameBytes);
    std::vector<U8> data;
    try {
      data.resize(n);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    if (n && !stream.read(n, data.data())) return std::nullopt;
    out.data = std::move(data);
    out.format = format.format;
    out.frequency = format.frequency;
    haveData = true;
    return n;
  };
  if (!walkWAV(stream, walk, error, false, readData)) return false;

  if (walk.unsupported) {
    out = DecodedSound();
    return false;
  }
  if (!haveData || out.data.empty()) {
    out = DecodedSound();
    error = walk.havePCM ? "no sound data" : "no PCM format chunk";
    return false;
  }
  return true;
}

bool readWAVLayout(Stream& stream, WAVLayout& out, std::string& error) {
  out = WAVLayout();
  WAVWalk walk;
  // Ends the walk at the first data chunk, with the stream at its start.
  auto findData = [&](const PCMFormat& format, U32 size) -> std::optional<U64> {
    out.format = format.format;
    out.frequency = format.frequency;
    out.frameBytes = format.frameBytes;
    out.dataBytes = wholeFrames(stream, size, format.frameBytes);
    return std::nullopt;
  };
  if (!walkWAV(stream, walk, error, true, findData)) return false;
  if (!walk.unsupported && out.dataBytes > 0) return true;
  if (!walk.unsupported) error = walk.havePCM ? "no sound data" : "no PCM format chunk";
  out = WAVLayout();
  return false;
}

// ---- Ogg Vorbis

namespace {

size_t oggRead(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  Stream* stream = static_cast<Stream*>(source);
  size_t bytes = count > std::numeric_limits<U32>::max() / size ? std::numeric_limits<U32>::max() : size * count;
  U32 want = std::min<U32>(U32(bytes), streamBytesLeft(*stream));
  if (want == 0) return 0;
  U32 start = stream->getPosition();
  stream->read(want, ptr);
  return (stream->getPosition() - start) / size;
}

int oggSeek(void* source, ogg_int64_t offset, int whence) {
  Stream* stream = static_cast<Stream*>(source);
  S64 base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = stream->getPosition(); break;
    case SEEK_END: base = stream->getStreamSize(); break;
    default: return -1;
  }
  S64 target = base + offset;
  if (target < 0 || target > S64(stream->getStreamSize())) return -1;
  return stream->setPosition(U32(target)) ? 0 : -1;
}

long oggTell(void* source) { return long(static_cast<Stream*>(source)->getPosition()); }

ov_callbacks callbacksFor(Stream& stream) {
  ov_callbacks callbacks = {oggRead, nullptr, nullptr, nullptr};
  if (stream.hasCapability(Stream::StreamPosition)) {
    callbacks.seek_func = oggSeek;
    callbacks.tell_func = oggTell;
  }
  return callbacks;
}

// The most the expected length reserves ahead: a damaged header may claim any.
constexpr size_t kMaxReserve = size_t(64) << 20;
constexpr int kPiece = 4096;

}  // namespace

bool readOggData(Stream& stream, DecodedSound& out, std::string& error) {
  // The caller's vector keeps its memory: a reader used again does not pay
  // for touching fresh pages.
  out.format = 0;
  out.frequency = 0;
  out.data.clear();
  OggVorbis_File vf;
  if (ov_open_callbacks(&stream, &vf, nullptr, 0, callbacksFor(stream)) < 0) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  vorbis_info* info = ov_info(&vf, -1);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    error = info ? std::to_string(info->channels) + " channels at " + std::to_string(info->rate) +
                       " Hz is not supported"
                 : "no stream information";
    ov_clear(&vf);
    return false;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  out.format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  out.frequency = U32(rate);

  ogg_int64_t samples = ov_pcm_total(&vf, -1);
  if (samples > 0) {
    size_t expected = size_t(std::min<ogg_int64_t>(samples, ogg_int64_t(kMaxReserve))) * size_t(channels) * 2;
    out.data.reserve(std::min(expected, kMaxReserve));
  }

  bool ok = true;
  size_t used = 0;
  try {
    for (;;) {
      if (used + kPiece > MaxDecodedSoundBytes) {
        error = "decodes to more than " + std::to_string(MaxDecodedSoundBytes >> 20) + " MiB";
        ok = false;
        break;
      }
      if (out.data.size() < used + kPiece) out.data.resize(used + kPiece);
      int section = 0;
      long n = ov_read(&vf, reinterpret_cast<char*>(out.data.data() + used), kPiece, 0, 2, 1, &section);
      if (n <= 0) break;
      // A chained link in another layout would play as noise: stop before it.
      vorbis_info* link = ov_info(&vf, section);
      if (!link || link->channels != channels || link->rate != rate) break;
      used += size_t(n);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    ok = false;
  }
  ov_clear(&vf);
  out.data.resize(used);
  if (ok && used == 0) error = "no sound data";
  if (!ok || used == 0) {
    out.data.clear();
    out.format = 0;
    out.frequency = 0;
    return false;
  }
  return true;
}

int openOggStream(Stream& stream, OggVorbis_File* vf) {
  return ov_open_callbacks(&stream, vf, nullptr, 0, callbacksFor(stream));
}
