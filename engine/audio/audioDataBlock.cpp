/*
 * Defines the data blocks that describe sounds, and how they pass between script, memory and
 * network. Script fields write straight into the members, and onAdd then corrects or refuses what
 * was set. packData writes a block as a bare run of bits and unpackData reads it back, so the two
 * must agree in order, width and range. A profile ties a file name to a description and a sample
 * environment, which travel as ids, and it may hold a lock on the decoded buffer until it is
 * removed.
 */
#include "audio/audioDataBlock.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/openAL.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "console/mathTypes.h"

IMPLEMENT_CO_DATABLOCK_V1(AudioDescription);
IMPLEMENT_CO_DATABLOCK_V1(AudioEnvironment);
IMPLEMENT_CO_DATABLOCK_V1(AudioSampleEnvironment);
IMPLEMENT_CO_DATABLOCK_V1(AudioProfile);

// ---- the network forms' number codings

namespace {

// Added before writing and subtracted after reading, so that negative values fit an unsigned
// field. 14 bits hold 0 to 16383, which carries -10000 to 6383; 15 bits reach 22767.
constexpr S32 kIntOffset = 10000;

// Clamped to [min, max] and written as a fraction of the n-bit range
// (truncated). A NaN counts as min.
void writeRangedF32(BitStream* stream, F32 value, F32 min, F32 max, S32 bits) {
  if (!(value > min)) value = min;
  if (value > max) value = max;
  F32 top = F32((1u << bits) - 1);
  // For a decay time of 1.0 in 0.1 to 20 with 8 bits, top is 255 and 0.9 / 19.9 * 255 = 11.5 is
  // cut to 11. The reader gets 0.1 + 11 / 255 * 19.9, about 0.96.
  stream->writeInt(S32((value - min) / (max - min) * top), bits);
}

// Needs the same min, max and bits as the matching write. Zero gives min and a field of all ones
// gives max.
F32 readRangedF32(BitStream* stream, F32 min, F32 max, S32 bits) {
  F32 top = F32((1u << bits) - 1);
  return min + F32(stream->readInt(bits)) / top * (max - min);
}

void writeOffsetInt(BitStream* stream, S32 value, S32 bits) { stream->writeInt(value + kIntOffset, bits); }

S32 readOffsetInt(BitStream* stream, S32 bits) { return stream->readInt(bits) - kIntOffset; }

// A raw float from a peer; a non-finite one leaves `fallback`.
F32 readFiniteF32(BitStream* stream, F32 fallback) {
  F32 value = 0.0f;
  // The float is taken from the stream even when the fallback is returned, so the fields after it
  // stay aligned.
  stream->read(&value);
  return std::isfinite(value) ? value : fallback;
}

// The id of a referenced block, or a clear flag for none.
void writeBlockRef(BitStream* stream, SimObject* block) {
  // The id is sent relative to the first data block id, which leaves 10 bits for 1024 blocks. An
  // id outside that range would not survive the trip, which is why AudioProfile::onAdd checks its
  // description.
  if (stream->writeFlag(block != nullptr)) stream->writeInt(S32(block->getId() - Sim::DataBlockObjectIdFirst), 10);
}

template <class T>
T* readBlockRef(BitStream* stream) {
  if (!stream->readFlag()) return nullptr;
  U32 id = U32(stream->readInt(10)) + Sim::DataBlockObjectIdFirst;
  // Null also when the id is unknown here or belongs to a block of another class, so a set flag
  // does not promise a result.
  return dynamic_cast<T*>(Sim::findObject(id));
}

}  // namespace

// ---- the reference types

