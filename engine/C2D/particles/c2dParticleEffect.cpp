/*
 * Runs a set of emitters as one effect with a shared age, life mode and set of scale graphs. Each
 * tick culls against the camera views, moves the effect, updates the visible emitters and then
 * applies the life mode. Stopping either frees the particles at once or sets mWaitingForParticles,
 * and a later tick ends the effect when none are left; mKillEffect makes that end delete it too.
 * Stopping can run script that deletes the effect, so methods hold a SimObjectPtr to themselves
 * and must return without touching members once it is null.
 */
#include "C2D/particles/c2dParticleEffect.h"

#include <cmath>
#include <cstdio>

#include "C2D/particles/c2dParticleEmitter.h"
#include "C2D/scene/c2dSceneContainer.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/scene/c2dSceneWindow.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simBase.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

IMPLEMENT_CONOBJECT(c2dParticleEffect);

namespace {
struct EffectGraphBounds {
  const char* name;
  F32 maxTime, minValue, maxValue, defaultValue;
};
// In the order of the named-graph table.
const EffectGraphBounds kEffectGraphs[c2dParticleEffect::GraphCount] = {
    {"particlelife_scale", 1000, 0, 100, 1},     {"quantity_scale", 1000, 0, 100, 1},
    {"sizex_scale", 1000, 0, 100, 1},            {"sizey_scale", 1000, 0, 100, 1},
    {"speed_scale", 1000, 0, 100, 1},            {"spin_scale", 1000, -100, 100, 1},
    {"fixedforce_scale", 1000, -100, 100, 1},    {"randommotion_scale", 1000, 0, 100, 1},
    {"visibility_scale", 1000, 0, 100, 1},       {"emissionforce_base", 1000, -1000, 1000, 5},
    {"emissionforce_var", 1000, 0, 2000, 0},     {"emissionangle_base", 1000, -3600, 3600, 0},
    {"emissionangle_var", 1000, 0, 720, 0},      {"emissionarc_base", 1000, 0, 360, 360},
    {"emissionarc_var", 1000, 0, 720, 0}};

// Serves the effectMode field and both name conversions below, so a mode added here is known to
// all of them.
const EnumTable::Enums kEffectModes[] = {
    {c2dParticleEffect::INFINITE, "INFINITE"},
    {c2dParticleEffect::CYCLE, "CYCLE"},
    {c2dParticleEffect::KILL, "KILL"},
    {c2dParticleEffect::STOP, "STOP"},
};
const EnumTable gEffectModeTable(kEffectModes);

// A run forward of more steps than this is refused: it would hold the
// program for minutes.
constexpr F64 kMaxRunSteps = 100000.0;
}  // namespace

// ---- fields ---------------------------------------------------------------------------------

struct c2dParticleEffectFields {
  // Returning true lets the console store the path itself, false keeps it from doing so. Loading
  // needs a scene, so an effect outside one joins the default scene, or else the pending one; with
  // neither, the path is stored and nothing is loaded.
  static bool effectFile(ConsoleObject* o, const char* d) {
    auto* effect = static_cast<c2dParticleEffect*>(o);
    // No file to load: copies of an effect that never had one come through here.
    if (!d || !*d) return true;
    if (!effect->getSceneGraph()) {
      c2dSceneGraph* scene = c2dSceneGraph::getDefaultSceneGraph();
      if (!scene) scene = c2dSceneGraph::getPendingSceneGraph();
      if (scene) scene->addToScene(effect, false);
    }
    if (!effect->getSceneGraph()) return true;
    effect->loadEffect(d);
    return false;
  }
  static bool effectTime(ConsoleObject* o, const char* d) {
    auto* effect = static_cast<c2dParticleEffect*>(o);
    const F32 time = F32(std::atof(d));
    // Negative times, NaN and text that is no number all become 0.
    effect->mEffectTime = time > 0.0f ? time : 0.0f;
    return false;
  }
};

void c2dParticleEffect::initPersistFields() {
  addProtectedField("effectFile", TypeFilename, Offset(mEffectFile, c2dParticleEffect),
                    &c2dParticleEffectFields::effectFile, &defaultProtectedGetFn);
  addField("useEffectCollisions", TypeBool, Offset(mUseEffectCollisions, c2dParticleEffect));
  addField("effectMode", TypeEnum, Offset(mEffectMode, c2dParticleEffect), 1, &gEffectModeTable);
  addProtectedField("effectTime", TypeF32, Offset(mEffectTime, c2dParticleEffect),
                    &c2dParticleEffectFields::effectTime, &defaultProtectedGetFn);
  Parent::initPersistFields();
}

