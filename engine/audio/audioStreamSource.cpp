/*
 * Plays long sounds through OpenAL by keeping a short queue of PCM pieces on a source instead of
 * loading the whole sound. createStreamSource picks the kind from the name, the owner sets mSource
 * and mDescription, and initStream then fills and queues the first pieces without starting
 * playback. Each updateBuffers call takes played buffers off, refills them from the decoder or WAV
 * data and queues them again, until bEndOfData stops the refilling or looping rewinds it. The
 * mixed kind reads no file: its buffers are handed out to be filled and come back once played.
 */
#include "audio/audioStreamSource.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>
#undef OV_EXCLUDE_STATIC_CALLBACKS

#include "audio/openAL.h"
#include "audio/soundReaders.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platformString.h"

namespace {

StreamSourceMaker gTestMaker = nullptr;

// Shared by every Vorbis stream, used only inside one call.
char gInitScratch[AudioStreams::PieceBytes];
char gUpdateScratch[AudioStreams::PieceBytes];


// Stops the source and takes every buffer off it, so that the buffers can
// be deleted: OpenAL refuses to delete a buffer still queued.
void detachSource(ALuint source) {
  if (!source) return;
  // The stop comes first because OpenAL does not let AL_BUFFER change on a playing or paused
  // source.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
}

// The value starts at 0, so a query that fails reads as zero buffers and as neither AL_PLAYING nor
// AL_STOPPED.
ALint sourceInt(ALuint source, ALenum param) {
  ALint value = 0;
  alGetSourcei(source, param, &value);
  return value;
}

// Fills the file buffers from the start of the data and queues those that
// got data. `fill(buffer)` puts the next piece into one buffer and says
// whether there was one; `endOfData` is the stream's own flag.
template <class Fill>
bool queueFirstPieces(ALuint source, ALuint (&buffers)[AudioStreams::FileBuffers], const bool& endOfData,
                      const char* filename, Fill fill) {
  // Only filled buffers are queued: OpenAL refuses a queue that holds a
  // buffer without data.
  U32 filled = 0;
  // endOfData is a reference, so the loop sees the flag that fill sets. With 70000 bytes the
  // pieces are 32768, 32768 and 4464; the third sets the flag and 3 of the 16 buffers are queued.
  for (U32 i = 0; i < AudioStreams::FileBuffers && !endOfData; ++i) {
    if (!fill(buffers[i])) break;
    if (alGetError() != AL_NO_ERROR) return false;
    ++filled;
  }
  if (filled == 0) {
    Con::errorf("Could not open '%s' for streaming; no sound data", filename);
    return false;
  }
  alSourceQueueBuffers(source, ALsizei(filled), buffers);
  if (alGetError() != AL_NO_ERROR) return false;
  // Looping is done by rewinding the data. A source with AL_LOOPING set would repeat its queue and
  // never report a buffer as processed, so nothing would be refilled.
  alSourcei(source, AL_LOOPING, AL_FALSE);
  return true;
}

// Takes the played buffers off the source and queues them again with the
// next pieces; a looping stream starts over at its end.
template <class Fill, class Rewind>
bool refillPlayed(ALuint source, const bool& endOfData, bool looping, Fill fill, Rewind rewind) {
  // Drops any older error, so that the checks below speak only for the calls made here.
  alGetError();
  // A source that ran dry is refilled before it plays again, so that it does
  // not repeat what it has played; it left its source, so it is started again.
  const bool ranDry = sourceInt(source, AL_SOURCE_STATE) == AL_STOPPED;
  // On a stopped source the whole queue counts as processed, so a source that ran dry gets all its
  // buffers back in one pass.
  ALint processed = sourceInt(source, AL_BUFFERS_PROCESSED);
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) return false;
    // Without looping, buffers played after the end stay off the queue. The queue drains, the
    // source stops, and hasPlayedOut can turn true.
    if (endOfData) continue;
    if (fill(buffer)) {
      if (alGetError() != AL_NO_ERROR) return false;
      alSourceQueueBuffers(source, 1, &buffer);
      if (alGetError() != AL_NO_ERROR) return false;
    }
    // Rewinding inside the loop lets the next played buffer take the first piece again, so the
    // start of the sound follows its last piece in the queue without a gap.
    if (endOfData && looping) rewind();
  }
  // Once a non-looping stream has ended and drained, nothing is queued, so it is not started
  // again.
  if (ranDry && sourceInt(source, AL_BUFFERS_QUEUED) > 0) alSourcePlay(source);
  return true;
}