// Each is written out by hand: unlike the plain types they report
// themselves as data-block types. `Class` is the block's class.
#define AUDIO_BLOCK_TYPE(Type, Class)                                                                              \
  S32 Type = -1;                                                                                                   \
  namespace {                                                                                                      \
  class ConsoleType##Type final : public ConsoleBaseType {                                                         \
   public:                                                                                                         \
    ConsoleType##Type() : ConsoleBaseType(S32(sizeof(SimObjectPtr<Class>)), &Type, #Type) {}                        \
    void setData(void* dptr, S32 argc, const char** argv, const EnumTable*, U32) override {                        \
      setBlockRef<Class>(*static_cast<SimObjectPtr<Class>*>(dptr), argc, argv, #Class);                            \
    }                                                                                                              \
    const char* getData(void* dptr, const EnumTable*, U32) override {                                             \
      return blockRefText(*static_cast<SimObjectPtr<Class>*>(dptr));                                               \
    }                                                                                                              \
    const char* getTypeClassName() override { return #Class; }                                                    \
    bool isDatablock() override { return true; }                                                                   \
  };                                                                                                               \
  ConsoleType##Type gConsoleType##Type##Instance;                                                                  \
  }

namespace {

// Text from script to a block pointer. A wrong argument count leaves the old reference in place,
// while an empty text clears it without a message.
template <class T>
void setBlockRef(SimObjectPtr<T>& ref, S32 argc, const char** argv, const char* className) {
  if (argc != 1) {
    Con::printf("Cannot set multiple args to a single pointer.");
    return;
  }
  // Cleared before the lookup, so a name that is not found leaves no reference rather than the
  // previous one.
  ref = nullptr;
  if (!argv[0] || !*argv[0]) return;
  T* block = nullptr;
  if (Sim::findObject(argv[0], block))
    ref = block;
  else
    Con::printf("Object '%s' is not a member of the '%s' data block class", argv[0], className);
}

template <class T>
const char* blockRefText(const SimObjectPtr<T>& ref) {
  T* block = ref;
  if (!block) return "";
  // The largest U32 has ten digits, so 16 characters hold the id and its terminator.
  char* buffer = Con::getConversionBuffer(16);
  std::snprintf(buffer, 16, "%u", U32(block->getId()));
  return buffer;
}

}  // namespace

// Expanded below setBlockRef and blockRefText because the generated members call them. Each use
// defines the type's global number and one static instance, whose constructor hands the number's
// address to ConsoleBaseType.
AUDIO_BLOCK_TYPE(TypeAudioDescriptionPtr, AudioDescription)
AUDIO_BLOCK_TYPE(TypeAudioEnvironmentPtr, AudioEnvironment)
AUDIO_BLOCK_TYPE(TypeAudioSampleEnvironmentPtr, AudioSampleEnvironment)
AUDIO_BLOCK_TYPE(TypeAudioProfilePtr, AudioProfile)

// ---- AudioDescription

void AudioDescription::initPersistFields() {
  Parent::initPersistFields();
  // The offsets reach into the nested mDescription, the same SoundDescription struct that
  // alxCreateSource accepts. Limits are not applied here but in onAdd.
  addField("volume", TypeF32, Offset(mDescription.mVolume, AudioDescription));
  addField("isLooping", TypeBool, Offset(mDescription.mIsLooping, AudioDescription));
  addField("isStreaming", TypeBool, Offset(mDescription.mIsStreaming, AudioDescription));
  addField("is3D", TypeBool, Offset(mDescription.mIs3D, AudioDescription));
  addField("referenceDistance", TypeF32, Offset(mDescription.mReferenceDistance, AudioDescription));
  addField("maxDistance", TypeF32, Offset(mDescription.mMaxDistance, AudioDescription));
  addField("coneInsideAngle", TypeS32, Offset(mDescription.mConeInsideAngle, AudioDescription));
  addField("coneOutsideAngle", TypeS32, Offset(mDescription.mConeOutsideAngle, AudioDescription));
  addField("coneOutsideVolume", TypeF32, Offset(mDescription.mConeOutsideVolume, AudioDescription));
  addField("coneVector", TypePoint3F, Offset(mDescription.mConeVector, AudioDescription));
  addField("environmentLevel", TypeF32, Offset(mDescription.mEnvironmentLevel, AudioDescription));
  addField("loopCount", TypeS32, Offset(mDescription.mLoopCount, AudioDescription));
  addField("minLoopGap", TypeS32, Offset(mDescription.mMinLoopGap, AudioDescription));
  addField("maxLoopGap", TypeS32, Offset(mDescription.mMaxLoopGap, AudioDescription));
  addField("type", TypeS32, Offset(mDescription.mType, AudioDescription));
}

namespace {

// Into [low, high]; a NaN becomes low.
F32 clampF(F32 v, F32 low, F32 high) {
  // Written as a negated test because a comparison with NaN is false; "v <= low" would let a NaN
  // through.
  if (!(v > low)) return low;
  return v > high ? high : v;
}

}  // namespace

// Corrects out-of-range values instead of refusing the block; it fails only when the parent does.
bool AudioDescription::onAdd() {
  if (!Parent::onAdd()) return false;
  SoundDescription& d = mDescription;
  d.mVolume = clampF(d.mVolume, 0.0f, 1.0f);
  if (d.mLoopCount < -1) d.mLoopCount = -1;
  if (d.mMaxLoopGap < d.mMinLoopGap) d.mMaxLoopGap = d.mMinLoopGap;
  if (d.mMinLoopGap < 0) d.mMinLoopGap = 0;
  // Distances, cone and environment level are checked for 3D sounds alone, just as packData sends
  // them for those alone.
  if (d.mIs3D) {
    if (!(d.mReferenceDistance > 0.0f)) d.mReferenceDistance = 0.0f;
    // A reference distance of 10 with a maximum of 5 gives a maximum of 10.01. The negated test
    // also replaces a NaN.
    if (!(d.mMaxDistance > d.mReferenceDistance)) d.mMaxDistance = d.mReferenceDistance + 0.01f;
    if (d.mConeInsideAngle < 0) d.mConeInsideAngle = 0;
    if (d.mConeInsideAngle > 360) d.mConeInsideAngle = 360;
    if (d.mConeOutsideAngle > 360) d.mConeOutsideAngle = 360;
    // Must follow the limits on the inside angle. That angle is now within 0 to 360, so raising
    // the outside angle to it also takes care of a negative one: inside 90 and outside -20 become
    // 90 and 90.
    if (d.mConeOutsideAngle < d.mConeInsideAngle) d.mConeOutsideAngle = d.mConeInsideAngle;
    d.mConeOutsideVolume = clampF(d.mConeOutsideVolume, 0.0f, 1.0f);
    // A vector too short to divide by, or with an infinite or NaN length, is replaced by the +Z
    // direction. packData relies on the result, since it sends the vector as a normal.
    F32 length = d.mConeVector.len();
    if (length > 1e-4f && std::isfinite(length))
      d.mConeVector /= length;
    else
      d.mConeVector.set(0.0f, 0.0f, 1.0f);
    d.mEnvironmentLevel = clampF(d.mEnvironmentLevel, 0.0f, 1.0f);
  }
  if (d.mType < 0 || d.mType >= S32(Audio::NumChannels)) d.mType = 0;
  return true;
}

// The flags decide which fields follow: loop settings are sent for a looping sound, distances and
// cone for a 3D one. A change here needs the same change in unpackData, because the stream carries
// no field names.
void AudioDescription::packData(BitStream* stream) {
  Parent::packData(stream);
  const SoundDescription& d = mDescription;
  // Six bits give 64 levels, so the volume arrives rounded to one of them.
  stream->writeFloat(d.mVolume, 6);
  if (stream->writeFlag(d.mIsLooping)) {
    stream->write(d.mLoopCount);
    stream->write(d.mMinLoopGap);
    stream->write(d.mMaxLoopGap);
  }
  stream->writeFlag(d.mIsStreaming);
  if (stream->writeFlag(d.mIs3D)) {
    stream->write(d.mReferenceDistance);
    stream->write(d.mMaxDistance);
    // Nine bits hold 0 to 511, enough for the 0 to 360 that onAdd leaves.
    stream->writeInt(d.mConeInsideAngle, 9);
    stream->writeInt(d.mConeOutsideAngle, 9);
    stream->writeFloat(d.mConeOutsideVolume, 6);
    stream->writeNormalVector(d.mConeVector, 8);
    stream->write(d.mEnvironmentLevel);
  }
  // Peers read three bits: channels 8-31 arrive as their low three bits.
  stream->writeInt(d.mType, 3);
}

void AudioDescription::unpackData(BitStream* stream) {
  Parent::unpackData(stream);
  SoundDescription& d = mDescription;
  // Supplies the fallbacks for non-finite distances and environment level: 1, 100 and 0.
  const SoundDescription defaults;
  d.mVolume = stream->readFloat(6);
  // The assignment inside the condition is intended: the flag is stored and also tells whether
  // loop settings follow. Without them the three members keep the values they had.
  if ((d.mIsLooping = stream->readFlag())) {
    stream->read(&d.mLoopCount);
    stream->read(&d.mMinLoopGap);
    stream->read(&d.mMaxLoopGap);
  }
  d.mIsStreaming = stream->readFlag();
  if ((d.mIs3D = stream->readFlag())) {
    d.mReferenceDistance = readFiniteF32(stream, defaults.mReferenceDistance);
    d.mMaxDistance = readFiniteF32(stream, defaults.mMaxDistance);
    d.mConeInsideAngle = stream->readInt(9);
    d.mConeOutsideAngle = stream->readInt(9);
    d.mConeOutsideVolume = stream->readFloat(6);
    stream->readNormalVector(&d.mConeVector, 8);
    d.mEnvironmentLevel = readFiniteF32(stream, defaults.mEnvironmentLevel);
  }
  // Three bits give 0 to 7, so the channel is within range without a test.
  d.mType = stream->readInt(3);
}

// ---- AudioEnvironment

namespace {

const EnumTable::Enums kRoomEnums[] = {
    {AudioEnvironment::GENERIC, "GENERIC"},
    {AudioEnvironment::PADDEDCELL, "PADDEDCELL"},
    {AudioEnvironment::ROOM, "ROOM"},
    {AudioEnvironment::BATHROOM, "BATHROOM"},
    {AudioEnvironment::LIVINGROOM, "LIVINGROOM"},
    {AudioEnvironment::STONEROOM, "STONEROOM"},
    {AudioEnvironment::AUDITORIUM, "AUDITORIUM"},
    {AudioEnvironment::CONCERTHALL, "CONCERTHALL"},
    {AudioEnvironment::CAVE, "CAVE"},
    {AudioEnvironment::ARENA, "ARENA"},
    {AudioEnvironment::HANGAR, "HANGAR"},
    {AudioEnvironment::CARPETEDHALLWAY, "CARPETEDHALLWAY"},
    {AudioEnvironment::HALLWAY, "HALLWAY"},
    {AudioEnvironment::STONECORRIDOR, "STONECORRIDOR"},
    {AudioEnvironment::ALLEY, "ALLEY"},
    {AudioEnvironment::FOREST, "FOREST"},
    {AudioEnvironment::CITY, "CITY"},
    {AudioEnvironment::MOUNTAINS, "MOUNTAINS"},
    {AudioEnvironment::QUARRY, "QUARRY"},
    {AudioEnvironment::PLAIN, "PLAIN"},
    {AudioEnvironment::PARKINGLOT, "PARKINGLOT"},
    {AudioEnvironment::SEWERPIPE, "SEWERPIPE"},
    {AudioEnvironment::UNDERWATER, "UNDERWATER"},
    {AudioEnvironment::DRUGGED, "DRUGGED"},
    {AudioEnvironment::DIZZY, "DIZZY"},
    {AudioEnvironment::PSYCHOTIC, "PSYCHOTIC"},
};
// Stops the build when a preset is added to the enum without a name in the table. It compares
// counts, not the pairing of values and names.
static_assert(sizeof(kRoomEnums) / sizeof(kRoomEnums[0]) == AudioEnvironment::NumRooms);
const EnumTable kRoomTable(kRoomEnums);

}  // namespace

void AudioEnvironment::initPersistFields() {
  Parent::initPersistFields();
  addField("useRoom", TypeBool, Offset(mUseRoom, AudioEnvironment));
  addField("room", TypeEnum, Offset(mRoom, AudioEnvironment), 1, &kRoomTable);
  addField("roomHF", TypeS32, Offset(mRoomHF, AudioEnvironment));
  addField("reflections", TypeS32, Offset(mReflections, AudioEnvironment));
  addField("reverb", TypeS32, Offset(mReverb, AudioEnvironment));
  addField("roomRolloffFactor", TypeF32, Offset(mRoomRolloffFactor, AudioEnvironment));
  addField("decayTime", TypeF32, Offset(mDecayTime, AudioEnvironment));
  addField("decayHFRatio", TypeF32, Offset(mDecayHFRatio, AudioEnvironment));
  addField("reflectionsDelay", TypeF32, Offset(mReflectionsDelay, AudioEnvironment));
  addField("reverbDelay", TypeF32, Offset(mReverbDelay, AudioEnvironment));
  addField("roomVolume", TypeS32, Offset(mRoomVolume, AudioEnvironment));
  addField("effectVolume", TypeF32, Offset(mEffectVolume, AudioEnvironment));
  addField("damping", TypeF32, Offset(mDamping, AudioEnvironment));
  addField("environmentSize", TypeF32, Offset(mEnvironmentSize, AudioEnvironment));
  addField("environmentDiffusion", TypeF32, Offset(mEnvironmentDiffusion, AudioEnvironment));
  addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioEnvironment));
  addField("flags", TypeS32, Offset(mFlags, AudioEnvironment));
}