// Goes through the field rather than the member so that the protected setter runs and loads the
// file.
void c2dParticleEffect::setEffectFile(const char* path) { setDataField(StringTable->insert("effectFile"), nullptr, path); }

const char* c2dParticleEffect::getEffectLifeModeName(S32 mode) {
  for (const EnumTable::Enums& e : kEffectModes)
    if (e.index == mode) return e.label;
  return "";
}

// Ignores case. A null or unknown name gives INFINITE, so the result does not show whether the
// name was valid.
S32 c2dParticleEffect::getEffectLifeModeValue(const char* name) {
  for (const EnumTable::Enums& e : kEffectModes)
    if (name && Platform::strICmp(e.label, name) == 0) return e.index;
  return INFINITE;
}

// ---- life --------------------------------------------------------------------------------------

c2dParticleEffect::c2dParticleEffect()
    : mEffectFile(StringTable->insert("")), mStreamId(c2dRecord::identifierOf("2DPF")) {
  // Effects are found by every search and render pass whatever their area.
  setUnbinned(true);
  mDisableParticleInterpolation = Con::getBoolVariable("$pref::C2D::disableParticleInterpolation", false);
  if (!mGraphsInitialised) {
    initialiseGraphs();
    stopEffect(false, false);
    mGraphsInitialised = true;
  }
}

// Deletes the emitters still listed. Clearing the table frees only its records; the graphs are
// members of the effect.
c2dParticleEffect::~c2dParticleEffect() {
  clearEmitters();
  mGraphTable.clear();
}

bool c2dParticleEffect::onAdd() { return Parent::onAdd(); }

void c2dParticleEffect::onRemove() { Parent::onRemove(); }

void c2dParticleEffect::initialiseGraphs() {
  // Paired with kEffectGraphs by position alone: swapping two entries here would give each graph
  // the other's name and bounds.
  c2dGraphField* graphs[GraphCount] = {
      &mParticleLifeScale.graph, &mQuantityScale.graph, &mSizeXScale.graph,     &mSizeYScale.graph,
      &mSpeedScale.graph,        &mSpinScale.graph,     &mFixedForceScale.graph, &mRandomMotionScale.graph,
      &mVisibilityScale.graph,   &mEmissionForce.base,  &mEmissionForce.variation, &mEmissionAngle.base,
      &mEmissionAngle.variation, &mEmissionArc.base,    &mEmissionArc.variation};
  // Keeps a second call from listing every graph twice.
  mGraphTable.clear();
  for (U32 i = 0; i < GraphCount; ++i) {
    const EffectGraphBounds& b = kEffectGraphs[i];
    mGraphTable.add(b.name, *graphs[i]);
    // Also resets the graph to a single key, so quantity_scale starts as 1 at all times.
    graphs[i]->setBounds(b.maxTime, b.minValue, b.maxValue, b.defaultValue);
  }
}

bool c2dParticleEffect::selectGraph(const char* name) {
  if (mGraphTable.select(name)) return true;
  Con::warnf("c2dParticleEffect::selectGraph() - Invalid Graph Selected! (%s)", name ? name : "");
  return false;
}

// Returns whether the effect still exists after the script ran; on false the caller must leave at
// once. An effect that is not registered raises nothing and counts as existing.
bool c2dParticleEffect::raiseCallback(const char* name) {
  if (!isProperlyAdded()) return true;
  SimObjectPtr<c2dParticleEffect> self(this);
  Con::executef(this, 1, name);
  return !self.isNull();
}

// ---- emitters -------------------------------------------------------------------------------

