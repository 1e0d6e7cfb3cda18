#pragma once
// One 32 ms sample of a player's input, quantised so that both ends of a
// connection hold exactly the same values.
#include <cstddef>

#include "platform/types.h"

class BitStream;

struct Move {
  S32 px, py, pz;
  U32 pyaw, ppitch, proll;
  F32 x, y, z;
  F32 yaw, pitch, roll;
  U32 buttons;
  U32 id;
  U32 sendCount;

  static constexpr U32 TriggerCount = 6;
  static constexpr U32 FreeLookBit = 6;
  // Bits a client's own quantising can produce: six triggers and free look.
  static constexpr U32 ValidButtons = 0x7F;
  static constexpr S32 AxisMax = 32768;
  static constexpr S32 AxisZero = 16384;
  static constexpr F32 AngleLimit = 3.141575f;

  void setButton(U32 bit) { buttons |= 1u << bit; }
  // Quantises the float fields and brings them back to what the peer sees.
  void clamp();
  // Rebuilds the float fields from the quantised ones.
  void unclamp();
  void pack(BitStream* stream) const;
  // A peer's values are bounded to what clamp can give; false on a short
  // stream.
  bool unpack(BitStream* stream);
};
static_assert(sizeof(Move) == 60, "a move block in a recording is the 60-byte record");
static_assert(offsetof(Move, x) == 24 && offsetof(Move, buttons) == 48 && offsetof(Move, sendCount) == 56);

// px, py, pz 16384, everything else 0: no input.
extern const Move NullMove;

// The script variables a move is sampled from.
namespace MoveManager {
extern F32 mForwardAction, mBackwardAction, mUpAction, mDownAction, mLeftAction, mRightAction;
extern bool mFreeLook;
extern F32 mPitch, mYaw, mRoll;
extern F32 mPitchUpSpeed, mPitchDownSpeed, mYawLeftSpeed, mYawRightSpeed, mRollLeftSpeed, mRollRightSpeed;
extern S32 mTriggerCount[Move::TriggerCount];
extern S32 mPrevTriggerCount[Move::TriggerCount];
// Binds the variables; bound once at start-up.
void init();
// Every input and trigger memory back to zero.
void reset();
// Samples the variables into a quantised move (id and send count 0).
void sample(Move* move);
}  // namespace MoveManager
