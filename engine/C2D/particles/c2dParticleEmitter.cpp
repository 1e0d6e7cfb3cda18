/*
 * Sets up a particle emitter, edits its graphs and changes the settings that its particles follow.
 * initialise registers the graph members under fixed names, gives each its bounds by the same
 * index, and then resets most other settings. The graph calls act on the graph chosen through
 * selectGraph; with none selected they warn and return a neutral value. Some setters also reach
 * the live particles: hiding the emitter, switching single-particle mode or setting an image map
 * frees them, while changing position attachment converts their positions in place.
 */
#include "C2D/particles/c2dParticleEmitter.h"

#include <cmath>

#include "C2D/imagemaps/c2dImageMapDatablock.h"
#include "C2D/particles/c2dParticleEffect.h"
#include "console/console.h"
#include "console/simBase.h"

IMPLEMENT_CONOBJECT(c2dParticleEmitter);

namespace {
// Limits and default for one graph. Graphs ending in "_life" have a maxTime of 1 because they run
// over a particle's life fraction; the others run to 1000. For example, "spin_base" spans -3600 to
// 3600 with default 0, while "spin_life" spans -100 to 100 with default 1.
struct EmitterGraphBounds {
  const char* name;
  F32 maxTime, minValue, maxValue, defaultValue;
};
// In the order of the named-graph table, which records also follow.
const EmitterGraphBounds kEmitterGraphs[c2dParticleEmitter::GraphCount] = {
    {"particlelife_base", 1000, 0, 1000, 2},      {"particlelife_var", 1000, 0, 2000, 0},
    {"quantity_base", 1000, 0, 1000, 10},         {"quantity_var", 1000, 0, 2000, 0},
    {"sizex_base", 1000, 0, 1000, 2},             {"sizex_var", 1000, 0, 2000, 0},
    {"sizex_life", 1, -100, 100, 1},              {"sizey_base", 1000, 0, 1000, 2},
    {"sizey_var", 1000, 0, 2000, 0},              {"sizey_life", 1, -100, 100, 1},
    {"speed_base", 1000, 0, 1000, 10},            {"speed_var", 1000, 0, 2000, 0},
    {"speed_life", 1, -100, 100, 1},              {"spin_base", 1000, -3600, 3600, 0},
    {"spin_var", 1000, 0, 2000, 0},               {"spin_life", 1, -100, 100, 1},
    {"fixedforce_base", 1000, -1000, 1000, 0},    {"fixedforce_var", 1000, 0, 2000, 0},
    {"fixedforce_life", 1, -100, 100, 1},         {"randommotion_base", 1000, 0, 1000, 0},
    {"randommotion_var", 1000, 0, 2000, 0},       {"randommotion_life", 1, -100, 100, 1},
    {"emissionforce_base", 1000, -1000, 1000, 5}, {"emissionforce_var", 1000, 0, 2000, 0},
    {"emissionangle_base", 1000, -3600, 3600, 0}, {"emissionangle_var", 1000, 0, 720, 0},
    {"emissionarc_base", 1000, 0, 360, 360},      {"emissionarc_var", 1000, 0, 720, 0},
    {"red_life", 1, 0, 1, 1},                     {"green_life", 1, 0, 1, 1},
    {"blue_life", 1, 0, 1, 1},                    {"visibility_life", 1, 0, 1, 1}};

// Indexed by ParticleOrientation, so the order must follow that enumeration.
const char* const kOrientationNames[] = {"ALIGNED", "FIXED", "RANDOM"};

// Returned by the floating-point graph getters when no graph is selected. A graph may really hold
// 0, so the warning is what tells the two cases apart.
constexpr F32 kNoGraphResult = 0.0f;

void warnNoGraph(const char* operation) {
  Con::warnf("c2dParticleEmitter::%s() - No Graph Selected!", operation);
}
}  // namespace

// Leaves the graph table empty: until initialise runs, getInitialised is false and no graph can be
// selected.
c2dParticleEmitter::c2dParticleEmitter()
    : mEmitterName(StringTable->insert("")),
      mImageMapName(StringTable->insert("")),
      mAnimationName(StringTable->insert("")),
      mStreamId(c2dRecord::identifierOf("2DPE")) {
  // An empty live list is the sentinel linked to itself. Walks start at its `next` and end on
  // returning to it, so an empty list needs no special case.
  mLiveSentinel.next = mLiveSentinel.previous = &mLiveSentinel;
  mQuantityPrefScale = Con::getFloatVariable("$pref::C2D::particleEngineQuantityScale", 1.0f);
  // mPivotPoint already has this value, but the call also fills mQuadCorners, which is derived
  // from it.
  setPivotPoint(0.5f, 0.5f);
}