c2dParticleEmitter* c2dParticleEffect::addEmitter(c2dParticleEmitter* emitter) {
  SimObjectPtr<c2dParticleEffect> self(this);
  // The emitter list is only changed while the effect is stopped, and the stop may run script that
  // deletes the effect.
  if (mEffectPlaying) {
    stopEffect(false, false);
    if (!self) return nullptr;
  }
  if (!emitter) {
    emitter = new c2dParticleEmitter;
    if (!emitter->registerObject()) {
      delete emitter;
      return nullptr;
    }
    emitter->initialise(this);
    char name[32];
    snprintf(name, sizeof name, "Emitter_%d", mNextEmitterNumber++);
    emitter->setEmitterName(name);
  } else {
    // One list holds an emitter at a time: it leaves the effect it was in.
    SimObjectPtr<c2dParticleEmitter> given(emitter);
    c2dParticleEffect* previous = emitter->getParentEffect();
    if (previous) {
      for (const EmitterEntry& entry : previous->mEmitters) {
        if (entry.emitter == emitter) {
          // The loop must end here, because removeEmitter() changes the list being walked.
          previous->removeEmitter(entry.id, false);
          break;
        }
      }
    }
    // Leaving the previous effect may have stopped it, and its callback can delete this effect or
    // the emitter.
    if (!self || !given) return nullptr;
    // The emitter may be in the list again by now; a second entry would update and draw it twice.
    for (const EmitterEntry& entry : mEmitters)
      if (entry.emitter == emitter) return emitter;
    if (!emitter->getInitialised())
      emitter->initialise(this);
    else
      emitter->setParentEffect(this);
  }
  // The id is kept beside the pointer so that later code can ask Sim whether the emitter is still
  // registered before using it.
  mEmitters.push_back(EmitterEntry{emitter->getId(), emitter});
  // Without this onDeleteNotify() would not hear of the emitter's deletion and the list would keep
  // a dangling pointer.
  deleteNotify(emitter);
  return emitter;
}

// Takes an emitter out of the effect and either deletes it or lets it live on without a parent.
// Returns false for an unknown id, or when stopping the effect deleted the effect itself.
bool c2dParticleEffect::removeEmitter(U32 emitterId, bool deleteEmitter) {
  U32 index = 0;
  while (index < mEmitters.size() && mEmitters[index].id != emitterId) ++index;
  if (index == mEmitters.size()) {
    Con::warnf("c2dParticleEffect::removeEmitter() - Invalid Emitter Id! (%d)", S32(emitterId));
    return false;
  }
  SimObjectPtr<c2dParticleEffect> self(this);
  if (mEffectPlaying) {
    stopEffect(false, false);
    if (!self) return false;
  }
  // The callback may have changed the list.
  index = 0;
  while (index < mEmitters.size() && mEmitters[index].id != emitterId) ++index;
  // The callback already took the emitter off the list, which is what the caller wanted.
  if (index == mEmitters.size()) return true;
  c2dParticleEmitter* emitter = mEmitters[index].emitter;
  mEmitters.erase(index);
  // From here the effect no longer follows the emitter's life, so the deletion below does not come
  // back through onDeleteNotify().
  clearNotify(emitter);
  emitter->setParentEffect(nullptr);
  if (deleteEmitter) {
    if (SimObject* object = Sim::findObjectById(SimObjectId(emitterId)))
      if (object == emitter) object->deleteObject();
  } else if (emitter->isProperlyAdded() && !emitter->getGroup()) {
    // It lives on outside the effect: like any object a script made, it now
    // belongs to the root group, which deletes it at the latest at exit.
    if (SimGroup* root = Sim::getRootGroup()) root->addObject(emitter);
  }
  return true;
}

void c2dParticleEffect::clearEmitters() {
  SimObjectPtr<c2dParticleEffect> self(this);
  stopEffect(false, false);
  if (!self) return;
  // Taken off the list one at a time: deleting an emitter runs callbacks.
  while (!mEmitters.empty()) {
    // Copied, since the entry leaves the list before its emitter is deleted.
    const EmitterEntry entry = mEmitters.last();
    mEmitters.pop_back();
    clearNotify(entry.emitter);
    entry.emitter->setParentEffect(nullptr);
    if (SimObject* object = Sim::findObjectById(SimObjectId(entry.id))) {
      // If the id now belongs to some other object, that object is left alone.
      if (object == entry.emitter) object->deleteObject();
    } else {
      // The id finds nothing, so the emitter is not registered and must be deleted directly.
      delete entry.emitter;
    }
  }
}

// Returns the id of the first emitter with that name, or -1. The wanted name is interned so that
// names compare by pointer.
S32 c2dParticleEffect::findEmitterObject(const char* name) const {
  const StringTableEntry wanted = StringTable->insert(name ? name : "");
  for (const EmitterEntry& entry : mEmitters)
    if (entry.emitter->getEmitterName() == wanted) return S32(entry.id);
  return -1;
}

