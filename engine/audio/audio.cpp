/*
 * Shares a limited set of OpenAL sources among the sounds of the game. Creating a sound puts it in
 * a slot under a new handle, and alxPlayHandle starts it; when no slot is free, the lowest-scored
 * sound below the newcomer loses its own. Looping and streaming sounds also have an object in the
 * shared state that outlives the slot, so alxUpdate, which has to be called regularly, can bring
 * them back later. Handles carry state bits beside their number, and the copies in slot, record
 * and stream must change together. OpenALInit comes before all of it.
 */
#include "audio/audio.h"

#include <algorithm>
#include <cmath>

#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "audio/audioStreamSource.h"
#include "audio/openAL.h"
#include "console/console.h"
#include "console/simManager.h"
#include "math/mMatrix.h"
#include "platform/platform.h"

using namespace Audio;

// ---- gain mapping

namespace {

// Gain for each of 128 equal steps of linear volume. The values must stay in rising order, because
// gainToLinear searches them by halving.
const F32 kGainTable[128] = {
    0.0f,   0.001f, 0.002f, 0.003f, 0.004f, 0.005f, 0.01f,  0.011f, 0.012f, 0.013f, 0.014f, 0.015f, 0.016f,
    0.02f,  0.021f, 0.022f, 0.023f, 0.024f, 0.025f, 0.03f,  0.031f, 0.032f, 0.033f, 0.034f, 0.04f,  0.041f,
    0.042f, 0.043f, 0.044f, 0.05f,  0.051f, 0.052f, 0.053f, 0.054f, 0.06f,  0.061f, 0.062f, 0.063f, 0.064f,
    0.07f,  0.071f, 0.072f, 0.073f, 0.08f,  0.081f, 0.082f, 0.083f, 0.084f, 0.09f,  0.091f, 0.092f, 0.093f,
    0.094f, 0.1f,   0.101f, 0.102f, 0.103f, 0.11f,  0.111f, 0.112f, 0.113f, 0.12f,  0.121f, 0.122f, 0.123f,
    0.124f, 0.13f,  0.131f, 0.132f, 0.14f,  0.141f, 0.142f, 0.143f, 0.15f,  0.151f, 0.152f, 0.16f,  0.161f,
    0.162f, 0.17f,  0.171f, 0.172f, 0.18f,  0.181f, 0.19f,  0.191f, 0.192f, 0.2f,   0.201f, 0.21f,  0.211f,
    0.22f,  0.221f, 0.23f,  0.231f, 0.24f,  0.25f,  0.251f, 0.26f,  0.27f,  0.271f, 0.28f,  0.29f,  0.3f,
    0.301f, 0.31f,  0.32f,  0.33f,  0.34f,  0.35f,  0.36f,  0.37f,  0.38f,  0.39f,  0.4f,   0.41f,  0.43f,
    0.5f,   0.6f,   0.65f,  0.7f,   0.75f,  0.8f,   0.85f,  0.9f,   0.95f,  0.97f,  0.99f,
};

}  // namespace

// The volume is cut down to a table step: 0.5 picks entry 64, a gain of 0.123. Only 1 and above
// reach full gain; just below 1 the last entry gives 0.99.
F32 Audio::linearToGain(F32 volume) {
  // A NaN is no volume at all; it must never become a table index.
  if (!(volume > 0.0f)) return 0.0f;
  if (volume >= 1.0f) return 1.0f;
  // The volume is below 1 here, so the index is at most 127.
  return kGainTable[S32(volume * 128.0f)];
}

// Finds the last table entry not above the gain and returns its step: 0.123 is entry 64 and gives
// 0.5. A gain between two entries takes the lower one, so anything under 0.001 gives 0.
F32 Audio::gainToLinear(F32 gain) {
  if (!(gain > 0.0f)) return 0.0f;
  if (gain >= 1.0f) return 1.0f;
  // The answer stays at or above low and below high. 128 lies one past the table but is never
  // read, as the probe stays below high.
  S32 low = 0, high = 128, probe = 64;
  for (;;) {
    if (kGainTable[probe] == gain) break;
    if (gain > kGainTable[probe])
      low = probe;
    else
      high = probe;
    S32 next = low + (high - low) / 2;
    // The probe stops moving once low and high are neighbours; low is then the answer.
    if (next == probe) break;
    probe = next;
  }
  return F32(probe) / 128.0f;
}

// ---- state

namespace {

// Holds what is needed to set a looping sound up again on another source after it has lost its
// own. Its handle carries the same number as the slot's, which is how the two are matched.
struct LoopingRecord {
  AudioHandle mHandle = NULL_AUDIOHANDLE;
  Resource<AudioBuffer> mBuffer;
  SoundDescription mDescription{};
  SimObjectPtr<AudioSampleEnvironment> mEnvironment;
  Point3F mPosition{0.0f, 0.0f, 0.0f};
  Point3F mDirection{0.0f, 1.0f, 0.0f};
  F32 mPitch = 1.0f;
  F32 mScore = 0.0f;
  U32 mCullTime = 0;

  void reset() {
    mHandle = NULL_AUDIOHANDLE;
    mBuffer.purge();
    mDescription = SoundDescription();
    // Set one by one so that a pooled record is silent and has no range, whatever a new
    // SoundDescription starts with.
    mDescription.mVolume = 0.0f;
    mDescription.mReferenceDistance = 0.0f;
    mDescription.mMaxDistance = 0.0f;
    mDescription.mConeInsideAngle = 0;
    mDescription.mConeOutsideAngle = 0;
    mDescription.mConeOutsideVolume = 0.0f;
    mDescription.mConeVector = Point3F(0.0f, 0.0f, 0.0f);
    mDescription.mLoopCount = 0;
    mEnvironment = nullptr;
    mPosition.set(0.0f, 0.0f, 0.0f);
    mDirection.set(0.0f, 1.0f, 0.0f);
    mPitch = 1.0f;
    mScore = 0.0f;
    mCullTime = 0;
  }
};

// One OpenAL source and the sound now using it. A null handle marks the slot as free. The volume
// is linear and excludes the channel's volume; the score is what the sound is worth when sources
// run short.
struct SourceSlot {
  ALuint source = 0;
  AudioHandle handle = NULL_AUDIOHANDLE;
  Resource<AudioBuffer> buffer;
  F32 score = 0.0f;
  F32 volume = 0.0f;
  S32 type = 0;
  SimObjectPtr<AudioSampleEnvironment> environment;
};

template <class T>
using List = std::vector<T*>;

struct AudioState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Number of sources the driver granted; slots from here on have source 0 and are not used.
  U32 sourceCount = 0;
  SourceSlot slots[MaxSources];
  F32 channelVolume[NumChannels];
  U32 handleCounter = 0;

