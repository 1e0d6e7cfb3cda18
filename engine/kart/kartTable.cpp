// The kart and duck tables, the geometry the drivers and views use, and the
// script functions that fill and query the records.
#include <cmath>
#include <cstdio>

#include "C2D/sprites/c2dAnimatedSprite.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "kart/kartState.h"
#include "kart/netKart.h"
#include "platform/platform.h"
#include "platform/platformString.h"

// The table is built on the first call and lives until the process ends, so record pointers and
// references taken from it stay valid, even across clear().
KartTable& getKartTable() {
  static KartTable table;
  return table;
}

void KartTable::clear() {
  // Each record is overwritten in place with a default one, which zeroes its numbers and empties
  // its object references.
  for (KartState& k : karts) k = KartState();
  for (KartState& k : ducks) k = KartState();
  kartCount = KartCount;
  duckCount = DuckCount;
  speedScale = 1.0f;
  localPhysics = true;
  networked = false;
}

namespace KartGame {

// The -1 for a missing object passes any test of the form distance < limit; nearestKart skips
// empty slots before it compares.
F32 distanceBetween(c2dSceneObject* a, c2dSceneObject* b) {
  if (!a || !b) return -1.0f;
  const Point2F d = b->getPhysics().getPosition() - a->getPhysics().getPosition();
  return std::sqrt(d.x * d.x + d.y * d.y);
}

// Direction from a to b in degrees, on the same scale as sprite rotation in driveNumbers: 0 is
// towards smaller y, 90 towards larger x, 180 towards larger y, 270 towards smaller x. Two objects
// at the same position give 0.
F32 angleBetween(c2dSceneObject* a, c2dSceneObject* b) {
  if (!a || !b) return 0.0f;
  const Point2F pa = a->getPhysics().getPosition();
  const Point2F pb = b->getPhysics().getPosition();
  F32 angle = F32(std::atan2(F64(pa.x - pb.x), F64(pa.y - pb.y)) * 180.0 / -3.14159265358979323846);
  // atan2 lies within +-180 degrees: one correction is enough.
  if (angle < 0.0f) angle += 360.0f;
  // Adding 360 to a tiny negative angle can round to exactly 360, which this test leaves alone, so
  // the result runs from 0 to 360 with both ends included.
  if (angle > 360.0f) angle -= 360.0f;
  return angle;
}

// Signed angle between a's heading and b, within 180 either way. Positive means b lies towards
// decreasing rotation, the way turnA turns. With a rotated to 10 and b at 350, v starts at -340
// and ends as 20.
F32 relativeAngle(c2dSceneObject* a, c2dSceneObject* b) {
  if (!a || !b) return 0.0f;
  F32 r = a->getPhysics().getRotation();
  // fmod of an infinite rotation would be NaN, and every later comparison would then fail.
  if (!std::isfinite(r)) return 0.0f;
  if (r < 0.0f) r = std::fmod(r, 360.0f) + 360.0f;
  F32 v = r - angleBetween(a, b);
  // fmod keeps the sign and leaves less than a full turn, so one of the two corrections below is
  // enough even for a rotation of many turns: 740 against 10 gives 730, then 10.
  if (v > 180.0f || v < -180.0f) v = std::fmod(v, 360.0f);
  if (v > 180.0f) v -= 360.0f;
  if (v < -180.0f) v += 360.0f;
  return v;
}

}  // namespace KartGame