// Only the list entry goes; the emitter is already being deleted and must not be called.
void c2dParticleEffect::onDeleteNotify(SimObject* object) {
  for (U32 i = 0; i < mEmitters.size(); ++i) {
    if (mEmitters[i].emitter == object) {
      mEmitters.erase(i);
      break;
    }
  }
  Parent::onDeleteNotify(object);
}

c2dParticleEmitter* c2dParticleEffect::getEmitter(S32 index) const {
  if (index < 0 || U32(index) >= mEmitters.size()) return nullptr;
  return mEmitters[U32(index)].emitter;
}

U32 c2dParticleEffect::getEmitterId(S32 index) const {
  if (index < 0 || U32(index) >= mEmitters.size()) return 0;
  return mEmitters[U32(index)].id;
}

// The target index counts after the emitter has been taken out, so it is the emitter's final
// place: moving 0 to 2 in A B C D gives B C A D. The order matters because renderObject() draws by
// it.
bool c2dParticleEffect::moveEmitter(S32 fromIndex, S32 toIndex) {
  const S32 count = S32(mEmitters.size());
  if (fromIndex < 0 || fromIndex >= count) {
    Con::warnf("c2dParticleEffect::moveEmitter() - Invalid From-Emitter-Index (%d)", fromIndex);
    return false;
  }
  if (toIndex < 0 || toIndex >= count) {
    Con::warnf("c2dParticleEffect::moveEmitter() - Invalid To-Emitter-Index (%d)", toIndex);
    return false;
  }
  const EmitterEntry entry = mEmitters[U32(fromIndex)];
  mEmitters.erase(U32(fromIndex));
  mEmitters.insert(U32(toIndex), entry);
  return true;
}

// ---- play state -----------------------------------------------------------------------------

bool c2dParticleEffect::playEffect(bool resetParticles) {
  // An explicit play or stop cancels a restart left pending by culling. cullToViews() calls
  // startEffect() and endEffect() directly so that its own flag survives.
  mRestartWhenVisible = false;
  return startEffect(resetParticles);
}

void c2dParticleEffect::stopEffect(bool waitForParticles, bool killEffect) {
  mRestartWhenVisible = false;
  endEffect(waitForParticles, killEffect);
}

// Starts the age from 0, also when the effect is already playing, which is how CYCLE repeats. It
// needs at least one emitter and a scene; otherwise it warns and changes nothing.
bool c2dParticleEffect::startEffect(bool resetParticles) {
  if (mEmitters.empty()) {
    Con::warnf("c2dParticleEffect::playEffect() - Cannot Play; no emitters!");
    return false;
  }
  if (!mSceneGraph) {
    Con::warnf("c2dParticleEffect::playEffect() - Cannot Play; not in a scene!");
    return false;
  }
  mEffectAge = 0.0f;
  for (const EmitterEntry& entry : mEmitters)
    if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->playEmitter(resetParticles);
  // Starting again calls off a wait for the last particles, and a deletion that was to follow it.
  mWaitingForParticles = mKillEffect = false;
  mEffectPlaying = true;
  setSafeDeleteReady(false);
  return true;
}

// With waitForParticles the emitters stop and the effect plays on until a tick finds no particles.
// Without it the particles are freed and the effect ends now. A stopped effect reacts only to a
// kill.
void c2dParticleEffect::endEffect(bool waitForParticles, bool killEffect) {
  if (!mEffectPlaying) {
    if (!killEffect) return;
    // A stopped effect is never ticked to the end of a wait: it goes now.
    waitForParticles = false;
  }
  if (waitForParticles) {
    for (const EmitterEntry& entry : mEmitters)
      if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->stopEmitter();
    mWaitingForParticles = true;
    // Only ever set here, so a second stop without a kill does not call off an earlier one with
    // it.
    if (killEffect) mKillEffect = true;
    return;
  }
  for (const EmitterEntry& entry : mEmitters)
    if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->freeAllParticles();
  mEffectAge = 0.0f;
  // All play state is settled before the callback, so script sees a stopped effect and may start
  // it again.
  mWaitingForParticles = mKillEffect = false;
  mEffectPlaying = false;
  setSafeDeleteReady(true);
  if (!raiseCallback("onStopEffect")) return;
  // If the script restarted the effect, safeDelete() lets the new particles run out first.
  if (killEffect) safeDelete();
}