  // The looping list holds the live records. Those without a source are listed a second time:
  // under inactive if never started, under culled if waiting for a restart. Records in the free
  // list are in none of the others.
  List<LoopingRecord> looping, loopingFree, loopingInactive, loopingCulled;
  // Same scheme as for looping sounds, but destroyStream deletes a finished stream instead of
  // pooling it.
  List<AudioStreamSource> streaming, streamingInactive, streamingCulled;
  // Scratch of the updates, kept for the whole run.
  List<LoopingRecord> loopingCandidates;
  List<AudioStreamSource> streamingCandidates;

  AudioState() {
    for (F32& v : channelVolume) v = 1.0f;
  }
};

AudioState& state() {
  static AudioState s;
  return s;
}

// Takes `item` out by moving the last element into its place.
template <class T>
bool removeFromList(List<T>& list, T* item) {
  // The order of the list is not kept and its last element moves, so a loop over a list must not
  // remove from that same list; the updates walk a separate candidate list for this reason.
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  *it = list.back();
  list.pop_back();
  return true;
}

template <class T>
bool contains(const List<T>& list, const T* item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// State bits change while a sound lives and callers hold an older copy, so only the number part is
// compared.
bool sameSound(AudioHandle a, AudioHandle b) { return (a & HandleMask) == (b & HandleMask); }

// Slot that holds this sound, or -1. A waiting sound has a valid handle but no slot, so -1 alone
// doesn't mean that the sound is gone.
S32 findSlot(AudioHandle handle) {
  if (handle == NULL_AUDIOHANDLE) return -1;
  AudioState& s = state();
  for (U32 i = 0; i < s.sourceCount; ++i)
    if (s.slots[i].handle && sameSound(s.slots[i].handle, handle)) return S32(i);
  return -1;
}

S32 findFreeSlot() {
  AudioState& s = state();
  for (U32 i = 0; i < s.sourceCount; ++i)
    if (s.slots[i].handle == NULL_AUDIOHANDLE) return S32(i);
  return -1;
}

LoopingRecord* findLoopingRecord(AudioHandle handle) {
  // The type bit of the caller's handle decides before any search, so a one-shot costs no walk
  // through the list.
  if (!(handle & LoopingBit)) return nullptr;
  for (LoopingRecord* r : state().looping)
    if (sameSound(r->mHandle, handle)) return r;
  return nullptr;
}

AudioStreamSource* findStreamSource(AudioHandle handle) {
  if (!(handle & StreamingBit)) return nullptr;
  for (AudioStreamSource* st : state().streaming)
    if (sameSound(st->mHandle, handle)) return st;
  return nullptr;
}

// Numbers wrap within HandleMask and skip 0, because a playing one-shot carries no state bits and
// would then look like a free slot.
AudioHandle nextHandle() {
  AudioState& s = state();
  s.handleCounter = (s.handleCounter + 1) & HandleMask;
  if (s.handleCounter == 0) s.handleCounter = 1;
  return s.handleCounter;
}

// Hands out a record in its reset state, from the pool if it has one. The caller must put it on
// the looping list, from where takeOffLoopingLists returns it to the pool.
LoopingRecord* takeLoopingRecord() {
  AudioState& s = state();
  if (!s.loopingFree.empty()) {
    LoopingRecord* r = s.loopingFree.back();
    s.loopingFree.pop_back();
    return r;
  }
  LoopingRecord* r = new LoopingRecord;
  r->reset();
  return r;
}

// A stopped record goes back to the pool.
void recycleLoopingRecord(LoopingRecord* r) {
  r->reset();
  state().loopingFree.push_back(r);
}

// Drops one lock; the last one purges the buffer at once.
void releaseBuffer(Resource<AudioBuffer>& buffer) {
  // The object is fetched first, since the purged reference no longer leads to it.
  ResourceObject* obj = buffer.getObject();
  buffer.purge();
  if (obj && obj->lockCount == 0 && obj->mInstance && ResourceManager) ResourceManager->destroyInstance(obj);
}

bool bufferLoaded(Resource<AudioBuffer>& buffer) { return buffer && buffer->getALBuffer() != 0; }

// Forgets the sound but keeps the source name, which belongs to the slot until shutdown. OpenAL is
// not told, so callers stop the source and detach its buffer where needed.
void clearSlot(SourceSlot& slot) {
  slot.environment = nullptr;
  slot.handle = NULL_AUDIOHANDLE;
  slot.buffer.purge();
}

Point3F listenerPosition() {
  ALfloat v[3] = {0.0f, 0.0f, 0.0f};
  alGetListenerfv(AL_POSITION, v);
  return Point3F(v[0], v[1], v[2]);
}

// The distance used in scoring: 0 when every component is within 0.01.
F32 scoringDistance(const Point3F& a, const Point3F& b) {
  F32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  if (dx * dx <= 0.0001f && dy * dy <= 0.0001f && dz * dz <= 0.0001f) return 0.0f;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Full score up to the reference distance, then a straight fall to 0 at the maximum. With 10 and
// 110, a distance of 60 halves the score: (110 - 60) / 100. The division is reached only when the
// distance lies between the two, so the divisor is above 0.
F32 distanceScore(F32 score, F32 d, F32 refDistance, F32 maxDistance) {
  if (d >= maxDistance) return 0.0f;
  if (d > refDistance) score *= (maxDistance - d) / (maxDistance - refDistance);
  return score;
}

// Same straight fall as distanceScore, as a factor from 0 to 1, for a sound that has no source
// yet. The position is read from elements 3, 7 and 11 of the matrix.
F32 approximate3DGain(const SoundDescription& desc, const Matrix4F& transform) {
  Point3F pos(transform.m[3], transform.m[7], transform.m[11]);
  F32 d = scoringDistance(pos, listenerPosition());
  if (d >= desc.mMaxDistance) return 0.0f;
  if (d < desc.mReferenceDistance) return 1.0f;
  return 1.0f - (d - desc.mReferenceDistance) / (desc.mMaxDistance - desc.mReferenceDistance);
}

F32 channelVolume(S32 type) {
  // A channel number outside the range counts as silent instead of reading past the array.
  return type >= 0 && type < S32(NumChannels) ? state().channelVolume[type] : 0.0f;
}

// Writes the settings of a buffered sound to a source that may still hold those of its last user.
// The source must not be playing, because OpenAL refuses to change the buffer then.
void sourceSetup(ALuint source, ALuint buffer, const SoundDescription& desc, const Matrix4F* transform) {
  alSourcei(source, AL_BUFFER, ALint(buffer));
  // Channel and sound volume are multiplied as linear values and mapped to a gain once; a full
  // volume on a channel at 0.5 gives 0.123.
  alSourcef(source, AL_GAIN, linearToGain(channelVolume(desc.mType) * desc.mVolume));
  alSourcei(source, AL_LOOPING, desc.mIsLooping ? AL_TRUE : AL_FALSE);
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcei(source, AL_CONE_INNER_ANGLE, desc.mConeInsideAngle);
  alSourcei(source, AL_CONE_OUTER_ANGLE, desc.mConeOutsideAngle);
  alSourcef(source, AL_CONE_OUTER_GAIN, desc.mConeOutsideVolume);
  if (transform) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    ALfloat pos[3] = {transform->m[3], transform->m[7], transform->m[11]};
    alSourcefv(source, AL_POSITION, pos);
    alSourcefv(source, AL_DIRECTION, &desc.mConeVector.x);
  } else {
    // A sound without a place in the world is fixed relative to the listener, so it keeps its
    // level wherever the listener moves.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    ALfloat pos[3] = {0.0f, 0.0f, 1.0f};
    alSourcefv(source, AL_POSITION, pos);
  }
  alSourcef(source, AL_REFERENCE_DISTANCE, desc.mReferenceDistance);
  alSourcef(source, AL_MAX_DISTANCE, desc.mMaxDistance);
}

// The stream's counterpart of sourceSetup. It binds no buffer, and it takes the position from the
// stream itself, so mSource and the shared fields must be filled in before the call.
void streamSetup(AudioStreamSource* stream) {
  const SoundDescription& desc = stream->mDescription;
  ALuint source = stream->mSource;
  alSourcef(source, AL_GAIN, linearToGain(channelVolume(desc.mType) * desc.mVolume));
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcei(source, AL_CONE_INNER_ANGLE, desc.mConeInsideAngle);
  alSourcei(source, AL_CONE_OUTER_ANGLE, desc.mConeOutsideAngle);
  alSourcef(source, AL_CONE_OUTER_GAIN, desc.mConeOutsideVolume);
  if (desc.mIs3D) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(source, AL_POSITION, &stream->mPosition.x);
    alSourcefv(source, AL_DIRECTION, &desc.mConeVector.x);
  } else {
    // The stream's own position is overwritten too, so that later reads of it agree with the
    // source.
    stream->mPosition.set(0.0f, 0.0f, 1.0f);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcefv(source, AL_POSITION, &stream->mPosition.x);
  }
  alSourcef(source, AL_REFERENCE_DISTANCE, desc.mReferenceDistance);
  alSourcef(source, AL_MAX_DISTANCE, desc.mMaxDistance);
}