void releaseBuffers(ALuint source, ALuint (&buffers)[AudioStreams::FileBuffers], bool& allocated) {
  if (!allocated) return;
  detachSource(source);
  alDeleteBuffers(ALsizei(AudioStreams::FileBuffers), buffers);
  // Clears an error the deletion may have left, which the next caller's check would otherwise take
  // for its own.
  alGetError();
  std::fill(std::begin(buffers), std::end(buffers), 0u);
  allocated = false;
}

}  // namespace

void setTestStreamSourceMaker(StreamSourceMaker maker) { gTestMaker = maker; }

// The caller owns the result. A test maker is asked first, and when it returns null the built-in
// kinds are still tried.
AudioStreamSource* createStreamSource(const char* filename) {
  if (!filename) return nullptr;
  if (gTestMaker)
    if (AudioStreamSource* made = gTestMaker(filename)) return made;
  if (strcasecmp(filename, "oggMixedStream") == 0) return new OggMixedStreamSource(filename);
  if (strlen(filename) < 4) return nullptr;
  if (endsWithNoCase(filename, ".ogg")) return new VorbisStreamSource(filename);
  if (endsWithNoCase(filename, ".wav")) return new WavStreamSource(filename);
  return nullptr;
}

// ---- Ogg Vorbis

VorbisStreamSource::VorbisStreamSource(const char* filename) { mFilename = StringTable->insert(filename); }

// closeFile runs even after freeStream: it nulls what it releases, so a second call does nothing,
// and it also closes a file that was opened without the stream becoming ready.
VorbisStreamSource::~VorbisStreamSource() {
  if (bIsValid && bReady) freeStream();
  closeFile();
}

// The decoder reads through mStream, so the engine stream is opened first and has to stay open as
// long as mVorbisFile is in use.
bool VorbisStreamSource::openFile() {
  mStream = ResourceManager ? ResourceManager->openStream(mFilename) : nullptr;
  if (!mStream) return false;
  mVorbisFile = new OggVorbis_File;
  int result = openOggStream(*mStream, mVorbisFile);
  if (result < 0) {
    const char* why = result == OV_ENOTVORBIS ? "; not a Vorbis file"
                      : result == OV_EVERSION ? "; bad version"
                      : result == OV_EBADHEADER ? "; bad header"
                                                : "";
    Con::errorf("Could not open '%s' for streaming%s", mFilename, why);
    // Only the memory is freed here, since vorbisfile clears its own state when opening fails;
    // bFileOpen is still false for the same reason.
    delete mVorbisFile;
    mVorbisFile = nullptr;
    ResourceManager->closeStream(mStream);
    mStream = nullptr;
    return false;
  }
  bFileOpen = true;
  vorbis_info* info = ov_info(mVorbisFile, -1);
  // Buffers hold one or two channels only.
  if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0) {
    Con::errorf("Could not open '%s' for streaming; %d channels at %ld Hz are not supported", mFilename,
                info ? info->channels : 0, info ? info->rate : 0L);
    closeFile();
    return false;
  }
  mChannels = info->channels;
  mFrequency = ALsizei(info->rate);
  mFormat = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  ogg_int64_t samples = ov_pcm_total(mVorbisFile, -1);
  // A stream that cannot tell its length is read until the decoder ends.
  mTotalBytes = samples >= 0 ? U64(samples) * U64(info->channels == 1 ? 2 : 4) : ~U64(0);
  mBytesLeft = mTotalBytes;
  mCurrentSection = 0;
  return true;
}

void VorbisStreamSource::closeFile() {
  // The decoder is cleared before its stream is closed. It was given no close callback, so closing
  // the stream remains the job of this method.
  if (bFileOpen && mVorbisFile) ov_clear(mVorbisFile);
  bFileOpen = false;
  delete mVorbisFile;
  mVorbisFile = nullptr;
  if (mStream && ResourceManager) ResourceManager->closeStream(mStream);
  mStream = nullptr;
}