void c2dParticleEffect::setEffectLifeMode(S32 mode, F32 time) {
  mEffectMode = mode;
  mEffectTime = time;
}

void c2dParticleEffect::safeDelete() {
  // Already waiting to be deleted, so a repeated call has nothing to add.
  if (mEffectPlaying && mKillEffect) return;
  if (!mEffectPlaying || !mSceneGraph) {
    // Not in a scene nothing would ever tick the particles away.
    Parent::safeDelete();
    return;
  }
  // A playing effect is not deleted on the spot: it stops emitting, and integrateObject() finishes
  // the deletion when no particles are left.
  for (const EmitterEntry& entry : mEmitters)
    if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->stopEmitter();
  mWaitingForParticles = true;
  mKillEffect = true;
}

// ---- tick -----------------------------------------------------------------------------------

bool c2dParticleEffect::cullToViews() {
  // Returns false only when the stop callback deleted the effect; an effect out of view still
  // gives true and goes on being moved, so it can come back into view.
  if (!mSceneGraph) return true;
  SimSet& windows = mSceneGraph->getAttachedWindows();
  // A scene no window shows is not culled.
  if (windows.size() == 0) return true;
  const RectF& r = getWorldClipRectangle();
  bool inside = false;
  for (SimObject* member : windows) {
    const auto* window = dynamic_cast<const c2dSceneWindow*>(member);
    if (!window) continue;
    const RectF& a = window->getCurrentCamera().area;
    // Touching edges count as inside: for a camera spanning x 0 to 100, an effect starting at 100
    // is in view and one starting at 101 is not. One window that sees the effect is enough.
    const bool outside = a.point.x > r.point.x + r.extent.x || r.point.x > a.point.x + a.extent.x ||
                         a.point.y > r.point.y + r.extent.y || r.point.y > a.point.y + a.extent.y;
    if (!outside) {
      inside = true;
      break;
    }
  }
  if (!inside) {
    if (mEffectPlaying) {
      // Set before endEffect(), so script in onStopEffect that plays or stops the effect clears it
      // and has the last word.
      mRestartWhenVisible = true;
      SimObjectPtr<c2dParticleEffect> self(this);
      endEffect(false, false);
      if (!self) return false;
    }
    return true;
  }
  if (mRestartWhenVisible) {
    mRestartWhenVisible = false;
    if (!mEmitters.empty()) startEffect(false);
  }
  return true;
}

void c2dParticleEffect::integrateObject(F32 sceneTime, F32 elapsed, c2dDebugStats& stats) {
  SimObjectPtr<c2dParticleEffect> self(this);
  mTickElapsed = elapsed;
  if (!cullToViews()) return;
  Parent::integrateObject(sceneTime, elapsed, stats);
  // The parent's step can run script, so the effect may be gone or stopped by now.
  if (!self || !mEffectPlaying) return;
  mEffectAge += elapsed;

  S32 live = 0;
  const bool mode7 = mMode7.mode7;
  // True when checkCollisions() already ran for this scene tick. Otherwise the emitters' collision
  // marks are from an earlier tick and are cleared before the update.
  const bool checked = mCollisionTickValid && mSceneGraph && mCollisionTick == mSceneGraph->getTickCounter();
  for (const EmitterEntry& entry : mEmitters) {
    c2dParticleEmitter* emitter = entry.emitter;
    emitter->setMode7Tilt(mode7);
    if (!checked) emitter->clearCollisionMarks();
    // A hidden emitter is neither updated nor counted as live, so a waiting effect whose emitters
    // are all hidden ends at once.
    if (!emitter->getVisible()) continue;
    emitter->updateEmitter(sceneTime, elapsed, stats);
    live += emitter->getActiveParticleCount();
  }

  if (!mWaitingForParticles) {
    // With a time of 2 and ticks of 0.5 the effect is due on the fourth tick. CYCLE then restarts
    // from age 0, and any time past the end is dropped.
    const bool due = mEffectAge >= mEffectTime;
    switch (mEffectMode) {
      case CYCLE:
        if (due) startEffect(true);
        break;
      case KILL:
        if (due) {
          for (const EmitterEntry& entry : mEmitters) entry.emitter->stopEmitter();
          mWaitingForParticles = true;
          // A suspended scene must not lose the effect under its script.
          if (!(mSceneGraph && mSceneGraph->getUpdateSuspend() > 0)) mKillEffect = true;
        }
        break;
      case STOP:
        if (due && mEffectPlaying) {
          for (const EmitterEntry& entry : mEmitters) entry.emitter->stopEmitter();
          mWaitingForParticles = true;
        }
        break;
      default:
        break;
    }
    // INFINITE has no case above and leaves here, playing until it is stopped.
    if (!mWaitingForParticles) return;
  }
  // The live count was taken before any stopEmitter() above, so an effect that has just become due
  // usually ends on a later tick. This stays the last statement because ending can delete the
  // effect.
  if (live == 0) endEffect(false, mKillEffect);
}