Matrix4F positionTransform(const Point3F& position) {
  // Just the three elements that sourceSetup reads are filled in from the position.
  Matrix4F m(true);
  m.m[3] = position.x;
  m.m[7] = position.y;
  m.m[11] = position.z;
  return m;
}

// Fills what a looping record and a stream source share.
template <class T>
void fillShared(T* target, AudioHandle handle, const SoundDescription& desc, AudioSampleEnvironment* env,
                const Matrix4F* transform, F32 score) {
  target->mHandle = handle;
  target->mDescription = desc;
  target->mEnvironment = env;
  // Without a transform, position and direction keep the values the target already has.
  if (transform) {
    target->mPosition.set(transform->m[3], transform->m[7], transform->m[11]);
    target->mDirection.set(transform->m[1], transform->m[5], transform->m[9]);
  }
  target->mScore = score;
}

// Ends a record's life. It waits in at most one of the two lists, so the second is searched only
// if the first doesn't have it. The record is reset here, so the caller must not use the pointer
// afterwards.
void takeOffLoopingLists(LoopingRecord* r) {
  AudioState& s = state();
  if (!removeFromList(s.loopingInactive, r)) removeFromList(s.loopingCulled, r);
  removeFromList(s.looping, r);
  recycleLoopingRecord(r);
}

// The stream leaves every list before it is deleted, so no list keeps a dangling pointer. Its
// source should be stopped already, as alxStop and alxCullSource do.
void destroyStream(AudioStreamSource* stream) {
  AudioState& s = state();
  if (!removeFromList(s.streamingInactive, stream)) removeFromList(s.streamingCulled, stream);
  removeFromList(s.streaming, stream);
  stream->freeStream();
  delete stream;
}

}  // namespace

// ---- opening and closing

bool alxIsOpen() { return state().context != nullptr; }

// Brings the driver up from any state, as it first shuts down what may be running. Each failure
// runs the shutdown again, so a false result leaves nothing half open.
bool OpenALInit() {
  OpenALShutdownDriver();
  if (!OpenALLoad()) return false;
  AudioState& s = state();
  s.device = alcOpenDevice(nullptr);
  if (!s.device) {
    OpenALShutdownDriver();
    return false;
  }
  s.context = alcCreateContext(s.device, nullptr);
  if (!s.context) {
    OpenALShutdownDriver();
    return false;
  }
  alcMakeContextCurrent(s.context);
  // Clears an older error, which the loop below would otherwise blame on alGenSources.
  alGetError();

  ALuint names[MaxSources] = {};
  U32 count = MaxSources;
  alGenSources(ALsizei(count), names);
  // alGenSources grants the whole number or nothing, so it is asked for one fewer until it
  // succeeds. Not even one source means failure.
  while (alGetError() != AL_NO_ERROR) {
    if (--count == 0) {
      OpenALShutdownDriver();
      return false;
    }
    alGenSources(ALsizei(count), names);
  }
  s.sourceCount = count;
  for (U32 i = 0; i < MaxSources; ++i) {
    s.slots[i].source = i < count ? names[i] : 0;
    clearSlot(s.slots[i]);
  }
  for (F32& v : s.channelVolume) v = 1.0f;

  alGetError();
  alEnable(AL_DISTANCE_MODEL);
  alDistanceModel(AL_INVERSE_DISTANCE);
  alxListenerf(AL_GAIN_LINEAR, 1.0f);
  return true;
}

// Undoes OpenALInit in reverse and copes with any part that was never opened. Sounds go first,
// then sources, context and device; the library is unloaded last because the calls before it need
// its functions.
void OpenALShutdownDriver() {
  AudioState& s = state();
  alxStopAll();
  for (LoopingRecord* r : s.looping) {
    releaseBuffer(r->mBuffer);
    delete r;
  }
  s.looping.clear();
  s.loopingInactive.clear();
  s.loopingCulled.clear();
  // Stopping the sounds above filled the pool, so it has to be emptied after alxStopAll.
  for (LoopingRecord* r : s.loopingFree) {
    releaseBuffer(r->mBuffer);
    delete r;
  }
  s.loopingFree.clear();
  for (SourceSlot& slot : s.slots) {
    releaseBuffer(slot.buffer);
    slot.handle = NULL_AUDIOHANDLE;
    slot.environment = nullptr;
  }
  if (s.sourceCount) {
    ALuint names[MaxSources];
    for (U32 i = 0; i < s.sourceCount; ++i) names[i] = s.slots[i].source;
    alDeleteSources(ALsizei(s.sourceCount), names);
  }
  for (SourceSlot& slot : s.slots) slot.source = 0;
  s.sourceCount = 0;
  if (s.context) {
    AudioBuffer::forgetALBuffers();
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    s.context = nullptr;
  }
  if (s.device) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
  OpenALUnload();
}