// ov_read may return far less than asked, so pieces are gathered until the buffer is full or the
// data ends. A short count is normal for the last piece; 0 means nothing is left.
U32 VorbisStreamSource::decodePiece(char* out) {
  if (!bFileOpen) return 0;
  U32 used = 0;
  while (used < AudioStreams::PieceBytes) {
    int want = int(std::min<U32>(4096, AudioStreams::PieceBytes - used));
    int section = mCurrentSection;
    long n = ov_read(mVorbisFile, out + used, want, 0, 2, 1, &section);
    // A hole is a gap in the data, not its end; decoding carries on behind it.
    if (n == OV_HOLE) continue;
    if (n <= 0) break;
    // A chained link in another layout would play as noise: it ends the data.
    vorbis_info* link = ov_info(mVorbisFile, section);
    // The bytes just read are not added to `used`, so they are dropped, while what was gathered
    // before them is still returned.
    if (!link || link->channels != mChannels || link->rate != mFrequency) break;
    mCurrentSection = section;
    used += U32(n);
  }
  return used;
}

bool VorbisStreamSource::fillBuffer(ALuint buffer, char* scratch) {
  // Tested before decoding, so that the last piece raises the flag itself: with exactly 32768
  // bytes left, this call is the last and no empty read has to follow.
  if (mBytesLeft <= AudioStreams::PieceBytes) bEndOfData = true;
  U32 n = decodePiece(scratch);
  if (n == 0) {
    bEndOfData = true;
    return false;
  }
  // Capped at what is left, because the unsigned count would wrap if the decoder gave more than
  // the expected total.
  mBytesLeft -= std::min<U64>(n, mBytesLeft);
  // OpenAL copies the samples, so the scratch memory is free for the next piece as soon as this
  // returns.
  alBufferData(buffer, mFormat, scratch, ALsizei(n), mFrequency);
  return true;
}

bool VorbisStreamSource::initStream() {
  bEndOfData = false;
  // The source may still hold buffers from earlier use, and the new queue must start empty.
  detachSource(mSource);
  closeFile();
  if (!openFile()) return false;

  alGetError();
  alGenBuffers(ALsizei(AudioStreams::FileBuffers), mBufferList);
  if (alGetError() != AL_NO_ERROR) return false;
  bBuffersAllocated = true;

  if (!queueFirstPieces(mSource, mBufferList, bEndOfData, mFilename,
                        [this](ALuint buffer) { return fillBuffer(buffer, gInitScratch); }))
    return false;
  // Set only once pieces are queued; until then updateBuffers and hasPlayedOut return false.
  bIsValid = true;
  bReady = true;
  return true;
}

// The count and the flag go back together with the position. With an old count, fillBuffer would
// report the end too early.
void VorbisStreamSource::rewind() {
  if (bFileOpen) ov_pcm_seek(mVorbisFile, 0);
  mBytesLeft = mTotalBytes;
  bEndOfData = false;
}

bool VorbisStreamSource::updateBuffers() {
  if (!bReady) return false;
  // A short looping sound can reach its end while initStream fills the queue. refillPlayed queues
  // nothing while the flag is set, so the rewind has to come first.
  if (bEndOfData && mDescription.mIsLooping) rewind();

  return refillPlayed(
      mSource, bEndOfData, mDescription.mIsLooping,
      [this](ALuint buffer) { return fillBuffer(buffer, gUpdateScratch); }, [this] { rewind(); });
}

// A stopped source alone is not enough, as it may have run dry midway; the end flag tells the two
// apart. A source that was never started is in the initial state and does not count.
bool VorbisStreamSource::hasPlayedOut() {
  return bReady && bEndOfData && !mDescription.mIsLooping && sourceInt(mSource, AL_SOURCE_STATE) == AL_STOPPED;
}

void VorbisStreamSource::freeStream() {
  bIsValid = false;
  bReady = false;
  releaseBuffers(mSource, mBufferList, bBuffersAllocated);
  closeFile();
}

