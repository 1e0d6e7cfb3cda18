#pragma once
// A sound fed to its source in pieces instead of decoded whole. The source
// manager keeps one per streaming sound and reads and writes its members as
// it does those of a looping record.
#include "audio/audio.h"
#include "console/simObject.h"
#include "core/stringTable.h"

class Stream;
struct OggVorbis_File;

class AudioStreamSource {
 public:
  AudioStreamSource() = default;
  AudioStreamSource(const AudioStreamSource&) = delete;
  AudioStreamSource& operator=(const AudioStreamSource&) = delete;
  virtual ~AudioStreamSource() = default;

  // Opens the data and queues the first buffers on mSource.
  virtual bool initStream() = 0;
  // Refills the buffers that were played.
  virtual bool updateBuffers() = 0;
  // Undoes initStream.
  virtual void freeStream() = 0;
  virtual F32 GetElapsedTime() = 0;
  virtual F32 GetTotalTime() = 0;
  // True once a stream that does not loop has handed over all of its data
  // and its source has played it.
  virtual bool hasPlayedOut() { return false; }

  AudioHandle mHandle = NULL_AUDIOHANDLE;
  ALuint mSource = 0;
  SoundDescription mDescription{};
  SimObjectPtr<AudioSampleEnvironment> mEnvironment;
  Point3F mPosition{0.0f, 0.0f, 0.0f};
  Point3F mDirection{0.0f, 1.0f, 0.0f};
  F32 mPitch = 1.0f;
  F32 mScore = 0.0f;
  U32 mCullTime = 0;
  bool bReady = false;
  StringTableEntry mFilename = nullptr;
};

namespace AudioStreams {
constexpr U32 FileBuffers = 16;
constexpr U32 MixedBuffers = 128;
// The most one buffer of a file stream holds.
constexpr U32 PieceBytes = 0x8000;
}  // namespace AudioStreams

// An Ogg Vorbis file decoded a piece at a time, as 16-bit samples.
class VorbisStreamSource : public AudioStreamSource {
 public:
  explicit VorbisStreamSource(const char* filename);
  ~VorbisStreamSource() override;

  bool initStream() override;
  bool updateBuffers() override;
  void freeStream() override;
  F32 GetElapsedTime() override;
  F32 GetTotalTime() override;
  bool hasPlayedOut() override;

  // Back to the first sample (nothing calls it).
  void rewind();
  // Another file on the same buffers (nothing calls it); on failure the
  // stream is at its end and not ready.
  void setNewFile(const char* filename);

  bool isEndOfData() const { return bEndOfData; }
  U64 getBytesLeft() const { return mBytesLeft; }
  U64 getTotalBytes() const { return mTotalBytes; }

 private:
  bool openFile();
  void closeFile();
  // Decodes the next piece into `out`; its byte count.
  U32 decodePiece(char* out);
  bool fillBuffer(ALuint buffer, char* scratch);

  ALuint mBufferList[AudioStreams::FileBuffers] = {};
  Stream* mStream = nullptr;
  bool bIsValid = false;  // active
  bool bEndOfData = false;
  ALenum mFormat = 0;
  ALsizei mFrequency = 0;
  U64 mTotalBytes = 0;
  U64 mBytesLeft = 0;
  bool bBuffersAllocated = false;
  bool bFileOpen = false;
  S32 mCurrentSection = 0;
  S32 mChannels = 0;
  OggVorbis_File* mVorbisFile = nullptr;
};

// A PCM WAV file read a piece at a time.
class WavStreamSource : public AudioStreamSource {
 public:
  explicit WavStreamSource(const char* filename);
  ~WavStreamSource() override;

  bool initStream() override;
  bool updateBuffers() override;
  void freeStream() override;
  F32 GetElapsedTime() override;
  F32 GetTotalTime() override;
  bool hasPlayedOut() override;

  // Back to the start of the data (nothing calls it).
  void rewind();

  bool isEndOfData() const { return bEndOfData; }
  U32 getBytesLeft() const { return mBytesLeft; }
  U32 getTotalBytes() const { return mTotalBytes; }

 private:
  // Reads the next piece into `out`; its byte count.
  U32 readPiece(char* out);
  bool fillBuffer(ALuint buffer);

  ALuint mBufferList[AudioStreams::FileBuffers] = {};
  Stream* mStream = nullptr;
  bool bIsValid = false;
  bool bEndOfData = false;
  ALenum mFormat = 0;
  ALsizei mFrequency = 0;
  U32 mTotalBytes = 0;
  U32 mBytesLeft = 0;
  U32 mFrameBytes = 1;
  U32 mDataStart = 0;
  bool bBuffersAllocated = false;
};

// A pool of buffers that something outside fills and queues.
class OggMixedStreamSource : public AudioStreamSource {
 public:
  explicit OggMixedStreamSource(const char* filename);
  ~OggMixedStreamSource() override;

  bool initStream() override;
  bool updateBuffers() override { return true; }
  void freeStream() override;
  F32 GetElapsedTime() override;
  F32 GetTotalTime() override { return 1.0f; }

  // A buffer to fill: a free one, else one the source has played; 0 when
  // there is none.
  ALuint GetAvailableBuffer();
  // Queues a filled buffer on the source.
  bool QueueBuffer(ALuint buffer);
  bool isPlaying();

 private:
  // Seconds of sound a buffer holds; 0 when its layout is unknown.
  static F32 bufferSeconds(ALuint buffer);

  ALuint mBufferList[AudioStreams::MixedBuffers] = {};
  bool mBufferInUse[AudioStreams::MixedBuffers] = {};
  F32 mPlayedSeconds = 0.0f;
  F32 mQueuedSeconds = 0.0f;
  bool bBuffersAllocated = false;
};

// The stream kind for a file name ("oggMixedStream", or a name ending in
// ".ogg" or ".wav"); null for a name no kind reads. Nothing is opened yet.
AudioStreamSource* createStreamSource(const char* filename);

// Tests make stream sources of their own kind through this (null: none).
typedef AudioStreamSource* (*StreamSourceMaker)(const char* filename);
void setTestStreamSourceMaker(StreamSourceMaker maker);