// ---- creating, playing, stopping

AudioHandle alxCreateSource(AudioDescription* descObject, const char* filename, const Matrix4F* transform,
                            AudioSampleEnvironment* sampleEnvironment) {
  if (!descObject) return NULL_AUDIOHANDLE;
  return alxCreateSource(descObject->getDescription(), filename, transform, sampleEnvironment);
}

// Gives the sound a slot, or lets a looping one wait without. Nothing is heard until alxPlayHandle
// is called, and a buffered sound not played by the next alxUpdate is dropped by
// closeStoppedSources.
AudioHandle alxCreateSource(const SoundDescription* desc, const char* filename, const Matrix4F* transform,
                            AudioSampleEnvironment* sampleEnvironment) {
  AudioState& s = state();
  if (!s.context || !desc || !filename || !*filename) return NULL_AUDIOHANDLE;

  // From here on this is the score that competes for a source: volume times distance factor times
  // channel volume. The slot later keeps the plain description volume.
  F32 volume = desc->mVolume;
  if (transform && desc->mIs3D) volume *= approximate3DGain(*desc, *transform);

  // Script may change a description after its checks: the channel is
  // checked again here, negative ones included.
  if (desc->mType < 0 || desc->mType >= S32(NumChannels)) return NULL_AUDIOHANDLE;
  const bool looping = desc->mIsLooping, streaming = desc->mIsStreaming;
  const bool oneShot = !looping && !streaming;
  if (oneShot && s.channelVolume[desc->mType] == 0.0f) return NULL_AUDIOHANDLE;

  volume *= s.channelVolume[desc->mType];
  // Written as a negated test so that a NaN score is turned away too.
  if (oneShot && !(volume > CullingVolume)) return NULL_AUDIOHANDLE;

  S32 index = -1;
  if (volume > CullingVolume) {
    index = findFreeSlot();
    if (index < 0) {
      // Scores may be stale since the last update, so they are refreshed before the weakest is
      // chosen. Waiting sounds hold no slot and are skipped.
      alxUpdateScores(true);
      index = alxCullSource(volume);
    }
  }

  if (index >= 0) {
    SourceSlot& slot = s.slots[index];
    alGetError();
    Resource<AudioBuffer> buffer;
    if (!streaming) {
      buffer = AudioBuffer::find(filename);
      // Nothing has been written to the slot yet, so it simply stays free.
      if (!bufferLoaded(buffer)) return NULL_AUDIOHANDLE;
    }
    // The inactive bit marks a sound that was created but not started; alxPlayHandle starts only
    // sounds that have it.
    slot.handle = nextHandle() | InactiveBit;
    slot.type = desc->mType;
    slot.buffer = buffer;
    slot.volume = desc->mVolume;
    slot.score = volume;
    slot.environment = sampleEnvironment;
    if (!streaming) sourceSetup(slot.source, buffer->getALBuffer(), *desc, desc->mIs3D ? transform : nullptr);

    LoopingRecord* record = nullptr;
    if (looping) {
      slot.handle |= LoopingBit;
      record = takeLoopingRecord();
      fillShared(record, slot.handle, *desc, sampleEnvironment, transform, volume);
      record->mBuffer = buffer;
      s.looping.push_back(record);
    }
    if (!streaming) return slot.handle & ReturnedHandleMask;

    // The loading bit makes closeStoppedSources pass over the slot until alxPlayHandle clears it.
    // The record was filled before these bits were added, so its copy of the handle is renewed.
    slot.handle |= StreamingBit | LoadingBit;
    if (record) record->mHandle = slot.handle;
    AudioStreamSource* stream = createStreamSource(filename);
    if (stream) {
      fillShared(stream, slot.handle, *desc, sampleEnvironment, transform, volume);
      stream->mSource = slot.source;
      streamSetup(stream);
      if (stream->initStream()) {
        // From here the list owns the stream; before this point a failure has to delete it by
        // hand.
        s.streaming.push_back(stream);
        return slot.handle & ReturnedHandleMask;
      }
      stream->freeStream();
      delete stream;
    }
    // A looping stream already has a record on the list, which must go together with the slot.
    if (record) takeOffLoopingLists(record);
    clearSlot(slot);
    return NULL_AUDIOHANDLE;
  }

  // No source: only a looping sound waits for one.
  if (!looping || streaming) return NULL_AUDIOHANDLE;
  Resource<AudioBuffer> buffer = AudioBuffer::find(filename);
  if (!bufferLoaded(buffer)) return NULL_AUDIOHANDLE;
  // The handle is valid although no source backs it; alxPlayHandle finds the record through its
  // looping bit.
  AudioHandle handle = nextHandle() | LoopingBit | InactiveBit;
  LoopingRecord* record = takeLoopingRecord();
  fillShared(record, handle, *desc, sampleEnvironment, transform, volume);
  record->mBuffer = buffer;
  s.looping.push_back(record);
  s.loopingInactive.push_back(record);
  return handle & ReturnedHandleMask;
}

AudioHandle alxCreateSourceFromProfile(AudioProfile* profile, const Matrix4F* transform) {
  if (!profile || !profile->mDescriptionObject) return NULL_AUDIOHANDLE;
  return alxCreateSource(profile->mDescriptionObject->getDescription(), profile->mFilename, transform,
                         profile->mSampleEnvironment);
}

// Starts a created sound, or asks for a source if it has none. A looping sound that still has to
// wait returns its handle all the same, so the result doesn't prove that it can be heard;
// alxIsPlaying does.
AudioHandle alxPlayHandle(AudioHandle handle) {
  if (handle == NULL_AUDIOHANDLE) return NULL_AUDIOHANDLE;
  AudioState& s = state();
  S32 index = findSlot(handle);
  if (index >= 0) {
    SourceSlot& slot = s.slots[index];
    // Already started: playing it again would restart it from the beginning.
    if (!(slot.handle & InactiveBit)) return handle;
    // Slot, record and stream each keep a copy of the handle, and the updates test these bits in
    // whichever copy they have at hand.
    slot.handle &= ~(InactiveBit | LoadingBit);
    if (LoopingRecord* r = findLoopingRecord(handle)) r->mHandle &= ~(InactiveBit | LoadingBit);
    if (AudioStreamSource* st = findStreamSource(handle)) st->mHandle &= ~(InactiveBit | LoadingBit);
    alSourcePlay(slot.source);
    return handle;
  }
  if (LoopingRecord* r = findLoopingRecord(handle)) {
    // Moving it to the culled list is what makes alxLoopingUpdate consider it, since that function
    // never looks at inactive records.
    if (removeFromList(s.loopingInactive, r)) {
      s.loopingCulled.push_back(r);
      alxLoopingUpdate();
      return handle;
    }
    if (contains(s.loopingCulled, r)) {
      alxLoopingUpdate();
      return handle;
    }
  }
  return NULL_AUDIOHANDLE;
}

