/*
 * Turns player input into moves that hold the same numbers on both ends of a connection. Sampling
 * gathers the script-driven variables into float fields, clamp quantises those into integer words
 * and rebuilds the floats from the words, and pack sends the words. Unpacking bounds what arrives
 * and rebuilds the floats in the same way. The floats are thus derived data: after changing one,
 * call clamp before pack, which does not read them.
 */
#include "sim/move.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"

// The values are positional and follow the field order of Move. 16384 is AxisZero, the word axisOf
// maps to 0.0.
const Move NullMove = {16384, 16384, 16384, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace {
constexpr double AngleToWord = 10430.378350470453;   // 32768 / pi
constexpr double WordToAngle = 9.587379924285257e-05;  // pi / 32768

// NaN or an infinity would make the float-to-integer conversion undefined.
F32 finiteOrZero(F32 v) { return std::isfinite(v) ? v : 0.0f; }

U32 quantiseAngle(F32& angle) {
  angle = finiteOrZero(angle);
  // An angle of pi would scale to 32768, which reads back as -pi in a signed word. The limit
  // scales to about 32767.8 and is cut to 32767, so the sign survives.
  if (angle < -Move::AngleLimit) angle = -Move::AngleLimit;
  if (angle > Move::AngleLimit) angle = Move::AngleLimit;
  // Going through S32 keeps negative angles defined; the mask then leaves their low 16 bits, so
  // -pi/2 becomes -16384 and is stored as 0xC000.
  return U32(S32(double(angle) * AngleToWord)) & 0xFFFF;
}

S32 quantiseAxis(F32 value) {
  value = finiteOrZero(value);
  if (value <= -1.0f) return 0;
  if (value >= 1.0f) return Move::AxisMax;
  // The added 1/32768 is half a step, so truncation rounds to the nearest word: 0 gives 16384.5
  // and becomes 16384.
  return S32((value + 1.0f + 1.0f / 32768.0f) * 16384.0f);
}

// The S16 cast restores the sign the mask removed: 0xC000 is read as -16384 and gives -pi/2.
F32 angleOf(U32 word) { return F32(S16(U16(word & 0xFFFF)) * WordToAngle); }
F32 axisOf(S32 word) { return F32(word - Move::AxisZero) * 6.103515625e-05f; }

void packAngle(BitStream* stream, U32 word) {
  // A zero angle costs one bit, another angle 17.
  if (stream->writeFlag(word != 0)) stream->writeInt(S32(word), 16);
}

U32 unpackAngle(BitStream* stream) { return stream->readFlag() ? U32(stream->readInt(16)) : 0; }
}  // namespace

void Move::clamp() {
  pyaw = quantiseAngle(yaw);
  ppitch = quantiseAngle(pitch);
  proll = quantiseAngle(roll);
  px = quantiseAxis(x);
  py = quantiseAxis(y);
  pz = quantiseAxis(z);
  unclamp();
}

void Move::unclamp() {
  yaw = angleOf(pyaw);
  pitch = angleOf(ppitch);
  roll = angleOf(proll);
  x = axisOf(px);
  y = axisOf(py);
  z = axisOf(pz);
}

void Move::pack(BitStream* stream) const {
  packAngle(stream, pyaw);
  packAngle(stream, ppitch);
  packAngle(stream, proll);
  stream->writeInt(px, 16);
  stream->writeInt(py, 16);
  stream->writeInt(pz, 16);
  // Sent low byte first whatever the host's byte order. The id and sendCount fields are not sent,
  // and unpack leaves them as they were.
  U8 bytes[4] = {U8(buttons), U8(buttons >> 8), U8(buttons >> 16), U8(buttons >> 24)};
  stream->writeBits(32, bytes);
}

bool Move::unpack(BitStream* stream) {
  pyaw = unpackAngle(stream);
  ppitch = unpackAngle(stream);
  proll = unpackAngle(stream);
  // 16 bits could say up to 65535; the axes stop at what clamp gives.
  px = std::min(stream->readInt(16), AxisMax);
  py = std::min(stream->readInt(16), AxisMax);
  pz = std::min(stream->readInt(16), AxisMax);
  U8 bytes[4] = {};
  stream->readBits(32, bytes);
  buttons = (U32(bytes[0]) | U32(bytes[1]) << 8 | U32(bytes[2]) << 16 | U32(bytes[3]) << 24) & ValidButtons;
  // Runs even after a short read, so the fields are filled either way and the caller must go by
  // the result.
  unclamp();
  return !stream->hasError();
}

namespace MoveManager {
F32 mForwardAction = 0, mBackwardAction = 0, mUpAction = 0, mDownAction = 0, mLeftAction = 0, mRightAction = 0;
bool mFreeLook = false;
F32 mPitch = 0, mYaw = 0, mRoll = 0;
F32 mPitchUpSpeed = 0, mPitchDownSpeed = 0, mYawLeftSpeed = 0, mYawRightSpeed = 0, mRollLeftSpeed = 0,
    mRollRightSpeed = 0;
S32 mTriggerCount[Move::TriggerCount] = {};
S32 mPrevTriggerCount[Move::TriggerCount] = {};

void init() {
  Con::addVariable("mvForwardAction", TypeF32, &mForwardAction);
  Con::addVariable("mvBackwardAction", TypeF32, &mBackwardAction);
  Con::addVariable("mvUpAction", TypeF32, &mUpAction);
  Con::addVariable("mvDownAction", TypeF32, &mDownAction);
  Con::addVariable("mvLeftAction", TypeF32, &mLeftAction);
  Con::addVariable("mvRightAction", TypeF32, &mRightAction);
  Con::addVariable("mvFreeLook", TypeBool, &mFreeLook);
  Con::addVariable("mvPitch", TypeF32, &mPitch);
  Con::addVariable("mvYaw", TypeF32, &mYaw);
  Con::addVariable("mvRoll", TypeF32, &mRoll);
  Con::addVariable("mvPitchUpSpeed", TypeF32, &mPitchUpSpeed);
  Con::addVariable("mvPitchDownSpeed", TypeF32, &mPitchDownSpeed);
  Con::addVariable("mvYawLeftSpeed", TypeF32, &mYawLeftSpeed);
  Con::addVariable("mvYawRightSpeed", TypeF32, &mYawRightSpeed);
  Con::addVariable("mvRollLeftSpeed", TypeF32, &mRollLeftSpeed);
  Con::addVariable("mvRollRightSpeed", TypeF32, &mRollRightSpeed);
  for (U32 i = 0; i < Move::TriggerCount; ++i) {
    char name[32];
    snprintf(name, sizeof name, "mvTriggerCount%u", i);
    Con::addVariable(name, TypeS32, &mTriggerCount[i]);
  }
}

void reset() {
  mForwardAction = mBackwardAction = mUpAction = mDownAction = mLeftAction = mRightAction = 0;
  mFreeLook = false;
  mPitch = mYaw = mRoll = 0;
  mPitchUpSpeed = mPitchDownSpeed = mYawLeftSpeed = mYawRightSpeed = mRollLeftSpeed = mRollRightSpeed = 0;
  // Both counts are cleared together: a remembered 4 against a new 0 would look like a tap to the
  // next sample.
  for (U32 i = 0; i < Move::TriggerCount; ++i) mTriggerCount[i] = mPrevTriggerCount[i] = 0;
}

void sample(Move* move) {
  *move = NullMove;
  move->pitch = (mPitchUpSpeed - mPitchDownSpeed) + mPitch;
  move->yaw = mYaw + (mYawLeftSpeed - mYawRightSpeed);
  move->roll = mRoll + (mRollRightSpeed - mRollLeftSpeed);
  // These are one-off amounts, used up by the sample that takes them. The speeds stay and count
  // again in each sample until changed.
  mPitch = mYaw = mRoll = 0;
  move->x = mRightAction - mLeftAction;
  move->y = mForwardAction - mBackwardAction;
  move->z = mUpAction - mDownAction;
  move->buttons = 0;
  for (U32 i = 0; i < Move::TriggerCount; ++i) {
    // Held (odd), or pressed and released since the last sample.
    bool held = (mTriggerCount[i] & 1) != 0;
    // From 2 to 4 is a press and a release between samples, so it is reported once. From 3 to 4 is
    // just the release of a press already reported.
    bool tapped = (mPrevTriggerCount[i] & 1) == 0 && mPrevTriggerCount[i] != mTriggerCount[i];
    if (held || tapped) move->setButton(i);
    mPrevTriggerCount[i] = mTriggerCount[i];
  }
  if (mFreeLook) move->setButton(Move::FreeLookBit);
  move->clamp();
}
}  // namespace MoveManager