c2dParticleEmitter::~c2dParticleEmitter() {
  destroyParticleNodes();
  mGraphTable.clear();
  mImageMap.release();
}

// Pairs each member with the row of kEmitterGraphs at the same index: entry 0 is
// mParticleLife.base with "particlelife_base", entry 28 is mRedLife.life with "red_life". Swapping
// two entries in just one of the lists still compiles, but gives those graphs each other's names
// and bounds.
void c2dParticleEmitter::buildGraphTable() {
  c2dGraphField* graphs[GraphCount] = {
      &mParticleLife.base,     &mParticleLife.variation,  &mQuantity.base,          &mQuantity.variation,
      &mSizeX.base,            &mSizeX.variation,         &mSizeX.life,             &mSizeY.base,
      &mSizeY.variation,       &mSizeY.life,              &mSpeed.base,             &mSpeed.variation,
      &mSpeed.life,            &mSpin.base,               &mSpin.variation,         &mSpin.life,
      &mFixedForce.base,       &mFixedForce.variation,    &mFixedForce.life,        &mRandomMotion.base,
      &mRandomMotion.variation, &mRandomMotion.life,      &mEmissionForce.base,     &mEmissionForce.variation,
      &mEmissionAngle.base,    &mEmissionAngle.variation, &mEmissionArc.base,       &mEmissionArc.variation,
      &mRedLife.life,          &mGreenLife.life,          &mBlueLife.life,          &mVisibilityLife.life};
  // Without this, a second initialise would add all the graphs again.
  mGraphTable.clear();
  for (U32 i = 0; i < GraphCount; ++i) mGraphTable.add(kEmitterGraphs[i].name, *graphs[i]);
}

// Needs the table already built, since it looks up all GraphCount entries by index.
void c2dParticleEmitter::setGraphBounds() {
  for (U32 i = 0; i < GraphCount; ++i) {
    const EmitterGraphBounds& b = kEmitterGraphs[i];
    mGraphTable.at(i).graph->setBounds(b.maxTime, b.minValue, b.maxValue, b.defaultValue);
  }
}

// Does not touch the name, visibility, frame, collision status, or the image map and animation
// names, so an emitter initialised again keeps them.
void c2dParticleEmitter::initialise(c2dParticleEffect* effect) {
  mParentEffect = effect;
  buildGraphTable();
  setGraphBounds();
  mFixedAspect = true;
  setFixedForceAngle(0.0f);
  mFixedForceDirection.set(0.0f, -1.0f);
  mParticleOrientation = FIXED;
  setPivotPoint(0.5f, 0.5f);
  mAlignAngleOffset = 0.0f;
  mAlignKeepAligned = false;
  mRandomAngleOffset = 0.0f;
  mRandomArc = 360.0f;
  mFixedAngleOffset = 0.0f;
  mEmitterType = POINT;
  mUsingAnimation = false;
  mImageMap.release();
  mUseEffectEmission = true;
  mLinkEmissionRotation = false;
  mIntenseParticles = false;
  mSingleParticle = false;
  mAttachPositionToEmitter = false;
  mAttachRotationToEmitter = false;
  mFirstInFrontOrder = false;
  mBlending = true;
  // GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA, ordinary transparency: a source alpha of 0.25 shows a
  // quarter particle and three quarters background.
  mSrcBlendFactor = 770;
  mDstBlendFactor = 771;
}

// ---- graphs ------------------------------------------------------------------------------

bool c2dParticleEmitter::selectGraph(const char* name) {
  if (mGraphTable.select(name)) return true;
  // A null name is replaced here because %s needs a real string.
  Con::warnf("c2dParticleEmitter::selectGraph() - Invalid Graph Selected! (%s)", name ? name : "");
  return false;
}