AudioHandle alxPlayProfile(AudioProfile* profile, const Matrix4F* transform) {
  AudioHandle handle = alxCreateSourceFromProfile(profile, transform);
  return handle ? alxPlayHandle(handle) : NULL_AUDIOHANDLE;
}

// Ends the sound wherever it is, playing or waiting. The source is stopped and its buffer detached
// first, because OpenAL won't delete a buffer that a source still uses.
void alxStop(AudioHandle handle) {
  if (handle == NULL_AUDIOHANDLE) return;
  AudioState& s = state();
  S32 index = findSlot(handle);
  if (index >= 0) {
    SourceSlot& slot = s.slots[index];
    if (!(slot.handle & InactiveBit)) alSourceStop(slot.source);
    alSourcei(slot.source, AL_BUFFER, 0);
    // Clearing the slot doesn't disturb the searches below, as the handle was passed by value.
    clearSlot(slot);
  }
  if (LoopingRecord* r = findLoopingRecord(handle)) takeOffLoopingLists(r);
  if (AudioStreamSource* st = findStreamSource(handle)) destroyStream(st);
}

void alxStopAll() {
  AudioState& s = state();
  for (S32 i = S32(s.sourceCount) - 1; i >= 0; --i)
    if (s.slots[i].handle) alxStop(s.slots[i].handle);
  // What is left here has no slot. If alxStop doesn't shorten the list, the last entry is taken
  // off directly, so the loop is sure to end.
  while (!s.looping.empty()) {
    size_t before = s.looping.size();
    alxStop(s.looping.back()->mHandle);
    if (s.looping.size() == before) takeOffLoopingLists(s.looping.back());
  }
  while (!s.streaming.empty()) {
    size_t before = s.streaming.size();
    alxStop(s.streaming.back()->mHandle);
    if (s.streaming.size() == before) destroyStream(s.streaming.back());
  }
}

// Asks the driver, so a sound waiting for a source reports false; alxIsPlayingOrPending also
// counts those.
bool alxIsPlaying(AudioHandle handle) {
  S32 index = findSlot(handle);
  if (index < 0) return false;
  ALint st = 0;
  alGetSourcei(state().slots[index].source, AL_SOURCE_STATE, &st);
  return st == AL_PLAYING;
}

bool alxIsPlayingOrPending(AudioHandle handle) {
  S32 index = findSlot(handle);
  if (index >= 0) {
    if (state().slots[index].handle & InactiveBit) return true;
    ALint st = 0;
    alGetSourcei(state().slots[index].source, AL_SOURCE_STATE, &st);
    return st == AL_PLAYING;
  }
  // No slot, but a record or stream remains: the sound is waiting for a source.
  return findLoopingRecord(handle) != nullptr || findStreamSource(handle) != nullptr;
}

// ---- parameters

namespace {

// The sound's own copies of a float parameter.
template <class T>
void mirrorFloat(T* target, ALenum param, ALfloat value) {
  if (!target) return;
  switch (param) {
    // Descriptions store linear volume, so a raw gain is converted, which rounds it down to a
    // table step.
    case AL_GAIN: target->mDescription.mVolume = gainToLinear(value); break;
    case AL_GAIN_LINEAR: target->mDescription.mVolume = value; break;
    case AL_PITCH: target->mPitch = value; break;
    case AL_REFERENCE_DISTANCE: target->mDescription.mReferenceDistance = value; break;
    case AL_MAX_DISTANCE: target->mDescription.mMaxDistance = value; break;
    default: break;
  }
}

template <class T>
bool readMirroredFloat(T* target, ALenum param, ALfloat& out) {
  if (!target) return false;
  switch (param) {
    case AL_GAIN: out = linearToGain(target->mDescription.mVolume); break;
    case AL_GAIN_LINEAR: out = target->mDescription.mVolume; break;
    case AL_PITCH: out = target->mPitch; break;
    case AL_REFERENCE_DISTANCE: out = target->mDescription.mReferenceDistance; break;
    case AL_MAX_DISTANCE: out = target->mDescription.mMaxDistance; break;
    // A parameter without a copy reads as 0 but still counts as found, so the caller looks no
    // further.
    default: out = 0.0f; break;
  }
  return true;
}

template <class T>
void mirrorVector(T* target, ALenum param, const ALfloat* v) {
  if (!target) return;
  if (param == AL_POSITION) target->mPosition.set(v[0], v[1], v[2]);
  if (param == AL_DIRECTION) target->mDirection.set(v[0], v[1], v[2]);
}

template <class T>
bool readMirroredVector(T* target, ALenum param, ALfloat* v) {
  if (!target) return false;
  const Point3F* p = param == AL_POSITION ? &target->mPosition : param == AL_DIRECTION ? &target->mDirection : nullptr;
  v[0] = p ? p->x : 0.0f;
  v[1] = p ? p->y : 0.0f;
  v[2] = p ? p->z : 0.0f;
  return true;
}

template <class T>
void mirrorInt(T* target, ALenum param, ALint value) {
  if (!target) return;
  if (param == AL_CONE_INNER_ANGLE) target->mDescription.mConeInsideAngle = value;
  if (param == AL_CONE_OUTER_ANGLE) target->mDescription.mConeOutsideAngle = value;
}

}  // namespace

// Changes the source, if there is one, and the stored copies, so a waiting sound starts with the
// new value when it gets a source.
void alxSourcef(AudioHandle handle, ALenum param, ALfloat value) {
  S32 index = findSlot(handle);
  if (index >= 0) {
    SourceSlot& slot = state().slots[index];
    ALenum p = param;
    ALfloat v = value;
    // A gain is turned into linear volume so that the channel volume can be applied. A gain of 0.1
    // is step 53; on a channel at 0.5 that becomes step 26, a gain of 0.042.
    if (p == AL_GAIN) {
      v = gainToLinear(v);
      p = AL_GAIN_LINEAR;
    }
    if (p == AL_GAIN_LINEAR) {
      // Kept without the channel volume, so that alxSetChannelVolume can work out the gain anew.
      slot.volume = v;
      alSourcef(slot.source, AL_GAIN, linearToGain(channelVolume(slot.type) * v));
    } else {
      alSourcef(slot.source, p, v);
    }
  }
  mirrorFloat(findLoopingRecord(handle), param, value);
  mirrorFloat(findStreamSource(handle), param, value);
}

void alxSourcefv(AudioHandle handle, ALenum param, const ALfloat* values) {
  // The array must hold at least three floats, as the copies read three for a position or
  // direction.
  if (!values) return;
  S32 index = findSlot(handle);
  if (index >= 0) alSourcefv(state().slots[index].source, param, values);
  mirrorVector(findLoopingRecord(handle), param, values);
  mirrorVector(findStreamSource(handle), param, values);
}