// Has two layouts chosen by the first bit. With a preset the block costs 6 bits beyond the
// parent's data; with explicit parameters it costs 149.
void AudioEnvironment::packData(BitStream* stream) {
  Parent::packData(stream);
  if (stream->writeFlag(mUseRoom)) {
    stream->writeInt(mRoom, 5);
    return;
  }
  writeOffsetInt(stream, mRoomHF, 14);
  // One bit wider than its neighbours, which raises the largest value carried from 6383 to 22767.
  writeOffsetInt(stream, mReflections, 15);
  writeOffsetInt(stream, mReverb, 14);
  writeRangedF32(stream, mRoomRolloffFactor, 0.1f, 10.0f, 8);
  writeRangedF32(stream, mDecayTime, 0.1f, 20.0f, 8);
  writeRangedF32(stream, mDecayHFRatio, 0.1f, 20.0f, 8);
  writeRangedF32(stream, mReflectionsDelay, 0.0f, 0.3f, 9);
  writeRangedF32(stream, mReverbDelay, 0.0f, 0.1f, 7);
  writeOffsetInt(stream, mRoomVolume, 14);
  writeRangedF32(stream, mEffectVolume, 0.0f, 1.0f, 8);
  writeRangedF32(stream, mDamping, 0.0f, 2.0f, 9);
  writeRangedF32(stream, mEnvironmentSize, 1.0f, 100.0f, 10);
  writeRangedF32(stream, mEnvironmentDiffusion, 0.0f, 1.0f, 8);
  writeRangedF32(stream, mAirAbsorption, -100.0f, 0.0f, 10);
  stream->writeInt(mFlags, 6);
}