// Declares the local `graph` for the code after it and, when nothing is selected, returns
// `neutral` from the enclosing function. It must therefore stand before any use of `graph`, and
// `neutral` must suit that function's return type.
#define WITH_SELECTED_GRAPH(operation, neutral)  \
  c2dGraphField* graph = mGraphTable.getSelected(); \
  if (!graph) {                                   \
    warnNoGraph(operation);                       \
    return neutral;                               \
  }

// Without a graph the result is -1, which cannot be mistaken for a key index because indices are
// unsigned in the other calls.
S32 c2dParticleEmitter::addDataKey(F32 time, F32 value) {
  WITH_SELECTED_GRAPH("addDataKey", -1);
  return graph->addDataKey(time, value);
}
bool c2dParticleEmitter::removeDataKey(U32 index) {
  WITH_SELECTED_GRAPH("removeDataKey", false);
  return graph->removeDataKey(index);
}
// The result only says whether a graph was selected; clearing one that has no keys also returns
// true.
bool c2dParticleEmitter::clearDataKeys() {
  WITH_SELECTED_GRAPH("clearDataKeys", false);
  graph->clearDataKeys();
  return true;
}
bool c2dParticleEmitter::setDataKeyValue(U32 index, F32 value) {
  WITH_SELECTED_GRAPH("setDataKeyValue", false);
  return graph->setDataKeyValue(index, value);
}
F32 c2dParticleEmitter::getDataKeyValue(U32 index) {
  WITH_SELECTED_GRAPH("getDataKeyValue", kNoGraphResult);
  return graph->getDataKeyValue(index);
}
F32 c2dParticleEmitter::getDataKeyTime(U32 index) {
  WITH_SELECTED_GRAPH("getDataKeyTime", kNoGraphResult);
  return graph->getDataKeyTime(index);
}
S32 c2dParticleEmitter::getDataKeyCount() {
  WITH_SELECTED_GRAPH("getDataKeyCount", 0);
  return S32(graph->getDataKeyCount());
}
F32 c2dParticleEmitter::getMinValue() {
  WITH_SELECTED_GRAPH("getMinValue", kNoGraphResult);
  return graph->getMinValue();
}
F32 c2dParticleEmitter::getMaxValue() {
  WITH_SELECTED_GRAPH("getMaxValue", kNoGraphResult);
  return graph->getMaxValue();
}
F32 c2dParticleEmitter::getMinTime() {
  WITH_SELECTED_GRAPH("getMinTime", kNoGraphResult);
  return graph->getMinTime();
}
F32 c2dParticleEmitter::getMaxTime() {
  WITH_SELECTED_GRAPH("getMaxTime", kNoGraphResult);
  return graph->getMaxTime();
}
F32 c2dParticleEmitter::getGraphValue(F32 time) {
  WITH_SELECTED_GRAPH("getGraphValue", kNoGraphResult);
  return graph->getGraphValue(time);
}
bool c2dParticleEmitter::setTimeRepeat(F32 repeat) {
  WITH_SELECTED_GRAPH("setTimeRepeat", false);
  return graph->setTimeRepeat(repeat);
}
F32 c2dParticleEmitter::getTimeRepeat() {
  WITH_SELECTED_GRAPH("getTimeRepeat", kNoGraphResult);
  return graph->getTimeRepeat();
}
bool c2dParticleEmitter::setValueScale(F32 scale) {
  WITH_SELECTED_GRAPH("setValueScale", false);
  return graph->setValueScale(scale);
}
F32 c2dParticleEmitter::getValueScale() {
  WITH_SELECTED_GRAPH("getValueScale", kNoGraphResult);
  return graph->getValueScale();
}
#undef WITH_SELECTED_GRAPH

// ---- settings ----------------------------------------------------------------------------

void c2dParticleEmitter::setEmitterName(const char* name) { mEmitterName = StringTable->insert(name ? name : ""); }

// Hiding discards the live particles, and showing the emitter again does not bring them back.
void c2dParticleEmitter::setVisible(bool visible) {
  mVisible = visible;
  if (!visible) freeAllParticles();
}

// Frees the particles even when the value is unchanged, so repeating the call also empties the
// emitter.
void c2dParticleEmitter::setSingleParticle(bool on) {
  mSingleParticle = on;
  freeAllParticles();
}

Point2F c2dParticleEmitter::effectPosition() const {
  return mParentEffect ? mParentEffect->getPhysics().getPosition() : Point2F(0.0f, 0.0f);
}