void alxSource3f(AudioHandle handle, ALenum param, ALfloat x, ALfloat y, ALfloat z) {
  ALfloat v[3] = {x, y, z};
  alxSourcefv(handle, param, v);
}

void alxSourcei(AudioHandle handle, ALenum param, ALint value) {
  S32 index = findSlot(handle);
  if (index >= 0) alSourcei(state().slots[index].source, param, value);
  mirrorInt(findLoopingRecord(handle), param, value);
  mirrorInt(findStreamSource(handle), param, value);
}

void alxSourceMatrixF(AudioHandle handle, const Matrix4F* transform) {
  if (!transform) return;
  const F32* m = transform->m;
  ALfloat pos[3] = {m[3], m[7], m[11]};
  // OpenAL gets column 1 of the matrix negated as the direction.
  ALfloat dir[3] = {-m[1], -m[5], -m[9]};
  S32 index = findSlot(handle);
  if (index >= 0) {
    alSourcefv(state().slots[index].source, AL_POSITION, pos);
    alSourcefv(state().slots[index].source, AL_DIRECTION, dir);
  }
  // The copies keep column 1 as it is.
  ALfloat column[3] = {m[1], m[5], m[9]};
  LoopingRecord* record = findLoopingRecord(handle);
  mirrorVector(record, AL_POSITION, pos);
  mirrorVector(record, AL_DIRECTION, column);
  AudioStreamSource* stream = findStreamSource(handle);
  mirrorVector(stream, AL_POSITION, pos);
  mirrorVector(stream, AL_DIRECTION, column);
}

ALfloat alxGetSourcef(AudioHandle handle, ALenum param) {
  S32 index = findSlot(handle);
  if (index >= 0) {
    SourceSlot& slot = state().slots[index];
    // Answered from the slot, because the driver's gain includes the channel volume and is 0 while
    // the sound is out of range.
    if (param == AL_GAIN) return linearToGain(slot.volume);
    if (param == AL_GAIN_LINEAR) return slot.volume;
    ALfloat v = 0.0f;
    alGetSourcef(slot.source, param, &v);
    return v;
  }
  ALfloat v = 0.0f;
  if (readMirroredFloat(findLoopingRecord(handle), param, v)) return v;
  if (readMirroredFloat(findStreamSource(handle), param, v)) return v;
  return 0.0f;
}

void alxGetSourcefv(AudioHandle handle, ALenum param, ALfloat* values) {
  if (!values) return;
  S32 index = findSlot(handle);
  if (index >= 0) {
    // Zeroed first, so that a parameter the driver rejects doesn't leave the caller with old
    // values.
    values[0] = values[1] = values[2] = 0.0f;
    alGetSourcefv(state().slots[index].source, param, values);
    return;
  }
  if (readMirroredVector(findLoopingRecord(handle), param, values)) return;
  if (readMirroredVector(findStreamSource(handle), param, values)) return;
  values[0] = values[1] = values[2] = 0.0f;
}

void alxGetSource3f(AudioHandle handle, ALenum param, ALfloat* x, ALfloat* y, ALfloat* z) {
  ALfloat v[3] = {0.0f, 0.0f, 0.0f};
  alxGetSourcefv(handle, param, v);
  if (x) *x = v[0];
  if (y) *y = v[1];
  if (z) *z = v[2];
}

ALint alxGetSourcei(AudioHandle handle, ALenum param) {
  S32 index = findSlot(handle);
  if (index >= 0) {
    ALint v = 0;
    alGetSourcei(state().slots[index].source, param, &v);
    return v;
  }
  if (LoopingRecord* r = findLoopingRecord(handle)) {
    if (param == AL_CONE_INNER_ANGLE) return r->mDescription.mConeInsideAngle;
    if (param == AL_CONE_OUTER_ANGLE) return r->mDescription.mConeOutsideAngle;
    // Having a record at all means that the sound loops.
    if (param == AL_LOOPING) return AL_TRUE;
    return 0;
  }
  if (AudioStreamSource* st = findStreamSource(handle)) {
    if (param == AL_CONE_INNER_ANGLE) return st->mDescription.mConeInsideAngle;
    if (param == AL_CONE_OUTER_ANGLE) return st->mDescription.mConeOutsideAngle;
    if (param == AL_LOOPING) return st->mDescription.mIsLooping ? AL_TRUE : AL_FALSE;
    return 0;
  }
  return 0;
}

void alxListenerf(ALenum param, ALfloat value) {
  if (param == AL_GAIN_LINEAR)
    alListenerf(AL_GAIN, linearToGain(value));
  else
    alListenerf(param, value);
}

ALfloat alxGetListenerf(ALenum param) {
  ALfloat v = 0.0f;
  if (param == AL_GAIN_LINEAR) {
    alGetListenerf(AL_GAIN, &v);
    // The volume comes back rounded down to its table step: 0.3 is set as step 38 and reads as
    // 0.296875.
    return gainToLinear(v);
  }
  alGetListenerf(param, &v);
  return v;
}

void alxListenerMatrixF(const Matrix4F* transform) {
  if (!transform) return;
  const F32* m = transform->m;
  ALfloat pos[3] = {m[3], m[7], m[11]};
  // OpenAL takes six floats, the forward vector and then the up vector: here column 2 negated,
  // then column 1.
  ALfloat orientation[6] = {-m[2], -m[6], -m[10], m[1], m[5], m[9]};
  alListenerfv(AL_POSITION, pos);
  alListenerfv(AL_ORIENTATION, orientation);
}

bool alxSetChannelVolume(S32 channel, F32 volume) {
  if (channel < 0 || channel >= S32(NumChannels)) return false;
  if (volume > 1.0f) volume = 1.0f;
  // The negated test also turns NaN into 0.
  if (!(volume > 0.0f)) volume = 0.0f;
  AudioState& s = state();
  s.channelVolume[channel] = volume;
  for (U32 i = 0; i < s.sourceCount; ++i) {
    SourceSlot& slot = s.slots[i];
    if (!slot.handle || slot.type != channel) continue;
    ALint st = AL_STOPPED;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &st);
    // Sources now playing follow the new volume at once, each scaled by its own stored volume.
    if (st == AL_PLAYING) alSourcef(slot.source, AL_GAIN, linearToGain(volume * slot.volume));
  }
  return true;
}

F32 alxGetChannelVolume(S32 channel) { return channelVolume(channel); }

F32 alxGetStreamPosition(AudioHandle handle) {
  AudioStreamSource* st = findStreamSource(handle);
  return st ? st->GetElapsedTime() : -1.0f;
}

F32 alxGetStreamDuration(AudioHandle handle) {
  AudioStreamSource* st = findStreamSource(handle);
  return st ? st->GetTotalTime() : -1.0f;
}

