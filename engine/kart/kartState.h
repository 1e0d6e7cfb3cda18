#pragma once
// The kart game's vehicles: one record per kart or duck in two fixed,
// process-wide tables, the arcade driving model that advances them every
// 16 ms tick, and the computer driver.
#include "console/simObject.h"
#include "math/mPoint.h"
#include "platform/types.h"

class c2dSceneObject;
class c2dStaticSprite;

struct KartState {
  static constexpr S32 MiniMapSlots = 4;

  F32 throttle = 0;
  F32 acceleration = 0;
  F32 steer = 0;
  F32 topSpeed = 0;
  F32 param1 = 0;
  F32 slideGain = 0;
  F32 slide = 0;
  F32 slideShown = 0;
  F32 drift = 0;
  F32 slideLimit = 0;
  F32 slideDamping = 0;
  F32 bounceX = 0;
  F32 bounceY = 0;
  U8 accelerate = 0;
  U8 brake = 0;
  // Going forwards; backing up, each turns the other way.
  U8 turnA = 0;  // towards decreasing rotation
  U8 turnB = 0;  // towards increasing rotation
  F32 steerInput = 0;
  U8 paramsChanged = 0;
  U8 aiEnabled = 0;
  U8 touchSteer = 0;
  F32 steerReturn = 0;
  F32 steerLimit = 0;
  F32 aimSpread = 0;
  F32 handicap = 0;
  S32 powerupKind = 0;
  S32 hedgehogKind = 0;
  F32 previousCloseness = 0;
  F32 closeness = 0;
  S32 progress = 0;
  SimObjectPtr<c2dStaticSprite> waypoint;
  SimObjectPtr<c2dStaticSprite> sprite;
  SimObjectPtr<c2dStaticSprite> camera;
  S32 miniMapCount = 0;
  SimObjectPtr<c2dStaticSprite> miniMaps[MiniMapSlots];
  SimObjectPtr<c2dStaticSprite> miniMapMarkers[MiniMapSlots];
  // The networked kart bound to this record (karts only); none once it is
  // deleted.
  SimObjectPtr<SimObject> netKart;
};

struct KartTable {
  static constexpr S32 KartCount = 8;
  static constexpr S32 DuckCount = 16;

  KartState karts[KartCount];
  KartState ducks[DuckCount];
  S32 kartCount = KartCount;
  S32 duckCount = DuckCount;
  F32 speedScale = 1.0f;
  bool localPhysics = true;
  bool networked = false;

  // Back to the state at program start (tests).
  void clear();
};

KartTable& getKartTable();

namespace KartGame {

// |trunc(v)| as the model uses it: integer truncation toward zero, as a
// magnitude; saturates far outside the values the model produces.
F32 truncAbs(F32 v);

// Geometry on two objects' positions (and a's rotation); a missing object
// gives -1, 0 and 0.
F32 distanceBetween(c2dSceneObject* a, c2dSceneObject* b);
F32 angleBetween(c2dSceneObject* a, c2dSceneObject* b);
F32 relativeAngle(c2dSceneObject* a, c2dSceneObject* b);

// What the drive step hands to the sprite.
struct DriveOutput {
  Point2F linearVelocity;
  F32 angularVelocity = 0;
};

void controlStep(KartState& k, F32 stepFactor);
// The drive step on its numbers alone: `rotation` is the sprite's, in degrees.
DriveOutput driveNumbers(KartState& k, F32 rotation, F32 speedScale);
// The drive step on the record's sprite (nothing without one).
void driveStep(KartState& k);
void computerDriverStep(KartState& k);
void miniMapStep(KartState& k, bool isDuck);
c2dStaticSprite* nearestKart(c2dStaticSprite* sprite);
// One record's tick: computer driver, mini-map, control, drive.
void vehicleUpdate(KartState& k, bool isDuck);

}  // namespace KartGame
