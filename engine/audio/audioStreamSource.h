#pragma once
// A sound fed to its source in pieces instead of decoded whole. The source
// manager keeps one per streaming sound and reads and writes its members as
// it does those of a looping record.
#include "audio/audio.h"
#include "console/simObject.h"
#include "core/stringTable.h"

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

// The stream kind for a file name; null for a name no kind reads.
AudioStreamSource* createStreamSource(const char* filename);

// Tests make stream sources of their own kind through this (null: none).
typedef AudioStreamSource* (*StreamSourceMaker)(const char* filename);
void setTestStreamSourceMaker(StreamSourceMaker maker);
