/*
 * Sets up a particle effect's graphs and manages the emitters it owns. The constructor ties each
 * graph member to a name and its bounds, after which graphs can be selected by name. Emitters are
 * stored as a pointer together with an id, and delete notifications keep the list free of emitters
 * that were destroyed elsewhere. Each interpolation pass is handed on to the visible emitters
 * while the effect plays.
 */
#include "C2D/c2dParticleEffect.h"

#include <cstdio>

#include "C2D/c2dParticleEmitter.h"
#include "console/console.h"
#include "console/simBase.h"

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
}  // namespace

c2dParticleEffect::c2dParticleEffect()
    : mEffectFile(StringTable->insert("")), mStreamId(c2dRecord::identifierOf("2DPF")) {
  // The preference is read when the effect is made; interpolateTick tests this stored flag and not
  // the variable.
  mDisableParticleInterpolation = Con::getBoolVariable("$pref::C2D::disableParticleInterpolation", false);
  if (!mGraphsInitialised) {
    initialiseGraphs();
    mGraphsInitialised = true;
  }
}

c2dParticleEffect::~c2dParticleEffect() {
  clearEmitters();
  mGraphTable.clear();
}

void c2dParticleEffect::initialiseGraphs() {
  // The order must match kEffectGraphs row by row, because the two are paired by index alone.
  // Entry 9, for example, joins mEmissionForce.base to "emissionforce_base" with its default of 5.
  // A swapped pair would still compile.
  c2dGraphField* graphs[GraphCount] = {
      &mParticleLifeScale.graph, &mQuantityScale.graph, &mSizeXScale.graph,     &mSizeYScale.graph,
      &mSpeedScale.graph,        &mSpinScale.graph,     &mFixedForceScale.graph, &mRandomMotionScale.graph,
      &mVisibilityScale.graph,   &mEmissionForce.base,  &mEmissionForce.variation, &mEmissionAngle.base,
      &mEmissionAngle.variation, &mEmissionArc.base,    &mEmissionArc.variation};
  mGraphTable.clear();
  for (U32 i = 0; i < GraphCount; ++i) {
    const EffectGraphBounds& b = kEffectGraphs[i];
    mGraphTable.add(b.name, *graphs[i]);
    graphs[i]->setBounds(b.maxTime, b.minValue, b.maxValue, b.defaultValue);
  }
}

bool c2dParticleEffect::selectGraph(const char* name) { return mGraphTable.select(name); }

c2dParticleEmitter* c2dParticleEffect::addEmitter(c2dParticleEmitter* emitter) {
  if (!emitter) {
    emitter = new c2dParticleEmitter;
    // If registration fails, the new emitter is deleted and the list stays as it was, so callers
    // must expect null.
    if (!emitter->registerObject()) {
      delete emitter;
      return nullptr;
    }
    emitter->initialise(this);
    char name[32];
    // The number only goes up, so a name is not handed out again after its emitter is deleted.
    snprintf(name, sizeof name, "Emitter_%d", mNextEmitterNumber++);
    emitter->setEmitterName(name);
  }
  // An emitter passed in by the caller arrives here directly, without being registered,
  // initialised or named.
  mEmitters.push_back(EmitterEntry{emitter->getId(), emitter});
  // Asks for onDeleteNotify to be called when the emitter dies, which removes its entry before the
  // pointer can dangle.
  deleteNotify(emitter);
  return emitter;
}

void c2dParticleEffect::clearEmitters() {
  // Taken off the list one at a time: deleting an emitter runs callbacks.
  while (!mEmitters.empty()) {
    // A copy, since the entry is popped before the emitter is deleted.
    const EmitterEntry entry = mEmitters.last();
    mEmitters.pop_back();
    // The entry is already gone, so the notification is cancelled before the deletion.
    clearNotify(entry.emitter);
    if (SimObject* object = Sim::findObjectById(entry.id)) {
      // The id is looked up first, and the object is deleted only if it is the very emitter stored
      // in the entry.
      if (object == entry.emitter) object->deleteObject();
    } else {
      // Nothing is registered under this id, so the emitter is deleted directly.
      delete entry.emitter;
    }
  }
}

void c2dParticleEffect::onDeleteNotify(SimObject* object) {
  for (U32 i = 0; i < mEmitters.size(); ++i) {
    // Only addresses are compared, and objects that are not emitters simply find no match. The
    // parent is told in either case.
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

void c2dParticleEffect::interpolateTick(F32 delta) {
  // Runs before the early return, so the effect itself is interpolated even when its particles are
  // not.
  Parent::interpolateTick(delta);
  if (mDisableParticleInterpolation || !mEffectPlaying) return;
  for (const EmitterEntry& entry : mEmitters)
    if (entry.emitter->getVisible()) entry.emitter->interpolateParticles(delta);
}