void AudioEnvironment::unpackData(BitStream* stream) {
  Parent::unpackData(stream);
  // With a preset the explicit parameters do not travel and keep their values.
  if ((mUseRoom = stream->readFlag())) {
    mRoom = stream->readInt(5);
    return;
  }
  // From here on, each read repeats the width and range of its line in packData. A single
  // differing width would shift the fields after it.
  mRoomHF = readOffsetInt(stream, 14);
  mReflections = readOffsetInt(stream, 15);
  mReverb = readOffsetInt(stream, 14);
  mRoomRolloffFactor = readRangedF32(stream, 0.1f, 10.0f, 8);
  mDecayTime = readRangedF32(stream, 0.1f, 20.0f, 8);
  mDecayHFRatio = readRangedF32(stream, 0.1f, 20.0f, 8);
  mReflectionsDelay = readRangedF32(stream, 0.0f, 0.3f, 9);
  mReverbDelay = readRangedF32(stream, 0.0f, 0.1f, 7);
  mRoomVolume = readOffsetInt(stream, 14);
  mEffectVolume = readRangedF32(stream, 0.0f, 1.0f, 8);
  mDamping = readRangedF32(stream, 0.0f, 2.0f, 9);
  mEnvironmentSize = readRangedF32(stream, 1.0f, 100.0f, 10);
  mEnvironmentDiffusion = readRangedF32(stream, 0.0f, 1.0f, 8);
  mAirAbsorption = readRangedF32(stream, -100.0f, 0.0f, 10);
  mFlags = stream->readInt(6);
}