void VorbisStreamSource::setNewFile(const char* filename) {
  closeFile();
  mFilename = StringTable->insert(filename ? filename : "");
  bEndOfData = false;
  if (!openFile()) {
    bEndOfData = true;
    bReady = false;
  }
}

F32 VorbisStreamSource::GetElapsedTime() { return bFileOpen ? F32(ov_time_tell(mVorbisFile)) : 0.0f; }

F32 VorbisStreamSource::GetTotalTime() { return bFileOpen ? F32(ov_time_total(mVorbisFile, -1)) : 0.0f; }

// ---- WAV

WavStreamSource::WavStreamSource(const char* filename) { mFilename = StringTable->insert(filename); }

WavStreamSource::~WavStreamSource() {
  if (bIsValid && bReady) freeStream();
  // Closes a stream that a failed initStream left open; after freeStream the pointer is already
  // null.
  if (mStream && ResourceManager) ResourceManager->closeStream(mStream);
  mStream = nullptr;
}

U32 WavStreamSource::readPiece(char* out) {
  U32 want = std::min(mBytesLeft, AudioStreams::PieceBytes);
  U32 start = mStream->getPosition();
  mStream->read(want, out);
  // The distance the stream moved gives the bytes really read. If 10003 of 32768 arrive with
  // 4-byte frames, 10000 are kept and the data ends there, as OpenAL takes whole frames only.
  U32 got = mStream->getPosition() - start;
  got -= got % mFrameBytes;
  // A file shorter than its data chunk says ends where it ends.
  if (got < want)
    mBytesLeft = 0;
  else
    mBytesLeft -= got;
  if (mBytesLeft == 0) bEndOfData = true;
  return got;
}

bool WavStreamSource::fillBuffer(ALuint buffer) {
  // Static, so 32 KiB stay off the stack; every WAV stream shares it, and its content matters only
  // until alBufferData has copied it.
  static char scratch[AudioStreams::PieceBytes];
  U32 n = readPiece(scratch);
  if (n == 0) return false;
  alBufferData(buffer, mFormat, scratch, ALsizei(n), mFrequency);
  return true;
}

bool WavStreamSource::initStream() {
  bEndOfData = false;
  detachSource(mSource);
  if (mStream && ResourceManager) ResourceManager->closeStream(mStream);
  mStream = ResourceManager ? ResourceManager->openStream(mFilename) : nullptr;
  if (!mStream) return false;

  WAVLayout layout;
  std::string error;
  if (!readWAVLayout(*mStream, layout, error)) {
    Con::errorf("Could not open '%s' for streaming; %s", mFilename, error.c_str());
    return false;
  }
  mFormat = layout.format;
  mFrequency = ALsizei(layout.frequency);
  mFrameBytes = layout.frameBytes;
  mTotalBytes = mBytesLeft = layout.dataBytes;
  // readWAVLayout leaves the stream at the first data byte, which is where rewind returns to.
  mDataStart = mStream->getPosition();

  alGetError();
  alGenBuffers(ALsizei(AudioStreams::FileBuffers), mBufferList);
  if (alGetError() != AL_NO_ERROR) return false;
  bBuffersAllocated = true;

  if (!queueFirstPieces(mSource, mBufferList, bEndOfData, mFilename,
                        [this](ALuint buffer) { return fillBuffer(buffer); }))
    return false;
  bIsValid = true;
  bReady = true;
  return true;
}

void WavStreamSource::rewind() {
  if (mStream) mStream->setPosition(mDataStart);
  mBytesLeft = mTotalBytes;
  bEndOfData = false;
}

bool WavStreamSource::updateBuffers() {
  if (!bReady) return false;
  // As in the Vorbis stream, the first fill may already have used up a short looping sound.
  if (bEndOfData && mDescription.mIsLooping) rewind();

  return refillPlayed(
      mSource, bEndOfData, mDescription.mIsLooping, [this](ALuint buffer) { return fillBuffer(buffer); },
      [this] { rewind(); });
}

bool WavStreamSource::hasPlayedOut() {
  return bReady && bEndOfData && !mDescription.mIsLooping && sourceInt(mSource, AL_SOURCE_STATE) == AL_STOPPED;
}

