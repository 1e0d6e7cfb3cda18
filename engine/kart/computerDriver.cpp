// The computer driver, the nearest-kart search and the mini-map markers.
#include <cmath>
#include <cstdlib>

#include "C2D/physics/c2dCollision.h"
#include "C2D/scene/c2dSceneGraph.h"
#include "C2D/sprites/c2dStaticSprite.h"
#include "console/console.h"
#include "kart/kartState.h"
#include "math/mRandom.h"

namespace KartGame {

namespace {

// The nearest picked object within 0.5 of the sprite's centre that is fully
// opaque; earlier picks win ties.
c2dSceneObject* pickTarget(c2dStaticSprite* sprite, U32 mask) {
  c2dSceneGraph* graph = sprite->getSceneGraph();
  if (!graph) return nullptr;
  const Point2F centre = sprite->getPhysics().getPosition();
  // The 0.75 pick only gathers candidates in the graph's pick list; the loop below makes the real
  // cut at 0.5, measured from position to position.
  graph->pickRadius(centre, 0.75f, mask, mask, true, sprite);
  c2dSceneObject* target = nullptr;
  F32 best = 1000.0f;
  for (c2dSceneObject* object : graph->getPickList()) {
    const Point2F d = object->getPhysics().getPosition() - centre;
    const F32 distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance < 0.5f && object->getBlendColour().alpha == 1.0f && distance < best) {
      target = object;
      best = distance;
    }
  }
  return target;
}

// Random error in degrees added to an aim, within 10 / aimSpread either way: a spread of 100 gives
// up to 0.1 degrees, a spread of 2 up to 5.
F32 aimError(const KartState& k) {
  // A spread of 0 would make the range infinite: aim exactly.
  if (k.aimSpread == 0.0f) return 0.0f;
  const F32 range = 10.0f / k.aimSpread;
  return mRandF(-range, range);
}

// Raises a callback on the vehicle's sprite; false when the handler deleted it.
bool raise(KartState& k, const char* callback) {
  c2dStaticSprite* sprite = k.sprite;
  if (!sprite) return false;
  Con::executef(sprite, 1, callback);
  return !k.sprite.isNull();
}

}  // namespace

// Searches the kart slots only, so ducks are not candidates. When no slot qualifies, index stays 0
// and slot 0's sprite is returned, which may be null or the caller's own.
c2dStaticSprite* nearestKart(c2dStaticSprite* sprite) {
  KartTable& table = getKartTable();
  F32 best = 100000.0f;
  S32 index = 0;
  for (S32 i = 0; i < KartTable::KartCount; ++i) {
    c2dStaticSprite* other = table.karts[i].sprite;
    if (!other || other == sprite) continue;
    const F32 d = distanceBetween(sprite, other);
    if (d < best) {
      best = d;
      index = i;
    }
  }
  return table.karts[index].sprite;
}

