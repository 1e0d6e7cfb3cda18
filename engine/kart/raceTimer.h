#pragma once
// The race clock: one process-wide clock that script advances by asking for
// the time, plus the durations of up to five laps. All values are f32 because
// the HUD texts and lap sums depend on that rounding.
#include "platform/types.h"

class RaceTimer {
 public:
  static constexpr S32 LapCount = 5;

  // Sets the clock to `minutes` (refused when negative or not finite) and
  // takes a tick. False when refused.
  bool reset(F32 minutes, U32 now);
  void start(U32 now);
  // Advances the clock by the real time since the previous call (down when
  // `countDown`) and returns nothing; read the parts after.
  void advance(bool countDown, U32 now);

  F32 minutes() const { return mMinutes; }
  F32 seconds() const { return mSeconds; }
  F32 milliseconds() const { return mMilliseconds; }
  F32 total() const { return mTotal; }

  // Laps are numbered 1-5; the callers check the number.
  void setLap(S32 lap);
  F32 lap(S32 lap) const { return mLaps[lap - 1]; }

  static bool validLap(S32 lap) { return lap >= 1 && lap <= LapCount; }
  // Whole milliseconds split into minutes, seconds and milliseconds; all 0
  // for n <= 0.
  static void split(S32 n, F32& minutes, F32& seconds, F32& milliseconds);
  // Truncation that saturates at the ends of the S32 range (NaN gives 0).
  static S32 toInt(F64 v);

  void clear();

 private:
  void normalise();
  void updateTotal();

  F32 mMilliseconds = 0;
  F32 mSeconds = 0;
  F32 mMinutes = 0;
  F32 mTotal = 0;
  F32 mLastTick = 0;
  F32 mPreviousTick = 0;
  bool mTicked = false;
  F32 mLaps[LapCount] = {};
};

RaceTimer& getRaceTimer();