// Length in milliseconds, from bytes times 8 bits times 1000. 176400 bytes at 44100 Hz, 16 bits
// and 2 channels give 1000. A zero in any divisor is reported and gives 0 instead of a division by
// zero.
U32 alxGetWaveLen(ALuint buffer) {
  ALint size = 0, frequency = 0, bits = 0, channels = 0;
  alGetBufferi(buffer, AL_SIZE, &size);
  alGetBufferi(buffer, AL_FREQUENCY, &frequency);
  alGetBufferi(buffer, AL_BITS, &bits);
  alGetBufferi(buffer, AL_CHANNELS, &channels);
  if (frequency == 0 || bits == 0 || channels == 0) {
    Con::errorf("alxGetWaveLen: invalid buffer");
    return 0;
  }
  // Wide: size x 8000 passes 32 bits after a few seconds of CD stereo.
  S64 ms = S64(size) * 8000 / (S64(frequency) * bits * channels);
  return U32(ms);
}

void alxRestoreSources() {
  AudioState& s = state();
  if (!s.context) return;
  ALuint names[MaxSources] = {};
  alGenSources(ALsizei(s.sourceCount), names);
  for (U32 i = 0; i < s.sourceCount; ++i) {
    s.slots[i].source = names[i];
    s.slots[i].handle = NULL_AUDIOHANDLE;
  }
  SimGroup* group = Sim::getDataBlockGroup();
  if (!group) return;
  for (SimObject* obj : *group) {
    AudioProfile* profile = dynamic_cast<AudioProfile*>(obj);
    if (!profile || !profile->mPreload || !profile->mFilename) continue;
    Resource<AudioBuffer> buffer = AudioBuffer::find(profile->mFilename);
    if (buffer) buffer->getALBuffer();
  }
}

// ---- the update

namespace {

// Silences sources beyond their maximum distance, which OpenAL's plain inverse distance model
// doesn't do itself. The gain is written anew on each pass, so a sound that comes back into range
// is heard again.
void updateMaxDistance() {
  AudioState& s = state();
  Point3F listener = listenerPosition();
  for (U32 i = 0; i < s.sourceCount; ++i) {
    SourceSlot& slot = s.slots[i];
    if (!slot.handle) continue;
    ALint relative = 0;
    alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
    // The position of such a source is relative to the listener, so measuring a distance in the
    // world would make no sense.
    if (relative == 1) continue;
    ALfloat pos[3] = {0.0f, 0.0f, 0.0f}, maxDistance = 0.0f;
    alGetSourcefv(slot.source, AL_POSITION, pos);
    alGetSourcef(slot.source, AL_MAX_DISTANCE, &maxDistance);
    F32 dx = pos[0] - listener.x, dy = pos[1] - listener.y, dz = pos[2] - listener.z;
    F32 d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (maxDistance - d < 0.0f)
      alSourcef(slot.source, AL_GAIN, 0.0f);
    else
      alSourcef(slot.source, AL_GAIN, linearToGain(channelVolume(slot.type) * slot.volume));
  }
}

// Frees the slots of sounds that have ended. Without it finished one-shots would hold their
// sources until something culled them.
void closeStoppedSources() {
  AudioState& s = state();
  for (U32 i = 0; i < s.sourceCount; ++i) {
    SourceSlot& slot = s.slots[i];
    if (!slot.handle || (slot.handle & LoadingBit)) continue;
    if (slot.handle & StreamingBit) {
      // A stream keeps its source while it lives; one that has played out
      // is done.
      AudioStreamSource* st = findStreamSource(slot.handle);
      if (st && !st->mDescription.mIsLooping && st->hasPlayedOut()) alxStop(slot.handle);
      continue;
    }
    ALint st = 0;
    alGetSourcei(slot.source, AL_SOURCE_STATE, &st);
    // Every other state ends the slot, including that of a source that was never started.
    if (st == AL_PLAYING) continue;
    if (LoopingRecord* r = findLoopingRecord(slot.handle)) {
      if (slot.handle & InactiveBit) {
        // Created and never played: forgotten with its record, which
        // nothing could reach again.
        takeOffLoopingLists(r);
      } else if (!(r->mHandle & InactiveBit)) {
        // A started looping sound whose source has stopped is not over; it waits in the culled
        // list for a new source. The inactive bit keeps it from being listed twice.
        s.loopingCulled.push_back(r);
        r->mHandle |= InactiveBit;
      }
    }
    alSourcei(slot.source, AL_BUFFER, 0);
    clearSlot(slot);
  }
}

template <class T>
void scoreWaiting(const List<T>& list, U32 now, const Point3F& listener) {
  for (T* item : list) {
    // Only sounds without a running source, culled at least 500 ms ago, are scored. The unsigned
    // difference stays right when the millisecond clock wraps.
    if (!(item->mHandle & InactiveBit) || now - item->mCullTime <= 499) continue;
    const SoundDescription& desc = item->mDescription;
    F32 score = desc.mVolume;
    if (desc.mIs3D)
      score = distanceScore(score, scoringDistance(item->mPosition, listener), desc.mReferenceDistance,
                            desc.mMaxDistance);
    item->mScore = score * channelVolume(desc.mType);
  }
}

template <class T>
void collectCandidates(const List<T>& culled, List<T>& out, U32 now) {
  // The result is a separate list, because restarting a sound removes it from the culled one. Half
  // a second of waiting keeps a sound from being culled and restarted at every update.
  out.clear();
  for (T* item : culled)
    if (item->mScore > 0.1f && now - item->mCullTime >= 500) out.push_back(item);
  // The highest score is served first, and equal scores keep their order.
  std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->mScore > b->mScore; });
}

// A slot for a waiting sound of `score`: a free one, else the cheapest below it.
S32 slotForRestart(F32 score) {
  S32 index = findFreeSlot();
  return index >= 0 ? index : alxCullSource(score);
}

}  // namespace

// Rates each slot by volume, channel and distance, so that alxCullSource can find the least
// important. With skipCulled the waiting sounds keep their old scores, which is enough when only a
// slot is wanted.
void alxUpdateScores(bool skipCulled) {
  AudioState& s = state();
  Point3F listener = listenerPosition();
  for (U32 i = 0; i < s.sourceCount; ++i) {
    SourceSlot& slot = s.slots[i];
    if (!slot.handle) {
      slot.score = 0.0f;
      continue;
    }
    slot.score = channelVolume(slot.type) * slot.volume;
    ALint relative = 0;
    alGetSourcei(slot.source, AL_SOURCE_RELATIVE, &relative);
    if (relative) continue;
    ALfloat pos[3] = {0.0f, 0.0f, 0.0f}, refDistance = 0.0f, maxDistance = 1.0f;
    alGetSourcefv(slot.source, AL_POSITION, pos);
    alGetSourcef(slot.source, AL_REFERENCE_DISTANCE, &refDistance);
    alGetSourcef(slot.source, AL_MAX_DISTANCE, &maxDistance);
    F32 dx = pos[0] - listener.x, dy = pos[1] - listener.y, dz = pos[2] - listener.z;
    slot.score = distanceScore(slot.score, std::sqrt(dx * dx + dy * dy + dz * dz), refDistance, maxDistance);
  }
  if (skipCulled) return;
  U32 now = Platform::getRealMilliseconds();
  scoreWaiting(s.looping, now, listener);
  scoreWaiting(s.streaming, now, listener);
}