void computerDriverStep(KartState& k) {
  // Leaving here keeps the control flags and steerInput of the last tick, and controlStep goes on
  // using them.
  if (!k.aiEnabled || !k.sprite || !k.waypoint) return;
  c2dStaticSprite* sprite = k.sprite;

  // 2. Let go of the throttle while the slide is large.
  k.accelerate = truncAbs(k.slideShown) < truncAbs(k.topSpeed * 0.5f);
  // Exactly one of the two is set. Both sides above are cut to whole numbers first: with topSpeed
  // 9 the bound is 4, so a slide of 3.9 accelerates and 4.0 brakes.
  k.brake = !k.accelerate;

  // 3. Towards the waypoint.
  F32 aim = relativeAngle(sprite, k.waypoint);
  const F32 dist = distanceBetween(sprite, k.waypoint);
  F32 n = dist;
  if (n > 5.0f) n = 5.0f;

  // 4-5. Detours to pick-ups.
  bool found = false;
  if (k.powerupKind == 0) {
    if (c2dSceneObject* target = pickTarget(sprite, 4)) {
      found = true;
      const F32 r = aimError(k);
      // Only the direction changes; n still holds the distance to the waypoint, which sets how
      // hard the kart turns.
      aim = relativeAngle(sprite, target) + r;
    }
  }
  if (k.hedgehogKind == 0 && !found) {
    if (c2dSceneObject* target = pickTarget(sprite, 8)) {
      const F32 r = aimError(k);
      aim = relativeAngle(sprite, target) + r;
    }
  }

  // 6. Steering.
  k.turnA = k.turnB = 0;
  k.steerInput = 0.0f;
  const F32 m = truncAbs(n);
  // Within 2 degrees the kart goes straight. Otherwise the input is whole units of distance over
  // 32: 3.7 away gives 3/32, 5 or more gives 5/32. controlStep uses its sign, while driveNumbers
  // squares it and takes the direction from turnB.
  if (aim < -2.0f) {
    k.turnB = 1;
    k.steerInput = m / 32.0f;
  } else if (aim > 2.0f) {
    k.turnA = 1;
    k.steerInput = -m / 32.0f;
  }

  // 7. Progress.
  k.previousCloseness = k.closeness;
  k.closeness = 100.0f - dist;
  // Slipping back by up to 0.05 in a tick still counts as progress: closeness going from 60 to
  // 59.97 adds 1, from 60 to 59.9 takes off 5.
  if (F64(k.closeness) - F64(k.previousCloseness) >= -0.05)
    k.progress += 1;
  else
    k.progress -= 5;

  // 8-10. Power-ups and hedgehogs; handlers may delete any sprite.
  SimObjectPtr<c2dStaticSprite> closest = nearestKart(sprite);
  switch (k.powerupKind) {
    case 1:
    case 4:
    case 5: {
      c2dCollisionStatus status;
      if (!sprite->castCollision(1.5f, status)) {
        const bool alive = raise(k, "powerup");
        // Cleared after the callback, so the handler runs with the kind still set. The record is
        // separate from the sprite, so this write is valid even when the handler deleted the
        // sprite.
        k.powerupKind = 0;
        if (!alive) return;
      }
      break;
    }
    case 2:
    case 3:
    case 6:
      if (distanceBetween(sprite, closest) < 10.0f && relativeAngle(sprite, closest) > 120.0f) {
        const bool alive = raise(k, "powerup");
        k.powerupKind = 0;
        if (!alive) return;
      }
      break;
    default:
      break;
  }
  // The power-up handler may have bound another sprite to the record, so the local pointer is read
  // again.
  sprite = k.sprite;
  if (!sprite) return;
  switch (k.hedgehogKind) {
    case 2:
    case 4:
      raise(k, "fireHog");
      k.hedgehogKind = 0;
      break;
    case 1:
    case 3:
      if (distanceBetween(sprite, closest) < 10.0f && relativeAngle(sprite, closest) < 60.0f) {
        raise(k, "fireHog");
        k.hedgehogKind = 0;
      }
      break;
    default:
      break;
  }
}

// Scales the vehicle's position by 86 / 27 and adds the map's, 75 higher in y: a kart at (27, 27)
// with its map at (100, 100) puts the marker at (186, 111). A duck without a waypoint has its
// marker made fully transparent.
void miniMapStep(KartState& k, bool isDuck) {
  c2dStaticSprite* sprite = k.sprite;
  if (!sprite) return;
  const Point2F p = sprite->getPhysics().getPosition();
  const S32 count = k.miniMapCount < KartState::MiniMapSlots ? k.miniMapCount : KartState::MiniMapSlots;
  for (S32 i = 0; i < count; ++i) {
    c2dStaticSprite* marker = k.miniMapMarkers[i];
    c2dStaticSprite* map = k.miniMaps[i];
    // The first incomplete pair ends the loop, so pairs have to fill the slots from 0 without
    // gaps.
    if (!marker || !map) break;
    const Point2F m = map->getPhysics().getPosition();
    marker->setPosition(Point2F(p.x * 86.0f / 27.0f + m.x, p.y * 86.0f / 27.0f + m.y - 75.0f));
    // The marker's target callback may have deleted it.
    if (c2dStaticSprite* still = k.miniMapMarkers[i]) still->setBlendAlpha(isDuck && !k.waypoint ? 0.0f : 1.0f);
  }
}

}  // namespace KartGame
