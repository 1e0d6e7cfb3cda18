/*
 * Keeps a clock as minutes, seconds and milliseconds with a matching total, and offers it to
 * script. Time moves only in advance, which measures the gap between the tick it is given and the
 * stored one; reset and start store a tick for the next gap to begin at. Each change to the parts
 * is followed by updateTotal, because laps and gameTimerTix read the total and not the parts. A
 * lap is the total less the laps before it, so laps have to be ended in order.
 */
#include "kart/raceTimer.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/stringStack.h"
#include "platform/platform.h"
#include "platform/platformString.h"

RaceTimer& getRaceTimer() {
  static RaceTimer timer;
  return timer;
}

S32 RaceTimer::toInt(F64 v) {
  // Converting NaN or an out-of-range value to an integer is undefined in C++, so these cases are
  // caught before the cast. F64 holds both S32 limits exactly.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return S32(v);
}

void RaceTimer::split(S32 n, F32& minutes, F32& seconds, F32& milliseconds) {
  // This is also what stops a countdown at zero instead of letting it go negative. Above zero,
  // 83456 gives 1 minute, 23 seconds and 456 milliseconds.
  if (n <= 0) {
    minutes = seconds = milliseconds = 0;
    return;
  }
  minutes = F32(n / 60000);
  seconds = F32((n / 1000) % 60);
  milliseconds = F32(n % 1000);
}

// Drops the laps and the stored tick too, whereas reset keeps the laps.
void RaceTimer::clear() { *this = RaceTimer(); }

// Carries whole seconds and minutes upwards. Division gives what repeated
// subtraction of 1000 and 60 gives wherever that is exact, without taking
// millions of rounds (or never ending) on huge values.
void RaceTimer::normalise() {
  // Milliseconds go first because their carry can push the seconds past 60: 90500 ms becomes 90 s
  // and 500 ms, then 1 min 30 s and 500 ms. Minutes have no upper limit.
  if (mMilliseconds >= 1000.0f) {
    const F64 carry = std::floor(F64(mMilliseconds) / 1000.0);
    mMilliseconds = F32(F64(mMilliseconds) - carry * 1000.0);
    mSeconds = F32(F64(mSeconds) + carry);
  }
  if (mSeconds >= 60.0f) {
    const F64 carry = std::floor(F64(mSeconds) / 60.0);
    mSeconds = F32(F64(mSeconds) - carry * 60.0);
    mMinutes = F32(F64(mMinutes) + carry);
  }
}

void RaceTimer::updateTotal() { mTotal = mSeconds * 1000.0f + mMilliseconds + mMinutes * 60000.0f; }

bool RaceTimer::reset(F32 minutes, U32 now) {
  const F32 ms = minutes * 60000.0f;
  // Testing the product also refuses a finite number of minutes that overflows once scaled. A
  // refusal leaves the clock and its tick as they were.
  if (!std::isfinite(ms) || minutes < 0.0f) return false;
  mMilliseconds = ms;
  mSeconds = mMinutes = 0;
  normalise();
  updateTotal();
  mLastTick = F32(now);
  mTicked = true;
  return true;
}

// Moves only the tick and keeps the clock's value, so time since the last advance is left out, as
// after a pause.
void RaceTimer::start(U32 now) {
  mLastTick = F32(now);
  mTicked = true;
}

void RaceTimer::advance(bool countDown, U32 now) {
  // Without a start the first call only takes its tick: the gap since the
  // process began is no race time.
  mPreviousTick = mTicked ? mLastTick : F32(now);
  mLastTick = F32(now);
  mTicked = true;
  if (!countDown) {
    // Only the milliseconds grow here; normalise then carries any excess upwards.
    mMilliseconds = mMilliseconds + (mLastTick - mPreviousTick);
    normalise();
  } else {
    // Counting down may need to borrow from seconds or minutes, so the parts are joined and split
    // again. From 1:00:000 with 16 ms gone, 60000 - 16 = 59984 gives 0:59:984.
    const F32 clock = mMinutes * 60000.0f + mSeconds * 1000.0f;
    const F32 passed = mPreviousTick - mLastTick + mMilliseconds;
    split(toInt(F64(clock + passed)), mMinutes, mSeconds, mMilliseconds);
  }
  updateTotal();
}