namespace {

using KartGame::angleBetween;
using KartGame::distanceBetween;
using KartGame::relativeAngle;

S32 indexArg(const char* text) { return Platform::atoi(text); }
bool flagArg(const char* text) { return Platform::atoi(text) != 0; }
F32 numberArg(const char* text) { return Platform::atof(text); }

// Objects are taken only when they are static sprites.
c2dStaticSprite* spriteArg(const char* text) { return dynamic_cast<c2dStaticSprite*>(Sim::findObject(text)); }

// The bounded functions ignore a bad index silently.
KartState* boundedKart(const char* index) {
  const S32 i = indexArg(index);
  return i >= 0 && i < KartTable::KartCount ? &getKartTable().karts[i] : nullptr;
}
KartState* boundedDuck(const char* index) {
  const S32 i = indexArg(index);
  return i >= 0 && i < KartTable::DuckCount ? &getKartTable().ducks[i] : nullptr;
}

// The others are checked too, but say so: a script error.
KartState* checkedRecord(const char* function, const char* index, bool isDuck) {
  const S32 i = indexArg(index);
  // The limits are the table sizes, not the counts from setTotalKarts and setTotalDucks, so a
  // record past the current count can still be set up.
  const S32 limit = isDuck ? KartTable::DuckCount : KartTable::KartCount;
  if (i < 0 || i >= limit) {
    Con::errorf("%s: %s index %d is outside 0-%d", function, isDuck ? "duck" : "kart", i, limit - 1);
    return nullptr;
  }
  return isDuck ? &getKartTable().ducks[i] : &getKartTable().karts[i];
}

// argv[0] is the function's name and argv[1] the index, so the values start at argv[2], in the
// order of the usage strings. topSpeed is stored whole, without the handicap.
void storeParams(KartState& k, const char** argv) {
  k.param1 = numberArg(argv[2]);
  k.topSpeed = numberArg(argv[3]);
  k.slideLimit = numberArg(argv[4]);
  k.slideGain = numberArg(argv[5]);
  k.slideDamping = numberArg(argv[6]);
  k.slide = numberArg(argv[7]);
  k.acceleration = numberArg(argv[8]);
}

void resetDriver(KartState& k) {
  k.throttle = k.steer = 0.0f;
  k.progress = 0;
  k.previousCloseness = k.closeness = 0.0f;
  k.slideShown = 0.0f;
  k.touchSteer = 1;
  k.aimSpread = 100.0f;
  k.paramsChanged = 1;
}

// The text lives in the console's return buffer, so it can be handed back to script. 16 bytes hold
// the longest 32-bit number, 11 characters and the terminator. No object gives an empty string.
const char* idText(SimObject* object) {
  if (!object) return "";
  char* buffer = Con::getReturnBuffer(16);
  snprintf(buffer, 16, "%d", S32(object->getId()));
  return buffer;
}

}  // namespace

// ---- define and init ------------------------------------------------------------

ConsoleFunction(kartDefineParams, void, 8, 8,
                "(i, param1, topSpeed, slideLimit, slideGain, slideDamping, slide, acceleration)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  storeParams(*k, argv);
  // Uses the handicap left by an earlier setKartAI. storeParams has just written the full speed,
  // so 30 with a handicap of 2 becomes 28 however often this function runs.
  k->topSpeed = k->topSpeed - k->handicap;
  k->paramsChanged = 1;
}

ConsoleFunction(duckDefineParams, void, 8, 8,
                "(i, param1, topSpeed, slideLimit, slideGain, slideDamping, slide, acceleration)") {
  KartState* k = boundedDuck(argv[1]);
  if (!k) return;
  storeParams(*k, argv);
  resetDriver(*k);
  k->aiEnabled = 1;
  // Stored only: a duck's topSpeed stays as passed.
  k->handicap = 1.0f;
  k->steerReturn = 0.05f;
  // controlStep multiplies this by the size of the throttle, so its steer limit is 0.5 at full
  // throttle and shrinks to 0 at rest.
  k->steerLimit = 0.5f;
}

ConsoleFunction(kartInitParams, void, 1, 1, "(i)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  // This puts aimSpread back to 100, so setKartAI has to be called afterwards for its own spread
  // to last.
  resetDriver(*k);
  k->drift = 0.0f;
  k->camera = nullptr;
}

ConsoleFunction(setKartAI, void, 4, 4, "(i, on, handicap, aimSpread)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  k->aiEnabled = flagArg(argv[2]);
  k->handicap = numberArg(argv[3]);
  k->aimSpread = numberArg(argv[4]);
  // Takes the handicap off the speed as it stands, so the kart's topSpeed should already have been
  // stored by kartDefineParams, which replaces it.
  k->topSpeed = k->topSpeed - k->handicap;
  k->paramsChanged = 1;
}

ConsoleFunction(setKartSensitivity, void, 3, 3, "(i, s, t)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  const F32 s = numberArg(argv[2]);
  const F32 t = numberArg(argv[3]);
  // The scale belongs to the table, so a call for one kart changes the speed of every record
  // driven through driveStep. An s of 5 gives 1.0, 0 gives 0.5 and 10 gives 1.5.
  getKartTable().speedScale = s / 10.0f + 0.5f;
  // With t at 0 the return is 0 too, and the wheel then stays where it was left once the turn
  // flags are off.
  k->steerReturn = t / 10.0f;
  k->steerLimit = t + 0.5f;
  k->paramsChanged = 1;
}