// ---- AudioSampleEnvironment

void AudioSampleEnvironment::initPersistFields() {
  Parent::initPersistFields();
  addField("direct", TypeS32, Offset(mDirect, AudioSampleEnvironment));
  addField("directHF", TypeS32, Offset(mDirectHF, AudioSampleEnvironment));
  addField("room", TypeS32, Offset(mRoom, AudioSampleEnvironment));
  addField("obstruction", TypeF32, Offset(mObstruction, AudioSampleEnvironment));
  addField("obstructionLFRatio", TypeF32, Offset(mObstructionLFRatio, AudioSampleEnvironment));
  addField("occlusion", TypeF32, Offset(mOcclusion, AudioSampleEnvironment));
  addField("occlusionLFRatio", TypeF32, Offset(mOcclusionLFRatio, AudioSampleEnvironment));
  addField("occlusionRoomRatio", TypeF32, Offset(mOcclusionRoomRatio, AudioSampleEnvironment));
  addField("roomRolloff", TypeF32, Offset(mRoomRolloff, AudioSampleEnvironment));
  addField("airAbsorption", TypeF32, Offset(mAirAbsorption, AudioSampleEnvironment));
  addField("outsideVolumeHF", TypeS32, Offset(mOutsideVolumeHF, AudioSampleEnvironment));
  addField("flags", TypeS32, Offset(mFlags, AudioSampleEnvironment));
}