// While attached, a particle's position is relative to the effect; otherwise it is absolute. With
// the effect at (10, 5), a particle at (12, 9) becomes (2, 4) when attached, and detaching adds
// the effect's position at that moment.
void c2dParticleEmitter::setAttachPositionToEmitter(bool on) {
  // Needed for correctness, not just speed: a second conversion the same way would apply the
  // offset twice.
  if (on == mAttachPositionToEmitter) return;
  const Point2F offset = effectPosition();
  for (c2dParticleNode* p = mLiveSentinel.next; p != &mLiveSentinel; p = p->next) {
    if (on) p->position -= offset;
    else p->position += offset;
  }
  mAttachPositionToEmitter = on;
}

// The setter stores any integer, so the range is checked before the name table is indexed.
const char* c2dParticleEmitter::getParticleOrientation() const {
  return mParticleOrientation >= ALIGNED && mParticleOrientation <= RANDOM ? kOrientationNames[mParticleOrientation]
                                                                          : "";
}

const char* c2dParticleEmitter::getEmitterType() const {
  // Type 3 gives "AREA"; 4 or -1 gives an empty string. A new type needs its name in the table and
  // this upper bound moved.
  return mEmitterType >= POINT && mEmitterType <= AREA ? kEmitterTypeNames[mEmitterType] : "";
}

// Keeps the angle and its unit vector in step. 0 degrees gives (0, -1) and 90 gives about (1, 0).
// The angle is stored unwrapped, so 450 reads back as 450 but points the same way as 90.
void c2dParticleEmitter::setFixedForceAngle(F32 degrees) {
  mFixedForceAngle = degrees;
  const F32 radians = degrees * (F32(M_PI) / 180.0f);
  mFixedForceDirection.set(std::sin(radians), -std::cos(radians));
}

// Derives the corners of a unit square measured from the pivot, in order round the square. A pivot
// of (0.5, 0.5) gives corners from (-0.5, -0.5) to (0.5, 0.5); (0, 0) gives corners from (0, 0) to
// (1, 1).
void c2dParticleEmitter::setPivotPoint(F32 x, F32 y) {
  mPivotPoint.set(x, y);
  mQuadCorners[0].set(-x, -y);
  mQuadCorners[1].set(1.0f - x, -y);
  mQuadCorners[2].set(1.0f - x, 1.0f - y);
  mQuadCorners[3].set(-x, 1.0f - y);
}

// The factors are stored even when blending is turned off.
void c2dParticleEmitter::setBlending(bool on, U32 sourceFactor, U32 destinationFactor) {
  mBlending = on;
  mSrcBlendFactor = sourceFactor;
  mDstBlendFactor = destinationFactor;
}

// All checks come before the first change, so a rejected name or frame leaves the current image
// and particles as they were. An empty or null name fails without a warning.
bool c2dParticleEmitter::setImageMap(const char* name, U32 frame) {
  if (!name || !*name) return false;
  c2dImageMapDatablock* map = nullptr;
  if (!Sim::findObject(name, map) || !map->getIsValid()) {
    Con::warnf("c2dParticleEmitter::setImageMap() - c2dImageMapDatablock Datablock is invalid! (%s)", name);
    return false;
  }
  // Frames count from 0: a map with 4 frames accepts 0 to 3.
  if (frame >= map->getFrameTotal()) {
    Con::warnf("c2dParticleEmitter::setImageMap() - Invalid Frame #%d for c2dImageMapDatablock Datablock! (%s)",
               S32(frame), name);
    return false;
  }
  mUsingAnimation = false;
  mImageMapName = StringTable->insert(name);
  mImageMap.set(map);
  mFrame = frame;
  // Particles born under the previous image or animation do not carry on with the new one.
  freeAllParticles();
  return true;
}

// The controller judges the name; if it refuses, the emitter's mode and stored name stay
// unchanged. Unlike setImageMap, success does not free the live particles, and the image map
// settings are kept.
bool c2dParticleEmitter::setAnimationName(const char* name) {
  if (!mAnimationController.playAnimation(name, false, -1, false)) return false;
  mUsingAnimation = true;
  mAnimationName = StringTable->insert(name ? name : "");
  return true;
}