ConsoleFunction(kartResetCount, void, 1, 1, "(i)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  k->progress = 0;
  // The next computer driver step compares its closeness with 0, so it adds 1 to progress when the
  // waypoint is within 100 and takes off 5 when it is clearly farther.
  k->previousCloseness = k->closeness = 0.0f;
}

// ---- controls and queries ---------------------------------------------------------

ConsoleFunction(setKartPhysics, void, 6, 6, "(i, accelerate, brake, turnA, turnB, steerInput)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  // With the computer driver on, these inputs last only until its next step, which rewrites all
  // five whenever the kart has a sprite and a waypoint.
  k->accelerate = flagArg(argv[2]);
  k->brake = flagArg(argv[3]);
  k->turnA = flagArg(argv[4]);
  k->turnB = flagArg(argv[5]);
  k->steerInput = numberArg(argv[6]);
}

ConsoleFunction(getKartPhysics, const char*, 1, 1, "(i) \"accelerate brake turnA turnB\"") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return "-1 -1 -1 -1";
  char* buffer = Con::getReturnBuffer(32);
  snprintf(buffer, 32, "%d %d %d %d", k->accelerate, k->brake, k->turnA, k->turnB);
  return buffer;
}

ConsoleFunction(kartSetBounce, void, 3, 3, "(i, x, y)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return;
  // Stored with the sign turned, so the kart is pushed against the given vector. driveNumbers
  // takes off a tenth per step and drops what is below 0.1: an x of 4 is stored as -4 and first
  // applied as -3.6.
  k->bounceX = -numberArg(argv[2]);
  k->bounceY = -numberArg(argv[3]);
}

ConsoleFunction(kartGetBounce, const char*, 1, 1, "(i)") {
  KartState* k = boundedKart(argv[1]);
  if (!k) return "0 0";
  // Sized for the extremes: the largest f32 printed with %f takes 47 characters with its sign, so
  // two of them, a space and the terminator fill exactly 96 bytes.
  char* buffer = Con::getReturnBuffer(96);
  // These are the stored values, so their signs are opposite to those given to kartSetBounce.
  snprintf(buffer, 96, "%f %f", F64(k->bounceX), F64(k->bounceY));
  return buffer;
}

ConsoleFunction(kartCenter, void, 1, 1, "(i)") {
  // The turn flags and steerInput stay, so a turn still held moves the wheel again on the next
  // tick.
  if (KartState* k = checkedRecord("kartCenter", argv[1], false)) k->steer = 0.0f;
}

ConsoleFunction(kartGetDrifting, bool, 1, 1, "(i)") {
  KartState* k = checkedRecord("kartGetDrifting", argv[1], false);
  if (!k) return false;
  const F32 slide = k->slideShown, half = k->topSpeed * 0.5f;
  // Both sides are cut to whole numbers: with topSpeed 9 the bound is 4, so a slide of 4.8 is not
  // yet drifting and 5.0 is. The computer driver brakes from equality on, a little earlier than
  // this reports.
  return KartGame::truncAbs(slide) > KartGame::truncAbs(half);
}

ConsoleFunction(kartGetBackingUp, bool, 1, 1, "(i)") {
  KartState* k = checkedRecord("kartGetBackingUp", argv[1], false);
  return k && k->throttle < 0.0f;
}

ConsoleFunction(setKartTouch, void, 2, 2, "(i, on)") {
  // When on, controlStep adds steerInput to the wheel each tick; when off, the input replaces the
  // wheel's position.
  if (KartState* k = checkedRecord("setKartTouch", argv[1], false)) k->touchSteer = flagArg(argv[2]);
}

ConsoleFunction(setKartPowerup, void, 2, 2, "(i, kind)") {
  // 0 means empty-handed and lets the computer driver look for a power-up. It fires kinds 1 to 6;
  // any other non-zero kind is kept unused and also stops the search.
  if (KartState* k = checkedRecord("setKartPowerup", argv[1], false)) k->powerupKind = indexArg(argv[2]);
}