// Has one fixed layout of 134 bits after the parent's data, with no flags that leave fields out.
void AudioSampleEnvironment::packData(BitStream* stream) {
  Parent::packData(stream);
  writeOffsetInt(stream, mDirect, 14);
  writeOffsetInt(stream, mDirectHF, 14);
  writeOffsetInt(stream, mRoom, 14);
  // Not registered in initPersistFields, so script has no field for it, but its 14 bits are part
  // of the layout and unpackData reads them at this place.
  writeOffsetInt(stream, mUnnamed, 14);
  writeRangedF32(stream, mObstruction, 0.0f, 1.0f, 9);
  writeRangedF32(stream, mObstructionLFRatio, 0.0f, 1.0f, 8);
  writeRangedF32(stream, mOcclusion, 0.0f, 1.0f, 9);
  writeRangedF32(stream, mOcclusionLFRatio, 0.0f, 1.0f, 8);
  // 9 bits over 0 to 10 make steps of about 0.02: a ratio of 1.0 is written as 51 and read back as
  // about 0.998.
  writeRangedF32(stream, mOcclusionRoomRatio, 0.0f, 10.0f, 9);
  writeRangedF32(stream, mRoomRolloff, 0.0f, 10.0f, 9);
  writeRangedF32(stream, mAirAbsorption, 0.0f, 10.0f, 9);
  writeOffsetInt(stream, mOutsideVolumeHF, 14);
  stream->writeInt(mFlags, 3);
}

void AudioSampleEnvironment::unpackData(BitStream* stream) {
  Parent::unpackData(stream);
  mDirect = readOffsetInt(stream, 14);
  mDirectHF = readOffsetInt(stream, 14);
  mRoom = readOffsetInt(stream, 14);
  mUnnamed = readOffsetInt(stream, 14);
  mObstruction = readRangedF32(stream, 0.0f, 1.0f, 9);
  mObstructionLFRatio = readRangedF32(stream, 0.0f, 1.0f, 8);
  mOcclusion = readRangedF32(stream, 0.0f, 1.0f, 9);
  mOcclusionLFRatio = readRangedF32(stream, 0.0f, 1.0f, 8);
  mOcclusionRoomRatio = readRangedF32(stream, 0.0f, 10.0f, 9);
  mRoomRolloff = readRangedF32(stream, 0.0f, 10.0f, 9);
  mAirAbsorption = readRangedF32(stream, 0.0f, 10.0f, 9);
  mOutsideVolumeHF = readOffsetInt(stream, 14);
  mFlags = stream->readInt(3);
}

// ---- AudioProfile

AudioProfile::AudioProfile() = default;

// Covers a profile destroyed without passing through onRemove; with no buffer held, releaseBuffer
// does nothing.
AudioProfile::~AudioProfile() { releaseBuffer(); }

