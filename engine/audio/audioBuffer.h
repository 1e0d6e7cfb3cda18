#pragma once
// One sound file decoded whole into one OpenAL buffer: a resource of the
// resource manager, found by file name and shared by lock counts. The OpenAL
// buffer is made on first use.
#include "audio/alTypes.h"
#include "core/resManager.h"
#include "core/stringTable.h"

struct DecodedSound;

class AudioBuffer : public ResourceInstance {
 public:
  explicit AudioBuffer(StringTableEntry filename);
  ~AudioBuffer() override;

  // The buffer of a file, locked; a missing ".wav" is served by the same name
  // ending in ".ogg". Empty when neither file is known, or when the name is
  // held by a resource of another kind.
  static Resource<AudioBuffer> find(const char* filename);

  // The OpenAL buffer, made and filled on first use; 0 without a context or
  // when the file cannot be read.
  ALuint getALBuffer();
  bool readWAV(ResourceObject* obj);
  bool readOgg(ResourceObject* obj);

  StringTableEntry getFilename() const { return mFilename; }
  // The name as it is now, without making it.
  ALuint peekALBuffer() const { return mALBuffer; }

  // Every live buffer deletes its OpenAL buffer and forgets the name, while
  // the context that made them is still current: a later device may hand out
  // the same names.
  static void forgetALBuffers();

 private:
  bool upload(bool decoded, const DecodedSound& sound, const char* reason);

  StringTableEntry mFilename;
  ALuint mALBuffer = 0;
};
