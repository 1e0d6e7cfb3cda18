#pragma once
// The audio source manager: OpenAL on the default device, a table of at most
// 16 sources, and the handles of the sounds made on them. A sound that finds
// no free source may take the source of a quieter one; looping and streaming
// sounds that lose their source are brought back by alxUpdate. Every volume
// passes through 32 channel volumes and one gain table. Main thread only.
#include <vector>

#include "audio/alTypes.h"
#include "math/mPoint.h"

class AudioProfile;
class AudioDescription;
class AudioSampleEnvironment;
class Matrix4F;

// A sound: 0 for none; flag bits above a counter.
typedef U32 AudioHandle;
constexpr AudioHandle NULL_AUDIOHANDLE = 0;

namespace Audio {
constexpr U32 MaxSources = 16;
constexpr U32 NumChannels = 32;
// A one-shot at or below this effective volume is not created.
constexpr F32 CullingVolume = 0.05f;

constexpr U32 LoopingBit = 0x80000000;
constexpr U32 StreamingBit = 0x40000000;
constexpr U32 InactiveBit = 0x20000000;
constexpr U32 LoadingBit = 0x10000000;
// Two handles name one sound when equal under this mask.
constexpr U32 HandleMask = 0x4FFFFFFF;
// What a caller is given: never the inactive and loading bits.
constexpr U32 ReturnedHandleMask = 0xCFFFFFFF;

// Linear volume (0..1) to the gain OpenAL receives, through the gain table.
F32 linearToGain(F32 volume);
// Gain back to a linear volume (a search of the table).
F32 gainToLinear(F32 gain);
}  // namespace Audio

// How a sound plays; every AudioDescription holds one.
struct SoundDescription {
  F32 mVolume = 1.0f;  // linear 0..1
  bool mIsLooping = false;
  bool mIsStreaming = false;
  bool mIs3D = false;
  F32 mReferenceDistance = 1.0f;
  F32 mMaxDistance = 100.0f;
  S32 mConeInsideAngle = 360;
  S32 mConeOutsideAngle = 360;
  F32 mConeOutsideVolume = 1.0f;
  Point3F mConeVector{0.0f, 0.0f, 1.0f};
  F32 mEnvironmentLevel = 0.0f;
  S32 mLoopCount = -1;
  S32 mMinLoopGap = 0;
  S32 mMaxLoopGap = 0;
  S32 mType = 0;  // channel 0..31
};

// Opens the library, device, context and sources. False with nothing open.
bool OpenALInit();
// Stops every sound and closes OpenAL; safe when nothing is open.
void OpenALShutdownDriver();
// Whether a context is open.
bool alxIsOpen();

AudioHandle alxCreateSource(const SoundDescription* desc, const char* filename, const Matrix4F* transform = nullptr,
                            AudioSampleEnvironment* sampleEnvironment = nullptr);
AudioHandle alxCreateSource(AudioDescription* descObject, const char* filename, const Matrix4F* transform = nullptr,
                            AudioSampleEnvironment* sampleEnvironment = nullptr);
// From the profile's description, file name and sample environment; 0 for a
// null profile or one without description.
AudioHandle alxCreateSourceFromProfile(AudioProfile* profile, const Matrix4F* transform = nullptr);
// Starts a created sound; the handle, or 0 when it is gone.
AudioHandle alxPlayHandle(AudioHandle handle);
// Create, then play.
AudioHandle alxPlayProfile(AudioProfile* profile, const Matrix4F* transform = nullptr);
void alxStop(AudioHandle handle);
void alxStopAll();
// A source holds the sound and OpenAL says it plays.
bool alxIsPlaying(AudioHandle handle);
// Also true for a created sound not yet played, and for a looping or streaming
// sound waiting without a source.
bool alxIsPlayingOrPending(AudioHandle handle);

// Source parameters; setters also write the sound's own copy (looping record,
// stream source) so that a sound without a source keeps them.
void alxSourcef(AudioHandle handle, ALenum param, ALfloat value);
void alxSource3f(AudioHandle handle, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alxSourcefv(AudioHandle handle, ALenum param, const ALfloat* values);
void alxSourcei(AudioHandle handle, ALenum param, ALint value);
void alxSourceMatrixF(AudioHandle handle, const Matrix4F* transform);
ALfloat alxGetSourcef(AudioHandle handle, ALenum param);
void alxGetSource3f(AudioHandle handle, ALenum param, ALfloat* x, ALfloat* y, ALfloat* z);
void alxGetSourcefv(AudioHandle handle, ALenum param, ALfloat* values);
ALint alxGetSourcei(AudioHandle handle, ALenum param);

void alxListenerf(ALenum param, ALfloat value);
ALfloat alxGetListenerf(ALenum param);
void alxListenerMatrixF(const Matrix4F* transform);

// False for a channel outside 0..31.
bool alxSetChannelVolume(S32 channel, F32 volume);
F32 alxGetChannelVolume(S32 channel);

// Seconds; -1 when the handle is no stream or unknown.
F32 alxGetStreamPosition(AudioHandle handle);
F32 alxGetStreamDuration(AudioHandle handle);
// Length of an OpenAL buffer in milliseconds; 0 for an invalid one.
U32 alxGetWaveLen(ALuint buffer);

// Generates the sources again and reloads the preloaded profiles' buffers.
void alxRestoreSources();

// The periodic update: distance muting, stopped sources, scores, restarts of
// culled looping sounds and streams, stream refills.
void alxUpdate();
// Recomputes slot scores and, unless skipping, those of waiting sounds.
void alxUpdateScores(bool skipCulled);
// Frees the slot with the lowest score below `volume`; its index or -1.
S32 alxCullSource(F32 volume);
void alxLoopingUpdate();
void alxStreamingUpdate();

// A view of the manager's state, for tests and diagnostics.
struct AudioStateView {
  struct Slot {
    ALuint source;
    AudioHandle handle;
    F32 score;
    F32 volume;
    S32 type;
  };
  std::vector<Slot> slots;  // the sources OpenAL gave
  std::vector<AudioHandle> looping, loopingInactive, loopingCulled, streaming, streamingInactive, streamingCulled;
  U32 loopingFree = 0;
};
AudioStateView alxGetStateView();