ConsoleFunction(setKartHedgehog, void, 2, 2, "(i, kind)") {
  if (KartState* k = checkedRecord("setKartHedgehog", argv[1], false)) k->hedgehogKind = indexArg(argv[2]);
}

ConsoleFunction(setDuckAI, void, 2, 2, "(i, on)") {
  KartState* k = boundedDuck(argv[1]);
  if (!k) return;
  const bool on = flagArg(argv[2]);
  k->aiEnabled = on;
  k->accelerate = on;
  // Once switched off, the computer driver no longer rewrites these flags, so the duck loses its
  // throttle and then backs up.
  k->brake = !on;
  const F32 r = Platform::getRandom();
  k->turnA = r < 0.5f;
  // Exactly one turn flag ends up set, chosen at random. steerInput keeps its last value.
  k->turnB = !k->turnA;
}

ConsoleFunction(getNetKartID, S32, 1, 1, "(i) The bound networked kart's id, or -1.") {
  KartState* k = boundedKart(argv[1]);
  auto* netKart = k ? dynamic_cast<NetKart*>(k->netKart.getObject()) : nullptr;
  return netKart ? netKart->getKartId() : -1;
}

// ---- references ---------------------------------------------------------------------

ConsoleFunction(setKartCamera, void, 2, 2, "(i, obj)") {
  // A name that finds no static sprite clears the reference; the other setters that go through
  // spriteArg do the same.
  if (KartState* k = checkedRecord("setKartCamera", argv[1], false)) k->camera = spriteArg(argv[2]);
}

ConsoleFunction(setKartWaypoint, bool, 3, 3, "(i, obj, isDuck) True when a waypoint is now set.") {
  KartState* k = checkedRecord("setKartWaypoint", argv[1], flagArg(argv[3]));
  if (!k) return false;
  k->waypoint = spriteArg(argv[2]);
  // Read back from the record, so false also tells the script that any earlier waypoint has been
  // dropped.
  return !k->waypoint.isNull();
}

ConsoleFunction(setKarts, void, 8, 8, "(s0, ..., s7)") {
  for (S32 i = 0; i < KartTable::KartCount; ++i) {
    KartState& k = getKartTable().karts[i];
    k.sprite = spriteArg(argv[i + 1]);
    // A ghost bound to the kart smooths from the new sprite's motion.
    if (auto* netKart = dynamic_cast<NetKart*>(k.netKart.getObject())) netKart->reseedFromSprite();
  }
}

ConsoleFunction(clearKarts, void, 0, 0, "()") {
  // Only the sprite references go; parameters, waypoints and the computer driver flag stay.
  // Without a sprite the drive, mini-map and computer driver steps return early.
  for (KartState& k : getKartTable().karts) k.sprite = nullptr;
}

ConsoleFunction(resetKarts, void, 0, 0, "()") {
  for (KartState& k : getKartTable().karts) k.sprite = nullptr;
}

ConsoleFunction(setDuck, void, 2, 2, "(i, obj)") {
  if (KartState* k = checkedRecord("setDuck", argv[1], true)) k->sprite = spriteArg(argv[2]);
}

ConsoleFunction(resetDucks, void, 0, 0, "()") {
  for (KartState& k : getKartTable().ducks) k.sprite = nullptr;
}

ConsoleFunction(killDuck, void, 1, 1, "(i)") {
  // The sprite stays. Without a waypoint the computer driver stops deciding, so the last controls
  // hold, and miniMapStep hides the duck's marker.
  if (KartState* k = checkedRecord("killDuck", argv[1], true)) k->waypoint = nullptr;
}

ConsoleFunction(kartSetMinimap, void, 11, 11,
                "(i, isDuck, map0, map1, map2, map3, count, marker0, marker1, marker2, marker3)") {
  const bool isDuck = flagArg(argv[2]);
  KartState* k = checkedRecord("kartSetMinimap", argv[1], isDuck);
  if (!k) return;
  const S32 count = indexArg(argv[7]);
  if (count < 0 || count > KartState::MiniMapSlots) {
    Con::errorf("kartSetMinimap: %d mini-maps is outside 0-%d", count, KartState::MiniMapSlots);
    return;
  }
  // All four slots are written whatever the count, so no marker or map from an earlier call stays
  // behind.
  for (S32 i = 0; i < KartState::MiniMapSlots; ++i) {
    k->miniMaps[i] = spriteArg(argv[3 + i]);
    k->miniMapMarkers[i] = spriteArg(argv[8 + i]);
  }
  // A duck uses the first pair only, whatever count was passed; the count is still checked above.
  k->miniMapCount = isDuck ? 1 : count;
}