// Takes the source from the lowest-scored sound below the given volume and returns its slot, empty
// and stopped, or -1. A looping or streaming sound is moved to a waiting list; a one-shot is lost.
// Scores should be fresh, so alxUpdateScores goes first.
S32 alxCullSource(F32 volume) {
  AudioState& s = state();
  alGetError();
  S32 index = -1;
  F32 lowest = volume;
  for (U32 i = 0; i < s.sourceCount; ++i) {
    // Strictly lower, so two sounds of equal score don't keep taking the source from each other.
    if (s.slots[i].score < lowest) {
      lowest = s.slots[i].score;
      index = S32(i);
    }
  }
  if (index < 0) return -1;
  SourceSlot& slot = s.slots[index];
  U32 now = Platform::getRealMilliseconds();
  // Stopped before a stream frees its buffers: OpenAL keeps buffers that are
  // still queued on a playing source.
  alSourceStop(slot.source);
  if (LoopingRecord* r = findLoopingRecord(slot.handle)) {
    // Created but not started: it must wait for alxPlayHandle, not for the next update.
    if (slot.handle & InactiveBit) {
      s.loopingInactive.push_back(r);
    } else {
      r->mHandle |= InactiveBit;
      // Starts the 500 ms wait before the sound may be restarted.
      r->mCullTime = now;
      s.loopingCulled.push_back(r);
    }
  }
  if (AudioStreamSource* st = findStreamSource(slot.handle)) {
    if (slot.handle & InactiveBit) {
      s.streamingInactive.push_back(st);
    } else {
      st->mHandle |= InactiveBit;
      st->freeStream();
      st->mCullTime = now;
      s.streamingCulled.push_back(st);
    }
  }
  slot.handle = NULL_AUDIOHANDLE;
  slot.environment = nullptr;
  slot.buffer.purge();
  return index;
}

// Gives waiting looping sounds a source again, the best first. It runs in each alxUpdate and also
// when alxPlayHandle meets a sound without a slot.
void alxLoopingUpdate() {
  AudioState& s = state();
  if (s.loopingCulled.empty()) return;
  U32 now = Platform::getRealMilliseconds();
  List<LoopingRecord>& candidates = s.loopingCandidates;
  collectCandidates(s.loopingCulled, candidates, now);
  for (LoopingRecord* r : candidates) {
    // Without a loaded buffer (a looping stream's record has none) it cannot
    // be set up on a source: dropped before it takes one.
    if (!bufferLoaded(r->mBuffer)) {
      takeOffLoopingLists(r);
      continue;
    }
    S32 index = slotForRestart(r->mScore);
    // The candidates are sorted by falling score, so if this one gets no slot, none after it
    // would.
    if (index < 0) break;
    SourceSlot& slot = s.slots[index];
    removeFromList(s.loopingCulled, r);
    // The copied handle still has its inactive bit; without it alxPlayHandle would take the sound
    // for started and return early.
    slot.handle = r->mHandle;
    slot.buffer = r->mBuffer;
    slot.score = r->mScore;
    slot.volume = r->mDescription.mVolume;
    slot.type = r->mDescription.mType;
    slot.environment = r->mEnvironment;
    alGetError();
    Matrix4F transform = positionTransform(r->mPosition);
    sourceSetup(slot.source, r->mBuffer->getALBuffer(), r->mDescription, r->mDescription.mIs3D ? &transform : nullptr);
    // The slot already carries the handle, so this call finds it and doesn't lead back into this
    // function.
    alxPlayHandle(slot.handle);
  }
  // These records may be recycled or deleted before the next update, so no pointers are kept.
  candidates.clear();
}

void alxStreamingUpdate() {
  AudioState& s = state();
  // Started streams are served on each update, before any waiting one gets a source.
  for (AudioStreamSource* st : s.streaming)
    if (!(st->mHandle & InactiveBit)) st->updateBuffers();
  if (s.streamingCulled.empty()) return;
  U32 now = Platform::getRealMilliseconds();
  List<AudioStreamSource>& candidates = s.streamingCandidates;
  collectCandidates(s.streamingCulled, candidates, now);
  for (AudioStreamSource* st : candidates) {
    // A stream gets the slot it freed by culling, as a looping sound does.
    S32 index = slotForRestart(st->mScore);
    if (index < 0) break;
    SourceSlot& slot = s.slots[index];
    removeFromList(s.streamingCulled, st);
    // The new slot may differ from the old one, so the stream is told its source before it is set
    // up.
    st->mSource = slot.source;
    streamSetup(st);
    // The slot's handle is not set yet, so alxStop finds only the stream and deletes it, and the
    // slot stays free for the next candidate.
    if (!st->initStream()) {
      alxStop(st->mHandle);
      continue;
    }
    slot.handle = st->mHandle;
    slot.score = st->mScore;
    slot.volume = st->mDescription.mVolume;
    slot.type = st->mDescription.mType;
    slot.environment = st->mEnvironment;
    alGetError();
    alxPlayHandle(slot.handle);
  }
  candidates.clear();
}

// The order matters: finished sounds give up their slots first, then scores are renewed, and only
// then do waiting sounds compete for sources with those scores.
void alxUpdate() {
  updateMaxDistance();
  closeStoppedSources();
  alxUpdateScores(false);
  alxLoopingUpdate();
  alxStreamingUpdate();
}

// Copies the state by value, so the view stays readable after sounds have gone. The handles are
// the internal ones with all their state bits, unlike those given to callers.
AudioStateView alxGetStateView() {
  AudioState& s = state();
  AudioStateView view;
  for (U32 i = 0; i < s.sourceCount; ++i) {
    const SourceSlot& slot = s.slots[i];
    view.slots.push_back({slot.source, slot.handle, slot.score, slot.volume, slot.type});
  }
  for (auto* r : s.looping) view.looping.push_back(r->mHandle);
  for (auto* r : s.loopingInactive) view.loopingInactive.push_back(r->mHandle);
  for (auto* r : s.loopingCulled) view.loopingCulled.push_back(r->mHandle);
  for (auto* st : s.streaming) view.streaming.push_back(st->mHandle);
  for (auto* st : s.streamingInactive) view.streamingInactive.push_back(st->mHandle);
  for (auto* st : s.streamingCulled) view.streamingCulled.push_back(st->mHandle);
  view.loopingFree = U32(s.loopingFree.size());
  return view;
}