void c2dParticleEffect::interpolateTick(F32 delta) {
  Parent::interpolateTick(delta);
  if (mDisableParticleInterpolation || !mEffectPlaying) return;
  for (const EmitterEntry& entry : mEmitters)
    if (entry.emitter->getVisible()) entry.emitter->interpolateParticles(delta);
}

void c2dParticleEffect::renderObject(const RectF& viewArea, const RectF& clipRect) {
  if (mEffectPlaying) {
    // The first emitter ends on top.
    for (U32 i = mEmitters.size(); i-- > 0;) {
      c2dParticleEmitter* emitter = mEmitters[i].emitter;
      if (emitter->getVisible()) emitter->renderEmitter(viewArea, clipRect);
    }
  }
  Parent::renderObject(viewArea, clipRect);
}

// Either the effect itself collides, through the parent, or its particles do. Particle hits return
// false because they must not count as a collision of the effect's own move.
bool c2dParticleEffect::checkCollisions(F32 time, c2dCollisionStatus& status, c2dDebugStats& stats) {
  if (mUseEffectCollisions) return Parent::checkCollisions(time, status, stats);
  // The move may search more than once a tick; particles move once.
  const U32 tick = mSceneGraph ? mSceneGraph->getTickCounter() : 0;
  if (mCollisionTickValid && tick == mCollisionTick) return false;
  mCollisionTick = tick;
  mCollisionTickValid = true;

  SimObjectPtr<c2dParticleEffect> self(this);
  bool collided = false;
  for (const EmitterEntry& entry : mEmitters) {
    c2dParticleEmitter* emitter = entry.emitter;
    if (!emitter->getVisible() || !emitter->getEmitterCollisionStatus()) {
      emitter->clearCollisionMarks();
      continue;
    }
    // Uses the tick's full time as kept by integrateObject(), not the time of this search, because
    // the particles are checked once for the whole tick.
    if (emitter->checkParticleCollisions(this, mTickElapsed, status, stats)) collided = true;
  }
  // Raised once however many emitters collided, and after the loop, since script may change the
  // emitter list.
  if (collided) raiseCallback("onParticleCollision");
  return false;
}

// ---- copies and loads ------------------------------------------------------------------------

void c2dParticleEffect::copyTo(SimObject* object) {
  Parent::copyTo(object);
  auto* other = dynamic_cast<c2dParticleEffect*>(object);
  if (!other || other == this) return;
  SimObjectPtr<c2dParticleEffect> self(this);
  SimObjectPtr<c2dParticleEffect> target(other);
  other->mUseEffectCollisions = mUseEffectCollisions;
  other->mEffectMode = mEffectMode;
  other->mEffectTime = mEffectTime;
  // A copy holds this effect's emitters only, not also those its own
  // effect file gave it.
  other->clearEmitters();
  // Clearing the target stops it and deletes emitters, and the script this runs may delete either
  // effect.
  if (!self || !target) return;
  for (U32 i = 0; i < mEmitters.size(); ++i) {
    c2dParticleEmitter* source = mEmitters[i].emitter;
    // Each copy begins as a fresh registered emitter under this parent, then takes over the
    // source's settings.
    c2dParticleEmitter* copy = other->addEmitter(nullptr);
    if (!self || !target) return;
    if (copy) source->copyTo(copy);
  }
  for (U32 i = 0; i < GraphCount; ++i) {
    // Both tables were filled by initialiseGraphs() in the same order, so equal indices mean the
    // same graph.
    c2dGraphField* from = mGraphTable.at(i).graph;
    c2dGraphField* to = other->mGraphTable.at(i).graph;
    if (from && to) from->copyTo(*to);
  }
  // The copy starts from the beginning, not at the source's age. Outside a scene it could not
  // play, so it is not asked to.
  if (mEffectPlaying && other->getSceneGraph()) other->playEffect(true);
}

