/*
 * Turns a WAV or Ogg file into an OpenAL buffer in two separate stages. find settles which
 * resource name serves a file, attaches an instance to it if there is none and returns a locked
 * handle, without touching OpenAL. getALBuffer later makes the buffer name and decodes the file
 * through readWAV or readOgg, and upload hands the samples to OpenAL. A list of live instances
 * lets forgetALBuffers clear their names before the context goes away.
 */
#include "audio/audioBuffer.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "audio/openAL.h"
#include "audio/soundReaders.h"
#include "console/console.h"

namespace {

std::vector<AudioBuffer*>& liveBuffers() {
  static std::vector<AudioBuffer*> buffers;
  return buffers;
}

// The length test comes first, since name + n - k would point before the start of a shorter name.
// Case is ignored, so "HIT.WAV" ends in ".wav".
bool endsWith(const char* name, const char* suffix) {
  size_t n = strlen(name), k = strlen(suffix);
  return n >= k && strcasecmp(name + n - k, suffix) == 0;
}

// A damaged file is reported once per run, not at every attempt to play it.
void reportOnce(StringTableEntry filename, const char* reason) {
  static std::unordered_set<StringTableEntry> reported;
  // The set compares pointers, not text; that works because find interns the name through
  // StringTable.
  if (reported.insert(filename).second) Con::errorf("AudioBuffer: cannot play '%s': %s", filename, reason);
}

// The buffer held under an already built instance, or empty when the
// instance is of another kind.
Resource<AudioBuffer> lockExisting(ResourceObject* obj, const char* name) {
  if (!dynamic_cast<AudioBuffer*>(obj->mInstance)) return {};
  return Resource<AudioBuffer>(ResourceManager->load(name));
}

}  // namespace

AudioBuffer::AudioBuffer(StringTableEntry filename) : mFilename(filename) { liveBuffers().push_back(this); }

AudioBuffer::~AudioBuffer() {
  auto& live = liveBuffers();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (mALBuffer) {
    alGetError();
    alDeleteBuffers(1, &mALBuffer);
    alGetError();
  }
}

void AudioBuffer::forgetALBuffers() {
  for (AudioBuffer* buffer : liveBuffers()) {
    if (!buffer->mALBuffer) continue;
    alDeleteBuffers(1, &buffer->mALBuffer);
    buffer->mALBuffer = 0;
  }
  alGetError();
}

Resource<AudioBuffer> AudioBuffer::find(const char* filename) {
  if (!ResourceManager || !filename || !*filename) return {};
  ResourceObject* obj = ResourceManager->find(filename);
  if (obj && obj->mInstance) return lockExisting(obj, filename);

  std::string oggName;
  // "hit.wav" loses its last four characters and becomes "hit.ogg".
  if (endsWith(filename, ".wav")) oggName = std::string(filename, strlen(filename) - 4) + ".ogg";

  const char* name = nullptr;
  if (obj)
    name = filename;
  else if (!oggName.empty() && (obj = ResourceManager->find(oggName.c_str())) != nullptr)
    name = oggName.c_str();
  else
    return {};
  // The .ogg may already have an instance from an earlier request under either name; a second one
  // must not be added to it.
  if (obj->mInstance) return lockExisting(obj, name);

  AudioBuffer* buffer = new AudioBuffer(StringTable->insert(name));
  if (!ResourceManager->add(name, buffer)) {
    delete buffer;
    return {};
  }
  return Resource<AudioBuffer>(ResourceManager->load(name));
}

ALuint AudioBuffer::getALBuffer() {
  if (!alcGetCurrentContext()) return 0;
  // Clears an error left by earlier calls, so that the check after alGenBuffers reports on that
  // call alone.
  alGetError();
  if (mALBuffer && alIsBuffer(mALBuffer)) return mALBuffer;

  mALBuffer = 0;
  alGenBuffers(1, &mALBuffer);
  if (alGetError() != AL_NO_ERROR) {
    mALBuffer = 0;
    return 0;
  }
  ResourceObject* obj = ResourceManager ? ResourceManager->find(mFilename) : nullptr;
  bool ok = false;
  if (obj && strlen(mFilename) > 3) {
    if (endsWith(mFilename, ".wav"))
      ok = readWAV(obj);
    else if (endsWith(mFilename, ".ogg"))
      ok = readOgg(obj);
  }
  if (ok) return mALBuffer;
  // Forgotten at once: a later buffer may be given the same name.
  alDeleteBuffers(1, &mALBuffer);
  mALBuffer = 0;
  return 0;
}

// Fills the mALBuffer that getALBuffer has just generated; a false result travels back through
// readWAV or readOgg and makes getALBuffer delete it again.
bool AudioBuffer::upload(bool decoded, const DecodedSound& sound, const char* reason) {
  if (!decoded) {
    reportOnce(mFilename, reason);
    return false;
  }
  alBufferData(mALBuffer, sound.format, sound.data.data(), ALsizei(sound.data.size()), ALsizei(sound.frequency));
  return alGetError() == AL_NO_ERROR;
}

bool AudioBuffer::readWAV(ResourceObject* obj) {
  Stream* stream = ResourceManager->openStream(obj);
  if (!stream) return false;
  DecodedSound sound;
  std::string error;
  bool decoded = readWAVData(*stream, sound, error);
  ResourceManager->closeStream(stream);
  return upload(decoded, sound, error.c_str());
}

bool AudioBuffer::readOgg(ResourceObject* obj) {
  Stream* stream = ResourceManager->openStream(obj);
  if (!stream) return false;
  DecodedSound sound;
  std::string error;
  bool decoded = readOggData(*stream, sound, error);
  ResourceManager->closeStream(stream);
  return upload(decoded, sound, error.c_str());
}