void WavStreamSource::freeStream() {
  bIsValid = false;
  bReady = false;
  if (mStream && ResourceManager) ResourceManager->closeStream(mStream);
  mStream = nullptr;
  releaseBuffers(mSource, mBufferList, bBuffersAllocated);
}

// A negative result means the time is unknown, and each call prints a warning.
F32 WavStreamSource::GetElapsedTime() {
  Con::warnf("GetElapsedTime not implemented in WaveStreams yet");
  return -1.0f;
}

F32 WavStreamSource::GetTotalTime() {
  Con::warnf("GetTotalTime not implemented in WaveStreams yet");
  return -1.0f;
}

// ---- the mixed pool

OggMixedStreamSource::OggMixedStreamSource(const char* filename) { mFilename = StringTable->insert(filename); }

OggMixedStreamSource::~OggMixedStreamSource() {
  if (bReady) freeStream();
}

// Only creates the buffers; the queue stays empty until QueueBuffer is called.
bool OggMixedStreamSource::initStream() {
  detachSource(mSource);
  alGetError();
  alGenBuffers(ALsizei(AudioStreams::MixedBuffers), mBufferList);
  if (alGetError() != AL_NO_ERROR) return false;
  bBuffersAllocated = true;
  alSourcei(mSource, AL_LOOPING, AL_FALSE);
  bReady = true;
  return true;
}

void OggMixedStreamSource::freeStream() {
  bReady = false;
  if (!bBuffersAllocated) return;
  detachSource(mSource);
  alDeleteBuffers(ALsizei(AudioStreams::MixedBuffers), mBufferList);
  alGetError();
  std::fill(std::begin(mBufferList), std::end(mBufferList), 0u);
  // Marks every buffer free again, so a later initStream starts with the full pool.
  std::fill(std::begin(mBufferInUse), std::end(mBufferInUse), false);
  bBuffersAllocated = false;
}

F32 OggMixedStreamSource::bufferSeconds(ALuint buffer) {
  ALint size = 0, bits = 0, channels = 0, frequency = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  alGetBufferi(buffer, AL_BITS, &bits);
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  alGetBufferi(buffer, AL_FREQUENCY, &frequency);
  // A buffer of 32768 bytes in 16-bit stereo at 44100 Hz runs at 176400 bytes per second and lasts
  // about 0.19 s.
  F32 bytesPerSecond = F32(bits / 8) * F32(channels) * F32(frequency);
  return bytesPerSecond > 0.0f ? F32(size) / bytesPerSecond : 0.0f;
}

// The first 128 calls hand out unused buffers; after that, the oldest played one is taken off the
// source. A buffer that is taken but never queued does not come back until freeStream.
ALuint OggMixedStreamSource::GetAvailableBuffer() {
  if (!bBuffersAllocated) return 0;
  for (U32 i = 0; i < AudioStreams::MixedBuffers; ++i) {
    if (!mBufferInUse[i]) {
      mBufferInUse[i] = true;
      return mBufferList[i];
    }
  }
  if (sourceInt(mSource, AL_BUFFERS_PROCESSED) <= 0) return 0;
  ALuint buffer = 0;
  alSourceUnqueueBuffers(mSource, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Measured before the buffer is returned, because refilling it replaces the size and layout this
  // reads.
  mPlayedSeconds += bufferSeconds(buffer);
  return buffer;
}

bool OggMixedStreamSource::QueueBuffer(ALuint buffer) {
  alSourceQueueBuffers(mSource, 1, &buffer);
  mQueuedSeconds += bufferSeconds(buffer);
  return true;
}

bool OggMixedStreamSource::isPlaying() { return sourceInt(mSource, AL_SOURCE_STATE) == AL_PLAYING; }

F32 OggMixedStreamSource::GetElapsedTime() {
  ALfloat offset = 0.0f;
  alGetSourcef(mSource, AL_SEC_OFFSET, &offset);
  // The offset counts from the start of what is still queued, and mPlayedSeconds covers what was
  // taken off: 1.5 s removed and 0.2 s into the queue give 1.7 s.
  return mPlayedSeconds + offset;
}