// Starts the effect before the parent resolves the mount; without emitters or a scene the start
// only warns.
void c2dParticleEffect::resolveMountToID() {
  SimObjectPtr<c2dParticleEffect> self(this);
  playEffect(true);
  if (!self) return;
  Parent::resolveMountToID();
}

// ---- runs forward ---------------------------------------------------------------------------

bool c2dParticleEffect::runEffect(const char* caller, const char* timeName, F32 runTime, F32 timeStep, bool limited,
                                  U32 peakLimit, U32& peakCount, F32& peakTime) {
  if (mEmitters.empty()) {
    Con::warnf("c2dParticleEffect::%s() - Cannot Play; no emitters!", caller);
    return false;
  }
  if (!mSceneGraph) {
    Con::warnf("c2dParticleEffect::%s() - Cannot Play; not in a scene!", caller);
    return false;
  }
  if (!std::isfinite(runTime) || runTime < 0.0f) {
    Con::warnf("c2dParticleEffect::%s() - %s is invalid!", caller, timeName);
    return false;
  }
  // A step longer than the run is refused, so a run time of 0 fails here with any positive step.
  if (!std::isfinite(timeStep) || std::fabs(timeStep) < 0.0001f || timeStep > runTime ||
      F64(runTime) / F64(timeStep) > kMaxRunSteps) {
    Con::warnf("c2dParticleEffect::%s() - Time-Step is invalid!", caller);
    return false;
  }
  // The same state as startEffect() sets, but the emitters are always reset so that the run begins
  // from nothing.
  mRestartWhenVisible = false;
  mEffectAge = 0.0f;
  for (const EmitterEntry& entry : mEmitters)
    if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->playEmitter(true);
  mWaitingForParticles = mKillEffect = false;
  mEffectPlaying = true;
  setSafeDeleteReady(false);

  const U32 steps = U32(std::floor(runTime / timeStep));
  // The part no whole step covers: a run of 1 in steps of 0.3 makes 3 steps and leaves about 0.1.
  const F32 remainder = runTime - F32(steps) * timeStep;
  c2dDebugStats stats;
  peakCount = 0;
  peakTime = 0.0f;
  F32 t = 0.0f;
  // One step: false when the search is over.
  auto step = [&](F32 dt) {
    // Zeroed each step so that the peak compares the total of one step over all emitters, not a
    // running sum.
    stats.particleStat1 = 0;
    t += dt;
    for (const EmitterEntry& entry : mEmitters)
      if (Sim::findObjectById(SimObjectId(entry.id))) entry.emitter->updateEmitter(t, dt, stats);
    if (stats.particleStat1 > peakCount) {
      // Passing the limit ends the search and keeps the last peak within it: with a limit of 100,
      // counts of 40, 90 and 120 give 90. Of equal peaks the first time is kept.
      if (limited && stats.particleStat1 > peakLimit) return false;
      peakCount = stats.particleStat1;
      peakTime = t;
    }
    return true;
  };
  bool going = true;
  for (U32 n = 0; n < steps && going; ++n) going = step(timeStep);
  if (going) step(remainder);
  // Stopping at the limit is a normal result and also returns true.
  return true;
}

// Leaves the effect playing in the state the run reached.
bool c2dParticleEffect::moveEffectTo(F32 moveTime, F32 timeStep, U32& peakCount, F32& peakTime) {
  return runEffect("MoveEffectTo", "Move-Time", moveTime, timeStep, false, 0, peakCount, peakTime);
}

bool c2dParticleEffect::findParticlePeak(F32 searchTime, F32 timeStep, U32 peakLimit, U32& peakCount,
                                         F32& peakTime) {
  if (!runEffect("findParticlePeak", "Search-Time", searchTime, timeStep, true, peakLimit, peakCount, peakTime))
    return false;
  // The run was only a measurement, so its particles are freed. An effect that was playing before
  // the search does not resume.
  stopEffect(false, false);
  return true;
}