void AudioProfile::initPersistFields() {
  Parent::initPersistFields();
  addField("filename", TypeFilename, Offset(mFilename, AudioProfile));
  addField("description", TypeAudioDescriptionPtr, Offset(mDescriptionObject, AudioProfile));
  addField("environment", TypeAudioSampleEnvironmentPtr, Offset(mSampleEnvironment, AudioProfile));
  addField("preload", TypeBool, Offset(mPreload, AudioProfile));
}

namespace {

bool isNetworkBlockId(U32 id) { return id >= Sim::DataBlockObjectIdFirst && id <= Sim::DataBlockObjectIdLast; }

}  // namespace

bool AudioProfile::onAdd() {
  if (!Parent::onAdd()) return false;
  AudioDescription* desc = mDescriptionObject;
  // A networked profile sends its description as an id relative to the data block range, so a
  // description outside that range could not be named to the peer. A profile without a description
  // passes this test.
  if (desc && isNetworkBlockId(getId()) && !isNetworkBlockId(desc->getId())) {
    Con::errorf("AudioProfile: data dataBlock not networkable (use datablock to create).");
    return false;
  }
  // Without an open context nothing is loaded and mBuffer stays empty, yet the profile is still
  // added.
  if (mPreload && mFilename && *mFilename && alcGetCurrentContext()) {
    mBuffer = AudioBuffer::find(mFilename);
    // Loaded now rather than at the first play.
    if (mBuffer) mBuffer->getALBuffer();
  }
  return true;
}

void AudioProfile::releaseBuffer() {
  // Taken before the purge, because the handle gives up its object there and the lock count can be
  // judged only afterwards.
  ResourceObject* obj = mBuffer.getObject();
  mBuffer.purge();
  // Destroys the decoded sound when this profile held the last lock. While another holder has a
  // lock, the instance stays.
  if (obj && obj->lockCount == 0 && obj->mInstance && ResourceManager) ResourceManager->destroyInstance(obj);
}

void AudioProfile::onRemove() {
  releaseBuffer();
  Parent::onRemove();
}

// Reports success with an empty error text; the sound itself is loaded in onAdd.
bool AudioProfile::preload(bool, char errorBuffer[256]) {
  if (errorBuffer) errorBuffer[0] = 0;
  return true;
}

// mPreload is not sent, as the receiver sets it itself.
void AudioProfile::packData(BitStream* stream) {
  Parent::packData(stream);
  writeBlockRef(stream, mDescriptionObject);
  writeBlockRef(stream, mSampleEnvironment);
  stream->writeString(mFilename ? mFilename : "");
}

// Accepts relative names with forward slashes. After the tests on the whole name, the loop cuts it
// at each slash and refuses a segment that is exactly "..": "sounds/../a.wav" fails at its second
// segment, while "sounds/a..b.wav" passes. A trailing slash ends the loop with an accepted name.
bool AudioDataBlocks::isSafeReceivedPath(const char* name) {
  if (!name || !*name || name[0] == '/' || name[0] == '~' || strchr(name, '\\') || strchr(name, ':')) return false;
  for (const char* seg = name; *seg;) {
    const char* end = strchr(seg, '/');
    size_t len = end ? size_t(end - seg) : strlen(seg);
    if (len == 2 && seg[0] == '.' && seg[1] == '.') return false;
    if (!end) break;
    seg = end + 1;
  }
  return true;
}

void AudioProfile::unpackData(BitStream* stream) {
  Parent::unpackData(stream);
  mDescriptionObject = readBlockRef<AudioDescription>(stream);
  mSampleEnvironment = readBlockRef<AudioSampleEnvironment>(stream);
  char name[256];
  stream->readString(name);
  // Cleared first, so an empty or refused name leaves the profile without a file and onAdd then
  // skips the loading.
  mFilename = nullptr;
  if (name[0]) {
    // The name comes from a peer: only a file under the game folder is read.
    if (AudioDataBlocks::isSafeReceivedPath(name))
      mFilename = StringTable->insert(name);
    else
      Con::errorf("AudioProfile::unpackData - refused sound file name '%s': not a relative path inside the game",
                  name);
  }
  // Makes onAdd load the buffer of a received profile when it runs after this with a context open.
  mPreload = true;
}