// With a total of 95000 and lap 1 at 40000, ending lap 2 stores 55000. An earlier lap that was
// never set counts as 0.
void RaceTimer::setLap(S32 lap) {
  F32 v = mTotal;
  for (S32 i = 0; i < lap - 1; ++i) v -= mLaps[i];
  mLaps[lap - 1] = v;
}

namespace {

// Pads with zeros, as in 01:05:007. The text goes into a console return buffer because a local
// array would be gone once the function returned.
const char* clockText(F32 minutes, F32 seconds, F32 milliseconds) {
  char* buffer = Con::getReturnBuffer(64);
  snprintf(buffer, 64, "%02g:%02g:%03g", F64(minutes), F64(seconds), F64(milliseconds));
  return buffer;
}

bool checkLap(const char* function, S32 lap) {
  if (RaceTimer::validLap(lap)) return true;
  Con::errorf("%s: lap %d is not between 1 and %d", function, lap, RaceTimer::LapCount);
  return false;
}

// Saturating first means a huge number becomes an invalid lap that checkLap reports. A fraction is
// cut, so 2.9 means lap 2.
S32 lapArg(const char* text) { return RaceTimer::toInt(F64(Platform::atof(text))); }

}  // namespace

ConsoleFunction(gameTimerReset, void, 1, 1, "(minutes) Sets the race clock and takes a tick.") {
  RaceTimer& timer = getRaceTimer();
  const F32 minutes = F32(Platform::atof(argv[1]));
  if (!timer.reset(minutes, Platform::getRealMilliseconds())) {
    Con::errorf("gameTimerReset: %s is not a time in minutes", argv[1]);
    return;
  }
  // A notice of a normal event: a game that asks for none does not hear it.
  if (Con::getBoolVariable("$Con::notices", true))
    Con::printf("Timer set to: %02g:%02g:%03g", F64(timer.minutes()), F64(timer.seconds()),
                F64(timer.milliseconds()));
}

ConsoleFunction(gameTimerStart, void, 0, 0, "() Starts timing from now.") {
  getRaceTimer().start(Platform::getRealMilliseconds());
}

ConsoleFunction(gameTimerTime, const char*, 1, 1, "(countDown) Advances the clock and returns its text.") {
  RaceTimer& timer = getRaceTimer();
  timer.advance(Platform::atob(argv[1]), Platform::getRealMilliseconds());
  return clockText(timer.minutes(), timer.seconds(), timer.milliseconds());
}

ConsoleFunction(gameTimerTix, S32, 0, 0, "() The clock in whole milliseconds.") {
  return RaceTimer::toInt(F64(getRaceTimer().total()));
}

ConsoleFunction(setLapTix, void, 1, 1, "(lap) Ends lap 1-5 at the clock's total.") {
  const S32 lap = lapArg(argv[1]);
  if (checkLap("setLapTix", lap)) getRaceTimer().setLap(lap);
}

ConsoleFunction(getLapTix, S32, 1, 1, "(lap) Lap 1-5's duration in whole milliseconds.") {
  const S32 lap = lapArg(argv[1]);
  if (!checkLap("getLapTix", lap)) return 0;
  return RaceTimer::toInt(F64(getRaceTimer().lap(lap)));
}

ConsoleFunction(getLapTime, const char*, 1, 1, "(lap) Lap 1-5's duration as minutes:seconds:milliseconds.") {
  const S32 lap = lapArg(argv[1]);
  if (!checkLap("getLapTime", lap)) return "";
  F32 minutes, seconds, milliseconds;
  RaceTimer::split(RaceTimer::toInt(F64(getRaceTimer().lap(lap))), minutes, seconds, milliseconds);
  char* buffer = Con::getReturnBuffer(64);
  // Unlike clockText this does not pad: 65007 ms reads 1:5:7.
  snprintf(buffer, 64, "%g:%g:%g", F64(minutes), F64(seconds), F64(milliseconds));
  return buffer;
}

ConsoleFunction(convertTime, const char*, 1, 1, "(milliseconds) The value as minutes:seconds:milliseconds.") {
  F32 minutes, seconds, milliseconds;
  // The step through F32 gives the value the same rounding as the clock's own fields.
  RaceTimer::split(RaceTimer::toInt(F64(F32(Platform::atof(argv[1])))), minutes, seconds, milliseconds);
  return clockText(minutes, seconds, milliseconds);
}