ConsoleFunction(setTotalKarts, void, 1, 1, "(n)") {
  const S32 n = indexArg(argv[1]);
  if (n < 0 || n > KartTable::KartCount) {
    Con::errorf("setTotalKarts: %d karts is outside 0-%d", n, KartTable::KartCount);
    return;
  }
  // Only the number changes: records past it keep their contents.
  getKartTable().kartCount = n;
}

ConsoleFunction(setTotalDucks, void, 1, 1, "(n)") {
  const S32 n = indexArg(argv[1]);
  if (n < 0 || n > KartTable::DuckCount) {
    Con::errorf("setTotalDucks: %d ducks is outside 0-%d", n, KartTable::DuckCount);
    return;
  }
  getKartTable().duckCount = n;
}

// ---- geometry ---------------------------------------------------------------------------

ConsoleFunction(getDistanceBetween, F32, 2, 2, "(a, b)") {
  return distanceBetween(spriteArg(argv[1]), spriteArg(argv[2]));
}

ConsoleFunction(getAngleBetween, F32, 2, 2, "(a, b)") {
  return angleBetween(spriteArg(argv[1]), spriteArg(argv[2]));
}

ConsoleFunction(getRelativeAngleBetween, F32, 2, 2, "(a, b)") {
  return relativeAngle(spriteArg(argv[1]), spriteArg(argv[2]));
}

// ---- sprites made for the track ----------------------------------------------------------

namespace {

// The last steps of createSprite and createAnimation: into the scene, named,
// placed. Without the scene graph the object is not kept.
const char* placeCreated(c2dSceneObject* object, const char** argv) {
  // Takes over the object: it is either in the scene and registered at the end, or deleted. Both
  // callers must pass the same argument layout, with the class at 3, size at 4 and 5, position at
  // 6 and 7, and the scene graph at 8.
  object->setClassNamespace(argv[3]);
  object->setSize(Point2F(numberArg(argv[4]), numberArg(argv[5])));
  c2dSceneGraph* graph = dynamic_cast<c2dSceneGraph*>(Sim::findObject(argv[8]));
  if (!graph) {
    delete object;
    return "";
  }
  graph->addToScene(object, true);
  if (!object->registerObjectNamed(argv[1])) {
    // Undoes addToScene before the object is destroyed, so that the graph is not left holding it.
    graph->removeFromScene(object);
    delete object;
    return "";
  }
  object->setPosition(Point2F(numberArg(argv[6]), numberArg(argv[7])));
  return idText(object);
}

}  // namespace

ConsoleFunction(createSprite, const char*, 8, 8, "(name, imageMap, className, sizeX, sizeY, x, y, sceneGraph)") {
  c2dStaticSprite* sprite = new c2dStaticSprite;
  sprite->setImageMap(argv[2], 0);
  // From here placeCreated owns the sprite, which may already be deleted when the call returns an
  // empty string.
  return placeCreated(sprite, argv);
}

ConsoleFunction(createAnimation, const char*, 8, 8,
                "(name, animation, className, sizeX, sizeY, x, y, sceneGraph)") {
  c2dAnimatedSprite* sprite = new c2dAnimatedSprite;
  sprite->getController().playAnimation(argv[2], false, -1, false);
  return placeCreated(sprite, argv);
}

// ---- computer drivers and mini-maps --------------------------------------------------------

ConsoleFunction(kartUpdateMiniMap, void, 2, 2, "(i, isDuck)") {
  const bool isDuck = flagArg(argv[2]);
  // Runs the mini-map step alone, without the driving steps that vehicleUpdate adds to it.
  if (KartState* k = checkedRecord("kartUpdateMiniMap", argv[1], isDuck)) KartGame::miniMapStep(*k, isDuck);
}

ConsoleFunction(getClosest, const char*, 1, 1, "(sprite) The nearest other kart's sprite id.") {
  return idText(KartGame::nearestKart(spriteArg(argv[1])));
}
