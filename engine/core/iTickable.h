#pragma once
// Objects that advance in fixed 16 ms ticks, independent of the frame rate.
// Constructing one registers it in the process-wide tick list; once per frame
// ITickable::advanceTime(elapsed ms) runs every whole tick due, then the
// interpolation within the current tick, then a per-frame time advance.
//
// Objects may be constructed or destroyed from inside these callbacks: a
// removed object is skipped for the rest of the walk, an added one joins at
// the next walk.
#include "core/tVector.h"
#include "platform/types.h"

class ITickable {
 public:
  static constexpr U32 TickShift = 4;
  static constexpr U32 TickMs = 1u << TickShift;  // 16
  static constexpr U32 TickMask = TickMs - 1;
  static constexpr F32 TickSec = F32(TickMs) / 1000.0f;

  ITickable();
  ITickable(const ITickable& other);  // the copy is registered too
  ITickable& operator=(const ITickable& other);
  virtual ~ITickable();

  virtual bool isProcessingTicks() const { return mProcessTicks; }
  // Objects not processing ticks get neither processTick nor
  // interpolateTick, but still advanceTime.
  virtual void setProcessTicks(bool tick = true) { mProcessTicks = tick; }

  // Advances the tick clock by elapsedMs; true when at least one tick ran.
  static bool advanceTime(U32 elapsedMs);

  // The tick clock and the list it walks. The process keeps one; tests
  // install a fresh one so they start from time 0 with only their objects.
  struct TickState {
    U32 lastTick = 0;   // ms of the last processed tick boundary
    U32 lastTime = 0;   // sum of every elapsed time passed in
    U32 lastDelta = 0;  // ms from lastTime to the next tick boundary
    Vector<ITickable*> list;
  };
  // Installs state (null: the process-wide one) and returns the previous one.
  static TickState* setTickState(TickState* state);
  static TickState& getTickState();

 protected:
  // delta: fraction of the last processed tick still to come, 0 to 15/16.
  virtual void interpolateTick(F32 delta) = 0;
  // One 16 ms step of simulation.
  virtual void processTick() = 0;
  // The real time of this frame in seconds.
  virtual void advanceTime(F32 timeDelta) = 0;

 private:
  bool mProcessTicks = true;
  TickState* mState;  // the clock this object registered with
};
