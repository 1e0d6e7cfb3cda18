/*
 * Keeps a list of live objects and drives them from a shared clock. Constructors add to the
 * current state's list, and advanceTime walks that list once per due tick, once for interpolation
 * and once for frame time. Walks in progress are linked through gWalks so that a destructor can
 * correct their positions.
 */
#include "core/iTickable.h"

namespace {

ITickable::TickState& processState() {
  // Built on first use, so objects constructed during static initialisation can already register.
  static ITickable::TickState state;
  return state;
}

ITickable::TickState* gState = nullptr;

// One walk over the list in progress. Removals during callbacks shift the
// walk's position and end; additions land past the end and wait.
struct Walk {
  const Vector<ITickable*>* list = nullptr;
  U32 next = 0;
  U32 end = 0;
  Walk* outer = nullptr;
};
Walk* gWalks = nullptr;

template <class Fn>
void walkList(Fn&& fn) {
  Vector<ITickable*>& list = ITickable::getTickState().list;
  Walk walk;
  walk.list = &list;
  walk.end = list.size();
  walk.outer = gWalks;
  gWalks = &walk;
  // Unlinks the walk even when a callback throws; otherwise gWalks would point at a dead stack
  // object.
  struct Pop {
    Walk* w;
    ~Pop() { gWalks = w->outer; }
  } pop{&walk};
  while (walk.next < walk.end) fn(list[walk.next++]);
}

}  // namespace

ITickable::TickState& ITickable::getTickState() { return gState ? *gState : processState(); }

ITickable::TickState* ITickable::setTickState(TickState* state) {
  TickState* previous = &getTickState();
  gState = state;
  return previous;
}

ITickable::ITickable() : mState(&getTickState()) { mState->list.push_back(this); }

ITickable::ITickable(const ITickable& other) : mProcessTicks(other.mProcessTicks), mState(&getTickState()) {
  mState->list.push_back(this);
}

ITickable& ITickable::operator=(const ITickable& other) {
  mProcessTicks = other.mProcessTicks;
  return *this;
}

ITickable::~ITickable() {
  // Uses the state it registered with, which may no longer be the installed one.
  Vector<ITickable*>& list = mState->list;
  S32 index = list.find_next(this);
  if (index < 0) return;
  list.erase(U32(index));
  for (Walk* w = gWalks; w; w = w->outer) {
    if (w->list != &list) continue;
    // With next 3 and end 5, removing index 1 gives next 2 and end 4, so no object is skipped.
    if (U32(index) < w->end) --w->end;
    if (U32(index) < w->next) --w->next;
  }
}

bool ITickable::advanceTime(U32 elapsedMs) {
  TickState& state = getTickState();
  U32 targetTime = state.lastTime + elapsedMs;
  // Rounds up to a tick boundary. From time 0, 20 ms gives 32, so two ticks run, lastDelta is 12
  // and delta is 0.75.
  U32 targetTick = (targetTime + TickMask) & ~TickMask;
  bool ticked = targetTick != state.lastTick;

  while (state.lastTick != targetTick) {
    walkList([](ITickable* t) {
      if (t->isProcessingTicks()) t->processTick();
    });
    state.lastTick += TickMs;
  }

  state.lastDelta = (TickMs - (targetTime & TickMask)) & TickMask;
  F32 delta = F32(state.lastDelta) / F32(TickMs);
  walkList([delta](ITickable* t) {
    if (t->isProcessingTicks()) t->interpolateTick(delta);
  });

  F32 seconds = F32(elapsedMs) / 1000.0f;
  walkList([seconds](ITickable* t) { t->advanceTime(seconds); });

  state.lastTime = targetTime;
  return ticked;
}
